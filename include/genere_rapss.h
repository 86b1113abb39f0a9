/*
 * Korvane: groups a file of RPSS records (the stay records of home
 * hospitalisation) and writes the anonymised RAPSS file, the error files, the
 * stay-number correspondence file, the grouping-differences file and a French
 * execution report in the log.
 *
 * genere_rapss runs one batch. `fichier_ini` names an INI file whose section
 * [KORVANE] gives every input and output file and the tables directory;
 * `date_debut_periode` and `date_fin_periode` (DDMMYYYY) bound the period: a
 * record is inside it only when the end of its sub-sequence is strictly after
 * the first and strictly before the second.
 *
 * Result:
 *   0  the batch went through (whatever happened to individual records);
 *   1  the log file (FicLog) could not be opened, or could not be written in full;
 *   2  the input file (FicRAPSSent) could not be opened, or a read failed before its end;
 *   3  the RAPSS file (FicRAPSSsor) could not be opened, or written in full;
 *   4  the grouping-differences file (FicDiff) could not be opened, or written in full;
 *   5  the blocking-errors file (FicErrBloq) could not be opened, or written in full;
 *   6  the non-blocking-errors file (FicErrNonBloq) could not be opened, or written in full;
 *   7  the INI file could not be opened (nothing is created);
 *   8  the stay-number file (FicNumSejNumSeq) could not be opened, or written in full;
 *   9  the detail file (FicDetail, optional) could not be opened, or written in full, or
 *      names the input, the INI file, a table or another file of the run.
 * A file that cannot be written in full does not stop the run: it goes on to
 * its end, then the code of the first such file (in the order above) is
 * returned and a line naming it is written to the log when the log itself is
 * writable.
 *
 * FicDetail, when set and not empty, names a tenth file: one row per finding of
 * every record (each code with its French label, the field concerned and its
 * value), every rejected line and what the run finds about itself, in
 * Windows-1252 with ";" between columns (docs/guide-des-sorties.md). Without
 * it nothing else changes.
 *
 * The function runs on the caller's thread and is not reentrant: one run at a
 * time in a process.
 */
#ifndef KORVANE_GENERE_RAPSS_H_
#define KORVANE_GENERE_RAPSS_H_

#if defined(_WIN32)
#define KORVANE_EXPORT
#if defined(KORVANE_STDCALL)
#define KORVANE_APPEL __stdcall
#else
#define KORVANE_APPEL __cdecl
#endif
#else
#define KORVANE_EXPORT __attribute__((visibility("default")))
#define KORVANE_APPEL
#endif

#ifdef __cplusplus
extern "C" {
#endif

KORVANE_EXPORT int KORVANE_APPEL genere_rapss(const char* fichier_ini,
                                              const char* date_debut_periode,
                                              const char* date_fin_periode);

#ifdef __cplusplus
}
#endif

#endif /* KORVANE_GENERE_RAPSS_H_ */

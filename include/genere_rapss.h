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
 * The result is one of the names of enum korvane_resultat below, whose values
 * are fixed: a host that declares the function itself (Visual Basic, Delphi)
 * compares the result with the same numbers. No exception ever leaves the
 * function.
 *
 * A file that cannot be written in full does not stop the run: it goes on to
 * its end, then the code of the first such file (in the order of the codes)
 * is returned and a line naming it is written to the log when the log itself is
 * writable.
 *
 * FicDetail, when set and not empty, names a tenth file: one row per finding of
 * every record (each code with its French label, the field concerned and its
 * value), every rejected line and what the run finds about itself, in
 * Windows-1252 with ";" between columns (docs/guide-des-sorties.md). Without
 * it nothing else changes.
 *
 * FicRapportHTML and FicResume, when set and not empty, name two more: the
 * run report as one self-contained HTML page in French (the figures, every
 * code with its label and records, the GHPCs and tariff zones, the grouping
 * comparison, the settings), and a JSON summary for programs (the settings
 * and files, the period, the classification version, the counters of the
 * execution report, the comparison, the GHPC and zone distributions, every
 * code with its nature, label and count, what the run found about itself),
 * whose shape docs/resume.schema.json gives exactly. Both are UTF-8 with LF
 * line ends. Each is opened (checked and locked) with the other outputs at
 * the start, and written whole or not at all at the end of a run that went
 * through: to a temporary file in its folder, renamed onto its name once
 * complete; a new one is held empty meanwhile. One that cannot be written
 * leaves any earlier file of that name as it was. The summary holds no time:
 * the same run gives the same bytes; the page's one varying element is the
 * time it was made (its footer's <time>). Without them nothing else changes.
 *
 * A setting holds at most 259 characters; a longer value is cut by the
 * profile reader. A file setting that fills those 259 characters may have
 * been cut and is refused as that file's opening failure (its code and log
 * line) rather than naming a file that nobody gave. A tables directory
 * (RepTab) of 259 characters finds no table, each named in the log as below;
 * FicRPSSorig, only printed in the report, is taken as it is.
 *
 * No output may name another file of the run. Before anything is opened for
 * writing, each output setting (FicLog, FicRAPSSsor, FicDiff, FicErrBloq,
 * FicErrNonBloq, FicNumSejNumSeq, then FicDetail, FicRapportHTML and
 * FicResume when set) is compared with
 * the INI file, the input, the table files and codegeog.tab of the tables
 * directory, and the outputs before it in that order (the same file by device
 * and inode, or by volume and file index, links included; devices are never
 * compared). An output that names one of them fails as that output's opening
 * failure (its code and log line), and the file it names is left untouched.
 *
 * A grouping table (transstd.tab, hadghpec.tab, transint.tab, reffghad.tab,
 * diagctrl.tab) that cannot be opened or is unusable refuses every record
 * ("Erreur d'implementation en groupant le RPSS" in the log); the first time
 * in a run that a table fails, the log also gets, before that record's line,
 * one line naming it: "Table de groupage inutilisable (REASON) : PATH", PATH
 * being the tables directory followed by the table's name, made absolute
 * against the current directory, and REASON one of "fichier absent ou
 * illisible", "ce n'est pas un fichier", "fichier trop court", "longueur
 * d'enregistrement nulle", "nom du répertoire des tables coupé à 259
 * caractères" (in Windows-1252, like every text of the log).
 *
 * Runs at the same time in other processes. Every output file that is a
 * regular file is locked while the run writes it (an advisory flock lock on
 * POSIX, a sharing mode that lets others read but not write on Windows), and
 * the lock is taken before the file is emptied: a run that finds one of its
 * outputs locked by another run fails as that file's opening failure (its
 * code and log line, as above) and leaves the other run's file untouched.
 * The input is read under a shared lock (a sharing mode that denies writing
 * on Windows): runs may read one input together, but a run whose output is
 * another run's input fails as that output's opening failure, and an input
 * being written by another run fails with 2. Devices (/dev/null, NUL, a
 * terminal) are neither locked nor emptied: many runs may share them. On a
 * POSIX file system that has no locks at all, runs go on unlocked. Threads
 * of one process: see genere_rapss below.
 *
 * Windows: korvane.dll comes in two calling conventions under the same
 * exported name genere_rapss, __cdecl (the default) and __stdcall. A program
 * built against the stdcall DLL defines KORVANE_STDCALL before including this
 * header (-DKORVANE_STDCALL, /DKORVANE_STDCALL) and links with that DLL's
 * import library; calling one convention's DLL with the other corrupts the
 * caller's stack.
 */
#ifndef KORVANE_GENERE_RAPSS_H_
#define KORVANE_GENERE_RAPSS_H_

/* KORVANE_VERSION_MAJEURE, KORVANE_VERSION_MINEURE, KORVANE_VERSION_CORRECTIVE
 * and KORVANE_VERSION_TEXTE: the version of Korvane this header belongs to. */
#include "korvane_version.h"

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

/* The results of genere_rapss. A file "could not be opened" also when its
 * setting is empty, names a directory, fills all 259 characters, names
 * another file of the run, or is locked by another run. */
enum korvane_resultat {
  /* The batch went through, whatever happened to individual records. */
  KORVANE_OK = 0,
  /* The log (FicLog) could not be opened, or could not be written in full. */
  KORVANE_ECHEC_JOURNAL = 1,
  /* The input (FicRAPSSent) could not be opened, or a read failed before
   * its end. */
  KORVANE_ECHEC_ENTREE = 2,
  /* The RAPSS file (FicRAPSSsor) could not be opened, or written in full. */
  KORVANE_ECHEC_RAPSS = 3,
  /* The grouping-differences file (FicDiff) could not be opened, or written
   * in full. */
  KORVANE_ECHEC_DIFFERENCES = 4,
  /* The blocking-errors file (FicErrBloq) could not be opened, or written in
   * full. */
  KORVANE_ECHEC_ERREURS_BLOQUANTES = 5,
  /* The non-blocking-errors file (FicErrNonBloq) could not be opened, or
   * written in full. */
  KORVANE_ECHEC_ERREURS_NON_BLOQUANTES = 6,
  /* The INI file could not be opened: nothing is created. */
  KORVANE_ECHEC_INI = 7,
  /* The stay-number file (FicNumSejNumSeq) could not be opened, or written
   * in full. */
  KORVANE_ECHEC_CORRESPONDANCE = 8,
  /* The run was interrupted by an internal failure, memory refused most
   * likely: the log says so when it was open ("Erreur : mémoire
   * insuffisante, traitement interrompu"), every file is closed, and the
   * outputs hold what was written up to then. */
  KORVANE_INTERROMPU = 9,
  /* The detail file (FicDetail, optional) could not be opened, or written in
   * full, or names another file of the run. */
  KORVANE_ECHEC_DETAIL = 10,
  /* The HTML page (FicRapportHTML, optional) could not be opened, or
   * written in full, or names another file of the run. */
  KORVANE_ECHEC_RAPPORT_HTML = 11,
  /* The JSON summary (FicResume, optional) could not be opened, or written
   * in full, or names another file of the run. */
  KORVANE_ECHEC_RESUME = 12
};

/* Runs one batch; returns one of enum korvane_resultat.
 *
 * Threads: safe to call from any thread. Calls are serialised by one lock
 * of the process: a call made while another thread's run is going waits,
 * without a time limit, until that run has ended, then runs; runs never
 * overlap. The run goes on the caller's thread and starts no other.
 *
 * Blocking: the call returns only when the run has ended: it reads the INI
 * file, the input and the tables and writes every output synchronously, so
 * the caller waits as long as the batch takes (a slow disk or a network
 * share makes it wait longer). The file locks of other processes are never
 * waited for: a locked file fails at once, as that file's opening failure.
 * A host with a window to keep alive calls it from a worker thread. */
KORVANE_EXPORT int KORVANE_APPEL genere_rapss(const char* fichier_ini,
                                              const char* date_debut_periode,
                                              const char* date_fin_periode);

#ifdef __cplusplus
}
#endif

#endif /* KORVANE_GENERE_RAPSS_H_ */

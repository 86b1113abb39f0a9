// Everything that differs between Windows and POSIX lives behind this header:
// the profile reader, the text streams, the binary streams, the directory
// separator, the console, the clock and the heap. The rest of the library
// never tests the platform itself. What is the same everywhere has headers
// of its own: binaire.h (decoding the binary tables) and cp1252.h (the
// run files' code page).
//
// Text files behave as the Windows C runtime's text mode on both systems:
// reading turns CR LF into LF, keeps a lone CR and stops at byte 26; writing
// stores every LF as CR LF. Output files are therefore the same bytes on
// Windows and on Linux.
#ifndef KORVANE_PLATEFORME_PLATEFORME_H_
#define KORVANE_PLATEFORME_PLATEFORME_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// ---------------------------------------------------------------------------
// Profile reader
// ---------------------------------------------------------------------------

// Longest value the profile reader gives back: the caller's buffer holds 260
// characters with the terminator.
inline constexpr std::size_t LONGUEUR_MAX_VALEUR_PROFIL = 259;

// Value of `cle` in section `section` of the INI file `fichier`, as the
// Windows profile reader gives it into a 260-character buffer with an empty
// default: section and key matched without regard to case, blanks around key
// and value trimmed, a value between matching quotes unquoted, comment lines
// beginning with ';' skipped, at most 259 characters (the POSIX reader's full
// rules are in profil.h). A missing file, section or key gives an empty text.
std::string lit_profil(const char* fichier, const char* section, const char* cle);

// ---------------------------------------------------------------------------
// Text streams
// ---------------------------------------------------------------------------

// Input text file read line by line with the rules of the Windows text mode.
class FluxTexteEntree {
 public:
  virtual ~FluxTexteEntree() = default;

  // Reads like `fgets(tampon, taille, f)`: at most `taille` - 1 characters
  // (counted after the CR LF translation), up to and including a LF, then a
  // terminator. The rest of `tampon` keeps what it held. Returns false, and
  // leaves `tampon` untouched, when nothing is left to read or a read fails,
  // and when `taille` is below 2 (no room for a character).
  virtual bool lit_ligne(char* tampon, std::size_t taille) = 0;

  // True once a read has failed for another reason than the end of the input.
  virtual bool erreur_lecture() const = 0;

  // True once a read has met the end of the input (or byte 26, which ends a
  // text): a line given then, and not ended by LF, is the last one and had
  // no line end in the file. A line ended by LF never sets it, even the last.
  virtual bool fin_atteinte() const = 0;

  // How far the reading has gone: the bytes of the file consumed so far (CR
  // LF counts 2; on Windows, up to the block that the C runtime has read
  // ahead), and the size of the file when it was opened, or -1 when it has
  // none (a pipe, a device). For a progress display; no rule reads them.
  virtual std::int64_t octets_lus() const = 0;
  virtual std::int64_t taille() const = 0;
};

// Output text file; every LF written is stored as CR LF. Failures are
// remembered rather than lost: `en_echec` tells whether any write, flush or
// close has failed since the file was opened.
class FluxTexteSortie {
 public:
  virtual ~FluxTexteSortie() = default;
  virtual void ecrit(std::string_view texte) = 0;
  virtual void vide() = 0;
  // Flushes and closes; true when everything written reached the file.
  virtual bool ferme() = 0;
  virtual bool en_echec() const = 0;
};

// Why a file could not be opened, as the system tells it (errno on POSIX,
// GetLastError on Windows), sorted into the cases a person can act on; the
// same case gets the same value on both systems.
enum class RaisonOuverture {
  aucune,
  fichier_absent,     // no file of that name, in a folder that exists
  repertoire_absent,  // the folder of the file does not exist, or is no folder
  permission,         // the system refuses the access
  lecture_seule,      // a file system or medium that cannot be written
  verrouille,         // another run, or another program, holds the file
  repertoire,         // the name is that of a folder
  pas_un_fichier,     // a FIFO or a device where only a regular file is taken
  fifo_sans_lecteur,  // a FIFO that no process reads
  nom_trop_long,
  nom_invalide,  // a NUL inside, or a name the system refuses
  disque_plein,
  trop_de_fichiers,  // the process or the system has too many files open
  autre,             // `code_systeme` says which
};

// A failed opening: its reason, and the system's own code (errno, or
// GetLastError) for `autre`.
struct EchecOuverture {
  RaisonOuverture raison = RaisonOuverture::aucune;
  long code_systeme = 0;
};

// What a text file opened for reading may be. Every file of a run is a
// regular file but the input, which may also come from another process
// through a FIFO (a named pipe) or from a character device (a terminal,
// /dev/stdin).
enum class Lecture { fichier_regulier, fichier_ou_flux };

// Opens `chemin` for reading in text mode, without ever waiting at the
// opening. Null when it cannot be opened, names a directory, or is not a
// regular file while `lecture` asks for one. A regular file is read under a
// shared lock (flock on POSIX, a sharing mode that denies writing on
// Windows): other readers may read it too, a writer may not open it, and
// null comes back while a stream of `ouvre_texte_ecriture` has it. A FIFO
// opens at once, and its first read waits for a writer and its data.
// `echec`, when given, receives why the opening failed.
std::unique_ptr<FluxTexteEntree> ouvre_texte_lecture(const std::string& chemin,
                                                     Lecture lecture = Lecture::fichier_regulier,
                                                     EchecOuverture* echec = nullptr);

// Creates or truncates `chemin` for writing in text mode. Null when it cannot
// be opened, or names a directory. The opening never waits: a FIFO with no
// reader is refused at once; with a reader, writes block as usual.
//
// A regular file is locked for as long as the stream is open, and the lock is
// taken before the file is truncated: an advisory exclusive lock on POSIX
// (flock), a sharing mode that lets others read but not write on Windows.
// Null, with the file left as it was, when another stream of this process or
// of another process has it open this way. Devices (/dev/null, NUL, a
// terminal) are neither locked nor truncated: many streams may share them.
// `echec`, when given, receives why the opening failed.
std::unique_ptr<FluxTexteSortie> ouvre_texte_ecriture(const std::string& chemin,
                                                      EchecOuverture* echec = nullptr);

// What `ouvre_texte_ecriture(chemin)` would meet, found without creating,
// emptying, locking for longer than the look or changing anything: the
// folder of a file that does not exist yet must exist and take a new file,
// an existing file must be writable and held by no other stream; a folder
// is refused. A FIFO and a device are taken as they are: only their opening
// tells whether a FIFO has a reader, and a look would wake that reader.
EchecOuverture examine_ecriture(const std::string& chemin);

// How the stream of `ouvre_sortie_entiere` stores a LF: as CR LF like every
// text file of a run, or as it stands.
enum class FinsDeLigne { crlf, telles_quelles };

// An output written whole or not at all. What is written goes to a new
// temporary file in the directory of `chemin` (of the file that it names
// when it is a symbolic link), which `ferme` renames onto `chemin` once every
// byte has reached the disk. A failed write, a failed close, or a stream
// dropped before `ferme`, removes the temporary and leaves whatever `chemin`
// held untouched. From the opening to the rename, `chemin` is held as the
// streams of `ouvre_texte_ecriture` hold theirs (locked on POSIX, shared for
// reading only on Windows), so that no other stream reads or writes it
// meanwhile; when it does not exist, the opening creates it empty to hold
// it, and a stream that is not written removes it again. Null when `chemin`
// names something other than a regular file (a FIFO, a device, a directory:
// nothing waits), when another stream of this process or of another one has
// it open under a lock (a run that reads it as its input, or writes it), or
// when the temporary cannot be created. `echec`, when given, receives why.
std::unique_ptr<FluxTexteSortie> ouvre_sortie_entiere(const std::string& chemin, FinsDeLigne fins,
                                                      EchecOuverture* echec = nullptr);

// Test seam: while `indisponibles` is true, every lock that the streams take
// fails as on a file system without locks (flock gives ENOLCK on POSIX),
// which the streams let through: only the checks of the run then keep two
// streams off one file. No effect on Windows, whose sharing modes are part
// of the opening.
void fait_echouer_verrous(bool indisponibles);

// Identity of an existing regular file: device and inode on POSIX, volume
// serial number and file index on Windows. Two paths name the same file
// exactly when their identities are equal (hard links, symbolic links, "."
// and ".." included).
struct IdentiteFichier {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const IdentiteFichier&, const IdentiteFichier&) = default;
};

// The identity of what `chemin` names; empty when that is no existing regular
// file (a missing file, a directory, a device such as /dev/null or NUL).
std::optional<IdentiteFichier> identite_fichier(const std::string& chemin);

// The identity of the file that `ouvre_binaire(repertoire, nom)` would open.
std::optional<IdentiteFichier> identite_binaire(const std::string& repertoire,
                                                const std::string& nom);

// The identity of the process's standard output when it is a regular file.
std::optional<IdentiteFichier> identite_sortie_standard();

// True when both paths name the same existing regular file (a device is never
// "the same file").
bool meme_fichier(const std::string& chemin_a, const std::string& chemin_b);

// ---------------------------------------------------------------------------
// Binary streams (reference tables)
// ---------------------------------------------------------------------------

class FichierBinaire {
 public:
  virtual ~FichierBinaire() = default;
  // Moves to `position` bytes from the start; false when it is negative or
  // the move fails.
  virtual bool positionne(std::int64_t position) = 0;
  // Current position, or -1.
  virtual std::int64_t position() = 0;
  // Reads up to `taille` bytes; gives the number read (short at the end).
  virtual std::size_t lit(void* destination, std::size_t taille) = 0;
  // Size of the file in bytes, or -1.
  virtual std::int64_t taille() = 0;
};

// Opens `repertoire` + `nom` for binary reading. On POSIX the file name is
// matched without regard to case when no file has that exact name, as on
// Windows (tables copied from Windows are often in capitals). Null when it
// cannot be opened or is not a regular file (a directory, a FIFO, a device:
// the opening never waits).
std::unique_ptr<FichierBinaire> ouvre_binaire(const std::string& repertoire,
                                              const std::string& nom);

// True when `chemin` is, or once created would be, the file that
// `ouvre_binaire(repertoire, nom)` opens: the same existing file, or a name in
// the same directory that differs from `nom` only by ASCII case (the lookup
// takes such a name when no file has the exact one; on Windows the file
// system itself does), whether any of them exists yet or not.
bool designe_table(const std::string& repertoire, const std::string& nom,
                   const std::string& chemin);

// Opens the file `chemin`, named exactly, for binary reading (a table
// source, a table given by its path). Null when it cannot be opened, errno
// telling why; EINVAL when it is not a regular file (a FIFO, a device: the
// opening never waits).
std::unique_ptr<FichierBinaire> ouvre_fichier_binaire(const std::string& chemin);

// What `repertoire` + `nom` names, looked up as `ouvre_binaire` looks it up:
// nothing that can be found, a regular file, or something else (a directory,
// a device). Tells why an opening failed.
enum class NatureChemin { absent, fichier, autre };
NatureChemin nature_binaire(const std::string& repertoire, const std::string& nom);

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// The separator appended to the tables directory: '\' on Windows, '/' on POSIX.
char separateur_repertoire();

// True where the library opens the files that an INI file names by taking its
// values in the system's ANSI code page (Windows-1252 on a French Windows),
// so that an INI file saved in UTF-8 names other files wherever a name has an
// accent: on Windows, unless that code page is UTF-8. False on POSIX, where
// names are bytes and UTF-8 is what they usually are.
bool noms_ini_en_code_page_ansi();

// `chemin` made absolute against the current directory, for a message that
// names a file wherever the host was started; `chemin` itself when it cannot
// be resolved.
std::string chemin_absolu(const std::string& chemin);

// The current directory against which relative paths are resolved; empty
// when it cannot be told.
std::string repertoire_courant();

// True when `chemin` is resolved against the current directory (or the
// current drive on Windows): neither absolute nor empty.
bool chemin_relatif(const std::string& chemin);

// Makes the terminal show the UTF-8 that the commands print for as long as
// it lives: the Windows console's output code page is set to UTF-8, and the
// one it had is given back when this is destroyed (POSIX terminals need
// nothing).
class ConsoleUtf8 {
 public:
  ConsoleUtf8();
  ~ConsoleUtf8();
  ConsoleUtf8(const ConsoleUtf8&) = delete;
  ConsoleUtf8& operator=(const ConsoleUtf8&) = delete;

 private:
  [[maybe_unused]] unsigned page_precedente_ = 0;  // 0: no console to give back
};

// A command's whole life: `commande` run with the console in UTF-8
// (ConsoleUtf8), and nothing thrown out of it. Memory refused anywhere ends
// the command with 71 (EX_OSERR), any other failure thrown with 70
// (EX_SOFTWARE), after "NOM : mémoire insuffisante." or "NOM : défaillance
// interne." on standard error, written without allocating (what standard
// output holds is flushed first).
inline constexpr int SORTIE_COMMANDE_MEMOIRE = 71;
inline constexpr int SORTIE_COMMANDE_DEFAILLANCE = 70;
int execute_commande(const char* nom, int (*commande)(int, char**), int argc, char** argv) noexcept;

// True when the standard error stream is a terminal (a console on Windows),
// where a progress line can be drawn and erased.
bool erreur_standard_est_terminal();

// Columns of the terminal of standard error, 0 when unknown (not a terminal).
std::size_t colonnes_erreur_standard();

// ---------------------------------------------------------------------------
// Runs
// ---------------------------------------------------------------------------

// The process-wide lock of the runs: a run holds it from its start to its
// end, and a second caller, on another thread, waits for it. The library's
// state and its test seams are shared by the whole process.
class VerrouTraitement {
 public:
  VerrouTraitement();
  ~VerrouTraitement();
  VerrouTraitement(const VerrouTraitement&) = delete;
  VerrouTraitement& operator=(const VerrouTraitement&) = delete;
};

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

// Writes today's local date as YYYYMMDD followed by a terminator into
// `destination` (room for 9 characters). Tests may fix the date below.
void date_du_jour(char* destination);

// Test seam: makes `date_du_jour` give `aaaammjj` (8 characters) until it is
// called again with null, which restores the system clock.
void fixe_date_du_jour(const char* aaaammjj);

// A local date and time, to the minute.
struct Horodatage {
  int annee = 0;
  int mois = 0;
  int jour = 0;
  int heure = 0;
  int minute = 0;
  friend bool operator==(const Horodatage&, const Horodatage&) = default;
};

// Now, in local time: the time stamp of the HTML page, the one thing of a
// run's outputs that the clock gives beside today's date of the controls
// (both read the system clock in one place). Empty when the clock or its
// conversion fails. Tests may fix it below.
std::optional<Horodatage> horodatage_local();

// Test seam: makes `horodatage_local` give `*fixe` until it is called again
// with null, which restores the system clock.
void fixe_horodatage(const Horodatage* fixe);

// ---------------------------------------------------------------------------
// Heap
// ---------------------------------------------------------------------------

// Fault injection: a test hook before each point where a run must survive
// memory refused. The point asks this first and takes true as a refusal;
// always false unless a test armed it (`fait_echouer_allocation`). The
// points: the record loop's working copy and the grouping's copy of the
// record, in that order for each record, and every call of
// `alloue_caracteres`. The two copies are buffers of the run's state that
// cannot fail otherwise: their points keep what the run does when memory
// fails there (the loop ends; the grouping refuses the record) within reach
// of the tests, without an allocation per record.
bool echec_memoire_injecte();

// A zero-filled block of `taille` characters, or null when memory cannot be
// obtained or the point fails by `echec_memoire_injecte`. The buffers whose
// failure the run must survive go through here: those of the diagnosis and
// geographic lookups in tables read from their files. Other memory (the
// texts of a line, the standard library's own) is not counted.
std::unique_ptr<char[]> alloue_caracteres(std::size_t taille);

// Test seam: the `rang`-th point of `echec_memoire_injecte` from now on (1 for
// the next one) fails; 0 cancels. Counts down only while armed.
void fait_echouer_allocation(int rang);

}  // namespace korvane

#endif  // KORVANE_PLATEFORME_PLATEFORME_H_

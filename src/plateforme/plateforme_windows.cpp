// Windows implementation of the platform layer: the system's profile reader,
// the C runtime's text and binary streams, the file identity of the system,
// '\' as separator, the lock of the runs and the C runtime's local time.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "plateforme/chemins.h"
#include "plateforme/plateforme.h"
#include "plateforme/plateforme_interne.h"

namespace korvane {

namespace {

struct FermeFichier {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichier = std::unique_ptr<std::FILE, FermeFichier>;

struct FermeHandle {
  void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using Handle = std::unique_ptr<void, FermeHandle>;

// Text streams get a larger buffer than the C runtime's default: inputs run
// to millions of lines. Binary tables keep the default, since every seek
// drops the buffer and a lookup reads only a few records.
constexpr std::size_t TAILLE_TAMPON_TEXTE = 64 * 1024;

bool chemin_valide(const std::string& chemin) {
  return chemin.find('\0') == std::string::npos;
}

bool est_repertoire(const std::string& chemin) {
  const DWORD attributs = ::GetFileAttributesA(chemin.c_str());
  return attributs != INVALID_FILE_ATTRIBUTES && (attributs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens `chemin` with `mode`, refusing directories. The mode always names
// the translation ("t" or "b") so that the host's choice of default mode
// cannot change what the library reads and writes.
Fichier ouvre_flux(const std::string& chemin, const char* mode) {
  if (!chemin_valide(chemin) || est_repertoire(chemin)) return nullptr;
  return Fichier(std::fopen(chemin.c_str(), mode));
}

Fichier ouvre_flux_texte(const std::string& chemin, const char* mode) {
  Fichier fichier = ouvre_flux(chemin, mode);
  if (fichier) std::setvbuf(fichier.get(), nullptr, _IOFBF, TAILLE_TAMPON_TEXTE);
  return fichier;
}

class FluxTexteEntreeWindows final : public FluxTexteEntree {
 public:
  explicit FluxTexteEntreeWindows(Fichier fichier) : fichier_(std::move(fichier)) {}

  bool lit_ligne(char* tampon, std::size_t taille) override {
    if (tampon == nullptr || taille < 2) return false;
    const int limite =
        taille > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(taille);
    return std::fgets(tampon, limite, fichier_.get()) != nullptr;
  }

  bool erreur_lecture() const override { return std::ferror(fichier_.get()) != 0; }
  // The C runtime sets it when a read meets the end of the file or, in text
  // mode, byte 26.
  bool fin_atteinte() const override { return std::feof(fichier_.get()) != 0; }
  // The position of the file itself, where the C runtime has read up to: a
  // block ahead of the lines given (ftell in text mode would have to undo the
  // CR LF translation of the buffer, which C runtimes do differently).
  std::int64_t octets_lus() const override { return ::_telli64(::_fileno(fichier_.get())); }
  std::int64_t taille() const override {
    const int fd = ::_fileno(fichier_.get());
    if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) != FILE_TYPE_DISK) return -1;
    return ::_filelengthi64(fd);
  }

 private:
  Fichier fichier_;
};

class FluxTexteSortieWindows final : public FluxTexteSortie {
 public:
  explicit FluxTexteSortieWindows(Fichier fichier) : fichier_(std::move(fichier)) {}
  ~FluxTexteSortieWindows() override { ferme(); }

  void ecrit(std::string_view texte) override {
    if (texte.empty()) return;
    // fwrite rather than fputs: a NUL in the text is written like any byte.
    if (!fichier_ || std::fwrite(texte.data(), 1, texte.size(), fichier_.get()) != texte.size()) {
      echec_ = true;
    }
  }

  void vide() override {
    if (fichier_ && std::fflush(fichier_.get()) != 0) echec_ = true;
  }

  bool ferme() override {
    if (fichier_) {
      std::FILE* f = fichier_.release();
      if (std::ferror(f) != 0) echec_ = true;
      if (std::fclose(f) != 0) echec_ = true;
    }
    return !echec_;
  }

  bool en_echec() const override {
    return echec_ || (fichier_ && std::ferror(fichier_.get()) != 0);
  }

  // Everything written flushed to the disk; false on any failure.
  bool synchronise() {
    if (!fichier_ || std::fflush(fichier_.get()) != 0 ||
        ::_commit(::_fileno(fichier_.get())) != 0) {
      echec_ = true;
    }
    return !echec_;
  }

 private:
  Fichier fichier_;
  bool echec_ = false;
};

class FichierBinaireWindows final : public FichierBinaire {
 public:
  explicit FichierBinaireWindows(Fichier fichier) : fichier_(std::move(fichier)) {}

  // Table files are far below 2 GiB: the C runtime's long positions suffice.
  bool positionne(std::int64_t position) override {
    if (position < 0 || position > LONG_MAX) return false;
    return std::fseek(fichier_.get(), static_cast<long>(position), SEEK_SET) == 0;
  }

  std::int64_t position() override {
    const long position = std::ftell(fichier_.get());
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
  }

  std::size_t lit(void* destination, std::size_t taille) override {
    if (destination == nullptr || taille == 0) return 0;
    return std::fread(destination, 1, taille, fichier_.get());
  }

  std::int64_t taille() override {
    const __int64 longueur = ::_filelengthi64(::_fileno(fichier_.get()));
    return longueur < 0 ? -1 : static_cast<std::int64_t>(longueur);
  }

 private:
  Fichier fichier_;
};

// An existing file or device opened without any access, which no sharing
// mode refuses: only its attributes can be read. Without
// FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened at all. Null when
// it cannot be opened.
Handle ouvre_sans_acces(const std::string& chemin) {
  Handle fichier(::CreateFileA(chemin.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (fichier.get() == INVALID_HANDLE_VALUE) fichier.release();
  return fichier;
}

// Identity of an existing file on disk: volume serial number and file index.
bool identite_systeme(const std::string& chemin, BY_HANDLE_FILE_INFORMATION& info) {
  if (!chemin_valide(chemin)) return false;
  const Handle fichier = ouvre_sans_acces(chemin);
  if (!fichier) return false;
  // Devices such as NUL or CON are never the same file as another path.
  if (::GetFileType(fichier.get()) != FILE_TYPE_DISK) return false;
  if (::GetFileInformationByHandle(fichier.get(), &info) == 0) return false;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// True when `chemin` names an existing device (NUL, CON, a port) rather than
// a file on disk.
bool est_peripherique(const std::string& chemin) {
  const Handle fichier = ouvre_sans_acces(chemin);
  if (!fichier) return false;
  return ::GetFileType(fichier.get()) != FILE_TYPE_DISK;
}

// Full path of `fichier` against the current directory; empty when it cannot
// be resolved.
std::string chemin_complet(const char* fichier) {
  std::string chemin;
  DWORD taille = ::GetFullPathNameA(fichier, 0, nullptr, nullptr);
  // Twice at most: the current directory may change between the two calls.
  for (int essai = 0; essai < 2 && taille != 0; ++essai) {
    chemin.assign(taille, '\0');
    const DWORD longueur = ::GetFullPathNameA(fichier, taille, chemin.data(), nullptr);
    if (longueur == 0) break;
    if (longueur < taille) {
      chemin.resize(longueur);
      return chemin;
    }
    taille = longueur;
  }
  return {};
}

// A stream of the C runtime over a handle of the system, in text mode, with
// the larger buffer; the stream owns the handle. Null when it cannot be made.
Fichier flux_du_handle(Handle fichier, int acces, const char* mode) {
  const int descripteur =
      ::_open_osfhandle(reinterpret_cast<intptr_t>(fichier.get()), acces | _O_TEXT);
  if (descripteur == -1) return nullptr;
  fichier.release();  // the descriptor owns the handle now
  Fichier flux(::_fdopen(descripteur, mode));
  if (!flux) {
    ::_close(descripteur);
    return nullptr;
  }
  std::setvbuf(flux.get(), nullptr, _IOFBF, TAILLE_TAMPON_TEXTE);
  return flux;
}

// The reason of a failed opening from the system's code `erreur`
// (GetLastError), sorted as on POSIX.
EchecOuverture echec_systeme(DWORD erreur) {
  const auto code = static_cast<long>(erreur);
  switch (erreur) {
    case ERROR_FILE_NOT_FOUND:
      return {RaisonOuverture::fichier_absent, code};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return {RaisonOuverture::repertoire_absent, code};
    case ERROR_ACCESS_DENIED:
      return {RaisonOuverture::permission, code};
    case ERROR_WRITE_PROTECT:
      return {RaisonOuverture::lecture_seule, code};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {RaisonOuverture::verrouille, code};
    case ERROR_FILENAME_EXCED_RANGE:
      return {RaisonOuverture::nom_trop_long, code};
    case ERROR_INVALID_NAME:
      return {RaisonOuverture::nom_invalide, code};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {RaisonOuverture::disque_plein, code};
    case ERROR_TOO_MANY_OPEN_FILES:
      return {RaisonOuverture::trop_de_fichiers, code};
    default:
      return {RaisonOuverture::autre, code};
  }
}

// Tells `echec`, when given, why an opening failed; null, for the opening
// to return.
std::nullptr_t echoue(EchecOuverture* echec, EchecOuverture raison) {
  if (echec != nullptr) *echec = raison;
  return nullptr;
}
std::nullptr_t echoue(EchecOuverture* echec, RaisonOuverture raison) {
  return echoue(echec, EchecOuverture{raison, 0});
}
// The last error of the system, read before anything else can change it.
std::nullptr_t echoue_systeme(EchecOuverture* echec) {
  return echoue(echec, echec_systeme(::GetLastError()));
}

}  // namespace

// The system's profile reader, into a 260-character buffer with an empty
// default. It looks for a file name without a directory in the Windows
// directory, whereas the batch tests the INI file from the current directory
// like any other file: the name is resolved against the current directory
// first, so that both read the same file.
std::string lit_profil(const char* fichier, const char* section, const char* cle) {
  if (fichier == nullptr || section == nullptr || cle == nullptr) return {};
  const std::string chemin = chemin_complet(fichier);
  if (chemin.empty()) return {};
  char tampon[LONGUEUR_MAX_VALEUR_PROFIL + 1] = {};
  ::GetPrivateProfileStringA(section, cle, "", tampon, sizeof tampon, chemin.c_str());
  return std::string(tampon, ::strnlen(tampon, LONGUEUR_MAX_VALEUR_PROFIL));
}

std::unique_ptr<FluxTexteEntree> ouvre_texte_lecture(const std::string& chemin, Lecture lecture,
                                                     EchecOuverture* echec) {
  if (!chemin_valide(chemin)) return echoue(echec, RaisonOuverture::nom_invalide);
  if (est_repertoire(chemin)) return echoue(echec, RaisonOuverture::repertoire);
  if (est_peripherique(chemin)) {
    if (lecture != Lecture::fichier_ou_flux) return echoue(echec, RaisonOuverture::pas_un_fichier);
    Fichier fichier = ouvre_flux_texte(chemin, "rt");
    if (!fichier) return echoue(echec, {RaisonOuverture::autre, errno});
    return std::make_unique<FluxTexteEntreeWindows>(std::move(fichier));
  }
  // Others may read the file too, but not write to it while it is read.
  Handle fichier(::CreateFileA(chemin.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (fichier.get() == INVALID_HANDLE_VALUE) {
    fichier.release();
    return echoue_systeme(echec);
  }
  Fichier flux = flux_du_handle(std::move(fichier), _O_RDONLY, "rt");
  if (!flux) return echoue(echec, {RaisonOuverture::autre, errno});
  return std::make_unique<FluxTexteEntreeWindows>(std::move(flux));
}

std::unique_ptr<FluxTexteSortie> ouvre_texte_ecriture(const std::string& chemin,
                                                      EchecOuverture* echec) {
  if (!chemin_valide(chemin)) return echoue(echec, RaisonOuverture::nom_invalide);
  if (est_repertoire(chemin)) return echoue(echec, RaisonOuverture::repertoire);
  // A device (NUL, CON) is shared by every run: opened as before.
  if (est_peripherique(chemin)) {
    Fichier fichier = ouvre_flux_texte(chemin, "wt");
    if (!fichier) return echoue(echec, {RaisonOuverture::autre, errno});
    return std::make_unique<FluxTexteSortieWindows>(std::move(fichier));
  }
  // Others may read the file but neither write nor delete it while it is
  // open; the system refuses the opening while another handle writes to it.
  // Opened without truncation, then emptied once it is ours.
  Handle fichier(::CreateFileA(chemin.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (fichier.get() == INVALID_HANDLE_VALUE) {
    fichier.release();
    return echoue_systeme(echec);
  }
  if (::GetFileType(fichier.get()) == FILE_TYPE_DISK && ::SetEndOfFile(fichier.get()) == 0) {
    return echoue_systeme(echec);
  }
  Fichier flux = flux_du_handle(std::move(fichier), _O_WRONLY, "wt");
  if (!flux) return echoue(echec, {RaisonOuverture::autre, errno});
  return std::make_unique<FluxTexteSortieWindows>(std::move(flux));
}

std::optional<IdentiteFichier> identite_fichier(const std::string& chemin) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!identite_systeme(chemin, info)) return std::nullopt;
  return IdentiteFichier{info.dwVolumeSerialNumber,
                         (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<IdentiteFichier> identite_binaire(const std::string& repertoire,
                                                const std::string& nom) {
  return identite_fichier(repertoire + nom);
}

std::optional<IdentiteFichier> identite_sortie_standard() {
  const HANDLE sortie = ::GetStdHandle(STD_OUTPUT_HANDLE);
  BY_HANDLE_FILE_INFORMATION info{};
  if (sortie == nullptr || sortie == INVALID_HANDLE_VALUE ||
      ::GetFileType(sortie) != FILE_TYPE_DISK || ::GetFileInformationByHandle(sortie, &info) == 0) {
    return std::nullopt;
  }
  return IdentiteFichier{info.dwVolumeSerialNumber,
                         (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

NatureChemin nature_binaire(const std::string& repertoire, const std::string& nom) {
  const std::string chemin = repertoire + nom;
  if (!chemin_valide(chemin)) return NatureChemin::absent;
  const DWORD attributs = ::GetFileAttributesA(chemin.c_str());
  if (attributs == INVALID_FILE_ATTRIBUTES) return NatureChemin::absent;
  if ((attributs & FILE_ATTRIBUTE_DIRECTORY) != 0 || est_peripherique(chemin)) {
    return NatureChemin::autre;
  }
  return NatureChemin::fichier;
}

namespace {
SRWLOCK verrou_traitement = SRWLOCK_INIT;
}  // namespace

VerrouTraitement::VerrouTraitement() {
  ::AcquireSRWLockExclusive(&verrou_traitement);
}

VerrouTraitement::~VerrouTraitement() {
  ::ReleaseSRWLockExclusive(&verrou_traitement);
}

std::unique_ptr<FichierBinaire> ouvre_binaire(const std::string& repertoire,
                                              const std::string& nom) {
  // The file system already matches names without regard to case. Only a
  // file on disk is a table: a device (CON, a port) is refused.
  const std::string chemin = repertoire + nom;
  if (!chemin_valide(chemin) || est_peripherique(chemin)) return nullptr;
  Fichier fichier = ouvre_flux(chemin, "rb");
  if (!fichier) return nullptr;
  return std::make_unique<FichierBinaireWindows>(std::move(fichier));
}

std::unique_ptr<FichierBinaire> ouvre_fichier_binaire(const std::string& chemin) {
  if (!chemin_valide(chemin) || est_peripherique(chemin)) {
    errno = EINVAL;
    return nullptr;
  }
  if (est_repertoire(chemin)) {
    errno = EISDIR;
    return nullptr;
  }
  Fichier fichier(std::fopen(chemin.c_str(), "rb"));
  if (!fichier) return nullptr;
  return std::make_unique<FichierBinaireWindows>(std::move(fichier));
}

std::string repertoire_courant() {
  std::string repertoire;
  DWORD taille = ::GetCurrentDirectoryA(0, nullptr);
  for (int essai = 0; essai < 2 && taille != 0; ++essai) {
    repertoire.assign(taille, '\0');
    const DWORD longueur = ::GetCurrentDirectoryA(taille, repertoire.data());
    if (longueur == 0) break;
    if (longueur < taille) {
      repertoire.resize(longueur);
      return repertoire;
    }
    taille = longueur;
  }
  return {};
}

bool chemin_relatif(const std::string& chemin) {
  // "\\x" is taken from the root of the current drive, "C:x" from the
  // current directory of drive C: neither is the current directory.
  return !chemin.empty() && chemin[0] != '\\' && chemin[0] != '/' &&
         !(chemin.size() >= 2 && chemin[1] == ':');
}

std::string chemin_absolu(const std::string& chemin) {
  if (!chemin_valide(chemin)) return chemin;
  std::string complet = chemin_complet(chemin.c_str());
  return complet.empty() ? chemin : complet;
}

ConsoleUtf8::ConsoleUtf8() : page_precedente_(::GetConsoleOutputCP()) {
  // No console (output to a file or a pipe): nothing to set or give back.
  if (page_precedente_ != 0) ::SetConsoleOutputCP(CP_UTF8);
}

ConsoleUtf8::~ConsoleUtf8() {
  if (page_precedente_ != 0) ::SetConsoleOutputCP(page_precedente_);
}

namespace {

// `octets` in code page `source` decoded to UTF-16; empty when it cannot be.
std::wstring en_utf16(std::string_view octets, UINT source) {
  if (octets.empty() || octets.size() > INT_MAX) return {};
  const int taille = static_cast<int>(octets.size());
  const int n = ::MultiByteToWideChar(source, 0, octets.data(), taille, nullptr, 0);
  if (n <= 0) return {};
  std::wstring large(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(source, 0, octets.data(), taille, large.data(), n);
  return large;
}

// UTF-16 encoded in code page `cible`; characters that it lacks become '?'.
std::string depuis_utf16(std::wstring_view large, UINT cible) {
  if (large.empty() || large.size() > INT_MAX) return {};
  const int taille = static_cast<int>(large.size());
  const int n = ::WideCharToMultiByte(cible, 0, large.data(), taille, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string octets(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(cible, 0, large.data(), taille, octets.data(), n, nullptr, nullptr);
  return octets;
}

}  // namespace

std::filesystem::path chemin_fs(std::string_view octets) {
  return std::filesystem::path(en_utf16(octets, CP_ACP));
}

std::string octets_chemin(const std::filesystem::path& chemin) {
  return depuis_utf16(chemin.native(), CP_ACP);
}

std::string chemin_en_utf8(std::string_view octets) {
  return depuis_utf16(en_utf16(octets, CP_ACP), CP_UTF8);
}

namespace {

bool est_separateur(char c) {
  return c == '\\' || c == '/';
}

// Volume serial number and file index of a directory.
bool identite_repertoire(const std::string& chemin, BY_HANDLE_FILE_INFORMATION& info) {
  if (!chemin_valide(chemin)) return false;
  Handle repertoire(::CreateFileA(chemin.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (repertoire.get() == INVALID_HANDLE_VALUE) {
    repertoire.release();
    return false;
  }
  return ::GetFileInformationByHandle(repertoire.get(), &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

namespace interne {

// Without the dots and blanks that the system drops from the end of a name.
std::pair<std::string, std::string_view> coupe_chemin(const std::string& chemin) {
  std::size_t fin_repertoire = chemin.size();
  while (fin_repertoire > 0 && !est_separateur(chemin[fin_repertoire - 1]) &&
         chemin[fin_repertoire - 1] != ':') {
    --fin_repertoire;
  }
  std::string_view nom = std::string_view(chemin).substr(fin_repertoire);
  while (!nom.empty() && (nom.back() == '.' || nom.back() == ' ')) nom.remove_suffix(1);
  std::string repertoire(chemin, 0, fin_repertoire);
  if (repertoire.empty()) repertoire.push_back('.');
  return {std::move(repertoire), nom};
}

bool meme_repertoire(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info_a{};
  BY_HANDLE_FILE_INFORMATION info_b{};
  return identite_repertoire(a, info_a) && identite_repertoire(b, info_b) &&
         info_a.dwVolumeSerialNumber == info_b.dwVolumeSerialNumber &&
         info_a.nFileIndexHigh == info_b.nFileIndexHigh &&
         info_a.nFileIndexLow == info_b.nFileIndexLow;
}

}  // namespace interne

void fait_echouer_verrous(bool) {}

namespace {

// The output of `ouvre_sortie_entiere`: a temporary file beside the target,
// moved onto it by a close that finds every byte written and flushed to the
// disk, deleted otherwise. The target is held open, shared for reading only,
// from the opening to the move; a target that the opening created is deleted
// with the temporary.
class SortieEntiereWindows final : public FluxTexteSortie {
 public:
  SortieEntiereWindows(Fichier fichier, std::string temporaire, std::string cible, Handle verrou,
                       bool cible_creee)
      : flux_(std::move(fichier)),
        temporaire_(std::move(temporaire)),
        cible_(std::move(cible)),
        verrou_(std::move(verrou)),
        cible_creee_(cible_creee) {}
  ~SortieEntiereWindows() override {
    if (!termine_) {
      flux_.ferme();
      retire();
    }
  }
  void ecrit(std::string_view texte) override { flux_.ecrit(texte); }
  void vide() override { flux_.vide(); }
  bool ferme() override {
    if (termine_) return remplace_;
    termine_ = true;
    flux_.vide();
    const bool complet = !flux_.en_echec() && flux_.synchronise() && flux_.ferme();
    // The system moves nothing onto a file that a handle holds, this one's
    // included.
    verrou_.reset();
    remplace_ = complet && ::MoveFileExA(temporaire_.c_str(), cible_.c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!remplace_) retire();
    return remplace_;
  }
  bool en_echec() const override { return flux_.en_echec() || (termine_ && !remplace_); }

 private:
  // The temporary, and the target when the opening created it.
  void retire() {
    ::DeleteFileA(temporaire_.c_str());
    verrou_.reset();
    if (cible_creee_) ::DeleteFileA(cible_.c_str());
  }

  FluxTexteSortieWindows flux_;
  std::string temporaire_;
  std::string cible_;
  Handle verrou_;
  bool cible_creee_ = false;
  bool termine_ = false;
  bool remplace_ = false;
};

}  // namespace

std::unique_ptr<FluxTexteSortie> ouvre_sortie_entiere(const std::string& chemin, FinsDeLigne fins,
                                                      EchecOuverture* echec) {
  if (!chemin_valide(chemin) || chemin.empty()) return echoue(echec, RaisonOuverture::nom_invalide);
  if (est_separateur(chemin.back())) return echoue(echec, RaisonOuverture::repertoire);
  const DWORD attributs = ::GetFileAttributesA(chemin.c_str());
  const bool existe = attributs != INVALID_FILE_ATTRIBUTES;
  // Only a file on disk is replaced: a device or a directory is refused.
  if (existe && (attributs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return echoue(echec, RaisonOuverture::repertoire);
  }
  if (existe && est_peripherique(chemin)) return echoue(echec, RaisonOuverture::pas_un_fichier);
  // A file that another handle reads or writes without letting others
  // write (a run's input or output) is kept; once open, this handle keeps
  // others from writing or reading it for a run. A new file is created
  // empty to be held the same way.
  Handle verrou(::CreateFileA(chemin.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              existe ? OPEN_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (verrou.get() == INVALID_HANDLE_VALUE) {
    verrou.release();
    return echoue_systeme(echec);
  }
  const bool cible_creee = !existe;
  char temporaire[MAX_PATH + 1] = {};
  // Whatever fails from here on (memory refused included) leaves no file
  // behind: what was created is deleted.
  auto abandonne = [&] {
    if (temporaire[0] != '\0') ::DeleteFileA(temporaire);
    verrou.reset();
    if (cible_creee) ::DeleteFileA(chemin.c_str());
  };
  try {
    const std::string repertoire = interne::coupe_chemin(chemin).first;
    if (::GetTempFileNameA(repertoire.c_str(), "krv", 0, temporaire) == 0) {
      const EchecOuverture raison = echec_systeme(::GetLastError());
      temporaire[0] = '\0';
      abandonne();
      return echoue(echec, raison);
    }
    Fichier fichier(std::fopen(temporaire, fins == FinsDeLigne::crlf ? "wt" : "wb"));
    if (!fichier) {
      const EchecOuverture raison{RaisonOuverture::autre, errno};
      abandonne();
      return echoue(echec, raison);
    }
    std::setvbuf(fichier.get(), nullptr, _IOFBF, TAILLE_TAMPON_TEXTE);
    return std::make_unique<SortieEntiereWindows>(std::move(fichier), temporaire, chemin,
                                                  std::move(verrou), cible_creee);
  } catch (...) {
    abandonne();
    throw;
  }
}

EchecOuverture examine_ecriture(const std::string& chemin) {
  if (!chemin_valide(chemin)) return {RaisonOuverture::nom_invalide, 0};
  const DWORD attributs = ::GetFileAttributesA(chemin.c_str());
  if (attributs != INVALID_FILE_ATTRIBUTES) {
    if ((attributs & FILE_ATTRIBUTE_DIRECTORY) != 0) return {RaisonOuverture::repertoire, 0};
    if (est_peripherique(chemin)) return {};
    // The access and the sharing mode of the opening, on the file as it
    // is: nothing is written, and the handle goes at once.
    Handle ouvert(::CreateFileA(chemin.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (ouvert.get() == INVALID_HANDLE_VALUE) {
      ouvert.release();
      return echec_systeme(::GetLastError());
    }
    return {};
  }
  const DWORD erreur = ::GetLastError();
  if (erreur != ERROR_FILE_NOT_FOUND) return echec_systeme(erreur);
  // A new file: its folder must exist.
  const std::string repertoire = interne::coupe_chemin(chemin).first;
  const DWORD attributs_repertoire = ::GetFileAttributesA(repertoire.c_str());
  if (attributs_repertoire == INVALID_FILE_ATTRIBUTES ||
      (attributs_repertoire & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {RaisonOuverture::repertoire_absent, ERROR_PATH_NOT_FOUND};
  }
  return {};
}

bool erreur_standard_est_terminal() {
  // A console, not a file, a pipe or NUL (which _isatty takes for a
  // terminal, being a character device).
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::size_t colonnes_erreur_standard() {
  CONSOLE_SCREEN_BUFFER_INFO console{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &console)) return 0;
  const int colonnes = console.srWindow.Right - console.srWindow.Left + 1;
  return colonnes > 0 ? static_cast<std::size_t>(colonnes) : 0;
}

char separateur_repertoire() {
  return '\\';
}

bool noms_ini_en_code_page_ansi() {
  return ::GetACP() != CP_UTF8;
}

namespace interne {

bool horodatage_systeme(Horodatage& horodatage) {
  // The controls ask for today's date at every record. The C runtime's time()
  // reads the time zone at every call (a file system query under Wine): the
  // system clock, read directly, tells when the second has changed, and the
  // local time is only converted again then.
  static unsigned long long seconde_connue = ~0ULL;
  static Horodatage connu;
  FILETIME horloge{};
  ::GetSystemTimeAsFileTime(&horloge);
  const unsigned long long seconde =
      ((static_cast<unsigned long long>(horloge.dwHighDateTime) << 32) | horloge.dwLowDateTime) /
      10'000'000ULL;
  if (seconde != seconde_connue) {
    const std::time_t maintenant = std::time(nullptr);
    if (maintenant == static_cast<std::time_t>(-1)) return false;
    // The C runtime keeps this result per thread.
    const std::tm* local = std::localtime(&maintenant);
    if (local == nullptr || local->tm_year > INT_MAX - 1900) return false;
    connu = {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour,
             local->tm_min};
    seconde_connue = seconde;
  }
  horodatage = connu;
  return true;
}

}  // namespace interne

}  // namespace korvane

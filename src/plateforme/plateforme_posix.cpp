// POSIX implementation of the binary streams, the file identities, the
// directory separator, the lock of the runs and the clock.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "plateforme/chemins.h"
#include "plateforme/fichiers_posix.h"
#include "plateforme/plateforme.h"
#include "plateforme/plateforme_interne.h"

namespace korvane {

namespace {

struct FermeRepertoire {
  void operator()(DIR* d) const { ::closedir(d); }
};

// A table file read through a window of its bytes. The lookups seek to a
// record and read it, record after record: a seek inside the window costs no
// system call, and a read outside it refills the window with one pread at
// the position asked for.
class FichierBinairePosix final : public FichierBinaire {
 public:
  static constexpr std::size_t TAILLE_FENETRE = 16 * 1024;

  explicit FichierBinairePosix(posix::Descripteur fichier)
      : fichier_(std::move(fichier)), fenetre_(TAILLE_FENETRE) {}

  bool positionne(std::int64_t position) override {
    if (position < 0 || position > std::numeric_limits<off_t>::max()) return false;
    position_ = position;
    return true;
  }

  std::int64_t position() override { return position_; }

  std::size_t lit(void* destination, std::size_t taille) override {
    if (destination == nullptr) return 0;
    auto* sortie = static_cast<unsigned char*>(destination);
    std::size_t lus = 0;
    while (lus < taille) {
      if (position_ < debut_fenetre_ ||
          position_ >= debut_fenetre_ + static_cast<std::int64_t>(remplie_)) {
        if (!remplit()) break;
      }
      const auto decalage = static_cast<std::size_t>(position_ - debut_fenetre_);
      const std::size_t n = std::min(taille - lus, remplie_ - decalage);
      std::copy_n(fenetre_.data() + decalage, n, sortie + lus);
      lus += n;
      position_ += static_cast<std::int64_t>(n);
    }
    return lus;
  }

  std::int64_t taille() override {
    struct stat etat {};
    if (::fstat(fichier_.fd(), &etat) != 0 || !S_ISREG(etat.st_mode)) return -1;
    return static_cast<std::int64_t>(etat.st_size);
  }

 private:
  // Loads the window at the current position; false at the end of the file
  // or on a failed read.
  bool remplit() {
    ssize_t n = -1;
    do {
      n = ::pread(fichier_.fd(), fenetre_.data(), fenetre_.size(), static_cast<off_t>(position_));
    } while (n < 0 && errno == EINTR);
    debut_fenetre_ = position_;
    remplie_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return remplie_ > 0;
  }

  posix::Descripteur fichier_;
  std::vector<unsigned char> fenetre_;
  std::int64_t debut_fenetre_ = 0;
  std::size_t remplie_ = 0;
  std::int64_t position_ = 0;
};

std::unique_ptr<FichierBinaire> ouvre_binaire_exact(const std::string& chemin, int& erreur) {
  posix::Descripteur descripteur = posix::ouvre_en_lecture(chemin);
  if (!descripteur.ouvert()) {
    erreur = errno;
    return nullptr;
  }
  return std::make_unique<FichierBinairePosix>(std::move(descripteur));
}

// Names in the directory part of `chemin` that equal its last component
// without regard to ASCII case, in byte order so that the choice among
// several does not depend on the order of the directory.
std::vector<std::string> noms_sans_casse(const std::string& chemin) {
  const std::size_t barre = chemin.rfind('/');
  const std::string repertoire =
      barre == std::string::npos ? "." : (barre == 0 ? "/" : chemin.substr(0, barre));
  const std::string_view nom = barre == std::string::npos
                                   ? std::string_view(chemin)
                                   : std::string_view(chemin).substr(barre + 1);
  std::vector<std::string> noms;
  if (nom.empty()) return noms;
  std::unique_ptr<DIR, FermeRepertoire> dir(::opendir(repertoire.c_str()));
  if (!dir) return noms;
  while (const dirent* entree = ::readdir(dir.get())) {
    const std::string_view candidat = entree->d_name;
    if (candidat != nom && interne::egal_sans_casse(candidat, nom)) noms.emplace_back(candidat);
  }
  std::sort(noms.begin(), noms.end());
  return noms;
}

}  // namespace

std::unique_ptr<FichierBinaire> ouvre_binaire(const std::string& repertoire,
                                              const std::string& nom) {
  const std::string chemin = repertoire + nom;
  int erreur = 0;
  if (auto fichier = ouvre_binaire_exact(chemin, erreur)) return fichier;
  if (erreur != ENOENT) return nullptr;
  // No file of that exact name: the same name in other letter cases, as a
  // Windows file system would find it. Only the last component is matched
  // so; the directory is taken as given.
  const std::size_t barre = chemin.rfind('/');
  const std::string prefixe = barre == std::string::npos ? "" : chemin.substr(0, barre + 1);
  for (const std::string& candidat : noms_sans_casse(chemin)) {
    if (auto fichier = ouvre_binaire_exact(prefixe + candidat, erreur)) return fichier;
  }
  return nullptr;
}

std::unique_ptr<FichierBinaire> ouvre_fichier_binaire(const std::string& chemin) {
  int erreur = 0;
  auto fichier = ouvre_binaire_exact(chemin, erreur);
  if (!fichier) errno = erreur;
  return fichier;
}

namespace {

// What `chemin` names, symbolic links followed; false when it names nothing.
bool etat_chemin(const std::string& chemin, struct stat& etat) {
  return posix::chemin_valide(chemin) && ::stat(chemin.c_str(), &etat) == 0;
}

// The table file as `ouvre_binaire` finds it: the exact name, else the first
// name that differs from it only by case. Looked up without opening
// anything, so that a FIFO of that name cannot block.
bool etat_binaire(const std::string& repertoire, const std::string& nom, struct stat& etat) {
  const std::string chemin = repertoire + nom;
  if (etat_chemin(chemin, etat)) return true;
  if (errno != ENOENT) return false;
  const std::size_t barre = chemin.rfind('/');
  const std::string prefixe = barre == std::string::npos ? "" : chemin.substr(0, barre + 1);
  for (const std::string& candidat : noms_sans_casse(chemin)) {
    if (etat_chemin(prefixe + candidat, etat)) return true;
  }
  return false;
}

std::optional<IdentiteFichier> identite_de(const struct stat& etat) {
  if (!S_ISREG(etat.st_mode)) return std::nullopt;
  return IdentiteFichier{static_cast<std::uint64_t>(etat.st_dev),
                         static_cast<std::uint64_t>(etat.st_ino)};
}

}  // namespace

std::optional<IdentiteFichier> identite_fichier(const std::string& chemin) {
  struct stat etat {};
  if (!etat_chemin(chemin, etat)) return std::nullopt;
  return identite_de(etat);
}

std::optional<IdentiteFichier> identite_binaire(const std::string& repertoire,
                                                const std::string& nom) {
  struct stat etat {};
  if (!etat_binaire(repertoire, nom, etat)) return std::nullopt;
  return identite_de(etat);
}

std::optional<IdentiteFichier> identite_sortie_standard() {
  struct stat etat {};
  if (::fstat(STDOUT_FILENO, &etat) != 0) return std::nullopt;
  return identite_de(etat);
}

namespace interne {

std::pair<std::string, std::string_view> coupe_chemin(const std::string& chemin) {
  const std::size_t barre = chemin.rfind('/');
  if (barre == std::string::npos) return {".", chemin};
  return {barre == 0 ? "/" : chemin.substr(0, barre), std::string_view(chemin).substr(barre + 1)};
}

bool meme_repertoire(const std::string& a, const std::string& b) {
  struct stat etat_a {};
  struct stat etat_b {};
  return etat_chemin(a, etat_a) && etat_chemin(b, etat_b) && S_ISDIR(etat_a.st_mode) &&
         etat_a.st_dev == etat_b.st_dev && etat_a.st_ino == etat_b.st_ino;
}

}  // namespace interne

NatureChemin nature_binaire(const std::string& repertoire, const std::string& nom) {
  struct stat etat {};
  if (!etat_binaire(repertoire, nom, etat)) return NatureChemin::absent;
  return S_ISREG(etat.st_mode) ? NatureChemin::fichier : NatureChemin::autre;
}

namespace {
pthread_mutex_t verrou_traitement = PTHREAD_MUTEX_INITIALIZER;
}  // namespace

VerrouTraitement::VerrouTraitement() {
  ::pthread_mutex_lock(&verrou_traitement);
}

VerrouTraitement::~VerrouTraitement() {
  ::pthread_mutex_unlock(&verrou_traitement);
}

std::string repertoire_courant() {
  std::vector<char> repertoire(4096);
  while (::getcwd(repertoire.data(), repertoire.size()) == nullptr) {
    if (errno != ERANGE || repertoire.size() > (1u << 20)) return {};
    repertoire.resize(repertoire.size() * 2);
  }
  return repertoire.data();
}

bool chemin_relatif(const std::string& chemin) {
  return !chemin.empty() && chemin.front() != '/';
}

std::string chemin_absolu(const std::string& chemin) {
  if (!chemin_relatif(chemin)) return chemin;
  std::string absolu = repertoire_courant();
  if (absolu.empty()) return chemin;
  if (absolu.back() != '/') absolu += '/';
  return absolu + chemin;
}

ConsoleUtf8::ConsoleUtf8() = default;
ConsoleUtf8::~ConsoleUtf8() = default;

std::filesystem::path chemin_fs(std::string_view octets) {
  return std::filesystem::path(std::string(octets));
}

std::string octets_chemin(const std::filesystem::path& chemin) {
  return chemin.native();
}

std::string chemin_en_utf8(std::string_view octets) {
  std::string sortie;
  while (true) {
    const std::size_t barre = octets.find('/');
    const std::string_view composant = octets.substr(0, barre);
    if (est_utf8(composant)) {
      sortie += composant;
    } else {
      sortie += utf8_depuis_cp1252(composant, U'\uFFFD');
    }
    if (barre == std::string_view::npos) break;
    sortie += '/';
    octets.remove_prefix(barre + 1);
  }
  return sortie;
}

bool erreur_standard_est_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

std::size_t colonnes_erreur_standard() {
  struct winsize taille {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &taille) != 0) return 0;
  return taille.ws_col;
}

char separateur_repertoire() {
  return '/';
}

bool noms_ini_en_code_page_ansi() {
  return false;
}

namespace interne {

bool horodatage_systeme(Horodatage& horodatage) {
  // The controls ask for today's date at every record; the local conversion
  // reads the time zone each time, so its answer is kept for the second it
  // was given for.
  static std::time_t seconde_connue = static_cast<std::time_t>(-1);
  static Horodatage connu;
  const std::time_t maintenant = std::time(nullptr);
  if (maintenant == static_cast<std::time_t>(-1)) return false;
  if (maintenant != seconde_connue) {
    std::tm local{};
    if (::localtime_r(&maintenant, &local) == nullptr) return false;
    if (local.tm_year > std::numeric_limits<int>::max() - 1900) return false;
    connu = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
    seconde_connue = maintenant;
  }
  horodatage = connu;
  return true;
}

}  // namespace interne

}  // namespace korvane

// The POSIX text streams: the rules of the Windows C runtime's text mode,
// which POSIX systems do not have. Files are read and written as bytes; the
// translation happens here, so that a run reads the same lines and writes the
// same bytes as on Windows.
//
// Reading: CR LF gives LF, a CR followed by anything else (or by nothing) is
// kept, and byte 26 ends the input where it stands. A line is cut after
// `taille` - 1 characters counted after the translation, so a CR LF that
// straddles the limit still gives a single LF.
//
// Writing: every LF is stored as CR LF; everything else is stored unchanged.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plateforme/fichiers_posix.h"
#include "plateforme/plateforme.h"
#include "plateforme/plateforme_interne.h"

namespace korvane {

namespace {

constexpr char FIN_TEXTE = 26;  // Ctrl-Z: the end of a text file

constexpr bool est_special(char c) {
  return c == '\n' || c == '\r' || c == FIN_TEXTE;
}

// Position of the first LF, CR or byte 26 among the `n` bytes, or `n`, by
// three library scans, each bounded by the one before.
std::size_t premier_special_par_scans(const char* octets, std::size_t n) {
  std::size_t premier = n;
  for (const char special : {'\n', '\r', FIN_TEXTE}) {
    if (const void* trouve = std::memchr(octets, special, premier)) {
      premier = static_cast<std::size_t>(static_cast<const char*>(trouve) - octets);
    }
  }
  return premier;
}

// The same position. Where SSE2 is there (every x86-64, and the Windows
// builds), 64 bytes at a time are screened for the bytes of value at most 26,
// which the three are: the least byte of each position over four blocks of
// 16, then one saturating subtraction and one comparison. Only the bytes of a
// stretch that holds some are then looked at one by one. From 64 bytes on,
// the last stretch overlaps what was screened before it: the bytes there held
// none of the three, so the first found in it is the first of all. Fewer than
// 64 bytes, and every length elsewhere, go to the library scans.
std::size_t premier_special(const char* octets, std::size_t n) {
#if defined(__SSE2__)
  constexpr std::size_t BLOC = sizeof(__m128i);
  constexpr std::size_t PAS = 4 * BLOC;
  static_assert('\n' < FIN_TEXTE && '\r' < FIN_TEXTE);
  if (n < PAS) return premier_special_par_scans(octets, n);
  const __m128i plafond = _mm_set1_epi8(FIN_TEXTE);
  const __m128i zero = _mm_setzero_si128();
  auto bloc = [octets](std::size_t i) {
    __m128i v;
    std::memcpy(&v, octets + i, BLOC);
    return v;
  };
  // Bit k set when byte k of `v` is at most 26.
  auto au_plus_26 = [&](__m128i v) {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, plafond), zero)));
  };
  auto sans_candidat = [&](std::size_t i) {
    const __m128i plus_petits = _mm_min_epu8(_mm_min_epu8(bloc(i), bloc(i + BLOC)),
                                             _mm_min_epu8(bloc(i + 2 * BLOC), bloc(i + 3 * BLOC)));
    return au_plus_26(plus_petits) == 0;
  };
  // The first of the three in the stretch at `debut`, or `n`.
  auto premier_dans = [&](std::size_t debut) {
    for (std::size_t b = debut; b < debut + PAS; b += BLOC) {
      for (std::uint32_t masque = au_plus_26(bloc(b)); masque != 0; masque &= masque - 1) {
        const std::size_t j = b + static_cast<std::size_t>(std::countr_zero(masque));
        if (est_special(octets[j])) return j;
      }
    }
    return n;
  };
  std::size_t i = 0;
  for (; n - i >= PAS; i += PAS) {
    if (sans_candidat(i)) continue;
    if (const std::size_t j = premier_dans(i); j != n) return j;
  }
  if (i == n || sans_candidat(n - PAS)) return n;
  return premier_dans(n - PAS);
#else
  return premier_special_par_scans(octets, n);
#endif
}

class FluxTexteEntreePosix final : public FluxTexteEntree {
 public:
  FluxTexteEntreePosix(posix::Descripteur fichier, std::int64_t taille)
      : lecteur_(std::move(fichier)), taille_(taille) {}

  bool lit_ligne(char* tampon, std::size_t taille) override {
    // Room for no character: nothing can be read.
    if (tampon == nullptr || taille < 2 || fin_texte_ || lecteur_.erreur()) return false;
    const std::size_t limite = taille - 1;
    // The usual line, whole in the buffer and ended by LF or CR LF, goes
    // straight to `tampon`: what the loop below would gather, and nothing
    // read can fail on the way.
    if (lecteur_.disponibles() > 0 || lecteur_.complete(1)) {
      const char* octets = lecteur_.donnees();
      const std::size_t disponibles = lecteur_.disponibles();
      const std::size_t n = std::min(disponibles, limite);
      const std::size_t i = premier_special(octets, n);
      if (i < n) {
        const bool lf = octets[i] == '\n';
        if (lf || (octets[i] == '\r' && i + 1 < disponibles && octets[i + 1] == '\n')) {
          std::memcpy(tampon, octets, i);
          tampon[i] = '\n';
          tampon[i + 1] = '\0';
          lecteur_.consomme(i + (lf ? 1 : 2));
          return true;
        }
      }
    }
    // The piece is gathered apart so that a failed read leaves `tampon` as it
    // was.
    piece_.clear();
    while (piece_.size() < limite) {
      if (!lecteur_.complete(1)) break;
      const char* octets = lecteur_.donnees();
      const std::size_t n = std::min(lecteur_.disponibles(), limite - piece_.size());
      const std::size_t i = premier_special(octets, n);
      piece_.append(octets, i);
      lecteur_.consomme(i);
      if (i == n) continue;
      const char c = octets[i];
      if (c == FIN_TEXTE) {
        fin_texte_ = true;
        break;
      }
      if (c == '\n') {
        lecteur_.consomme(1);
        piece_.push_back('\n');
        break;
      }
      // A CR: what follows decides. At the end of the input it stays a CR.
      if (!lecteur_.complete(2) && lecteur_.erreur()) break;
      if (lecteur_.disponibles() >= 2 && lecteur_.donnees()[1] == '\n') {
        lecteur_.consomme(2);
        piece_.push_back('\n');
        break;
      }
      lecteur_.consomme(1);
      piece_.push_back('\r');
    }
    if (lecteur_.erreur() || piece_.empty()) return false;
    std::memcpy(tampon, piece_.data(), piece_.size());
    tampon[piece_.size()] = '\0';
    return true;
  }

  bool erreur_lecture() const override { return lecteur_.erreur(); }
  bool fin_atteinte() const override { return fin_texte_ || lecteur_.fin_entree(); }
  std::int64_t octets_lus() const override {
    return static_cast<std::int64_t>(lecteur_.consommes());
  }
  std::int64_t taille() const override { return taille_; }

 private:
  posix::LecteurOctets lecteur_;
  std::int64_t taille_;
  std::string piece_;
  bool fin_texte_ = false;
};

class FluxTexteSortiePosix : public FluxTexteSortie {
 public:
  static constexpr std::size_t TAILLE_TAMPON = 64 * 1024;

  FluxTexteSortiePosix(posix::Descripteur fichier, FinsDeLigne fins)
      : fichier_(std::move(fichier)),
        tampon_(std::make_unique<char[]>(TAILLE_TAMPON + 2)),
        traduit_(fins == FinsDeLigne::crlf) {}
  ~FluxTexteSortiePosix() override { ferme(); }

  // The buffer is handed to the system once it holds TAILLE_TAMPON bytes or
  // more: a piece fills at most what is left, and its CR LF may go 2 bytes
  // past.
  void ecrit(std::string_view texte) override {
    if (!fichier_.ouvert()) {
      // Written after the close: lost.
      if (!texte.empty()) echec_ = true;
      return;
    }
    const char* octets = texte.data();
    std::size_t reste = texte.size();
    while (reste > 0) {
      const std::size_t morceau = std::min(TAILLE_TAMPON - rempli_, reste);
      char* vers = tampon_.get() + rempli_;
      const void* trouve = traduit_ ? std::memchr(octets, '\n', morceau) : nullptr;
      if (trouve != nullptr) {
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(trouve) - octets);
        std::memcpy(vers, octets, lf);
        vers[lf] = '\r';
        vers[lf + 1] = '\n';
        rempli_ += lf + 2;
        octets += lf + 1;
        reste -= lf + 1;
      } else {
        std::memcpy(vers, octets, morceau);
        rempli_ += morceau;
        octets += morceau;
        reste -= morceau;
      }
      if (rempli_ >= TAILLE_TAMPON) ecrit_tampon();
    }
  }

  void vide() override {
    if (fichier_.ouvert()) ecrit_tampon();
  }

  bool ferme() override {
    if (fichier_.ouvert()) {
      ecrit_tampon();
      if (!fichier_.ferme()) echec_ = true;
    }
    return !echec_;
  }

  bool en_echec() const override { return echec_; }

 protected:
  // Everything buffered handed to the system and made durable; false when
  // any write has failed.
  bool synchronise() {
    if (!fichier_.ouvert()) return false;
    ecrit_tampon();
    if (::fsync(fichier_.fd()) != 0) echec_ = true;
    return !echec_;
  }

 private:
  // Hands the buffer to the system. Whatever could not be written is
  // dropped, and the failure remembered.
  void ecrit_tampon() {
    std::size_t ecrits = 0;
    while (ecrits < rempli_) {
      const ssize_t n = ::write(fichier_.fd(), tampon_.get() + ecrits, rempli_ - ecrits);
      if (n > 0) {
        ecrits += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        echec_ = true;
        break;
      }
    }
    rempli_ = 0;
  }

  posix::Descripteur fichier_;
  std::unique_ptr<char[]> tampon_;  // its first `rempli_` bytes wait for the system
  std::size_t rempli_ = 0;
  bool echec_ = false;
  bool traduit_ = true;  // every LF stored as CR LF
};

}  // namespace

namespace {

// Test seam of `fait_echouer_verrous`.
bool verrous_indisponibles = false;

// Takes the lock `mode` (LOCK_SH or LOCK_EX) on a regular file without
// waiting. False only when another stream holds a lock that excludes it: a
// file system without locks (ENOLCK, EINVAL) does not stop the run.
bool verrouille(int fd, int mode) {
  if (verrous_indisponibles) {
    errno = ENOLCK;
    return true;
  }
  int verrou = -1;
  do {
    verrou = ::flock(fd, mode | LOCK_NB);
  } while (verrou != 0 && errno == EINTR);
  return verrou == 0 || (errno != EWOULDBLOCK && errno != EAGAIN);
}

bool est_fichier_regulier(int fd) {
  struct stat etat {};
  return ::fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode);
}

}  // namespace

std::unique_ptr<FluxTexteEntree> ouvre_texte_lecture(const std::string& chemin, Lecture lecture,
                                                     EchecOuverture* echec) {
  if (!posix::chemin_valide(chemin)) {
    posix::note_echec(echec, RaisonOuverture::nom_invalide);
    return nullptr;
  }
  posix::Descripteur fichier = posix::ouvre_en_lecture(
      chemin, lecture == Lecture::fichier_ou_flux ? posix::Admis::fichier_ou_flux
                                                  : posix::Admis::fichier_regulier);
  if (!fichier.ouvert()) {
    posix::note_echec(echec, posix::echec_systeme(errno, chemin));
    return nullptr;
  }
  // Shared: other readers are welcome, a writer's lock is not.
  if (est_fichier_regulier(fichier.fd()) && !verrouille(fichier.fd(), LOCK_SH)) {
    posix::note_echec(echec, RaisonOuverture::verrouille);
    return nullptr;
  }
  struct stat etat {};
  const std::int64_t taille = ::fstat(fichier.fd(), &etat) == 0 && S_ISREG(etat.st_mode)
                                  ? static_cast<std::int64_t>(etat.st_size)
                                  : -1;
  return std::make_unique<FluxTexteEntreePosix>(std::move(fichier), taille);
}

std::unique_ptr<FluxTexteSortie> ouvre_texte_ecriture(const std::string& chemin,
                                                      EchecOuverture* echec) {
  if (!posix::chemin_valide(chemin)) {
    posix::note_echec(echec, RaisonOuverture::nom_invalide);
    return nullptr;
  }
  // Opened without truncation: the file is emptied only once it is ours.
  // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
  // waiting for one; once open, writes block as usual.
  posix::Descripteur fichier;
  do {
    fichier = posix::Descripteur(
        ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  } while (!fichier.ouvert() && errno == EINTR);
  auto echoue = [&](EchecOuverture raison) {
    posix::note_echec(echec, raison);
    return nullptr;
  };
  if (!fichier.ouvert()) return echoue(posix::echec_systeme(errno, chemin));
  // The system already refuses to open a directory for writing; the check
  // keeps the rule explicit whatever the file system.
  struct stat etat {};
  if (::fstat(fichier.fd(), &etat) != 0) return echoue(posix::echec_systeme(errno, chemin));
  if (S_ISDIR(etat.st_mode)) return echoue({RaisonOuverture::repertoire, EISDIR});
  if (!posix::rend_bloquant(fichier.fd())) return echoue(posix::echec_systeme(errno, chemin));
  if (S_ISREG(etat.st_mode)) {
    // flock locks belong to the open file, so that two streams of one
    // process exclude each other as two processes do.
    if (!verrouille(fichier.fd(), LOCK_EX)) return echoue({RaisonOuverture::verrouille, 0});
    if (::ftruncate(fichier.fd(), 0) != 0) return echoue(posix::echec_systeme(errno, chemin));
  }
  return std::make_unique<FluxTexteSortiePosix>(std::move(fichier), FinsDeLigne::crlf);
}

EchecOuverture examine_ecriture(const std::string& chemin) {
  if (!posix::chemin_valide(chemin)) return {RaisonOuverture::nom_invalide, 0};
  struct stat etat {};
  if (::stat(chemin.c_str(), &etat) == 0) {
    if (S_ISDIR(etat.st_mode)) return {RaisonOuverture::repertoire, EISDIR};
    // A FIFO or a device: only the opening tells.
    if (!S_ISREG(etat.st_mode)) return {};
    if (::access(chemin.c_str(), W_OK) != 0) return posix::echec_systeme(errno, chemin);
    // Held by another stream: the lock that an opening would take is tried
    // on a descriptor for reading, then given back at once. A file that
    // cannot be read is not looked at that way; its opening decides.
    const posix::Descripteur lu(
        ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (lu.ouvert() && !verrouille(lu.fd(), LOCK_EX)) return {RaisonOuverture::verrouille, 0};
    return {};
  }
  if (errno != ENOENT) return posix::echec_systeme(errno, chemin);
  // A new file: its folder must exist and take it.
  const std::string repertoire = interne::coupe_chemin(chemin).first;
  if (::stat(repertoire.c_str(), &etat) != 0) return posix::echec_systeme(errno, chemin);
  if (!S_ISDIR(etat.st_mode)) return {RaisonOuverture::repertoire_absent, ENOTDIR};
  if (::access(repertoire.c_str(), W_OK | X_OK) != 0) return posix::echec_systeme(errno, chemin);
  return {};
}

void fait_echouer_verrous(bool indisponibles) {
  verrous_indisponibles = indisponibles;
}

namespace {

// The output of `ouvre_sortie_entiere`: a temporary file beside the target,
// renamed onto it by a close that finds every byte written and made durable,
// removed otherwise (at the close or when the stream is dropped). The target
// stays locked from the opening to the rename; a target that the opening
// created is removed with the temporary.
class SortieEntierePosix final : public FluxTexteSortiePosix {
 public:
  SortieEntierePosix(posix::Descripteur temporaire, FinsDeLigne fins, std::string chemin_temporaire,
                     std::string cible, posix::Descripteur verrou_cible, bool cible_creee)
      : FluxTexteSortiePosix(std::move(temporaire), fins),
        temporaire_(std::move(chemin_temporaire)),
        cible_(std::move(cible)),
        verrou_cible_(std::move(verrou_cible)),
        cible_creee_(cible_creee) {}
  ~SortieEntierePosix() override { abandonne(); }

  bool ferme() override {
    if (termine_) return remplace_;
    termine_ = true;
    const bool complet = synchronise() && FluxTexteSortiePosix::ferme();
    remplace_ = complet && ::rename(temporaire_.c_str(), cible_.c_str()) == 0;
    if (!remplace_) retire();
    verrou_cible_.ferme();
    return remplace_;
  }

  bool en_echec() const override {
    return FluxTexteSortiePosix::en_echec() || (termine_ && !remplace_);
  }

 private:
  void abandonne() {
    if (termine_) return;
    termine_ = true;
    FluxTexteSortiePosix::ferme();
    retire();
  }

  // The temporary, and the target when the opening created it: nothing is
  // left of an output that was not written.
  void retire() {
    ::unlink(temporaire_.c_str());
    if (cible_creee_) ::unlink(cible_.c_str());
  }

  std::string temporaire_;
  std::string cible_;
  posix::Descripteur verrou_cible_;
  bool cible_creee_ = false;
  bool termine_ = false;
  bool remplace_ = false;
};

// The directory part of `chemin` with its separator ("" for none).
std::string repertoire_de(const std::string& chemin) {
  const std::size_t barre = chemin.rfind('/');
  return barre == std::string::npos ? std::string() : chemin.substr(0, barre + 1);
}

// The stream of `ouvre_sortie_entiere` once its target `cible` is held: a new
// temporary beside it. Null when none can be created; the target it created
// (`cible_creee`) is then removed.
std::unique_ptr<FluxTexteSortie> sortie_temporaire(const std::string& cible, FinsDeLigne fins,
                                                   posix::Descripteur verrou, bool cible_creee,
                                                   EchecOuverture* echec) {
  const std::string repertoire = repertoire_de(cible);
  const std::string nom = cible.substr(repertoire.size());
  static unsigned compteur = 0;
  int erreur = EEXIST;
  for (int essai = 0; essai < 16; ++essai) {
    char suffixe[48];
    std::snprintf(suffixe, sizeof suffixe, ".%ld.%u.tmp", static_cast<long>(::getpid()),
                  ++compteur);
    const std::string temporaire = repertoire + "." + nom + suffixe;
    posix::Descripteur fichier(
        ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fichier.ouvert()) {
      erreur = errno;
      if (erreur == EEXIST || erreur == EINTR) continue;
      break;
    }
    try {
      return std::make_unique<SortieEntierePosix>(std::move(fichier), fins, temporaire, cible,
                                                  std::move(verrou), cible_creee);
    } catch (...) {
      ::unlink(temporaire.c_str());
      throw;
    }
  }
  if (cible_creee) ::unlink(cible.c_str());
  posix::note_echec(echec, posix::echec_systeme(erreur, cible));
  return nullptr;
}

}  // namespace

std::unique_ptr<FluxTexteSortie> ouvre_sortie_entiere(const std::string& chemin, FinsDeLigne fins,
                                                      EchecOuverture* echec) {
  auto echoue = [&](EchecOuverture raison) {
    posix::note_echec(echec, raison);
    return nullptr;
  };
  if (!posix::chemin_valide(chemin) || chemin.empty()) {
    return echoue({RaisonOuverture::nom_invalide, 0});
  }
  if (chemin.back() == '/') return echoue({RaisonOuverture::repertoire, EISDIR});
  // A symbolic link is followed, as an opening would: the file it names is
  // the one replaced, in its own directory.
  std::string cible = chemin;
  struct stat etat {};
  posix::Descripteur verrou;
  bool cible_creee = false;
  if (::stat(chemin.c_str(), &etat) == 0) {
    // Only a regular file is replaced: a FIFO, a device or a directory is
    // refused, never waited for.
    if (S_ISDIR(etat.st_mode)) return echoue({RaisonOuverture::repertoire, EISDIR});
    if (!S_ISREG(etat.st_mode)) return echoue({RaisonOuverture::pas_un_fichier, EINVAL});
    if (char* reel = ::realpath(chemin.c_str(), nullptr)) {
      cible = reel;
      std::free(reel);
    }
    // Another stream that reads it (a shared lock) or writes it keeps it.
    verrou = posix::ouvre_en_lecture(cible);
    if (!verrou.ouvert()) return echoue(posix::echec_systeme(errno, cible));
    if (!verrouille(verrou.fd(), LOCK_EX)) return echoue({RaisonOuverture::verrouille, 0});
  } else if (errno == ENOENT) {
    // A new file is created empty and locked at once, so that no other
    // stream takes its name while this one is being written.
    do {
      verrou = posix::Descripteur(
          ::open(chemin.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    } while (!verrou.ouvert() && errno == EINTR);
    if (!verrou.ouvert()) return echoue(posix::echec_systeme(errno, chemin));
    cible_creee = true;
    if (!verrouille(verrou.fd(), LOCK_EX)) {
      ::unlink(chemin.c_str());
      return echoue({RaisonOuverture::verrouille, 0});
    }
  } else {
    return echoue(posix::echec_systeme(errno, chemin));
  }
  // Memory refused from here on leaves no file behind: what was created is
  // removed before the failure goes on.
  try {
    return sortie_temporaire(cible, fins, std::move(verrou), cible_creee, echec);
  } catch (...) {
    if (cible_creee) ::unlink(cible.c_str());
    throw;
  }
}

}  // namespace korvane

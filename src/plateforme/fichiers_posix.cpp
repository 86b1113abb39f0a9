// File descriptors and buffered byte reading for the POSIX implementation of
// the platform layer.
#include "plateforme/fichiers_posix.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plateforme/plateforme_interne.h"

namespace korvane::posix {

Descripteur& Descripteur::operator=(Descripteur&& autre) noexcept {
  if (this != &autre) {
    ferme();
    fd_ = autre.libere();
  }
  return *this;
}

int Descripteur::libere() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool Descripteur::ferme() {
  if (fd_ < 0) return true;
  const int fd = libere();
  // After EINTR Linux has closed the descriptor already: retrying could close
  // another file's.
  return ::close(fd) == 0 || errno == EINTR;
}

bool chemin_valide(const std::string& chemin) {
  return chemin.find('\0') == std::string::npos;
}

EchecOuverture echec_systeme(int erreur, const std::string& chemin) {
  switch (erreur) {
    case ENOENT: {
      struct stat etat {};
      const bool repertoire =
          ::stat(interne::coupe_chemin(chemin).first.c_str(), &etat) == 0 && S_ISDIR(etat.st_mode);
      return {repertoire ? RaisonOuverture::fichier_absent : RaisonOuverture::repertoire_absent,
              erreur};
    }
    case ENOTDIR:
      return {RaisonOuverture::repertoire_absent, erreur};
    case EACCES:
    case EPERM:
      return {RaisonOuverture::permission, erreur};
    case EROFS:
    case ETXTBSY:
      return {RaisonOuverture::lecture_seule, erreur};
    case EWOULDBLOCK:
      return {RaisonOuverture::verrouille, erreur};
    case EISDIR:
      return {RaisonOuverture::repertoire, erreur};
    case EINVAL:
      return {RaisonOuverture::pas_un_fichier, erreur};
    case ENXIO:
      return {RaisonOuverture::fifo_sans_lecteur, erreur};
    case ENAMETOOLONG:
      return {RaisonOuverture::nom_trop_long, erreur};
    case ENOSPC:
    case EDQUOT:
      return {RaisonOuverture::disque_plein, erreur};
    case EMFILE:
    case ENFILE:
      return {RaisonOuverture::trop_de_fichiers, erreur};
    default:
      return {RaisonOuverture::autre, erreur};
  }
}

bool rend_bloquant(int fd) {
  const int drapeaux = ::fcntl(fd, F_GETFL);
  return drapeaux >= 0 && ::fcntl(fd, F_SETFL, drapeaux & ~O_NONBLOCK) == 0;
}

Descripteur ouvre_en_lecture(const std::string& chemin, Admis admis) {
  if (!chemin_valide(chemin)) {
    errno = EINVAL;
    return Descripteur();
  }
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and a
  // device that would wait at its opening (a serial line) does not.
  Descripteur fichier;
  do {
    fichier = Descripteur(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  } while (!fichier.ouvert() && errno == EINTR);
  if (!fichier.ouvert()) return fichier;
  struct stat etat {};
  if (::fstat(fichier.fd(), &etat) != 0) return Descripteur();
  if (S_ISDIR(etat.st_mode)) {
    errno = EISDIR;
    return Descripteur();
  }
  const bool flux = S_ISFIFO(etat.st_mode) || S_ISCHR(etat.st_mode);
  if (!S_ISREG(etat.st_mode) && !(flux && admis == Admis::fichier_ou_flux)) {
    errno = EINVAL;
    return Descripteur();
  }
  if (!S_ISFIFO(etat.st_mode) && !rend_bloquant(fichier.fd())) return Descripteur();
  return fichier;
}

LecteurOctets::LecteurOctets(Descripteur fichier)
    : fichier_(std::move(fichier)), tampon_(TAILLE_TAMPON) {
  struct stat etat {};
  tube_ = ::fstat(fichier_.fd(), &etat) == 0 && S_ISFIFO(etat.st_mode) &&
          (::fcntl(fichier_.fd(), F_GETFL) & O_NONBLOCK) != 0;
}

namespace {

// Waits until the FIFO `fd` has data or a writer that came and went; false
// when poll() fails.
bool attend_tube(int fd) {
  pollfd attente{fd, POLLIN, 0};
  int n = -1;
  do {
    n = ::poll(&attente, 1, -1);
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

}  // namespace

ssize_t LecteurOctets::lit_une_fois() {
  for (;;) {
    const ssize_t lus = ::read(fichier_.fd(), tampon_.data() + fin_, tampon_.size() - fin_);
    if (lus > 0 || !tube_) {
      if (lus > 0) ecrivain_vu_ = true;
      if (lus < 0 && errno == EINTR) continue;
      return lus;
    }
    // A FIFO: nothing to read yet while a writer is there (EAGAIN), or no
    // writer has come yet (0 before any writer was seen). poll() then waits:
    // it wakes with data, or once a writer that opened after us has gone.
    if (lus == 0 && ecrivain_vu_) return 0;
    if (lus < 0 && errno == EINTR) continue;
    if (lus < 0 && errno != EAGAIN) return lus;
    if (!attend_tube(fichier_.fd())) return -1;
    // Whatever woke poll, a writer has been there: from now on an empty read
    // is the end of the input.
    ecrivain_vu_ = true;
  }
}

bool LecteurOctets::complete(std::size_t n) {
  if (disponibles() >= n) return true;
  if (fin_entree_ || erreur_ || n > TAILLE_TAMPON) return false;
  // Unread bytes move to the front so that the look-ahead never straddles
  // the end of the buffer.
  if (debut_ > 0) {
    std::memmove(tampon_.data(), tampon_.data() + debut_, disponibles());
    fin_ -= debut_;
    debut_ = 0;
  }
  while (fin_ < n) {
    const ssize_t lus = lit_une_fois();
    if (lus > 0) {
      fin_ += static_cast<std::size_t>(lus);
    } else if (lus == 0) {
      fin_entree_ = true;
      return false;
    } else {
      erreur_ = true;
      return false;
    }
  }
  return true;
}

}  // namespace korvane::posix

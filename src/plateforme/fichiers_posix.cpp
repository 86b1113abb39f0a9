// File descriptors and buffered byte reading for the POSIX implementation of
// the platform layer.
#include "plateforme/fichiers_posix.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

Descripteur ouvre_en_lecture(const std::string& chemin) {
  if (!chemin_valide(chemin)) {
    errno = EINVAL;
    return Descripteur();
  }
  Descripteur fichier;
  do {
    fichier = Descripteur(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
  } while (!fichier.ouvert() && errno == EINTR);
  if (!fichier.ouvert()) return fichier;
  struct stat etat {};
  if (::fstat(fichier.fd(), &etat) != 0) return Descripteur();
  if (S_ISDIR(etat.st_mode)) {
    errno = EISDIR;
    return Descripteur();
  }
  return fichier;
}

LecteurOctets::LecteurOctets(Descripteur fichier)
    : fichier_(std::move(fichier)), tampon_(TAILLE_TAMPON) {}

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
    const ssize_t lus = ::read(fichier_.fd(), tampon_.data() + fin_, tampon_.size() - fin_);
    if (lus > 0) {
      fin_ += static_cast<std::size_t>(lus);
    } else if (lus == 0) {
      fin_entree_ = true;
      return false;
    } else if (errno != EINTR) {
      erreur_ = true;
      return false;
    }
  }
  return true;
}

}  // namespace korvane::posix

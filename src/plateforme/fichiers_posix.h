// File descriptors and buffered byte reading for the POSIX implementation of
// the platform layer.
#ifndef KORVANE_PLATEFORME_FICHIERS_POSIX_H_
#define KORVANE_PLATEFORME_FICHIERS_POSIX_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>
#include <vector>

#include "plateforme/plateforme.h"

namespace korvane::posix {

// Owns one file descriptor and closes it once.
class Descripteur {
 public:
  Descripteur() = default;
  explicit Descripteur(int fd) : fd_(fd) {}
  Descripteur(Descripteur&& autre) noexcept : fd_(autre.libere()) {}
  Descripteur& operator=(Descripteur&& autre) noexcept;
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  ~Descripteur() { ferme(); }

  int fd() const { return fd_; }
  bool ouvert() const { return fd_ >= 0; }
  // Gives up ownership without closing.
  int libere();
  // Closes now; false when the system reports a failure.
  bool ferme();

 private:
  int fd_ = -1;
};

// True when `chemin` can be handed to the system: a path with a NUL inside
// would name another file than the one asked for.
bool chemin_valide(const std::string& chemin);

// The reason of a failed opening of `chemin` from the system's errno
// `erreur`. A missing name (ENOENT) is a missing folder when the folder part
// of `chemin` does not exist, a missing file otherwise.
EchecOuverture echec_systeme(int erreur, const std::string& chemin);

// Tells `echec`, when given, why an opening failed.
inline void note_echec(EchecOuverture* echec, EchecOuverture raison) {
  if (echec != nullptr) *echec = raison;
}
inline void note_echec(EchecOuverture* echec, RaisonOuverture raison) {
  note_echec(echec, EchecOuverture{raison, 0});
}

// What an opening for reading accepts: a regular file only, or also a FIFO
// or a character device (a pipe from another process, a terminal).
enum class Admis { fichier_regulier, fichier_ou_flux };

// Opens `chemin` read-only without ever waiting: a FIFO with no writer yet is
// opened at once. Not open when the file cannot be opened, is a directory
// (errno is then EISDIR, as on Windows), or is of a kind that `admis` refuses
// (errno is then EINVAL). A FIFO keeps O_NONBLOCK, which LecteurOctets reads
// by waiting in poll(); any other descriptor is made blocking again.
Descripteur ouvre_en_lecture(const std::string& chemin, Admis admis = Admis::fichier_regulier);

// Makes `fd` blocking again after an opening with O_NONBLOCK; false when the
// system refuses.
bool rend_bloquant(int fd);

// Reads a descriptor through a buffer, with a look-ahead of a few bytes for
// the readers that need to see what follows a byte.
class LecteurOctets {
 public:
  static constexpr std::size_t TAILLE_TAMPON = 64 * 1024;

  explicit LecteurOctets(Descripteur fichier);

  // Makes at least `n` bytes (1 <= n <= TAILLE_TAMPON) available; false when
  // the input ends first or a read fails.
  bool complete(std::size_t n);
  const char* donnees() const { return tampon_.data() + debut_; }
  std::size_t disponibles() const { return fin_ - debut_; }
  void consomme(std::size_t n) {
    debut_ += n;
    consommes_ += n;
  }
  // Bytes consumed since the start.
  std::uint64_t consommes() const { return consommes_; }
  // True once a read has failed (end of input is no failure).
  bool erreur() const { return erreur_; }
  // True once a read has found the end of the input.
  bool fin_entree() const { return fin_entree_; }

 private:
  // Reads once into the free part of the buffer: the count read, 0 at the
  // end of the input, -1 after a failure.
  ssize_t lit_une_fois();

  Descripteur fichier_;
  std::vector<char> tampon_;
  std::size_t debut_ = 0;
  std::size_t fin_ = 0;
  std::uint64_t consommes_ = 0;
  bool fin_entree_ = false;
  bool erreur_ = false;
  // A FIFO, read without blocking: an empty read means "no writer yet" until
  // a writer has been seen, and poll() waits for data in its place.
  bool tube_ = false;
  bool ecrivain_vu_ = false;
};

}  // namespace korvane::posix

#endif  // KORVANE_PLATEFORME_FICHIERS_POSIX_H_

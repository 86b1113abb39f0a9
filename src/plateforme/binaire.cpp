#include "plateforme/binaire.h"

namespace korvane {

unsigned char* Brouillon::place(std::size_t taille) {
  if (taille <= fixe_.size()) return fixe_.data();
  tas_ = alloue_caracteres(taille);
  return reinterpret_cast<unsigned char*>(tas_.get());
}

IssueLecture LectureTable::lit_du_fichier(std::int64_t position, std::size_t n,
                                          std::span<const unsigned char>* resultat,
                                          Brouillon& brouillon) const {
  *resultat = {};
  if (n == 0) return IssueLecture::lue;
  unsigned char* octets = brouillon.place(n);
  if (octets == nullptr) return IssueLecture::sans_memoire;
  if (position < 0 || !fichier_->positionne(position)) return IssueLecture::lue;
  *resultat = {octets, fichier_->lit(octets, n)};
  return IssueLecture::lue;
}

}  // namespace korvane

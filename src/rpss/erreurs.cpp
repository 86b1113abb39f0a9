#include "rpss/erreurs.h"

#include <algorithm>
#include <cstddef>

namespace korvane {

namespace {

// Zeroes the first `nb` entries of `liste` (its count, kept within it).
template <std::size_t N>
void efface_debut(std::array<std::int32_t, N>& liste, int nb) {
  std::fill_n(liste.begin(), std::clamp(nb, 0, static_cast<int>(N)), 0);
}

}  // namespace

void raz_erreurs(ListesErreurs& listes) {
  // Only ajoute_erreur writes entries, each at the count: past the count they
  // are still 0, and the lists are emptied by zeroing what was recorded (a
  // record has a few codes, the lists room for 120).
  efface_debut(listes.erreurs_controle, listes.nb_erreurs_controle);
  efface_debut(listes.erreurs_fatales, listes.nb_erreurs_fatales);
  listes.nb_erreurs_controle = 0;
  listes.nb_erreurs_fatales = 0;
  listes.nb_erreurs_perdues = 0;
}

void ajoute_erreur(ListesErreurs& listes, int type, int code) {
  if (type == ERREUR_CONTROLE && listes.nb_erreurs_controle < NB_MAX_ERREURS_CONTROLE) {
    listes.erreurs_controle[static_cast<std::size_t>(listes.nb_erreurs_controle++)] = code;
    return;
  }
  if (listes.nb_erreurs_fatales < NB_MAX_ERREURS_FATALES) {
    listes.erreurs_fatales[static_cast<std::size_t>(listes.nb_erreurs_fatales++)] = code;
    return;
  }
  ++listes.nb_erreurs_perdues;
}

}  // namespace korvane

#include "rpss/erreurs.h"

namespace korvane {

void raz_erreurs(ListesErreurs& listes) {
  listes.erreurs_controle.fill(0);
  listes.erreurs_fatales.fill(0);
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

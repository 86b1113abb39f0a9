// The library's only exported function.
#include "genere_rapss.h"

#include "lot/traitement.h"

namespace {

// The state of the library, created at the first call and kept until the
// library is unloaded.
korvane::EtatBibliotheque& etat_bibliotheque() {
  static korvane::EtatBibliotheque etat;
  return etat;
}

}  // namespace

extern "C" KORVANE_EXPORT int KORVANE_APPEL genere_rapss(const char* fichier_ini,
                                                         const char* date_debut_periode,
                                                         const char* date_fin_periode) {
  return korvane::lance_traitement(etat_bibliotheque(), fichier_ini, date_debut_periode,
                                   date_fin_periode);
}

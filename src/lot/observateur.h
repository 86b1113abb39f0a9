// What a caller inside the project can watch of a run while it goes: each
// line read, each record once grouped and written, and the findings of the
// run (those of the detail file). The exported function
// never sets an observer; the command sets one to show the progress of a run
// and to gather its HTML report. Without an observer the loop pays one test
// of a null pointer per line.
#ifndef KORVANE_LOT_OBSERVATEUR_H_
#define KORVANE_LOT_OBSERVATEUR_H_

#include <cstdint>

#include "groupage/resultat.h"
#include "lot/constats.h"
#include "plateforme/plateforme.h"
#include "rapss/comparaison.h"

namespace korvane {

// How the grouping carried by a record compared with the computed one.
enum class IssueComparaison {
  non_compare,               // no carried grouping
  identique,                 // same GHPC and zones, same return code
  code_retour_different,     // same GHPC and zones, another return code
  zones_differentes,         // same GHPC, other zones
  ghpc_different,            // other GHPC, same zones
  ghpc_et_zones_differents,  // both differ
};

// The outcome that the comparison counted, from the counters before and after
// it.
IssueComparaison issue_comparaison(const CompteursComparaison& avant,
                                   const CompteursComparaison& apres);

// One record that went through the grouping and to the RAPSS file.
struct EnregistrementTraite {
  std::int64_t numero_ligne = 0;
  const char* enreg = nullptr;  // the record as grouped (its first 229 characters)
  const ResultatGroupage* resultat = nullptr;
  int code = 0;  // the return code, 27 outside the period
  IssueComparaison comparaison = IssueComparaison::non_compare;
};

class ObservateurTraitement {
 public:
  virtual ~ObservateurTraitement() = default;
  // Line `numero` has just been read; `entree` tells how much of the input
  // is consumed.
  virtual void ligne_lue(std::int64_t numero, const FluxTexteEntree& entree) {
    (void)numero;
    (void)entree;
  }
  // A record has been grouped and its RAPSS line written.
  virtual void enregistrement_traite(const EnregistrementTraite& enregistrement) {
    (void)enregistrement;
  }
  // Where the findings of the run go besides the detail file; null for none
  // (findings are then not even built unless the detail file is asked for).
  virtual RecepteurConstats* recepteur_constats() { return nullptr; }
};

}  // namespace korvane

#endif  // KORVANE_LOT_OBSERVATEUR_H_

// What the run finds about itself and the command shows on standard error
// after it: a missing codegeog.tab, bounds that are not dates or leave no day
// between them, a second FINESS number. A grouping table that cannot be used
// is shown from the log's own line; carried groupings that differ are counted
// by the report.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_AVERTISSEMENTS_H_
#define KORVANE_OUTILS_GENERE_RAPSS_AVERTISSEMENTS_H_

#include <string>

#include "lot/constats.h"
#include "lot/observateur.h"

namespace korvane::commande {

// The warning line of a finding, in UTF-8 and ending with a line feed; empty
// for a finding the command does not show.
std::string avertissement(const Constat& constat);

// Gathers the warning lines of a run, in the order of its findings.
class AvertissementsTraitement final : public ObservateurTraitement, public RecepteurConstats {
 public:
  RecepteurConstats* recepteur_constats() override { return this; }
  void recoit(const Constat& constat) override { texte_ += avertissement(constat); }
  // Only what the run finds about itself is shown: the findings of every
  // record need not be built for it.
  bool veut_constats_des_lignes() const override { return false; }
  const std::string& texte() const { return texte_; }

 private:
  std::string texte_;
};

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_AVERTISSEMENTS_H_

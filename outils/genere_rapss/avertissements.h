// What the run finds about itself and the command shows on standard error
// after it: a missing codegeog.tab, bounds that are not dates or leave no day
// between them, a second FINESS number, a previous detail file that cannot
// be read. A grouping table that cannot be used
// is shown from the log's own line; carried groupings that differ are counted
// by the report.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_AVERTISSEMENTS_H_
#define KORVANE_OUTILS_GENERE_RAPSS_AVERTISSEMENTS_H_

#include <string>

#include "lot/constats.h"
#include "lot/trace.h"

namespace korvane::commande {

// The warning line of a finding, in UTF-8 and ending with a line feed; empty
// for a finding the command does not show.
std::string avertissement(const Constat& constat);

// Gathers the warning lines of a run, in the order of its findings: a
// listener of the run (lot/trace.h). Only what the run finds about itself is
// shown, so the findings of every record need not be built for it.
class AvertissementsTraitement final : public TraceLot {
 public:
  ConstatsVoulus constats_voulus() const override { return ConstatsVoulus::du_traitement; }
  void constat(const Constat& constat) override { texte_ += avertissement(constat); }
  const std::string& texte() const { return texte_; }

 private:
  std::string texte_;
};

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_AVERTISSEMENTS_H_

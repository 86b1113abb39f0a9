// Comparison of the grouping carried by an input line with the one computed
// by the run, and the differences file.
#ifndef KORVANE_RAPSS_COMPARAISON_H_
#define KORVANE_RAPSS_COMPARAISON_H_

#include <cstdint>
#include <string_view>

#include "groupage/resultat.h"
#include "plateforme/plateforme.h"
#include "rapss/trace.h"

namespace korvane {

// Outcomes of the comparison over a run. A record whose zones and GHPC agree
// counts in `nb_groupage_identique`, and also in `nb_code_retour_different`
// when the return codes differ.
struct CompteursComparaison {
  std::int64_t nb_groupage_identique = 0;
  std::int64_t nb_code_retour_different = 0;
  std::int64_t nb_zones_differentes = 0;
  std::int64_t nb_ghpc_different = 0;
  std::int64_t nb_ghpc_et_zones_differents = 0;
};

// Compares `groupage_origine` (the carried grouping: version, return code,
// GHPC, zone-count character, then 21 characters per zone) with `resultat`,
// counts the outcome and writes a differences line to `fic_diff` when the
// GHPC or the zones differ. `ligne_rapss` is the RAPSS line just built, from
// which the numbering fields and the computed zone-count character are read.
// Nothing happens when the first 10 characters of the carried grouping are
// blank.
//
// Zones agree when the zone-count characters are the same and each computed
// zone's "%02d" zone and "%03d" days, cut to the 2 and 3 characters of the
// carried fields as on the RAPSS line, equal those fields: a grouping carried
// as a RAPSS line shows it always agrees. The differences line writes the
// computed numbers in full. `trace`, when given, is told each text compared
// and the outcome.
void compare_groupages(std::string_view ligne_rapss, const char* groupage_origine,
                       const ResultatGroupage& resultat, FluxTexteSortie& fic_diff,
                       CompteursComparaison& compteurs, TraceRapss* trace = nullptr);

}  // namespace korvane

#endif  // KORVANE_RAPSS_COMPARAISON_H_

// The line of the grouping-differences file: the tables of its fields, from
// which the comparison writes it (comparaison.cpp) and from which its layout
// is described (`disposition_differences`). Four parts, joined without
// separator: the numbering and the carried grouping, one part per carried
// zone, the computed grouping, one part per computed zone.
#ifndef KORVANE_RAPSS_LIGNE_DIFFERENCE_H_
#define KORVANE_RAPSS_LIGNE_DIFFERENCE_H_

#include <cstddef>
#include <string_view>

#include "plateforme/cp1252.h"
#include "rapss/rapss.h"
#include "rpss/disposition.h"
#include "rpss/enreg_rpss.h"

namespace korvane {

// Where a field of the differences line comes from.
enum class SourceDifference {
  ligne_rapss,       // the field `depuis` of the RAPSS line just built, as "%.Ns" writes it
  groupage_origine,  // the field `depuis` of the carried grouping, as "%.Ns" writes it
  compte_origine,    // the carried zone-count character as it stands
  zone_origine,      // the field `depuis` of the carried zone, as "%.Ns" writes it
  code_retour,       // the computed return code, as "%.Ns" writes it
  ghpc,              // the computed GHPC, as "%.Ns" writes it
  nb_zones,          // the character of code '0' + the computed zone count
  zone,              // the computed zone's number, "%02d" in full
  nb_jours,          // the computed zone's days, "%03d" in full
};

// One field of the line: its name, where it lies in its part, what it holds
// for the people who read the file (Windows-1252) and where it comes from.
struct ChampDifference {
  std::string_view nom;
  Champ champ;
  std::string_view description;
  SourceDifference source;
  Champ depuis{};  // ligne_rapss, groupage_origine, zone_origine
};

// The first part: the record's numbers, then the carried grouping.
inline constexpr ChampDifference CHAMPS_DIFFERENCE[] = {
    {"num_sequentiel",
     {0, 5},
     "numéro séquentiel du séjour, celui de la ligne RAPSS"_cp1252,
     SourceDifference::ligne_rapss,
     champ_nomme(CHAMPS_RAPSS, "num_sequentiel")},
    {"num_sequence",
     {5, 2},
     "numéro de séquence"_cp1252,
     SourceDifference::ligne_rapss,
     champ_nomme(CHAMPS_RAPSS, "num_sequence")},
    {"num_sous_sequence",
     {7, 3},
     "numéro de sous-séquence"_cp1252,
     SourceDifference::ligne_rapss,
     champ_nomme(CHAMPS_RAPSS, "num_sous_sequence")},
    {"code_retour_origine",
     {10, 3},
     "code retour fourni par le RPSS"_cp1252,
     SourceDifference::groupage_origine,
     champ_groupage::code_retour},
    {"ghpc_origine",
     {13, 4},
     "GHPC fourni par le RPSS"_cp1252,
     SourceDifference::groupage_origine,
     champ_groupage::ghpc},
    {"nb_zones_origine",
     {17, 1},
     "nombre de zones fournies, le caractère tel que le RPSS le porte (blanc possible)"_cp1252,
     SourceDifference::compte_origine},
};

// Then each carried zone, as it stands, positions counted from the zone's
// start (its dates are left out)...
inline constexpr ChampDifference CHAMPS_ZONE_ORIGINE_DIFFERENCE[] = {
    {"zone",
     {0, 2},
     "numéro de la zone fournie"_cp1252,
     SourceDifference::zone_origine,
     champ_groupage::zone},
    {"nb_jours",
     {2, 3},
     "jours de la zone fournie"_cp1252,
     SourceDifference::zone_origine,
     champ_groupage::zone_nb_jours},
};

// ...then the computed grouping, positions counted from its start...
inline constexpr ChampDifference CHAMPS_CALCULE_DIFFERENCE[] = {
    {"code_retour",
     {0, 3},
     description_nommee(CHAMPS_QUEUE_RAPSS, "code_retour"),
     SourceDifference::code_retour},
    {"ghpc", {3, 4}, description_nommee(CHAMPS_QUEUE_RAPSS, "ghpc"), SourceDifference::ghpc},
    {"nb_zones",
     {7, 1},
     description_nommee(CHAMPS_QUEUE_RAPSS, "nb_zones"),
     SourceDifference::nb_zones},
};

// ...then each computed zone, positions counted from the zone's start.
inline constexpr ChampDifference CHAMPS_ZONE_DIFFERENCE[] = {
    {"zone", {0, 2}, "numéro de la zone calculée"_cp1252, SourceDifference::zone},
    {"nb_jours", {2, 3}, "jours de la zone calculée"_cp1252, SourceDifference::nb_jours},
};

// Each part's fields follow one another without gap, each as wide as what it
// copies, and the widths of the computed fields are those of the RAPSS line.
template <std::size_t N>
constexpr bool partie_difference_bien_formee(const ChampDifference (&champs)[N]) {
  if (!champs_a_la_suite(champs)) return false;
  for (const ChampDifference& c : champs) {
    switch (c.source) {
      case SourceDifference::ligne_rapss:
      case SourceDifference::groupage_origine:
      case SourceDifference::zone_origine:
        if (c.depuis.longueur != c.champ.longueur) return false;
        break;
      case SourceDifference::compte_origine:
      case SourceDifference::nb_zones:
        if (c.champ.longueur != 1) return false;
        break;
      case SourceDifference::code_retour:
        if (c.champ.longueur != champ_nomme(CHAMPS_QUEUE_RAPSS, "code_retour").longueur) {
          return false;
        }
        break;
      case SourceDifference::ghpc:
        if (c.champ.longueur != champ_nomme(CHAMPS_QUEUE_RAPSS, "ghpc").longueur) return false;
        break;
      case SourceDifference::zone:
        if (c.champ.longueur != champ_nomme(CHAMPS_ZONE_RAPSS, "zone").longueur) return false;
        break;
      case SourceDifference::nb_jours:
        if (c.champ.longueur != champ_nomme(CHAMPS_ZONE_RAPSS, "nb_jours").longueur) return false;
        break;
    }
  }
  return true;
}
static_assert(partie_difference_bien_formee(CHAMPS_DIFFERENCE));
static_assert(partie_difference_bien_formee(CHAMPS_ZONE_ORIGINE_DIFFERENCE));
static_assert(partie_difference_bien_formee(CHAMPS_CALCULE_DIFFERENCE));
static_assert(partie_difference_bien_formee(CHAMPS_ZONE_DIFFERENCE));

// The layout of the differences line, for `genere_rapss --colonnes
// differences` and the guide.
Disposition disposition_differences();

}  // namespace korvane

#endif  // KORVANE_RAPSS_LIGNE_DIFFERENCE_H_

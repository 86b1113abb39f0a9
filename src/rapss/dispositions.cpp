// The layouts of the RAPSS line and of the differences line, made from the
// tables that their writers write from.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plateforme/cp1252.h"
#include "rapss/ligne_difference.h"
#include "rapss/rapss.h"
#include "rpss/disposition.h"

namespace korvane {
namespace {

// The notes on the computed grouping, the computed zones and the length of a
// line whose fixed part is followed by the carried zones, the computed
// grouping and the computed zones (the RAPSS line, the differences line).
std::vector<std::string> notes_calculees(std::size_t fixe, std::size_t calcule, std::size_t zone,
                                         std::string_view sur_les_zones) {
  // The two widths and their sum are turned into text once, then quoted in the notes below, so the
  // figures follow the field tables when a width changes.
  const std::string lg_calcule = std::to_string(calcule);
  const std::string lg_zone = std::to_string(zone);
  // Length of a line with no zone at all, carried or computed. The differences line has 18 + 8 =
  // 26 characters at least, and each zone of either kind then adds 5.
  const std::string minimum = std::to_string(fixe + calcule);
  return {
      phrase({"groupage_calcule : "_cp1252, lg_calcule,
              " caractères, juste après zones_origine."_cp1252}),
      phrase(
          {"zones : les zones calculées, de "_cp1252, lg_zone,
           " caractères chacune, juste après groupage_calcule ; autant que groupage_calcule.nb_zones. "_cp1252,
           sur_les_zones}),
      phrase({"Longueur d'une ligne : "_cp1252, minimum, " caractères, plus "_cp1252, lg_zone,
              " par zone de zones_origine et par zone de zones."_cp1252}),
  };
}

// Such a line's four parts, then its notes: `premieres` on the line and its
// carried zones, then those above.
template <typename Fixe, typename ZoneOrigine, typename Calcule, typename Zone>
Disposition ligne_a_zones(const Fixe& fixe, const ZoneOrigine& zone_origine, const Calcule& calcule,
                          const Zone& zone, std::vector<std::string> premieres,
                          std::string_view sur_les_zones) {
  // The parts are added in the order in which they stand on the line. A single width, that of
  // `zone`, is quoted for both kinds of zone, so `zone_origine` must be just as wide.
  Disposition d;
  d.ajoute("", fixe);
  // The notes quote this part name and the two below as literal text, for instance
  // groupage_calcule.nb_zones, so a renamed part needs its notes reworded too.
  d.ajoute("zones_origine", zone_origine);
  d.ajoute("groupage_calcule", calcule);
  d.ajoute("zones", zone);
  d.notes = std::move(premieres);
  // The returned vector lives until the loop ends and nothing else uses it, so its strings can be
  // moved out.
  for (std::string& note : notes_calculees(longueur_partie(fixe), longueur_partie(calcule),
                                           longueur_partie(zone), sur_les_zones)) {
    d.notes.push_back(std::move(note));
  }
  return d;
}

}  // namespace

// Positions and widths in the notes are computed from the tables that describe the line, but the
// values 99 and 027 and the 1234 example are plain text and must be kept in step by hand.
Disposition disposition_rapss() {
  constexpr Champ groupage_origine = champ_nomme(CHAMPS_RAPSS, "groupage_origine");
  constexpr Champ code_retour = champ_nomme(CHAMPS_QUEUE_RAPSS, "code_retour");
  // The count's position is relative to the carried grouping, so the start of that grouping on the
  // line is added.
  const std::string compte =
      std::to_string(groupage_origine.position + champ_groupage::nb_zones.position);
  // Positions count from 0, so the length of the fixed part is also the position of the first
  // character after it.
  const std::string debut_zones = std::to_string(LONGUEUR_FIXE_RAPSS);
  const std::string zone = std::to_string(LONGUEUR_ZONE_RAPSS);
  // Where the computed return code lies behind a single carried zone.
  constexpr std::size_t code_apres_une_zone =
      LONGUEUR_FIXE_RAPSS + LONGUEUR_ZONE_RAPSS + code_retour.position;
  const std::string debut_code = std::to_string(code_apres_une_zone);
  // Last position included, hence the - 1: a 3-character code starting at p ends at p + 2.
  const std::string fin_code = std::to_string(code_apres_une_zone + code_retour.longueur - 1);
  // Carried and computed zones share one table here, so one zone width holds for both.
  Disposition d = ligne_a_zones(
      CHAMPS_RAPSS, CHAMPS_ZONE_RAPSS, CHAMPS_QUEUE_RAPSS, CHAMPS_ZONE_RAPSS,
      {
          phrase({NOTE_POSITIONS}),
          phrase(
              {"Une ligne par RPSS groupé, erreurs et hors période compris (paramètre FicRAPSSsor)."_cp1252}),
          phrase({NOTE_PARTIES}),
          phrase(
              {"zones_origine : les zones fournies par le RPSS, de "_cp1252, zone,
               " caractères chacune, à partir de la position "_cp1252, debut_zones,
               " ; autant que le chiffre de la position "_cp1252, compte,
               " (le nombre de zones de groupage_origine), aucune quand ce caractère est blanc (RPSS H02 ou HA2) ; un autre caractère qu'un chiffre compte pour 0."_cp1252}),
          phrase(
              {"Hors période (groupage_calcule.code_retour vaut 027), zones_origine est une seule zone, quel que soit le nombre de zones fournies (même 0) : la zone 99, avec la somme des jours des zones fournies ; la position "_cp1252,
               compte,
               " garde le nombre fourni, et un nombre blanc ne donne toujours aucune zone."_cp1252}),
          phrase(
              {"Pour lire la suite d'une ligne : aucune zone fournie si la position "_cp1252,
               compte,
               " est blanche ; une seule (hors période) si les deux caractères de la position "_cp1252,
               debut_zones,
               " valent 99 et que le code retour qui suit cette zone (positions "_cp1252,
               debut_code, " à "_cp1252, fin_code,
               ") vaut 027 ; sinon autant que le chiffre de la position "_cp1252, compte, "."}),
      },
      "Un RPSS bloqué a une seule zone calculée, la zone 99, de 0 jour."_cp1252);
  // Added last, and for this line only: the differences line writes its computed numbers in full,
  // so the cut described here would be untrue there.
  d.notes.push_back(phrase(
      {"Les nombres sont complétés à gauche par des zéros ; un nombre plus long que son champ y est coupé à sa largeur (1234 jours s'écrivent 123)."_cp1252}));
  return d;
}

// Carried zones are described as the input holds them, without the single zone 99 that replaces
// them on the RAPSS line out of period. Field positions among the computed zones hold only while
// each number fits its field: a zone 100 takes 3 characters and shifts what follows by one.
Disposition disposition_differences() {
  // Both figures come from the tables: a carried zone is 2 + 3 = 5 characters, and the first one
  // starts at 5 + 2 + 3 + 3 + 4 + 1 = 18.
  const std::string zone = std::to_string(longueur_partie(CHAMPS_ZONE_ORIGINE_DIFFERENCE));
  const std::string debut_zones = std::to_string(longueur_partie(CHAMPS_DIFFERENCE));
  return ligne_a_zones(
      CHAMPS_DIFFERENCE, CHAMPS_ZONE_ORIGINE_DIFFERENCE, CHAMPS_CALCULE_DIFFERENCE,
      CHAMPS_ZONE_DIFFERENCE,
      {
          phrase({NOTE_POSITIONS}),
          phrase(
              {"Une ligne par RPSS groupé en entrée (H12 ou HB2) dont le GHPC ou les zones diffèrent du groupage calculé (paramètre FicDiff) ; ni la version de classification ni les dates des zones n'y figurent."_cp1252}),
          phrase({NOTE_PARTIES}),
          phrase(
              {"zones_origine : les zones fournies telles que le RPSS les porte (hors période aussi), de "_cp1252,
               zone, " caractères chacune, à partir de la position "_cp1252, debut_zones,
               " ; autant que le chiffre nb_zones_origine, aucune quand ce caractère est blanc ou n'est pas un chiffre."_cp1252}),
      },
      "Leurs nombres y sont écrits en entier : un numéro de zone de plus de 2 chiffres ou un nombre de jours négatif allonge la ligne d'autant."_cp1252);
}

}  // namespace korvane

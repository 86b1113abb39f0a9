// The two lines that the record loop writes besides the RAPSS line: the line
// of an error file and the line of the stay-number correspondence file. Their
// tables of fields are what the loop writes them from (boucle.cpp) and what
// their layouts are made from (`disposition_erreurs`,
// `disposition_correspondance`).
#ifndef KORVANE_LOT_LIGNES_BOUCLE_H_
#define KORVANE_LOT_LIGNES_BOUCLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "groupage/resultat.h"
#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"
#include "rapss/rapss.h"
#include "rpss/disposition.h"
#include "rpss/enreg_rpss.h"

namespace korvane {

// Where a field of the two lines comes from.
enum class SourceLigne {
  enregistrement,  // the record's field `depuis`, as it stands
  code_retour,     // the return code of the result, after the period test
  num_sequentiel,  // the stay's sequential number, "%05d" (more digits past 99999)
};

// One field of a line: its name, where it lies, what it holds for the people
// who read the file (Windows-1252) and where it comes from.
struct ChampLigne {
  std::string_view nom;
  Champ champ;
  std::string_view description;
  SourceLigne source;
  Champ depuis{};  // enregistrement
};

// The line of an error file: its fields one after the other with the
// separator between two of them, nothing padded or trimmed.
inline constexpr char SEPARATEUR_ERREUR = ';';
inline constexpr ChampLigne CHAMPS_ERREUR[] = {
    {"num_sejour",
     {0, 20},
     "numéro de séjour du RPSS, avec ses blancs"_cp1252,
     SourceLigne::enregistrement,
     champ_rpss::num_sejour},
    {"num_sequence",
     {21, 2},
     "numéro de séquence"_cp1252,
     SourceLigne::enregistrement,
     champ_rpss::num_sequence},
    {"num_sous_sequence",
     {24, 3},
     "numéro de sous-séquence"_cp1252,
     SourceLigne::enregistrement,
     champ_rpss::num_sous_sequence},
    {"code_retour",
     {28, 3},
     "code retour du RPSS, sur trois chiffres : son plus petit code bloquant (fichier FicErrBloq, 027 hors période), sinon son plus petit code non bloquant (fichier FicErrNonBloq)"_cp1252,
     SourceLigne::code_retour},
};

// The line of the correspondence file: its fields joined without separator.
inline constexpr ChampLigne CHAMPS_CORRESPONDANCE[] = {
    {"num_sejour",
     {0, 20},
     "numéro de séjour du RPSS, tel qu'il est dans le RPSS"_cp1252,
     SourceLigne::enregistrement,
     champ_rpss::num_sejour},
    {"num_sequentiel",
     {20, 5},
     "numéro séquentiel du séjour, complété à gauche par des zéros (celui des lignes RAPSS)"_cp1252,
     SourceLigne::num_sequentiel},
    {"date_entree",
     {25, 8},
     "date d'entrée du RPSS, JJMMAAAA"_cp1252,
     SourceLigne::enregistrement,
     champ_rpss::date_entree},
};
// The largest stay number that its field holds; a larger one widens the line.
inline constexpr std::int64_t NUM_SEQUENTIEL_MAX_EN_PLACE =
    PUISSANCES_DE_DIX[champ_nomme(CHAMPS_CORRESPONDANCE, "num_sequentiel").longueur] - 1;

// The fields of a line lie in the order of the table, `ecart` characters
// apart, each as wide as what it copies; the return code is as wide as the
// RAPSS line's.
template <std::size_t N>
constexpr bool ligne_bien_formee(const ChampLigne (&champs)[N], std::size_t ecart) {
  if (!champs_a_la_suite(champs, ecart)) return false;
  for (const ChampLigne& c : champs) {
    if (c.source == SourceLigne::enregistrement && c.depuis.longueur != c.champ.longueur) {
      return false;
    }
    if (c.source == SourceLigne::code_retour &&
        c.champ.longueur != champ_nomme(CHAMPS_QUEUE_RAPSS, "code_retour").longueur) {
      return false;
    }
  }
  return true;
}
static_assert(ligne_bien_formee(CHAMPS_ERREUR, 1));
static_assert(ligne_bien_formee(CHAMPS_CORRESPONDANCE, 0));

// The line of the correspondence file for the record `r`, whose stay has the
// sequential number `num_sequentiel`: its fields at their places, the number
// at least 5 digits (a wider one pushes the date along).
void ecrit_correspondance(FluxTexteSortie& fichier, const VueRpss& r, std::int64_t num_sequentiel);

// The line of an error file for the record `r` and the return code of
// `resultat`.
void ecrit_erreur(FluxTexteSortie& fichier, const VueRpss& r, const ResultatGroupage& resultat);

// The layouts of the two lines, for `genere_rapss --colonnes erreurs` and
// `--colonnes numsej` and the guide.
Disposition disposition_erreurs();
Disposition disposition_correspondance();

}  // namespace korvane

#endif  // KORVANE_LOT_LIGNES_BOUCLE_H_

// The anonymised RAPSS line of kind "H22": the record's fields without stay
// number, birth date, postal code or complete dates, plus the sequential stay
// number, the age at entry, the geographic code, day counts, the grouping
// carried by the input and the grouping computed by the run. The tables of
// fields below lay it out: the writer builds the line from them and the
// comparison reads the line back through them.
#ifndef KORVANE_RAPSS_RAPSS_H_
#define KORVANE_RAPSS_RAPSS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "groupage/resultat.h"
#include "groupage/tables.h"
#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"
#include "rapss/comparaison.h"
#include "rapss/trace.h"
#include "rpss/dates.h"
#include "rpss/disposition.h"
#include "rpss/enreg_rpss.h"
#include "rpss/erreurs.h"

namespace korvane {

// A diagnosis on the line: the first 6 of its 8 characters.
inline constexpr std::size_t LONGUEUR_DIAGNOSTIC_RAPSS = 6;

// How a field of the RAPSS line is filled.
enum class Remplissage {
  copie,             // the record's field `source` as the grouping copied it
  copie_ligne_lue,   // the field `source` of the line as read (its own kind)
  texte,             // the fixed text `texte`
  num_sequentiel,    // the sequential stay number, "%05d"
  age_annees,        // the age at entry in whole years, or blanks
  age_jours,         // the age at entry in days, or blanks
  code_geo,          // the geographic code of `code_postal` (without codegeog.tab,
                     // its first two characters and "999")
  compte_jours,      // the days between the two dates of `dates`, or blanks
  indicateur_fin,    // '1' when the two dates of `dates` end together, else '2'
  diagnostics,       // each 8-character diagnosis of `source` cut to 6
  groupage_origine,  // the first 10 characters of the carried grouping
  version_groupage,  // "02" for a sub-sequence ending before 1 March 2007, else "03"
  code_retour,       // the computed return code
  ghpc,              // the computed GHPC
  nb_zones,          // the computed zone count, "%1d"
  zone,              // a computed zone's number, "%02d"
  nb_jours,          // a computed zone's days, "%03d"
};

// What a day count asks of its second date besides the control codes.
enum class ExigenceDate { aucune, presente, bien_formee_et_valide };

// The two record dates of a day count or of an end flag, and what blanks the
// count or lowers the flag.
//
// A count is `ecart_jours` (premiere, seconde) + `ajout`; it is three blanks
// when one of `erreurs` is in the control list, when `seconde` does not meet
// `exigence`, or when the days, before the `ajout`, are negative.
//
// A flag is '1' when both dates are the same text, not blank, a valid date,
// and `erreurs[0]` is not in the control list; '2' otherwise.
struct DeuxDates {
  Champ premiere{};
  Champ seconde{};
  int ajout = 0;
  std::array<int, 2> erreurs{};  // 0: no code
  ExigenceDate exigence = ExigenceDate::aucune;
};

// One field of the RAPSS line: its name, where it lies, what it holds for
// the people who read the file (Windows-1252) and how it is filled.
struct ChampRapss {
  std::string_view nom;
  Champ champ;
  std::string_view description;
  Remplissage remplissage;
  Champ source{};            // copie, copie_ligne_lue, diagnostics
  std::string_view texte{};  // texte
  DeuxDates dates{};         // compte_jours, indicateur_fin
};

// The fixed part of the line, written in this order: everything up to and
// including the carried zone-count character.
inline constexpr ChampRapss CHAMPS_RAPSS[] = {
    {"finess_juridique",
     {0, 9},
     "FINESS de l'entité juridique, copié du RPSS"_cp1252,
     Remplissage::copie,
     champ_rpss::finess_juridique},
    {"format", {9, 3}, "type de la ligne : toujours « H22 »"_cp1252, Remplissage::texte, {}, "H22"},
    {"finess_etablissement",
     {12, 9},
     "FINESS de l'établissement, copié du RPSS"_cp1252,
     Remplissage::copie,
     champ_rpss::finess_etablissement},
    {"num_sequentiel",
     {21, 5},
     "numéro séquentiel du séjour, celui du fichier de correspondance des séjours"_cp1252,
     Remplissage::num_sequentiel},
    {"age_annees",
     {26, 3},
     "âge à l'entrée en années ; blanc quand il est donné en jours, ou quand la date de naissance ou d'entrée est invalide"_cp1252,
     Remplissage::age_annees},
    {"age_jours",
     {29, 3},
     "âge à l'entrée en jours, jusqu'à 365 jours (000 le jour de la naissance) ; blanc au-delà, ou quand la date de naissance ou d'entrée est invalide"_cp1252,
     Remplissage::age_jours},
    {"sexe", {32, 1}, "sexe, copié du RPSS"_cp1252, Remplissage::copie, champ_rpss::sexe},
    {"code_geo",
     {33, 5},
     "code géographique tiré du code postal par codegeog.tab (sans cette table : les deux premiers caractères du code postal suivis de 999)"_cp1252,
     Remplissage::code_geo},
    {"indicateur_1_2",
     {38, 1},
     "indicateur, copié du RPSS"_cp1252,
     Remplissage::copie,
     champ_rpss::indicateur_1_2},
    {"remplissage", {39, 9}, "neuf blancs"_cp1252, Remplissage::texte, {}, "         "},
    {.nom = "duree_sejour",
     .champ = {48, 3},
     .description =
         "jours de l'entrée à la sortie, bornes comprises ; blanc sans date de sortie, avec une date invalide ou un compte négatif"_cp1252,
     .remplissage = Remplissage::compte_jours,
     .dates = {champ_rpss::date_entree,
               champ_rpss::date_sortie,
               1,
               {code_erreur::DATE_ENTREE, code_erreur::DATE_SORTIE},
               ExigenceDate::presente}},
    {"mode_entree", {51, 1}, "mode d'entrée"_cp1252, Remplissage::copie, champ_rpss::mode_entree},
    {"provenance", {52, 1}, "provenance"_cp1252, Remplissage::copie, champ_rpss::provenance},
    {"mode_sortie", {53, 1}, "mode de sortie"_cp1252, Remplissage::copie, champ_rpss::mode_sortie},
    {"destination", {54, 1}, "destination"_cp1252, Remplissage::copie, champ_rpss::destination},
    {"num_sequence",
     {55, 2},
     "numéro de séquence"_cp1252,
     Remplissage::copie,
     champ_rpss::num_sequence},
    {.nom = "delai_debut_sequence",
     .champ = {57, 3},
     .description =
         "jours de l'entrée au début de la séquence ; blanc avec une date invalide ou un compte négatif"_cp1252,
     .remplissage = Remplissage::compte_jours,
     .dates = {champ_rpss::date_entree,
               champ_rpss::date_debut_sequence,
               0,
               {code_erreur::DATE_ENTREE, code_erreur::DATE_DEBUT_SEQUENCE}}},
    {.nom = "duree_sequence",
     .champ = {60, 3},
     .description =
         "jours de la séquence, bornes comprises ; blanc sans fin de séquence valide, ou avec un compte négatif"_cp1252,
     .remplissage = Remplissage::compte_jours,
     .dates = {champ_rpss::date_debut_sequence,
               champ_rpss::date_fin_sequence,
               1,
               {code_erreur::DATE_DEBUT_SEQUENCE, 0},
               ExigenceDate::bien_formee_et_valide}},
    {.nom = "fin_de_sejour",
     .champ = {63, 1},
     .description = "1 si la séquence finit le jour de la sortie, 2 sinon"_cp1252,
     .remplissage = Remplissage::indicateur_fin,
     .dates = {champ_rpss::date_sortie,
               champ_rpss::date_fin_sequence,
               0,
               {code_erreur::DATE_SORTIE, 0}}},
    {"mpp",
     {64, 2},
     "mode de prise en charge principal"_cp1252,
     Remplissage::copie,
     champ_rpss::mpp},
    {"mpa", {66, 2}, "mode de prise en charge associé"_cp1252, Remplissage::copie, champ_rpss::mpa},
    {"codes_complementaires",
     {68, 10},
     "cinq modes de prise en charge complémentaires de 2 caractères"_cp1252,
     Remplissage::copie,
     champ_rpss::codes_complementaires},
    {"indice_karnofsky",
     {78, 3},
     "indice de Karnofsky"_cp1252,
     Remplissage::copie,
     champ_rpss::indice_karnofsky},
    {"dp",
     {81, 6},
     "diagnostic principal : ses 6 premiers caractères, un « + » en sixième position et ceux qui le précèdent changés en blancs"_cp1252,
     Remplissage::diagnostics,
     champ_rpss::dp},
    {"das",
     {87, 42},
     "sept diagnostics associés de 6 caractères, chacun comme dp"_cp1252,
     Remplissage::diagnostics,
     champ_rpss::das},
    {"dependances",
     {129, 6},
     "six scores de dépendance d'un caractère"_cp1252,
     Remplissage::copie,
     champ_rpss::dependances},
    {"num_sous_sequence",
     {135, 3},
     "numéro de sous-séquence"_cp1252,
     Remplissage::copie,
     champ_rpss::num_sous_sequence},
    {"mois_fin_sous_sequence",
     {138, 2},
     "mois de fin de la sous-séquence (MM)"_cp1252,
     Remplissage::copie,
     champ_rpss::dans_date(champ_rpss::date_fin_sous_sequence, champ_rpss::mois_de_date)},
    {"annee_fin_sous_sequence",
     {140, 4},
     "année de fin de la sous-séquence (AAAA)"_cp1252,
     Remplissage::copie,
     champ_rpss::dans_date(champ_rpss::date_fin_sous_sequence, champ_rpss::annee_de_date)},
    {.nom = "delai_debut_sous_sequence",
     .champ = {144, 3},
     .description =
         "jours du début de la séquence au début de la sous-séquence ; blanc avec une date invalide ou un compte négatif"_cp1252,
     .remplissage = Remplissage::compte_jours,
     .dates = {champ_rpss::date_debut_sequence,
               champ_rpss::date_debut_sous_sequence,
               0,
               {code_erreur::DATE_DEBUT_SEQUENCE, code_erreur::DATE_DEBUT_SOUS_SEQUENCE}}},
    {.nom = "duree_sous_sequence",
     .champ = {147, 3},
     .description =
         "jours de la sous-séquence, bornes comprises ; blanc avec une date invalide ou un compte négatif"_cp1252,
     .remplissage = Remplissage::compte_jours,
     .dates = {champ_rpss::date_debut_sous_sequence,
               champ_rpss::date_fin_sous_sequence,
               1,
               {code_erreur::DATE_DEBUT_SOUS_SEQUENCE, code_erreur::DATE_FIN_SOUS_SEQUENCE}}},
    {.nom = "fin_de_sequence",
     .champ = {150, 1},
     .description = "1 si la sous-séquence finit le jour de fin de la séquence, 2 sinon"_cp1252,
     .remplissage = Remplissage::indicateur_fin,
     .dates = {champ_rpss::date_fin_sequence,
               champ_rpss::date_fin_sous_sequence,
               0,
               {code_erreur::DATE_FIN_SOUS_SEQUENCE, 0}}},
    {"format_origine",
     {151, 3},
     "type du RPSS lu : H02, HA2, H12 ou HB2"_cp1252,
     Remplissage::copie_ligne_lue,
     champ_rpss::format},
    {"groupage_origine",
     {154, 10},
     "groupage fourni par le RPSS : version de classification (2), code retour (3), GHPC (4), nombre de zones fournies (1, le dernier caractère) ; blancs pour H02 et HA2"_cp1252,
     Remplissage::groupage_origine},
};

// Then the carried zones, 5 characters each in the layout of a computed zone:
// none for a blank count character; outside the period (return code "027")
// one zone "99" with the total of the carried days; otherwise each carried
// zone's number and days as they stand. Then the computed grouping, positions
// counted from its start...
inline constexpr ChampRapss CHAMPS_QUEUE_RAPSS[] = {
    {"version_groupage",
     {0, 2},
     "02 si la sous-séquence finit avant le 1er mars 2007, 03 sinon"_cp1252,
     Remplissage::version_groupage},
    {"code_retour",
     {2, 3},
     "code retour calculé : 000 sans erreur, sinon le plus petit code bloquant (1 à 499), sinon le plus petit code non bloquant (500 et plus) ; 027 hors période"_cp1252,
     Remplissage::code_retour},
    {"ghpc",
     {5, 4},
     "GHPC calculé ; 9999 pour un RPSS bloqué ou hors période"_cp1252,
     Remplissage::ghpc},
    {"nb_zones", {9, 1}, "nombre de zones calculées, de 0 à 9"_cp1252, Remplissage::nb_zones},
};

// ...then each computed zone, positions counted from the zone's start. A
// carried zone on the line has the same layout.
inline constexpr ChampRapss CHAMPS_ZONE_RAPSS[] = {
    {"zone", {0, 2}, "numéro de la zone tarifaire"_cp1252, Remplissage::zone},
    {"nb_jours", {2, 3}, "jours de la zone, au plus 999"_cp1252, Remplissage::nb_jours},
};

inline constexpr std::size_t LONGUEUR_FIXE_RAPSS = longueur_partie(CHAMPS_RAPSS);
inline constexpr std::size_t LONGUEUR_QUEUE_RAPSS = longueur_partie(CHAMPS_QUEUE_RAPSS);
inline constexpr std::size_t LONGUEUR_ZONE_RAPSS = longueur_partie(CHAMPS_ZONE_RAPSS);
// The longest line: every carried and computed zone there can be.
inline constexpr std::size_t LONGUEUR_MAX_RAPSS =
    LONGUEUR_FIXE_RAPSS + LONGUEUR_ZONE_RAPSS * champ_groupage::NB_MAX_ZONES_FOURNIES +
    LONGUEUR_QUEUE_RAPSS + LONGUEUR_ZONE_RAPSS * NB_MAX_ZONES;

// Each part's fields follow one another without gap or overlap, and each one
// is as wide as what fills it.
template <std::size_t N>
constexpr bool partie_bien_formee(const ChampRapss (&champs)[N]) {
  if (!champs_a_la_suite(champs)) return false;
  for (const ChampRapss& c : champs) {
    switch (c.remplissage) {
      case Remplissage::copie:
      case Remplissage::copie_ligne_lue:
        if (c.source.longueur != c.champ.longueur) return false;
        break;
      case Remplissage::texte:
        if (c.texte.size() != c.champ.longueur) return false;
        break;
      case Remplissage::diagnostics:
        if (c.source.longueur % champ_rpss::LONGUEUR_DIAGNOSTIC != 0 ||
            c.source.longueur / champ_rpss::LONGUEUR_DIAGNOSTIC * LONGUEUR_DIAGNOSTIC_RAPSS !=
                c.champ.longueur) {
          return false;
        }
        break;
      default:
        break;
    }
  }
  return true;
}
static_assert(partie_bien_formee(CHAMPS_RAPSS));
static_assert(partie_bien_formee(CHAMPS_QUEUE_RAPSS));
static_assert(partie_bien_formee(CHAMPS_ZONE_RAPSS));
static_assert(LONGUEUR_FIXE_RAPSS == 164 && LONGUEUR_QUEUE_RAPSS == 10 && LONGUEUR_ZONE_RAPSS == 5);
static_assert(champ_nomme(CHAMPS_RAPSS, "groupage_origine").longueur ==
              champ_groupage::entete.longueur);

// The layout of the RAPSS line, for `genere_rapss --colonnes rapss` and the
// guide: the fixed part, then the parts "zones_origine" (each carried zone),
// "groupage_calcule" and "zones" (each computed zone), with the rules of
// their repetitions in words.
Disposition disposition_rapss();

// Age at entry: whole years and days. Above one year apart, whole years
// corrected by the month and day; otherwise days, up to 365 (366 days gives
// one year).
struct Age {
  int annees = 0;
  int jours = 0;
};
Age calcule_age(const DateDecodee& entree, const DateDecodee& naissance);
inline Age calcule_age(const char* date_entree, const char* date_naissance) {
  return calcule_age(decode_date(date_entree), decode_date(date_naissance));
}

// What the writer reads and writes for one record.
struct ContexteRapss {
  FluxTexteSortie& fic_rapss;
  FluxTexteSortie& fic_diff;
  FichierTable* fic_codegeog;  // null when codegeog.tab is not there
  const char* enreg_courant;   // the record's first 229 characters
  const DatesRpss& dates;      // its dates, decoded
  const ResultatGroupage& resultat;
  const char* groupage_origine;  // the carried grouping (199 characters)
  CompteursComparaison& compteurs;
  std::int64_t& nb_rapss_ecrits;
};

// The RAPSS line of the current record, without line end. `ligne` is the line
// as read (its own kind kept).
std::string construit_ligne_rapss(const ContexteRapss& contexte, const char* ligne,
                                  std::int64_t num_sequentiel, TraceRapss* trace = nullptr);

// Builds the line, writes it with its line end, flushes, counts it, then
// compares the groupings. `trace`, when given, is told the geographic code,
// the line and each step of the comparison.
void ecrit_rapss(ContexteRapss& contexte, const char* ligne, std::int64_t num_sequentiel,
                 TraceRapss* trace = nullptr);

}  // namespace korvane

#endif  // KORVANE_RAPSS_RAPSS_H_

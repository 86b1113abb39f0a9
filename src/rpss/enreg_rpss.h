// Layout of one RPSS input line: fixed-width single-byte text, positions
// counted from 0, no terminator inside. This header is the only place where
// positions of the record appear; everything else reads fields by name.
#ifndef KORVANE_RPSS_ENREG_RPSS_H_
#define KORVANE_RPSS_ENREG_RPSS_H_

#include <cstddef>
#include <string_view>

#include "rpss/formats.h"

namespace korvane {

// A field: where it starts and how many characters it holds.
struct Champ {
  std::size_t position;
  std::size_t longueur;
  constexpr std::size_t fin() const { return position + longueur; }
};

// Record kinds (the text of `format`).
inline constexpr std::string_view FORMAT_H02 = "H02";
inline constexpr std::string_view FORMAT_HA2 = "HA2";
inline constexpr std::string_view FORMAT_H12 = "H12";
inline constexpr std::string_view FORMAT_HB2 = "HB2";
// The one character of `format` in which the four kinds differ.
inline constexpr std::size_t POSITION_VARIANTE_FORMAT = 1;

// Length of the record common to every kind; the grouped kinds carry
// `groupage_fourni` behind it.
inline constexpr std::size_t LONGUEUR_ENREG_RPSS = 229;
// Shortest grouped line: the record and the 10 fixed characters of its tail.
inline constexpr std::size_t LONGUEUR_MIN_GROUPE = 239;
inline constexpr std::size_t NB_DAS = 7;
inline constexpr std::size_t NB_DEPENDANCES = 6;
inline constexpr std::size_t NB_CODES_COMPLEMENTAIRES = 5;

namespace champ_rpss {
inline constexpr Champ format{0, 3};
inline constexpr Champ finess_juridique{3, 9};
inline constexpr Champ finess_etablissement{12, 9};
inline constexpr Champ non_lu_21{21, 20};
inline constexpr Champ num_sejour{41, 20};
inline constexpr Champ date_naissance{61, 8};
inline constexpr Champ sexe{69, 1};
inline constexpr Champ code_postal{70, 5};
inline constexpr Champ indicateur_1_2{75, 1};
inline constexpr Champ non_lu_76{76, 9};
inline constexpr Champ date_entree{85, 8};
inline constexpr Champ mode_entree{93, 1};
inline constexpr Champ provenance{94, 1};
inline constexpr Champ date_sortie{95, 8};
inline constexpr Champ mode_sortie{103, 1};
inline constexpr Champ destination{104, 1};
inline constexpr Champ num_sequence{105, 2};
inline constexpr Champ date_debut_sequence{107, 8};
inline constexpr Champ date_fin_sequence{115, 8};
inline constexpr Champ mpp{123, 2};
inline constexpr Champ mpa{125, 2};
inline constexpr Champ codes_complementaires{127, 10};
inline constexpr Champ indice_karnofsky{137, 3};
inline constexpr Champ dp{140, 8};
inline constexpr Champ das{148, 56};
inline constexpr Champ dependances{204, 6};
inline constexpr Champ num_sous_sequence{210, 3};
inline constexpr Champ date_debut_sous_sequence{213, 8};
inline constexpr Champ date_fin_sous_sequence{221, 8};
// Inside a date (DDMMYYYY).
inline constexpr Champ jour_de_date{0, 2};
inline constexpr Champ mois_de_date{2, 2};
inline constexpr Champ annee_de_date{4, 4};

// A part of the date field `date`.
constexpr Champ dans_date(Champ date, Champ partie) {
  return {date.position + partie.position, partie.longueur};
}

inline constexpr std::size_t LONGUEUR_DIAGNOSTIC = 8;
inline constexpr std::size_t LONGUEUR_CODE_COMPLEMENTAIRE = 2;

// The k-th associated diagnosis (0 to 6), 8 characters.
constexpr Champ das_numero(std::size_t k) {
  return {das.position + k * LONGUEUR_DIAGNOSTIC, LONGUEUR_DIAGNOSTIC};
}
// The k-th dependence score (0 to 5), one character.
constexpr Champ dependance_numero(std::size_t k) {
  return {dependances.position + k, 1};
}
// The k-th further care-mode code (0 to 4), 2 characters.
constexpr Champ code_complementaire_numero(std::size_t k) {
  return {codes_complementaires.position + k * LONGUEUR_CODE_COMPLEMENTAIRE,
          LONGUEUR_CODE_COMPLEMENTAIRE};
}
}  // namespace champ_rpss

// A field of the record, by the name it has in the record layout.
struct ChampNomme {
  std::string_view nom;
  Champ champ;
};

// Every field of the record by its name in `champ_rpss`, in the order of
// the line; the fields follow each other and fill the 229 characters.
inline constexpr ChampNomme CHAMPS_NOMMES_RPSS[] = {
    {"format", champ_rpss::format},
    {"finess_juridique", champ_rpss::finess_juridique},
    {"finess_etablissement", champ_rpss::finess_etablissement},
    {"non_lu_21", champ_rpss::non_lu_21},
    {"num_sejour", champ_rpss::num_sejour},
    {"date_naissance", champ_rpss::date_naissance},
    {"sexe", champ_rpss::sexe},
    {"code_postal", champ_rpss::code_postal},
    {"indicateur_1_2", champ_rpss::indicateur_1_2},
    {"non_lu_76", champ_rpss::non_lu_76},
    {"date_entree", champ_rpss::date_entree},
    {"mode_entree", champ_rpss::mode_entree},
    {"provenance", champ_rpss::provenance},
    {"date_sortie", champ_rpss::date_sortie},
    {"mode_sortie", champ_rpss::mode_sortie},
    {"destination", champ_rpss::destination},
    {"num_sequence", champ_rpss::num_sequence},
    {"date_debut_sequence", champ_rpss::date_debut_sequence},
    {"date_fin_sequence", champ_rpss::date_fin_sequence},
    {"mpp", champ_rpss::mpp},
    {"mpa", champ_rpss::mpa},
    {"codes_complementaires", champ_rpss::codes_complementaires},
    {"indice_karnofsky", champ_rpss::indice_karnofsky},
    {"dp", champ_rpss::dp},
    {"das", champ_rpss::das},
    {"dependances", champ_rpss::dependances},
    {"num_sous_sequence", champ_rpss::num_sous_sequence},
    {"date_debut_sous_sequence", champ_rpss::date_debut_sous_sequence},
    {"date_fin_sous_sequence", champ_rpss::date_fin_sous_sequence},
};

// The field of the record named `nom` in CHAMPS_NOMMES_RPSS, at compile
// time: a name that the table does not have stops the build.
consteval ChampNomme champ_rpss_nomme(std::string_view nom) {
  for (const ChampNomme& c : CHAMPS_NOMMES_RPSS) {
    if (c.nom == nom) return c;
  }
  throw "champ absent de CHAMPS_NOMMES_RPSS";
}

constexpr bool champs_nommes_contigus() {
  std::size_t fin = 0;
  for (const ChampNomme& c : CHAMPS_NOMMES_RPSS) {
    if (c.champ.position != fin) return false;
    fin = c.champ.fin();
  }
  return fin == LONGUEUR_ENREG_RPSS;
}
static_assert(champs_nommes_contigus());

// Both FINESS numbers are 9 characters.
inline constexpr std::size_t LONGUEUR_FINESS = champ_rpss::finess_juridique.longueur;
static_assert(champ_rpss::finess_etablissement.longueur == LONGUEUR_FINESS);

// Layout of `groupage_fourni`, the grouping carried by a line of kind "H12" or
// "HB2", as positions inside that tail (the tail starts at position 229 of the
// line). The run keeps it as `groupage_origine`.
namespace champ_groupage {
inline constexpr std::size_t DEBUT_DANS_LIGNE = LONGUEUR_ENREG_RPSS;
inline constexpr Champ version_classification{0, 2};
inline constexpr Champ code_retour{2, 3};
inline constexpr Champ ghpc{5, 4};
inline constexpr Champ nb_zones{9, 1};
// The part that tells whether a grouping is carried at all.
inline constexpr Champ entete{0, 10};
inline constexpr std::size_t DEBUT_ZONES = 10;
inline constexpr std::size_t LONGUEUR_ZONE = 21;
inline constexpr std::size_t NB_MAX_ZONES_FOURNIES = 9;
inline constexpr std::size_t LONGUEUR_MAX = DEBUT_ZONES + LONGUEUR_ZONE * NB_MAX_ZONES_FOURNIES;
// Inside one carried zone.
inline constexpr Champ zone{0, 2};
inline constexpr Champ zone_date_debut{2, 8};
inline constexpr Champ zone_date_fin{10, 8};
inline constexpr Champ zone_nb_jours{18, 3};

constexpr Champ dans_zone(std::size_t i, Champ c) {
  return {DEBUT_ZONES + i * LONGUEUR_ZONE + c.position, c.longueur};
}
}  // namespace champ_groupage

// The kinds of line, by the text of `format`: H02 and HA2 without a grouping,
// H12 and HB2 carrying one.
enum class GenreLigne { inconnu, non_groupe, groupe };

// The kind of a line from its first characters (at most 3 are read).
constexpr GenreLigne genre_ligne(std::string_view format) {
  if (format == FORMAT_H02 || format == FORMAT_HA2) return GenreLigne::non_groupe;
  if (format == FORMAT_H12 || format == FORMAT_HB2) return GenreLigne::groupe;
  return GenreLigne::inconnu;
}

// Number of carried zones that the zone-count character stands for: its digit
// value, and 0 for a blank or any character that is not a digit.
constexpr int nb_zones_fournies(char caractere_compte) {
  return est_chiffre(caractere_compte) ? caractere_compte - '0' : 0;
}

// The length that a line of a known kind must have, `ligne` holding
// `longueur` characters: 229 without a grouping; with one, 239 plus 21 a
// zone that its count of zones gives (a count that is not a digit gives
// none), or 239 when the line is too short to hold that count.
constexpr std::size_t longueur_attendue(GenreLigne genre, const char* ligne, std::size_t longueur) {
  if (genre != GenreLigne::groupe) return LONGUEUR_ENREG_RPSS;
  if (longueur < LONGUEUR_MIN_GROUPE) return LONGUEUR_MIN_GROUPE;
  const char compte = ligne[champ_groupage::DEBUT_DANS_LIGNE + champ_groupage::nb_zones.position];
  const auto n = static_cast<std::size_t>(nb_zones_fournies(compte));
  return LONGUEUR_MIN_GROUPE + champ_groupage::LONGUEUR_ZONE * n;
}

// Read-only view of a record, at least 229 characters, addressed by field.
class VueRpss {
 public:
  explicit VueRpss(const char* texte) : texte_(texte) {}

  std::string_view champ(Champ c) const { return {texte_ + c.position, c.longueur}; }
  const char* debut(Champ c) const { return texte_ + c.position; }
  const char* texte() const { return texte_; }

  std::string_view format() const { return champ(champ_rpss::format); }
  std::string_view finess_juridique() const { return champ(champ_rpss::finess_juridique); }
  std::string_view finess_etablissement() const { return champ(champ_rpss::finess_etablissement); }
  std::string_view num_sejour() const { return champ(champ_rpss::num_sejour); }
  std::string_view date_naissance() const { return champ(champ_rpss::date_naissance); }
  std::string_view sexe() const { return champ(champ_rpss::sexe); }
  std::string_view code_postal() const { return champ(champ_rpss::code_postal); }
  std::string_view indicateur_1_2() const { return champ(champ_rpss::indicateur_1_2); }
  std::string_view date_entree() const { return champ(champ_rpss::date_entree); }
  std::string_view mode_entree() const { return champ(champ_rpss::mode_entree); }
  std::string_view provenance() const { return champ(champ_rpss::provenance); }
  std::string_view date_sortie() const { return champ(champ_rpss::date_sortie); }
  std::string_view mode_sortie() const { return champ(champ_rpss::mode_sortie); }
  std::string_view destination() const { return champ(champ_rpss::destination); }
  std::string_view num_sequence() const { return champ(champ_rpss::num_sequence); }
  std::string_view date_debut_sequence() const { return champ(champ_rpss::date_debut_sequence); }
  std::string_view date_fin_sequence() const { return champ(champ_rpss::date_fin_sequence); }
  std::string_view mpp() const { return champ(champ_rpss::mpp); }
  std::string_view mpa() const { return champ(champ_rpss::mpa); }
  std::string_view codes_complementaires() const {
    return champ(champ_rpss::codes_complementaires);
  }
  std::string_view code_complementaire(std::size_t k) const {
    return champ(champ_rpss::code_complementaire_numero(k));
  }
  std::string_view indice_karnofsky() const { return champ(champ_rpss::indice_karnofsky); }
  std::string_view dp() const { return champ(champ_rpss::dp); }
  std::string_view das(std::size_t k) const { return champ(champ_rpss::das_numero(k)); }
  std::string_view dependances() const { return champ(champ_rpss::dependances); }
  std::string_view dependance(std::size_t k) const {
    return champ(champ_rpss::dependance_numero(k));
  }
  std::string_view num_sous_sequence() const { return champ(champ_rpss::num_sous_sequence); }
  std::string_view date_debut_sous_sequence() const {
    return champ(champ_rpss::date_debut_sous_sequence);
  }
  std::string_view date_fin_sous_sequence() const {
    return champ(champ_rpss::date_fin_sous_sequence);
  }

 private:
  const char* texte_;
};

}  // namespace korvane

#endif  // KORVANE_RPSS_ENREG_RPSS_H_

#include "groupage/zones.h"

#include <algorithm>
#include <cstring>

#include "plateforme/binaire.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::size_t TAILLE_ENREG_TRANSINT = 8;
constexpr std::size_t TAILLE_COEFFICIENT = 4;
constexpr double DIX_MILLIEME = 0.0001;
constexpr double CENT = 100.0;
constexpr std::int64_t CENTIEMES_PAR_JOUR = 100;
constexpr std::size_t SECTION_INTERVALLES = 0;
constexpr std::size_t SECTION_SEUILS = 1;
constexpr std::size_t SECTION_COEF_MPP = 0;
constexpr std::size_t SECTION_COEF_MPA = 1;
constexpr std::size_t SECTION_COEF_IK = 2;
constexpr std::size_t SECTION_COEF_PONDERATION = 3;

std::optional<double> coefficient(TablesGroupage& tables, std::size_t section, int numero) {
  if (!tables.reffghad || numero < 1) return std::nullopt;
  const std::int64_t position =
      tables.debuts_reffghad[section] + (std::int64_t{numero} - 1) * tables.long_enreg_reffghad;
  unsigned char octets[TAILLE_COEFFICIENT];
  if (!lit_exactement(*tables.reffghad, position, octets, sizeof octets)) return std::nullopt;
  const auto n = static_cast<std::int32_t>(lit_be32(octets));
  return n * DIX_MILLIEME;
}

// The date `decalage` days after the first day of the sequence, DDMMYYYY.
void ecrit_date(const char* debut_sequence, std::int64_t decalage, std::array<char, 8>& date) {
  int jour = 0, mois = 0, annee = 0;
  date_plus_jours(debut_sequence, static_cast<int>(decalage), &jour, &mois, &annee);
  const std::string texte = texte_nombre(2, jour) + texte_nombre(2, mois) + texte_nombre(4, annee);
  std::memcpy(date.data(), texte.data(), date.size());
}

}  // namespace

std::optional<double> produit_ponderation(TablesGroupage& tables, int indice_ponderation,
                                          int code_mpp, int code_mpa, int code_ik,
                                          TraceGroupage* trace) {
  const std::optional<double> c_mpp = coefficient(tables, SECTION_COEF_MPP, code_mpp);
  const std::optional<double> c_mpa =
      code_mpa == -1 ? std::optional<double>(1.0) : coefficient(tables, SECTION_COEF_MPA, code_mpa);
  const std::optional<double> c_ik = coefficient(tables, SECTION_COEF_IK, code_ik);
  const std::optional<double> c_pond =
      coefficient(tables, SECTION_COEF_PONDERATION, indice_ponderation);
  std::optional<double> produit;
  if (c_mpp && c_mpa && c_ik && c_pond) {
    const double pond_ik = *c_pond * *c_ik;
    const double avec_mpa = pond_ik * *c_mpa;
    produit = avec_mpa * *c_mpp;
  }
  if (trace != nullptr) {
    trace->produit(ProduitTrace{indice_ponderation, code_mpp, code_mpa, code_ik, c_mpp, c_mpa, c_ik,
                                c_pond, produit});
  }
  return produit;
}

int cherche_zone(TablesGroupage& tables, double produit, TraceGroupage* trace) {
  if (!tables.transint) return ZONE_SANS_SEUIL;
  const double y = produit * CENT;
  ParcoursSection parcours(*tables.transint, tables.sections_transint[SECTION_SEUILS],
                           TAILLE_ENREG_TRANSINT);
  while (const unsigned char* enreg = parcours.suivant()) {
    const double bas = lit_be16(enreg);
    const double haut = lit_be32(enreg + 2);
    if (bas <= y && haut > y) {
      const int zone = static_cast<int>(lit_be16(enreg + 6));
      if (trace != nullptr) {
        trace->seuil(SeuilTrace{y, true, lit_be16(enreg), lit_be32(enreg + 2), zone});
      }
      return zone;
    }
  }
  if (trace != nullptr) trace->seuil(SeuilTrace{y, false, 0, 0, ZONE_SANS_SEUIL});
  return ZONE_SANS_SEUIL;
}

void calcule_zones(TablesGroupage& tables, const char* enreg, std::int32_t* nb_zones,
                   ZoneTarifaire* zones, int code_mpp, int code_mpa, int code_ik,
                   TraceGroupage* trace) {
  *nb_zones = 0;
  if (!tables.transint) return;
  const VueRpss r(enreg);
  const char* debut_sequence = r.date_debut_sequence().data();
  const std::int64_t j_debut = ecart_jours(debut_sequence, r.date_debut_sous_sequence().data()) + 1;
  const std::int64_t j_fin = ecart_jours(debut_sequence, r.date_fin_sous_sequence().data()) + 1;
  if (trace != nullptr) trace->sous_sequence(j_debut, j_fin);

  // The pass keeps its own place in the file, so the threshold lookup in the
  // other section of the same file does not disturb it.
  ParcoursSection parcours(*tables.transint, tables.sections_transint[SECTION_INTERVALLES],
                           TAILLE_ENREG_TRANSINT);
  while (const unsigned char* intervalle = parcours.suivant()) {
    const std::int64_t debut_t = lit_be16(intervalle) / CENTIEMES_PAR_JOUR;
    const std::int64_t fin_t = lit_be32(intervalle + 2) / CENTIEMES_PAR_JOUR;
    const int indice_ponderation = static_cast<int>(lit_be16(intervalle + 6));
    if (fin_t <= j_debut) continue;
    if (*nb_zones >= NB_MAX_TRANCHES) {
      if (trace != nullptr) trace->tranches_limitees(NB_MAX_TRANCHES);
      return;
    }

    const std::int64_t premier = std::max(j_debut, debut_t);
    const std::int64_t dernier = std::min(j_fin, fin_t - 1);
    ZoneTarifaire& tranche = zones[*nb_zones];
    tranche.nb_jours =
        static_cast<std::int32_t>(std::min<std::int64_t>(dernier - premier + 1, NB_JOURS_MAX));
    const std::optional<double> produit =
        produit_ponderation(tables, indice_ponderation, code_mpp, code_mpa, code_ik, trace);
    tranche.zone = produit ? cherche_zone(tables, *produit, trace) : ZONE_SANS_SEUIL;
    ecrit_date(debut_sequence, premier - 1, tranche.date_debut);
    ecrit_date(debut_sequence, dernier - 1, tranche.date_fin);
    if (trace != nullptr) {
      trace->tranche(TrancheTrace{debut_t, fin_t, indice_ponderation, premier, dernier,
                                  tranche.zone, std::string_view(tranche.date_debut.data(), 8),
                                  std::string_view(tranche.date_fin.data(), 8), tranche.nb_jours});
    }
    ++*nb_zones;
    if (fin_t > j_fin) return;
  }
}

}  // namespace korvane

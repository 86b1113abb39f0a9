#include "groupage/zones.h"

#include <algorithm>
#include <cstring>

#include "plateforme/binaire.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr double CENT = 100.0;
constexpr std::size_t SECTION_COEF_MPP = 0;
constexpr std::size_t SECTION_COEF_MPA = 1;
constexpr std::size_t SECTION_COEF_IK = 2;
constexpr std::size_t SECTION_COEF_PONDERATION = 3;

// A coefficient: decoded at opening when it is one of the first numbers of a
// table in memory, else read (coefficient_lu, from the same bytes).
inline std::optional<double> coefficient(TablesGroupage& tables, std::size_t section, int numero) {
  if (!tables.reffghad || numero < 1) return std::nullopt;
  if (tables.coefficients.prets && numero <= NB_COEFFICIENTS_INDEXES) {
    // Decoded at opening, from the same bytes.
    const auto k = static_cast<std::size_t>(numero - 1);
    if (!tables.coefficients.lisibles[section][k]) return std::nullopt;
    return tables.coefficients.valeurs[section][k];
  }
  return coefficient_lu(tables, section, numero);
}

}  // namespace

namespace {

// The coefficients of the record's three codes, the same for all its slices.
struct CoefficientsCodes {
  std::optional<double> c_mpp;
  std::optional<double> c_mpa;
  std::optional<double> c_ik;
  int code_mpp = 0;
  int code_mpa = 0;
  int code_ik = 0;
};

CoefficientsCodes coefficients_codes(TablesGroupage& tables, int code_mpp, int code_mpa,
                                     int code_ik) {
  return {
      coefficient(tables, SECTION_COEF_MPP, code_mpp),
      code_mpa == -1 ? std::optional<double>(1.0) : coefficient(tables, SECTION_COEF_MPA, code_mpa),
      coefficient(tables, SECTION_COEF_IK, code_ik),
      code_mpp,
      code_mpa,
      code_ik};
}

// ((c_pond x c_ik) x c_mpa) x c_mpp, in this order: the one place where the
// product is formed.
constexpr double produit_des_facteurs(double c_pond, double c_ik, double c_mpa, double c_mpp) {
  const double pond_ik = c_pond * c_ik;
  const double avec_mpa = pond_ik * c_mpa;
  return avec_mpa * c_mpp;
}

void trace_produit(TraceGroupage* trace, int indice_ponderation, const CoefficientsCodes& c,
                   std::optional<double> c_pond, std::optional<double> p) {
  trace->produit(ProduitTrace{indice_ponderation, c.code_mpp, c.code_mpa, c.code_ik, c.c_mpp,
                              c.c_mpa, c.c_ik, c_pond, p});
}

// The product when every factor is known; and the trace told.
std::optional<double> multiplie(int indice_ponderation, std::optional<double> c_pond,
                                const CoefficientsCodes& c, TraceGroupage* trace) {
  std::optional<double> p;
  if (c.c_mpp && c.c_mpa && c.c_ik && c_pond) {
    p = produit_des_facteurs(*c_pond, *c.c_ik, *c.c_mpa, *c.c_mpp);
  }
  if (trace != nullptr) trace_produit(trace, indice_ponderation, c, c_pond, p);
  return p;
}

std::optional<double> produit(TablesGroupage& tables, int indice_ponderation,
                              const CoefficientsCodes& c, TraceGroupage* trace) {
  return multiplie(indice_ponderation,
                   coefficient(tables, SECTION_COEF_PONDERATION, indice_ponderation), c, trace);
}

}  // namespace

std::optional<double> produit_ponderation(TablesGroupage& tables, int indice_ponderation,
                                          int code_mpp, int code_mpa, int code_ik,
                                          TraceGroupage* trace) {
  return produit(tables, indice_ponderation,
                 coefficients_codes(tables, code_mpp, code_mpa, code_ik), trace);
}

namespace {

int zone_trouvee(const SeuilZone& s, double y, TraceGroupage* trace) {
  if (trace != nullptr) {
    trace->seuil(SeuilTrace{y, true, static_cast<std::uint32_t>(s.bas),
                            static_cast<std::uint32_t>(s.haut), s.zone});
  }
  return s.zone;
}

int aucune_zone(double y, TraceGroupage* trace) {
  if (trace != nullptr) trace->seuil(SeuilTrace{y, false, 0, 0, ZONE_SANS_SEUIL});
  return ZONE_SANS_SEUIL;
}

}  // namespace

namespace {

// The zone of y among pairs in increasing order without overlap: the last
// pair whose lower threshold is at most y is the only one that can hold it.
// The count is a power of two, the pairs past the real ones holding nothing.
[[gnu::always_inline]] inline int zone_par_recherche(const SeuilsIndexes& seuils, double y,
                                                     TraceGroupage* trace) {
  const SeuilZone* s = seuils.ordonnes.data();
  for (std::size_t n = seuils.nb_ordonnes / 2; n > 0; n /= 2) {
    if (s[n].bas <= y) s += n;
  }
  return s->bas <= y && s->haut > y ? zone_trouvee(*s, y, trace) : aucune_zone(y, trace);
}

// The zone of y from the pairs decoded at opening. For y of 0 or more below
// `nb_entiers`, the answer kept for its whole part: with whole thresholds,
// bas <= y exactly when bas <= floor(y), and haut > y exactly when haut >
// floor(y). Otherwise by the binary search when the pairs are in order, else
// by the scan, in the order of the section.
[[gnu::always_inline]] inline int zone_decodee(const SeuilsIndexes& seuils, double y,
                                               TraceGroupage* trace) {
  if (y >= 0 && y < seuils.limite_entiers) {
    // y is below 4,096: its whole part fits any integer type.
    const auto entier = static_cast<std::int32_t>(y);
    const std::uint8_t paire = seuils.paire_de_l_entier[static_cast<std::size_t>(entier)];
    return paire == SeuilsIndexes::AUCUNE_PAIRE ? aucune_zone(y, trace)
                                                : zone_trouvee(seuils.seuils[paire], y, trace);
  }
  if (seuils.nb_ordonnes > 0) return zone_par_recherche(seuils, y, trace);
  for (std::size_t k = 0; k < seuils.nb; ++k) {
    const SeuilZone& s = seuils.seuils[k];
    if (s.bas <= y && s.haut > y) return zone_trouvee(s, y, trace);
  }
  return aucune_zone(y, trace);
}

}  // namespace

int cherche_zone(TablesGroupage& tables, double produit, TraceGroupage* trace) {
  if (!tables.transint) return ZONE_SANS_SEUIL;
  const double y = produit * CENT;
  const SeuilsIndexes& seuils = tables.seuils;
  if (seuils.prets) return zone_decodee(seuils, y, trace);
  ParcoursSection parcours(*tables.transint, tables.sections_transint[SECTION_SEUILS_TRANSINT],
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
  return aucune_zone(y, trace);
}

namespace {

// What every slice of one record reads, taken once: its sub-sequence's days
// from the start of the sequence, its codes' coefficients, and the weighting
// coefficients and thresholds of the tables. The slices' dates are
// characters, and a store of characters could overwrite anything that the
// compiler must then read again: these are a local copy that no store
// reaches.
struct ConstantesTranches {
  TablesGroupage& tables;
  TraceGroupage* trace;
  std::int64_t j_debut;  // first day of the sub-sequence, day 1 the sequence's first
  std::int64_t j_fin;    // its last day
  CoefficientsCodes coefficients;
  bool codes_lus;  // the three codes' coefficients all read
  double c_mpp, c_mpa, c_ik;
  // The weighting coefficients decoded at opening, when they are.
  bool ponderations_indexees;
  const bool* ponderations_lisibles;
  const double* ponderations;
  const SeuilsIndexes& seuils;
};

ConstantesTranches constantes_tranches(TablesGroupage& tables, const DatesRpss& dates, int code_mpp,
                                       int code_mpa, int code_ik, TraceGroupage* trace) {
  // ecart_jours from the start of the sequence, plus one.
  const std::int64_t j_sequence = dates[DateRpss::debut_sequence].jours;
  const CoefficientsCodes c = coefficients_codes(tables, code_mpp, code_mpa, code_ik);
  return {tables,
          trace,
          dates[DateRpss::debut_sous_sequence].jours - j_sequence + 1,
          dates[DateRpss::fin_sous_sequence].jours - j_sequence + 1,
          c,
          c.c_mpp && c.c_mpa && c.c_ik,
          c.c_mpp.value_or(0.0),
          c.c_mpa.value_or(0.0),
          c.c_ik.value_or(0.0),
          tables.reffghad && tables.coefficients.prets,
          tables.coefficients.lisibles[SECTION_COEF_PONDERATION].data(),
          tables.coefficients.valeurs[SECTION_COEF_PONDERATION].data(),
          tables.seuils};
}

// The zone of a slice whose weighting index is `indice`: its product from the
// coefficients (the weighting one as coefficient() reads it, from the
// constants when decoded; plain numbers and flags rather than optionals,
// which the compiler keeps in memory) placed among the thresholds.
[[gnu::always_inline]] inline int zone_de_tranche(const ConstantesTranches& k, int indice) {
  bool pond_lu = false;
  double pond = 0;
  if (k.ponderations_indexees && indice >= 1 && indice <= NB_COEFFICIENTS_INDEXES) {
    const auto i = static_cast<std::size_t>(indice - 1);
    pond_lu = k.ponderations_lisibles[i];
    pond = k.ponderations[i];
  } else {
    const std::optional<double> c = coefficient(k.tables, SECTION_COEF_PONDERATION, indice);
    pond_lu = c.has_value();
    pond = c.value_or(0.0);
  }
  const bool p_lu = k.codes_lus && pond_lu;
  const double p = p_lu ? produit_des_facteurs(pond, k.c_ik, k.c_mpa, k.c_mpp) : 0.0;
  if (k.trace != nullptr) {
    trace_produit(k.trace, indice, k.coefficients,
                  pond_lu ? std::optional<double>(pond) : std::nullopt,
                  p_lu ? std::optional<double>(p) : std::nullopt);
  }
  if (!p_lu) return ZONE_SANS_SEUIL;
  // What cherche_zone does with the decoded pairs, here inline.
  if (k.seuils.prets) return zone_decodee(k.seuils, p * CENT, k.trace);
  return cherche_zone(k.tables, p, k.trace);
}

// The slice of an interval into `zones[*nb]`, if the sub-sequence meets it.
// False once the slices end: the sub-sequence ends within the interval, or the
// slices are full.
[[gnu::always_inline]] inline bool ajoute_tranche(const ConstantesTranches& k,
                                                  const IntervalleJours& intervalle,
                                                  SuiteDeDates& dates, ZoneTarifaire* zones,
                                                  std::int32_t* nb) {
  const std::int64_t debut_t = intervalle.debut;
  const std::int64_t fin_t = intervalle.fin;
  if (fin_t <= k.j_debut) return true;
  if (*nb >= NB_MAX_TRANCHES) {
    if (k.trace != nullptr) k.trace->tranches_limitees(NB_MAX_TRANCHES);
    return false;
  }
  const std::int64_t premier = std::max(k.j_debut, debut_t);
  const std::int64_t dernier = std::min(k.j_fin, fin_t - 1);
  ZoneTarifaire& tranche = zones[*nb];
  tranche.nb_jours =
      static_cast<std::int32_t>(std::min<std::int64_t>(dernier - premier + 1, NB_JOURS_MAX));
  tranche.zone = zone_de_tranche(k, intervalle.indice_ponderation);
  dates.ecrit(static_cast<int>(premier - 1), tranche.date_debut.data());
  dates.ecrit(static_cast<int>(dernier - 1), tranche.date_fin.data());
  if (k.trace != nullptr) {
    k.trace->tranche(TrancheTrace{debut_t, fin_t, intervalle.indice_ponderation, premier, dernier,
                                  tranche.zone, std::string_view(tranche.date_debut.data(), 8),
                                  std::string_view(tranche.date_fin.data(), 8), tranche.nb_jours});
  }
  ++*nb;
  return fin_t <= k.j_fin;
}

}  // namespace

void calcule_zones(TablesGroupage& tables, const DatesRpss& dates, std::int32_t* nb_zones,
                   ZoneTarifaire* zones, int code_mpp, int code_mpa, int code_ik,
                   TraceGroupage* trace) {
  *nb_zones = 0;
  if (!tables.transint) return;
  const ConstantesTranches k =
      constantes_tranches(tables, dates, code_mpp, code_mpa, code_ik, trace);
  if (trace != nullptr) trace->sous_sequence(k.j_debut, k.j_fin);
  SuiteDeDates suite(dates[DateRpss::debut_sequence]);
  if (tables.intervalles.prets) {
    for (std::size_t i = 0; i < tables.intervalles.nb; ++i) {
      if (!ajoute_tranche(k, tables.intervalles.intervalles[i], suite, zones, nb_zones)) return;
    }
    return;
  }
  ParcoursSection parcours(*tables.transint, tables.sections_transint[SECTION_INTERVALLES_TRANSINT],
                           TAILLE_ENREG_TRANSINT);
  while (const unsigned char* intervalle = parcours.suivant()) {
    if (!ajoute_tranche(k, intervalle_jours(intervalle), suite, zones, nb_zones)) return;
  }
}

}  // namespace korvane

#include "groupage/zones.h"

#include <algorithm>
#include <cstring>

#include "plateforme/binaire.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::size_t TAILLE_COEFFICIENT = 4;
constexpr double DIX_MILLIEME = 0.0001;
constexpr double CENT = 100.0;
constexpr std::int64_t CENTIEMES_PAR_JOUR = 100;
constexpr std::size_t SECTION_COEF_MPP = 0;
constexpr std::size_t SECTION_COEF_MPA = 1;
constexpr std::size_t SECTION_COEF_IK = 2;
constexpr std::size_t SECTION_COEF_PONDERATION = 3;

std::optional<double> coefficient(TablesGroupage& tables, std::size_t section, int numero) {
  if (!tables.reffghad || numero < 1) return std::nullopt;
  const std::int64_t position =
      tables.debuts_reffghad[section] + (std::int64_t{numero} - 1) * tables.long_enreg_reffghad;
  unsigned char octets[TAILLE_COEFFICIENT];
  const unsigned char* coef = octets;
  if (tables.reffghad->en_memoire()) {
    // Read in place: the 4 bytes must all lie inside the file.
    const std::span<const unsigned char> image = tables.reffghad->image();
    if (position < 0 || position > static_cast<std::int64_t>(image.size()) ||
        image.size() - static_cast<std::size_t>(position) < TAILLE_COEFFICIENT) {
      return std::nullopt;
    }
    coef = image.data() + position;
  } else if (!lit_exactement(*tables.reffghad, position, octets, sizeof octets)) {
    return std::nullopt;
  }
  const auto n = static_cast<std::int32_t>(lit_be32(coef));
  return n * DIX_MILLIEME;
}

// "00" to "99", one after the other.
constexpr std::array<char, 200> CHIFFRES_PAR_DEUX = [] {
  std::array<char, 200> c{};
  for (std::size_t i = 0; i < 100; ++i) {
    c[2 * i] = static_cast<char>('0' + i / 10);
    c[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return c;
}();

// "%02d%02d%04d" of any three numbers: the three texts one after the other,
// of which the first 8 characters. Apart, so that the usual dates do not pay
// for its room.
[[gnu::noinline]] void ecrit_date_en_textes(int jour, int mois, int annee,
                                            std::array<char, 8>& date) {
  std::array<char, 3 * sizeof(TexteNombre::caracteres)> texte{};
  std::size_t longueur = 0;
  for (const TexteNombre& partie :
       {texte_nombre_court(2, jour), texte_nombre_court(2, mois), texte_nombre_court(4, annee)}) {
    std::memcpy(texte.data() + longueur, partie.caracteres.data(), partie.longueur);
    longueur += partie.longueur;
  }
  std::memcpy(date.data(), texte.data(), date.size());
}

// The last date written for a record, to take the next day from it.
struct DateEcrite {
  bool connue = false;
  int decalage = 0;
  int jour = 0, mois = 0, annee = 0;
};

// Moves a calendar date (a month of 1 to 12, a day within it) `n` days on,
// month by month: for the few days between two dates of one sequence.
void avance(int n, int* jour, int* mois, int* annee) {
  int j = *jour + n;
  for (int longueur = jours_dans_mois(*mois, *annee); j > longueur;
       longueur = jours_dans_mois(*mois, *annee)) {
    j -= longueur;
    if (++*mois > 12) {
      *mois = 1;
      ++*annee;
    }
  }
  *jour = j;
}

// Furthest that `avance` walks; beyond, the day arithmetic is shorter.
constexpr std::int64_t MARCHE_MAX = 400;

// The date `decalage` days after the first day of the sequence, DDMMYYYY.
// The dates of a sequence's slices come in order: when the sequence start is
// a date that can be moved, each one is walked on from the last date written
// (the start of a slice is the day after the end of the one before).
void ecrit_date(const DateDeplacable& debut_sequence, std::int64_t decalage,
                std::array<char, 8>& date, DateEcrite& derniere) {
  const int jours = static_cast<int>(decalage);
  const std::int64_t ecart = std::int64_t{jours} - std::int64_t{derniere.decalage};
  int jour = 0, mois = 0, annee = 0;
  if (derniere.connue && debut_sequence.deplacable() && ecart >= 0 && ecart <= MARCHE_MAX) {
    jour = derniere.jour;
    mois = derniere.mois;
    annee = derniere.annee;
    avance(static_cast<int>(ecart), &jour, &mois, &annee);
  } else {
    debut_sequence.deplace(jours, &jour, &mois, &annee);
  }
  derniere = {true, jours, jour, mois, annee};
  if (jour >= 0 && jour <= 99 && mois >= 0 && mois <= 99 && annee >= 0 && annee <= 9999) {
    // "%02d%02d%04d" of numbers that fill their widths exactly, gathered
    // apart and copied at once.
    std::array<char, 8> texte;
    const auto deux_chiffres = [&texte](std::size_t position, int valeur) {
      std::memcpy(texte.data() + position, CHIFFRES_PAR_DEUX.data() + 2 * valeur, 2);
    };
    deux_chiffres(0, jour);
    deux_chiffres(2, mois);
    deux_chiffres(4, annee / 100);
    deux_chiffres(6, annee % 100);
    date = texte;
    return;
  }
  ecrit_date_en_textes(jour, mois, annee, date);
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

std::optional<double> produit(TablesGroupage& tables, int indice_ponderation,
                              const CoefficientsCodes& c, TraceGroupage* trace) {
  const std::optional<double> c_pond =
      coefficient(tables, SECTION_COEF_PONDERATION, indice_ponderation);
  std::optional<double> p;
  if (c.c_mpp && c.c_mpa && c.c_ik && c_pond) {
    const double pond_ik = *c_pond * *c.c_ik;
    const double avec_mpa = pond_ik * *c.c_mpa;
    p = avec_mpa * *c.c_mpp;
  }
  if (trace != nullptr) {
    trace->produit(ProduitTrace{indice_ponderation, c.code_mpp, c.code_mpa, c.code_ik, c.c_mpp,
                                c.c_mpa, c.c_ik, c_pond, p});
  }
  return p;
}

}  // namespace

std::optional<double> produit_ponderation(TablesGroupage& tables, int indice_ponderation,
                                          int code_mpp, int code_mpa, int code_ik,
                                          TraceGroupage* trace) {
  return produit(tables, indice_ponderation,
                 coefficients_codes(tables, code_mpp, code_mpa, code_ik), trace);
}

int cherche_zone(TablesGroupage& tables, double produit, TraceGroupage* trace) {
  if (!tables.transint) return ZONE_SANS_SEUIL;
  const double y = produit * CENT;
  if (tables.seuils.prets) {
    // The same records in the same order, decoded at opening.
    for (std::size_t k = 0; k < tables.seuils.nb; ++k) {
      const SeuilZone& s = tables.seuils.seuils[k];
      if (s.bas <= y && s.haut > y) {
        if (trace != nullptr) {
          trace->seuil(SeuilTrace{y, true, static_cast<std::uint32_t>(s.bas),
                                  static_cast<std::uint32_t>(s.haut), s.zone});
        }
        return s.zone;
      }
    }
    if (trace != nullptr) trace->seuil(SeuilTrace{y, false, 0, 0, ZONE_SANS_SEUIL});
    return ZONE_SANS_SEUIL;
  }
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

  const DateDeplacable sequence(debut_sequence);
  DateEcrite derniere;
  const CoefficientsCodes coefficients = coefficients_codes(tables, code_mpp, code_mpa, code_ik);

  // The pass keeps its own place in the file, so the threshold lookup in the
  // other section of the same file does not disturb it.
  ParcoursSection parcours(*tables.transint, tables.sections_transint[SECTION_INTERVALLES_TRANSINT],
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
    const std::optional<double> p = produit(tables, indice_ponderation, coefficients, trace);
    tranche.zone = p ? cherche_zone(tables, *p, trace) : ZONE_SANS_SEUIL;
    ecrit_date(sequence, premier - 1, tranche.date_debut, derniere);
    ecrit_date(sequence, dernier - 1, tranche.date_fin, derniere);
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

#include "rapss/rapss.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

#include "rapss/code_geo.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/erreurs.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::string_view SUFFIXE_INCONNU = "999";
constexpr std::string_view ZONE_HORS_PERIODE = "99";
constexpr std::string_view DATE_VERSION_03 = "01032007";
constexpr std::string_view VERSION_02 = "02";
constexpr std::string_view VERSION_03 = "03";
constexpr int JOURS_PAR_AN = 365;
constexpr Champ NB_JOURS_ZONE = champ_nomme(CHAMPS_ZONE_RAPSS, "nb_jours");

// The line being built, in a buffer that holds the longest one, one byte
// more for the line end, so that the line and its end go out in one write.
// Every field is as wide as its table entry says and every part fits (see
// LONGUEUR_MAX_RAPSS): a part's fields are written at their positions, and
// the length moves once a part.
class LigneEnConstruction {
 public:
  char* fin() { return tampon_.data() + longueur_; }
  // The next `n` characters, written by the caller, become part of the line.
  void avance(std::size_t n) {
    assert(n <= tampon_.size() - longueur_);
    longueur_ += n;
  }
  void ajoute(const char* texte, std::size_t n) {
    assert(n <= tampon_.size() - longueur_);
    std::memcpy(fin(), texte, n);
    longueur_ += n;
  }
  std::size_t size() const { return longueur_; }
  std::string_view vue() const { return {tampon_.data(), longueur_}; }

 private:
  std::array<char, LONGUEUR_MAX_RAPSS + 1> tampon_;  // only its first `longueur_` are read
  std::size_t longueur_ = 0;
};

// Copies the `N` characters of a field, N known when the program is built.
template <std::size_t N>
[[gnu::always_inline]] inline void copie(char* vers, const char* depuis) {
  std::memcpy(vers, depuis, N);
}

// The control codes that blank fields of the line, one bit each.
inline constexpr int ERREURS_LIGNE[] = {
    code_erreur::DATE_NAISSANCE,
    code_erreur::DATE_ENTREE,
    code_erreur::DATE_SORTIE,
    code_erreur::DATE_DEBUT_SEQUENCE,
    code_erreur::DATE_DEBUT_SOUS_SEQUENCE,
    code_erreur::DATE_FIN_SOUS_SEQUENCE,
};
constexpr std::uint32_t bit_erreur(int code) {
  for (std::size_t i = 0; i < std::size(ERREURS_LIGNE); ++i) {
    if (ERREURS_LIGNE[i] == code) return std::uint32_t{1} << i;
  }
  throw "not a control code of the RAPSS line";
}

// The first 6 characters of a diagnosis; a '+' in sixth position and the run
// of '+' just before it become blanks.
[[gnu::always_inline]] inline void ecrit_diagnostic(char* vers, const char* diagnostic) {
  copie<LONGUEUR_DIAGNOSTIC_RAPSS>(vers, diagnostic);
  for (std::size_t k = LONGUEUR_DIAGNOSTIC_RAPSS; k > 0 && vers[k - 1] == '+'; --k) {
    vers[k - 1] = ' ';
  }
}

// What the fields of one line are filled from.
struct Sources {
  Sources(const ContexteRapss& c, const char* ligne, std::int64_t numero, TraceRapss* t)
      : contexte(c),
        enreg(c.enreg_courant),
        dates(c.dates),
        lue(ligne),
        num_sequentiel(numero),
        trace(t) {
    // The control list, scanned once up to its first 0, for the codes that
    // the line asks about: what `erreur_presente` tells of each.
    for (const std::int32_t e : c.resultat.erreurs_controle) {
      if (e == 0) break;
      for (std::size_t i = 0; i < std::size(ERREURS_LIGNE); ++i) {
        if (e == ERREURS_LIGNE[i]) erreurs |= std::uint32_t{1} << i;
      }
    }
    age_blanc =
        erreur(bit_erreur(code_erreur::DATE_NAISSANCE) | bit_erreur(code_erreur::DATE_ENTREE));
    if (!age_blanc) age = calcule_age(dates[DateRpss::entree], dates[DateRpss::naissance]);
  }

  // True when one of the codes of `bits` is in the control list.
  bool erreur(std::uint32_t bits) const { return (erreurs & bits) != 0; }

  const ContexteRapss& contexte;
  VueRpss enreg;  // the grouping's copy of the record
  const DatesRpss& dates;
  VueRpss lue;  // the line as read
  std::int64_t num_sequentiel;
  TraceRapss* trace;
  std::uint32_t erreurs = 0;  // bits of ERREURS_LIGNE
  bool age_blanc = false;
  Age age;
  const ZoneTarifaire* zone = nullptr;  // the computed zone being written
};

// A number of `N` characters, or as many blanks.
template <std::size_t N>
[[gnu::always_inline]] inline void ecrit_nombre_ou_blancs(char* vers, bool blanc,
                                                          long long valeur) {
  if (blanc) {
    std::memset(vers, ' ', N);
  } else {
    ecrit_nombre_fixe<N>(vers, valeur);
  }
}

template <const auto& champs, std::size_t I>
[[gnu::always_inline]] inline void ecrit_compte_jours(char* vers, const Sources& s) {
  constexpr const ChampRapss& c = champs[I];
  constexpr DeuxDates d = c.dates;
  constexpr std::uint32_t erreurs = (d.erreurs[0] != 0 ? bit_erreur(d.erreurs[0]) : 0) |
                                    (d.erreurs[1] != 0 ? bit_erreur(d.erreurs[1]) : 0);
  const DateDecodee& premiere = s.dates[date_du_champ(d.premiere)];
  const DateDecodee& seconde = s.dates[date_du_champ(d.seconde)];
  bool blanc = s.erreur(erreurs);
  if constexpr (d.exigence == ExigenceDate::presente) {
    blanc = blanc || seconde.blanche;
  } else if constexpr (d.exigence == ExigenceDate::bien_formee_et_valide) {
    blanc = blanc || seconde.blanche || !seconde.bien_formee_et_valide;
  }
  const int ecart = blanc ? 0 : seconde.jours - premiere.jours;
  ecrit_nombre_ou_blancs<c.champ.longueur>(vers, blanc || ecart < 0, ecart + d.ajout);
}

// Both dates one and the same valid date, and no error on them.
template <const auto& champs, std::size_t I>
[[gnu::always_inline]] inline char indicateur_fin(const Sources& s) {
  constexpr const ChampRapss& c = champs[I];
  constexpr DeuxDates d = c.dates;
  const std::string_view texte = s.enreg.champ(d.premiere);
  // The two dates are the same text: what is known of either holds for both.
  const DateDecodee& date = s.dates[date_du_champ(d.premiere)];
  if (texte != s.enreg.champ(d.seconde) || date.blanche || !date.valide) return '2';
  if constexpr (d.erreurs[0] != 0) {
    if (s.erreur(bit_erreur(d.erreurs[0]))) return '2';
  }
  return '1';
}

void ecrit_code_geo(char* vers, const Sources& s) {
  const std::string_view code_postal = s.enreg.code_postal();
  if (s.contexte.fic_codegeog != nullptr) {
    code_geographique(s.contexte.fic_codegeog->lecture(), code_postal.data(), vers);
  } else {
    constexpr std::size_t GARDES = LONGUEUR_CODE_GEO - SUFFIXE_INCONNU.size();
    copie<GARDES>(vers, code_postal.data());
    copie<SUFFIXE_INCONNU.size()>(vers + GARDES, SUFFIXE_INCONNU.data());
  }
  if (s.trace != nullptr) {
    s.trace->code_geographique(code_postal, std::string_view(vers, LONGUEUR_CODE_GEO),
                               s.contexte.fic_codegeog != nullptr);
  }
}

// The age in days up to 365 days after the birth, in whole years after that;
// 000 days on the birth day itself.
template <const auto& champs, std::size_t I>
[[gnu::always_inline]] inline void ecrit_age(char* vers, const Sources& s) {
  constexpr const ChampRapss& c = champs[I];
  const Age& a = s.age;
  if constexpr (c.remplissage == Remplissage::age_annees) {
    ecrit_nombre_ou_blancs<c.champ.longueur>(vers, s.age_blanc || a.jours != 0 || a.annees == 0,
                                             a.annees);
  } else {
    ecrit_nombre_ou_blancs<c.champ.longueur>(vers, s.age_blanc || (a.jours == 0 && a.annees != 0),
                                             a.jours);
  }
}

// One field at `vers`, as its table entry says: exactly as many characters as
// the entry is wide. The entry is a constant: its case and its lengths fold
// away.
template <const auto& champs, std::size_t I>
[[gnu::always_inline]] inline void remplit(char* vers, Sources& s) {
  constexpr const ChampRapss& c = champs[I];
  constexpr std::size_t largeur = c.champ.longueur;
  const ResultatGroupage& resultat = s.contexte.resultat;
  if constexpr (c.remplissage == Remplissage::copie) {
    copie<largeur>(vers, s.enreg.debut(c.source));
  } else if constexpr (c.remplissage == Remplissage::copie_ligne_lue) {
    copie<largeur>(vers, s.lue.debut(c.source));
  } else if constexpr (c.remplissage == Remplissage::texte) {
    copie<largeur>(vers, c.texte.data());
  } else if constexpr (c.remplissage == Remplissage::num_sequentiel) {
    ecrit_nombre_fixe<largeur>(vers, s.num_sequentiel);
  } else if constexpr (c.remplissage == Remplissage::age_annees ||
                       c.remplissage == Remplissage::age_jours) {
    ecrit_age<champs, I>(vers, s);
  } else if constexpr (c.remplissage == Remplissage::code_geo) {
    static_assert(largeur == LONGUEUR_CODE_GEO);
    ecrit_code_geo(vers, s);
  } else if constexpr (c.remplissage == Remplissage::compte_jours) {
    ecrit_compte_jours<champs, I>(vers, s);
  } else if constexpr (c.remplissage == Remplissage::indicateur_fin) {
    static_assert(largeur == 1);
    *vers = indicateur_fin<champs, I>(s);
  } else if constexpr (c.remplissage == Remplissage::diagnostics) {
    for (std::size_t p = 0; p < c.source.longueur / champ_rpss::LONGUEUR_DIAGNOSTIC; ++p) {
      ecrit_diagnostic(vers + p * LONGUEUR_DIAGNOSTIC_RAPSS,
                       s.enreg.debut(c.source) + p * champ_rpss::LONGUEUR_DIAGNOSTIC);
    }
  } else if constexpr (c.remplissage == Remplissage::groupage_origine) {
    copie<largeur>(vers, s.contexte.groupage_origine);
  } else if constexpr (c.remplissage == Remplissage::version_groupage) {
    static_assert(largeur == VERSION_02.size() && largeur == VERSION_03.size());
    copie<largeur>(vers,
                   date_posterieure(DATE_VERSION_03.data(), s.lue.date_fin_sous_sequence().data())
                       ? VERSION_02.data()
                       : VERSION_03.data());
  } else if constexpr (c.remplissage == Remplissage::code_retour) {
    static_assert(largeur <= std::tuple_size_v<decltype(resultat.code_retour)>);
    copie<largeur>(vers, resultat.code_retour.data());
  } else if constexpr (c.remplissage == Remplissage::ghpc) {
    static_assert(largeur <= std::tuple_size_v<decltype(resultat.ghpc)>);
    copie<largeur>(vers, resultat.ghpc.data());
  } else if constexpr (c.remplissage == Remplissage::nb_zones) {
    ecrit_nombre_fixe<largeur>(vers, resultat.nb_zones);
  } else if constexpr (c.remplissage == Remplissage::zone) {
    assert(s.zone != nullptr);
    ecrit_nombre_fixe<largeur>(vers, s.zone->zone);
  } else if constexpr (c.remplissage == Remplissage::nb_jours) {
    assert(s.zone != nullptr);
    ecrit_nombre_fixe<largeur>(vers, s.zone->nb_jours);
  } else {
    static_assert(c.remplissage == Remplissage::copie, "a filling without its writer");
  }
}

// Appends every field of the part `champs`, each at its position from the
// end of the line, then counts the part in.
template <const auto& champs, std::size_t... I>
[[gnu::always_inline]] inline void ajoute_champs(LigneEnConstruction& l, Sources& s,
                                                 std::index_sequence<I...>) {
  char* debut = l.fin();
  (remplit<champs, I>(debut + champs[I].champ.position, s), ...);
  l.avance(longueur_partie(champs));
}
template <const auto& champs>
[[gnu::always_inline]] inline void ajoute_partie(LigneEnConstruction& l, Sources& s) {
  ajoute_champs<champs>(l, s, std::make_index_sequence<std::size(champs)>{});
}

// The carried zones: none for a blank count; outside the period one zone "99"
// of their total days; otherwise each zone's number and days as they stand.
void ajoute_zones_fournies(LigneEnConstruction& l, const Sources& s) {
  const char* origine = s.contexte.groupage_origine;
  const char compte = origine[champ_groupage::nb_zones.position];
  if (compte == ' ') return;
  const int n = nb_zones_fournies(compte);
  // A digit: at most 9 carried zones, all inside `groupage_origine`.
  assert(n <= static_cast<int>(champ_groupage::NB_MAX_ZONES_FOURNIES));
  const ResultatGroupage& resultat = s.contexte.resultat;
  if (std::string_view(resultat.code_retour.data(), resultat.code_retour.size()) ==
      CODE_RETOUR_HORS_PERIODE) {
    long long somme = 0;
    for (int i = 0; i < n; ++i) {
      const Champ jours =
          champ_groupage::dans_zone(static_cast<std::size_t>(i), champ_groupage::zone_nb_jours);
      somme += lit_entier(std::string_view(origine + jours.position, jours.longueur));
    }
    l.ajoute(ZONE_HORS_PERIODE.data(), ZONE_HORS_PERIODE.size());
    ecrit_nombre_fixe<NB_JOURS_ZONE.longueur>(l.fin(), somme);
    l.avance(NB_JOURS_ZONE.longueur);
    return;
  }
  static_assert(NB_JOURS_ZONE.position == champ_groupage::zone.longueur &&
                NB_JOURS_ZONE.longueur == champ_groupage::zone_nb_jours.longueur);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    char* vers = l.fin();
    copie<champ_groupage::zone.longueur>(
        vers, origine + champ_groupage::dans_zone(k, champ_groupage::zone).position);
    copie<champ_groupage::zone_nb_jours.longueur>(
        vers + NB_JOURS_ZONE.position,
        origine + champ_groupage::dans_zone(k, champ_groupage::zone_nb_jours).position);
    l.avance(LONGUEUR_ZONE_RAPSS);
  }
}

}  // namespace

Age calcule_age(const DateDecodee& entree, const DateDecodee& naissance) {
  Age age;
  age.annees = entree.annee - naissance.annee;
  if (age.annees > 1) {
    if (entree.mois < naissance.mois ||
        (entree.mois == naissance.mois && entree.jour < naissance.jour)) {
      --age.annees;
    }
    return age;
  }
  age.jours = entree.jours - naissance.jours;
  if (age.jours > JOURS_PAR_AN) {
    age.jours = 0;
  } else {
    age.annees = 0;
  }
  return age;
}

namespace {

// The line of the current record into `l`; the observer, if any, is told it.
void construit_ligne(const ContexteRapss& contexte, const char* ligne, std::int64_t num_sequentiel,
                     TraceRapss* trace, LigneEnConstruction& l) {
  Sources s(contexte, ligne, num_sequentiel, trace);
  ajoute_partie<CHAMPS_RAPSS>(l, s);
  ajoute_zones_fournies(l, s);
  const std::size_t queue = l.size();
  ajoute_partie<CHAMPS_QUEUE_RAPSS>(l, s);
  const int nb_zones = std::clamp<int>(contexte.resultat.nb_zones, 0, NB_MAX_ZONES);
  for (int i = 0; i < nb_zones; ++i) {
    s.zone = &contexte.resultat.zones[static_cast<std::size_t>(i)];
    ajoute_partie<CHAMPS_ZONE_RAPSS>(l, s);
  }
  assert(l.size() <= LONGUEUR_MAX_RAPSS);
  if (trace != nullptr) trace->ligne_rapss(l.vue(), queue);
}

}  // namespace

std::string construit_ligne_rapss(const ContexteRapss& contexte, const char* ligne,
                                  std::int64_t num_sequentiel, TraceRapss* trace) {
  LigneEnConstruction l;
  construit_ligne(contexte, ligne, num_sequentiel, trace, l);
  return std::string(l.vue());
}

void ecrit_rapss(ContexteRapss& contexte, const char* ligne, std::int64_t num_sequentiel,
                 TraceRapss* trace) {
  LigneEnConstruction l;
  construit_ligne(contexte, ligne, num_sequentiel, trace, l);
  const std::string_view rapss = l.vue();
  *l.fin() = '\n';  // after the line, which `rapss` still shows without it
  l.avance(1);
  contexte.fic_rapss.ecrit(l.vue());
  contexte.fic_rapss.vide();
  ++contexte.nb_rapss_ecrits;
  compare_groupages(rapss, contexte.groupage_origine, contexte.resultat, contexte.fic_diff,
                    contexte.compteurs, trace);
}

}  // namespace korvane

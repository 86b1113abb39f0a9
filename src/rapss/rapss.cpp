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

// The six record dates that the day counts and end flags read.
inline constexpr Champ DATES_LIGNE[] = {
    champ_rpss::date_entree,
    champ_rpss::date_sortie,
    champ_rpss::date_debut_sequence,
    champ_rpss::date_fin_sequence,
    champ_rpss::date_debut_sous_sequence,
    champ_rpss::date_fin_sous_sequence,
};
constexpr std::size_t rang_date(Champ date) {
  for (std::size_t i = 0; i < std::size(DATES_LIGNE); ++i) {
    if (DATES_LIGNE[i].position == date.position && DATES_LIGNE[i].longueur == date.longueur) {
      return i;
    }
  }
  throw "not a date of the RAPSS line";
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

// What the fields of one line are filled from, and what the line learns
// about the record's dates on the way.
struct Sources {
  Sources(const ContexteRapss& c, const char* ligne, std::int64_t numero, TraceRapss* t)
      : contexte(c), enreg(c.enreg_courant), lue(ligne), num_sequentiel(numero), trace(t) {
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
    if (!age_blanc) age = calcule_age(enreg.date_entree().data(), enreg.date_naissance().data());
  }

  // True when one of the codes of `bits` is in the control list.
  bool erreur(std::uint32_t bits) const { return (erreurs & bits) != 0; }

  // The day number of date `rang`, asked once: ecart_jours(p, s) is
  // jours_depuis_1980(s) - jours_depuis_1980(p), and a record's dates serve
  // several counts.
  int jours(std::size_t rang) {
    if ((jours_connus & (1U << rang)) == 0) {
      jours_[rang] = jours_depuis_1980(enreg.debut(DATES_LIGNE[rang]));
      jours_connus |= 1U << rang;
    }
    return jours_[rang];
  }
  // date_valide of date `rang`: a date found well formed and valid is valid,
  // and the answer depends on the characters alone.
  bool valide(std::size_t rang) {
    if ((valides_connues & (1U << rang)) == 0) {
      if (date_valide(enreg.debut(DATES_LIGNE[rang]))) valides |= 1U << rang;
      valides_connues |= 1U << rang;
    }
    return (valides & (1U << rang)) != 0;
  }
  void dite_valide(std::size_t rang) {
    valides |= 1U << rang;
    valides_connues |= 1U << rang;
  }

  const ContexteRapss& contexte;
  VueRpss enreg;  // the grouping's copy of the record
  VueRpss lue;    // the line as read
  std::int64_t num_sequentiel;
  TraceRapss* trace;
  std::uint32_t erreurs = 0;  // bits of ERREURS_LIGNE
  bool age_blanc = false;
  Age age;
  const ZoneTarifaire* zone = nullptr;  // the computed zone being written
  std::array<int, std::size(DATES_LIGNE)> jours_{};
  std::uint32_t jours_connus = 0;
  std::uint32_t valides = 0;
  std::uint32_t valides_connues = 0;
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
[[gnu::always_inline]] inline void ecrit_compte_jours(char* vers, Sources& s) {
  constexpr const ChampRapss& c = champs[I];
  constexpr DeuxDates d = c.dates;
  constexpr std::uint32_t erreurs = (d.erreurs[0] != 0 ? bit_erreur(d.erreurs[0]) : 0) |
                                    (d.erreurs[1] != 0 ? bit_erreur(d.erreurs[1]) : 0);
  constexpr std::size_t premiere = rang_date(d.premiere);
  constexpr std::size_t seconde = rang_date(d.seconde);
  bool blanc = s.erreur(erreurs);
  if constexpr (d.exigence != ExigenceDate::aucune) {
    if (!blanc) {
      const std::string_view date = s.enreg.champ(d.seconde);
      blanc = que_des_blancs(date);
      if constexpr (d.exigence == ExigenceDate::bien_formee_et_valide) {
        if (!blanc) {
          blanc = !date_bien_formee_et_valide(date.data());
          if (!blanc) s.dite_valide(seconde);
        }
      }
    }
  }
  const int ecart = blanc ? 0 : s.jours(seconde) - s.jours(premiere);
  ecrit_nombre_ou_blancs<c.champ.longueur>(vers, blanc || ecart < 0, ecart + d.ajout);
}

// Both dates one and the same valid date, and no error on them.
template <const auto& champs, std::size_t I>
[[gnu::always_inline]] inline char indicateur_fin(Sources& s) {
  constexpr const ChampRapss& c = champs[I];
  constexpr DeuxDates d = c.dates;
  constexpr std::size_t premiere = rang_date(d.premiere);
  constexpr std::size_t seconde = rang_date(d.seconde);
  const std::string_view texte = s.enreg.champ(d.premiere);
  if (texte != s.enreg.champ(d.seconde) || que_des_blancs(texte)) return '2';
  // The two dates are the same text: what is known of either holds for both.
  const bool valide =
      (s.valides_connues & (1U << seconde)) != 0 ? s.valide(seconde) : s.valide(premiere);
  if (!valide) return '2';
  if constexpr (d.erreurs[0] != 0) {
    if (s.erreur(bit_erreur(d.erreurs[0]))) return '2';
  }
  return '1';
}

void ecrit_code_geo(char* vers, const Sources& s) {
  const std::string_view code_postal = s.enreg.code_postal();
  if (s.contexte.fic_codegeog != nullptr) {
    code_geographique(*s.contexte.fic_codegeog, code_postal.data(), vers);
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

Age calcule_age_par_decoupage(const char* date_entree, const char* date_naissance) {
  int jour_e = 0, mois_e = 0, annee_e = 0, jour_n = 0, mois_n = 0, annee_n = 0;
  decoupe_date(date_entree, &jour_e, &mois_e, &annee_e);
  decoupe_date(date_naissance, &jour_n, &mois_n, &annee_n);
  Age age;
  age.annees = annee_e - annee_n;
  if (age.annees > 1) {
    if (mois_e < mois_n || (mois_e == mois_n && jour_e < jour_n)) --age.annees;
    return age;
  }
  age.jours = ecart_jours(date_naissance, date_entree);
  if (age.jours > JOURS_PAR_AN) {
    age.jours = 0;
  } else {
    age.annees = 0;
  }
  return age;
}

namespace {

// True when the 8 characters of `date` are all digits, tested together: each
// byte's high half must be 3 and its low half at most 9 (adding 6 to a low
// half of 10 or more carries into the high half, never past its byte).
bool huit_chiffres(const char* date) {
  static_assert(LONGUEUR_DATE == sizeof(std::uint64_t));
  std::uint64_t octets = 0;
  std::memcpy(&octets, date, sizeof octets);
  constexpr std::uint64_t HAUTS = 0xF0F0F0F0F0F0F0F0ULL;
  constexpr std::uint64_t BAS = 0x0F0F0F0F0F0F0F0FULL;
  constexpr std::uint64_t TROIS = 0x3030303030303030ULL;
  constexpr std::uint64_t SIX = 0x0606060606060606ULL;
  return (octets & HAUTS) == TROIS && (((octets & BAS) + SIX) & HAUTS) == 0;
}

int annee_en_chiffres(const char* date) {
  const char* a = date + champ_rpss::annee_de_date.position;
  return ((a[0] - '0') * 10 + (a[1] - '0')) * 100 + (a[2] - '0') * 10 + (a[3] - '0');
}

}  // namespace

Age calcule_age(const char* date_entree, const char* date_naissance) {
  if (huit_chiffres(date_entree) && huit_chiffres(date_naissance)) {
    // Two dates of eight digits more than a year apart, the usual case: the
    // month and day compare as the MMDD texts do, the low half of the
    // chronological keys.
    const int annees = annee_en_chiffres(date_entree) - annee_en_chiffres(date_naissance);
    if (annees > 1) {
      const auto mmjj = [](const char* date) {
        return static_cast<std::uint32_t>(detail::cle_chronologique(date));
      };
      return {mmjj(date_entree) < mmjj(date_naissance) ? annees - 1 : annees, 0};
    }
  }
  return calcule_age_par_decoupage(date_entree, date_naissance);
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

#include "rapss/rapss.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <iterator>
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

// The line being built, in a buffer that holds the longest one: the fields
// are copied in place, without the bookkeeping of a growing string. One byte
// more holds the line end, so that the line and its end go out in one write.
class LigneEnConstruction {
 public:
  LigneEnConstruction& operator+=(std::string_view texte) {
    append(texte.data(), texte.size());
    return *this;
  }
  LigneEnConstruction& operator+=(char c) {
    if (longueur_ < tampon_.size()) tampon_[longueur_++] = c;
    return *this;
  }
  // The usual case apart, where the length stays what the field's table
  // entry makes it, known to the compiler: a few moves.
  void append(const char* texte, std::size_t n) {
    if (n <= tampon_.size() - longueur_) [[likely]] {
      std::memcpy(tampon_.data() + longueur_, texte, n);
      longueur_ += n;
    } else {
      append_coupe(texte, n);
    }
  }
  void append(std::size_t n, char c) {
    if (n <= tampon_.size() - longueur_) [[likely]] {
      std::memset(tampon_.data() + longueur_, c, n);
      longueur_ += n;
    } else {
      std::memset(tampon_.data() + longueur_, c, tampon_.size() - longueur_);
      longueur_ = tampon_.size();
    }
  }
  // "%0<largeur>d" cut to `largeur` characters; a number that fills its width
  // is written in place, in 32 bits.
  [[gnu::always_inline]] void ajoute_nombre(std::size_t largeur, long long valeur) {
    static constexpr long long PUISSANCES[] = {1, 10, 100, 1000, 10000, 100000};
    if (largeur < std::size(PUISSANCES) && valeur >= 0 && valeur < PUISSANCES[largeur] &&
        largeur <= tampon_.size() - longueur_) {
      // Gathered apart, where the stores cannot touch `longueur_`.
      std::array<char, std::size(PUISSANCES)> chiffres;
      auto reste = static_cast<std::uint32_t>(valeur);
      for (std::size_t i = largeur; i > 0; --i) {
        chiffres[i - 1] = static_cast<char>('0' + reste % 10);
        reste /= 10;
      }
      std::memcpy(tampon_.data() + longueur_, chiffres.data(), largeur);
      longueur_ += largeur;
      return;
    }
    ajoute_nombre_general(largeur, valeur);
  }
  std::size_t size() const { return longueur_; }
  std::string_view vue() const { return {tampon_.data(), longueur_}; }

 private:
  [[gnu::noinline]] void append_coupe(const char* texte, std::size_t n) {
    n = std::min(n, tampon_.size() - longueur_);
    std::memcpy(tampon_.data() + longueur_, texte, n);
    longueur_ += n;
  }
  [[gnu::noinline]] void ajoute_nombre_general(std::size_t largeur, long long valeur) {
    *this += texte_nombre_court(largeur, valeur).coupe(largeur);
  }

  std::array<char, LONGUEUR_MAX_RAPSS + 1> tampon_;  // only its first `longueur_` are read
  std::size_t longueur_ = 0;
};

// Writes a number as "%0<largeur>d", keeping its first `largeur` characters.
[[gnu::always_inline]] inline void ajoute_nombre(LigneEnConstruction& ligne, std::size_t largeur,
                                                 long long valeur) {
  ligne.ajoute_nombre(largeur, valeur);
}

// A number, or as many blanks as the field is wide.
[[gnu::always_inline]] inline void ajoute_nombre_ou_blancs(LigneEnConstruction& ligne,
                                                           std::size_t largeur, bool blanc,
                                                           long long valeur) {
  if (blanc) {
    ligne.append(largeur, ' ');
  } else {
    ajoute_nombre(ligne, largeur, valeur);
  }
}

// The first 6 characters of a diagnosis; a '+' in sixth position and the run
// of '+' just before it become blanks.
void ajoute_diagnostic(LigneEnConstruction& ligne, std::string_view diagnostic) {
  const std::string_view six = diagnostic.substr(0, LONGUEUR_DIAGNOSTIC_RAPSS);
  if (six.size() == LONGUEUR_DIAGNOSTIC_RAPSS && six.back() != '+') [[likely]] {
    ligne += six;
    return;
  }
  std::size_t gardes = six.size();
  if (gardes > 0 && six[gardes - 1] == '+') {
    while (gardes > 0 && six[gardes - 1] == '+') --gardes;
  }
  ligne += six.substr(0, gardes);
  ligne.append(six.size() - gardes, ' ');
}

// What the fields of one line are filled from.
struct Sources {
  Sources(const ContexteRapss& c, const char* ligne, std::int64_t numero, TraceRapss* t)
      : contexte(c), enreg(c.enreg_courant), lue(ligne), num_sequentiel(numero), trace(t) {
    age_blanc = erreur(code_erreur::DATE_NAISSANCE) || erreur(code_erreur::DATE_ENTREE);
    if (!age_blanc) age = calcule_age(enreg.date_entree().data(), enreg.date_naissance().data());
  }

  bool erreur(int code) const { return code != 0 && erreur_presente(contexte.resultat, code); }

  const ContexteRapss& contexte;
  VueRpss enreg;  // the grouping's copy of the record
  VueRpss lue;    // the line as read
  std::int64_t num_sequentiel;
  TraceRapss* trace;
  bool age_blanc = false;
  Age age;
  const ZoneTarifaire* zone = nullptr;  // the computed zone being written
};

bool exigence_remplie(std::string_view date, ExigenceDate exigence) {
  switch (exigence) {
    case ExigenceDate::presente:
      return !que_des_blancs(date);
    case ExigenceDate::bien_formee_et_valide:
      return !que_des_blancs(date) && date_bien_formee_et_valide(date.data());
    case ExigenceDate::aucune:
      break;
  }
  return true;
}

[[gnu::always_inline]] inline void ajoute_compte_jours(LigneEnConstruction& l, const ChampRapss& c,
                                                       const Sources& s) {
  const DeuxDates& d = c.dates;
  const std::string_view premiere = s.enreg.champ(d.premiere);
  const std::string_view seconde = s.enreg.champ(d.seconde);
  const bool blanc =
      s.erreur(d.erreurs[0]) || s.erreur(d.erreurs[1]) || !exigence_remplie(seconde, d.exigence);
  const int ecart = blanc ? 0 : ecart_jours(premiere.data(), seconde.data());
  ajoute_nombre_ou_blancs(l, c.champ.longueur, blanc || ecart < 0, ecart + d.ajout);
}

// Both dates one and the same valid date, and no error on them.
[[gnu::always_inline]] inline char indicateur_fin(const DeuxDates& d, const Sources& s) {
  const std::string_view premiere = s.enreg.champ(d.premiere);
  const bool fin_commune = premiere == s.enreg.champ(d.seconde) && !que_des_blancs(premiere) &&
                           date_valide(premiere.data()) && !s.erreur(d.erreurs[0]);
  return fin_commune ? '1' : '2';
}

void ajoute_code_geo(LigneEnConstruction& l, const Sources& s) {
  const std::string_view code_postal = s.enreg.code_postal();
  if (s.contexte.fic_codegeog != nullptr) {
    char code_geo[LONGUEUR_CODE_GEO];
    code_geographique(*s.contexte.fic_codegeog, code_postal.data(), code_geo);
    l.append(code_geo, LONGUEUR_CODE_GEO);
  } else {
    l += code_postal.substr(0, LONGUEUR_CODE_GEO - SUFFIXE_INCONNU.size());
    l += SUFFIXE_INCONNU;
  }
  if (s.trace != nullptr) {
    s.trace->code_geographique(code_postal, l.vue().substr(l.size() - LONGUEUR_CODE_GEO),
                               s.contexte.fic_codegeog != nullptr);
  }
}

// The age in days up to 365 days after the birth, in whole years after that;
// 000 days on the birth day itself.
[[gnu::always_inline]] inline void ajoute_age(LigneEnConstruction& l, const ChampRapss& c,
                                              const Sources& s) {
  const Age& a = s.age;
  if (c.remplissage == Remplissage::age_annees) {
    ajoute_nombre_ou_blancs(l, c.champ.longueur, s.age_blanc || a.jours != 0 || a.annees == 0,
                            a.annees);
  } else {
    ajoute_nombre_ou_blancs(l, c.champ.longueur, s.age_blanc || (a.jours == 0 && a.annees != 0),
                            a.jours);
  }
}

// One field, as its table entry says. Inlined where the entry is known at
// compile time (see `ajoute_partie`): its case and its lengths fold away.
[[gnu::always_inline]] inline void remplit(LigneEnConstruction& l, const ChampRapss& c,
                                           const Sources& s) {
  const ResultatGroupage& resultat = s.contexte.resultat;
  const std::size_t largeur = c.champ.longueur;
  switch (c.remplissage) {
    case Remplissage::copie:
      l += s.enreg.champ(c.source);
      break;
    case Remplissage::copie_ligne_lue:
      l += s.lue.champ(c.source);
      break;
    case Remplissage::texte:
      l += c.texte;
      break;
    case Remplissage::num_sequentiel:
      ajoute_nombre(l, largeur, s.num_sequentiel);
      break;
    case Remplissage::age_annees:
    case Remplissage::age_jours:
      ajoute_age(l, c, s);
      break;
    case Remplissage::code_geo:
      ajoute_code_geo(l, s);
      break;
    case Remplissage::compte_jours:
      ajoute_compte_jours(l, c, s);
      break;
    case Remplissage::indicateur_fin:
      l += indicateur_fin(c.dates, s);
      break;
    case Remplissage::diagnostics:
      for (std::size_t p = 0; p < c.source.longueur; p += champ_rpss::LONGUEUR_DIAGNOSTIC) {
        ajoute_diagnostic(l,
                          s.enreg.champ({c.source.position + p, champ_rpss::LONGUEUR_DIAGNOSTIC}));
      }
      break;
    case Remplissage::groupage_origine:
      l.append(s.contexte.groupage_origine, largeur);
      break;
    case Remplissage::version_groupage:
      l += date_posterieure(DATE_VERSION_03.data(), s.lue.date_fin_sous_sequence().data())
               ? VERSION_02
               : VERSION_03;
      break;
    case Remplissage::code_retour:
      l.append(resultat.code_retour.data(), largeur);
      break;
    case Remplissage::ghpc:
      l.append(resultat.ghpc.data(), largeur);
      break;
    case Remplissage::nb_zones:
      ajoute_nombre(l, largeur, resultat.nb_zones);
      break;
    case Remplissage::zone:
      assert(s.zone != nullptr);
      ajoute_nombre(l, largeur, s.zone->zone);
      break;
    case Remplissage::nb_jours:
      assert(s.zone != nullptr);
      ajoute_nombre(l, largeur, s.zone->nb_jours);
      break;
  }
}

// Appends field `c` of the part that starts at `debut`.
[[gnu::always_inline]] inline void ajoute_champ(LigneEnConstruction& l,
                                                [[maybe_unused]] std::size_t debut,
                                                const ChampRapss& c, const Sources& s) {
  assert(l.size() == debut + c.champ.position);
  remplit(l, c, s);
  assert(l.size() == debut + c.champ.fin());
}

// Appends every field of the part `champs` that starts at `debut`, one after
// another, each one's table entry a constant.
template <const auto& champs, std::size_t... I>
void ajoute_champs(LigneEnConstruction& l, std::size_t debut, const Sources& s,
                   std::index_sequence<I...>) {
  (ajoute_champ(l, debut, champs[I], s), ...);
}
template <const auto& champs>
void ajoute_partie(LigneEnConstruction& l, std::size_t debut, const Sources& s) {
  ajoute_champs<champs>(l, debut, s, std::make_index_sequence<std::size(champs)>{});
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
    l += ZONE_HORS_PERIODE;
    ajoute_nombre(l, NB_JOURS_ZONE.longueur, somme);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    for (const Champ c : {champ_groupage::zone, champ_groupage::zone_nb_jours}) {
      const Champ champ = champ_groupage::dans_zone(k, c);
      l.append(origine + champ.position, champ.longueur);
    }
  }
}

}  // namespace

Age calcule_age(const char* date_entree, const char* date_naissance) {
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

// The line of the current record into `l`; the observer, if any, is told it.
void construit_ligne(const ContexteRapss& contexte, const char* ligne, std::int64_t num_sequentiel,
                     TraceRapss* trace, LigneEnConstruction& l) {
  Sources s(contexte, ligne, num_sequentiel, trace);
  ajoute_partie<CHAMPS_RAPSS>(l, 0, s);
  ajoute_zones_fournies(l, s);
  const std::size_t queue = l.size();
  ajoute_partie<CHAMPS_QUEUE_RAPSS>(l, queue, s);
  const int nb_zones = std::clamp<int>(contexte.resultat.nb_zones, 0, NB_MAX_ZONES);
  for (int i = 0; i < nb_zones; ++i) {
    s.zone = &contexte.resultat.zones[static_cast<std::size_t>(i)];
    const std::size_t debut = l.size();
    ajoute_partie<CHAMPS_ZONE_RAPSS>(l, debut, s);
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
  l += '\n';  // after the line, which `rapss` still shows without it
  contexte.fic_rapss.ecrit(l.vue());
  contexte.fic_rapss.vide();
  ++contexte.nb_rapss_ecrits;
  compare_groupages(rapss, contexte.groupage_origine, contexte.resultat, contexte.fic_diff,
                    contexte.compteurs, trace);
}

}  // namespace korvane

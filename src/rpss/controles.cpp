#include "rpss/controles.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>

#include "plateforme/plateforme.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

// Sorts after every date of 1984 and before every date of 1985 when dates
// compare as text (day and month "99").
constexpr std::string_view DATE_APRES_1984 = "99991984";
constexpr int ECART_MAX_ANNEES = 120;
constexpr std::size_t LONGUEUR_AUJOURDHUI = 9;

constexpr EnsembleCaracteres UN_DEUX("12");
constexpr EnsembleCaracteres MODES_ENTREE("678");
constexpr EnsembleCaracteres ENTREES_TRANSFERT("67");
constexpr EnsembleCaracteres PROVENANCES_TRANSFERT("12346");
constexpr EnsembleCaracteres PROVENANCES_AUTRES(" 78");
constexpr EnsembleCaracteres MODES_SORTIE("6789");
constexpr EnsembleCaracteres DESTINATIONS_TRANSFERT(" 12346");
constexpr EnsembleCaracteres DESTINATIONS_DOMICILE(" 78");
constexpr EnsembleCaracteres DESTINATIONS_AUTRES(" ");

// The first 6 characters of a diagnosis, as the bits of its 8 that are
// tested, in the order of the characters whatever the byte order.
constexpr std::uint64_t MASQUE_DIAGNOSTIC = std::bit_cast<std::uint64_t>(
    std::array<unsigned char, mot::OCTETS>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
static_assert(champ_rpss::LONGUEUR_DIAGNOSTIC == mot::OCTETS);

// The characters of the first 6 that are not blanks, as bits (0 when the
// diagnosis is absent).
[[gnu::always_inline]] inline std::uint64_t diagnostic_present(std::string_view diagnostic) {
  return (mot::mot_de(diagnostic.data(), mot::OCTETS, 0) ^ mot::BLANCS) & MASQUE_DIAGNOSTIC;
}

// The age control, for a birth date and an entry date both well formed and
// valid: the birth must not come after the entry, nor more than 120 years
// before it.
int age(const DateDecodee& naissance, const DateDecodee& entree) {
  if (naissance.cle > entree.cle) return code_erreur::AGE_INCOHERENT;
  return entree.annee - naissance.annee > ECART_MAX_ANNEES ? code_erreur::AGE_INCOHERENT : 0;
}

// A digit (pattern "9" over the whole field) that is 1 or 2.
int sexe(const char* enreg) {
  return UN_DEUX.contient(VueRpss(enreg).sexe()[0]) ? 0 : code_erreur::SEXE;
}

int indicateur(const char* enreg) {
  return UN_DEUX.contient(VueRpss(enreg).indicateur_1_2()[0]) ? 0 : code_erreur::INDICATEUR_1_2;
}

[[gnu::always_inline]] inline int mode_entree(const char* enreg) {
  const VueRpss r(enreg);
  const bool admis = ENTREES_TRANSFERT.contient(r.mode_entree()[0])
                         ? PROVENANCES_TRANSFERT.contient(r.provenance()[0])
                         : PROVENANCES_AUTRES.contient(r.provenance()[0]);
  return admis ? 0 : code_erreur::PROVENANCE;
}

int mode_sortie(const char* enreg) {
  const VueRpss r(enreg);
  const char destination = r.destination()[0];
  switch (r.mode_sortie()[0]) {
    case '6':
    case '7':
      return DESTINATIONS_TRANSFERT.contient(destination) ? 0 : code_erreur::DESTINATION;
    case '8':
      return DESTINATIONS_DOMICILE.contient(destination) ? 0 : code_erreur::DESTINATION;
    default:
      return DESTINATIONS_AUTRES.contient(destination) ? 0 : code_erreur::DESTINATION;
  }
}

// A diagnosis that is well formed (so not blank) is looked up.
[[gnu::always_inline]] inline int dp(const char* enreg, ReferentielControle& referentiel) {
  const std::string_view dp = VueRpss(enreg).dp();
  if (!diagnostic_bien_forme(dp.data())) return code_erreur::DP;
  if (referentiel.diagnostic_connu(dp.data()) == 0) return code_erreur::DP;
  return 0;
}

// Most records have few associated diagnoses: when none is there, the
// control has nothing to look up.
bool aucun_das(const char* enreg) {
  const VueRpss r(enreg);
  std::uint64_t presents = 0;
  for (std::size_t k = 0; k < NB_DAS; ++k) presents |= diagnostic_present(r.das(k));
  return presents == 0;
}

int das(const char* enreg, ReferentielControle& referentiel) {
  const VueRpss r(enreg);
  for (std::size_t k = 0; k < NB_DAS; ++k) {
    const std::string_view das = r.das(k);
    if (diagnostic_present(das) == 0) continue;
    if (!diagnostic_bien_forme(das.data()) || referentiel.diagnostic_connu(das.data()) == 0) {
      return code_erreur::DAS;
    }
  }
  return 0;
}

int codes_complementaires(const char* enreg, ReferentielControle& referentiel) {
  const VueRpss r(enreg);
  for (std::size_t k = 0; k < NB_CODES_COMPLEMENTAIRES; ++k) {
    const std::string_view code = r.code_complementaire(k);
    if (que_des_blancs(code)) continue;
    if (referentiel.transcode(TABLE_CODES_COMPLEMENTAIRES, code.data()) == -1) {
      return code_erreur::CODES_COMPLEMENTAIRES;
    }
  }
  return 0;
}

constexpr char PREMIER_SCORE = '1';
constexpr char DERNIER_SCORE = '4';

// The six scores from 1 to 4, tested together: when they are, the control of
// each has nothing to record.
bool scores_admis(const char* enreg) {
  static_assert(NB_DEPENDANCES <= mot::OCTETS);
  return mot::entre(
      mot::mot_de(VueRpss(enreg).dependances().data(), NB_DEPENDANCES, mot::UNS * PREMIER_SCORE),
      PREMIER_SCORE, DERNIER_SCORE);
}

void dependances(const char* enreg, ListesErreurs& listes, TraceControles* trace) {
  static constexpr std::string_view NOMS[NB_DEPENDANCES] = {"dependances (1)", "dependances (2)",
                                                            "dependances (3)", "dependances (4)",
                                                            "dependances (5)", "dependances (6)"};
  const VueRpss r(enreg);
  for (std::size_t k = 0; k < NB_DEPENDANCES; ++k) {
    const char score = r.dependance(k)[0];
    const bool admis = score >= PREMIER_SCORE && score <= DERNIER_SCORE;
    const int code = code_erreur::PREMIERE_DEPENDANCE + static_cast<int>(k);
    if (trace != nullptr) trace->controle(NOMS[k], admis ? 0 : code);
    if (!admis) ajoute_erreur(listes, ERREUR_CONTROLE, code);
  }
}

}  // namespace

int controle_sexe(const char* enreg) {
  return sexe(enreg);
}
int controle_indicateur(const char* enreg) {
  return indicateur(enreg);
}
int controle_das(const char* enreg, ReferentielControle& referentiel) {
  return aucun_das(enreg) ? 0 : das(enreg, referentiel);
}

namespace {

// The dates that the controls compare, by rank: the record's (DateRpss),
// then two fixed ones.
constexpr std::size_t rang(DateRpss d) {
  return static_cast<std::size_t>(d);
}
constexpr std::size_t AUJOURDHUI = CHAMPS_DATES_RPSS.size();
constexpr std::size_t APRES_1984 = AUJOURDHUI + 1;  // after every date of 1984, before 1985
constexpr std::size_t NB_DATES_CONTROLEES = APRES_1984 + 1;
// The dates as the numbers that compare as their texts do (date_posterieure).
using Cles = std::array<std::uint64_t, NB_DATES_CONTROLEES>;
using Validites = std::array<bool, NB_DATES_CONTROLEES>;

// The control of each record date, in order: the code of a date that is not
// well formed and valid, 0 for a date without a code of its own; an absent
// date raises nothing when `absente_admise`.
struct ControleDate {
  Champ champ;
  int code;
  bool absente_admise;
};
constexpr ControleDate CONTROLES_DATES[] = {
    {champ_rpss::date_naissance, code_erreur::DATE_NAISSANCE, false},
    {champ_rpss::date_entree, code_erreur::DATE_ENTREE, false},
    {champ_rpss::date_debut_sequence, code_erreur::DATE_DEBUT_SEQUENCE, false},
    {champ_rpss::date_debut_sous_sequence, code_erreur::DATE_DEBUT_SOUS_SEQUENCE, false},
    {champ_rpss::date_fin_sous_sequence, code_erreur::DATE_FIN_SOUS_SEQUENCE, false},
    {champ_rpss::date_sortie, code_erreur::DATE_SORTIE, true},
    {champ_rpss::date_fin_sequence, 0, true},
};

// The names of the dates, as the trace tells them.
constexpr std::string_view NOMS_DATES[] = {
    "date_naissance",         "date_entree",       "date_sortie",
    "date_debut_sequence",    "date_fin_sequence", "date_debut_sous_sequence",
    "date_fin_sous_sequence", "aujourd'hui",       "fin de 1984",
};
static_assert(std::size(NOMS_DATES) == NB_DATES_CONTROLEES);

// Every record date has its control, once.
constexpr bool dates_toutes_controlees() {
  for (std::size_t d = 0; d < AUJOURDHUI; ++d) {
    int n = 0;
    for (const ControleDate& c : CONTROLES_DATES) n += rang(date_du_champ(c.champ)) == d ? 1 : 0;
    if (n != 1) return false;
  }
  return std::size(CONTROLES_DATES) == AUJOURDHUI;
}
static_assert(dates_toutes_controlees());

// The order of the dates, in the order the codes are raised: `anterieure`
// must not come after `posterieure`, and `code` is raised when it does, both
// dates being valid. Dates compare as text, YYYYMMDD (date_posterieure).
struct ControleOrdre {
  std::size_t anterieure;
  std::size_t posterieure;
  int code;
};
constexpr ControleOrdre CONTROLES_ORDRE[] = {
    {rang(DateRpss::entree), rang(DateRpss::debut_sequence),
     code_erreur::ENTREE_APRES_DEBUT_SEQUENCE},
    {rang(DateRpss::entree), rang(DateRpss::debut_sous_sequence),
     code_erreur::ENTREE_APRES_DEBUT_SOUS_SEQUENCE},
    {rang(DateRpss::entree), AUJOURDHUI, code_erreur::ENTREE_FUTURE},
    // An entry in 1984 or before is one that the end of 1984 comes after.
    {APRES_1984, rang(DateRpss::entree), code_erreur::ENTREE_AVANT_1985},
    {rang(DateRpss::debut_sequence), rang(DateRpss::debut_sous_sequence),
     code_erreur::DEBUT_SEQUENCE_APRES_DEBUT_SOUS_SEQUENCE},
    {rang(DateRpss::debut_sequence), rang(DateRpss::sortie),
     code_erreur::DEBUT_SEQUENCE_APRES_SORTIE},
    {rang(DateRpss::debut_sequence), rang(DateRpss::fin_sequence),
     code_erreur::DEBUT_SEQUENCE_APRES_FIN_SEQUENCE},
    {rang(DateRpss::debut_sequence), rang(DateRpss::fin_sous_sequence),
     code_erreur::DEBUT_SEQUENCE_APRES_FIN_SOUS_SEQUENCE},
    {rang(DateRpss::debut_sous_sequence), rang(DateRpss::sortie),
     code_erreur::DEBUT_SOUS_SEQUENCE_APRES_SORTIE},
    {rang(DateRpss::debut_sous_sequence), rang(DateRpss::fin_sequence),
     code_erreur::DEBUT_SOUS_SEQUENCE_APRES_FIN_SEQUENCE},
    {rang(DateRpss::debut_sous_sequence), rang(DateRpss::fin_sous_sequence),
     code_erreur::DEBUT_SOUS_SEQUENCE_APRES_FIN_SOUS_SEQUENCE},
    {rang(DateRpss::fin_sous_sequence), rang(DateRpss::sortie),
     code_erreur::FIN_SOUS_SEQUENCE_APRES_SORTIE},
    {rang(DateRpss::fin_sous_sequence), rang(DateRpss::fin_sequence),
     code_erreur::FIN_SOUS_SEQUENCE_APRES_FIN_SEQUENCE},
    {rang(DateRpss::sortie), AUJOURDHUI, code_erreur::SORTIE_FUTURE},
    {rang(DateRpss::fin_sequence), rang(DateRpss::sortie), code_erreur::FIN_SEQUENCE_APRES_SORTIE},
};

// Today's YYYYMMDD as a date text DDMMYYYY, so that it compares like the
// record's dates.
void aujourdhui_jjmmaaaa(char* date) {
  char aaaammjj[LONGUEUR_AUJOURDHUI];
  date_du_jour(aaaammjj);
  std::memcpy(date + champ_rpss::annee_de_date.position, aaaammjj, 4);
  std::memcpy(date + champ_rpss::mois_de_date.position, aaaammjj + 4, 2);
  std::memcpy(date + champ_rpss::jour_de_date.position, aaaammjj + 6, 2);
}

// The dates in an order such that each order control compares two of them,
// the one that must not come after first: when every date is valid and none
// comes after the next one, no order control raises its code.
constexpr std::size_t CHAINE_DATES[] = {
    APRES_1984,
    rang(DateRpss::entree),
    rang(DateRpss::debut_sequence),
    rang(DateRpss::debut_sous_sequence),
    rang(DateRpss::fin_sous_sequence),
    rang(DateRpss::fin_sequence),
    rang(DateRpss::sortie),
    AUJOURDHUI,
};
constexpr bool chaine_couvre_les_ordres() {
  auto place = [](std::size_t d) {
    for (std::size_t i = 0; i < std::size(CHAINE_DATES); ++i) {
      if (CHAINE_DATES[i] == d) return static_cast<int>(i);
    }
    return -1;
  };
  for (const ControleOrdre& c : CONTROLES_ORDRE) {
    if (place(c.anterieure) < 0 || place(c.anterieure) >= place(c.posterieure)) return false;
  }
  return true;
}
static_assert(chaine_couvre_les_ordres());
// The chain leaves out the birth date only, which no order control reads.
static_assert(std::size(CHAINE_DATES) + 1 == NB_DATES_CONTROLEES);

// Records a code that a control returned (0 is no code), after telling the
// observer, if any, the control's verdict.
void note(ListesErreurs& listes, TraceControles* trace, std::string_view nom, int code) {
  if (trace != nullptr) trace->controle(nom, code);
  if (code != 0) ajoute_erreur(listes, ERREUR_CONTROLE, code);
}

// Calls `f` with each rank 0 to N - 1 as a constant, in order: the entries of
// the table of controls that `f` reads then fold into the code, and the
// dates' numbers stay in registers.
template <std::size_t N, typename F>
void pour_chaque_rang(F&& f) {
  [&f]<std::size_t... K>(std::index_sequence<K...>) {
    (f(std::integral_constant<std::size_t, K>{}), ...);
  }
  (std::make_index_sequence<N>{});
}

// The controls of the fields other than the dates, in order. With an
// observer, the six dependence scores are each told even when all of them
// are admitted; without one, scores tested together and admitted have
// nothing to record.
void controle_champs(const char* enreg, ReferentielControle& referentiel, ListesErreurs& listes,
                     TraceControles* trace) {
  const VueRpss r(enreg);
  auto note = [&listes, trace](std::string_view nom, int code) {
    korvane::note(listes, trace, nom, code);
  };
  note("finess_juridique",
       finess_conforme(r.finess_juridique().data()) ? 0 : code_erreur::FINESS_JURIDIQUE);
  note("finess_etablissement",
       finess_conforme(r.finess_etablissement().data()) ? 0 : code_erreur::FINESS_ETABLISSEMENT);
  note("controle_sexe", sexe(enreg));

  // A digit (pattern "9" between the blanks, at least one character) that is
  // one of the modes.
  if (!MODES_ENTREE.contient(r.mode_entree()[0])) {
    note("mode_entree", code_erreur::MODE_ENTREE);
    if (trace != nullptr) trace->controle_non_fait("controle_mode_entree");
  } else {
    note("mode_entree", 0);
    note("controle_mode_entree", mode_entree(enreg));
  }

  if (MODES_SORTIE.contient(r.mode_sortie()[0])) {
    note("mode_sortie", 0);
    if (r.destination()[0] != ' ') note("controle_mode_sortie", mode_sortie(enreg));
  } else if (r.mode_sortie()[0] != ' ') {
    note("mode_sortie", code_erreur::MODE_SORTIE);
  } else {
    note("mode_sortie", r.destination()[0] != ' ' ? code_erreur::DESTINATION : 0);
  }

  // Pattern "99999" over the whole field.
  note("code_postal", que_des_chiffres(r.code_postal()) ? 0 : code_erreur::CODE_POSTAL);
  note("controle_indicateur", indicateur(enreg));
  note("controle_dp", dp(enreg, referentiel));
  note("controle_das", aucun_das(enreg) ? 0 : das(enreg, referentiel));
  if (trace != nullptr || !scores_admis(enreg)) dependances(enreg, listes, trace);
  // No further code, none to look up: the usual record.
  note("controle_codes_complementaires",
       que_des_blancs(r.codes_complementaires()) ? 0 : codes_complementaires(enreg, referentiel));
}

// The controls of the dates: each record date's own, the age, then the order
// controls. `cles` and `valides` are filled for the record's dates; today and
// the end of 1984 are there already.
void controle_dates(const DatesRpss& dates, Cles& cles, Validites& valides, ListesErreurs& listes,
                    TraceControles* trace) {
  bool toutes_valides = true;
  pour_chaque_rang<std::size(CONTROLES_DATES)>([&](auto k) {
    constexpr ControleDate c = CONTROLES_DATES[k];
    constexpr std::size_t r = rang(date_du_champ(c.champ));
    const DateDecodee& date = dates[date_du_champ(c.champ)];
    const bool valide = date.bien_formee_et_valide;
    toutes_valides = toutes_valides && valide;
    cles[r] = date.cle;
    valides[r] = valide;
    // A date without a code of its own has no verdict: its validity shows in
    // the order controls that it takes part in.
    if constexpr (c.code != 0) {
      const bool en_faute = !valide && !(c.absente_admise && date.blanche);
      note(listes, trace, NOMS_DATES[r], en_faute ? c.code : 0);
    }
  });

  if (valides[rang(DateRpss::naissance)]) {
    note(listes, trace, "controle_age",
         valides[rang(DateRpss::entree)] ? age(dates[DateRpss::naissance], dates[DateRpss::entree])
                                         : 0);
  } else if (trace != nullptr) {
    trace->controle_non_fait("controle_age");
  }

  // Every date valid and the chain in order: no order control raises
  // anything. An observer is told every order control, so it takes the
  // controls one by one whatever the chain.
  bool en_ordre = trace == nullptr && toutes_valides;
  pour_chaque_rang<std::size(CHAINE_DATES) - 1>(
      [&](auto i) { en_ordre &= cles[CHAINE_DATES[i]] <= cles[CHAINE_DATES[i + 1]]; });
  if (en_ordre) return;
  for (const ControleOrdre& c : CONTROLES_ORDRE) {
    const bool fait = valides[c.anterieure] && valides[c.posterieure];
    const bool en_faute = fait && cles[c.anterieure] > cles[c.posterieure];
    if (trace != nullptr) {
      trace->ordre_dates(NOMS_DATES[c.anterieure], NOMS_DATES[c.posterieure], en_faute ? c.code : 0,
                         fait);
    }
    if (en_faute) ajoute_erreur(listes, ERREUR_CONTROLE, c.code);
  }
}

}  // namespace

void controle_rpss(const char* enreg, const DatesRpss& dates, ReferentielControle& referentiel,
                   ListesErreurs& listes, TraceControles* trace) {
  const VueRpss r(enreg);
  // Absent when blank (the pattern of digits is not what this control asks).
  note(listes, trace, "num_sejour",
       que_des_blancs(r.num_sejour()) ? code_erreur::NUM_SEJOUR_ABSENT : 0);

  char aujourdhui[LONGUEUR_DATE];
  aujourdhui_jjmmaaaa(aujourdhui);
  Cles cles;
  Validites valides;
  cles[AUJOURDHUI] = cle_chronologique(aujourdhui);
  cles[APRES_1984] = cle_chronologique(DATE_APRES_1984.data());
  valides[AUJOURDHUI] = valides[APRES_1984] = true;
  controle_dates(dates, cles, valides, listes, trace);
  controle_champs(enreg, referentiel, listes, trace);
}

void controle_rpss(const char* enreg, ReferentielControle& referentiel, ListesErreurs& listes,
                   TraceControles* trace) {
  if (enreg == nullptr) return;
  controle_rpss(enreg, DatesRpss(enreg), referentiel, listes, trace);
}

}  // namespace korvane

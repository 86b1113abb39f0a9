#include "rpss/controles.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

#include "plateforme/plateforme.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::string_view MOTIF_NUM_SEJOUR = "99999999999999999999";
constexpr std::string_view MOTIF_FINESS = "9A9999999";
constexpr std::string_view MOTIF_CHIFFRE = "9";
constexpr std::string_view MOTIF_CODE_POSTAL = "99999";
constexpr int LONGUEUR_CODE_POSTAL = 5;
constexpr std::string_view MOTIF_DIAGNOSTIC = "X99++Z";
constexpr int LONGUEUR_MIN_DIAGNOSTIC = 3;
constexpr std::size_t LONGUEUR_DIAGNOSTIC_CONTROLEE = 6;
constexpr std::string_view LISTE_UN_DEUX = "12";
// Sorts after every date of 1984 and before every date of 1985 when dates
// compare as text (day and month "99").
constexpr std::string_view DATE_APRES_1984 = "99991984";
constexpr int ECART_MAX_ANNEES = 120;
constexpr std::size_t LONGUEUR_AUJOURDHUI = 9;

bool un_caractere_parmi(std::string_view c, std::string_view admis) {
  return admis.find(c[0]) != std::string_view::npos;
}

// Pattern test of the first 6 characters of a diagnosis.
bool diagnostic_bien_forme(std::string_view diagnostic) {
  return controle_format(diagnostic.data(), MOTIF_DIAGNOSTIC, MODE_CHAMP_ENTIER,
                         LONGUEUR_MIN_DIAGNOSTIC) == FORMAT_CONFORME;
}

bool diagnostic_absent(std::string_view diagnostic) {
  return que_des_blancs(diagnostic.substr(0, LONGUEUR_DIAGNOSTIC_CONTROLEE));
}

}  // namespace

int controle_age(const char* enreg, bool date_entree_invalide) {
  if (date_entree_invalide) return 0;
  const VueRpss r(enreg);
  if (date_posterieure(r.date_naissance().data(), r.date_entree().data())) {
    return code_erreur::AGE_INCOHERENT;
  }
  int j = 0, m = 0, annee_naissance = 0, annee_entree = 0;
  decoupe_date(r.date_naissance().data(), &j, &m, &annee_naissance);
  decoupe_date(r.date_entree().data(), &j, &m, &annee_entree);
  if (annee_entree - annee_naissance > ECART_MAX_ANNEES) return code_erreur::AGE_INCOHERENT;
  return 0;
}

namespace {
bool un_ou_deux(std::string_view c) {
  return controle_format(c.data(), MOTIF_CHIFFRE, MODE_CHAMP_ENTIER, 1) == FORMAT_CONFORME &&
         code_dans_liste(c.data(), LISTE_UN_DEUX, 1);
}
}  // namespace

int controle_sexe(const char* enreg) {
  return un_ou_deux(VueRpss(enreg).sexe()) ? 0 : code_erreur::SEXE;
}

int controle_indicateur(const char* enreg) {
  return un_ou_deux(VueRpss(enreg).indicateur_1_2()) ? 0 : code_erreur::INDICATEUR_1_2;
}

int controle_mode_entree(const char* enreg) {
  const VueRpss r(enreg);
  const bool admis = un_caractere_parmi(r.mode_entree(), "67")
                         ? un_caractere_parmi(r.provenance(), "12346")
                         : un_caractere_parmi(r.provenance(), " 78");
  return admis ? 0 : code_erreur::PROVENANCE;
}

int controle_mode_sortie(const char* enreg) {
  const VueRpss r(enreg);
  std::string_view admis;
  switch (r.mode_sortie()[0]) {
    case '6':
    case '7':
      admis = " 12346";
      break;
    case '8':
      admis = " 78";
      break;
    default:
      admis = " ";
      break;
  }
  return un_caractere_parmi(r.destination(), admis) ? 0 : code_erreur::DESTINATION;
}

int controle_dp(const char* enreg, ReferentielControle& referentiel) {
  const std::string_view dp = VueRpss(enreg).dp();
  if (diagnostic_absent(dp)) return code_erreur::DP;
  if (!diagnostic_bien_forme(dp)) return code_erreur::DP;
  if (referentiel.diagnostic_connu(dp.data()) == 0) return code_erreur::DP;
  return 0;
}

int controle_das(const char* enreg, ReferentielControle& referentiel) {
  const VueRpss r(enreg);
  for (std::size_t k = 0; k < NB_DAS; ++k) {
    const std::string_view das = r.das(k);
    if (diagnostic_absent(das)) continue;
    if (!diagnostic_bien_forme(das) || referentiel.diagnostic_connu(das.data()) == 0) {
      return code_erreur::DAS;
    }
  }
  return 0;
}

int controle_codes_complementaires(const char* enreg, ReferentielControle& referentiel) {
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

void controle_dependances(const char* enreg, ListesErreurs& listes, TraceControles* trace) {
  static constexpr std::string_view NOMS[NB_DEPENDANCES] = {"dependances (1)", "dependances (2)",
                                                            "dependances (3)", "dependances (4)",
                                                            "dependances (5)", "dependances (6)"};
  const VueRpss r(enreg);
  for (std::size_t k = 0; k < NB_DEPENDANCES; ++k) {
    const bool admis = un_caractere_parmi(r.dependance(k), "1234");
    const int code = code_erreur::PREMIERE_DEPENDANCE + static_cast<int>(k);
    if (trace != nullptr) trace->controle(NOMS[k], admis ? 0 : code);
    if (!admis) ajoute_erreur(listes, ERREUR_CONTROLE, code);
  }
}

namespace {

// The dates of a record that the controls compare, and two fixed ones.
enum class DateControlee {
  naissance,
  entree,
  sortie,
  debut_sequence,
  fin_sequence,
  debut_sous_sequence,
  fin_sous_sequence,
  aujourdhui,
  apres_1984,  // after every date of 1984, before every date of 1985
  nombre
};
using Dates = std::array<std::string_view, static_cast<std::size_t>(DateControlee::nombre)>;
using Validites = std::array<bool, static_cast<std::size_t>(DateControlee::nombre)>;

constexpr std::size_t rang(DateControlee d) {
  return static_cast<std::size_t>(d);
}

// The control of each record date, in order: the code of a date that is not
// well formed and valid, 0 for a date without a code of its own; an absent
// date raises nothing when `absente_admise`.
struct ControleDate {
  DateControlee date;
  Champ champ;
  int code;
  bool absente_admise;
};
constexpr ControleDate CONTROLES_DATES[] = {
    {DateControlee::naissance, champ_rpss::date_naissance, code_erreur::DATE_NAISSANCE, false},
    {DateControlee::entree, champ_rpss::date_entree, code_erreur::DATE_ENTREE, false},
    {DateControlee::debut_sequence, champ_rpss::date_debut_sequence,
     code_erreur::DATE_DEBUT_SEQUENCE, false},
    {DateControlee::debut_sous_sequence, champ_rpss::date_debut_sous_sequence,
     code_erreur::DATE_DEBUT_SOUS_SEQUENCE, false},
    {DateControlee::fin_sous_sequence, champ_rpss::date_fin_sous_sequence,
     code_erreur::DATE_FIN_SOUS_SEQUENCE, false},
    {DateControlee::sortie, champ_rpss::date_sortie, code_erreur::DATE_SORTIE, true},
    {DateControlee::fin_sequence, champ_rpss::date_fin_sequence, 0, true},
};

// The names of the dates, as the trace tells them.
constexpr std::string_view NOMS_DATES[] = {
    "date_naissance",         "date_entree",       "date_sortie",
    "date_debut_sequence",    "date_fin_sequence", "date_debut_sous_sequence",
    "date_fin_sous_sequence", "aujourd'hui",       "fin de 1984",
};
static_assert(std::size(NOMS_DATES) == static_cast<std::size_t>(DateControlee::nombre));

// Every record date has its control, once.
constexpr bool dates_toutes_controlees() {
  for (std::size_t d = 0; d < rang(DateControlee::aujourdhui); ++d) {
    int n = 0;
    for (const ControleDate& c : CONTROLES_DATES) n += rang(c.date) == d ? 1 : 0;
    if (n != 1) return false;
  }
  return std::size(CONTROLES_DATES) == rang(DateControlee::aujourdhui);
}
static_assert(dates_toutes_controlees());

// The order of the dates, in the order the codes are raised: `anterieure`
// must not come after `posterieure`, and `code` is raised when it does, both
// dates being valid. Dates compare as text, YYYYMMDD (date_posterieure).
struct ControleOrdre {
  DateControlee anterieure;
  DateControlee posterieure;
  int code;
};
constexpr ControleOrdre CONTROLES_ORDRE[] = {
    {DateControlee::entree, DateControlee::debut_sequence,
     code_erreur::ENTREE_APRES_DEBUT_SEQUENCE},
    {DateControlee::entree, DateControlee::debut_sous_sequence,
     code_erreur::ENTREE_APRES_DEBUT_SOUS_SEQUENCE},
    {DateControlee::entree, DateControlee::aujourdhui, code_erreur::ENTREE_FUTURE},
    // An entry in 1984 or before is one that the end of 1984 comes after.
    {DateControlee::apres_1984, DateControlee::entree, code_erreur::ENTREE_AVANT_1985},
    {DateControlee::debut_sequence, DateControlee::debut_sous_sequence,
     code_erreur::DEBUT_SEQUENCE_APRES_DEBUT_SOUS_SEQUENCE},
    {DateControlee::debut_sequence, DateControlee::sortie,
     code_erreur::DEBUT_SEQUENCE_APRES_SORTIE},
    {DateControlee::debut_sequence, DateControlee::fin_sequence,
     code_erreur::DEBUT_SEQUENCE_APRES_FIN_SEQUENCE},
    {DateControlee::debut_sequence, DateControlee::fin_sous_sequence,
     code_erreur::DEBUT_SEQUENCE_APRES_FIN_SOUS_SEQUENCE},
    {DateControlee::debut_sous_sequence, DateControlee::sortie,
     code_erreur::DEBUT_SOUS_SEQUENCE_APRES_SORTIE},
    {DateControlee::debut_sous_sequence, DateControlee::fin_sequence,
     code_erreur::DEBUT_SOUS_SEQUENCE_APRES_FIN_SEQUENCE},
    {DateControlee::debut_sous_sequence, DateControlee::fin_sous_sequence,
     code_erreur::DEBUT_SOUS_SEQUENCE_APRES_FIN_SOUS_SEQUENCE},
    {DateControlee::fin_sous_sequence, DateControlee::sortie,
     code_erreur::FIN_SOUS_SEQUENCE_APRES_SORTIE},
    {DateControlee::fin_sous_sequence, DateControlee::fin_sequence,
     code_erreur::FIN_SOUS_SEQUENCE_APRES_FIN_SEQUENCE},
    {DateControlee::sortie, DateControlee::aujourdhui, code_erreur::SORTIE_FUTURE},
    {DateControlee::fin_sequence, DateControlee::sortie, code_erreur::FIN_SEQUENCE_APRES_SORTIE},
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

// Records a code that a control returned (0 is no code), after telling the
// observer, if any, the control's verdict.
void note(ListesErreurs& listes, TraceControles* trace, std::string_view nom, int code) {
  if (trace != nullptr) trace->controle(nom, code);
  if (code != 0) ajoute_erreur(listes, ERREUR_CONTROLE, code);
}

// The controls of the fields other than the dates, in order.
void controle_champs(const char* enreg, ReferentielControle& referentiel, ListesErreurs& listes,
                     TraceControles* trace) {
  const VueRpss r(enreg);
  auto note = [&listes, trace](std::string_view nom, int code) {
    korvane::note(listes, trace, nom, code);
  };
  auto finess_conforme = [](std::string_view finess) {
    return controle_format(finess.data(), MOTIF_FINESS, MODE_CHAMP_ENTIER,
                           static_cast<int>(LONGUEUR_FINESS)) == FORMAT_CONFORME;
  };
  note("finess_juridique",
       finess_conforme(r.finess_juridique()) ? 0 : code_erreur::FINESS_JURIDIQUE);
  note("finess_etablissement",
       finess_conforme(r.finess_etablissement()) ? 0 : code_erreur::FINESS_ETABLISSEMENT);
  note("controle_sexe", controle_sexe(enreg));

  if (controle_format(r.mode_entree().data(), MOTIF_CHIFFRE, MODE_SANS_BLANCS, 1) !=
          FORMAT_CONFORME ||
      !un_caractere_parmi(r.mode_entree(), "678")) {
    note("mode_entree", code_erreur::MODE_ENTREE);
    if (trace != nullptr) trace->controle_non_fait("controle_mode_entree");
  } else {
    note("mode_entree", 0);
    note("controle_mode_entree", controle_mode_entree(enreg));
  }

  if (un_caractere_parmi(r.mode_sortie(), "6789")) {
    note("mode_sortie", 0);
    if (r.destination()[0] != ' ') note("controle_mode_sortie", controle_mode_sortie(enreg));
  } else if (r.mode_sortie()[0] != ' ') {
    note("mode_sortie", code_erreur::MODE_SORTIE);
  } else {
    note("mode_sortie", r.destination()[0] != ' ' ? code_erreur::DESTINATION : 0);
  }

  note("code_postal", controle_format(r.code_postal().data(), MOTIF_CODE_POSTAL, MODE_CHAMP_ENTIER,
                                      LONGUEUR_CODE_POSTAL) != FORMAT_CONFORME
                          ? code_erreur::CODE_POSTAL
                          : 0);
  note("controle_indicateur", controle_indicateur(enreg));
  note("controle_dp", controle_dp(enreg, referentiel));
  note("controle_das", controle_das(enreg, referentiel));
  controle_dependances(enreg, listes, trace);
  note("controle_codes_complementaires", controle_codes_complementaires(enreg, referentiel));
}

}  // namespace

void controle_rpss(const char* enreg, ReferentielControle& referentiel, ListesErreurs& listes,
                   TraceControles* trace) {
  if (enreg == nullptr) return;
  const VueRpss r(enreg);
  note(listes, trace, "num_sejour",
       controle_format(r.num_sejour().data(), MOTIF_NUM_SEJOUR, MODE_SANS_BLANCS_GAUCHE, 0) ==
               FORMAT_VIDE
           ? code_erreur::NUM_SEJOUR_ABSENT
           : 0);

  char aujourdhui[LONGUEUR_DATE];
  aujourdhui_jjmmaaaa(aujourdhui);
  Dates dates{};
  Validites valides{};
  dates[rang(DateControlee::aujourdhui)] = {aujourdhui, LONGUEUR_DATE};
  dates[rang(DateControlee::apres_1984)] = DATE_APRES_1984;
  valides[rang(DateControlee::aujourdhui)] = valides[rang(DateControlee::apres_1984)] = true;
  for (const ControleDate& c : CONTROLES_DATES) {
    const std::string_view date = r.champ(c.champ);
    dates[rang(c.date)] = date;
    valides[rang(c.date)] = date_bien_formee_et_valide(date.data());
    const bool en_faute = !valides[rang(c.date)] && !(c.absente_admise && que_des_blancs(date));
    // A date without a code of its own has no verdict: its validity shows in
    // the order controls that it takes part in.
    if (c.code != 0) note(listes, trace, NOMS_DATES[rang(c.date)], en_faute ? c.code : 0);
  }

  if (valides[rang(DateControlee::naissance)]) {
    note(listes, trace, "controle_age", controle_age(enreg, !valides[rang(DateControlee::entree)]));
  } else if (trace != nullptr) {
    trace->controle_non_fait("controle_age");
  }
  for (const ControleOrdre& c : CONTROLES_ORDRE) {
    const bool fait = valides[rang(c.anterieure)] && valides[rang(c.posterieure)];
    const bool en_faute = fait && date_posterieure(dates[rang(c.anterieure)].data(),
                                                   dates[rang(c.posterieure)].data());
    if (trace != nullptr) {
      trace->ordre_dates(NOMS_DATES[rang(c.anterieure)], NOMS_DATES[rang(c.posterieure)],
                         en_faute ? c.code : 0, fait);
    }
    if (en_faute) ajoute_erreur(listes, ERREUR_CONTROLE, c.code);
  }
  controle_champs(enreg, referentiel, listes, trace);
}

}  // namespace korvane

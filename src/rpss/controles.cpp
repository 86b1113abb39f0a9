#include "rpss/controles.h"

#include <string_view>

#include "plateforme/plateforme.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::string_view MOTIF_NUM_SEJOUR = "99999999999999999999";
constexpr std::string_view MOTIF_FINESS = "9A9999999";
constexpr int LONGUEUR_FINESS = 9;
constexpr std::string_view MOTIF_CHIFFRE = "9";
constexpr std::string_view MOTIF_CODE_POSTAL = "99999";
constexpr int LONGUEUR_CODE_POSTAL = 5;
constexpr std::string_view MOTIF_DIAGNOSTIC = "X99++Z";
constexpr int LONGUEUR_MIN_DIAGNOSTIC = 3;
constexpr std::size_t LONGUEUR_DIAGNOSTIC_CONTROLEE = 6;
constexpr std::string_view LISTE_UN_DEUX = "12";
constexpr std::string_view ANNEE_LIMITE_ENTREE = "1984";
constexpr int ECART_MAX_ANNEES = 120;
constexpr std::size_t LONGUEUR_AUJOURDHUI = 9;

// A date of the record in YYYYMMDD order, for the comparison with today.
std::string_view remet_en_ordre(std::string_view date, char* tampon) {
  const std::string_view annee = date.substr(champ_rpss::annee_de_date.position, 4);
  const std::string_view mois = date.substr(champ_rpss::mois_de_date.position, 2);
  const std::string_view jour = date.substr(champ_rpss::jour_de_date.position, 2);
  std::size_t i = 0;
  for (std::string_view p : {annee, mois, jour}) {
    for (char c : p) tampon[i++] = c;
  }
  return {tampon, LONGUEUR_DATE};
}

bool apres_aujourdhui(std::string_view date, const char* aujourdhui) {
  char tampon[LONGUEUR_DATE];
  const std::string_view aaaammjj = remet_en_ordre(date, tampon);
  for (std::size_t i = 0; i < LONGUEUR_DATE; ++i) {
    const auto a = static_cast<unsigned char>(aaaammjj[i]);
    const auto b = static_cast<unsigned char>(aujourdhui[i]);
    if (a != b) return a > b;
  }
  return false;
}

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

int controle_entree_future(const char* enreg, const char* aujourdhui_aaaammjj) {
  return apres_aujourdhui(VueRpss(enreg).date_entree(), aujourdhui_aaaammjj)
             ? code_erreur::ENTREE_FUTURE
             : 0;
}

int controle_sortie_future(const char* enreg, const char* aujourdhui_aaaammjj) {
  return apres_aujourdhui(VueRpss(enreg).date_sortie(), aujourdhui_aaaammjj)
             ? code_erreur::SORTIE_FUTURE
             : 0;
}

namespace {
bool un_ou_deux(std::string_view c) {
  return controle_format(c.data(), MOTIF_CHIFFRE, MODE_CHAMP_ENTIER, 1) == FORMAT_CONFORME &&
         code_dans_liste(c.data(), LISTE_UN_DEUX, 1) == 1;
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

void controle_rpss(const char* enreg, ReferentielControle& referentiel, ListesErreurs& listes,
                   TraceControles* trace) {
  if (enreg == nullptr) return;
  const VueRpss r(enreg);
  // A control's verdict (0 when passed), told to the observer and recorded.
  auto note = [&listes, trace](std::string_view nom, int code) {
    if (trace != nullptr) trace->controle(nom, code);
    if (code != 0) ajoute_erreur(listes, ERREUR_CONTROLE, code);
  };
  auto non_fait = [trace](std::string_view nom) {
    if (trace != nullptr) trace->controle_non_fait(nom);
  };

  char aujourdhui[LONGUEUR_AUJOURDHUI];
  date_du_jour(aujourdhui);

  note("num_sejour", controle_format(r.num_sejour().data(), MOTIF_NUM_SEJOUR,
                                     MODE_SANS_BLANCS_GAUCHE, 0) == FORMAT_VIDE
                         ? code_erreur::NUM_SEJOUR_ABSENT
                         : 0);

  auto controle_date = [&](std::string_view nom, std::string_view date, int code) {
    const bool valide = date_bien_formee_et_valide(date.data());
    note(nom, valide ? 0 : code);
    return valide;
  };
  const bool naissance =
      controle_date("date_naissance", r.date_naissance(), code_erreur::DATE_NAISSANCE);
  const bool entree = controle_date("date_entree", r.date_entree(), code_erreur::DATE_ENTREE);
  const bool debut_seq = controle_date("date_debut_sequence", r.date_debut_sequence(),
                                       code_erreur::DATE_DEBUT_SEQUENCE);
  const bool debut_ss = controle_date("date_debut_sous_sequence", r.date_debut_sous_sequence(),
                                      code_erreur::DATE_DEBUT_SOUS_SEQUENCE);
  const bool fin_ss = controle_date("date_fin_sous_sequence", r.date_fin_sous_sequence(),
                                    code_erreur::DATE_FIN_SOUS_SEQUENCE);
  const bool sortie = date_bien_formee_et_valide(r.date_sortie().data());
  note("date_sortie", !sortie && !que_des_blancs(r.date_sortie()) ? code_erreur::DATE_SORTIE : 0);
  const bool fin_seq = date_bien_formee_et_valide(r.date_fin_sequence().data());

  // Date order: each row only between valid dates.
  struct Date {
    std::string_view nom;
    std::string_view valeur;
    bool valide;
  };
  const Date d_entree{"date_entree", r.date_entree(), entree};
  const Date d_debut_seq{"date_debut_sequence", r.date_debut_sequence(), debut_seq};
  const Date d_debut_ss{"date_debut_sous_sequence", r.date_debut_sous_sequence(), debut_ss};
  const Date d_fin_ss{"date_fin_sous_sequence", r.date_fin_sous_sequence(), fin_ss};
  const Date d_sortie{"date_sortie", r.date_sortie(), sortie};
  const Date d_fin_seq{"date_fin_sequence", r.date_fin_sequence(), fin_seq};
  auto ordre = [&listes, trace](const Date& a, const Date& b, int code) {
    const bool fait = a.valide && b.valide;
    const int trouve = fait && date_posterieure(a.valeur.data(), b.valeur.data()) == 1 ? code : 0;
    if (trace != nullptr) trace->ordre_dates(a.nom, b.nom, trouve, fait);
    if (trouve != 0) ajoute_erreur(listes, ERREUR_CONTROLE, trouve);
  };
  if (naissance) {
    note("controle_age", controle_age(enreg, !entree));
  } else {
    non_fait("controle_age");
  }
  ordre(d_entree, d_debut_seq, code_erreur::ENTREE_APRES_DEBUT_SEQUENCE);
  ordre(d_entree, d_debut_ss, code_erreur::ENTREE_APRES_DEBUT_SOUS_SEQUENCE);
  if (entree) {
    note("controle_entree_future", controle_entree_future(enreg, aujourdhui));
    note("date_entree après 1984",
         r.date_entree().substr(champ_rpss::annee_de_date.position, 4) <= ANNEE_LIMITE_ENTREE
             ? code_erreur::ENTREE_AVANT_1985
             : 0);
  } else {
    non_fait("controle_entree_future");
    non_fait("date_entree après 1984");
  }
  ordre(d_debut_seq, d_debut_ss, code_erreur::DEBUT_SEQUENCE_APRES_DEBUT_SOUS_SEQUENCE);
  ordre(d_debut_seq, d_sortie, code_erreur::DEBUT_SEQUENCE_APRES_SORTIE);
  ordre(d_debut_seq, d_fin_seq, code_erreur::DEBUT_SEQUENCE_APRES_FIN_SEQUENCE);
  ordre(d_debut_seq, d_fin_ss, code_erreur::DEBUT_SEQUENCE_APRES_FIN_SOUS_SEQUENCE);
  ordre(d_debut_ss, d_sortie, code_erreur::DEBUT_SOUS_SEQUENCE_APRES_SORTIE);
  ordre(d_debut_ss, d_fin_seq, code_erreur::DEBUT_SOUS_SEQUENCE_APRES_FIN_SEQUENCE);
  ordre(d_debut_ss, d_fin_ss, code_erreur::DEBUT_SOUS_SEQUENCE_APRES_FIN_SOUS_SEQUENCE);
  ordre(d_fin_ss, d_sortie, code_erreur::FIN_SOUS_SEQUENCE_APRES_SORTIE);
  ordre(d_fin_ss, d_fin_seq, code_erreur::FIN_SOUS_SEQUENCE_APRES_FIN_SEQUENCE);
  if (sortie) {
    note("controle_sortie_future", controle_sortie_future(enreg, aujourdhui));
  } else {
    non_fait("controle_sortie_future");
  }
  ordre(d_fin_seq, d_sortie, code_erreur::FIN_SEQUENCE_APRES_SORTIE);

  note("finess_juridique", controle_format(r.finess_juridique().data(), MOTIF_FINESS,
                                           MODE_CHAMP_ENTIER, LONGUEUR_FINESS) != FORMAT_CONFORME
                               ? code_erreur::FINESS_JURIDIQUE
                               : 0);
  note("finess_etablissement",
       controle_format(r.finess_etablissement().data(), MOTIF_FINESS, MODE_CHAMP_ENTIER,
                       LONGUEUR_FINESS) != FORMAT_CONFORME
           ? code_erreur::FINESS_ETABLISSEMENT
           : 0);
  note("controle_sexe", controle_sexe(enreg));

  if (controle_format(r.mode_entree().data(), MOTIF_CHIFFRE, MODE_SANS_BLANCS, 1) !=
          FORMAT_CONFORME ||
      !un_caractere_parmi(r.mode_entree(), "678")) {
    note("mode_entree", code_erreur::MODE_ENTREE);
    non_fait("controle_mode_entree");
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

}  // namespace korvane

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

void controle_dependances(const char* enreg, ListesErreurs& listes) {
  const VueRpss r(enreg);
  for (std::size_t k = 0; k < NB_DEPENDANCES; ++k) {
    if (!un_caractere_parmi(r.dependance(k), "1234")) {
      ajoute_erreur(listes, ERREUR_CONTROLE,
                    code_erreur::PREMIERE_DEPENDANCE + static_cast<int>(k));
    }
  }
}

void controle_rpss(const char* enreg, ReferentielControle& referentiel, ListesErreurs& listes) {
  if (enreg == nullptr) return;
  const VueRpss r(enreg);
  auto note = [&listes](int code) {
    if (code != 0) ajoute_erreur(listes, ERREUR_CONTROLE, code);
  };

  char aujourdhui[LONGUEUR_AUJOURDHUI];
  date_du_jour(aujourdhui);

  if (controle_format(r.num_sejour().data(), MOTIF_NUM_SEJOUR, MODE_SANS_BLANCS_GAUCHE, 0) ==
      FORMAT_VIDE) {
    note(code_erreur::NUM_SEJOUR_ABSENT);
  }

  auto controle_date = [&](std::string_view date, int code) {
    const bool valide = date_bien_formee_et_valide(date.data());
    if (!valide) note(code);
    return valide;
  };
  const bool naissance = controle_date(r.date_naissance(), code_erreur::DATE_NAISSANCE);
  const bool entree = controle_date(r.date_entree(), code_erreur::DATE_ENTREE);
  const bool debut_seq = controle_date(r.date_debut_sequence(), code_erreur::DATE_DEBUT_SEQUENCE);
  const bool debut_ss =
      controle_date(r.date_debut_sous_sequence(), code_erreur::DATE_DEBUT_SOUS_SEQUENCE);
  const bool fin_ss =
      controle_date(r.date_fin_sous_sequence(), code_erreur::DATE_FIN_SOUS_SEQUENCE);
  const bool sortie = date_bien_formee_et_valide(r.date_sortie().data());
  if (!sortie && !que_des_blancs(r.date_sortie())) note(code_erreur::DATE_SORTIE);
  const bool fin_seq = date_bien_formee_et_valide(r.date_fin_sequence().data());

  // Date order: each row only between valid dates.
  auto apres = [](std::string_view a, std::string_view b) {
    return date_posterieure(a.data(), b.data()) == 1;
  };
  if (naissance) note(controle_age(enreg, !entree));
  if (entree) {
    if (debut_seq && apres(r.date_entree(), r.date_debut_sequence())) {
      note(code_erreur::ENTREE_APRES_DEBUT_SEQUENCE);
    }
    if (debut_ss && apres(r.date_entree(), r.date_debut_sous_sequence())) {
      note(code_erreur::ENTREE_APRES_DEBUT_SOUS_SEQUENCE);
    }
    note(controle_entree_future(enreg, aujourdhui));
    if (r.date_entree().substr(champ_rpss::annee_de_date.position, 4) <= ANNEE_LIMITE_ENTREE) {
      note(code_erreur::ENTREE_AVANT_1985);
    }
  }
  if (debut_seq) {
    if (debut_ss && apres(r.date_debut_sequence(), r.date_debut_sous_sequence())) {
      note(code_erreur::DEBUT_SEQUENCE_APRES_DEBUT_SOUS_SEQUENCE);
    }
    if (sortie && apres(r.date_debut_sequence(), r.date_sortie())) {
      note(code_erreur::DEBUT_SEQUENCE_APRES_SORTIE);
    }
    if (fin_seq && apres(r.date_debut_sequence(), r.date_fin_sequence())) {
      note(code_erreur::DEBUT_SEQUENCE_APRES_FIN_SEQUENCE);
    }
    if (fin_ss && apres(r.date_debut_sequence(), r.date_fin_sous_sequence())) {
      note(code_erreur::DEBUT_SEQUENCE_APRES_FIN_SOUS_SEQUENCE);
    }
  }
  if (debut_ss) {
    if (sortie && apres(r.date_debut_sous_sequence(), r.date_sortie())) {
      note(code_erreur::DEBUT_SOUS_SEQUENCE_APRES_SORTIE);
    }
    if (fin_seq && apres(r.date_debut_sous_sequence(), r.date_fin_sequence())) {
      note(code_erreur::DEBUT_SOUS_SEQUENCE_APRES_FIN_SEQUENCE);
    }
    if (fin_ss && apres(r.date_debut_sous_sequence(), r.date_fin_sous_sequence())) {
      note(code_erreur::DEBUT_SOUS_SEQUENCE_APRES_FIN_SOUS_SEQUENCE);
    }
  }
  if (fin_ss) {
    if (sortie && apres(r.date_fin_sous_sequence(), r.date_sortie())) {
      note(code_erreur::FIN_SOUS_SEQUENCE_APRES_SORTIE);
    }
    if (fin_seq && apres(r.date_fin_sous_sequence(), r.date_fin_sequence())) {
      note(code_erreur::FIN_SOUS_SEQUENCE_APRES_FIN_SEQUENCE);
    }
  }
  if (sortie) note(controle_sortie_future(enreg, aujourdhui));
  if (fin_seq && sortie && apres(r.date_fin_sequence(), r.date_sortie())) {
    note(code_erreur::FIN_SEQUENCE_APRES_SORTIE);
  }

  if (controle_format(r.finess_juridique().data(), MOTIF_FINESS, MODE_CHAMP_ENTIER,
                      LONGUEUR_FINESS) != FORMAT_CONFORME) {
    note(code_erreur::FINESS_JURIDIQUE);
  }
  if (controle_format(r.finess_etablissement().data(), MOTIF_FINESS, MODE_CHAMP_ENTIER,
                      LONGUEUR_FINESS) != FORMAT_CONFORME) {
    note(code_erreur::FINESS_ETABLISSEMENT);
  }
  note(controle_sexe(enreg));

  if (controle_format(r.mode_entree().data(), MOTIF_CHIFFRE, MODE_SANS_BLANCS, 1) !=
          FORMAT_CONFORME ||
      !un_caractere_parmi(r.mode_entree(), "678")) {
    note(code_erreur::MODE_ENTREE);
  } else {
    note(controle_mode_entree(enreg));
  }

  if (un_caractere_parmi(r.mode_sortie(), "6789")) {
    if (r.destination()[0] != ' ') note(controle_mode_sortie(enreg));
  } else if (r.mode_sortie()[0] != ' ') {
    note(code_erreur::MODE_SORTIE);
  } else if (r.destination()[0] != ' ') {
    note(code_erreur::DESTINATION);
  }

  if (controle_format(r.code_postal().data(), MOTIF_CODE_POSTAL, MODE_CHAMP_ENTIER,
                      LONGUEUR_CODE_POSTAL) != FORMAT_CONFORME) {
    note(code_erreur::CODE_POSTAL);
  }
  note(controle_indicateur(enreg));
  note(controle_dp(enreg, referentiel));
  note(controle_das(enreg, referentiel));
  controle_dependances(enreg, listes);
  note(controle_codes_complementaires(enreg, referentiel));
}

}  // namespace korvane

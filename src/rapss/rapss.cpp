#include "rapss/rapss.h"

#include <algorithm>

#include "rapss/code_geo.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/erreurs.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::string_view FORMAT_RAPSS = "H22";
constexpr std::string_view BLANC_3 = "   ";
constexpr std::string_view REMPLISSAGE = "         ";  // 9 blanks
constexpr std::string_view SUFFIXE_INCONNU = "999";
constexpr std::string_view ZONE_HORS_PERIODE = "99";
constexpr std::string_view CODE_RETOUR_HORS_PERIODE = "027";
constexpr std::string_view DATE_VERSION_03 = "01032007";
constexpr std::string_view VERSION_02 = "02";
constexpr std::string_view VERSION_03 = "03";
constexpr int JOURS_PAR_AN = 365;
constexpr std::size_t LONGUEUR_DIAGNOSTIC_RAPSS = 6;

// Writes a number as "%0<largeur>d", keeping its first `largeur` characters.
void ajoute_nombre(std::string& ligne, std::size_t largeur, long long valeur) {
  ligne += texte_nombre(largeur, valeur).substr(0, largeur);
}

// A day count, or three blanks.
void ajoute_compte(std::string& ligne, bool blanc, int valeur) {
  if (blanc) {
    ligne += BLANC_3;
  } else {
    ajoute_nombre(ligne, 3, valeur);
  }
}

// The first 6 characters of a diagnosis; a '+' in sixth position and the run
// of '+' just before it become blanks.
void ajoute_diagnostic(std::string& ligne, std::string_view diagnostic) {
  std::string six(diagnostic.substr(0, LONGUEUR_DIAGNOSTIC_RAPSS));
  if (six.back() == '+') {
    for (std::size_t i = six.size(); i > 0 && six[i - 1] == '+'; --i) six[i - 1] = ' ';
  }
  ligne += six;
}

bool date_fin_sequence_valide(std::string_view date) {
  return date_valide(date.data()) == 0;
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

std::string construit_ligne_rapss(const ContexteRapss& contexte, const char* ligne,
                                  int num_sequentiel, TraceRapss* trace) {
  const VueRpss r(contexte.enreg_courant);
  const VueRpss lue(ligne);
  const ResultatGroupage& resultat = contexte.resultat;
  auto erreur = [&resultat](int code) { return erreur_presente(resultat, code) == 1; };

  std::string l;
  l.reserve(LONGUEUR_FIXE_RAPSS + 64 + 5 * NB_MAX_ZONES);
  l += r.finess_juridique();
  l += FORMAT_RAPSS;
  l += r.finess_etablissement();
  ajoute_nombre(l, 5, num_sequentiel);

  // Age at entry.
  if (erreur(code_erreur::DATE_NAISSANCE) || erreur(code_erreur::DATE_ENTREE)) {
    l += BLANC_3;
    l += BLANC_3;
  } else {
    const Age age = calcule_age(r.date_entree().data(), r.date_naissance().data());
    if (age.jours != 0) {
      l += BLANC_3;
      ajoute_nombre(l, 3, age.jours);
    } else if (age.annees != 0) {
      ajoute_nombre(l, 3, age.annees);
      l += BLANC_3;
    } else {
      l += BLANC_3;
      ajoute_nombre(l, 3, 0);
    }
  }

  l += r.sexe();
  if (contexte.fic_codegeog != nullptr) {
    char code_geo[LONGUEUR_CODE_GEO];
    code_geographique(*contexte.fic_codegeog, r.code_postal().data(), code_geo);
    l.append(code_geo, LONGUEUR_CODE_GEO);
  } else {
    l += r.code_postal().substr(0, 2);
    l += SUFFIXE_INCONNU;
  }
  if (trace != nullptr) {
    trace->code_geographique(r.code_postal(),
                             std::string_view(l).substr(l.size() - LONGUEUR_CODE_GEO),
                             contexte.fic_codegeog != nullptr);
  }
  l += r.indicateur_1_2();
  l += REMPLISSAGE;

  const char* entree = r.date_entree().data();
  const char* sortie = r.date_sortie().data();
  const char* debut_seq = r.date_debut_sequence().data();
  const char* fin_seq = r.date_fin_sequence().data();
  const char* debut_ss = r.date_debut_sous_sequence().data();
  const char* fin_ss = r.date_fin_sous_sequence().data();
  const bool sortie_absente = que_des_blancs(r.date_sortie());
  const bool fin_seq_absente = que_des_blancs(r.date_fin_sequence());

  {
    const bool blanc =
        erreur(code_erreur::DATE_ENTREE) || sortie_absente || erreur(code_erreur::DATE_SORTIE);
    const int ecart = blanc ? 0 : ecart_jours(entree, sortie);
    ajoute_compte(l, blanc || ecart < 0, ecart + 1);
  }
  l += r.mode_entree();
  l += r.provenance();
  l += r.mode_sortie();
  l += r.destination();
  l += r.num_sequence();
  {
    const bool blanc = erreur(code_erreur::DATE_ENTREE) || erreur(code_erreur::DATE_DEBUT_SEQUENCE);
    const int ecart = blanc ? 0 : ecart_jours(entree, debut_seq);
    ajoute_compte(l, blanc || ecart < 0, ecart);
  }
  {
    const bool blanc = erreur(code_erreur::DATE_DEBUT_SEQUENCE) || fin_seq_absente ||
                       !date_bien_formee_et_valide(fin_seq);
    const int ecart = blanc ? 0 : ecart_jours(debut_seq, fin_seq);
    ajoute_compte(l, blanc || ecart < 0, ecart + 1);
  }
  const bool fin_de_sejour =
      !sortie_absente && !fin_seq_absente && !erreur(code_erreur::DATE_SORTIE) &&
      date_fin_sequence_valide(r.date_fin_sequence()) && r.date_sortie() == r.date_fin_sequence();
  l += fin_de_sejour ? '1' : '2';

  l += r.mpp();
  l += r.mpa();
  l += r.codes_complementaires();
  l += r.indice_karnofsky();
  ajoute_diagnostic(l, r.dp());
  for (std::size_t k = 0; k < NB_DAS; ++k) ajoute_diagnostic(l, r.das(k));
  l += r.dependances();
  l += r.num_sous_sequence();
  l += r.date_fin_sous_sequence().substr(champ_rpss::mois_de_date.position, 2);
  l += r.date_fin_sous_sequence().substr(champ_rpss::annee_de_date.position, 4);
  {
    const bool blanc =
        erreur(code_erreur::DATE_DEBUT_SEQUENCE) || erreur(code_erreur::DATE_DEBUT_SOUS_SEQUENCE);
    const int ecart = blanc ? 0 : ecart_jours(debut_seq, debut_ss);
    ajoute_compte(l, blanc || ecart < 0, ecart);
  }
  {
    const bool blanc = erreur(code_erreur::DATE_DEBUT_SOUS_SEQUENCE) ||
                       erreur(code_erreur::DATE_FIN_SOUS_SEQUENCE);
    const int ecart = blanc ? 0 : ecart_jours(debut_ss, fin_ss);
    ajoute_compte(l, blanc || ecart < 0, ecart + 1);
  }
  const bool fin_de_sequence = !fin_seq_absente && !que_des_blancs(r.date_fin_sous_sequence()) &&
                               date_fin_sequence_valide(r.date_fin_sequence()) &&
                               !erreur(code_erreur::DATE_FIN_SOUS_SEQUENCE) &&
                               r.date_fin_sequence() == r.date_fin_sous_sequence();
  l += fin_de_sequence ? '1' : '2';

  l += lue.format();
  const char* origine = contexte.groupage_origine;
  l.append(origine, champ_groupage::entete.longueur);

  // Carried zones.
  const char compte = origine[champ_groupage::nb_zones.position];
  if (compte != ' ') {
    const int n = nb_zones_fournies(compte);
    const std::string_view code_retour(resultat.code_retour.data(), resultat.code_retour.size());
    if (code_retour == CODE_RETOUR_HORS_PERIODE) {
      long long somme = 0;
      for (int i = 0; i < n; ++i) {
        const Champ jours =
            champ_groupage::dans_zone(static_cast<std::size_t>(i), champ_groupage::zone_nb_jours);
        somme += lit_entier(std::string_view(origine + jours.position, jours.longueur));
      }
      l += ZONE_HORS_PERIODE;
      ajoute_nombre(l, 3, somme);
    } else {
      for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Champ zone = champ_groupage::dans_zone(k, champ_groupage::zone);
        const Champ jours = champ_groupage::dans_zone(k, champ_groupage::zone_nb_jours);
        l.append(origine + zone.position, zone.longueur);
        l.append(origine + jours.position, jours.longueur);
      }
    }
  }

  l += date_posterieure(DATE_VERSION_03.data(), lue.date_fin_sous_sequence().data()) ? VERSION_02
                                                                                     : VERSION_03;
  l.append(resultat.code_retour.data(), resultat.code_retour.size());
  l.append(resultat.ghpc.data(), 4);
  const int nb_zones = std::clamp<int>(resultat.nb_zones, 0, NB_MAX_ZONES);
  ajoute_nombre(l, 1, resultat.nb_zones);
  for (int i = 0; i < nb_zones; ++i) {
    const ZoneTarifaire& z = resultat.zones[static_cast<std::size_t>(i)];
    ajoute_nombre(l, 2, z.zone);
    ajoute_nombre(l, 3, z.nb_jours);
  }
  return l;
}

void ecrit_rapss(ContexteRapss& contexte, const char* ligne, int num_sequentiel,
                 TraceRapss* trace) {
  const std::string rapss = construit_ligne_rapss(contexte, ligne, num_sequentiel, trace);
  contexte.fic_rapss.ecrit(rapss);
  contexte.fic_rapss.ecrit("\n");
  contexte.fic_rapss.vide();
  ++contexte.nb_rapss_ecrits;
  compare_groupages(rapss, contexte.groupage_origine, contexte.resultat, contexte.fic_diff,
                    contexte.compteurs, trace);
}

}  // namespace korvane

#include "rapss/rapss.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The line being built, in a buffer that holds the longest one: the fields
// are copied in place, without the bookkeeping of a growing string.
class LigneEnConstruction {
 public:
  // The fixed part, the carried zones (at most 9), the computed grouping.
  static constexpr std::size_t LONGUEUR_MAX = 512;

  LigneEnConstruction& operator+=(std::string_view texte) {
    append(texte.data(), texte.size());
    return *this;
  }
  LigneEnConstruction& operator+=(char c) {
    if (longueur_ < tampon_.size()) tampon_[longueur_++] = c;
    return *this;
  }
  void append(const char* texte, std::size_t n) {
    n = std::min(n, tampon_.size() - longueur_);
    std::memcpy(tampon_.data() + longueur_, texte, n);
    longueur_ += n;
  }
  // "%0<largeur>d" cut to `largeur` characters; a number that fills its width
  // is written in place.
  void ajoute_nombre(std::size_t largeur, long long valeur) {
    static constexpr long long PUISSANCES[] = {1, 10, 100, 1000, 10000, 100000};
    if (largeur < std::size(PUISSANCES) && valeur >= 0 && valeur < PUISSANCES[largeur] &&
        largeur <= tampon_.size() - longueur_) {
      for (std::size_t i = largeur; i > 0; --i) {
        tampon_[longueur_ + i - 1] = static_cast<char>('0' + valeur % 10);
        valeur /= 10;
      }
      longueur_ += largeur;
      return;
    }
    *this += texte_nombre_court(largeur, valeur).coupe(largeur);
  }
  std::string_view vue() const { return {tampon_.data(), longueur_}; }
  std::string texte() const { return std::string(vue()); }

 private:
  std::array<char, LONGUEUR_MAX> tampon_;  // only its first `longueur_` are read
  std::size_t longueur_ = 0;
};
static_assert(LigneEnConstruction::LONGUEUR_MAX >=
              LONGUEUR_FIXE_RAPSS + 5 * 9 + 10 + 5 * NB_MAX_ZONES);

// Writes a number as "%0<largeur>d", keeping its first `largeur` characters.
void ajoute_nombre(LigneEnConstruction& ligne, std::size_t largeur, long long valeur) {
  ligne.ajoute_nombre(largeur, valeur);
}

// A day count, or three blanks.
void ajoute_compte(LigneEnConstruction& ligne, bool blanc, int valeur) {
  if (blanc) {
    ligne += BLANC_3;
  } else {
    ajoute_nombre(ligne, 3, valeur);
  }
}

// The first 6 characters of a diagnosis; a '+' in sixth position and the run
// of '+' just before it become blanks.
void ajoute_diagnostic(LigneEnConstruction& ligne, std::string_view diagnostic) {
  const std::string_view six = diagnostic.substr(0, LONGUEUR_DIAGNOSTIC_RAPSS);
  std::size_t gardes = six.size();
  if (gardes > 0 && six[gardes - 1] == '+') {
    while (gardes > 0 && six[gardes - 1] == '+') --gardes;
  }
  ligne += six.substr(0, gardes);
  for (std::size_t i = gardes; i < six.size(); ++i) ligne += ' ';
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

namespace {

void construit_ligne(const ContexteRapss& contexte, const char* ligne, int num_sequentiel,
                     LigneEnConstruction& l) {
  const VueRpss r(contexte.enreg_courant);
  const VueRpss lue(ligne);
  const ResultatGroupage& resultat = contexte.resultat;
  auto erreur = [&resultat](int code) { return erreur_presente(resultat, code) == 1; };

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
}

}  // namespace

std::string construit_ligne_rapss(const ContexteRapss& contexte, const char* ligne,
                                  int num_sequentiel) {
  LigneEnConstruction l;
  construit_ligne(contexte, ligne, num_sequentiel, l);
  return l.texte();
}

void ecrit_rapss(ContexteRapss& contexte, const char* ligne, int num_sequentiel) {
  LigneEnConstruction l;
  construit_ligne(contexte, ligne, num_sequentiel, l);
  const std::string_view rapss = l.vue();
  l += '\n';  // after the line, which `rapss` still shows without it
  contexte.fic_rapss.ecrit(l.vue());
  contexte.fic_rapss.vide();
  ++contexte.nb_rapss_ecrits;
  compare_groupages(rapss, contexte.groupage_origine, contexte.resultat, contexte.fic_diff,
                    contexte.compteurs);
}

}  // namespace korvane

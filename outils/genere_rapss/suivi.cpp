#include "suivi.h"

#include <cstdio>
#include <ctime>

#include "lot/traitement.h"
#include "page_html.h"
#include "plateforme/plateforme.h"
#include "refus.h"
#include "texte_utf8.h"

namespace korvane::commande {
namespace {

void ecrit_erreur_standard(std::string_view texte) {
  std::fwrite(texte.data(), 1, texte.size(), stderr);
  std::fflush(stderr);
}

// "24/12/2026 à 15:40", local time.
std::string maintenant() {
  const std::time_t t = std::time(nullptr);
  const std::tm* local = std::localtime(&t);
  if (local == nullptr) return "?";
  char tampon[32];
  std::strftime(tampon, sizeof tampon, "%d/%m/%Y à %H:%M", local);
  return tampon;
}

}  // namespace

bool extrait_option(int& argc, char** argv, std::string_view nom, std::string& valeur) {
  for (int i = 1; i < argc; ++i) {
    if (nom != argv[i]) continue;
    if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
    valeur = argv[i + 1];
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return true;
  }
  return true;
}

SuiviCommande::SuiviCommande(bool rapport_html)
    : etat_(std::make_unique<EtatBibliotheque>()),
      avancement_(
          erreur_standard_est_terminal(), ecrit_erreur_standard,
          [] { return std::chrono::steady_clock::now(); }, colonnes_erreur_standard()),
      mode_{{&avancement_, &avertissements_}} {
  if (rapport_html) mode_.observateurs.push_back(&collecte_);
}

void SuiviCommande::impose_detail(const std::string& chemin) {
  etat_->contexte.FicDetail_impose = chemin;
}

int SuiviCommande::lance(const char* fichier_ini, const char* debut, const char* fin) {
  const int resultat = lance_traitement(*etat_, fichier_ini, debut, fin, mode_);
  avancement_.efface();
  return resultat;
}

std::string SuiviCommande::ecrit_html(const std::string& chemin, const char* fichier_ini,
                                      const std::string& fichier_detail, int resultat) const {
  // The page is an output of the run like the others: it may name none of
  // the run's files nor a table as the lookup finds it, and it replaces its
  // path whole or not at all, never a file that another run holds.
  const std::string affiche = pour_terminal(chemin_en_utf8(chemin));
  EchecOuvertureFichier echec;
  echec.resultat = SORTIE_PAGE_HTML;
  echec.cle = "--html";
  echec.chemin = chemin;
  if (auto protege = fichiers_du_traitement(etat_->contexte, fichier_ini).conflit(chemin)) {
    echec.cause = CauseEchecOuverture::fichier_du_traitement;
    echec.protege = std::move(*protege);
    return "genere_rapss : la page HTML « " + affiche + " » " + raison_pour_terminal(echec) +
           " ; elle n'est pas écrite.";
  }
  const std::string page = page_html(
      collecte_.donnees(), {etat_.get(), fichier_ini, fichier_detail, maintenant(), resultat});
  EchecOuverture systeme;
  const auto sortie = ouvre_sortie_entiere(chemin, FinsDeLigne::telles_quelles, &systeme);
  if (sortie) sortie->ecrit(page);
  if (!sortie || !sortie->ferme()) {
    const std::string raison = sortie ? std::string()
                                      : " : " + raison_pour_terminal(echec_systeme_ouverture(
                                                    SORTIE_PAGE_HTML, "--html", chemin, systeme));
    return "genere_rapss : la page HTML « " + affiche + " » n'a pas pu être écrite" + raison +
           " ; un fichier qui portait ce nom reste tel quel.";
  }
  return {};
}

}  // namespace korvane::commande

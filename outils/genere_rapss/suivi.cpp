/*
 * Runs the batch on a library state that the object owns, with settings forced beforehand through
 * impose_reglage and two listeners handed over in mode_.
 */
#include "suivi.h"

#include <cstdio>

#include "lot/traitement.h"
#include "plateforme/plateforme.h"
#include "texte_utf8.h"

namespace korvane::commande {
namespace {

void ecrit_erreur_standard(std::string_view texte) {
  std::fwrite(texte.data(), 1, texte.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// mode_ is built from the addresses of avancement_ and avertissements_, so the object must stay
// where it was constructed.
SuiviCommande::SuiviCommande()
    : etat_(std::make_unique<EtatBibliotheque>()),
      avancement_(
          erreur_standard_est_terminal(), ecrit_erreur_standard,
          [] { return std::chrono::steady_clock::now(); }, colonnes_erreur_standard()),
      mode_{{&avancement_, &avertissements_}} {}

void SuiviCommande::impose_reglage(std::string_view cle, const std::string& valeur) {
  etat_->contexte.reglages_imposes[std::string(cle)] = valeur;
}

int SuiviCommande::lance(const char* fichier_ini, const char* debut, const char* fin) {
  const int resultat = lance_traitement(*etat_, fichier_ini, debut, fin, mode_);
  // Done whatever the result, before the caller prints anything.
  avancement_.efface();
  return resultat;
}

}  // namespace korvane::commande

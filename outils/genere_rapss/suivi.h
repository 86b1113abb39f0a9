// The command's run of the batch: the library's own run, in an instance of
// the library state that the command owns, watched by the progress display
// and by the warnings. The command therefore links the library's internal
// static targets; the shared library still exports only genere_rapss, and
// runs exactly the same code, the page and the summary included.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_SUIVI_H_
#define KORVANE_OUTILS_GENERE_RAPSS_SUIVI_H_

#include <memory>
#include <string>
#include <string_view>

#include "avertissements.h"
#include "lot/contexte.h"
#include "lot/traitement.h"
#include "progression.h"

namespace korvane::commande {

// Exit code of the command when the HTML page cannot be opened or written
// (the library's result KORVANE_ECHEC_RAPPORT_HTML), as in earlier versions.
inline constexpr int SORTIE_PAGE_HTML = 73;

class SuiviCommande {
 public:
  SuiviCommande();
  // The value of the setting `cle` for the runs to come, in place of the INI
  // file's (the options --detail, --html, --resume and --avant); the
  // library opens the file under the same rules.
  void impose_reglage(std::string_view cle, const std::string& valeur);
  // Runs the batch as genere_rapss does; the progress line is drawn on
  // standard error while it runs when that is a terminal, and erased.
  int lance(const char* fichier_ini, const char* debut, const char* fin);
  // The warnings of the run that has ended (see avertissements.h), each on
  // its line, in UTF-8.
  const std::string& avertissements() const { return avertissements_.texte(); }
  // Why the opening of a file of the last run failed, as the run recorded
  // it; null when every file opened.
  const EchecOuvertureFichier* echec_ouverture() const {
    return etat_->contexte.echec_ouverture ? &*etat_->contexte.echec_ouverture : nullptr;
  }
  // The comparison of the last run with the previous detail file that it
  // was given; null when it was given none.
  const ComparaisonAvecPrecedent* precedent() const {
    return etat_->contexte.precedent ? &*etat_->contexte.precedent : nullptr;
  }

 private:
  std::unique_ptr<EtatBibliotheque> etat_;
  AffichageAvancement avancement_;
  AvertissementsTraitement avertissements_;
  // How each run is made: with these listeners (lot/trace.h).
  ModeTraitement mode_;
};

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_SUIVI_H_

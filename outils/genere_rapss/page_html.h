// The HTML report of a run: one self-contained page in French (inline CSS
// and SVG, no script, nothing fetched) that shows the figures of the
// execution report, the codes raised with their labels and the records
// behind them, the GHPCs and tariff zones given, the grouping comparison and
// the settings of the run. It prints on A4 paper as it shows on screen.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_PAGE_HTML_H_
#define KORVANE_OUTILS_GENERE_RAPSS_PAGE_HTML_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "collecte_rapport.h"
#include "lot/contexte.h"

namespace korvane::commande {

// What the page says of the run beside what the observer gathered.
struct DescriptionExecution {
  const EtatBibliotheque* etat = nullptr;  // the run's state once it has ended
  std::string fichier_ini;                 // as given on the command line
  std::string fichier_detail;              // the detail file asked for, empty for none
  std::string produite_le;                 // when the page was made, as shown
  int resultat = 0;                        // the run's result
};

std::string page_html(const DonneesRapport& donnees, const DescriptionExecution& execution);

// Pieces of the page, for the tests.
// The text of Windows-1252 bytes in UTF-8, escaped for HTML; control
// characters become U+FFFD.
std::string texte_html(std::string_view cp1252);
// valeur x 100 / base as the execution report computes it (base taken in
// single precision), with two decimals and a decimal comma: "7,41 %". A dash
// when the base is 0.
std::string pourcentage_fr(std::int64_t valeur, std::int64_t base);

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_PAGE_HTML_H_

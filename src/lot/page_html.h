// The HTML page of a run (setting FicRapportHTML): one self-contained page in
// French (inline CSS and SVG, no script, nothing fetched), in UTF-8, that
// shows the figures of the execution report, the codes raised with their
// labels and the records behind them, the GHPCs and tariff zones given, the
// grouping comparison and the settings of the run. It prints on A4 paper as
// it shows on screen. The run writes it whole at its end, from what its
// listener gathered (lot/collecte_rapport.h).
#ifndef KORVANE_LOT_PAGE_HTML_H_
#define KORVANE_LOT_PAGE_HTML_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "lot/collecte_rapport.h"

namespace korvane {

// The page. The one element that differs between two pages of the same run
// is the time it was made, in the footer's <time> element (its datetime
// attribute "YYYY-MM-DDTHH:MM", local time, absent when the clock fails).
std::string page_html(const DonneesRapport& donnees, const DescriptionExecution& execution);

// Pieces of the page, for the tests.
// The text of Windows-1252 bytes in UTF-8, escaped for HTML; control
// characters and the bytes that Windows-1252 leaves undefined become U+FFFD.
std::string texte_html(std::string_view cp1252);
// valeur x 100 / base as the execution report computes it (base taken in
// single precision), with two decimals and a decimal comma: "7,41 %". A dash
// when the base is 0.
std::string pourcentage_fr(std::int64_t valeur, std::int64_t base);

}  // namespace korvane

#endif  // KORVANE_LOT_PAGE_HTML_H_

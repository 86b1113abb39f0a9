// The JSON summary of a run (setting FicResume): the settings and files, the
// period, the classification version, the thirteen counters of the
// execution report, the outcomes of the grouping comparison, the GHPC and
// tariff-zone distributions, every code raised with its nature, label and
// count, and what the run found about itself, for programs to read.
//
// One JSON object in UTF-8 with LF line ends, its keys always in the same
// order and every key always present (docs/resume.schema.json describes it
// exactly; docs/guide-des-sorties.md says what each key means). It holds no
// time stamp: the same run gives the same bytes. Texts of the run's files
// (Windows-1252) are converted to UTF-8, each byte that Windows-1252 leaves
// undefined becoming U+FFFD; paths are decoded once, as the page decodes
// them; control characters are escaped as \u00XX. The run writes it whole
// at its end, from what its listener gathered (lot/collecte_rapport.h).
#ifndef KORVANE_LOT_RESUME_H_
#define KORVANE_LOT_RESUME_H_

#include <string>
#include <string_view>

#include "lot/collecte_rapport.h"

namespace korvane {

// The value of "format", and of "version_format": the version of the
// document's shape, raised when a key changes meaning or goes.
inline constexpr std::string_view FORMAT_RESUME = "korvane-resume";
inline constexpr int VERSION_FORMAT_RESUME = 1;

std::string resume_json(const DonneesRapport& donnees, const DescriptionExecution& execution);

// A JSON string of UTF-8 text, quotes included: the quote and the backslash
// escaped, each control character (C0, DEL, C1) as \u00XX.
std::string chaine_json(std::string_view utf8);

}  // namespace korvane

#endif  // KORVANE_LOT_RESUME_H_

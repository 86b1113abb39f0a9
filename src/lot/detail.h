// The detail file (setting FicDetail): one row per finding of the run,
// semicolon-separated, Windows-1252 with CR LF line ends like every file of
// the run, so that a spreadsheet opens it as it stands.
#ifndef KORVANE_LOT_DETAIL_H_
#define KORVANE_LOT_DETAIL_H_

#include <string>
#include <string_view>
#include <vector>

#include "lot/constats.h"
#include "lot/trace.h"
#include "plateforme/plateforme.h"
#include "rpss/disposition.h"

namespace korvane {

// What a column holds: a number written by the run or read from a numeric
// field of the record, or any text.
enum class GenreColonne { nombre, texte };

// Appends `texte` to `ligne` as a cell of a semicolon-separated file, by the
// rules of the detail file below.
void ajoute_cellule(std::string& ligne, std::string_view texte, GenreColonne genre);

// The header row, line end included: the title of each column.
std::string entete_detail();

// The row of one finding, line end included. A text holding the separator
// or a double quote is put between double quotes (its quotes doubled); a
// control character, and each byte that Windows-1252 leaves undefined,
// becomes '?', so that a row is always one line of Windows-1252. A cell that
// begins with '=', '+', '-' or '@' gets an apostrophe in front, inside
// double quotes, so that a spreadsheet shows it as text and never runs it as
// a formula; a number such as -12 in a numeric column (line, sequence,
// sub-sequence) stays a number.
std::string ligne_detail(const Constat& constat);

// A row of a detail file, its line end removed, split into the texts of its
// cells: the reverse of the rules above (double quotes removed and doubled
// quotes made one, the apostrophe put before a formula removed). A cell that
// holds a text beginning with an apostrophe then "=", "+", "-" or "@" and a
// separator or a quote reads without its apostrophe: the file cannot tell it
// from a formula made text.
std::vector<std::string> cellules_detail(std::string_view ligne);

// `texte` as a cell of the detail file reads once written and read back: its
// control characters and the bytes that Windows-1252 leaves undefined made
// '?'. Texts of a run compare with those of a detail file in this form.
std::string texte_de_cellule(std::string_view texte);

// The titles of the columns, in the order of the file; a detail file written
// before the last one (Explication) was added has the first nine.
std::vector<std::string_view> titres_detail();
inline constexpr std::size_t NB_COLONNES_DETAIL_ANCIEN = 9;

// The layout of the detail file, for `genere_rapss --colonnes detail` and
// the guide: one entry per column, at its rank.
Disposition disposition_detail();

// A listener of the run that takes every finding: writes the header when it
// is made, then one row per finding.
class FichierDetail final : public TraceLot {
 public:
  explicit FichierDetail(FluxTexteSortie& flux);
  ConstatsVoulus constats_voulus() const override { return ConstatsVoulus::tous; }
  void constat(const Constat& constat) override;

 private:
  FluxTexteSortie& flux_;
};

}  // namespace korvane

#endif  // KORVANE_LOT_DETAIL_H_

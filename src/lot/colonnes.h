// The layouts of the run's files as data, for the people who read the files
// with their own tools: `genere_rapss --colonnes NOM` prints the layout of
// one output as CSV, and the guide to the outputs shows the same tables.
#ifndef KORVANE_LOT_COLONNES_H_
#define KORVANE_LOT_COLONNES_H_

#include <string>
#include <string_view>

#include "rpss/disposition.h"

namespace korvane {

// An output whose layout is described: the name `--colonnes` takes, and the
// layout, made from the tables that the output's writer writes from.
struct SortieDecrite {
  std::string_view nom;
  Disposition (*disposition)();
};

// rapss, detail, erreurs (both error files), numsej (the correspondence
// file), differences; null for any other name.
const SortieDecrite* sortie_decrite(std::string_view nom);

// Every name that `sortie_decrite` knows, separated by "|".
std::string noms_sorties_decrites();

// A layout as CSV, in Windows-1252 with LF line ends: the header row
// "nom;position;largeur;description", one row per field (the width empty
// when it varies), then one row per note, "note;;;" followed by its
// sentence. Cells follow the rules of the detail file: none begins a
// spreadsheet formula.
std::string csv_disposition(const Disposition& disposition);

}  // namespace korvane

#endif  // KORVANE_LOT_COLONNES_H_

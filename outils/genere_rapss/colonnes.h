// genere_rapss --colonnes NOM: prints the layout of one output of the run
// (rapss, detail, erreurs, numsej, differences) as CSV in UTF-8, made from
// the tables that the library writes the file from (lot/colonnes.h).
#ifndef KORVANE_OUTILS_GENERE_RAPSS_COLONNES_H_
#define KORVANE_OUTILS_GENERE_RAPSS_COLONNES_H_

#include <optional>

namespace korvane::commande {

// Prints the layout when the first argument asks for it, and gives the exit
// code (0, or 64 for a name it does not know or a missing one); empty when
// the arguments are not its own.
std::optional<int> colonnes(int argc, char** argv);

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_COLONNES_H_

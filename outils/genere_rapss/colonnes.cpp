/*
 * Answers the --colonnes request by looking the output name up in the library's table and printing
 * its layout as UTF-8 CSV.
 */
#include "colonnes.h"

#include <cstring>
#include <iostream>
#include <string>

#include "lot/colonnes.h"
#include "texte_utf8.h"

namespace korvane::commande {

std::optional<int> colonnes(int argc, char** argv) {
  constexpr int SORTIE_USAGE = 64;
  if (argc < 2 || std::strcmp(argv[1], "--colonnes") != 0) return std::nullopt;
  // A missing name, an extra argument and an unknown name all end as null, hence one usage
  // message.
  const SortieDecrite* sortie = argc == 3 ? sortie_decrite(argv[2]) : nullptr;
  if (sortie == nullptr) {
    std::cerr << "genere_rapss : --colonnes attend un seul nom de fichier produit, parmi "
              << noms_sorties_decrites() << ".\n"
              << "usage : genere_rapss --colonnes " << noms_sorties_decrites() << "\n";
    return SORTIE_USAGE;
  }
  std::cout << en_utf8(csv_disposition(sortie->disposition()));
  return 0;
}

}  // namespace korvane::commande

// The example installation for the tests that run the genere_rapss command:
// its tables built, its input, an INI file with relative paths and an empty
// sortie/ folder; and a run whose input is a named pipe fed in two parts
// with a pause between them, so that the run lasts longer than the pause
// whatever the speed of the machine.
#ifndef KORVANE_TESTS_BOUT_EN_BOUT_EXEMPLE_COMMANDE_H_
#define KORVANE_TESTS_BOUT_EN_BOUT_EXEMPLE_COMMANDE_H_

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tables_test.h"

namespace korvane::test {

// The input of the run: the example's file itself, or a named pipe beside it.
enum class EntreeExemple { fichier, tube };

inline void prepare_exemple(const fs::path& dir, EntreeExemple entree = EntreeExemple::fichier) {
  const fs::path exemple = repertoire_sources_projet() / "exemple";
  fs::create_directories(dir / "tables");
  fs::create_directories(dir / "sortie");
  for (const auto& f : fs::directory_iterator(exemple / "tables")) {
    if (f.path().extension() != ".txt") continue;
    construit_table(dir / "tables", f.path().stem().string(), lit_fichier(f.path()));
  }
  ecrit_fichier(dir / "entree.rpss", lit_fichier(exemple / "entree.rpss"));
  const std::string lu = entree == EntreeExemple::tube ? "entree.fifo" : "entree.rpss";
  ecrit_fichier(dir / "korvane.ini",
                "[KORVANE]\nFicRPSSorig=entree.rpss\nFicRAPSSent=" + lu +
                    "\nFicRAPSSsor=sortie/rapss.txt\nFicDiff=sortie/differences.txt\n"
                    "FicLog=sortie/korvane.log\nRepTab=tables\n"
                    "FicErrBloq=sortie/erreurs_bloquantes.txt\n"
                    "FicErrNonBloq=sortie/erreurs_non_bloquantes.txt\n"
                    "FicNumSejNumSeq=sortie/num_sejours.txt\n");
  if (entree == EntreeExemple::tube) {
    ASSERT_EQ(::mkfifo((dir / "entree.fifo").c_str(), 0600), 0);
  }
}

// The command on the example's INI file and period, `options` first.
inline std::string commande_genere_rapss(const std::string& options = "") {
  // Appended piece by piece: GCC 12 reports "text" + std::string under
  // -Wrestrict at -O3, a false positive (GCC bug 105329).
  std::string commande = "\"";
  commande += (repertoire_binaires() / "genere_rapss").string();
  commande += "\" ";
  commande += options;
  commande += "korvane.ini 01122006 01012008";
  return commande;
}

// Runs `commande` in `dir` (prepared with a pipe) while the pipe receives
// the first 5 lines, then, 0.6 s later, the rest; `pendant_la_pause` is
// shell code run in `dir` in the middle of the pause. The command's exit
// code.
inline int lance_avec_pause(const fs::path& dir, const std::string& commande,
                            const std::string& pendant_la_pause = "") {
  const std::string pause =
      pendant_la_pause.empty() ? "sleep 0.6" : "sleep 0.3; " + pendant_la_pause + "; sleep 0.3";
  const std::string ligne = "cd \"" + dir.string() + "\" && { { head -n 5 entree.rpss; " + pause +
                            "; tail -n +6 entree.rpss; } > entree.fifo & } && " + commande +
                            "; statut=$?; wait; exit $statut";
  const int statut = std::system(ligne.c_str());
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

}  // namespace korvane::test

#endif  // KORVANE_TESTS_BOUT_EN_BOUT_EXEMPLE_COMMANDE_H_

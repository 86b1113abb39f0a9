// The end-to-end cases through the shared library itself: the command runs
// the batch from the library's internal targets (to observe it), so the
// exported genere_rapss of libkorvane is called here, in this process, on
// every case, and must give the expected files and result too. Each case runs
// in a child process, as a fresh host would: the library keeps state from one
// run to the next (the classification version).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "genere_rapss.h"
#include "tables_test.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

TEST(BibliothequePartagee, CasDeBoutEnBout) {
  const fs::path cas = test::repertoire_sources_projet() / "tests" / "bout_en_bout" / "cas";
  std::vector<fs::path> dossiers;
  for (const auto& e : fs::directory_iterator(cas)) {
    if (e.is_directory()) dossiers.push_back(e.path());
  }
  std::sort(dossiers.begin(), dossiers.end());
  ASSERT_FALSE(dossiers.empty());
  const fs::path racine = test::repertoire_test();
  for (const fs::path& source : dossiers) {
    const std::string nom = source.filename().string();
    const fs::path dir = racine / nom;
    fs::copy(source, dir, fs::copy_options::recursive);
    fs::remove_all(dir / "attendu");
    fs::create_directories(dir / "sortie");
    const fs::path tables = fs::exists(source / "tables") ? source / "tables"
                                                          : test::repertoire_sources_projet() /
                                                                "tests" / "bout_en_bout" / "tables";
    fs::create_directories(dir / "tables");
    for (const auto& f : fs::directory_iterator(tables)) {
      if (f.path().extension() != ".txt") continue;
      test::construit_table(dir / "tables", f.path().stem().string(), test::lit_fichier(f.path()));
    }
    std::istringstream periode(test::lit_fichier(source / "periode"));
    std::string debut, fin;
    periode >> debut >> fin;

    // The settings are relative to the case's folder.
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      fs::current_path(dir);
      ::_exit(::genere_rapss("korvane.ini", debut.c_str(), fin.c_str()));
    }
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    ASSERT_TRUE(WIFEXITED(statut)) << nom;
    const int resultat = WEXITSTATUS(statut);

    EXPECT_EQ(resultat, std::stoi(test::lit_fichier(source / "attendu" / "resultat"))) << nom;
    for (const auto& f : fs::directory_iterator(source / "attendu")) {
      const std::string fichier = f.path().filename().string();
      if (fichier == "resultat") continue;
      EXPECT_TRUE(test::lit_fichier(f.path()) == test::lit_fichier(dir / "sortie" / fichier))
          << nom << ": " << fichier << " differs from the expected file";
    }
  }
}

}  // namespace
}  // namespace korvane

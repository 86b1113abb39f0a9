// End-to-end cases: each folder of cas/ is a small installation (korvane.ini,
// entree.rpss, periode, optional table sources in tables/) with the expected
// output files in attendu/ and the expected result in attendu/resultat. The
// case is copied to a temporary directory, its tables are built there, the
// genere_rapss command runs from it, and every expected file is compared with
// the file produced, byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tables_test.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

fs::path dossier_cas() {
  return fs::path(KORVANE_SOURCE_DIR) / "tests" / "bout_en_bout" / "cas";
}

std::vector<std::string> noms_des_cas() {
  std::vector<std::string> noms;
  for (const auto& entree : fs::directory_iterator(dossier_cas())) {
    if (entree.is_directory()) noms.push_back(entree.path().filename().string());
  }
  std::sort(noms.begin(), noms.end());
  return noms;
}

// The position and the bytes around the first difference, for the message.
std::string premiere_difference(const std::string& attendu, const std::string& obtenu) {
  std::size_t i = 0;
  while (i < attendu.size() && i < obtenu.size() && attendu[i] == obtenu[i]) ++i;
  const std::size_t debut_ligne = attendu.rfind('\n', i == 0 ? 0 : i - 1);
  const std::size_t ligne = static_cast<std::size_t>(
      std::count(attendu.begin(), attendu.begin() + static_cast<std::ptrdiff_t>(i), '\n') + 1);
  std::ostringstream m;
  m << "first difference at byte " << i << " (line " << ligne << ", column "
    << (debut_ligne == std::string::npos ? i : i - debut_ligne - 1)
    << ")\n  expected: " << attendu.substr(i, 40) << "\n  obtained: " << obtenu.substr(i, 40);
  return m.str();
}

class BoutEnBout : public ::testing::TestWithParam<std::string> {};

TEST_P(BoutEnBout, FichiersIdentiquesAuxAttendus) {
  const fs::path source = dossier_cas() / GetParam();
  const fs::path dir = test::repertoire_test();
  fs::copy(source, dir, fs::copy_options::recursive);
  fs::remove_all(dir / "attendu");
  fs::create_directories(dir / "sortie");

  // Tables: the case's own sources, or the common ones.
  const fs::path sources = fs::exists(source / "tables")
                               ? source / "tables"
                               : fs::path(KORVANE_SOURCE_DIR) / "tests" / "bout_en_bout" / "tables";
  fs::create_directories(dir / "tables");
  for (const auto& f : fs::directory_iterator(sources)) {
    if (f.path().extension() != ".txt") continue;
    test::construit_table(dir / "tables", f.path().stem().string(), test::lit_fichier(f.path()));
  }

  std::istringstream periode(test::lit_fichier(source / "periode"));
  std::string debut, fin;
  periode >> debut >> fin;
  const std::string commande = "cd \"" + dir.string() + "\" && \"" +
                               (test::repertoire_binaires() / "genere_rapss").string() +
                               "\" korvane.ini " + debut + " " + fin + " > sortie.console 2>&1";
  const int statut = std::system(commande.c_str());
  ASSERT_NE(statut, -1);
  const int resultat = WEXITSTATUS(statut);

  const std::string attendu_resultat = test::lit_fichier(source / "attendu" / "resultat");
  EXPECT_EQ(resultat, std::stoi(attendu_resultat)) << test::lit_fichier(dir / "sortie.console");

  int compares = 0;
  for (const auto& f : fs::directory_iterator(source / "attendu")) {
    const std::string nom = f.path().filename().string();
    if (nom == "resultat") continue;
    ++compares;
    const fs::path produit = dir / "sortie" / nom;
    ASSERT_TRUE(fs::exists(produit)) << nom << " was not written";
    const std::string attendu = test::lit_fichier(f.path());
    const std::string obtenu = test::lit_fichier(produit);
    EXPECT_TRUE(attendu == obtenu) << nom << ": " << premiere_difference(attendu, obtenu);
  }
  EXPECT_GT(compares, 0) << "a case without expected files checks nothing";
}

INSTANTIATE_TEST_SUITE_P(Cas, BoutEnBout, ::testing::ValuesIn(noms_des_cas()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace korvane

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

// Builds the tables of an installation copied to `dir` from `sources`.
void construit_tables(const fs::path& dir, const fs::path& sources) {
  fs::create_directories(dir / "tables");
  for (const auto& f : fs::directory_iterator(sources)) {
    if (f.path().extension() != ".txt") continue;
    test::construit_table(dir / "tables", f.path().stem().string(), test::lit_fichier(f.path()));
  }
}

// Runs the command from `dir`; its exit code.
int lance_commande(const fs::path& dir, const std::string& arguments) {
  const std::string commande = "cd \"" + dir.string() + "\" && \"" +
                               (test::repertoire_binaires() / "genere_rapss").string() + "\" " +
                               arguments + " > sortie.console 2>&1";
  const int statut = std::system(commande.c_str());
  return statut == -1 ? -1 : WEXITSTATUS(statut);
}

// Copies a case, runs it with `options` before the usual arguments, and
// compares every expected file (but those named in `sauf`) with the one
// produced. Gives the directory of the run.
fs::path verifie_cas(const std::string& nom, const std::string& options,
                     const std::vector<std::string>& sauf = {}) {
  const fs::path source = dossier_cas() / nom;
  const fs::path dir = test::repertoire_test();
  fs::copy(source, dir, fs::copy_options::recursive);
  fs::remove_all(dir / "attendu");
  fs::create_directories(dir / "sortie");

  // Tables: the case's own sources, or the common ones.
  construit_tables(dir, fs::exists(source / "tables")
                            ? source / "tables"
                            : fs::path(KORVANE_SOURCE_DIR) / "tests" / "bout_en_bout" / "tables");

  std::istringstream periode(test::lit_fichier(source / "periode"));
  std::string debut, fin;
  periode >> debut >> fin;
  const int resultat = lance_commande(dir, options + "korvane.ini " + debut + " " + fin);

  const std::string attendu_resultat = test::lit_fichier(source / "attendu" / "resultat");
  EXPECT_EQ(resultat, std::stoi(attendu_resultat)) << test::lit_fichier(dir / "sortie.console");

  int compares = 0;
  for (const auto& f : fs::directory_iterator(source / "attendu")) {
    const std::string nom_fichier = f.path().filename().string();
    if (nom_fichier == "resultat") continue;
    if (std::find(sauf.begin(), sauf.end(), nom_fichier) != sauf.end()) continue;
    ++compares;
    const fs::path produit = dir / "sortie" / nom_fichier;
    EXPECT_TRUE(fs::exists(produit)) << nom_fichier << " was not written";
    const std::string attendu = test::lit_fichier(f.path());
    const std::string obtenu = test::lit_fichier(produit);
    EXPECT_TRUE(attendu == obtenu) << nom_fichier << ": " << premiere_difference(attendu, obtenu);
  }
  EXPECT_GT(compares, 0) << "a case without expected files checks nothing";
  return dir;
}

class BoutEnBout : public ::testing::TestWithParam<std::string> {};

TEST_P(BoutEnBout, FichiersIdentiquesAuxAttendus) {
  verifie_cas(GetParam(), "");
}

// Asking for the detail file changes none of the other files.
TEST_P(BoutEnBout, LeDetailDemandeNeChangeRienAuxAutresFichiers) {
  const fs::path dir = verifie_cas(GetParam(), "--detail sortie/demande.csv ", {"detail.csv"});
  const std::string detail = test::lit_fichier(dir / "sortie" / "demande.csv");
  EXPECT_EQ(detail.substr(0, 12), "N\xB0 de ligne;");
  if (fs::exists(dossier_cas() / GetParam() / "attendu" / "detail.csv")) {
    EXPECT_EQ(detail, test::lit_fichier(dossier_cas() / GetParam() / "attendu" / "detail.csv"))
        << "--detail and FicDetail write the same file";
  }
}

// Asking for the page and the summary changes none of the other files;
// both are written, whole.
TEST_P(BoutEnBout, LaPageEtLeResumeDemandesNeChangentRienAuxAutresFichiers) {
  const fs::path dir =
      verifie_cas(GetParam(), "--html sortie/page.html --resume sortie/resume.json ");
  const std::string page = test::lit_fichier(dir / "sortie" / "page.html");
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
  EXPECT_EQ(test::lit_fichier(dir / "sortie" / "resume.json").substr(0, 12), "{\n  \"format\"");
}

// The example installation, run with --detail: the other files are those of
// a run without it, and the detail file is Windows-1252, accents included.
TEST(Exemple, DetailEnWindows1252EtAutresFichiersInchanges) {
  const fs::path source = fs::path(KORVANE_SOURCE_DIR) / "exemple";
  const fs::path dir = test::repertoire_test();
  fs::create_directories(dir / "exemple" / "sortie");
  fs::copy_file(source / "korvane.ini", dir / "exemple" / "korvane.ini");
  fs::copy_file(source / "entree.rpss", dir / "exemple" / "entree.rpss");
  construit_tables(dir / "exemple", source / "tables");

  const char* const fichiers[] = {"rapss.txt",
                                  "differences.txt",
                                  "korvane.log",
                                  "erreurs_bloquantes.txt",
                                  "erreurs_non_bloquantes.txt",
                                  "num_sejours.txt"};
  ASSERT_EQ(lance_commande(dir, "exemple/korvane.ini 01122006 01012008"), 0);
  std::vector<std::string> sans_detail;
  for (const char* f : fichiers)
    sans_detail.push_back(test::lit_fichier(dir / "exemple/sortie" / f));
  ASSERT_EQ(lance_commande(dir, "--detail detail.csv exemple/korvane.ini 01122006 01012008"), 0);
  for (std::size_t i = 0; i < std::size(fichiers); ++i) {
    EXPECT_TRUE(test::lit_fichier(dir / "exemple/sortie" / fichiers[i]) == sans_detail[i])
        << fichiers[i];
  }
  const std::string detail = test::lit_fichier(dir / "detail.csv");
  EXPECT_NE(detail.find(";hors p\xE9riode;027;Hors p\xE9riode : "), std::string::npos);
  EXPECT_NE(detail.find("rien \xE0 corriger"), std::string::npos);
  EXPECT_EQ(detail.find("\xC3"), std::string::npos) << "no UTF-8 in the detail file";
  EXPECT_EQ(detail.find("\n"), detail.find("\r\n") + 1) << "CR LF line ends";
  const std::string console = test::lit_fichier(dir / "sortie.console");
  EXPECT_NE(
      console.find("Le d\xC3\xA9tail de chaque anomalie est dans " + (dir / "detail.csv").string()),
      std::string::npos)
      << console;
}

INSTANTIATE_TEST_SUITE_P(Cas, BoutEnBout, ::testing::ValuesIn(noms_des_cas()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace korvane

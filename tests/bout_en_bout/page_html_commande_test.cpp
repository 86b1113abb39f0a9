// genere_rapss --html: the page is written after the run, and never over a
// file of the run; a page that cannot be written gives exit code 73 and
// leaves the run's files as the run wrote them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tables_test.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The example installation, copied into `dir`.
void prepare_exemple(const fs::path& dir) {
  const fs::path exemple = test::repertoire_sources_projet() / "exemple";
  fs::create_directories(dir / "tables");
  fs::create_directories(dir / "sortie");
  for (const auto& f : fs::directory_iterator(exemple / "tables")) {
    if (f.path().extension() != ".txt") continue;
    test::construit_table(dir / "tables", f.path().stem().string(), test::lit_fichier(f.path()));
  }
  test::ecrit_fichier(dir / "entree.rpss", test::lit_fichier(exemple / "entree.rpss"));
  test::ecrit_fichier(dir / "korvane.ini",
                      "[KORVANE]\nFicRPSSorig=entree.rpss\nFicRAPSSent=entree.rpss\n"
                      "FicRAPSSsor=sortie/rapss.txt\nFicDiff=sortie/differences.txt\n"
                      "FicLog=sortie/korvane.log\nRepTab=tables\n"
                      "FicErrBloq=sortie/erreurs_bloquantes.txt\n"
                      "FicErrNonBloq=sortie/erreurs_non_bloquantes.txt\n"
                      "FicNumSejNumSeq=sortie/num_sejours.txt\n");
}

int lance(const fs::path& dir, const std::string& page) {
  const std::string commande = "cd \"" + dir.string() + "\" && \"" +
                               (test::repertoire_binaires() / "genere_rapss").string() +
                               "\" --html \"" + page +
                               "\" korvane.ini 01122006 01012008 > console.txt 2> erreurs.txt";
  const int statut = std::system(commande.c_str());
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

TEST(PageHtmlCommande, EcriteApresLeTraitement) {
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir);
  ASSERT_EQ(lance(dir, "rapport.html"), 0) << test::lit_fichier(dir / "erreurs.txt");
  const std::string page = test::lit_fichier(dir / "rapport.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("</html>"), std::string::npos);
  // Named by its full path.
  const std::string console = test::lit_fichier(dir / "console.txt");
  const std::size_t ligne = console.find("Rapport HTML : ");
  ASSERT_NE(ligne, std::string::npos) << console;
  const std::string nom = console.substr(ligne + 15, console.find('\n', ligne) - ligne - 15);
  EXPECT_TRUE(fs::path(nom).is_absolute()) << nom;
  EXPECT_EQ(fs::path(nom).filename(), "rapport.html");
}

TEST(PageHtmlCommande, JamaisSurUnFichierDuTraitement) {
  for (const char* cible : {"entree.rpss", "korvane.ini", "sortie/korvane.log", "sortie/rapss.txt",
                            "tables/hadghpec.tab"}) {
    const fs::path dir = test::repertoire_test();
    prepare_exemple(dir);
    const std::string avant = test::lit_fichier(dir / cible);
    const int code = lance(dir, cible);
    EXPECT_EQ(code, 73) << cible;
    EXPECT_NE(test::lit_fichier(dir / "erreurs.txt").find("n'est pas écrite"), std::string::npos)
        << cible;
    // The run's own files are those the run wrote; the input, the INI file
    // and the tables are untouched.
    if (std::string(cible).rfind("sortie/", 0) != 0) {
      EXPECT_EQ(test::lit_fichier(dir / cible), avant) << cible;
    } else {
      EXPECT_EQ(test::lit_fichier(dir / cible).find("<!DOCTYPE"), std::string::npos) << cible;
    }
  }
}

TEST(PageHtmlCommande, DossierAbsent) {
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir);
  EXPECT_EQ(lance(dir, "absent/rapport.html"), 73);
  EXPECT_NE(test::lit_fichier(dir / "erreurs.txt").find("n'a pas pu être écrite"),
            std::string::npos);
}

}  // namespace
}  // namespace korvane

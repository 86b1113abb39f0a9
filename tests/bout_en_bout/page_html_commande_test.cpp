// genere_rapss --html: the page is written after the run, and never over a
// file of the run; a page that cannot be written gives exit code 73 and
// leaves the run's files as the run wrote them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "exemple_commande.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

using test::prepare_exemple;

int lance(const fs::path& dir, const std::string& page) {
  const std::string commande = "cd \"" + dir.string() + "\" && " +
                               test::commande_genere_rapss("--html \"" + page + "\" ") +
                               " > console.txt 2> erreurs.txt";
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

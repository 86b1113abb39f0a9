// The progress line of genere_rapss seen from outside: drawn and erased on a
// terminal (a pseudo-terminal made by script), absent when standard error is
// a file. The input is a named pipe with a pause longer than a refresh
// period.
#include <gtest/gtest.h>

#include <string>

#include "exemple_commande.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

using test::commande_genere_rapss;
using test::EntreeExemple;
using test::lance_avec_pause;
using test::prepare_exemple;

TEST(Avancement, SurUnTerminalDessineePuisEffacee) {
  if (std::system("script -qec true /dev/null >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "script (util-linux) is needed to give the command a terminal";
  }
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir, EntreeExemple::tube);
  ASSERT_EQ(lance_avec_pause(
                dir, "script -qec '" + commande_genere_rapss() + "' /dev/null > terminal.txt"),
            0);
  const std::string ecran = test::lit_fichier(dir / "terminal.txt");
  // The line is drawn from the start of the screen line, then blanked and
  // the cursor put back, before the report comes.
  const std::size_t rapport = ecran.find("-----");
  ASSERT_NE(rapport, std::string::npos) << ecran;
  const std::string avant = ecran.substr(0, rapport);
  ASSERT_EQ(avant.rfind("\r", 0), 0u) << avant;
  EXPECT_NE(avant.find(" enregistrements lus, "), std::string::npos) << avant;
  const std::size_t effacement = avant.rfind('\r', avant.size() - 2);
  ASSERT_NE(effacement, std::string::npos);
  EXPECT_EQ(avant.back(), '\r');
  const std::string blancs = avant.substr(effacement + 1, avant.size() - effacement - 2);
  EXPECT_FALSE(blancs.empty());
  EXPECT_EQ(blancs.find_first_not_of(' '), std::string::npos) << "not erased: " << avant;
  EXPECT_EQ(ecran.find("enregistrements lus, ", rapport), std::string::npos);
}

TEST(Avancement, RienQuandLaSortieDErreurNEstPasUnTerminal) {
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir, EntreeExemple::tube);
  ASSERT_EQ(lance_avec_pause(dir, commande_genere_rapss() + " > sortie.txt 2> erreurs.txt"), 0);
  EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt"), "");
  EXPECT_EQ(test::lit_fichier(dir / "sortie.txt").find('\r'), std::string::npos);
}

}  // namespace
}  // namespace korvane

// The progress line of genere_rapss seen from outside: drawn and erased on a
// terminal (a pseudo-terminal made by script), absent when standard error is
// a file. The input is a named pipe fed in two parts with a pause between
// them, so that the run lasts longer than a refresh period whatever the
// speed of the machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tables_test.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The example installation in `dir`, reading its input from a named pipe.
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
                      "[KORVANE]\nFicRPSSorig=entree.rpss\nFicRAPSSent=entree.fifo\n"
                      "FicRAPSSsor=sortie/rapss.txt\nFicDiff=sortie/differences.txt\n"
                      "FicLog=sortie/korvane.log\nRepTab=tables\n"
                      "FicErrBloq=sortie/erreurs_bloquantes.txt\n"
                      "FicErrNonBloq=sortie/erreurs_non_bloquantes.txt\n"
                      "FicNumSejNumSeq=sortie/num_sejours.txt\n");
  ASSERT_EQ(::mkfifo((dir / "entree.fifo").c_str(), 0600), 0);
}

// Runs `commande` in `dir` while the pipe receives the first 5 lines, then,
// 0.6 s later, the rest.
int lance_avec_pause(const fs::path& dir, const std::string& commande) {
  const std::string ligne = "cd \"" + dir.string() +
                            "\" && { { head -n 5 entree.rpss; sleep 0.6; tail -n +6 entree.rpss; "
                            "} > entree.fifo & } && " +
                            commande + "; statut=$?; wait; exit $statut";
  const int statut = std::system(ligne.c_str());
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

std::string commande_genere_rapss() {
  std::string commande = "\"";
  commande += (test::repertoire_binaires() / "genere_rapss").string();
  commande += "\" korvane.ini 01122006 01012008";
  return commande;
}

TEST(Avancement, SurUnTerminalDessineePuisEffacee) {
  if (std::system("script -qec true /dev/null >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "script (util-linux) is needed to give the command a terminal";
  }
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir);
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
  prepare_exemple(dir);
  ASSERT_EQ(lance_avec_pause(dir, commande_genere_rapss() + " > sortie.txt 2> erreurs.txt"), 0);
  EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt"), "");
  EXPECT_EQ(test::lit_fichier(dir / "sortie.txt").find('\r'), std::string::npos);
}

}  // namespace
}  // namespace korvane

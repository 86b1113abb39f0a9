// The genere_rapss command: arguments, messages and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tables_test.h"

namespace korvane {
namespace {

struct Execution {
  int code;
  std::string sortie;
  std::string erreurs;
};

Execution execute(const std::string& arguments) {
  const test::fs::path dir = test::repertoire_test();
  const std::string commande = "cd \"" + dir.string() + "\" && \"" +
                               (test::repertoire_binaires() / "genere_rapss").string() + "\" " +
                               arguments + " >sortie.txt 2>erreurs.txt";
  const int statut = std::system(commande.c_str());
  return {WIFEXITED(statut) ? WEXITSTATUS(statut) : -1, test::lit_fichier(dir / "sortie.txt"),
          test::lit_fichier(dir / "erreurs.txt")};
}

TEST(Commande, ArgumentsIncorrects) {
  for (const char* arguments : {"", "a.ini", "a.ini 01012007", "a.ini 0101200 01012008",
                                "a.ini 01012007 010120080", "a.ini 01012007 01012008 x"}) {
    const Execution e = execute(arguments);
    EXPECT_EQ(e.code, 64) << arguments;
    EXPECT_NE(e.erreurs.find("usage : genere_rapss FICHIER_INI DEBUT FIN"), std::string::npos)
        << arguments;
    EXPECT_EQ(e.sortie, "") << arguments;
  }
}

TEST(Commande, AideVersionEtResultat) {
  for (const char* option : {"--help", "-h"}) {
    const Execution aide = execute(option);
    EXPECT_EQ(aide.code, 0) << option;
    EXPECT_NE(aide.sortie.find("DEBUT et FIN"), std::string::npos) << option;
    EXPECT_EQ(aide.erreurs, "") << option;
  }
  Execution e;
  e = execute("--version");
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.sortie, "genere_rapss (Korvane) " KORVANE_VERSION "\n");
  e = execute("absent.ini 01122006 01012008");
  EXPECT_EQ(e.code, 7);
  EXPECT_EQ(e.sortie, "");
  EXPECT_EQ(e.erreurs, "genere_rapss : absent.ini : le fichier INI n'a pas pu être ouvert.\n");
}

// A failed run names the file concerned on standard error, after the
// command's name, and exits with the library's result.
TEST(Commande, EchecNommeLeFichier) {
  struct Cas {
    const char* ligne_log;  // the FicLog line of the INI file
    const char* message;
  };
  for (const Cas& cas : {
           Cas{"FicLog=absent/korvane.log\r\n",
               "genere_rapss : absent/korvane.log : le journal (FicLog) n'a pas pu être ouvert ou "
               "écrit en entier.\n"},
           Cas{"",
               "genere_rapss : korvane.ini (FicLog vide) : le journal (FicLog) n'a pas pu être "
               "ouvert ou écrit en entier.\n"},
       }) {
    const test::fs::path dir = test::repertoire_test();
    test::ecrit_fichier(dir / "korvane.ini",
                        std::string("[KORVANE]\r\nFicRAPSSent=entree.rpss\r\n") + cas.ligne_log);
    const std::string commande = "cd \"" + dir.string() + "\" && \"" +
                                 (test::repertoire_binaires() / "genere_rapss").string() +
                                 "\" korvane.ini 01122006 01012008 >sortie.txt 2>erreurs.txt";
    const int statut = std::system(commande.c_str());
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 1) << cas.ligne_log;
    EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt"), cas.message);
    EXPECT_EQ(test::lit_fichier(dir / "sortie.txt"), "");
  }
}

}  // namespace
}  // namespace korvane

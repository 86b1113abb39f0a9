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
  for (const char* arguments :
       {"", "a.ini", "a.ini 01012007", "a.ini 0101200 01012008", "a.ini 01012007 010120080",
        "a.ini 01012007 01012008 x", "a.ini 01012007 01012008 --html",
        "--html p.html a.ini 01012007"}) {
    const Execution e = execute(arguments);
    EXPECT_EQ(e.code, 64) << arguments;
    EXPECT_NE(e.erreurs.find("usage : genere_rapss "), std::string::npos) << arguments;
    EXPECT_NE(e.erreurs.find(" FICHIER_INI DEBUT FIN\n"), std::string::npos) << arguments;
    EXPECT_EQ(e.sortie, "") << arguments;
  }
}

TEST(Commande, AideVersionEtResultat) {
  Execution e = execute("--help");
  EXPECT_EQ(e.code, 0);
  EXPECT_NE(e.sortie.find("DEBUT et FIN"), std::string::npos);
  e = execute("--version");
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.sortie, "genere_rapss (Korvane) 1.4\n");
  e = execute("absent.ini 01122006 01012008");
  EXPECT_EQ(e.code, 7);
  EXPECT_EQ(e.sortie, "Le fichier INI n'a pas pu \xC3\xAAtre ouvert.\n");
}

}  // namespace
}  // namespace korvane

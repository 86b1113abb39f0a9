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
        "a.ini 01012007 01012008 x", "a.ini 01012007 01012008 --detail",
        "--detail d.csv --detail e.csv a.ini 01012007 01012008",
        "--detail '' a.ini 01012007 01012008", "--detail d.csv a.ini 01012007",
        "a.ini 01012007 01012008 --html", "--html p.html a.ini 01012007",
        "--html '' a.ini 01012007 01012008"}) {
    const Execution e = execute(arguments);
    EXPECT_EQ(e.code, 64) << arguments;
    EXPECT_NE(e.erreurs.find("usage : genere_rapss [--detail FICHIER] [--html FICHIER] "
                             "FICHIER_INI DEBUT FIN"),
              std::string::npos)
        << arguments;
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

// An installation with the tables of the end-to-end cases, and what the
// command says of it: each finding about the run is a warning on standard
// error, with or without a detail file asked for, and the INI file is left
// as it was.
TEST(Commande, AvertissementsDuTraitement) {
  const std::string rpss_defaut(test::lit_fichier(
      test::fs::path(KORVANE_SOURCE_DIR) / "tests/bout_en_bout/cas/non_groupes/entree.rpss"));
  struct Cas {
    const char* nom;
    const char* rep_tab;
    bool sans_codegeog;
    const char* periode;
    std::string entree;
    std::string avertissement;
  };
  const std::string autre_finess =
      rpss_defaut + rpss_defaut.substr(0, 12) + "750000099" + rpss_defaut.substr(21, 231 - 21);
  const Cas cas[] = {
      {"wrong RepTab", "ailleurs", false, "01122006 01012008", rpss_defaut,
       "genere_rapss : attention : Table de r\xC3\xA9"
       "f\xC3\xA9rence impossible \xC3\xA0 ouvrir ou inutilisable : aucun RPSS n'est "
       "group\xC3\xA9 \xE2\x80\x94 transstd.tab : ailleurs/transstd.tab, fichier absent ou "
       "impossible \xC3\xA0 ouvrir\n"},
      {"no codegeog.tab", "tables", true, "01122006 01012008", rpss_defaut,
       "genere_rapss : attention : Table codegeog.tab absente : chaque code "
       "g\xC3\xA9ographique prend sa valeur de repli \xE2\x80\x94 RepTab : "
       "tables/codegeog.tab\n"},
      {"reversed bounds", "tables", false, "01012008 01122006", rpss_defaut,
       "genere_rapss : attention : P\xC3\xA9riode vide ou invers\xC3\xA9"
       "e : aucune fin de sous-s\xC3\xA9quence ne peut \xC3\xAAtre strictement entre ses "
       "bornes \xE2\x80\x94 date_debut_periode / date_fin_periode : 01012008 / 01122006\n"},
      {"second FINESS", "tables", false, "01122006 01012008", autre_finess,
       "genere_rapss : attention : ligne 3, Un autre num\xC3\xA9ro FINESS que celui du "
       "rapport dans le fichier d'entr\xC3\xA9"
       "e \xE2\x80\x94 finess_etablissement : 750000099 (rapport : 750000028)\n"},
  };
  for (const Cas& k : cas) {
    for (const char* options : {"", "--detail demande.csv "}) {
      const test::fs::path dir = test::repertoire_test();
      test::fs::create_directories(dir / "tables");
      for (const auto& f : test::fs::directory_iterator(test::fs::path(KORVANE_SOURCE_DIR) /
                                                        "tests/bout_en_bout/tables")) {
        test::construit_table(dir / "tables", f.path().stem().string(),
                              test::lit_fichier(f.path()));
      }
      if (k.sans_codegeog) test::fs::remove(dir / "tables" / "codegeog.tab");
      test::fs::create_directories(dir / "sortie");
      test::fs::create_directories(dir / "tmp");
      test::ecrit_fichier(dir / "entree.rpss", k.entree);
      const std::string ini =
          std::string("[KORVANE]\r\nFicRPSSorig=o.rpss\r\n") +
          "FicRAPSSent=entree.rpss\r\nFicRAPSSsor=sortie/rapss.txt\r\n" +
          "FicDiff=sortie/diff.txt\r\nFicLog=sortie/log.txt\r\nRepTab=" + k.rep_tab +
          "\r\nFicErrBloq=sortie/b.txt\r\n" +
          "FicErrNonBloq=sortie/nb.txt\r\nFicNumSejNumSeq=sortie/n.txt\r\n";
      test::ecrit_fichier(dir / "korvane.ini", ini);
      const std::string commande =
          "cd \"" + dir.string() + "\" && TMPDIR=\"" + (dir / "tmp").string() + "\" \"" +
          (test::repertoire_binaires() / "genere_rapss").string() + "\" " + options +
          "korvane.ini " + k.periode + " >sortie.txt 2>erreurs.txt";
      const int statut = std::system(commande.c_str());
      EXPECT_EQ(WEXITSTATUS(statut), 0) << k.nom;
      const std::string erreurs = test::lit_fichier(dir / "erreurs.txt");
      EXPECT_NE(erreurs.find(k.avertissement), std::string::npos) << k.nom << " " << options << "\n"
                                                                  << erreurs;
      EXPECT_EQ(test::lit_fichier(dir / "korvane.ini"), ini) << k.nom;
      EXPECT_TRUE(test::fs::is_empty(dir / "tmp")) << k.nom << ": the temporary files stay";
      EXPECT_EQ(test::fs::exists(dir / "demande.csv"), *options != '\0') << k.nom;
      const std::string sortie = test::lit_fichier(dir / "sortie.txt");
      EXPECT_NE(sortie.find("  journal : " + (dir / "sortie" / "log.txt").string() + "\n"),
                std::string::npos)
          << sortie;
      EXPECT_NE(sortie.find("(les chemins relatifs sont pris depuis le r\xC3\xA9pertoire "
                            "courant, " +
                            dir.string() + ")"),
                std::string::npos)
          << sortie;
    }
  }
}

}  // namespace
}  // namespace korvane

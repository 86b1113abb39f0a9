// The genere_rapss command: arguments, messages and exit codes, and two runs
// of it at the same time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "exemple_commande.h"
#include "tables_test.h"

namespace korvane {
namespace {

struct Execution {
  int code;
  std::string sortie;
  std::string erreurs;
};

// Runs the command in `dir` with `arguments`.
Execution execute_dans(const test::fs::path& dir, const std::string& arguments) {
  const std::string commande = "cd \"" + dir.string() + "\" && \"" +
                               (test::repertoire_binaires() / "genere_rapss").string() + "\" " +
                               arguments + " >console.txt 2>erreurs.txt";
  const int statut = std::system(commande.c_str());
  return {WIFEXITED(statut) ? WEXITSTATUS(statut) : -1, test::lit_fichier(dir / "console.txt"),
          test::lit_fichier(dir / "erreurs.txt")};
}

// A UTF-8 text of the Latin-1 range (the accents and guillemets of the
// reasons) in Windows-1252, as the log holds it.
std::string en_cp1252(std::string_view utf8) {
  std::string texte;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      texte += static_cast<char>((static_cast<unsigned char>(utf8[++i]) & 0x3F) |
                                 (c == 0xC3 ? 0xC0 : 0x80));
    } else {
      texte += static_cast<char>(c);
    }
  }
  return texte;
}

Execution execute(const std::string& arguments) {
  return execute_dans(test::repertoire_test(), arguments);
}

TEST(Commande, ArgumentsIncorrects) {
  struct Cas {
    const char* arguments;
    const char* message;  // the first line on standard error, when it says more than the usage
  };
  for (const Cas& k : {
           Cas{"", nullptr},
           Cas{"a.ini", nullptr},
           Cas{"a.ini 01012007", nullptr},
           Cas{"a.ini 0101200 01012008", nullptr},
           Cas{"a.ini 01012007 010120080", nullptr},
           Cas{"a.ini 01012007 01012008 x", nullptr},
           Cas{"a.ini 01012007 01012008 --detail", nullptr},
           Cas{"--detail d.csv --detail e.csv a.ini 01012007 01012008", nullptr},
           Cas{"--detail '' a.ini 01012007 01012008", nullptr},
           Cas{"--detail d.csv a.ini 01012007", nullptr},
           Cas{"a.ini 01012007 01012008 --html", nullptr},
           Cas{"--html p.html a.ini 01012007", nullptr},
           Cas{"--html '' a.ini 01012007 01012008", nullptr},
           Cas{"a.ini 01012007 01012008 --resume", nullptr},
           Cas{"--resume '' a.ini 01012007 01012008", nullptr},
           Cas{"--detial d.csv a.ini 01012007 01012008",
               "genere_rapss : option inconnue : --detial\n"},
           Cas{"a.ini 01012007 01012008 -f", "genere_rapss : option inconnue : -f\n"},
           Cas{"--detail - a.ini 01012007 01012008",
               "genere_rapss : --detail - : la sortie standard n'est pas acceptée, elle porte le "
               "rapport d'exécution ; nommez un fichier.\n"},
           Cas{"--html - a.ini 01012007 01012008",
               "genere_rapss : --html - : la sortie standard n'est pas acceptée, elle porte le "
               "rapport d'exécution ; nommez un fichier.\n"},
           Cas{"--resume - a.ini 01012007 01012008",
               "genere_rapss : --resume - : la sortie standard n'est pas acceptée, elle porte le "
               "rapport d'exécution ; nommez un fichier.\n"},
           Cas{"a.ini 01012007 01012008 --avant",
               "genere_rapss : --avant attend un nom de fichier, une seule fois.\n"},
           // Every file option is read the same way: once, and before "--".
           Cas{"--html p.html --html q.html a.ini 01012007 01012008",
               "genere_rapss : --html attend un nom de fichier, une seule fois.\n"},
           Cas{"--avant d.csv a.ini --avant e.csv 01012007 01012008",
               "genere_rapss : --avant attend un nom de fichier, une seule fois.\n"},
           Cas{"a.ini 01012007 01012008 -- --resume r.json",
               "genere_rapss : trois arguments attendus.\n"},
           Cas{"--avant - a.ini 01012007 01012008",
               "genere_rapss : --avant - : l'entrée standard n'est pas acceptée : nommez le "
               "fichier détail d'un traitement précédent.\n"},
       }) {
    const Execution e = execute(k.arguments);
    EXPECT_EQ(e.code, 64) << k.arguments;
    EXPECT_NE(e.erreurs.find("usage : genere_rapss [--detail FICHIER] [--html FICHIER] "
                             "[--resume FICHIER]\n                     [--avant ANCIEN_DETAIL] "
                             "[--force] FICHIER_INI DEBUT FIN"),
              std::string::npos)
        << k.arguments;
    if (k.message != nullptr) {
      EXPECT_EQ(e.erreurs.rfind(k.message, 0), 0u) << e.erreurs;
    }
    EXPECT_EQ(e.sortie, "") << k.arguments;
  }
  // After "--", a name that starts with '-' is a file: the INI file here.
  EXPECT_EQ(execute("-- -a.ini 01012007 01012008").code, 7);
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
  EXPECT_EQ(e.erreurs,
            "genere_rapss : absent.ini : le fichier INI n'a pas pu être ouvert : fichier absent "
            "(chemin relatif, pris depuis le répertoire courant " +
                test::fs::canonical(test::repertoire_test()).string() + ").\n");
}

// --colonnes prints the layout of an output as CSV in UTF-8 for the
// terminal; a name it does not know, or none, is a usage error.
TEST(Commande, ColonnesDUnFichierProduit) {
  const Execution e = execute("--colonnes detail");
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.erreurs, "");
  EXPECT_EQ(e.sortie.rfind("nom;position;largeur;description\nN° de ligne;0;;", 0), 0u) << e.sortie;
  for (const char* arguments : {"--colonnes", "--colonnes rapss.txt", "--colonnes rapss detail"}) {
    const Execution refus = execute(arguments);
    EXPECT_EQ(refus.code, 64) << arguments;
    EXPECT_EQ(refus.sortie, "") << arguments;
    EXPECT_NE(refus.erreurs.find("parmi rapss|detail|erreurs|numsej|differences"),
              std::string::npos)
        << arguments << ": " << refus.erreurs;
  }
}

// A failed run names the file concerned on standard error, after the
// command's name, with the reason that the run recorded, and exits with the
// library's result (--force: the look before the run would refuse it).
TEST(Commande, EchecNommeLeFichier) {
  struct Cas {
    const char* ligne_log;  // the FicLog line of the INI file
    std::string message;
  };
  const std::string courant = test::fs::canonical(test::repertoire_test()).string();
  for (const Cas& cas : {
           Cas{"FicLog=absent/korvane.log\r\n",
               "genere_rapss : absent/korvane.log : le journal (FicLog) n'a pas pu être ouvert : "
               "le répertoire « absent » n'existe pas (chemin relatif, pris depuis le "
               "répertoire courant " +
                   courant + ").\n"},
           Cas{"",
               "genere_rapss : korvane.ini (FicLog vide) : le journal (FicLog) n'a pas pu être "
               "ouvert : FicLog est vide dans le fichier INI.\n"},
       }) {
    const test::fs::path dir = test::repertoire_test();
    test::ecrit_fichier(dir / "korvane.ini",
                        std::string("[KORVANE]\r\nFicRAPSSent=entree.rpss\r\n") + cas.ligne_log);
    const std::string commande =
        "cd \"" + dir.string() + "\" && \"" +
        (test::repertoire_binaires() / "genere_rapss").string() +
        "\" --force korvane.ini 01122006 01012008 >sortie.txt 2>erreurs.txt";
    const int statut = std::system(commande.c_str());
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 1) << cas.ligne_log;
    EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt"), cas.message);
    EXPECT_EQ(test::lit_fichier(dir / "sortie.txt"), "");
  }
}

// An installation with the tables of the end-to-end cases, and what the
// command says of it: each finding about the run is a warning on standard
// error, with or without a detail file asked for or the HTML page (which
// listens to the findings too), and the INI file is left as it was.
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
    // The file the warning names, by its full path: under the run's folder.
    const char* fichier = nullptr;
  };
  // A run that the look before it refuses (no table, no day in the period)
  // is made with --force: the run's own warnings are those of a host's run.
  const std::string autre_finess =
      rpss_defaut + rpss_defaut.substr(0, 12) + "750000099" + rpss_defaut.substr(21, 231 - 21);
  const Cas cas[] = {
      {"wrong RepTab", "ailleurs", false, "01122006 01012008", rpss_defaut,
       "Table de groupage inutilisable (fichier absent ou illisible) : /", "ailleurs/transstd.tab"},
      {"no codegeog.tab", "tables", true, "01122006 01012008", rpss_defaut,
       "genere_rapss : attention : Table codegeog.tab absente : chaque code "
       "g\xC3\xA9ographique prend sa valeur de repli \xE2\x80\x94 RepTab : /",
       "tables/codegeog.tab"},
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
    for (const char* options : {"", "--detail demande.csv ", "--html page.html "}) {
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
      const bool refuse = std::string_view(k.rep_tab) == "ailleurs" ||
                          std::string_view(k.periode) == "01012008 01122006";
      const std::string commande =
          "cd \"" + dir.string() + "\" && TMPDIR=\"" + (dir / "tmp").string() + "\" \"" +
          (test::repertoire_binaires() / "genere_rapss").string() + "\" " + options +
          (refuse ? "--force " : "") + "korvane.ini " + k.periode + " >sortie.txt 2>erreurs.txt";
      const int statut = std::system(commande.c_str());
      EXPECT_EQ(WEXITSTATUS(statut), 0) << k.nom;
      const std::string erreurs = test::lit_fichier(dir / "erreurs.txt");
      EXPECT_NE(erreurs.find(k.avertissement), std::string::npos) << k.nom << " " << options << "\n"
                                                                  << erreurs;
      if (k.fichier != nullptr) {
        EXPECT_NE(erreurs.find(k.avertissement + (dir / k.fichier).string().substr(1) + "\n"),
                  std::string::npos)
            << k.nom << "\n"
            << erreurs;
      }
      EXPECT_EQ(test::lit_fichier(dir / "korvane.ini"), ini) << k.nom;
      EXPECT_TRUE(test::fs::is_empty(dir / "tmp")) << k.nom << ": the temporary files stay";
      EXPECT_EQ(test::fs::exists(dir / "demande.csv"),
                std::string_view(options).rfind("--detail", 0) == 0)
          << k.nom;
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

// A directory holding the end-to-end case `nom` (its INI file and input) with
// the common tables built in tables/ and an empty sortie/.
test::fs::path installation(const char* nom) {
  namespace fs = test::fs;
  const fs::path cas = fs::path(KORVANE_SOURCE_DIR) / "tests" / "bout_en_bout" / "cas" / nom;
  const fs::path dir = test::repertoire_test();
  fs::create_directories(dir / "tables");
  fs::create_directories(dir / "sortie");
  fs::copy(cas / "korvane.ini", dir / "korvane.ini");
  fs::copy(cas / "entree.rpss", dir / "entree.rpss");
  const fs::path sources = fs::path(KORVANE_SOURCE_DIR) / "tests" / "bout_en_bout" / "tables";
  for (const auto& f : fs::directory_iterator(sources)) {
    test::construit_table(dir / "tables", f.path().stem().string(), test::lit_fichier(f.path()));
  }
  return dir;
}

// A table that cannot be used is named on standard error, as in the log.
TEST(Commande, UneTableInutilisableEstNommeeSurLaSortieDErreur) {
  const test::fs::path dir = installation("non_groupes");
  test::fs::remove(dir / "tables" / "transstd.tab");
  const Execution e = execute_dans(dir, "--force korvane.ini 01122006 01012008");
  EXPECT_EQ(e.code, 0);
  // Named by its absolute path, wherever the command was started.
  EXPECT_EQ(e.erreurs, "Table de groupage inutilisable (fichier absent ou illisible) : " +
                           test::fs::canonical(dir).string() + "/tables/transstd.tab\n");
  EXPECT_NE(e.sortie.find("enregistrements ignorés"), std::string::npos) << e.sortie;
}

// Each file of a folder with its bytes and its modification time.
std::map<std::string, std::pair<std::string, test::fs::file_time_type>> etat_dossier(
    const test::fs::path& dossier) {
  std::map<std::string, std::pair<std::string, test::fs::file_time_type>> etat;
  for (const auto& f : test::fs::directory_iterator(dossier)) {
    etat[f.path().filename().string()] = {test::lit_fichier(f.path()),
                                          test::fs::last_write_time(f.path())};
  }
  return etat;
}

// What the run would not survive is refused before it starts: a bound that
// is not a date or a period without a day between its bounds, a grouping
// table that the grouping refuses (65), a page that cannot be written (73).
// One line names the bound or the file and what to do, the outputs of an
// earlier run keep their bytes and their times, and --force runs as before.
TEST(Commande, RefusAvantTraitement) {
  namespace fs = test::fs;
  // Damages the installation in `dir`.
  using Abime = void (*)(const fs::path& dir);
  const Abime intacte = [](const fs::path&) {};
  struct Cas {
    const char* nom;
    const char* arguments;  // before the INI file, then the period
    Abime abime;
    int code;
    int code_force;
    const char* ligne;  // the start of the first line on standard error, after a prefix
  };
  const Cas cas[] = {
      {"reversed", "korvane.ini 01012008 01122006", intacte, 65, 0,
       "la période du 01012008 au 01122006 ne laisse aucun jour strictement entre ses bornes : "
       "aucun RPSS n'en ferait partie ; donnez une borne DEBUT au moins deux jours avant la "
       "borne FIN."},
      {"one day between", "korvane.ini 01012007 02012007", intacte, 65, 0,
       "la période du 01012007 au 02012007 ne laisse aucun jour"},
      {"no 31 February", "korvane.ini 31022007 01012008", intacte, 65, 0,
       "la borne DEBUT « 31022007 » n'est pas une date valide : écrivez un jour qui existe en "
       "JJMMAAAA (01012007 pour le 1er janvier 2007)."},
      {"not DDMMYYYY", "korvane.ini 01122006 1/1/2007", intacte, 65, 0,
       "la borne FIN « 1/1/2007 » n'est pas une date valide"},
      {"table cut in its header", "korvane.ini 01122006 01012008",
       [](const fs::path& dir) {
         const std::string t = test::lit_fichier(dir / "tables" / "transint.tab");
         test::ecrit_fichier(dir / "tables" / "transint.tab", t.substr(0, 20));
       },
       65, 0, "table de groupage inutilisable (fichier trop court) : "},
      {"zero record length", "korvane.ini 01122006 01012008",
       [](const fs::path& dir) {
         std::string t = test::lit_fichier(dir / "tables" / "hadghpec.tab");
         t[32 + 20] = '\0';  // the record length of the first descriptor
         test::ecrit_fichier(dir / "tables" / "hadghpec.tab", t);
       },
       65, 0, "table de groupage inutilisable (longueur d'enregistrement nulle) : "},
      {"page in a folder that does not exist",
       "--html /nonexistent/r.html korvane.ini 01122006 01012008", intacte, 73, 73,
       "/nonexistent/r.html (--html) ne pourrait pas être écrit : le répertoire « /nonexistent » "
       "n'existe pas ; créez le répertoire ou corrigez --html."},
  };
  for (const Cas& k : cas) {
    const fs::path dir = test::repertoire_test();
    test::prepare_exemple(dir);
    ASSERT_EQ(execute_dans(dir, "korvane.ini 01122006 01012008").code, 0) << k.nom;
    k.abime(dir);
    const auto avant = etat_dossier(dir / "sortie");
    const auto tables = etat_dossier(dir / "tables");
    Execution e = execute_dans(dir, k.arguments);
    EXPECT_EQ(e.code, k.code) << k.nom;
    EXPECT_EQ(e.erreurs.rfind("genere_rapss : " + std::string(k.ligne), 0), 0u) << k.nom << "\n"
                                                                                << e.erreurs;
    EXPECT_NE(e.erreurs.find("genere_rapss : rien n'a été lancé ni écrit ; --force lance le "
                             "traitement malgré tout.\n"),
              std::string::npos)
        << k.nom;
    EXPECT_EQ(e.sortie, "") << k.nom;
    EXPECT_EQ(etat_dossier(dir / "sortie"), avant) << k.nom;
    EXPECT_EQ(etat_dossier(dir / "tables"), tables) << k.nom;
    EXPECT_FALSE(fs::exists("/nonexistent"));

    // --force: the run as a host makes it, which writes its files again.
    e = execute_dans(dir, "--force " + std::string(k.arguments));
    EXPECT_EQ(e.code, k.code_force) << k.nom;
    EXPECT_EQ(e.erreurs.find("rien n'a été lancé"), std::string::npos) << k.nom;
    EXPECT_NE(fs::last_write_time(dir / "sortie" / "korvane.log"), avant.at("korvane.log").second)
        << k.nom;
  }
}

// What the table check finds that the run survives (here a section that
// announces more records than the file holds) is a warning before the run,
// which goes on; a missing codegeog.tab is left to the run's own warning.
TEST(Commande, LesAutresConstatsSurLesTablesSontDesAvertissements) {
  namespace fs = test::fs;
  const fs::path dir = test::repertoire_test();
  test::prepare_exemple(dir);
  const std::string hadghpec = test::lit_fichier(dir / "tables" / "hadghpec.tab");
  ASSERT_GT(hadghpec.size(), 700u);
  test::ecrit_fichier(dir / "tables" / "hadghpec.tab", hadghpec.substr(0, 700));
  fs::remove(dir / "tables" / "codegeog.tab");
  const Execution e = execute_dans(dir, "korvane.ini 01122006 01012008");
  EXPECT_EQ(e.code, 0) << e.erreurs;
  EXPECT_EQ(e.erreurs.rfind("genere_rapss : attention : tables/hadghpec.tab: descripteur de la "
                            "section 1 (ghpc) : la section annonce ",
                            0),
            0u)
      << e.erreurs;
  EXPECT_NE(e.erreurs.find("mais le fichier ne mesure que 700 octets"), std::string::npos);
  EXPECT_EQ(e.erreurs.find("codegeog.tab: "), std::string::npos) << e.erreurs;
  EXPECT_NE(e.erreurs.find("Table codegeog.tab absente"), std::string::npos) << e.erreurs;
  EXPECT_NE(e.sortie.find("Traitement terminé."), std::string::npos);
}

// A log that is the command's own standard output is not read back: through
// a pipe it would be read forever, into a file it would be read as written.
TEST(Commande, UnJournalSurLaSortieStandardNEstPasRelu) {
  const test::fs::path dir = installation("non_groupes");
  std::string ini = test::lit_fichier(dir / "korvane.ini");
  const std::string log = "FicLog=sortie/korvane.log";
  ini.replace(ini.find(log), log.size(), "FicLog=/dev/stdout");
  test::ecrit_fichier(dir / "korvane.ini", ini);
  for (const char* redirection : {"| cat >console.txt", ">console.txt"}) {
    const std::string commande = "cd \"" + dir.string() + "\" && timeout 20 \"" +
                                 (test::repertoire_binaires() / "genere_rapss").string() +
                                 "\" korvane.ini 01122006 01012008 " + redirection;
    const int statut = std::system(commande.c_str());
    ASSERT_TRUE(WIFEXITED(statut)) << redirection;
    EXPECT_EQ(WEXITSTATUS(statut), 0) << redirection << ": 124 when it hangs";
    const std::string console = test::lit_fichier(dir / "console.txt");
    EXPECT_NE(console.find("Traitement terminé."), std::string::npos) << redirection;
    if (std::string(redirection)[0] == '|') {
      // The report once, as the library wrote it (Windows-1252, CR LF). Into
      // a file, the command's own lines write over it: the two descriptors
      // of the file each start at its beginning.
      const std::string rapport =
          "Rapport d'ex\xE9"
          "cution de KORVANE";
      EXPECT_NE(console.find(rapport), std::string::npos) << console;
      EXPECT_EQ(console.find(rapport), console.rfind(rapport));
    }
  }
}

// The library reads the user's INI file itself: an output, or a detail file
// asked for by --detail, that names it is refused before anything is
// opened (exit 73, nothing created), and with --force by the run, with the
// output's result, its line and its reason in the log once the log is open,
// and a message that names where the path came from; the INI file stays
// whole either way.
TEST(Commande, UneSortieQuiNommeLeFichierIniEstRefusee) {
  struct Cas {
    const char* cle;
    const char* options;
    int code;
    const char* refus;    // the first line of the refusal
    const char* message;  // the message of the run with --force
  };
  for (const Cas& k : {
           Cas{"FicDiff", "", 4,
               "korvane.ini (FicDiff) ne pourrait pas être écrit : écraserait le fichier INI du "
               "traitement ; donnez à FicDiff un autre nom.",
               "korvane.ini : le fichier des différences de groupage (FicDiff) n'a pas pu être "
               "ouvert : écraserait le fichier INI du traitement."},
           Cas{"FicDiff", "--detail d.csv ", 4, nullptr, nullptr},
           Cas{"FicLog", "", 1, nullptr, nullptr},
           Cas{nullptr, "--detail korvane.ini ", 10,
               "korvane.ini (--detail) ne pourrait pas être écrit : écraserait le fichier INI du "
               "traitement ; donnez à --detail un autre nom.",
               "korvane.ini : le fichier de détail (--detail) n'a pas pu être ouvert : "
               "écraserait le fichier INI du traitement."},
           Cas{"FicDetail", "", 10, nullptr,
               "korvane.ini : le fichier de détail (FicDetail) n'a pas pu être ouvert : "
               "écraserait le fichier INI du traitement."},
           // --detail takes the place of FicDetail, which is then not opened.
           Cas{"FicDetail", "--detail d.csv ", 0, nullptr, nullptr},
       }) {
    for (const char* force : {"", "--force "}) {
      const std::string nom = std::string(k.cle ? k.cle : "") + " " + k.options + force;
      const test::fs::path dir = installation("non_groupes");
      std::string ini = test::lit_fichier(dir / "korvane.ini");
      if (k.cle != nullptr) {
        const std::size_t debut = ini.find(std::string(k.cle) + "=");
        if (debut == std::string::npos) {
          ini += std::string(k.cle) + "=korvane.ini\r\n";
        } else {
          ini.replace(debut, ini.find('\r', debut) - debut, std::string(k.cle) + "=korvane.ini");
        }
        test::ecrit_fichier(dir / "korvane.ini", ini);
      }
      const Execution e =
          execute_dans(dir, std::string(force) + k.options + "korvane.ini 01122006 01012008");
      EXPECT_EQ(test::lit_fichier(dir / "korvane.ini"), ini) << nom;
      if (*force == '\0') {
        EXPECT_EQ(e.code, k.code == 0 ? 0 : 73) << nom;
        if (k.code != 0) {
          EXPECT_TRUE(test::fs::is_empty(dir / "sortie")) << nom << ": nothing created";
          EXPECT_EQ(e.sortie, "") << nom;
        }
        if (k.refus != nullptr) {
          EXPECT_EQ(e.erreurs.rfind("genere_rapss : " + std::string(k.refus) + "\n", 0), 0u)
              << nom << "\n"
              << e.erreurs;
        }
        continue;
      }
      EXPECT_EQ(e.code, k.code) << nom;
      if (k.message != nullptr) {
        EXPECT_EQ(e.erreurs, "genere_rapss : " + std::string(k.message) + "\n") << nom;
      }
      if (k.code == 10) {
        EXPECT_NE(test::lit_fichier(dir / "sortie" / "korvane.log")
                      .find("Pb d'ouverture du fichier de d\xE9tail korvane.ini\r\nRaison : \xE9"
                            "craserait le fichier INI du traitement\r\n"),
                  std::string::npos)
            << nom;
      }
      EXPECT_EQ(test::fs::exists(dir / "d.csv"), k.code == 0) << nom;
    }
  }
}

// A detail file asked for by --detail that cannot be opened, names the
// input or an output opened before it, or whose path is longer than a
// setting can be: refused before the run (73, nothing created), or with
// --force result 10, the log's line and reason, the message names the
// option with the same reason, and the file named is left as it was.
TEST(Commande, UnDetailDemandeImpossibleAOuvrir) {
  // sortie/d.csv, which could be created, by a path longer than a setting.
  std::string trop_long = "sortie/";
  while (trop_long.size() < 300) trop_long += "./";
  trop_long += "d.csv";
  struct Cas {
    std::string chemin;
    std::string raison;  // in UTF-8; the log has it in Windows-1252
  };
  for (const Cas& k : {
           Cas{"absent/d.csv",
               "le répertoire « absent » n'existe pas (chemin relatif, pris depuis "
               "le répertoire courant "},
           Cas{"entree.rpss", "écraserait le fichier d'entrée du traitement (FicRAPSSent)"},
           Cas{trop_long,
               "chemin d'au moins 259 caractères, la longueur où la lecture du fichier INI coupe "
               "un paramètre"},
       }) {
    for (const char* force : {"", "--force "}) {
      const test::fs::path dir = installation("non_groupes");
      std::string raison = k.raison;
      if (raison.back() == ' ') raison += test::fs::canonical(dir).string() + ")";
      const std::string entree = test::lit_fichier(dir / "entree.rpss");
      const Execution e = execute_dans(
          dir, std::string(force) + "--detail " + k.chemin + " korvane.ini 01122006 01012008");
      EXPECT_EQ(test::lit_fichier(dir / "entree.rpss"), entree) << k.chemin;
      EXPECT_FALSE(test::fs::exists(dir / "sortie" / "d.csv"));
      if (*force == '\0') {
        EXPECT_EQ(e.code, 73) << k.chemin;
        EXPECT_EQ(e.erreurs.rfind("genere_rapss : " + k.chemin +
                                      " (--detail) ne pourrait pas être écrit : " + raison + " ; ",
                                  0),
                  0u)
            << e.erreurs;
        EXPECT_TRUE(test::fs::is_empty(dir / "sortie")) << k.chemin;
        continue;
      }
      EXPECT_EQ(e.code, 10) << k.chemin;
      EXPECT_EQ(e.erreurs, "genere_rapss : " + k.chemin +
                               " : le fichier de détail (--detail) n'a pas pu être ouvert : " +
                               raison + ".\n");
      const std::string log = test::lit_fichier(dir / "sortie" / "korvane.log");
      const std::string ligne = "Pb d'ouverture du fichier de d\xE9tail " + k.chemin + "\r\n";
      ASSERT_NE(log.find(ligne), std::string::npos) << k.chemin;
      const std::string suite = log.substr(log.find(ligne) + ligne.size());
      EXPECT_EQ(suite.substr(0, suite.find("\r\n")), "Raison : " + en_cp1252(raison)) << k.chemin;
    }
  }
}

// The names in a folder.
std::set<std::string> noms(const test::fs::path& dossier) {
  std::set<std::string> resultat;
  for (const auto& f : test::fs::directory_iterator(dossier)) {
    resultat.insert(f.path().filename().string());
  }
  return resultat;
}

// While the command runs (its input a pipe that pauses), nothing but the
// run's own outputs appears in the temporary folder or beside the INI file,
// with or without a detail file, and nothing is left after it.
TEST(Commande, AucunFichierTemporaire) {
  const std::set<std::string> installation_exemple = {"entree.fifo", "entree.rpss", "korvane.ini",
                                                      "sortie", "tables"};
  const std::set<std::string> sorties = {"rapss.txt",
                                         "differences.txt",
                                         "korvane.log",
                                         "erreurs_bloquantes.txt",
                                         "erreurs_non_bloquantes.txt",
                                         "num_sejours.txt"};
  struct Cas {
    const char* options;
    const char* autre_sortie;  // in sortie/, besides those of every run
  };
  for (const auto& [options, autre_sortie] :
       {Cas{"", nullptr}, Cas{"--detail sortie/detail.csv ", "detail.csv"},
        Cas{"--html sortie/page.html ", "page.html"}}) {
    const test::fs::path dir = test::repertoire_test();
    const test::fs::path installation = dir / "installation";
    test::prepare_exemple(installation, test::EntreeExemple::tube);
    test::fs::create_directories(dir / "tmp");
    const int code = test::lance_avec_pause(
        installation,
        "TMPDIR=\"" + (dir / "tmp").string() + "\" " + test::commande_genere_rapss(options) +
            " > ../console.txt 2> ../erreurs.txt",
        "ls -A ../tmp > ../tmp.txt; ls -A . > ../installation.txt");
    ASSERT_EQ(code, 0) << options << test::lit_fichier(dir / "erreurs.txt");
    EXPECT_EQ(test::lit_fichier(dir / "tmp.txt"), "") << options;
    EXPECT_EQ(test::lit_fichier(dir / "installation.txt"),
              "entree.fifo\nentree.rpss\nkorvane.ini\nsortie\ntables\n")
        << options;
    EXPECT_TRUE(test::fs::is_empty(dir / "tmp")) << options;
    EXPECT_EQ(noms(installation), installation_exemple) << options;
    std::set<std::string> attendues = sorties;
    if (autre_sortie != nullptr) attendues.insert(autre_sortie);
    EXPECT_EQ(noms(installation / "sortie"), attendues) << options;
  }
}

// The paths of the INI file are shown as they are written there (not
// converted), made full from the current directory.
TEST(Commande, LesCheminsSontMontresTelsQuels) {
  const test::fs::path dir = installation("non_groupes");
  std::string ini = test::lit_fichier(dir / "korvane.ini");
  const std::string rapss = "FicRAPSSsor=sortie/rapss.txt";
  ini.replace(ini.find(rapss), rapss.size(), "FicRAPSSsor=sortie/résumé.txt");
  test::ecrit_fichier(dir / "korvane.ini", ini);
  const Execution e = execute_dans(dir, "korvane.ini 01122006 01012008");
  EXPECT_EQ(e.code, 0);
  EXPECT_NE(e.sortie.find("  RAPSS : " + (dir / "sortie" / "résumé.txt").string() + "\n"),
            std::string::npos)
      << e.sortie;
}

// Waits up to 20 s for `condition`.
bool attend(const std::function<bool()>& condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A first run reads its input from a FIFO and so stays in its record loop,
// its files open, while a second run on the same outputs starts: the second
// gets the code of the first file it finds locked and truncates nothing of
// the first run's files, which end exactly as expected.
TEST(Commande, UnSecondTraitementSurLesMemesSortiesEstRefuse) {
  namespace fs = test::fs;
  const fs::path cas =
      fs::path(KORVANE_SOURCE_DIR) / "tests" / "bout_en_bout" / "cas" / "groupages_fournis";
  const fs::path dir = installation("groupages_fournis");
  std::string ini = test::lit_fichier(cas / "korvane.ini");
  const std::string entree_fichier = "FicRAPSSent=entree.rpss";
  ini.replace(ini.find(entree_fichier), entree_fichier.size(), "FicRAPSSent=entree.fifo");
  test::ecrit_fichier(dir / "premier.ini", ini);
  // The second run, once with the same log, once with a log of its own.
  test::ecrit_fichier(dir / "second.ini", ini);
  const std::string log_fichier = "FicLog=sortie/korvane.log";
  ini.replace(ini.find(log_fichier), log_fichier.size(), "FicLog=second.log");
  test::ecrit_fichier(dir / "second_log.ini", ini);
  ASSERT_EQ(::mkfifo((dir / "entree.fifo").c_str(), 0600), 0);

  const std::string programme = (test::repertoire_binaires() / "genere_rapss").string();
  const std::string premier = "cd \"" + dir.string() + "\" && (\"" + programme +
                              "\" premier.ini 01122006 01012008 >premier.console 2>&1; echo $? "
                              ">premier.rc.tmp; mv premier.rc.tmp premier.rc) &";
  ASSERT_EQ(std::system(premier.c_str()), 0);
  int fifo = -1;
  // Whatever fails below, the first run gets the end of its input and ends.
  struct FinEntree {
    const fs::path chemin;
    int& fifo;
    ~FinEntree() {
      if (fifo < 0) fifo = ::open(chemin.c_str(), O_WRONLY | O_NONBLOCK);
      if (fifo >= 0) ::close(fifo);
    }
  } fin_entree{dir / "entree.fifo", fifo};
  // A writer opens a FIFO without waiting only once a reader is there.
  ASSERT_TRUE(attend([&] {
    fifo = ::open((dir / "entree.fifo").c_str(), O_WRONLY | O_NONBLOCK);
    return fifo >= 0;
  })) << "the first run never opened its input";
  ASSERT_EQ(::fcntl(fifo, F_SETFL, 0), 0);
  const std::string lignes = test::lit_fichier(cas / "entree.rpss");
  const std::size_t moitie = lignes.find('\n', lignes.size() / 2) + 1;
  ASSERT_EQ(::write(fifo, lignes.data(), moitie), static_cast<ssize_t>(moitie));
  // The RAPSS file is flushed line by line: the first run is in its loop.
  ASSERT_TRUE(attend([&] {
    return fs::exists(dir / "sortie" / "rapss.txt") &&
           fs::file_size(dir / "sortie" / "rapss.txt") > 0;
  }));

  auto second = [&](const std::string& arguments) {
    const std::string commande = "cd \"" + dir.string() + "\" && \"" + programme + "\" " +
                                 arguments + " 01122006 01012008 >second.console 2>&1";
    const int statut = std::system(commande.c_str());
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  };
  // Refused before it opens anything, the lock named as the reason.
  EXPECT_EQ(second("second.ini"), 73);
  EXPECT_EQ(
      test::lit_fichier(dir / "second.console")
          .rfind("genere_rapss : sortie/korvane.log (FicLog) ne pourrait pas être écrit : "
                 "fichier verrouillé par un autre traitement ou un autre programme (chemin "
                 "relatif, pris depuis le répertoire courant " +
                     fs::canonical(dir).string() + ") ; attendez la fin de l'autre traitement",
                 0),
      0u)
      << test::lit_fichier(dir / "second.console");
  EXPECT_EQ(second("--force second.ini"), 1) << "the log is the first file it opens";
  EXPECT_EQ(second("--force second_log.ini"), 3) << "then the RAPSS file";
  EXPECT_EQ(test::lit_fichier(dir / "second.log"),
            "Erreur ouverture fichier en sortie sortie/rapss.txt\r\nRaison : fichier "
            "verrouill\xE9 par un autre traitement ou un autre programme (chemin relatif, pris "
            "depuis le r\xE9pertoire courant " +
                fs::canonical(dir).string() + ")\r\n");

  const std::size_t reste = lignes.size() - moitie;
  ASSERT_EQ(::write(fifo, lignes.data() + moitie, reste), static_cast<ssize_t>(reste));
  ::close(fifo);
  fifo = -1;
  ASSERT_TRUE(attend([&] { return fs::exists(dir / "premier.rc"); }));
  EXPECT_EQ(test::lit_fichier(dir / "premier.rc"), "0\n")
      << test::lit_fichier(dir / "premier.console");
  for (const auto& f : fs::directory_iterator(cas / "attendu")) {
    const std::string nom = f.path().filename().string();
    if (nom == "resultat") continue;
    EXPECT_EQ(test::lit_fichier(dir / "sortie" / nom), test::lit_fichier(f.path())) << nom;
  }
}

}  // namespace
}  // namespace korvane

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

Execution execute(const std::string& arguments) {
  return execute_dans(test::repertoire_test(), arguments);
}

TEST(Commande, ArgumentsIncorrects) {
  for (const char* arguments :
       {"", "a.ini", "a.ini 01012007", "a.ini 0101200 01012008", "a.ini 01012007 010120080",
        "a.ini 01012007 01012008 x", "a.ini 01012007 01012008 --detail",
        "--detail d.csv --detail e.csv a.ini 01012007 01012008",
        "--detail '' a.ini 01012007 01012008", "--detail d.csv a.ini 01012007",
        "a.ini 01012007 01012008 --html", "--html p.html a.ini 01012007",
        "--html '' a.ini 01012007 01012008", "a.ini 01012007 01012008 --resume",
        "--resume '' a.ini 01012007 01012008"}) {
    const Execution e = execute(arguments);
    EXPECT_EQ(e.code, 64) << arguments;
    EXPECT_NE(e.erreurs.find("usage : genere_rapss [--detail FICHIER] [--html FICHIER] "
                             "[--resume FICHIER]\n                     FICHIER_INI DEBUT FIN"),
              std::string::npos)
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
      const std::string commande =
          "cd \"" + dir.string() + "\" && TMPDIR=\"" + (dir / "tmp").string() + "\" \"" +
          (test::repertoire_binaires() / "genere_rapss").string() + "\" " + options +
          "korvane.ini " + k.periode + " >sortie.txt 2>erreurs.txt";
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
  const Execution e = execute_dans(dir, "korvane.ini 01122006 01012008");
  EXPECT_EQ(e.code, 0);
  // Named by its absolute path, wherever the command was started.
  EXPECT_EQ(e.erreurs, "Table de groupage inutilisable (fichier absent ou illisible) : " +
                           test::fs::canonical(dir).string() + "/tables/transstd.tab\n");
  EXPECT_NE(e.sortie.find("enregistrements ignorés"), std::string::npos) << e.sortie;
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
// asked for by --detail, that names it is refused with the output's result,
// a line in the log once the log is open, and a message that names where
// the path came from; the INI file stays whole.
TEST(Commande, UneSortieQuiNommeLeFichierIniEstRefusee) {
  struct Cas {
    const char* cle;
    const char* options;
    int code;
    const char* message;
  };
  for (const Cas& k : {
           Cas{"FicDiff", "", 4,
               "korvane.ini : le fichier des différences de groupage (FicDiff) n'a pas pu être "
               "ouvert ou écrit en entier."},
           Cas{"FicDiff", "--detail d.csv ", 4, nullptr},
           Cas{"FicLog", "", 1, nullptr},
           Cas{nullptr, "--detail korvane.ini ", 10,
               "korvane.ini : le fichier de détail (--detail) n'a pas pu être ouvert ou écrit "
               "en entier."},
           Cas{"FicDetail", "", 10,
               "korvane.ini : le fichier de détail (FicDetail) n'a pas pu être ouvert ou écrit "
               "en entier."},
           // --detail takes the place of FicDetail, which is then not opened.
           Cas{"FicDetail", "--detail d.csv ", 0, nullptr},
       }) {
    const std::string nom = std::string(k.cle ? k.cle : "") + " " + k.options;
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
    const Execution e = execute_dans(dir, std::string(k.options) + "korvane.ini 01122006 01012008");
    EXPECT_EQ(e.code, k.code) << nom;
    EXPECT_EQ(test::lit_fichier(dir / "korvane.ini"), ini) << nom;
    if (k.message != nullptr) {
      EXPECT_EQ(e.erreurs, "genere_rapss : " + std::string(k.message) + "\n") << nom;
    }
    if (k.code == 10) {
      EXPECT_NE(test::lit_fichier(dir / "sortie" / "korvane.log")
                    .find("Pb d'ouverture du fichier de d\xE9tail korvane.ini\r\n"),
                std::string::npos)
          << nom;
    }
    EXPECT_EQ(test::fs::exists(dir / "d.csv"), k.code == 0) << nom;
  }
}

// A detail file asked for by --detail that cannot be opened, names the
// input or an output opened before it, or whose path is longer than a
// setting can be: result 10, the log line, the message names the option,
// and the file named is left as it was.
TEST(Commande, UnDetailDemandeImpossibleAOuvrir) {
  // sortie/d.csv, which could be created, by a path longer than a setting.
  std::string trop_long = "sortie/";
  while (trop_long.size() < 300) trop_long += "./";
  trop_long += "d.csv";
  for (const std::string& chemin :
       {std::string("absent/d.csv"), std::string("entree.rpss"), trop_long}) {
    const test::fs::path dir = installation("non_groupes");
    const std::string entree = test::lit_fichier(dir / "entree.rpss");
    const Execution e = execute_dans(dir, "--detail " + chemin + " korvane.ini 01122006 01012008");
    EXPECT_EQ(e.code, 10) << chemin;
    EXPECT_EQ(e.erreurs, "genere_rapss : " + chemin +
                             " : le fichier de détail (--detail) n'a pas pu être ouvert ou écrit "
                             "en entier.\n");
    EXPECT_NE(test::lit_fichier(dir / "sortie" / "korvane.log")
                  .find("Pb d'ouverture du fichier de d\xE9tail " + chemin + "\r\n"),
              std::string::npos)
        << chemin;
    EXPECT_EQ(test::lit_fichier(dir / "entree.rpss"), entree) << chemin;
    EXPECT_FALSE(test::fs::exists(dir / "sortie" / "d.csv"));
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

  auto second = [&](const char* fichier_ini) {
    const std::string commande = "cd \"" + dir.string() + "\" && \"" + programme + "\" " +
                                 fichier_ini + " 01122006 01012008 >second.console 2>&1";
    const int statut = std::system(commande.c_str());
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  };
  EXPECT_EQ(second("second.ini"), 1) << "the log is the first file it opens";
  EXPECT_EQ(second("second_log.ini"), 3) << "then the RAPSS file";
  EXPECT_EQ(test::lit_fichier(dir / "second.log"),
            "Erreur ouverture fichier en sortie sortie/rapss.txt\r\n");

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

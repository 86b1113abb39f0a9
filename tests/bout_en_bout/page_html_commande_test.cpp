// genere_rapss --html and --resume: overrides of the library's outputs
// FicRapportHTML and FicResume, which the library opens with the other
// outputs and writes whole at the end of the run, never over a file of the
// run. What the command can tell before the run is refused then, with exit
// code 73 and nothing written; otherwise (and with --force) a page that
// cannot be opened or written gives 73, a summary 12. The command's page and
// summary are those of a host that sets them in its INI file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "exemple_commande.h"
#include "genere_rapss.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

using test::prepare_exemple;

// `avant` is shell code run before the command (a limit, a trap). The
// command runs under `timeout`: a wait shows as 124.
// `options` come before `option` and its file.
int lance(const fs::path& dir, const std::string& page, const std::string& avant = "",
          const std::string& options = "", const std::string& option = "--html") {
  const std::string commande =
      "cd \"" + dir.string() + "\" && " + avant + " timeout 20 " +
      test::commande_genere_rapss(options + option + " \"" + page + "\" ") +
      " > console.txt 2> erreurs.txt";
  const int statut = std::system(commande.c_str());
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

// The message of a page that could not be opened or written.
std::string echec_page(const std::string& page) {
  return "genere_rapss : " + page +
         " : le fichier de la page HTML (--html) n'a pas pu être ouvert ou écrit en entier.\n";
}

// The page without the one element that the clock gives.
std::string sans_horodatage(std::string page) {
  const std::size_t debut = page.find("<time");
  const std::size_t fin = page.find("</time>");
  if (debut != std::string::npos && fin != std::string::npos && fin > debut) {
    page.replace(debut, fin - debut, "<time>");
  }
  return page;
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
  struct Cas {
    const char* cible;
    const char* raison;
  };
  for (const Cas& k : {
           Cas{"entree.rpss", "écraserait le fichier d'entrée du traitement (FicRAPSSent)"},
           Cas{"korvane.ini", "écraserait le fichier INI du traitement"},
           Cas{"sortie/korvane.log", "écraserait une autre sortie du traitement (FicLog)"},
           Cas{"sortie/rapss.txt", "écraserait une autre sortie du traitement (FicRAPSSsor)"},
           Cas{"tables/hadghpec.tab",
               "écraserait la table hadghpec.tab du répertoire des tables (RepTab)"},
       }) {
    const std::string cible = k.cible;
    // Before the run: nothing is written, the outputs that do not exist yet
    // included.
    fs::path dir = test::repertoire_test();
    prepare_exemple(dir);
    std::string avant = test::lit_fichier(dir / cible);
    EXPECT_EQ(lance(dir, cible), 73) << cible;
    EXPECT_EQ(
        test::lit_fichier(dir / "erreurs.txt")
            .rfind("genere_rapss : " + cible + " (--html) ne pourrait pas être écrit : " + k.raison,
                   0),
        0u)
        << test::lit_fichier(dir / "erreurs.txt");
    EXPECT_TRUE(fs::is_empty(dir / "sortie")) << cible;
    EXPECT_EQ(test::lit_fichier(dir / cible), avant) << cible;

    // With --force, refused at its opening by the library, before any
    // record: the input, the INI file and the tables are untouched, and no
    // output holds a page.
    fs::remove_all(dir);
    dir = test::repertoire_test();
    prepare_exemple(dir);
    avant = test::lit_fichier(dir / cible);
    EXPECT_EQ(lance(dir, cible, "", "--force "), 73) << cible;
    EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt"),
              "genere_rapss : " + cible +
                  " : le fichier de la page HTML (--html) n'a pas pu être ouvert : " + k.raison +
                  ".\n")
        << cible;
    if (cible.rfind("sortie/", 0) != 0) {
      EXPECT_EQ(test::lit_fichier(dir / cible), avant) << cible;
    } else {
      EXPECT_EQ(test::lit_fichier(dir / cible).find("<!DOCTYPE"), std::string::npos) << cible;
    }
    EXPECT_NE(test::lit_fichier(dir / "sortie" / "korvane.log")
                  .find("Pb d'ouverture du fichier du rapport HTML " + cible),
              std::string::npos)
        << cible;
  }
}

TEST(PageHtmlCommande, DossierAbsent) {
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir);
  const std::string raison =
      "le répertoire « absent » n'existe pas (chemin relatif, pris depuis "
      "le répertoire courant " +
      fs::canonical(dir).string() + ")";
  EXPECT_EQ(lance(dir, "absent/rapport.html"), 73);
  EXPECT_NE(test::lit_fichier(dir / "erreurs.txt")
                .find("absent/rapport.html (--html) ne pourrait pas être écrit : " + raison),
            std::string::npos)
      << test::lit_fichier(dir / "erreurs.txt");
  EXPECT_TRUE(fs::is_empty(dir / "sortie"));
  EXPECT_EQ(lance(dir, "absent/rapport.html", "", "--force "), 73);
  EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt"),
            "genere_rapss : absent/rapport.html : le fichier de la page HTML (--html) n'a pas pu "
            "être ouvert : " +
                raison + ".\n");
}

// The summary's failures have their own code, 12, and name --resume.
TEST(PageHtmlCommande, UnResumeImpossibleDonne12) {
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir);
  // Before the run, as any output that could not be created; with --force,
  // refused by the library with its own code.
  EXPECT_EQ(lance(dir, "entree.rpss", "", "", "--resume"), 73);
  EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt")
                .rfind("genere_rapss : entree.rpss (--resume) ne pourrait pas être écrit : "
                       "écraserait le fichier d'entrée du traitement (FicRAPSSent)",
                       0),
            0u)
      << test::lit_fichier(dir / "erreurs.txt");
  EXPECT_EQ(lance(dir, "entree.rpss", "", "--force ", "--resume"), KORVANE_ECHEC_RESUME);
  EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt"),
            "genere_rapss : entree.rpss : le fichier de résumé (--resume) n'a pas pu être ouvert : "
            "écraserait le fichier d'entrée du traitement (FicRAPSSent).\n");
  ASSERT_EQ(lance(dir, "sortie/resume.json", "", "", "--resume"), 0);
  EXPECT_EQ(test::lit_fichier(dir / "sortie" / "resume.json").rfind("{\n  \"format\"", 0), 0u);
  EXPECT_NE(test::lit_fichier(dir / "console.txt")
                .find("Résumé JSON : " + dir.string() + "/sortie/resume.json\n"),
            std::string::npos);
}

// The command's --html and --resume are the library's FicRapportHTML and
// FicResume: a host that sets them in its INI file gets the same page (but
// for the minute it was made) and the same summary, and the run's other
// files are the same with or without them.
TEST(PageHtmlCommande, LaPageEtLeResumeDeLaCommandeSontCeuxDUnHote) {
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir);
  // A previous detail file, of the run with line 6 corrected: both runs
  // compare themselves with it.
  const std::string exemple = test::lit_fichier(dir / "entree.rpss");
  std::string corrigee = exemple;
  const std::size_t d0004 = corrigee.find("D0004");
  ASSERT_NE(d0004, std::string::npos);
  ASSERT_EQ(corrigee[d0004 + 28], '3');  // sexe, 28 characters after the stay number
  corrigee[d0004 + 28] = '1';
  test::ecrit_fichier(dir / "entree.rpss", corrigee);
  ASSERT_EQ(lance(dir, "precedent.csv", "", "", "--detail"), 0);
  test::ecrit_fichier(dir / "entree.rpss", exemple);
  ASSERT_EQ(lance(dir, "rapport.html", "", "--resume resume.json --avant precedent.csv "), 0)
      << test::lit_fichier(dir / "erreurs.txt");
  const std::string page = test::lit_fichier(dir / "rapport.html");
  const std::string resume = test::lit_fichier(dir / "resume.json");
  std::map<std::string, std::string> sorties;
  for (const auto& f : fs::directory_iterator(dir / "sortie")) {
    sorties[f.path().filename().string()] = test::lit_fichier(f.path());
  }
  fs::remove(dir / "rapport.html");
  fs::remove(dir / "resume.json");
  test::ecrit_fichier(dir / "korvane.ini",
                      test::lit_fichier(dir / "korvane.ini") +
                          "FicRapportHTML=rapport.html\nFicResume=resume.json\n"
                          "FicDetailPrecedent=precedent.csv\n");
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    fs::current_path(dir);
    ::_exit(::genere_rapss("korvane.ini", "01122006", "01012008"));
  }
  int statut = 0;
  ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
  ASSERT_TRUE(WIFEXITED(statut));
  EXPECT_EQ(WEXITSTATUS(statut), KORVANE_OK);
  const std::string page_hote = test::lit_fichier(dir / "rapport.html");
  EXPECT_NE(page_hote.find("<time datetime=\""), std::string::npos);
  EXPECT_TRUE(sans_horodatage(page_hote) == sans_horodatage(page));
  EXPECT_TRUE(test::lit_fichier(dir / "resume.json") == resume);
  EXPECT_NE(resume.find("\"constats_nouveaux\": 1,"), std::string::npos) << resume;
  for (const auto& [nom, contenu] : sorties) {
    EXPECT_TRUE(test::lit_fichier(dir / "sortie" / nom) == contenu) << nom;
  }
}

// The page goes through the rules of every output: never over a file that
// another run holds (here its input, under the shared lock that a run
// takes), never over a name that the tables lookup would take for a table,
// never waiting on a FIFO; and an earlier page is replaced only by a
// complete one.
TEST(PageHtmlCommande, JamaisSurUnFichierTenuUneTableOuUnTube) {
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir);
  test::ecrit_fichier(dir / "autre_entree.rpss", "lignes d'un autre traitement\n");
  ASSERT_EQ(::mkfifo((dir / "page.fifo").c_str(), 0600), 0);
  // Before the run and, with --force, at the library's opening.
  for (const char* options : {"", "--force "}) {
    {
      const int fd = ::open((dir / "autre_entree.rpss").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::flock(fd, LOCK_SH), 0);
      EXPECT_EQ(lance(dir, "autre_entree.rpss", "", options), 73);
      ::close(fd);
    }
    EXPECT_EQ(test::lit_fichier(dir / "autre_entree.rpss"), "lignes d'un autre traitement\n");
    EXPECT_NE(test::lit_fichier(dir / "erreurs.txt")
                  .find("fichier verrouillé par un autre traitement ou un autre programme"),
              std::string::npos)
        << options << test::lit_fichier(dir / "erreurs.txt");

    fs::rename(dir / "tables" / "hadghpec.tab", dir / "tables" / "HADGHPEC.TAB");
    EXPECT_EQ(lance(dir, "tables/hadghpec.tab", "", options), 73);
    EXPECT_FALSE(fs::exists(dir / "tables" / "hadghpec.tab"));
    EXPECT_EQ(lance(dir, "tables/codegeog.TAB", "", options), 73)
        << "codegeog.tab as the lookup finds it";
    fs::rename(dir / "tables" / "HADGHPEC.TAB", dir / "tables" / "hadghpec.tab");

    EXPECT_EQ(lance(dir, "page.fifo", "", options), 73) << "refused, not waited for";
    EXPECT_NE(test::lit_fichier(dir / "erreurs.txt")
                  .find("ce n'est pas un fichier ordinaire (tube nommé ou périphérique)"),
              std::string::npos)
        << options << test::lit_fichier(dir / "erreurs.txt");
  }

  // A full disk (the file-size limit, its signal ignored): the run's files
  // fit, the page does not; the earlier page stays whole, and the log says
  // that the page could not be written.
  test::ecrit_fichier(dir / "rapport.html", "page précédente");
  EXPECT_EQ(lance(dir, "rapport.html", "trap '' XFSZ; ulimit -f 20;"), 73);
  EXPECT_EQ(test::lit_fichier(dir / "rapport.html"), "page précédente");
  EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt"), echec_page("rapport.html"));
  EXPECT_NE(test::lit_fichier(dir / "sortie" / "korvane.log")
                .find("Erreur d'\xE9"
                      "criture dans le fichier rapport.html\r\n"),
            std::string::npos);
  for (const auto& f : fs::directory_iterator(dir)) {
    EXPECT_EQ(f.path().filename().string().find("rapport.html."), std::string::npos)
        << "temporary left: " << f.path();
  }
  ASSERT_EQ(lance(dir, "rapport.html"), 0) << test::lit_fichier(dir / "erreurs.txt");
  EXPECT_EQ(test::lit_fichier(dir / "rapport.html").rfind("<!DOCTYPE html>", 0), 0u);
}

// A carried grouping that differs only because the period put 9999 and 027
// in place of the computed ones is said so on its line of the comparison. A
// period that starts after the example's sub-sequences end leaves each
// record with GHPC 9999 and its zones: lines 3 and 4 (B0002, line 4's
// carried 0099 made 0050) carry what the grouping computes, line 6 (D0004)
// the GHPC computed with another return code.
TEST(PageHtmlCommande, LaPeriodeSeuleFaitLaDifference) {
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir);
  std::string entree = test::lit_fichier(dir / "entree.rpss");
  std::size_t ligne = 0;
  for (int i = 1; i < 4; ++i) ligne = entree.find("\r\n", ligne) + 2;
  // The carried GHPC: after the record (229) and its version and return code.
  ASSERT_EQ(entree.substr(ligne + 234, 4), "0099");
  entree.replace(ligne + 234, 4, "0050");
  test::ecrit_fichier(dir / "entree.rpss", entree);
  const std::string commande = "cd \"" + dir.string() + "\" && \"" +
                               (test::repertoire_binaires() / "genere_rapss").string() +
                               "\" --html rapport.html korvane.ini 01022007 01012008 > /dev/null";
  ASSERT_EQ(std::system(commande.c_str()), 0);
  const std::string page = test::lit_fichier(dir / "rapport.html");
  const std::size_t ghpc = page.find("<tbody class=\"groupe issue\" data-ligne=\"3\"");
  ASSERT_NE(ghpc, std::string::npos);
  const std::string bloc = page.substr(ghpc, page.find("</tbody>", ghpc) - ghpc);
  EXPECT_NE(bloc.find("data-nombre=\"3\" data-periode-seule=\"2\""), std::string::npos) << bloc;
  EXPECT_NE(bloc.find("dont 2 hors période, dont la différence ne vient que de la période"),
            std::string::npos);
  const std::string seule =
      "hors période : le groupage calculé avant que la période ne le remplace par 9999 et 027 "
      "(GHPC 0050, code retour 000) est celui qui est fourni : seule la période fait la "
      "différence";
  for (const auto& [debut, attendue] :
       {std::pair{"<li data-sejour=\"B0002\" data-ligne=\"3\">", true},
        {"<li data-sejour=\"B0002\" data-ligne=\"4\">", true},
        {"<li data-sejour=\"D0004\" data-ligne=\"6\">", false}}) {
    const std::size_t li = bloc.find(debut);
    ASSERT_NE(li, std::string::npos) << debut << bloc;
    const std::string element = bloc.substr(li, bloc.find("</li>", li) - li);
    EXPECT_EQ(element.find(seule) != std::string::npos, attendue) << element;
  }
  // Zones that differ are not the period's doing.
  const std::size_t les_deux = page.find("<tbody class=\"groupe issue\" data-ligne=\"4\"");
  EXPECT_NE(page.find("data-periode-seule=\"0\"", les_deux), std::string::npos);
}

// --avant: the three counts after the report; the detail file that the run
// replaces may be the one it compares with, another output may not be; a
// file that cannot be read is a warning, and the run goes on.
TEST(PageHtmlCommande, AvantCompteLesConstatsDuTraitementPrecedent) {
  const fs::path dir = test::repertoire_test();
  prepare_exemple(dir);
  ASSERT_EQ(lance(dir, "sortie/detail.csv", "", "", "--detail"), 0);
  const std::string premier = test::lit_fichier(dir / "sortie" / "detail.csv");
  ASSERT_EQ(lance(dir, "sortie/detail.csv", "", "--avant sortie/detail.csv ", "--detail"), 0)
      << test::lit_fichier(dir / "erreurs.txt");
  // The same input: the 16 findings compared remain (the rejected lines
  // without a stay number are not compared).
  const std::string console = test::lit_fichier(dir / "console.txt");
  EXPECT_NE(console.find("\nDepuis le traitement précédent (" + fs::canonical(dir).string() +
                         "/sortie/detail.csv) :\n  0 séjour corrigé\n"
                         "  0 nouveau constat\n  16 constats restants\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("  détail précédent : "), std::string::npos) << console;
  EXPECT_TRUE(test::lit_fichier(dir / "sortie" / "detail.csv") == premier);

  EXPECT_EQ(lance(dir, "sortie/detail.csv", "", "--avant sortie/detail.csv "), 73);
  EXPECT_EQ(test::lit_fichier(dir / "erreurs.txt")
                .rfind("genere_rapss : sortie/detail.csv (--html) ne pourrait pas être écrit : "
                       "écraserait le fichier détail du traitement précédent "
                       "(FicDetailPrecedent), que ce traitement lit ; donnez à --html un autre "
                       "nom.\n",
                       0),
            0u)
      << test::lit_fichier(dir / "erreurs.txt");
  EXPECT_TRUE(test::lit_fichier(dir / "sortie" / "detail.csv") == premier);

  ASSERT_EQ(lance(dir, "rapport.html", "", "--avant absent.csv "), 0);
  const std::string raison = "fichier absent (chemin relatif, pris depuis le répertoire courant " +
                             fs::canonical(dir).string() + ")";
  EXPECT_NE(test::lit_fichier(dir / "erreurs.txt")
                .find("genere_rapss : attention : Fichier détail du traitement précédent "
                      "illisible : ce traitement n'y est pas comparé — FicDetailPrecedent : "
                      "absent.csv — " +
                      raison + "\n"),
            std::string::npos)
      << test::lit_fichier(dir / "erreurs.txt");
  EXPECT_NE(test::lit_fichier(dir / "console.txt")
                .find("\nPas de comparaison avec le traitement précédent : absent.csv n'a pas pu "
                      "être lu : " +
                      raison + ".\n"),
            std::string::npos)
      << test::lit_fichier(dir / "console.txt");
  EXPECT_NE(test::lit_fichier(dir / "rapport.html").find("data-precedent=\"illisible\""),
            std::string::npos);
}

// Paths decoded once: the current directory's UTF-8 name and a setting's
// Windows-1252 name both read "Données" and "différences", never their
// bytes decoded twice; a record's byte that Windows-1252 leaves undefined is
// shown as U+FFFD.
TEST(PageHtmlCommande, CheminsAccentuesEtOctetsIndefinis) {
  const fs::path dir = test::repertoire_test() / "Données HAD 2026";
  fs::create_directories(dir);
  prepare_exemple(dir);
  std::string ini = test::lit_fichier(dir / "korvane.ini");
  const std::string diff = "FicDiff=sortie/differences.txt";
  ini.replace(ini.find(diff), diff.size(), "FicDiff=sortie/diff\xE9rences.txt");
  test::ecrit_fichier(dir / "korvane.ini", ini);
  std::string entree = test::lit_fichier(dir / "entree.rpss");
  // The FINESS number of the establishment, which the page quotes.
  entree[12] = '\x81';
  test::ecrit_fichier(dir / "entree.rpss", entree);
  ASSERT_EQ(lance(dir, "rapport.html"), 0) << test::lit_fichier(dir / "erreurs.txt");
  std::string page = test::lit_fichier(dir / "rapport.html");
  // A path may break after each of its separators: its names apart.
  for (const std::string balise : {"<wbr>", "<span class=\"nom\">", "</span>"}) {
    for (std::size_t i = page.find(balise); i != std::string::npos; i = page.find(balise, i)) {
      page.erase(i, balise.size());
    }
  }
  EXPECT_NE(page.find("/Données HAD 2026/sortie/différences.txt"), std::string::npos);
  EXPECT_EQ(page.find("Ã"), std::string::npos) << "decoded twice";
  EXPECT_EQ(page.find('\x81'), std::string::npos);
  EXPECT_NE(page.find("FINESS établissement <b>\uFFFD"), std::string::npos);
  const std::string console = test::lit_fichier(dir / "console.txt");
  EXPECT_NE(console.find("/Données HAD 2026/sortie/différences.txt"), std::string::npos) << console;
  EXPECT_EQ(console.find("Ã"), std::string::npos) << console;
}

}  // namespace
}  // namespace korvane

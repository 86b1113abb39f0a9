// genere_rapss --explique and --sejour over the example installation: what is
// printed for the records that show each part of the grouping, the arguments,
// and the run's own files left as they were.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "exemple_commande.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

struct Execution {
  int code;
  std::string sortie;
  std::string erreurs;
};

class Explique : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::repertoire_test();
    test::prepare_exemple(dir_);
  }

  Execution execute(const std::string& arguments) const {
    const std::string commande = "cd \"" + dir_.string() + "\" && \"" +
                                 (test::repertoire_binaires() / "genere_rapss").string() + "\" " +
                                 arguments + " >console.txt 2>erreurs.txt";
    const int statut = std::system(commande.c_str());
    return {WIFEXITED(statut) ? WEXITSTATUS(statut) : -1, test::lit_fichier(dir_ / "console.txt"),
            test::lit_fichier(dir_ / "erreurs.txt")};
  }

  Execution explique(const std::string& demande) const {
    return execute(demande + " korvane.ini 01122006 01012008");
  }

  fs::path dir_;
};

// Every text below must appear, in this order, in what is printed for the line.
struct Cas {
  int ligne;
  std::vector<std::string> textes;
};

TEST_F(Explique, CeQuiEstMontrePourChaqueEtapeDuGroupage) {
  const Cas cas[] = {
      // Stay B: two slices, each with its interval, coefficients, product and zone;
      // the carried grouping agrees.
      {3,
       {"séjour de numéro séquentiel 2 (numéro donné sur cette ligne)",
        "sexe                      « 1 » (sexe, position 69, 1 caractère)\n",
        "ghpc                      « 0050 »",
        "zone 2 : zone « 03 »",
        "controle_sexe : conforme",
        "table 3 (indice de Karnofsky), champ « 040 » : clé 40 → code 4",
        "Enregistrement trouvé : MPP 5, MPA 1, IK 4 → GHPC 0050",
        "Sous-séquence : jours 1 à 31",
        "Tranche 1 :",
        "jours 1 à 30 (jour d'arrêt 31), indice de pondération 1",
        "jours 1 à 30, du « 01012007 » au « 30012007 » : 30 jours\n",
        "IK (enregistrement 4) 1,1, pondération (enregistrement 1) 1,1",
        "produit ((pondération × IK) × MPA) × MPP = 1,2100000000000002",
        "y = produit × 100 = 121,00000000000001",
        "seuils 121 ≤ y < 150 → zone 04",
        "Tranche 2 :",
        "jour 31, le « 31012007 » : 1 jour\n",
        "pondération (enregistrement 2) 1\n",
        "produit ((pondération × IK) × MPA) × MPP = 1,1",
        "seuils 100 ≤ y < 121 → zone 03",
        "Code retour de l'enregistrement : 000",
        "zone fournie 2, nb_jours      « 001 » (position 171)",
        "zone calculée 2, zone         « 03 » (position 189)",
        "zone 2, nb_jours : fourni « 001 », calculé « 001 » : identiques",
        "compté dans nb_groupage_identique ; pas de ligne au fichier des différences.\n",
        "« B0002               0000201012007 »",
        "« 750000010H2275000002800002056   1693832         0318 8 0100003110501          "
        "040C500"}},
      // Stay B again: the carried GHPC differs.
      {4,
       {"(comme la ligne d'avant)", "nb_zones : fourni « 2 », calculé « 2 » : identiques",
        "zone 1, numéro : fourni « 04 », calculé « 04 » : identiques",
        "zone 1, nb_jours : fourni « 016 », calculé « 016 » : identiques",
        "ghpc : fourni « 0099 », calculé « 0050 » : différents",
        "zones identiques, GHPC différent, compté dans nb_ghpc_different ; une ligne au fichier "
        "des différences.\n",
        "différences de groupage (FicDiff) :\n    « 0000201002000009920401603001000005020401603001 "
        "»"}},
      // Stay C: the zones differ, the comparison stops at the count.
      {5,
       {"nb_zones : fourni « 1 », calculé « 2 » : différents",
        "ghpc : fourni « 0024 », calculé « 0024 » : identiques",
        "compté dans nb_zones_differentes"}},
      // Stay D: the same grouping with another return code, counted twice.
      {6,
       {"code_retour : fourni « 000 », calculé « 504 » : différents",
        "compté dans nb_groupage_identique et dans nb_code_retour_different ; pas de ligne au "
        "fichier des différences.\n"}},
      // Stay G: blocked.
      {9,
       {"date_naissance : code 002", "table 1 (MPP), champ « 99 » : clé 99 absente de la table",
        "Un des trois codes vaut -1 : hadghpec.tab n'est pas lu",
        "Plus petit code bloquant : code 002", "erreurs bloquantes (FicErrBloq) :"}},
      // Stay H: outside the period.
      {10,
       {"hors de la période", "code retour 027 et GHPC 9999",
        "Code retour de l'enregistrement : code 027"}},
      // Stay I: a blank MPA searched with the code 1.
      {11,
       {"table 2 (MPA), champ «    » : vide", "Codes cherchés : MPP 5, MPA 1, IK 4",
        "plus petit code non bloquant : code 516"}},
      // A line of an unknown kind.
      {15,
       {"Ligne ignorée : RPSS avec un format non conforme.",
        "Enregistrement N° 15 du fichier d'entrée : RPSS avec un format non conforme"}},
      // Stay P: the index above every one of its pair (524) is lowered.
      {22,
       {"Codes cherchés : MPP 5, MPA 1, IK 10.",
        "Enregistrements de hadghpec.tab pour le couple MPP 5, MPA 1 : IK 2 (GHPC 0049), IK 4 "
        "(GHPC 0050), IK 6 "
        "(GHPC 0051), IK 8 (GHPC 0052).",
        "Tous les codes IK du couple sont inférieurs au code cherché 10 : code 524",
        "le code IK est abaissé à 8, le plus haut du couple",
        "IK (enregistrement 8) 0,8500000000000001", "→ zone 02"}},
      // Stay Q: an index between two listed ones (525).
      {23, {"Le code IK 3 n'est pas listé pour le couple : code 525", "le code IK reste 3"}},
      // Stay R: a pair absent from the table (517), neutral MPA coefficient.
      {24,
       {"Aucun enregistrement n'a le couple MPP 5, MPA 4 : code 517", "le code MPA devient -1",
        "MPA (code -1, neutre) 1,"}},
      // Line 28, added below: a discharge date that does not exist (508); the
      // order controls that read it are not made, the others are.
      {28,
       {"date_sortie               « 32012007 »", "date_sortie : code 508",
        "date_entree ≤ date_debut_sequence : conforme",
        "date_debut_sequence ≤ date_sortie : non fait (une des deux dates n'a pas passé son "
        "propre contrôle)",
        "date_debut_sequence ≤ date_fin_sequence : conforme"}},
  };
  // The example's first line again, its discharge date (the first 31032007
  // of the line, before the end of the sequence) made 32012007.
  const std::string entree = test::lit_fichier(dir_ / "entree.rpss");
  std::string ligne = entree.substr(0, entree.find("\r\n"));
  ligne.replace(ligne.find("31032007"), 8, "32012007");
  test::ecrit_fichier(dir_ / "entree.rpss", entree + ligne + "\r\n");
  for (const Cas& c : cas) {
    const Execution e = explique("--explique " + std::to_string(c.ligne));
    EXPECT_EQ(e.code, 0) << c.ligne << "\n" << e.erreurs;
    EXPECT_NE(e.sortie.find("=== Ligne " + std::to_string(c.ligne) + " du fichier"),
              std::string::npos);
    std::size_t depuis = 0;
    for (const std::string& texte : c.textes) {
      const std::size_t trouve = e.sortie.find(texte, depuis);
      EXPECT_NE(trouve, std::string::npos)
          << "line " << c.ligne << ": « " << texte << " » missing (in this order) from:\n"
          << e.sortie;
      if (trouve != std::string::npos) depuis = trouve + texte.size();
    }
    EXPECT_NE(e.sortie.find("1 ligne expliquée."), std::string::npos);
  }
}

TEST_F(Explique, UnSejourEntier) {
  const Execution e = explique("--sejour A0001");
  EXPECT_EQ(e.code, 0) << e.erreurs;
  // Lines 1, 2 and 27; line 27 comes back after other stays and gets a new number.
  for (const char* texte :
       {"=== Ligne 1 du", "=== Ligne 2 du", "=== Ligne 27 du",
        "séjour de numéro séquentiel 21 (numéro donné", "3 lignes expliquées."}) {
    EXPECT_NE(e.sortie.find(texte), std::string::npos) << texte << "\n" << e.sortie;
  }
  EXPECT_EQ(e.sortie.find("=== Ligne 3 du"), std::string::npos);
}

// Files that exist keep their bytes and their modification time, and no file
// is created, whatever is asked.
TEST_F(Explique, LesFichiersDuTraitementNeSontPasTouches) {
  const std::string avant_rapss = "une ligne d'un traitement précédent\r\n";
  test::ecrit_fichier(dir_ / "sortie" / "rapss.txt", avant_rapss);
  test::ecrit_fichier(dir_ / "sortie" / "korvane.log", "journal précédent\r\n");
  const auto ancienne = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(dir_ / "sortie" / "rapss.txt", ancienne);
  fs::last_write_time(dir_ / "sortie" / "korvane.log", ancienne);

  auto photo = [this] {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> fichiers;
    for (const auto& f : fs::recursive_directory_iterator(dir_)) {
      const std::string nom = f.path().filename().string();
      if (!f.is_regular_file() || nom == "console.txt" || nom == "erreurs.txt") continue;
      fichiers[f.path().string()] = {test::lit_fichier(f.path()), f.last_write_time()};
    }
    return fichiers;
  };
  const auto avant = photo();
  for (const char* demande :
       {"--explique 3", "--explique 13", "--sejour B0002", "--explique 999", "--sejour ZZZ"}) {
    execute(std::string(demande) + " korvane.ini 01122006 01012008");
    EXPECT_TRUE(photo() == avant) << demande;
  }
  EXPECT_EQ(test::lit_fichier(dir_ / "sortie" / "rapss.txt"), avant_rapss);
}

TEST_F(Explique, ArgumentsEtLignesAbsentes) {
  for (const char* arguments :
       {"--explique", "--explique 3 korvane.ini 01122006",
        "--explique 0 korvane.ini 01122006 01012008", "--explique 3x korvane.ini 01122006 01012008",
        "--explique -2 korvane.ini 01122006 01012008", "--explique 3 korvane.ini 0112200 01012008",
        "--sejour \"\" korvane.ini 01122006 01012008",
        "--sejour 123456789012345678901 korvane.ini 01122006 01012008",
        "--explique 3 korvane.ini 01122006 01012008 x"}) {
    const Execution e = execute(arguments);
    EXPECT_EQ(e.code, 64) << arguments;
    EXPECT_NE(e.erreurs.find("usage : genere_rapss --explique N FICHIER_INI DEBUT FIN"),
              std::string::npos)
        << arguments << "\n"
        << e.erreurs;
  }
  Execution e = explique("--explique 28");
  EXPECT_EQ(e.code, 65);
  EXPECT_NE(e.erreurs.find("le fichier d'entrée compte moins de 28 lignes"), std::string::npos);
  e = explique("--sejour Z9999");
  EXPECT_EQ(e.code, 65);
  EXPECT_NE(
      e.erreurs.find("aucune ligne du fichier d'entrée ne porte le numéro de séjour « Z9999 »"),
      std::string::npos);
  e = execute("--explique 3 absent.ini 01122006 01012008");
  EXPECT_EQ(e.code, 7);
  EXPECT_EQ(e.erreurs, "genere_rapss : absent.ini : le fichier INI n'a pas pu être ouvert.\n");
}

// With a detail file set, every line of the example is explained (the
// detail rows among the lines that would be written), each run ending by
// itself: the explainer holds a place for every file of the outputs table.
TEST_F(Explique, ChaqueLigneAvecLeFichierDeDetail) {
  std::string ini = test::lit_fichier(dir_ / "korvane.ini");
  ini += "FicDetail=sortie/detail.csv\n";
  test::ecrit_fichier(dir_ / "korvane.ini", ini);
  bool detail_montre = false;
  for (int ligne = 1; ligne <= 27; ++ligne) {
    const Execution e = explique("--explique " + std::to_string(ligne));
    ASSERT_EQ(e.code, 0) << ligne << "\n" << e.erreurs;
    detail_montre = detail_montre || e.sortie.find("détail (FicDetail) :") != std::string::npos;
  }
  EXPECT_TRUE(detail_montre);
  EXPECT_FALSE(fs::exists(dir_ / "sortie" / "detail.csv")) << "no file is written";
}

// A record's control bytes (here a FINESS number that would clear the
// screen and ring) reach neither the command's report nor the explainer as
// such: they are shown by their codes.
TEST_F(Explique, LesOctetsDeControleSontMontresParLeurCode) {
  std::string entree = test::lit_fichier(dir_ / "entree.rpss");
  entree.replace(12, 9, "\x1B[2J\x1B[H\x07X");
  test::ecrit_fichier(dir_ / "entree.rpss", entree);
  auto sans_controle = [](const std::string& texte) {
    for (const unsigned char c : texte) {
      if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
    }
    return true;
  };
  const Execution rapport = execute("korvane.ini 01122006 01012008");
  ASSERT_EQ(rapport.code, 0) << rapport.erreurs;
  EXPECT_TRUE(sans_controle(rapport.sortie)) << rapport.sortie;
  EXPECT_TRUE(sans_controle(rapport.erreurs)) << rapport.erreurs;
  EXPECT_NE(rapport.sortie.find("\\x1B[2J\\x1B[H\\x07"), std::string::npos) << rapport.sortie;
  const Execution e = explique("--explique 1");
  ASSERT_EQ(e.code, 0) << e.erreurs;
  EXPECT_TRUE(sans_controle(e.sortie)) << e.sortie;
  EXPECT_NE(e.sortie.find("\\x1B[2J\\x1B[H\\x07"), std::string::npos) << e.sortie;
  // The run's own files keep the bytes as they were read.
  EXPECT_NE(test::lit_fichier(dir_ / "sortie" / "korvane.log").find("\x1B[2J"), std::string::npos);
}

}  // namespace
}  // namespace korvane

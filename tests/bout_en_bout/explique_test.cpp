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
        "ghpc                      « 0050 »", "zone 2 : zone « 03 »", "controle_sexe : conforme",
        "table 3 (indice de Karnofsky), champ « 040 » : clé 40 → code 4",
        "Enregistrement trouvé : MPP 5, MPA 1, IK 4 → GHPC 0050", "Sous-séquence : jours 1 à 31",
        "Tranche 1 :", "jours 1 à 30 (jour d'arrêt 31), indice de pondération 1",
        "jours 1 à 30, du « 01012007 » au « 30012007 » : 30 jours\n",
        "IK (enregistrement 4) 1,1, pondération (enregistrement 1) 1,1",
        // The short form of a double, and the exact one where they differ.
        "produit ((pondération × IK) × MPA) × MPP = 1,21 (exactement 1,2100000000000002 en "
        "calcul flottant)\n",
        "y = produit × 100 = 121 (exactement 121,00000000000001 en calcul flottant)\n",
        "seuils 121 ≤ y < 150 → zone 04", "Tranche 2 :", "jour 31, le « 31012007 » : 1 jour\n",
        "pondération (enregistrement 2) 1\n", "produit ((pondération × IK) × MPA) × MPP = 1,1\n",
        "seuils 100 ≤ y < 121 → zone 03", "Code retour de l'enregistrement : 000",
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
        "IK (enregistrement 8) 0,85 (exactement 0,8500000000000001 en calcul flottant)",
        "→ zone 02"}},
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

// The texts of `textes` that are not found in `sortie`, each after the one
// before it; empty when all are.
std::string absents_dans_l_ordre(const std::string& sortie,
                                 const std::vector<std::string>& textes) {
  std::string absents;
  std::size_t depuis = 0;
  for (const std::string& texte : textes) {
    const std::size_t trouve = sortie.find(texte, depuis);
    if (trouve == std::string::npos) {
      absents += "« " + texte + " »\n";
    } else {
      depuis = trouve + texte.size();
    }
  }
  return absents;
}

// The summary comes first: the verdict, the return code, each finding of the
// line in one line with its hint, the GHPC and the zones; then the detail,
// which --court leaves out.
TEST_F(Explique, LeResumeAvantLeDetail) {
  // The example without the line end of its last line (27, of 229 characters).
  std::string entree = test::lit_fichier(dir_ / "entree.rpss");
  ASSERT_EQ(entree.substr(entree.size() - 2), "\r\n");
  entree.resize(entree.size() - 2);
  test::ecrit_fichier(dir_ / "entree.rpss", entree);
  const Cas cas[] = {
      {9,
       {"Résumé\n",
        "  Verdict : bloqué par le code 002 : GHPC 9999, zones tarifaires non calculées\n",
        "  Code retour : 002 — Date de naissance mal formée ou qui n'existe pas (JJMMAAAA "
        "attendu)\n",
        "  Constats (ceux du fichier de détail) :\n",
        "    002 (bloquante) Date de naissance mal formée ou qui n'existe pas (JJMMAAAA attendu) — "
        "date_naissance : 31021950 — le 31 février n'existe pas (28 jours en février 1950)\n",
        "    025 (bloquante) Mode de prise en charge principal absent ou inconnu de la table de "
        "transcodage : pas de GHPC — mpp : 99\n",
        "  GHPC : 9999\n", "  Zones : 1 zone : zone 99 du 01/01/2007 au 31/01/2007 (0 jour)\n",
        "\nDétail\n", "\nContrôles\n", "date_naissance : code 002"}},
      {3,
       {"  Verdict : groupé sans erreur\n", "  Code retour : 000 (sans erreur)\n",
        "  Constats : aucun\n", "  GHPC : 0050\n",
        "  Zones : 2 zones : zone 04 du 01/01/2007 au 30/01/2007 (30 jours), zone 03 du "
        "31/01/2007 au 31/01/2007 (1 jour)\n",
        "\nDétail\n"}},
      // Rejected lines: the reason, the length in the file, the length
      // expected, the hint, as the detail file gives them.
      {16,
       {"  Verdict : ligne ignorée : ce n'est pas un RPSS que le traitement lit\n",
        "    R03 (ligne rejetée) Type ou longueur de ligne non reconnus : ignorée (H02 ou HA2 de "
        "229 caractères, H12 ou HB2 de 239 caractères plus 21 par zone) — format / longueur : H02 "
        "/ 230 caractères — 229 caractères attendus pour H02, 230 lus (1 de trop)\n",
        "\nDétail\n", "  Ligne ignorée : RPSS avec un format non conforme.\n"}},
      {27,
       {"— format / longueur : H02 / 229 caractères — dernière ligne sans fin de ligne : son "
        "dernier caractère n'est pas lu — 229 caractères attendus pour H02, 228 lus (1 de "
        "moins)\n"}},
      {17,
       {"    528 (non bloquante) Un diagnostic associé est mal formé ou absent de la liste des "
        "diagnostics (diagctrl.tab) — das : C780    I509    Z999 — das (3) : Z99 est dans la "
        "liste, pas l'extension Z999\n"}},
  };
  for (const Cas& c : cas) {
    const Execution complete = explique("--explique " + std::to_string(c.ligne));
    EXPECT_EQ(complete.code, 0) << complete.erreurs;
    EXPECT_EQ(absents_dans_l_ordre(complete.sortie, c.textes), "") << complete.sortie;

    const Execution courte = explique("--explique " + std::to_string(c.ligne) + " --court");
    EXPECT_EQ(courte.code, 0) << courte.erreurs;
    std::vector<std::string> resume;
    for (const std::string& t : c.textes) {
      if (t == "\nDétail\n") break;
      resume.push_back(t);
    }
    resume.push_back("\n1 ligne expliquée.\n");
    EXPECT_EQ(absents_dans_l_ordre(courte.sortie, resume), "") << courte.sortie;
    EXPECT_EQ(courte.sortie.find("Détail"), std::string::npos) << courte.sortie;
    EXPECT_EQ(courte.sortie.find("Lignes que le traitement écrirait"), std::string::npos);
  }
}

// What if: line 20 (codes 023 and 024) regrouped with a field replaced.
TEST_F(Explique, EtSiUnChampValaitAutreChose) {
  const std::string disparu_023 =
      "    023 — Fin de la sous-séquence postérieure à la date de sortie\n";
  const std::string disparu_024 =
      "    024 — Fin de la sous-séquence postérieure à la fin de la séquence\n";
  const struct {
    std::string avec;
    std::vector<std::string> textes;
  } cas[] = {
      {"--avec date_fin_sous_sequence=20012007",
       {"=== Ligne 20 du fichier", "    023 (bloquante)", "    024 (bloquante)", "\nDétail\n",
        "=== Ligne 20 avec date_fin_sous_sequence « 20012007 » (au lieu de « 31012007 ») ===\n",
        "1234120010101200720012007 »\n", "  Verdict : groupé sans erreur\n", "  Constats : aucun\n",
        "\nCe qui change\n", "  Codes disparus :\n" + disparu_023 + disparu_024,
        "  Codes nouveaux : aucun\n", "  Codes restants : aucun\n",
        "  Code retour : 023 — Fin de la sous-séquence postérieure à la date de sortie → 000 "
        "(sans erreur)\n",
        "  GHPC : 9999 → 0050\n",
        "  Zones : 1 zone : zone 99 du 01/01/2007 au 31/01/2007 (0 jour) → 1 zone : zone 04 du "
        "01/01/2007 au 20/01/2007 (20 jours)\n"}},
      {"--avec date_sortie=31012007",
       {"=== Ligne 20 avec date_sortie « 31012007 » (au lieu de « 20012007 ») ===\n",
        "  Verdict : bloqué par le code 024 : GHPC 9999, zones tarifaires non calculées\n",
        "  Codes disparus :\n" + disparu_023, "  Codes nouveaux : aucun\n",
        "  Codes restants :\n" + disparu_024, "  GHPC : 9999 (inchangé)\n"}},
      // Two fields at once, each value padded with blanks to its field; the
      // codes that appear have their hints.
      {"--avec sexe=3 --avec code_postal=2A0 --court",
       {"=== Ligne 20 avec sexe « 3 » (au lieu de « 1 »), code_postal « 2A0   » (au lieu de « "
        "75012 ») ===\n",
        "    514 (non bloquante) Code postal autre que cinq chiffres — code_postal : 2A0 — « 2A0·· "
        "» : le caractère 2 est « A » au lieu d'un chiffre\n",
        "  Codes disparus : aucun\n",
        "  Codes nouveaux :\n    504 — Sexe ni 1 ni 2\n    514 — Code postal autre que cinq "
        "chiffres\n",
        "  Codes restants :\n" + disparu_023 + disparu_024, "  GHPC : 9999 (inchangé)\n"}},
  };
  for (const auto& c : cas) {
    const Execution e = explique("--explique 20 " + c.avec);
    EXPECT_EQ(e.code, 0) << c.avec << "\n" << e.erreurs;
    EXPECT_EQ(absents_dans_l_ordre(e.sortie, c.textes), "") << c.avec << "\n" << e.sortie;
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
       {"--explique 3", "--explique 13", "--sejour B0002", "--explique 999", "--sejour ZZZ",
        "--explique 20 --avec date_sortie=31012007", "--explique 9 --court"}) {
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
        "--explique 3 korvane.ini 01122006 01012008 x",
        "--explique 20 --avec mpp korvane.ini 01122006 01012008",
        "--explique 20 --avec =01 korvane.ini 01122006 01012008",
        "--explique 20 korvane.ini 01122006 01012008 --avec",
        "--explique 20 --avec mpp=01 --avec mpp=02 korvane.ini 01122006 01012008",
        "--sejour A0001 --avec mpp=01 korvane.ini 01122006 01012008",
        "--explique 20 --avec \"mpp=\xC3\xA9\" korvane.ini 01122006 01012008"}) {
    const Execution e = execute(arguments);
    EXPECT_EQ(e.code, 64) << arguments;
    EXPECT_NE(
        e.erreurs.find("usage : genere_rapss --explique N [--court] [--avec CHAMP=VALEUR]...\n"
                       "                     FICHIER_INI DEBUT FIN\n"),
        std::string::npos)
        << arguments << "\n"
        << e.erreurs;
  }
  // --avec names a field of the record layout, with a value that fits it,
  // in a line that holds that field.
  const struct {
    const char* demande;
    int code;
    const char* message;
  } avec[] = {
      {"--explique 20 --avec date_sortye=31012007", 64,
       "champ « date_sortye » inconnu ; les champs du RPSS sont : format, finess_juridique, "
       "finess_etablissement, non_lu_21, num_sejour, date_naissance, sexe, code_postal, "
       "indicateur_1_2, non_lu_76, date_entree, mode_entree, provenance, date_sortie, "},
      {"--explique 20 --avec date_sortie=310120071", 64,
       "la valeur « 310120071 » compte 9 caractères, le champ date_sortie n'en a que 8."},
      {"--explique 14 --avec date_sortie=31012007", 65,
       "la ligne 14 compte 2 caractères : le champ date_sortie (position 95, 8 caractères) n'y "
       "est pas."},
  };
  Execution e;
  for (const auto& k : avec) {
    e = explique(k.demande);
    EXPECT_EQ(e.code, k.code) << k.demande;
    EXPECT_NE(e.erreurs.find(k.message), std::string::npos) << k.demande << "\n" << e.erreurs;
  }

  e = explique("--explique 28");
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
  // So are the arguments that the explainer repeats: a bound of 8 characters
  // and a stay number that no line has, each with an ESC.
  const Execution arguments = execute(
      "--sejour \"$(printf 'S\\033[H')\" korvane.ini \"$(printf '\\033[2J0101')\" 01012008");
  EXPECT_EQ(arguments.code, 65) << arguments.erreurs;
  EXPECT_TRUE(sans_controle(arguments.sortie)) << arguments.sortie;
  EXPECT_TRUE(sans_controle(arguments.erreurs)) << arguments.erreurs;
  EXPECT_NE(arguments.sortie.find("période du \\x1B[2J0101 au 01012008"), std::string::npos)
      << arguments.sortie;
  EXPECT_NE(arguments.erreurs.find("« S\\x1B[H »"), std::string::npos) << arguments.erreurs;
}

}  // namespace
}  // namespace korvane

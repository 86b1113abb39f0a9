// The run as a whole, in process: configuration, openings and their failures,
// the state kept between runs, the failures of memory and of writing, and
// runs that meet at the same time.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "allocations.h"
#include "enreg_test.h"
#include "lot/detail.h"
#include "lot/traitement.h"
#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"
#include "rpss/libelles.h"
#include "tables_test.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "sans_attente.h"
#endif

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The output settings, in the order of their opening, with the result of a
// failure to open each one.
constexpr std::pair<const char*, int> SORTIES[] = {
    {"FicLog", RESULTAT_LOG},
    {"FicRAPSSsor", RESULTAT_RAPSS},
    {"FicDiff", RESULTAT_DIFF},
    {"FicErrBloq", RESULTAT_ERR_BLOQ},
    {"FicErrNonBloq", RESULTAT_ERR_NON_BLOQ},
    {"FicNumSejNumSeq", RESULTAT_NUM_SEJ},
};
using test::EnregTest;

const char* const CLES[] = {"FicRPSSorig", "FicRAPSSent",   "FicRAPSSsor",
                            "FicDiff",     "FicLog",        "RepTab",
                            "FicErrBloq",  "FicErrNonBloq", "FicNumSejNumSeq"};

// The optional outputs, written only when their setting is given.
struct Facultative {
  const char* cle;
  int resultat;
  // The log line of its opening failure, before the path (Windows-1252).
  std::string message;
};
const Facultative FACULTATIVES[] = {
    {"FicDetail", RESULTAT_DETAIL, "Pb d'ouverture du fichier de d\xE9tail "},
    {"FicRapportHTML", RESULTAT_RAPPORT_HTML, "Pb d'ouverture du fichier du rapport HTML "},
    {"FicResume", RESULTAT_RESUME, "Pb d'ouverture du fichier de r\xE9sum\xE9 "},
};

// The header of the detail file, in Windows-1252.
const std::string ENTETE =
    "N\xB0 de ligne;N\xB0 de s\xE9jour;S\xE9quence;Sous-s\xE9quence;Nature;Code;Libell\xE9;"
    "Champ concern\xE9;Valeur trouv\xE9"
    "e;Explication\r\n";

class Traitement : public ::testing::Test {
 protected:
  void SetUp() override {
    fixe_date_du_jour("20070615");
    dir_ = test::repertoire_test();
    fs::create_directories(dir_ / "tables");
    fs::create_directories(dir_ / "sortie");
    const fs::path sources = fs::path(KORVANE_SOURCE_DIR) / "tests" / "bout_en_bout" / "tables";
    for (const auto& f : fs::directory_iterator(sources)) {
      test::construit_table(dir_ / "tables", f.path().stem().string(), test::lit_fichier(f.path()));
    }
    parametres_ = {
        {"FicRPSSorig", "origine.rpss"},
        {"FicRAPSSent", chemin("entree.rpss")},
        {"FicRAPSSsor", chemin("sortie/rapss.txt")},
        {"FicDiff", chemin("sortie/diff.txt")},
        {"FicLog", chemin("sortie/log.txt")},
        {"RepTab", chemin("tables")},
        {"FicErrBloq", chemin("sortie/bloq.txt")},
        {"FicErrNonBloq", chemin("sortie/nonbloq.txt")},
        {"FicNumSejNumSeq", chemin("sortie/numsej.txt")},
    };
    entree({EnregTest().texte(), EnregTest().met(champ_rpss::num_sejour, "B").texte()});
  }
  void TearDown() override {
    fait_echouer_allocation(0);
    fixe_date_du_jour(nullptr);
  }

  std::string chemin(const std::string& nom) const { return (dir_ / nom).string(); }

  void entree(const std::vector<std::string>& lignes) {
    std::string texte;
    for (const std::string& l : lignes) texte += l + "\r\n";
    test::ecrit_fichier(dir_ / "entree.rpss", texte);
  }

  std::string ecrit_ini() {
    std::string ini = "[KORVANE]\r\n";
    for (const char* cle : CLES) ini += std::string(cle) + "=" + parametres_[cle] + "\r\n";
    for (const Facultative& f : FACULTATIVES) {
      if (parametres_.count(f.cle) != 0) {
        ini += std::string(f.cle) + "=" + parametres_[f.cle] + "\r\n";
      }
    }
    if (parametres_.count("FicDetailPrecedent") != 0) {
      ini += "FicDetailPrecedent=" + parametres_["FicDetailPrecedent"] + "\r\n";
    }
    test::ecrit_fichier(dir_ / "korvane.ini", ini);
    return chemin("korvane.ini");
  }

  int lance(const char* debut = "01122006", const char* fin = "01012008") {
    const std::string ini = ecrit_ini();
    return lance_traitement(etat_, ini.c_str(), debut, fin);
  }

  std::string log() const { return test::lit_fichier(dir_ / "sortie" / "log.txt"); }

  // The log of a run whose opening of `chemin` failed: the failure line,
  // ending with the path, then the line of its reason, and nothing else.
  static void attend_echec(const std::string& log, const std::string& chemin,
                           const std::string& raison) {
    const std::size_t fin = log.find("\r\n");
    ASSERT_NE(fin, std::string::npos) << log;
    EXPECT_EQ(log.substr(0, fin).rfind(" " + chemin), fin - chemin.size() - 1) << log;
    EXPECT_EQ(log.substr(fin + 2), "Raison : " + raison + "\r\n") << log;
  }
  std::string detail() const { return test::lit_fichier(dir_ / "sortie" / "detail.csv"); }

  fs::path dir_;
  std::map<std::string, std::string> parametres_;
  EtatBibliotheque etat_;
};

TEST_F(Traitement, IniIntrouvableOuSansSection) {
  EXPECT_EQ(lance_traitement(etat_, chemin("absent.ini").c_str(), "01122006", "01012008"),
            RESULTAT_INI);
  EXPECT_EQ(lance_traitement(etat_, nullptr, "01122006", "01012008"), RESULTAT_INI);
  EXPECT_EQ(lance_traitement(etat_, dir_.string().c_str(), "01122006", "01012008"), RESULTAT_INI)
      << "a directory is not an INI file";
  EXPECT_TRUE(fs::is_empty(dir_ / "sortie")) << "nothing is created";

  test::ecrit_fichier(dir_ / "autre.ini", "[AUTRE]\r\nFicLog=" + chemin("sortie/log.txt") + "\r\n");
  EXPECT_EQ(lance_traitement(etat_, chemin("autre.ini").c_str(), "01122006", "01012008"),
            RESULTAT_LOG);
  EXPECT_TRUE(fs::is_empty(dir_ / "sortie"));
}

TEST_F(Traitement, ChaqueFichierNonOuvrableASonCodeEtSaLigne) {
  struct Cas {
    const char* cle;
    int resultat;
    std::string ligne;
  };
  const std::string absent = chemin("absent/fichier.txt");
  const Cas cas[] = {
      {"FicRAPSSent", RESULTAT_ENTREE, "Erreur ouverture fichier en entree " + absent + "\r\n"},
      {"FicRAPSSsor", RESULTAT_RAPSS, "Erreur ouverture fichier en sortie " + absent + "\r\n"},
      {"FicDiff", RESULTAT_DIFF,
       "Pb d'ouverture du fichier des diff\xE9"
       "rences de groupage " +
           absent + "\r\n"},
      {"FicErrBloq", RESULTAT_ERR_BLOQ,
       "Pb d'ouverture du fichier des erreurs bloquantes " + absent + "\r\n"},
      {"FicErrNonBloq", RESULTAT_ERR_NON_BLOQ,
       "Pb d'ouverture du fichier des erreurs non bloquantes " + absent + "\r\n"},
      {"FicNumSejNumSeq", RESULTAT_NUM_SEJ,
       "Erreur ouverture fichier de correspondance num\xE9"
       "ro de s\xE9"
       "jour <-> num\xE9"
       "ro s\xE9"
       "quentiel de s\xE9"
       "jour en sortie " +
           absent + "\r\n"},
  };
  const char* ordre[] = {"FicRAPSSsor", "FicDiff", "FicErrBloq", "FicErrNonBloq",
                         "FicNumSejNumSeq"};
  for (const Cas& k : cas) {
    fs::remove_all(dir_ / "sortie");
    fs::create_directories(dir_ / "sortie");
    const std::string avant = parametres_[k.cle];
    parametres_[k.cle] = absent;
    EXPECT_EQ(lance(), k.resultat) << k.cle;
    EXPECT_EQ(log(), k.ligne + "Raison : le r\xE9pertoire \xAB " + chemin("absent") +
                         " \xBB n'existe pas\r\n")
        << k.cle;
    // The outputs opened before the failure exist, empty; the later ones do not.
    bool avant_echec = std::string(k.cle) != "FicRAPSSent";
    for (const char* cle : ordre) {
      if (std::string(cle) == k.cle) avant_echec = false;
      if (parametres_[cle] == absent) continue;
      EXPECT_EQ(fs::exists(parametres_[cle]), avant_echec) << k.cle << " / " << cle;
      if (avant_echec) {
        EXPECT_EQ(fs::file_size(parametres_[cle]), 0u) << cle;
      }
    }
    parametres_[k.cle] = avant;
  }
  parametres_["FicLog"] = "";
  EXPECT_EQ(lance(), RESULTAT_LOG) << "an empty setting fails like a path that cannot be opened";
}

TEST_F(Traitement, UneSortieQuiNommeLEntreeNeLaTronquePas) {
  const std::string contenu = test::lit_fichier(dir_ / "entree.rpss");
  for (const auto& [cle, code] :
       std::map<std::string, int>{{"FicLog", RESULTAT_LOG},
                                  {"FicRAPSSsor", RESULTAT_RAPSS},
                                  {"FicNumSejNumSeq", RESULTAT_NUM_SEJ}}) {
    const std::string avant = parametres_[cle];
    parametres_[cle] = chemin("entree.rpss");
    EXPECT_EQ(lance(), code) << cle;
    EXPECT_EQ(test::lit_fichier(dir_ / "entree.rpss"), contenu) << cle;
    parametres_[cle] = avant;
  }
  parametres_["FicDiff"] = "/dev/null";
  EXPECT_EQ(lance(), RESULTAT_OK) << "a device is not the input file";
}

TEST_F(Traitement, UneSortieQuiNommeUnAutreFichierDuTraitementEstRefusee) {
  struct Cas {
    const char* cle;
    std::string valeur;
    int resultat;
    // A file of the installation that must come out unchanged, if any.
    std::string intact;
    // The reason that the log gives (none when the log is what failed).
    std::string raison;
  };
  const std::string ini = chemin("korvane.ini");
  const std::string table = chemin("tables/hadghpec.tab");
  const std::string sortie =
      "\xE9"
      "craserait une autre sortie du traitement (";
  auto la_table = [](const char* nom) {
    return "\xE9"
           "craserait la table " +
           std::string(nom) + " du r\xE9pertoire des tables (RepTab)";
  };
  const Cas cas[] = {
      {"FicErrNonBloq", parametres_["FicErrBloq"], RESULTAT_ERR_NON_BLOQ, "",
       sortie + "FicErrBloq)"},
      {"FicRAPSSsor", parametres_["FicLog"], RESULTAT_RAPSS, "", sortie + "FicLog)"},
      {"FicNumSejNumSeq", parametres_["FicDiff"], RESULTAT_NUM_SEJ, "", sortie + "FicDiff)"},
      {"FicDiff", ini, RESULTAT_DIFF, ini,
       "\xE9"
       "craserait le fichier INI du traitement"},
      {"FicLog", ini, RESULTAT_LOG, ini, ""},
      {"FicDiff", table, RESULTAT_DIFF, table, la_table("hadghpec.tab")},
      {"FicLog", chemin("tables/transstd.tab"), RESULTAT_LOG, chemin("tables/transstd.tab"), ""},
      {"FicErrBloq", chemin("tables/diagctrl.tab"), RESULTAT_ERR_BLOQ,
       chemin("tables/diagctrl.tab"), la_table("diagctrl.tab")},
      {"FicNumSejNumSeq", chemin("tables/codegeog.tab"), RESULTAT_NUM_SEJ,
       chemin("tables/codegeog.tab"), la_table("codegeog.tab")},
      {"FicRAPSSsor", chemin("tables/./../tables/reffghad.tab"), RESULTAT_RAPSS,
       chemin("tables/reffghad.tab"), la_table("reffghad.tab")},
  };
  ASSERT_EQ(lance(), RESULTAT_OK);
  for (const Cas& k : cas) {
    const std::string avant = parametres_[k.cle];
    parametres_[k.cle] = k.valeur;
    const std::string ini_avant = ecrit_ini();
    const std::string contenu = k.intact.empty() ? "" : test::lit_fichier(k.intact);
    EXPECT_EQ(lance_traitement(etat_, ini_avant.c_str(), "01122006", "01012008"), k.resultat)
        << k.cle << " = " << k.valeur;
    if (!k.intact.empty()) {
      EXPECT_EQ(test::lit_fichier(k.intact), contenu) << k.intact;
    }
    if (k.resultat != RESULTAT_LOG) {
      // The log holds the failure line, naming the refused path, and why.
      attend_echec(test::lit_fichier(parametres_["FicLog"]), k.valeur, k.raison);
    }
    parametres_[k.cle] = avant;
  }
  // Two outputs that name one file that does not exist yet.
  parametres_["FicDiff"] = chemin("sortie/commun.txt");
  parametres_["FicErrBloq"] = chemin("sortie/commun.txt");
  EXPECT_EQ(lance(), RESULTAT_ERR_BLOQ);
  EXPECT_EQ(test::lit_fichier(chemin("sortie/commun.txt")), "");
  attend_echec(log(), chemin("sortie/commun.txt"), sortie + "FicDiff)");
#ifndef _WIN32
  // A table found under another case of its name is protected as well.
  parametres_["FicDiff"] = chemin("sortie/diff.txt");
  parametres_["FicErrBloq"] = chemin("sortie/bloq.txt");
  fs::rename(table, chemin("tables/HADGHPEC.TAB"));
  parametres_["FicErrBloq"] = chemin("tables/HADGHPEC.TAB");
  const std::string contenu = test::lit_fichier(chemin("tables/HADGHPEC.TAB"));
  EXPECT_EQ(lance(), RESULTAT_ERR_BLOQ);
  EXPECT_EQ(test::lit_fichier(chemin("tables/HADGHPEC.TAB")), contenu);
  attend_echec(log(), chemin("tables/HADGHPEC.TAB"), la_table("hadghpec.tab"));
  // Links to the input.
  fs::create_symlink(chemin("entree.rpss"), chemin("lien.rpss"));
  parametres_["FicErrBloq"] = chemin("lien.rpss");
  EXPECT_EQ(lance(), RESULTAT_ERR_BLOQ);
  attend_echec(log(), chemin("lien.rpss"),
               "\xE9"
               "craserait le fichier d'entr\xE9"
               "e du traitement (FicRAPSSent)");
#endif
}

TEST_F(Traitement, UnParametreQuiRemplitLes259CaracteresEstRefuse) {
  // Paths of exactly `longueur` characters in a directory that exists.
  const fs::path sous = dir_ / std::string(100, 'r');
  fs::create_directories(sous);
  auto chemin_de = [&](std::size_t longueur, char c) {
    const std::size_t reste = longueur - sous.string().size() - 1;
    return (sous / std::string(reste, c)).string();
  };
  ASSERT_LT(sous.string().size() + 10, 259u);
  const std::string entree_259 = chemin_de(259, 'e');
  fs::copy_file(dir_ / "entree.rpss", entree_259);
  std::vector<std::pair<const char*, int>> cas(std::begin(SORTIES), std::end(SORTIES));
  cas.insert(cas.begin() + 1, {"FicRAPSSent", RESULTAT_ENTREE});
  for (const auto& [cle, code] : cas) {
    const std::string avant = parametres_[cle];
    const std::string long_259 =
        std::string(cle) == "FicRAPSSent" ? entree_259 : chemin_de(259, 'x');
    parametres_[cle] = long_259;
    EXPECT_EQ(lance(), code) << cle;
    if (code != RESULTAT_LOG) {
      attend_echec(log(), long_259,
                   "chemin d'au moins 259 caract\xE8res, la longueur o\xF9 la lecture du fichier "
                   "INI coupe un param\xE8tre");
    }
    // Longer in the INI file: cut by the reader, refused all the same.
    parametres_[cle] = long_259 + "_plus_long";
    EXPECT_EQ(lance(), code) << cle;
    EXPECT_FALSE(fs::exists(chemin_de(259, 'x'))) << cle << ": nothing written under the cut name";
    // One character less is an ordinary path.
    parametres_[cle] =
        std::string(cle) == "FicRAPSSent" ? entree_259.substr(0, 258) : chemin_de(258, 'y');
    if (std::string(cle) == "FicRAPSSent")
      fs::copy_file(dir_ / "entree.rpss", entree_259.substr(0, 258));
    EXPECT_EQ(lance(), RESULTAT_OK) << cle;
    fs::remove(parametres_[cle]);
    parametres_[cle] = avant;
  }
  // The tables directory: no table is found there, each named as it fails.
  parametres_["RepTab"] = chemin_de(259, 't');
  EXPECT_EQ(lance(), RESULTAT_OK);
  const std::string attendu =
      "Table de groupage inutilisable (nom du r\xE9"
      "pertoire des tables coup\xE9 \xE0 259 caract\xE8"
      "res) : " +
      parametres_["RepTab"] + separateur_repertoire() +
      "transstd.tab\r\n        Enregistrement N\xB0 1 ";
  EXPECT_EQ(log().substr(0, attendu.size()), attendu) << log();
  EXPECT_NE(log().find("      2 enregistrements ignor\xE9"
                       "s\r\n"),
            std::string::npos);
  // FicRPSSorig is only printed: it may be as long as the reader gives.
  parametres_["RepTab"] = chemin("tables");
  parametres_["FicRPSSorig"] = std::string(300, 'o');
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_NE(log().find(std::string(259, 'o') + " \r\n"), std::string::npos);
}

TEST_F(Traitement, NormalisationDuRepertoire) {
  const std::pair<const char*, const char*> cas[] = {
      {"tables", "tables/"},         {"tables/", "tables/"},         {"", "/"},
      {"\"tables\"", "\"tables/\""}, {"\"tables/\"", "\"tables/\""}, {"\"", "/\""},
  };
  for (const auto& [valeur, attendu] : cas) {
    EXPECT_EQ(normalise_repertoire(valeur, '/'), attendu) << valeur;
  }
  EXPECT_EQ(normalise_repertoire("C:\\tables", '\\'), "C:\\tables\\");
  EXPECT_EQ(normalise_repertoire("\"C:\\tables\"", '\\'), "\"C:\\tables\\\"");

  // A tables directory far beyond 87 characters (a setting holds at most 259).
  fs::path long_dir = dir_;
  for (int i = 0; i < 4; ++i) long_dir /= std::string(40, static_cast<char>('a' + i));
  ASSERT_GT(long_dir.string().size(), 150u);
  ASSERT_LT(long_dir.string().size(), 250u);
  fs::create_directories(long_dir);
  fs::copy(dir_ / "tables", long_dir, fs::copy_options::recursive);
  parametres_["RepTab"] = long_dir.string();
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_EQ(test::lit_fichier(parametres_["FicRAPSSsor"]).size(), 2u * (174 + 10 + 2))
      << "both records grouped";
}

TEST_F(Traitement, BornesAbsentesOuCourtes) {
  const std::string ini = ecrit_ini();
  EXPECT_EQ(lance_traitement(etat_, ini.c_str(), nullptr, "0101"), RESULTAT_OK);
  EXPECT_NE(log().find("      2 enregistrements hors p\xE9"
                       "riode"),
            std::string::npos)
      << log();
}

TEST_F(Traitement, LaVersionDeClassificationSurvitDUnTraitementALAutre) {
  EXPECT_EQ(lance(), RESULTAT_OK);
  entree({});
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_NE(log().find("      0 RAPSS  \xE9"
                       "crits  dans  le  fichier : " +
                       parametres_["FicRAPSSsor"] + " (V. Classif : 12)\r\n"),
            std::string::npos)
      << log();
  // A failed run, then a good one: nothing is closed twice, the tables reopen.
  parametres_["FicDiff"] = chemin("absent/diff.txt");
  EXPECT_EQ(lance(), RESULTAT_DIFF);
  parametres_["FicDiff"] = chemin("sortie/diff.txt");
  entree({EnregTest().texte()});
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_NE(log().find("      1 RAPSS"), std::string::npos);
}

TEST_F(Traitement, MemoireRefuseePourLaCopieDeTravail) {
  fait_echouer_allocation(1);
  EXPECT_EQ(lance(), RESULTAT_OK);
  const std::string l = log();
  EXPECT_EQ(l.find("        Enregistrement N\xB0 1 du fichier d'entr\xE9"
                   "e : Erreur : Pb "
                   "d'allocation m\xE9"
                   "moire \r\n"),
            0u)
      << l;
  EXPECT_NE(l.find("      1 enregistrements lus"), std::string::npos) << "the loop ends";
  EXPECT_NE(l.find("      1 enregistrements ignor\xE9"
                   "s\r\n"),
            std::string::npos);
  EXPECT_NE(l.find("      1 Enregistrements au format H02"), std::string::npos);
  EXPECT_EQ(test::lit_fichier(parametres_["FicNumSejNumSeq"]).size(), 35u)
      << "the numbering came first";
}

TEST_F(Traitement, MemoireRefuseePourLaCopieDuGroupage) {
  fait_echouer_allocation(2);
  EXPECT_EQ(lance(), RESULTAT_OK);
  const std::string l = log();
  EXPECT_EQ(l.find("        Enregistrement N\xB0 1 du fichier d'entr\xE9"
                   "e : Erreur d'implementation en groupant le RPSS \r\n"),
            0u)
      << l;
  EXPECT_NE(l.find("      2 enregistrements lus"), std::string::npos);
  EXPECT_NE(l.find("      1 RAPSS"), std::string::npos) << "the next record is grouped";
}

TEST_F(Traitement, TableManquanteChaqueEnregistrementRefuse) {
  fs::remove(dir_ / "tables" / "reffghad.tab");
  fs::remove(dir_ / "tables" / "codegeog.tab");
  EXPECT_EQ(lance(), RESULTAT_OK);
  const std::string l = log();
  EXPECT_NE(l.find("N\xB0 1 du fichier d'entr\xE9"
                   "e : Erreur d'implementation"),
            std::string::npos);
  EXPECT_NE(l.find("N\xB0 2 du fichier d'entr\xE9"
                   "e : Erreur d'implementation"),
            std::string::npos);
  EXPECT_NE(l.find("      0 RAPSS"), std::string::npos);
}

TEST_F(Traitement, ChaqueTableAbsenteUneAUne) {
  for (const char* table :
       {"transstd.tab", "hadghpec.tab", "transint.tab", "reffghad.tab", "diagctrl.tab"}) {
    fs::rename(dir_ / "tables" / table, dir_ / table);
    EXPECT_EQ(lance(), RESULTAT_OK) << table;
    const std::string l = log();
    EXPECT_NE(l.find("N\xB0 2 du fichier d'entr\xE9"
                     "e : Erreur d'implementation"),
              std::string::npos)
        << table << ": every record tries the tables again";
    EXPECT_NE(l.find("      2 enregistrements ignor\xE9"
                     "s\r\n"),
              std::string::npos)
        << table;
    EXPECT_NE(l.find("      0 RAPSS"), std::string::npos) << table;
    fs::rename(dir_ / table, dir_ / "tables" / table);
  }
  // Without codegeog.tab the run goes on with the fallback code.
  fs::remove(dir_ / "tables" / "codegeog.tab");
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_EQ(test::lit_fichier(parametres_["FicRAPSSsor"]).substr(33, 5), "75999");
}

TEST_F(Traitement, UneTableInutilisableEstNommeeUneFois) {
  struct Cas {
    const char* table;
    const char* panne;
    std::string raison;
  };
  const Cas cas[] = {
      {"transstd.tab", "absente", "fichier absent ou illisible"},
      {"hadghpec.tab", "dossier", "ce n'est pas un fichier"},
      {"transint.tab", "courte", "fichier trop court"},
      {"reffghad.tab", "courte", "fichier trop court"},
      {"diagctrl.tab", "absente", "fichier absent ou illisible"},
      {"hadghpec.tab", "longueur nulle", "longueur d'enregistrement nulle"},
      {"transint.tab", "boucle", "fichier absent ou illisible"},
  };
  for (const Cas& k : cas) {
    const fs::path table = dir_ / "tables" / k.table;
    const std::string octets = test::lit_fichier(table);
    fs::remove(table);
    const std::string panne = k.panne;
    if (panne == "dossier") fs::create_directory(table);
    if (panne == "courte") test::ecrit_fichier(table, octets.substr(0, 40));
    if (panne == "longueur nulle") {
      std::string nulle = octets;
      nulle[32 + 20] = '\0';  // record length of the first descriptor
      test::ecrit_fichier(table, nulle);
    }
#ifndef _WIN32
    if (panne == "boucle") fs::create_symlink(k.table, table);
#endif
    EXPECT_EQ(lance(), RESULTAT_OK) << k.table << " " << k.panne;
    const std::string l = log();
    const std::string attendu = "Table de groupage inutilisable (" + k.raison +
                                ") : " + parametres_["RepTab"] + separateur_repertoire() + k.table +
                                "\r\n"
                                "        Enregistrement N\xB0 1 du fichier d'entr\xE9"
                                "e : Erreur d'implementation en groupant le RPSS \r\n"
                                "        Enregistrement N\xB0 2 du fichier d'entr\xE9"
                                "e : Erreur d'implementation en groupant le RPSS \r\n"
                                "------";
    EXPECT_EQ(l.substr(0, attendu.size()), attendu) << k.table << " " << k.panne;
    EXPECT_NE(l.find("      2 enregistrements ignor\xE9"
                     "s\r\n"),
              std::string::npos);
    fs::remove_all(table);
    test::ecrit_fichier(table, octets);
  }
  // Named once per run, and again in the next run.
  fs::remove(dir_ / "tables" / "diagctrl.tab");
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(lance(), RESULTAT_OK);
    const std::string l = log();
    EXPECT_EQ(l.find("Table de groupage inutilisable"), 0u) << l;
    EXPECT_EQ(l.find("Table de groupage", 1), std::string::npos) << l;
  }
}

TEST_F(Traitement, ChaqueAllocationRefuseeUneAUne) {
  // Every point of the fault-injection seam in a run (the two working copies
  // of each record, the lookup buffers), made to fail one at a time: the run
  // always ends with its report and every line read is accounted for.
  EnregTest das;
  das.met(champ_rpss::das_numero(0), "C501").met(champ_rpss::code_postal, "69003");
  entree({EnregTest().texte(), das.texte(), EnregTest().met(champ_rpss::num_sejour, "C").texte()});
  ASSERT_EQ(lance(), RESULTAT_OK);
  const std::string reference = log();
  bool une_a_echoue = true;
  for (int rang = 1; une_a_echoue && rang < 100; ++rang) {
    fait_echouer_allocation(rang);
    EXPECT_EQ(lance(), RESULTAT_OK) << rang;
    const std::string l = log();
    une_a_echoue = l != reference;
    fait_echouer_allocation(0);
    const bool tout_lu = l.find("      3 enregistrements lus") != std::string::npos;
    const bool boucle_arretee = l.find(
                                    "Pb d'allocation m\xE9"
                                    "moire") != std::string::npos;
    EXPECT_TRUE(tout_lu || boucle_arretee) << rang << "\n" << l;
    EXPECT_NE(l.find("Analyse de la conformit\xE9"), std::string::npos) << rang;
  }
  EXPECT_FALSE(une_a_echoue) << "more allocations than expected in a three-record run";
}

// A device that many runs may share.
#ifdef _WIN32
constexpr const char* PERIPHERIQUE = "NUL";
#else
constexpr const char* PERIPHERIQUE = "/dev/null";
#endif

TEST_F(Traitement, DeuxFilsEnMemeTempsFinissentTousDeux) {
  // Each thread has its own outputs; the runs follow one another.
  const char* const sorties[] = {"FicRAPSSsor", "FicDiff",       "FicLog",
                                 "FicErrBloq",  "FicErrNonBloq", "FicNumSejNumSeq"};
  std::map<std::string, std::string> parametres[2];
  std::string ini[2];
  for (int i = 0; i < 2; ++i) {
    const std::string dossier = i == 0 ? "sortieA/" : "sortieB/";
    fs::create_directories(dir_ / dossier);
    for (const char* cle : sorties) parametres_[cle] = chemin(dossier + cle + ".txt");
    parametres[i] = parametres_;
    ecrit_ini();
    fs::rename(dir_ / "korvane.ini", dir_ / (dossier + "korvane.ini"));
    ini[i] = chemin(dossier + "korvane.ini");
  }
  ASSERT_EQ(lance_traitement(etat_, ini[0].c_str(), "01122006", "01012008"), RESULTAT_OK);
  std::map<std::string, std::string> reference;
  for (const char* cle : sorties) reference[cle] = test::lit_fichier(parametres[0][cle]);

  for (int tour = 0; tour < 3; ++tour) {
    int resultats[2] = {-1, -1};
    std::thread fils[2];
    for (int i = 0; i < 2; ++i) {
      fils[i] = std::thread([&, i] {
        resultats[i] = lance_traitement(etat_, ini[i].c_str(), "01122006", "01012008");
      });
    }
    for (std::thread& f : fils) f.join();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(resultats[i], RESULTAT_OK) << tour << " " << i;
      for (const char* cle : sorties) {
        std::string attendu = reference[cle];
        // The report names the RAPSS file of its own run.
        for (std::size_t p = attendu.find(parametres[0]["FicRAPSSsor"]); p != std::string::npos;
             p = attendu.find(parametres[0]["FicRAPSSsor"], p + 1)) {
          attendu.replace(p, parametres[i]["FicRAPSSsor"].size(), parametres[i]["FicRAPSSsor"]);
        }
        EXPECT_EQ(test::lit_fichier(parametres[i][cle]), attendu) << tour << " " << i << " " << cle;
      }
    }
  }
}

TEST_F(Traitement, UnFichierQuUnAutreTraitementTientNEstNiTronqueNiEcrit) {
  // The lock of a file is that of its open stream, so a stream held here
  // stands for a run of another process that writes to the same file.
  for (const auto& [cle, code] : SORTIES) {
    fs::remove_all(dir_ / "sortie");
    fs::create_directories(dir_ / "sortie");
    const std::string chemin_tenu = parametres_[cle];
    auto tenu = ouvre_texte_ecriture(chemin_tenu);
    ASSERT_TRUE(tenu) << cle;
    tenu->ecrit("autre traitement\n");
    tenu->vide();
    EXPECT_EQ(lance(), code) << cle;
    EXPECT_EQ(test::lit_fichier(chemin_tenu), "autre traitement\r\n") << cle;
    if (code != RESULTAT_LOG) {
      attend_echec(log(), chemin_tenu,
                   "fichier verrouill\xE9 par un autre traitement ou un autre programme");
    } else {
      EXPECT_EQ(etat_.contexte.echec_ouverture->systeme.raison, RaisonOuverture::verrouille);
    }
    tenu.reset();
    EXPECT_EQ(lance(), RESULTAT_OK) << cle << ": the file is free again";
  }
  // The input is read under a shared lock: other readers may read it, but a
  // run that writes to it is refused, and it cannot be read while written.
  {
    auto lecteur = ouvre_texte_lecture(parametres_["FicRAPSSent"]);
    ASSERT_TRUE(lecteur);
    EXPECT_EQ(lance(), RESULTAT_OK);
    test::ecrit_fichier(dir_ / "autre.txt", "lu\r\n");
    auto lu_ailleurs = ouvre_texte_lecture(chemin("autre.txt"));
    parametres_["FicDiff"] = chemin("autre.txt");
    EXPECT_EQ(lance(), RESULTAT_DIFF);
    EXPECT_EQ(test::lit_fichier(dir_ / "autre.txt"), "lu\r\n");
    attend_echec(log(), chemin("autre.txt"),
                 "fichier verrouill\xE9 par un autre traitement ou un autre programme");
    parametres_["FicDiff"] = chemin("sortie/diff.txt");
  }
  {
    const std::string contenu = test::lit_fichier(dir_ / "entree.rpss");
    auto ecrivain = ouvre_texte_ecriture(chemin("entree2.rpss"));
    ASSERT_TRUE(ecrivain);
    ecrivain->ecrit(contenu);
    ecrivain->vide();
    parametres_["FicRAPSSent"] = chemin("entree2.rpss");
    EXPECT_EQ(lance(), RESULTAT_ENTREE);
    EXPECT_EQ(log(), "Erreur ouverture fichier en entree " + chemin("entree2.rpss") +
                         "\r\nRaison : fichier verrouill\xE9 par un autre traitement ou un autre "
                         "programme\r\n");
    parametres_["FicRAPSSent"] = chemin("entree.rpss");
  }
  // Devices are shared, never locked.
  parametres_["FicDiff"] = PERIPHERIQUE;
  parametres_["FicErrBloq"] = PERIPHERIQUE;
  auto tenu = ouvre_texte_ecriture(PERIPHERIQUE);
  ASSERT_TRUE(tenu);
  EXPECT_EQ(lance(), RESULTAT_OK);
}

// Counters go on past 2^31: a run of more lines than that still reports them.
TEST_F(Traitement, LesCompteursDepassent2Puissance31) {
  EtatBibliotheque etat;
  ContexteTraitement& c = etat.contexte;
  c.fic_log = ouvre_texte_ecriture(chemin("sortie/log.txt"));
  ASSERT_TRUE(c.fic_log);
  c.nb_lus = 3'000'000'000;
  c.nb_ignores = 2'147'483'648;
  c.nb_h12 = 4'294'967'296;
  c.nb_rapss_ecrits = 2'999'999'999;
  c.comparaison.nb_groupage_identique = 1'500'000'000;
  ecrit_ligne_journal(c, 2'147'483'649, "x");
  rapport_execution(etat);
  ASSERT_TRUE(c.fic_log->ferme());
  const std::string l = log();
  for (const std::string& attendu : {
           std::string("        Enregistrement N\xB0 2147483649 du fichier d'entr\xE9"
                       "e : x \r\n"),
           std::string("3000000000 enregistrements lus dans le fichier"),
           std::string("2147483648 enregistrements ignor\xE9"
                       "s\r\n"),
           std::string("4294967296 Enregistrements au format H12"),
           std::string("2999999999 RAPSS  \xE9"
                       "crits"),
           std::string("1500000000 RPSS ( 50.00%) group\xE9"
                       "s \xE0 l'identique\r\n"),
       }) {
    EXPECT_NE(l.find(attendu), std::string::npos) << attendu << "\n" << l;
  }
}

// Every allocation of the standard containers, made to throw one at a time:
// the run always ends with a result, its files closed, and the next run goes
// through.
TEST_F(Traitement, ChaqueNewQuiEchoueTermineLeTraitementParUnCode) {
  const std::string interruption =
      "Erreur : m\xE9"
      "moire insuffisante, traitement interrompu\r\n";
  // Without then with the page and the summary, whose making allocates much:
  // an interrupted run leaves each as the run before wrote it, one that went
  // through writes each whole (a path that memory refused to make full is
  // then shown as given). Past the openings and the records, the making of
  // the two documents is a long series of allocations of one kind: one in
  // five of them is made to fail there (the series takes minutes under Wine).
  const Horodatage midi{2026, 12, 24, 12, 0};
  fixe_horodatage(&midi);
  for (const bool documents : {false, true}) {
    if (documents) {
      parametres_["FicRapportHTML"] = chemin("sortie/page.html");
      parametres_["FicResume"] = chemin("sortie/resume.json");
    }
    const std::string ini = ecrit_ini();
    ASSERT_EQ(lance_traitement(etat_, ini.c_str(), "01122006", "01012008"), RESULTAT_OK);
    const std::string reference = log();
    const std::string page = test::lit_fichier(dir_ / "sortie" / "page.html");
    const std::string resume = test::lit_fichier(dir_ / "sortie" / "resume.json");
    int interrompus = 0;
    constexpr long TOUTES_JUSQU_A = 600;
    long rang = 1;
    for (; rang < 40000; rang += documents && rang >= TOUTES_JUSQU_A ? 5 : 1) {
      test::fait_echouer_new(rang);
      const int resultat = lance_traitement(etat_, ini.c_str(), "01122006", "01012008");
      const bool echec = test::new_a_echoue();
      test::fait_echouer_new(0);
      if (!echec) {
        EXPECT_EQ(resultat, RESULTAT_OK);
        EXPECT_EQ(log(), reference);
        break;
      }
      ASSERT_TRUE(resultat == RESULTAT_OK || resultat == RESULTAT_INTERROMPU)
          << "allocation " << rang << ": " << resultat;
      if (resultat == RESULTAT_INTERROMPU) {
        ++interrompus;
        const std::string l = log();
        // Unless the log was not open yet, the run says why it stopped.
        if (l.size() >= interruption.size() && l != reference) {
          EXPECT_EQ(l.substr(l.size() - interruption.size()), interruption) << rang << "\n" << l;
        }
      }
      const std::string page_ecrite = test::lit_fichier(dir_ / "sortie" / "page.html");
      const std::string resume_ecrit = test::lit_fichier(dir_ / "sortie" / "resume.json");
      if (resultat == RESULTAT_INTERROMPU) {
        ASSERT_TRUE(page_ecrite == page) << rang;
        ASSERT_EQ(resume_ecrit, resume) << rang;
      } else if (documents) {
        ASSERT_TRUE(page_ecrite.ends_with("</html>\n")) << rang;
        ASSERT_TRUE(resume_ecrit.ends_with("\n}\n")) << rang;
      }
      // Nothing was left open, or locked: the same run goes through again.
      ASSERT_EQ(lance_traitement(etat_, ini.c_str(), "01122006", "01012008"), RESULTAT_OK) << rang;
      ASSERT_EQ(log(), reference) << rang;
    }
    EXPECT_LT(rang, 40000) << "the run never got through";
    EXPECT_GT(interrompus, 10);
    for (const auto& f : fs::directory_iterator(dir_ / "sortie")) {
      EXPECT_NE(f.path().filename().string().front(), '.') << "temporary left: " << f.path();
    }
  }
  fixe_horodatage(nullptr);
}

// An INI file of one endless line takes no more memory than a bounded piece
// of it.
TEST_F(Traitement, UnIniDUneLigneSansFin) {
  test::ecrit_fichier(dir_ / "ligne.ini", std::string(8 << 20, 'x'));
  test::plus_grande_allocation();
  EXPECT_EQ(lance_traitement(etat_, chemin("ligne.ini").c_str(), "01122006", "01012008"),
            RESULTAT_LOG);
  EXPECT_LT(test::plus_grande_allocation(), std::size_t{1} << 20);
}

TEST_F(Traitement, UnSeulCode500VaAuFichierNonBloquant) {
  // Entry after today (500) is the record's only code: not blocking, in the
  // error files as in the detail file.
  fixe_date_du_jour("20061231");
  parametres_["FicDetail"] = chemin("sortie/detail.csv");
  entree({EnregTest().met(champ_rpss::date_sortie, "").texte()});
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_EQ(test::lit_fichier(parametres_["FicErrNonBloq"]), "SEJ0001             ;01;001;500\r\n");
  EXPECT_EQ(test::lit_fichier(parametres_["FicErrBloq"]), "");
  EXPECT_NE(log().find("      1 enregistrements avec erreurs non bloquantes"), std::string::npos)
      << log();
  EXPECT_EQ(detail(), ENTETE +
                          "1;SEJ0001;01;001;non bloquante;500;Date d'entr\xE9"
                          "e post\xE9rieure \xE0 la date du jour;date_entree;01012007;\r\n");
}

// A log held in memory, for the report alone.
class LogMemoire final : public FluxTexteSortie {
 public:
  explicit LogMemoire(std::string& texte) : texte_(texte) {}
  void ecrit(std::string_view texte) override { texte_ += texte; }
  void vide() override {}
  bool ferme() override { return true; }
  bool en_echec() const override { return false; }

 private:
  std::string& texte_;
};

TEST(Rapport, PourcentageArrondiALaCentaine) {
  // counter x 100 / lines read: 23 of 160 is exactly 14.375, printed 14.38;
  // 23 / 160 x 100 would fall just below and print 14.37. The lines read are
  // taken in single precision: 16,777,217 becomes 16,777,216, and 229,009 of
  // them print 1.37 where a double base would give 1.36.
  struct Cas {
    std::int32_t valeur, nb_lus;
    const char* ligne;
  };
  const Cas cas[] = {
      {23, 160, "     23 RPSS ( 14.38%) group"},
      {160, 160, "    160 RPSS (100.00%) group"},
      {3, 1000, "      3 RPSS (  0.30%) group"},
      {229009, 16777217, " 229009 RPSS (  1.37%) group"},
  };
  for (const Cas& k : cas) {
    EtatBibliotheque etat;
    std::string texte;
    etat.contexte.fic_log = std::make_unique<LogMemoire>(texte);
    etat.contexte.nb_lus = k.nb_lus;
    etat.contexte.nb_h12 = 1;
    etat.contexte.comparaison.nb_groupage_identique = k.valeur;
    rapport_execution(etat);
    EXPECT_NE(texte.find(k.ligne), std::string::npos) << texte;
  }
}

#ifndef _WIN32
TEST_F(Traitement, UnFichierPleinNEstPasUnSucces) {
  const std::string rapss = parametres_["FicRAPSSsor"];
  ASSERT_EQ(lance(), RESULTAT_OK);
  const std::string reference = test::lit_fichier(rapss);

  parametres_["FicRAPSSsor"] = "/dev/full";
  EXPECT_EQ(lance(), RESULTAT_RAPSS);
  EXPECT_NE(log().find("Erreur d'\xE9"
                       "criture dans le fichier /dev/full\r\n"),
            std::string::npos)
      << log();

  parametres_["FicRAPSSsor"] = rapss;
  parametres_["FicDiff"] = "/dev/full";
  parametres_["FicNumSejNumSeq"] = "/dev/full";
  EXPECT_EQ(lance(), RESULTAT_NUM_SEJ) << "the differences file stays empty: only the other fails";
  EXPECT_EQ(test::lit_fichier(rapss), reference);

  parametres_["FicNumSejNumSeq"] = chemin("sortie/numsej.txt");
  parametres_["FicLog"] = "/dev/full";
  EXPECT_EQ(lance(), RESULTAT_LOG);
}

TEST_F(Traitement, UnRepertoireEnEntree) {
  parametres_["FicRAPSSent"] = dir_.string();
  EXPECT_EQ(lance(), RESULTAT_ENTREE);
}
#endif

TEST_F(Traitement, SansDetailAucunFichierDeDetail) {
  parametres_["FicDetail"] = "";
  ASSERT_EQ(lance(), RESULTAT_OK);
  EXPECT_FALSE(fs::exists(dir_ / "sortie" / "detail.csv"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "sortie"), fs::directory_iterator()), 6);
}

TEST_F(Traitement, DetailDeChaqueCodeDeChaqueEnregistrement) {
  parametres_["FicDetail"] = chemin("sortie/detail.csv");
  EnregTest cinq;
  cinq.met(champ_rpss::num_sejour, "CINQ")
      .met(champ_rpss::date_naissance, "31021950")
      .met(champ_rpss::mpp, "99")
      .met(champ_rpss::sexe, "3")
      .met(champ_rpss::dependances, "1 3412")
      .met(champ_rpss::das_numero(1), "Z999");
  EnregTest hors;
  hors.met(champ_rpss::num_sejour, "HORS")
      .met(champ_rpss::mpa, "")
      .met(champ_rpss::date_fin_sous_sequence, "01122006");
  // A quote, a separator and a control character (DEL) in what the record
  // holds: quoted with the quotes doubled, or replaced, so that the row keeps
  // its nine columns on one line.
  EnregTest guillemets;
  guillemets.met(champ_rpss::num_sejour, "GUILLEMETS")
      .met(champ_rpss::sexe, "\"")
      .met(champ_rpss::code_postal, "75;12")
      .met(champ_rpss::indicateur_1_2, "\x7F");
  entree({cinq.texte(), "ab", hors.texte(), EnregTest().met(champ_rpss::format, "H01").texte(),
          guillemets.texte()});
  ASSERT_EQ(lance(), RESULTAT_OK);
  EXPECT_EQ(detail(),
            ENTETE +
                "1;CINQ;01;001;bloquante;002;Date de naissance mal form\xE9"
                "e ou qui n'existe pas (JJMMAAAA attendu);date_naissance;31021950;le 31 "
                "f\xE9vrier n'existe pas (28 jours en f\xE9vrier 1950)\r\n"
                "1;CINQ;01;001;non bloquante;504;Sexe ni 1 ni 2;sexe;3;\r\n"
                "1;CINQ;01;001;non bloquante;528;Un diagnostic associ\xE9 est mal form\xE9 ou "
                "absent de la liste des diagnostics (diagctrl.tab);das;        Z999;das (2) : "
                "la cat\xE9gorie Z99 n'est pas dans la liste\r\n"
                "1;CINQ;01;001;non bloquante;519;Score de d\xE9pendance n\xB0 2 autre que 1, 2, "
                "3 ou 4;dependances (score 2);(blanc);\r\n"
                "1;CINQ;01;001;bloquante;025;Mode de prise en charge principal absent ou inconnu "
                "de la table de transcodage : pas de GHPC;mpp;99;\r\n"
                "2;;;;ligne rejet\xE9"
                "e;R02;Ligne d'un ou deux caract\xE8res : ignor\xE9"
                "e;longueur;2 caract\xE8res;\r\n"
                "3;HORS;01;001;hors p\xE9riode;027;Hors p\xE9riode : la sous-s\xE9quence ne "
                "finit pas dans la p\xE9riode trait\xE9"
                "e, rien \xE0 corriger;date_fin_sous_sequence;01122006 (p\xE9riode : apr\xE8s "
                "le 01/12/2006 et avant le 01/01/2008);\r\n"
                "3;HORS;01;001;bloquante;012;D\xE9"
                "but de la s\xE9quence post\xE9rieur \xE0 la fin de la sous-s\xE9quence;"
                "date_debut_sequence / date_fin_sous_sequence;01012007 / 01122006;\r\n"
                "3;HORS;01;001;bloquante;018;D\xE9"
                "but de la sous-s\xE9quence post\xE9rieur \xE0 sa fin;date_debut_sous_sequence / "
                "date_fin_sous_sequence;01012007 / 01122006;\r\n"
                "3;HORS;01;001;non bloquante;516;Mode de prise en charge associ\xE9 absent ou "
                "inconnu de la table de transcodage;mpa;(blanc);\r\n"
                "4;SEJ0001;01;001;ligne rejet\xE9"
                "e;R03;Type ou longueur de ligne non reconnus : ignor\xE9"
                "e (H02 ou HA2 de 229 caract\xE8res, H12 ou HB2 de 239 caract\xE8res plus 21 "
                "par zone);format / longueur;H01 / 229 caract\xE8res;type \xAB H01 \xBB inconnu "
                ": H02, HA2, H12 ou HB2 attendu\r\n"
                "5;GUILLEMETS;01;001;non bloquante;504;Sexe ni 1 ni 2;sexe;\"\"\"\";\r\n"
                "5;GUILLEMETS;01;001;non bloquante;514;Code postal autre que cinq chiffres;"
                "code_postal;\"75;12\";\"\xAB 75;12 \xBB : le caract\xE8re 3 est \xAB ; \xBB au "
                "lieu d'un chiffre\"\r\n"
                "5;GUILLEMETS;01;001;non bloquante;526;Indicateur ni 1 ni 2;indicateur_1_2;?;\r\n");
  // The error files still show only the return code.
  EXPECT_EQ(test::lit_fichier(dir_ / "sortie" / "bloq.txt"),
            "CINQ                ;01;001;002\r\nHORS                ;01;001;027\r\n");
}

// The last column of the detail file: one record or line for each kind of
// hint, and the length in the file of a last line without line end.
TEST_F(Traitement, DetailExplicationDeChaqueValeur) {
  parametres_["FicDetail"] = chemin("sortie/detail.csv");
  struct Cas {
    std::string ligne;
    const char* code;
    std::string_view explication;
  };
  const Cas cas[] = {
      {EnregTest().met(champ_rpss::date_sortie, "31112007").texte(), "508",
       "le 31 novembre n'existe pas (30 jours en novembre)"_cp1252},
      {EnregTest().met(champ_rpss::date_entree, "01132007").texte(), "004",
       "le mois 13 n'existe pas"},
      {EnregTest().met(champ_rpss::date_naissance, "29021950").texte(), "002",
       "le 29 février 1950 n'existe pas : 1950 n'est pas bissextile"_cp1252},
      {EnregTest().met(champ_rpss::dp, "C502").texte(), "515",
       "C50 est dans la liste, pas l'extension C502"},
      {EnregTest().met(champ_rpss::indice_karnofsky, "04 ").texte(), "026",
       "« 04· » : le caractère 3 est un blanc (·) au lieu d'un chiffre"_cp1252},
      {EnregTest().met(champ_rpss::code_postal, "75O12").texte(), "514",
       "« 75O12 » : le caractère 3 est « O » au lieu d'un chiffre"_cp1252},
      {EnregTest().texte().substr(0, LONGUEUR_ENREG_RPSS - 1), "R03",
       "229 caractères attendus pour H02, 228 lus (1 de moins)"_cp1252},
      {EnregTest().met(champ_rpss::format, "H12").texte() + "1200000501", "R03",
       "260 caractères attendus pour H12 avec 1 zone, 239 lus (21 de moins)"_cp1252},
  };
  std::string texte;
  for (const Cas& k : cas) texte += k.ligne + "\r\n";
  // The last line, of 229 characters, has no line end: its last one is dropped.
  texte += EnregTest().texte();
  test::ecrit_fichier(dir_ / "entree.rpss", texte);
  ASSERT_EQ(lance(), RESULTAT_OK);
  const std::string d = detail();

  // The last cell of the row of input line `numero` with `code`.
  auto explication = [&d](std::size_t numero, const char* code) {
    const std::string debut = "\n" + std::to_string(numero) + ";";
    for (std::size_t p = d.find(debut); p != std::string::npos; p = d.find(debut, p + 1)) {
      const std::size_t fin = d.find("\r\n", p);
      const std::string ligne = d.substr(p + 1, fin - p - 1);
      if (ligne.find(std::string(";") + code + ";") == std::string::npos) continue;
      return ligne.substr(ligne.rfind(';') + 1);
    }
    return std::string("(no row)");
  };
  for (std::size_t i = 0; i < std::size(cas); ++i) {
    EXPECT_EQ(explication(i + 1, cas[i].code), cas[i].explication) << cas[i].code << "\n" << d;
  }
  // The length of that line in the file, and why it was rejected.
  std::string rejetee;
  rejetee += "\n9;SEJ0001;01;001;ligne rejetée;R03;"_cp1252;
  rejetee += libelle_rejet(Rejet::format).texte;
  rejetee +=
      ";format / longueur;H02 / 229 caractères;dernière ligne sans fin de ligne : son dernier "
      "caractère n'est pas lu — 229 caractères attendus pour H02, 228 lus (1 de moins)\r\n"_cp1252;
  EXPECT_NE(d.find(rejetee), std::string::npos) << d;
}

TEST_F(Traitement, DetailDesConstatsDuTraitement) {
  parametres_["FicDetail"] = chemin("sortie/detail.csv");
  const std::string tables = chemin("tables") + separateur_repertoire();
  // A grouped record whose carried grouping (version, return code, GHPC,
  // count of zones) has the count `nb_zones` and no zone after it.
  auto groupe = [](const char* nb_zones) {
    return EnregTest().met(champ_rpss::format, "H12").texte() + "11" + "000" + "0013" + nb_zones;
  };
  struct Cas {
    const char* nom;
    std::function<void()> prepare;
    const char* debut;
    const char* fin;
    std::string ligne;
  };
  const Cas cas[] = {
      {"tables directory that does not exist", [&] { parametres_["RepTab"] = chemin("ailleurs"); },
       "01122006", "01012008",
       ";;;;ex\xE9"
       "cution;E01;Table de r\xE9"
       "f\xE9rence impossible \xE0 ouvrir ou inutilisable : aucun RPSS n'est group\xE9;"
       "transstd.tab;" +
           chemin("ailleurs") + separateur_repertoire() +
           "transstd.tab, fichier absent ou illisible;\r\n"},
      {"a table cut short", [&] { test::ecrit_fichier(dir_ / "tables" / "transint.tab", "court"); },
       "01122006", "01012008", ";transint.tab;" + tables + "transint.tab, fichier trop court;\r\n"},
      {"no codegeog.tab", [&] { fs::remove(dir_ / "tables" / "codegeog.tab"); }, "01122006",
       "01012008",
       ";;;;ex\xE9"
       "cution;E02;Table codegeog.tab absente : chaque code g\xE9ographique prend sa valeur "
       "de repli;RepTab;" +
           tables + "codegeog.tab;\r\n"},
      {"a bound that is not a date", [] {}, "ABCDEFGH", "01012008",
       ";E03;Borne de la p\xE9riode qui n'est pas une date valide (JJMMAAAA "
       "attendu);date_debut_periode;ABCDEFGH;\xAB ABCDEFGH \xBB : le caract\xE8re 1 est \xAB A "
       "\xBB au lieu d'un chiffre ou d'un blanc\r\n"},
      {"reversed bounds", [] {}, "01012008", "01122006",
       ";E04;P\xE9riode vide ou invers\xE9"
       "e : aucune fin de sous-s\xE9quence ne peut \xEAtre strictement entre ses "
       "bornes;date_debut_periode / date_fin_periode;01012008 / 01122006;\r\n"},
      {"bounds one day apart", [] {}, "30012007", "31012007",
       ";date_debut_periode / date_fin_periode;30012007 / 31012007;\r\n"},
      // A carried grouping without zones, said in words; the computed one has
      // a zone, so the record is reported.
      {"a carried grouping of no zone", [&] { entree({groupe("0")}); }, "01122006", "01012008",
       ";groupage_fourni;fourni : GHPC 0013, code retour 000, aucune zone \x97 calcul\xE9 : "},
      {"a carried grouping with a blank count", [&] { entree({groupe(" ")}); }, "01122006",
       "01012008",
       ";fourni : GHPC 0013, code retour 000, nombre de zones blanc, lu comme aucune zone \x97 "},
      // A carried zone of one day: the singular, as the field gives the count.
      {"a carried zone of one day",
       [&] { entree({groupe("1") + "04" + "01012007" + "01012007" + "001"}); }, "01122006",
       "01012008", std::string(", 1 zone : zone 04 de 001 jour — calculé : "_cp1252)},
      {"a carried grouping with a count that is not a digit", [&] { entree({groupe("x")}); },
       "01122006", "01012008",
       ";fourni : GHPC 0013, code retour 000, nombre de zones \xAB x \xBB lu comme aucune zone "
       "\x97 "},
      {"a second FINESS number",
       [&] {
         entree({EnregTest().texte(),
                 EnregTest().met(champ_rpss::finess_etablissement, "750000099").texte(),
                 EnregTest().met(champ_rpss::finess_etablissement, "750000099").texte()});
       },
       "01122006", "01012008",
       "\r\n2;SEJ0001;01;001;ex\xE9"
       "cution;E05;Un autre num\xE9ro FINESS que celui du rapport dans le fichier "
       "d'entr\xE9"
       "e;finess_etablissement;750000099 (rapport : 750000028);\r\n"},
  };
  for (const Cas& k : cas) {
    SetUp();
    parametres_["FicDetail"] = chemin("sortie/detail.csv");
    k.prepare();
    ASSERT_EQ(lance(k.debut, k.fin), RESULTAT_OK) << k.nom;
    const std::string d = detail();
    EXPECT_NE(d.find(k.ligne), std::string::npos) << k.nom << "\n" << d;
    // Each finding about the run comes once, however many records follow.
    std::size_t n = 0;
    for (std::size_t p = d.find(k.ligne); p != std::string::npos; p = d.find(k.ligne, p + 1)) ++n;
    EXPECT_EQ(n, 1u) << k.nom;
  }
  // Bounds two days apart leave one day between them: nothing to say.
  SetUp();
  parametres_["FicDetail"] = chemin("sortie/detail.csv");
  ASSERT_EQ(lance("30012007", "01022007"), RESULTAT_OK);
  EXPECT_EQ(detail(), ENTETE);
}

// The previous detail file is read whole before any output is opened: the
// run's own detail file may replace it, no other output may; one that
// cannot be read is a finding, and the run goes on without a comparison.
TEST_F(Traitement, DetailPrecedentLuAvantDEtreRemplace) {
  const std::string detail_csv = chemin("sortie/detail.csv");
  parametres_["FicDetail"] = detail_csv;
  entree({EnregTest().met(champ_rpss::sexe, "3").texte(),
          EnregTest().met(champ_rpss::num_sejour, "B").texte()});
  ASSERT_EQ(lance(), RESULTAT_OK);
  EXPECT_FALSE(etat_.contexte.precedent.has_value());
  const std::string premier = detail();
  ASSERT_NE(premier.find(";SEJ0001;01;001;non bloquante;504;"), std::string::npos) << premier;

  // SEJ0001 corrected, B now wrong.
  entree({EnregTest().texte(),
          EnregTest().met(champ_rpss::num_sejour, "B").met(champ_rpss::sexe, "3").texte()});
  parametres_["FicDetailPrecedent"] = detail_csv;
  ASSERT_EQ(lance(), RESULTAT_OK);
  ASSERT_TRUE(etat_.contexte.precedent && etat_.contexte.precedent->bilan);
  const BilanPrecedent& b = *etat_.contexte.precedent->bilan;
  EXPECT_EQ(b.sejours_corriges, 1);
  EXPECT_EQ(b.constats_nouveaux, 1);
  EXPECT_EQ(b.constats_restants, 0);
  EXPECT_NE(detail().find("2;B;01;001;non bloquante;504;"), std::string::npos) << detail();
  EXPECT_EQ(detail().find("SEJ0001"), std::string::npos) << detail();

  // Another output that names it is refused, and the file is left whole.
  const std::string avant = detail();
  parametres_["FicDetail"] = chemin("sortie/autre.csv");
  parametres_["FicErrBloq"] = detail_csv;
  EXPECT_EQ(lance(), RESULTAT_ERR_BLOQ);
  EXPECT_EQ(test::lit_fichier(detail_csv), avant);
  EXPECT_NE(log().find("Raison : \xE9"
                       "craserait le fichier d\xE9tail du traitement pr\xE9"
                       "c\xE9"
                       "dent (FicDetailPrecedent), que ce traitement lit\r\n"),
            std::string::npos)
      << log();

  // Missing: a finding, the run goes on, and the next run forgets it.
  SetUp();
  parametres_["FicDetail"] = detail_csv;
  parametres_["FicDetailPrecedent"] = chemin("absent.csv");
  ASSERT_EQ(lance(), RESULTAT_OK);
  EXPECT_NE(detail().find(";;;;ex\xE9"
                          "cution;E10;Fichier d\xE9tail du traitement pr\xE9"
                          "c\xE9"
                          "dent illisible : ce traitement n'y est pas compar\xE9;"
                          "FicDetailPrecedent;" +
                          chemin("absent.csv") + ";fichier absent\r\n"),
            std::string::npos)
      << detail();
  ASSERT_TRUE(etat_.contexte.precedent.has_value());
  EXPECT_FALSE(etat_.contexte.precedent->bilan.has_value());
  EXPECT_EQ(etat_.contexte.precedent->raison, "fichier absent");
  parametres_.erase("FicDetailPrecedent");
  ASSERT_EQ(lance(), RESULTAT_OK);
  EXPECT_FALSE(etat_.contexte.precedent.has_value());
}

TEST_F(Traitement, DetailRefusDuGroupageAvecSonErreurFatale) {
  parametres_["FicDetail"] = chemin("sortie/detail.csv");
  fs::remove(dir_ / "tables" / "reffghad.tab");
  ASSERT_EQ(lance(), RESULTAT_OK);
  const std::string tables = chemin("tables") + separateur_repertoire();
  EXPECT_EQ(detail(),
            ENTETE +
                ";;;;ex\xE9"
                "cution;E01;Table de r\xE9"
                "f\xE9rence impossible \xE0 ouvrir ou inutilisable : aucun RPSS n'est "
                "group\xE9;reffghad.tab;" +
                tables +
                "reffghad.tab, fichier absent ou illisible;\r\n"
                "1;SEJ0001;01;001;ligne rejet\xE9"
                "e;R05;Le groupage a refus\xE9 l'enregistrement (voir l'erreur fatale qui suit) "
                ": ignor\xE9;;;\r\n"
                "1;SEJ0001;01;001;fatale;009;Table de r\xE9"
                "f\xE9rence impossible \xE0 ouvrir ou inutilisable : v\xE9rifier RepTab et les "
                "tables;RepTab;" +
                tables +
                ";\r\n"
                "2;B;01;001;ligne rejet\xE9"
                "e;R05;Le groupage a refus\xE9 l'enregistrement (voir l'erreur fatale qui suit) "
                ": ignor\xE9;;;\r\n"
                "2;B;01;001;fatale;009;Table de r\xE9"
                "f\xE9rence impossible \xE0 ouvrir ou inutilisable : v\xE9rifier RepTab et les "
                "tables;RepTab;" +
                tables + ";\r\n");
}

// The optional outputs open under the rules of every output: each refused
// path gives that output's code and its log line, and leaves the files of
// the run as they were.
TEST_F(Traitement, SortieFacultativeRefuseeOuImpossible) {
  const std::string contenu = test::lit_fichier(dir_ / "entree.rpss");
  test::ecrit_fichier(dir_ / "tenu.txt", "autre traitement");
  struct Cas {
    const char* nom;
    std::string chemin;
    std::string raison;
  };
  const std::string ecraserait =
      "\xE9"
      "craserait ";
  const Cas cas[] = {
      {"a folder that does not exist", chemin("absent/sortie"),
       "le r\xE9pertoire \xAB " + chemin("absent") + " \xBB n'existe pas"},
      {"the input", chemin("entree.rpss"),
       ecraserait + "le fichier d'entr\xE9"
                    "e du traitement (FicRAPSSent)"},
      {"the log", chemin("sortie/log.txt"), ecraserait + "une autre sortie du traitement (FicLog)"},
      {"another output", chemin("sortie/rapss.txt"),
       ecraserait + "une autre sortie du traitement (FicRAPSSsor)"},
      {"the INI file", chemin("korvane.ini"), ecraserait + "le fichier INI du traitement"},
      {"a table", chemin("tables/hadghpec.tab"),
       ecraserait + "la table hadghpec.tab du r\xE9pertoire des tables (RepTab)"},
      {"a setting that may have been cut",
       chemin("d") + std::string(LONGUEUR_MAX_VALEUR_PROFIL - chemin("d").size(), 'd'),
       "chemin d'au moins 259 caract\xE8res, la longueur o\xF9 la lecture du fichier INI coupe "
       "un param\xE8tre"},
      {"a file that another run writes", chemin("tenu.txt"),
       "fichier verrouill\xE9 par un autre traitement ou un autre programme"},
  };
  // The lock of a stream held here stands for another process's run.
  const auto tenu = ouvre_texte_lecture(chemin("tenu.txt"));
  ASSERT_TRUE(tenu);
  for (const Facultative& f : FACULTATIVES) {
    for (const Cas& k : cas) {
      parametres_[f.cle] = k.chemin;
      const std::string table = test::lit_fichier(dir_ / "tables" / "hadghpec.tab");
      EXPECT_EQ(lance(), f.resultat) << f.cle << ": " << k.nom;
      EXPECT_EQ(test::lit_fichier(dir_ / "entree.rpss"), contenu) << k.nom;
      EXPECT_EQ(test::lit_fichier(dir_ / "tables" / "hadghpec.tab"), table) << k.nom;
      EXPECT_EQ(test::lit_fichier(dir_ / "tenu.txt"), "autre traitement") << k.nom;
      EXPECT_EQ(log(), f.message + k.chemin + "\r\nRaison : " + k.raison + "\r\n")
          << f.cle << ": " << k.nom;
    }
    parametres_.erase(f.cle);
  }
#ifndef _WIN32
  // A device is written as the run goes, and its failure said at the end;
  // a document written whole is a regular file only.
  parametres_["FicDetail"] = "/dev/full";
  EXPECT_EQ(lance(), RESULTAT_DETAIL);
  EXPECT_NE(log().find("Erreur d'\xE9"
                       "criture dans le fichier /dev/full\r\n"),
            std::string::npos);
  parametres_.erase("FicDetail");
  parametres_["FicResume"] = "/dev/null";
  EXPECT_EQ(lance(), RESULTAT_RESUME);
#endif
}

// The page and the summary are opened with the other outputs, held while the
// run goes (a new one empty), and written whole at its end; asking for them
// changes no other file, and the same run gives the same bytes.
TEST_F(Traitement, PageEtResumeTenusPuisEcritsEntiers) {
  ASSERT_EQ(lance(), RESULTAT_OK);
  std::map<std::string, std::string> sans_documents;
  for (const auto& f : fs::directory_iterator(dir_ / "sortie")) {
    sans_documents[f.path().filename().string()] = test::lit_fichier(f.path());
  }
  const Horodatage midi{2026, 12, 24, 12, 0};
  fixe_horodatage(&midi);
  parametres_["FicRapportHTML"] = chemin("sortie/page.html");
  parametres_["FicResume"] = chemin("sortie/resume.json");
  test::ecrit_fichier(dir_ / "sortie" / "resume.json", "résumé précédent");
  // A listener looks at both paths while the first line is read.
  struct Regard final : TraceLot {
    std::string page, resume;
    std::function<void()> regarde;
    void ligne_lue(std::int64_t numero, const FluxTexteEntree&) override {
      if (numero == 1) regarde();
    }
  } regard;
  regard.regarde = [&] {
    regard.page = test::lit_fichier(dir_ / "sortie" / "page.html");
    regard.resume = test::lit_fichier(dir_ / "sortie" / "resume.json");
    EXPECT_FALSE(ouvre_texte_ecriture(chemin("sortie/page.html"))) << "held by the run";
    EXPECT_FALSE(ouvre_texte_lecture(chemin("sortie/resume.json"))) << "held by the run";
  };
  const std::string ini = ecrit_ini();
  EXPECT_EQ(lance_traitement(etat_, ini.c_str(), "01122006", "01012008", {{&regard}}), RESULTAT_OK);
  EXPECT_EQ(regard.page, "");
  EXPECT_EQ(regard.resume, "résumé précédent");
  const std::string page = test::lit_fichier(dir_ / "sortie" / "page.html");
  const std::string resume = test::lit_fichier(dir_ / "sortie" / "resume.json");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n") << "LF line ends, as written";
  EXPECT_EQ(resume.rfind("{\n  \"format\": \"korvane-resume\",\n", 0), 0u) << resume;
  EXPECT_NE(resume.find("\"nb_lus\": 2,\n"), std::string::npos) << resume;
  for (const auto& [nom, contenu] : sans_documents) {
    EXPECT_TRUE(test::lit_fichier(dir_ / "sortie" / nom) == contenu) << nom;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "sortie"), fs::directory_iterator()),
            std::ssize(sans_documents) + 2)
      << "no temporary file is left";
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_EQ(test::lit_fichier(dir_ / "sortie" / "page.html"), page);
  EXPECT_EQ(test::lit_fichier(dir_ / "sortie" / "resume.json"), resume);
  fixe_horodatage(nullptr);

  // A later output refused: the page opened before it goes with the run,
  // and nothing takes its name.
  fs::remove(dir_ / "sortie" / "page.html");
  parametres_["FicResume"] = chemin("entree.rpss");
  EXPECT_EQ(lance(), RESULTAT_RESUME);
  EXPECT_FALSE(fs::exists(dir_ / "sortie" / "page.html"));
  // The two naming one file: the second is refused.
  parametres_["FicResume"] = chemin("sortie/page.html");
  EXPECT_EQ(lance(), RESULTAT_RESUME);
  EXPECT_FALSE(fs::exists(dir_ / "sortie" / "page.html"));
}

#ifndef _WIN32
// A page that cannot be written in full (the file-size limit stands for a
// full disk) does not stop the run: it ends with the page's code and its
// log line, and the earlier page of that name stays whole.
TEST_F(Traitement, UnePageQuiNePeutEtreEcriteLaissePrecedente) {
  parametres_["FicRapportHTML"] = chemin("sortie/page.html");
  parametres_["FicResume"] = chemin("sortie/resume.json");
  test::ecrit_fichier(dir_ / "sortie" / "page.html", "page précédente");
  const std::string ini = ecrit_ini();
  EXPECT_EQ(test::dans_un_fils([&] {
              std::signal(SIGXFSZ, SIG_IGN);
              const rlimit limite{16384, 16384};
              if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return -1;
              return lance_traitement(etat_, ini.c_str(), "01122006", "01012008");
            }),
            RESULTAT_RAPPORT_HTML);
  EXPECT_EQ(test::lit_fichier(dir_ / "sortie" / "page.html"), "page précédente");
  EXPECT_NE(log().find("Erreur d'\xE9"
                       "criture dans le fichier " +
                       chemin("sortie/page.html") + "\r\n"),
            std::string::npos)
      << log();
  EXPECT_EQ(log().find("Erreur d'\xE9"
                       "criture dans le fichier " +
                       chemin("sortie/resume.json")),
            std::string::npos)
      << "the summary fits";
  EXPECT_NE(test::lit_fichier(dir_ / "sortie" / "resume.json").find("\"nb_lus\": 2,"),
            std::string::npos);
  for (const auto& f : fs::directory_iterator(dir_ / "sortie")) {
    EXPECT_NE(f.path().filename().string().front(), '.') << "temporary left: " << f.path();
  }
}
#endif

// True where the file system itself matches names without regard to case.
constexpr bool interne_insensible_a_la_casse() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

// An output whose name the tables lookup would take for a table (in other
// letters, in the same directory, whether the table exists or not) is
// refused as its opening failure, and nothing of that name is created: it
// would otherwise shadow the table for this run and every later one.
TEST_F(Traitement, UneSortieQuiMasqueraitUneTableEstRefusee) {
  for (const char* nom : {"transstd.tab", "hadghpec.tab", "diagctrl.tab"}) {
    std::string majuscules = nom;
    for (char& c : majuscules) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    fs::rename(dir_ / "tables" / nom, dir_ / "tables" / majuscules);
  }
  struct Cas {
    const char* cle;
    std::string valeur;
    int resultat;
  };
  const Cas cas[] = {
      // The table exists under its name in capitals only.
      {"FicDiff", chemin("tables/hadghpec.tab"), RESULTAT_DIFF},
      {"FicLog", chemin("tables/TransStd.tab"), RESULTAT_LOG},
      {"FicErrBloq", chemin("sortie/../tables/diagctrl.TAB"), RESULTAT_ERR_BLOQ},
      // codegeog.tab is absent from this installation: an output of that
      // name would become the run's geographic codes.
      {"FicNumSejNumSeq", chemin("tables/codegeog.tab"), RESULTAT_NUM_SEJ},
      {"FicRAPSSsor", chemin("tables/CODEGEOG.TAB"), RESULTAT_RAPSS},
      {"FicResume", chemin("tables/TransInt.tab"), RESULTAT_RESUME},
  };
  fs::remove(dir_ / "tables" / "codegeog.tab");
  const std::string hadghpec = test::lit_fichier(dir_ / "tables" / "HADGHPEC.TAB");
  for (const Cas& k : cas) {
    const std::string avant = parametres_[k.cle];
    parametres_[k.cle] = k.valeur;
    EXPECT_EQ(lance(), k.resultat) << k.cle << " = " << k.valeur;
    // On Windows the name in other letters is the table itself.
    EXPECT_EQ(fs::exists(k.valeur), !k.valeur.ends_with("codegeog.tab") &&
                                        !k.valeur.ends_with("CODEGEOG.TAB") &&
                                        interne_insensible_a_la_casse())
        << k.valeur;
    parametres_[k.cle] = avant;
  }
  EXPECT_EQ(test::lit_fichier(dir_ / "tables" / "HADGHPEC.TAB"), hadghpec);
  // A name that only resembles a table's is an ordinary output.
  parametres_["FicDiff"] = chemin("tables/hadghpec.tab.txt");
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_TRUE(fs::exists(chemin("tables/hadghpec.tab.txt")));
  // The tables were never shadowed: a later run groups as before.
  parametres_["FicDiff"] = chemin("sortie/diff.txt");
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_EQ(log().find("Table de groupage inutilisable"), std::string::npos) << log();
}

#ifndef _WIN32
// On a file system without locks (flock failing with ENOLCK, which the
// streams let through), only the run's own check keeps two outputs off one
// file: the second gets its code and the first is left empty, never the
// lines of both.
TEST_F(Traitement, SansVerrousDeuxSortiesSurUnFichierSontRefusees) {
  struct Cas {
    const char* premiere;
    const char* seconde;
    int resultat;
  };
  const Cas cas[] = {
      {"FicDiff", "FicErrBloq", RESULTAT_ERR_BLOQ},
      {"FicRAPSSsor", "FicNumSejNumSeq", RESULTAT_NUM_SEJ},
      {"FicLog", "FicErrNonBloq", RESULTAT_ERR_NON_BLOQ},
      {"FicRAPSSsor", "FicDetail", RESULTAT_DETAIL},
      {"FicRAPSSsor", "FicRapportHTML", RESULTAT_RAPPORT_HTML},
      {"FicRapportHTML", "FicResume", RESULTAT_RESUME},
  };
  fait_echouer_verrous(true);
  for (const Cas& k : cas) {
    fs::remove_all(dir_ / "sortie");
    fs::create_directories(dir_ / "sortie");
    const std::string avant = parametres_[k.seconde];
    if (parametres_[k.premiere].empty()) parametres_[k.premiere] = chemin("sortie/commun");
    parametres_[k.seconde] = parametres_[k.premiere];
    EXPECT_EQ(lance(), k.resultat) << k.premiere << " = " << k.seconde;
    const std::string commun = test::lit_fichier(parametres_[k.premiere]);
    if (std::string_view(k.premiere) == "FicLog") {
      attend_echec(commun, parametres_[k.premiere],
                   "\xE9"
                   "craserait une autre sortie du traitement (FicLog)");
    } else {
      EXPECT_EQ(commun, "") << k.premiere;
    }
    parametres_[k.seconde] = avant;
    for (const Facultative& f : FACULTATIVES) parametres_.erase(f.cle);
  }
  // The streams themselves no longer exclude each other: the check above is
  // what refused the second output.
  auto premier = ouvre_texte_ecriture(chemin("sortie/libre.txt"));
  EXPECT_TRUE(premier && ouvre_texte_ecriture(chemin("sortie/libre.txt")));
  fait_echouer_verrous(false);
}

// Nothing that the run reads but its input may be a FIFO, and nothing waits
// for one: an INI file, a table or an output in its place gives its code at
// once, in a child process that an alarm would end.
TEST_F(Traitement, UnTubeAuLieuDUnFichierNeBloqueRien) {
  const std::string tube = chemin("tube");
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  const std::string ini = ecrit_ini();
  EXPECT_EQ(test::dans_un_fils(
                [&] { return lance_traitement(etat_, tube.c_str(), "01122006", "01012008"); }),
            RESULTAT_INI);
  struct Cas {
    const char* cle;
    int resultat;
  };
  for (const Cas& k :
       {Cas{"FicDiff", RESULTAT_DIFF}, Cas{"FicLog", RESULTAT_LOG},
        Cas{"FicDetail", RESULTAT_DETAIL}, Cas{"FicRapportHTML", RESULTAT_RAPPORT_HTML},
        Cas{"FicResume", RESULTAT_RESUME}}) {
    const std::string avant = parametres_.count(k.cle) != 0 ? parametres_[k.cle] : "";
    parametres_[k.cle] = tube;
    EXPECT_EQ(test::dans_un_fils([&] { return lance(); }), k.resultat) << k.cle;
    parametres_[k.cle] = avant;
    if (avant.empty()) parametres_.erase(k.cle);
  }
  // A FIFO in place of a table is an unusable table, named in the log.
  fs::remove(dir_ / "tables" / "transint.tab");
  ASSERT_EQ(::mkfifo(chemin("tables/transint.tab").c_str(), 0600), 0);
  EXPECT_EQ(test::dans_un_fils([&] { return lance(); }), RESULTAT_OK);
  EXPECT_NE(log().find("Table de groupage inutilisable (ce n'est pas un fichier) : " +
                       chemin("tables/transint.tab")),
            std::string::npos)
      << log();
}
#endif

// The cells of the detail file, as a spreadsheet opens them (Windows-1252,
// ';'): a text that it would run as a formula is shown as text, a negative
// number of a numeric column stays a number, and no byte is left that the
// code page does not define.
TEST(Detail, CellulesSansFormuleNiOctetHorsCp1252) {
  const Libelle* libelle = libelle_controle(516);
  ASSERT_NE(libelle, nullptr);
  struct Cas {
    std::string num_sejour, num_sequence, valeur;
    // The cells 2, 3, 9 and 10 of the row (the value is the hint too).
    std::string attendu_sejour, attendu_sequence, attendu_valeur;
  };
  const Cas cas[] = {
      {"=HYPERLINK(\"http://x\";\"y\")", "001", "plain",
       "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"", "001", "plain"},
      {"+33123", "-12", "=cmd|' /C calc'!A0", "\"'+33123\"", "-12", "\"'=cmd|' /C calc'!A0\""},
      {"@SUM(A1)", "-1=2", "-3", "\"'@SUM(A1)\"", "\"'-1=2\"", "\"'-3\""},
      {"-12,5", "-7,25", "\tx", "\"'-12,5\"", "-7,25", "?x"},
      {"a\x81"
       "b\x8D\x8F\x90\x9D",
       "1", "\x80\xE9\r", "a?b????", "1", "\x80\xE9?"},
  };
  for (const Cas& k : cas) {
    Constat constat;
    constat.numero_ligne = 3;
    constat.num_sejour = k.num_sejour;
    constat.num_sequence = k.num_sequence;
    constat.nature = NatureConstat::non_bloquante;
    constat.libelle = libelle;
    constat.champ = "mpa";
    constat.valeur = k.valeur;
    constat.explication = k.valeur;
    const std::string ligne = ligne_detail(constat);
    const std::string debut = "3;" + k.attendu_sejour + ";" + k.attendu_sequence + ";;";
    EXPECT_EQ(ligne.substr(0, debut.size()), debut) << ligne;
    const std::string fin = ";mpa;" + k.attendu_valeur + ";" + k.attendu_valeur + "\n";
    EXPECT_EQ(ligne.substr(ligne.size() - std::min(ligne.size(), fin.size())), fin) << ligne;
    for (const unsigned char c : ligne) {
      EXPECT_FALSE(c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) << ligne;
    }
    // Read back, each cell is the text written, as a cell holds it.
    const std::vector<std::string> cellules = cellules_detail(ligne.substr(0, ligne.size() - 1));
    ASSERT_EQ(cellules.size(), titres_detail().size()) << ligne;
    EXPECT_EQ(cellules[1], texte_de_cellule(k.num_sejour)) << ligne;
    EXPECT_EQ(cellules[2], texte_de_cellule(k.num_sequence)) << ligne;
    EXPECT_EQ(cellules[8], texte_de_cellule(k.valeur)) << ligne;
    EXPECT_EQ(cellules[9], texte_de_cellule(k.valeur)) << ligne;
  }
}

}  // namespace
}  // namespace korvane

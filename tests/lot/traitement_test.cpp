// The run as a whole, in process: configuration, openings and their failures,
// the state kept between runs, and the failures of memory and of writing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "enreg_test.h"
#include "lot/traitement.h"
#include "plateforme/plateforme.h"
#include "tables_test.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::EnregTest;

const char* const CLES[] = {"FicRPSSorig", "FicRAPSSent",   "FicRAPSSsor",
                            "FicDiff",     "FicLog",        "RepTab",
                            "FicErrBloq",  "FicErrNonBloq", "FicNumSejNumSeq"};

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
    test::ecrit_fichier(dir_ / "korvane.ini", ini);
    return chemin("korvane.ini");
  }

  int lance(const char* debut = "01122006", const char* fin = "01012008") {
    const std::string ini = ecrit_ini();
    return lance_traitement(etat_, ini.c_str(), debut, fin);
  }

  std::string log() const { return test::lit_fichier(dir_ / "sortie" / "log.txt"); }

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
    EXPECT_EQ(log(), k.ligne) << k.cle;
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

TEST_F(Traitement, ChaqueAllocationRefuseeUneAUne) {
  // Every allocation of a run, made to fail one at a time: the run always
  // ends with its report and every line read is accounted for.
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

TEST_F(Traitement, UnSeulCode500VaAuFichierNonBloquant) {
  // Entry after today (500) is the record's only code.
  fixe_date_du_jour("20061231");
  entree({EnregTest().met(champ_rpss::date_sortie, "").texte()});
  EXPECT_EQ(lance(), RESULTAT_OK);
  EXPECT_EQ(test::lit_fichier(parametres_["FicErrNonBloq"]), "SEJ0001             ;01;001;500\r\n");
  EXPECT_EQ(test::lit_fichier(parametres_["FicErrBloq"]), "");
  EXPECT_NE(log().find("      1 enregistrements avec erreurs non bloquantes"), std::string::npos)
      << log();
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
  // 23 / 160 x 100 would fall just below and print 14.37.
  struct Cas {
    std::int32_t valeur, nb_lus;
    const char* ligne;
  };
  const Cas cas[] = {
      {23, 160, "     23 RPSS ( 14.38%) group"},
      {160, 160, "    160 RPSS (100.00%) group"},
      {3, 1000, "      3 RPSS (  0.30%) group"},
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

}  // namespace
}  // namespace korvane

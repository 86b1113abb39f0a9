// The observer of a run, in process, over the example installation (whose
// input goes through every path: rejected lines, blocked records, 517, 524,
// 525, a record outside the period, carried groupings that agree and differ).
// An observer changes nothing of a run, a run that writes no file hands its
// listeners exactly the bytes that the ordinary run writes, and each of
// several listeners is told what it asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "lot/trace.h"
#include "lot/traitement.h"
#include "plateforme/plateforme.h"
#include "tables_test.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* NOMS_SORTIES[] = {"log.txt",  "rapss.txt",   "diff.txt",
                                        "bloq.txt", "nonbloq.txt", "numsej.txt"};

// Follows every line, counts the hooks and keeps what each file would get.
class ObservateurComplet final : public TraceLot {
 public:
  bool suit_ligne(std::int64_t, std::string_view) override {
    ++lignes;
    return true;
  }
  void fin_ligne() override { ++fins; }
  void controle(std::string_view, int) override { ++controles; }
  void transcodage(int, std::string_view, IssueTranscodage, std::int64_t, int) override {
    ++transcodages;
  }
  void resultat_ghpc(int, int erreur, int, int) override { ++erreurs_ghpc[erreur]; }
  void tranche(const TrancheTrace&) override { ++tranches; }
  void issue_comparaison(std::string_view, bool) override { ++comparaisons; }
  void ecriture(FichierSortie fichier, std::string_view texte) override {
    ecrit[static_cast<std::size_t>(fichier)] += texte;
  }

  int lignes = 0, fins = 0, controles = 0, transcodages = 0, tranches = 0, comparaisons = 0;
  std::map<int, int> erreurs_ghpc;
  std::array<std::string, std::size(NOMS_SORTIES)> ecrit;
};

// Counts what a listener of the run is told; follows the lines it is given.
class Ecouteur final : public TraceLot {
 public:
  Ecouteur(std::int64_t suivie, ConstatsVoulus voulus) : suivie_(suivie), voulus_(voulus) {}
  void ligne_lue(std::int64_t, const FluxTexteEntree&) override { ++lues; }
  bool suit_ligne(std::int64_t numero, std::string_view) override {
    ++demandes;
    return suivie_ == 0 || numero == suivie_;
  }
  void fin_ligne() override { ++fins; }
  void controle(std::string_view, int) override { ++controles; }
  ConstatsVoulus constats_voulus() const override { return voulus_; }
  void constat(const Constat& c) override { natures.push_back(c.nature); }
  void enregistrement_traite(const EnregistrementTraite&) override { ++traites; }

  int lues = 0, demandes = 0, fins = 0, controles = 0, traites = 0;
  std::vector<NatureConstat> natures;

 private:
  std::int64_t suivie_;  // 0: every line
  ConstatsVoulus voulus_;
};

class Trace : public ::testing::Test {
 protected:
  void SetUp() override {
    fixe_date_du_jour("20070615");
    dir_ = test::repertoire_test();
    fs::create_directories(dir_ / "tables");
    const fs::path exemple = fs::path(KORVANE_SOURCE_DIR) / "exemple";
    for (const auto& f : fs::directory_iterator(exemple / "tables")) {
      if (f.path().extension() != ".txt") continue;
      test::construit_table(dir_ / "tables", f.path().stem().string(), test::lit_fichier(f.path()));
    }
    fs::copy_file(exemple / "entree.rpss", dir_ / "entree.rpss");
  }
  void TearDown() override { fixe_date_du_jour(nullptr); }

  // Runs the example with its outputs in `sortie`, and gives their contents.
  std::array<std::string, std::size(NOMS_SORTIES)> lance(const std::string& sortie,
                                                         const ModeTraitement& mode) {
    fs::create_directories(dir_ / sortie);
    auto dans = [&](const char* nom) { return (dir_ / sortie / nom).string(); };
    const std::string ini =
        "[KORVANE]\nFicRPSSorig=entree.rpss\nFicRAPSSent=" + (dir_ / "entree.rpss").string() +
        "\nFicLog=" + dans("log.txt") + "\nFicRAPSSsor=" + dans("rapss.txt") +
        "\nFicDiff=" + dans("diff.txt") + "\nFicErrBloq=" + dans("bloq.txt") +
        "\nFicErrNonBloq=" + dans("nonbloq.txt") + "\nFicNumSejNumSeq=" + dans("numsej.txt") +
        "\nRepTab=" + (dir_ / "tables").string() + "\n";
    test::ecrit_fichier(dir_ / sortie / "korvane.ini",
                        ini + (detail_ ? "FicDetail=" + dans("detail.csv") + "\n" : ""));
    EtatBibliotheque etat;
    EXPECT_EQ(lance_traitement(etat, dans("korvane.ini").c_str(), "01122006", "01012008", mode), 0);
    std::array<std::string, std::size(NOMS_SORTIES)> contenus;
    for (std::size_t i = 0; i < contenus.size(); ++i) {
      if (fs::exists(dir_ / sortie / NOMS_SORTIES[i])) {
        contenus[i] = test::lit_fichier(dir_ / sortie / NOMS_SORTIES[i]);
      }
    }
    return contenus;
  }

  fs::path dir_;
  bool detail_ = false;
};

TEST_F(Trace, UnObservateurNeChangeRienEtLeTraitementSansFichiersDonneLesMemesOctets) {
  const auto ordinaire = lance("sortie", {});

  ObservateurComplet observe;
  EXPECT_EQ(lance("sortie", {{&observe}, false}), ordinaire);
  EXPECT_EQ(observe.lignes, 27);
  EXPECT_EQ(observe.fins, 27);
  EXPECT_GT(observe.controles, 0);
  EXPECT_GT(observe.transcodages, 0);
  EXPECT_GT(observe.tranches, 0);
  EXPECT_EQ(observe.comparaisons, 6);
  EXPECT_EQ(observe.erreurs_ghpc[517], 1);
  EXPECT_EQ(observe.erreurs_ghpc[524], 1);
  EXPECT_EQ(observe.erreurs_ghpc[525], 1);

  // Without files: nothing is created, and the observer gets the bytes of
  // every file (the log's date and time aside, the line ends as written).
  ObservateurComplet sans_fichiers;
  const auto rien = lance("sans_fichiers", {{&sans_fichiers}, true});
  for (const std::string& contenu : rien) EXPECT_EQ(contenu, "");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "sans_fichiers"), fs::directory_iterator()),
            1);
  for (std::size_t i = 0; i < ordinaire.size(); ++i) {
    std::string attendu = ordinaire[i];
    for (std::size_t p = attendu.find("\r\n"); p != std::string::npos; p = attendu.find("\r\n", p))
      attendu.erase(p, 1);
    if (std::string_view(NOMS_SORTIES[i]) == "log.txt") {
      // The report names its run's date and time: compare the lines about
      // records, which come first.
      const std::size_t fin = attendu.find("-----");
      ASSERT_NE(fin, std::string::npos);
      EXPECT_EQ(sans_fichiers.ecrit[i].substr(0, fin), attendu.substr(0, fin));
    } else {
      EXPECT_EQ(sans_fichiers.ecrit[i], attendu) << NOMS_SORTIES[i];
    }
  }
  EXPECT_EQ(sans_fichiers.lignes, 27);
}

// Three listeners beside the detail file: every one is told of every line
// and record; the first that follows a line gets its hooks, the others are
// not asked; findings go to those that take them, and are built for the
// lines only when one takes them all.
TEST_F(Trace, ChaqueEcouteurRecoitCeQuIlDemande) {
  detail_ = true;
  constexpr int NB_LIGNES = 27;
  Ecouteur ligne_5(5, ConstatsVoulus::aucun);
  Ecouteur toutes(0, ConstatsVoulus::du_traitement);
  Ecouteur jamais_demande(0, ConstatsVoulus::tous);
  lance("ecoute", {{&ligne_5, &toutes, &jamais_demande}, false});
  for (const Ecouteur* e : {&ligne_5, &toutes, &jamais_demande}) {
    EXPECT_EQ(e->lues, NB_LIGNES);
    EXPECT_EQ(e->traites, ligne_5.traites);
  }
  EXPECT_GT(ligne_5.traites, 0);
  EXPECT_EQ(ligne_5.demandes, NB_LIGNES);
  EXPECT_EQ(ligne_5.fins, 1);
  EXPECT_EQ(toutes.demandes, NB_LIGNES - 1);
  EXPECT_EQ(toutes.fins, NB_LIGNES - 1);
  EXPECT_EQ(jamais_demande.demandes, 0);
  EXPECT_EQ(jamais_demande.fins, 0);
  EXPECT_GT(ligne_5.controles, 0);
  EXPECT_GT(toutes.controles, ligne_5.controles);
  EXPECT_EQ(jamais_demande.controles, 0);

  // Every finding, one row of the detail file each, to both listeners that
  // take findings (the one that asks for the run's own gets the lines' too,
  // built for the others); none to the one that takes none.
  const std::string detail = test::lit_fichier(dir_ / "ecoute" / "detail.csv");
  const auto lignes = static_cast<std::size_t>(std::count(detail.begin(), detail.end(), '\n'));
  ASSERT_GT(lignes, 1u);
  EXPECT_EQ(jamais_demande.natures.size(), lignes - 1) << "a row per finding, after the header";
  EXPECT_EQ(toutes.natures, jamais_demande.natures);
  EXPECT_TRUE(ligne_5.natures.empty());
  EXPECT_NE(std::find(toutes.natures.begin(), toutes.natures.end(), NatureConstat::bloquante),
            toutes.natures.end());

  // Alone, the listener of the run's own findings has none of the lines
  // built: here the missing codegeog.tab.
  detail_ = false;
  fs::remove(dir_ / "tables" / "codegeog.tab");
  Ecouteur seul(-1, ConstatsVoulus::du_traitement);
  lance("seul", {{&seul}, false});
  EXPECT_EQ(seul.natures.size(), 1u);
  for (const NatureConstat n : seul.natures) EXPECT_EQ(n, NatureConstat::execution);
}

}  // namespace
}  // namespace korvane

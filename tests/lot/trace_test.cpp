// The trace seam, in process, over the example installation (whose input goes
// through every path: rejected lines, blocked records, 517, 524, 525, a record
// outside the period, carried groupings that agree and differ). An observer
// changes nothing of a run, and a run that writes no file hands the observer
// exactly the bytes that the ordinary run writes.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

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
    test::ecrit_fichier(dir_ / sortie / "korvane.ini", ini);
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
};

TEST_F(Trace, UnObservateurNeChangeRienEtLeTraitementSansFichiersDonneLesMemesOctets) {
  const auto ordinaire = lance("sortie", {});

  ObservateurComplet observe;
  EXPECT_EQ(lance("sortie", {&observe, false}), ordinaire);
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
  const auto rien = lance("sans_fichiers", {&sans_fichiers, true});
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

}  // namespace
}  // namespace korvane

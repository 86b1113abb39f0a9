// What only the Windows platform layer has to get right: the profile reader
// reads the INI file that the batch tested, from the current directory, and
// the text and binary streams keep their modes whatever default mode the host
// process has set in the C runtime it shares with the library.
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "plateforme/outils_test.h"
#include "plateforme/plateforme.h"

namespace korvane {
namespace {

using test::RepertoireTemporaire;

// Makes `dossier` the current directory for the lifetime of the object.
class DansLeRepertoire {
 public:
  explicit DansLeRepertoire(const std::filesystem::path& dossier)
      : avant_(std::filesystem::current_path()) {
    std::filesystem::current_path(dossier);
  }
  ~DansLeRepertoire() {
    std::error_code ignore;
    std::filesystem::current_path(avant_, ignore);
  }
  DansLeRepertoire(const DansLeRepertoire&) = delete;
  DansLeRepertoire& operator=(const DansLeRepertoire&) = delete;

 private:
  std::filesystem::path avant_;
};

// An INI file of the same name in the Windows directory, where the system's
// profile reader looks for a name without a directory. Absent when that
// directory cannot be written (a real Windows without administrator rights).
class LeurreDansWindows {
 public:
  LeurreDansWindows(const std::string& nom, const std::string& contenu) {
    char dossier[MAX_PATH + 1];
    const UINT n = ::GetWindowsDirectoryA(dossier, sizeof dossier);
    if (n == 0 || n > MAX_PATH) return;
    chemin_ = std::string(dossier) + "\\" + nom;
    try {
      test::ecrit_octets(chemin_, contenu);
    } catch (const std::exception&) {
      chemin_.clear();
    }
  }
  ~LeurreDansWindows() {
    if (!chemin_.empty()) ::DeleteFileA(chemin_.c_str());
  }
  LeurreDansWindows(const LeurreDansWindows&) = delete;
  LeurreDansWindows& operator=(const LeurreDansWindows&) = delete;

  bool present() const { return !chemin_.empty(); }

 private:
  std::string chemin_;
};

std::string nom_unique(const char* prefixe) {
  std::random_device alea;
  return std::string(prefixe) + std::to_string(alea()) + ".ini";
}

// The batch tests that the INI file opens from the current directory, then
// reads its settings: both must concern the same file, whatever the Windows
// directory holds.
TEST(ProfilWindows, UnNomSansRepertoireEstLuDansLeRepertoireCourant) {
  RepertoireTemporaire rep;
  const std::string nom = nom_unique("korvane-courant-");
  std::filesystem::create_directory(rep.chemin() / "sous");
  test::ecrit_octets(rep / nom, "[KORVANE]\r\nFicLog=courant.log\r\n");
  test::ecrit_octets((rep.chemin() / "sous" / nom).string(), "[KORVANE]\r\nFicLog=sous.log\r\n");
  LeurreDansWindows leurre(nom, "[KORVANE]\r\nFicLog=windows.log\r\n");

  DansLeRepertoire dans(rep.chemin());
  EXPECT_EQ(lit_profil(nom.c_str(), "KORVANE", "FicLog"), "courant.log");
  EXPECT_EQ(lit_profil((".\\" + nom).c_str(), "KORVANE", "FicLog"), "courant.log");
  EXPECT_EQ(lit_profil(("sous\\" + nom).c_str(), "KORVANE", "FicLog"), "sous.log");
  EXPECT_EQ(lit_profil(("sous/" + nom).c_str(), "KORVANE", "FicLog"), "sous.log");
  // Opened the same way as the batch's openability test.
  EXPECT_TRUE(ouvre_texte_lecture(nom));
}

TEST(ProfilWindows, UnNomAbsentDuRepertoireCourantNeLitPasCeluiDeWindows) {
  RepertoireTemporaire rep;
  const std::string nom = nom_unique("korvane-absent-");
  LeurreDansWindows leurre(nom, "[KORVANE]\r\nFicLog=windows.log\r\n");
  if (!leurre.present()) GTEST_SKIP() << "the Windows directory cannot be written";

  DansLeRepertoire dans(rep.chemin());
  EXPECT_EQ(lit_profil(nom.c_str(), "KORVANE", "FicLog"), "");
  EXPECT_EQ(lit_profil("", "KORVANE", "FicLog"), "");
}

// The C runtime's default mode (_fmode) belongs to the process: a host may
// set it to binary, and the library shares the host's runtime.
class ModeParDefaut : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    avant_ = _fmode;
    _fmode = GetParam();
    // The mode has taken effect: a file opened without a mode letter stores
    // a line end as 2 bytes in text mode, 1 in binary mode.
    const std::string sonde = rep_ / "sonde.txt";
    std::FILE* f = std::fopen(sonde.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("\n", f);
    std::fclose(f);
    ASSERT_EQ(test::lit_octets(sonde).size(), GetParam() == _O_BINARY ? 1u : 2u);
  }
  void TearDown() override { _fmode = avant_; }

  RepertoireTemporaire rep_;

 private:
  int avant_ = _O_TEXT;
};

TEST_P(ModeParDefaut, LesFichiersTexteRestentEnModeTexte) {
  const std::string sortie = rep_ / "sortie.txt";
  {
    auto flux = ouvre_texte_ecriture(sortie);
    ASSERT_TRUE(flux);
    flux->ecrit("a\nb\n");
    ASSERT_TRUE(flux->ferme());
  }
  EXPECT_EQ(test::lit_octets(sortie), "a\r\nb\r\n");

  const std::string entree = rep_ / "entree.txt";
  test::ecrit_octets(entree,
                     "x\r\ny\rz\x1a"
                     "apres\n");
  auto flux = ouvre_texte_lecture(entree);
  ASSERT_TRUE(flux);
  char ligne[100];
  ASSERT_TRUE(flux->lit_ligne(ligne, sizeof ligne));
  EXPECT_STREQ(ligne, "x\n");
  ASSERT_TRUE(flux->lit_ligne(ligne, sizeof ligne));
  EXPECT_STREQ(ligne, "y\rz");
  EXPECT_FALSE(flux->lit_ligne(ligne, sizeof ligne));
}

TEST_P(ModeParDefaut, LesTablesRestentEnModeBinaire) {
  const std::string octets("\r\n\x1a\n\0\r", 6);
  test::ecrit_octets(rep_ / "table.tab", octets);
  auto table = ouvre_binaire(rep_.chemin().string() + "\\", "table.tab");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->taille(), 6);
  char lu[8] = {};
  EXPECT_EQ(table->lit(lu, sizeof lu), 6u);
  EXPECT_EQ(std::string(lu, 6), octets);
  ASSERT_TRUE(table->positionne(2));
  EXPECT_EQ(table->lit(lu, 1), 1u);
  EXPECT_EQ(lu[0], '\x1a');
  EXPECT_EQ(table->position(), 3);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeParDefaut, ::testing::Values(_O_TEXT, _O_BINARY),
                         [](const auto& info) {
                           return std::string(info.param == _O_TEXT ? "texte" : "binaire");
                         });

}  // namespace
}  // namespace korvane

// Binary table files (opening, case of the name, seeking, reading, the screen
// of their records), the identities of files and the lock of an output file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "outils_test.h"
#include "plateforme/binaire.h"
#include "plateforme/plateforme.h"

namespace korvane {
namespace {

using test::RepertoireTemporaire;

std::string contenu(FichierBinaire& fichier) {
  std::string octets(64, '\0');
  const std::size_t lus = fichier.lit(octets.data(), octets.size());
  octets.resize(lus);
  return octets;
}

class Binaire : public ::testing::Test {
 protected:
  void SetUp() override {
    tables_ = rep_ / "tables/";
    std::filesystem::create_directory(tables_);
  }
  void cree(std::string_view nom, std::string_view octets) {
    test::ecrit_octets(tables_ + std::string(nom), octets);
  }
  RepertoireTemporaire rep_;
  std::string tables_;
};

TEST_F(Binaire, PositionneEtLit) {
  cree("transstd.tab", std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10));
  auto fichier = ouvre_binaire(tables_, "transstd.tab");
  ASSERT_TRUE(fichier);
  EXPECT_EQ(fichier->taille(), 10);
  EXPECT_EQ(fichier->position(), 0);
  ASSERT_TRUE(fichier->positionne(6));
  EXPECT_EQ(fichier->position(), 6);
  char octets[8] = {};
  // Short at the end.
  EXPECT_EQ(fichier->lit(octets, sizeof octets), 4u);
  EXPECT_EQ(std::string(octets, 4), std::string("\x06\x07\x08\x09", 4));
  EXPECT_EQ(fichier->position(), 10);
  EXPECT_EQ(fichier->lit(octets, sizeof octets), 0u);
  // Back from the end, after a short read.
  ASSERT_TRUE(fichier->positionne(1));
  EXPECT_EQ(fichier->lit(octets, 2), 2u);
  EXPECT_EQ(std::string(octets, 2), std::string("\x01\x02", 2));
  EXPECT_FALSE(fichier->positionne(-1));
  EXPECT_EQ(fichier->position(), 3);
  EXPECT_EQ(fichier->lit(nullptr, 4), 0u);
}

// A table copied from Windows often has its name in capitals; the exact name
// wins when both exist, and the directory part is not searched.
TEST_F(Binaire, LecturesAuHasardDansUnGrandFichier) {
  // Seeks and reads anywhere, across the boundaries of whatever buffer the
  // layer reads through, give the bytes of the file.
  std::string octets(100000, '\0');
  for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>((i * 7919) >> 3);
  cree("reffghad.tab", octets);
  auto fichier = ouvre_binaire(tables_, "reffghad.tab");
  ASSERT_TRUE(fichier);
  std::uint32_t graine = 12345;
  auto hasard = [&graine](std::uint32_t n) {
    graine = graine * 1103515245u + 12345u;
    return (graine >> 8) % n;
  };
  for (int essai = 0; essai < 2000; ++essai) {
    const std::int64_t position = hasard(110000);
    const std::size_t taille = hasard(40000);
    ASSERT_TRUE(fichier->positionne(position));
    std::string lu(taille, '\0');
    const std::size_t n = fichier->lit(lu.data(), taille);
    const std::size_t attendu =
        position >= 100000
            ? 0
            : std::min<std::size_t>(taille, 100000 - static_cast<std::size_t>(position));
    ASSERT_EQ(n, attendu) << position << " " << taille;
    ASSERT_EQ(lu.substr(0, n), octets.substr(std::min<std::size_t>(position, 100000), n));
    ASSERT_EQ(fichier->position(), position + static_cast<std::int64_t>(n));
  }
  EXPECT_EQ(fichier->taille(), 100000);
}

TEST_F(Binaire, NomSansEgardALaCasse) {
  cree("HADGHPEC.TAB", "majuscules");
  cree("Reffghad.Tab", "mixte");
  std::filesystem::create_directory(tables_ + "TRANSINT.TAB");
#ifndef _WIN32
  // Two names that differ only by case are two files here, one on Windows:
  // the exact name wins, then the others in byte order.
  cree("diagctrl.tab", "exact");
  cree("DIAGCTRL.TAB", "autre");
#endif

  struct Cas {
    const char* nom;
    const char* attendu;  // null: cannot be opened
  };
  const Cas cas[] = {
      {"hadghpec.tab", "majuscules"}, {"HADGHPEC.TAB", "majuscules"}, {"REFFGHAD.TAB", "mixte"},
      {"transint.tab", nullptr},      {"absent.tab", nullptr},        {"hadghpec.ta", nullptr},
#ifndef _WIN32
      {"diagctrl.tab", "exact"},      {"DIAGCTRL.TAB", "autre"},      {"Diagctrl.tab", "autre"},
#endif
  };
  for (const Cas& c : cas) {
    auto fichier = ouvre_binaire(tables_, c.nom);
    if (c.attendu == nullptr) {
      EXPECT_FALSE(fichier) << c.nom;
    } else {
      ASSERT_TRUE(fichier) << c.nom;
      EXPECT_EQ(contenu(*fichier), c.attendu) << c.nom;
    }
  }
#ifndef _WIN32
  // Only the file name is matched so: "TABLES/" is not "tables/".
  EXPECT_FALSE(ouvre_binaire(rep_ / "TABLES/", "hadghpec.tab"));
#endif
}

TEST_F(Binaire, RepertoireRefuse) {
  std::filesystem::create_directory(tables_ + "codegeog.tab");
  EXPECT_FALSE(ouvre_binaire(tables_, "codegeog.tab"));
  EXPECT_FALSE(ouvre_binaire(tables_, ""));
  EXPECT_FALSE(ouvre_binaire(rep_.chemin().string(), ""));
}

class MemeFichier : public ::testing::Test {
 protected:
  RepertoireTemporaire rep_;
};

TEST_F(MemeFichier, MemeFichierSousDeuxChemins) {
  const std::string a = rep_ / "a.txt";
  const std::string b = rep_ / "b.txt";
  test::ecrit_octets(a, "meme contenu");
  test::ecrit_octets(b, "meme contenu");
  const std::string dossier = rep_.chemin().string();
  EXPECT_TRUE(meme_fichier(a, a));
  EXPECT_TRUE(meme_fichier(a, (rep_.chemin() / "." / "a.txt").string()));
  EXPECT_FALSE(meme_fichier(a, b));
  EXPECT_FALSE(meme_fichier(a, rep_ / "absent.txt"));
  EXPECT_FALSE(meme_fichier(rep_ / "absent.txt", rep_ / "absent.txt"));
  EXPECT_FALSE(meme_fichier(dossier, dossier));
#ifndef _WIN32
  const std::string lien_dur = rep_ / "dur.txt";
  const std::string lien_symbolique = rep_ / "symbolique.txt";
  std::filesystem::create_hard_link(a, lien_dur);
  std::filesystem::create_symlink(a, lien_symbolique);
  EXPECT_TRUE(meme_fichier(a, lien_dur));
  EXPECT_TRUE(meme_fichier(lien_symbolique, a));
  // Writing the output to /dev/null while reading from it is no clash.
  EXPECT_FALSE(meme_fichier("/dev/null", "/dev/null"));
#else
  EXPECT_FALSE(meme_fichier("NUL", "NUL"));
#endif
  EXPECT_TRUE(identite_fichier(a));
  EXPECT_FALSE(identite_fichier(dossier));
  EXPECT_EQ(identite_binaire(dossier + "/", "a.txt"), identite_fichier(a));
  EXPECT_FALSE(identite_binaire(dossier + "/", "absent.txt"));
}

TEST_F(MemeFichier, CheminAbsolu) {
  EXPECT_EQ(chemin_absolu("tables.tab"), (std::filesystem::current_path() / "tables.tab").string());
  const std::string absolu = rep_ / "a.txt";
  EXPECT_EQ(chemin_absolu(absolu), absolu);
}

TEST_F(MemeFichier, NatureDUneTable) {
  test::ecrit_octets(rep_ / "table.tab", "x");
  std::filesystem::create_directory(rep_.chemin() / "dossier.tab");
  const std::string dossier = rep_.chemin().string() + "/";
  EXPECT_EQ(nature_binaire(dossier, "table.tab"), NatureChemin::fichier);
  EXPECT_EQ(nature_binaire(dossier, "dossier.tab"), NatureChemin::autre);
  EXPECT_EQ(nature_binaire(dossier, "absent.tab"), NatureChemin::absent);
#ifndef _WIN32
  EXPECT_EQ(nature_binaire(dossier, "TABLE.TAB"), NatureChemin::fichier) << "found as it opens";
  std::filesystem::create_symlink("boucle.tab", rep_.chemin() / "boucle.tab");
  EXPECT_EQ(nature_binaire(dossier, "boucle.tab"), NatureChemin::absent);
#endif
}

// A file written by one stream cannot be opened by another, for writing or as
// a text input, and is not truncated by the attempt; once the first stream is
// closed it can. Text inputs share their file.
TEST_F(MemeFichier, UneSortieOuverteEstVerrouillee) {
  const std::string chemin = rep_ / "sortie.txt";
  auto premier = ouvre_texte_ecriture(chemin);
  ASSERT_TRUE(premier);
  premier->ecrit("premier\n");
  premier->vide();
  EXPECT_FALSE(ouvre_texte_ecriture(chemin));
  EXPECT_FALSE(ouvre_texte_ecriture((rep_.chemin() / "." / "sortie.txt").string()));
  EXPECT_EQ(test::lit_octets(chemin), "premier\r\n");
  // Nor read as a text input while it is written.
  EXPECT_FALSE(ouvre_texte_lecture(chemin));
  ASSERT_TRUE(premier->ferme());
  premier.reset();
  // Readers share it, and keep writers away.
  {
    auto lecteur = ouvre_texte_lecture(chemin);
    auto autre_lecteur = ouvre_texte_lecture(chemin);
    EXPECT_TRUE(lecteur && autre_lecteur);
    EXPECT_FALSE(ouvre_texte_ecriture(chemin));
    EXPECT_EQ(test::lit_octets(chemin), "premier\r\n");
  }
  auto second = ouvre_texte_ecriture(chemin);
  ASSERT_TRUE(second);
  EXPECT_EQ(test::lit_octets(chemin), "") << "truncated once the lock is taken";
#ifdef _WIN32
  const char* peripherique = "NUL";
#else
  const char* peripherique = "/dev/null";
#endif
  auto a = ouvre_texte_ecriture(peripherique);
  auto b = ouvre_texte_ecriture(peripherique);
  EXPECT_TRUE(a && b) << "a device is shared";
}

TEST(EnregistrementsBinaires, DebutDeRechercheAvantLePremierTrouve) {
  // Records of 4 bytes in which the byte sought begins none, one or several,
  // at every place of a block and in the last records, and stands elsewhere
  // than in first place.
  std::mt19937 hasard(4);
  for (int essai = 0; essai < 2000; ++essai) {
    const std::size_t nb = std::uniform_int_distribution<std::size_t>(0, 40)(hasard);
    std::vector<unsigned char> enregs(4 * nb);
    for (unsigned char& o : enregs) o = static_cast<unsigned char>(hasard() % 4);
    const unsigned char octet = static_cast<unsigned char>(4 + essai % 3);
    for (int n = essai % 4; n > 0 && nb > 0; --n) {
      enregs[4 * std::uniform_int_distribution<std::size_t>(0, nb - 1)(hasard)] = octet;
    }
    if (nb > 0 && essai % 5 == 0) enregs[4 * (nb - 1) + 1] = octet;
    std::size_t premier = 0;
    while (premier < nb && enregs[4 * premier] != octet) ++premier;
    const std::size_t debut = debut_recherche_premier_octet(enregs.data(), enregs.size(), octet);
    EXPECT_EQ(debut % 4, 0U);
    EXPECT_LE(debut, 4 * premier) << essai;
  }
}

}  // namespace
}  // namespace korvane

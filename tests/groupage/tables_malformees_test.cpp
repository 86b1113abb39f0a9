// Openings and lookups on tables that are not well formed: none may crash,
// read outside a buffer or loop forever, and each has an orderly outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enreg_test.h"
#include "fichier_memoire.h"
#include "groupage/ghpc.h"
#include "groupage/groupage.h"
#include "groupage/tables.h"
#include "groupage/zones.h"
#include "plateforme/binaire.h"
#include "tables_communes.h"
#include "tables_test.h"

namespace korvane {
namespace {

namespace c = champ_rpss;
using test::EnregTest;

// Builds damaged or extreme table files from short text sources, opens them, and checks the return
// code, what the opening recorded and what lookups then answer. The fixture shares one directory,
// its path with a final slash, and one TablesGroupage; each test writes its files first, then
// opens, then searches. A failed opening can still leave a table marked open, so closing is part
// of what is tested. The last test needs no table file: it walks ParcoursSection over bytes in
// memory.
class TablesMalFormees : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::repertoire_test();
    repertoire_ = dir_.string() + "/";
  }
  // Runs after a failed ASSERT too, so a test that stops early leaves no table open.
  void TearDown() override { ferme_tables(tables_); }
  void construit(std::string_view nom, std::string_view source) {
    test::construit_table(dir_, nom, source);
  }

  test::fs::path dir_;
  std::string repertoire_;
  TablesGroupage tables_;
};

TEST_F(TablesMalFormees, LongueurNulleArreteLOuvertureMaisLaTableResteOuverte) {
  construit("transstd", R"(table transstd
section 1 mpp
01 -> 1
section 2 mpa
01 -> 1
section 3 ik
descripteur long_enreg=0
010 -> 1
section 4 complementaires
descripteur long_enreg=4 long_section=40
01 -> 1
)");
  // Preset to aucune, so the check below proves that the opening wrote the reason.
  RaisonEchecTable raison = RaisonEchecTable::aucune;
  EXPECT_EQ(ouvre_transstd(tables_, repertoire_, &raison), ECHEC_OUVERTURE_TABLE);
  EXPECT_EQ(raison, RaisonEchecTable::longueur_enreg_nulle);
  EXPECT_TRUE(tables_.transstd) << "recorded as open so that ferme_tables closes it";
  // Read, that descriptor would give 40 / 4 = 10 records.
  EXPECT_EQ(tables_.sections_transstd[3].nb_enreg, 0) << "the fourth descriptor is not read";
  // TearDown calls this again, so closing tables already closed has to be harmless.
  ferme_tables(tables_);
  EXPECT_FALSE(tables_.transstd);
}

TEST_F(TablesMalFormees, NombreDEnregistrementsTronque) {
  construit("transint", R"(table transint
section 1 intervalles
descripteur long_section=10
1 31 -> 1
31 100000 -> 2
section 2 seuils
0 600 -> 1
)");
  // Ten bytes hold one whole record but not two: the count rounds down, though two are written.
  ASSERT_EQ(ouvre_transint(tables_, repertoire_), OUVERTURE_REUSSIE);
  EXPECT_EQ(tables_.sections_transint[0].nb_enreg, 1);
}

TEST_F(TablesMalFormees, LaCinquiemeLongueurDeReffghadDecide) {
  construit("reffghad", R"(table reffghad
long_enreg 8
section 1 mpp
descripteur long_enreg=4
1 -> 1.2
2 -> 1.3
section 5 reserve
)");
  ASSERT_EQ(ouvre_reffghad(tables_, repertoire_), OUVERTURE_REUSSIE);
  // Section 1 announces 4 and section 5 keeps the general 8, so a result of 4 would mean that the
  // first descriptor had decided.
  EXPECT_EQ(tables_.long_enreg_reffghad, 8);
}

TEST_F(TablesMalFormees, FichierPlusCourtQueSonEntete) {
  construit("hadghpec", R"(table hadghpec
version "11"
1 1 10 -> 0101
tronque 20
)");
  EXPECT_EQ(ouvre_hadghpec(tables_, repertoire_), ECHEC_OUVERTURE_TABLE);
  EXPECT_TRUE(tables_.hadghpec);
}

TEST_F(TablesMalFormees, SectionAuDelaDeLaFinEtClesHorsLimite) {
  // Records past the end count as absent; a ten-digit key sorts after all.
  construit("hadghpec", R"(table hadghpec
version "11"
ordre libre
descripteur long_section=600000
1 1 1 -> 0101
=1000000000 -> 0999
5 1 4 -> 0514
)");
  ASSERT_EQ(ouvre_hadghpec(tables_, repertoire_), OUVERTURE_REUSSIE);
  ListesErreurs l;
  int mpa = 1, ik = 1;
  EXPECT_EQ(cherche_ghpc(tables_, 1, &mpa, &ik, l), 101);
  // The search takes both codes by pointer and may change them, so they are set again before each
  // use.
  mpa = 1;
  ik = 4;
  EXPECT_EQ(cherche_ghpc(tables_, 5, &mpa, &ik, l), GHPC_ABSENT)
      << "the scan stops at the ten-digit key";
  EXPECT_EQ(l.erreurs_controle[0], code_erreur::COUPLE_MPP_MPA_INCONNU);
  // The unknown pair left mpa at -1; ik is still 4.
  mpa = 9;
  EXPECT_EQ(cherche_ghpc(tables_, 999, &mpa, &ik, l), GHPC_ABSENT);
}

TEST_F(TablesMalFormees, TranscodageSurUnFichierTronque) {
  construit("transstd", R"(table transstd
section 1 mpp
01 -> 1
02 -> 2
05 -> 5
tronque 170
)");
  // The cut spares what the opening reads, so the loss shows only when a record is looked up.
  ASSERT_EQ(ouvre_transstd(tables_, repertoire_), OUVERTURE_REUSSIE);
  EXPECT_EQ(transcode(tables_, 1, "01"), 1);
  EXPECT_EQ(transcode(tables_, 1, "05"), -1) << "a record that cannot be read is not there";
  // Sections are numbered 1 to 4; 0 and 5 fall just outside and must give -1, not an index out of
  // bounds.
  EXPECT_EQ(transcode(tables_, 0, "01"), -1);
  EXPECT_EQ(transcode(tables_, 5, "01"), -1);
}

TEST_F(TablesMalFormees, NumerosDEnregistrementHorsSection) {
  construit("reffghad", test::SOURCE_REFFGHAD);
  construit("transint", test::SOURCE_TRANSINT);
  ASSERT_EQ(ouvre_reffghad(tables_, repertoire_), OUVERTURE_REUSSIE);
  ASSERT_EQ(ouvre_transint(tables_, repertoire_), OUVERTURE_REUSSIE);
  // Records count from 1, so 0 names none and there is no product.
  EXPECT_FALSE(produit_ponderation(tables_, 0, 1, 1, 1).has_value());
  EXPECT_FALSE(produit_ponderation(tables_, 1, 1, 1, 100000).has_value());
  // A -1 in third place, unlike the 0 above in first place, still gives a product.
  EXPECT_TRUE(produit_ponderation(tables_, 1, 1, -1, 1).has_value());
}

TEST_F(TablesMalFormees, PlusDeNeufTranchesGardeesANeuf) {
  construit("transstd", test::SOURCE_TRANSSTD);
  construit("hadghpec", test::SOURCE_HADGHPEC);
  construit("reffghad", test::SOURCE_REFFGHAD);
  construit("diagctrl", test::SOURCE_DIAGCTRL);
  std::string source = "table transint\nsection 1 intervalles\n";
  // Twelve one-day intervals, [1,2) to [12,13); the line added after them takes day 13 onwards.
  for (int j = 1; j <= 12; ++j)
    source += std::to_string(j) + " " + std::to_string(j + 1) + " -> 1\n";
  source += "13 100000 -> 2\nsection 2 seuils\n0 600 -> 7\n";
  construit("transint", source);

  EtatGroupage etat;
  ResultatGroupage resultat;
  EnregTest e;  // a 31-day sub-sequence over 13 intervals
  EXPECT_EQ(groupe_rpss(etat, EntreeGroupage{e.c_str(), repertoire_}, &resultat), 0);
  EXPECT_EQ(resultat.nb_zones, NB_MAX_TRANCHES);
  // The ninth zone holds day 9 alone: days 10 to 31 are dropped, not added to it.
  EXPECT_EQ(resultat.zones[8].nb_jours, 1);
  EXPECT_EQ(resultat.zones[8].zone, 7);
  // These tables belong to etat, which TearDown does not close.
  ferme_tables(etat.tables);
}

TEST_F(TablesMalFormees, RepertoireTresLong) {
  test::fs::path long_dir = dir_;
  // Eight names of 30 letters with their separators add 248 characters, so the whole path exceeds
  // the usual 260 of Windows while each name stays short.
  for (int i = 0; i < 8; ++i) long_dir /= std::string(30, static_cast<char>('a' + i));
  test::fs::create_directories(long_dir);
  test::construit_table(long_dir, "transstd", test::SOURCE_TRANSSTD);
  EXPECT_EQ(ouvre_transstd(tables_, long_dir.string() + "/"), OUVERTURE_REUSSIE);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(ParcoursSection, BlocsEnregistrementIncompletEtCompte) {
  // 1,000 records of 6 bytes from offset 10: more than one block.
  test::FichierMemoire f;
  for (unsigned i = 0; i < 1000; ++i) f.ecrit_u32(10 + 6 * i, i);
  f.agrandit(10 + 6 * 1000 - 2);  // the last record cut short
  // Record 999 starts at 6004 and needs 6 bytes; at 6008 its 4-byte key is whole but the record is
  // not, so it must be refused.
  f.octets().resize(10 + 6 * 1000 - 2);
  auto lus = [&f](std::int64_t nb) {
    ParcoursSection p(f, Section{10, nb}, 6);
    std::vector<std::uint32_t> cles;
    while (const unsigned char* e = p.suivant()) cles.push_back(lit_be32(e));
    return cles;
  };
  // 5000 announced, 999 complete: the end of the data stops the walk. With 700 below, the count
  // does.
  const std::vector<std::uint32_t> tout = lus(5000);
  ASSERT_EQ(tout.size(), 999u) << "the record cut short is not there";
  // Each key is its record's rank, so a record skipped or repeated between blocks would show.
  for (std::uint32_t i = 0; i < tout.size(); ++i) ASSERT_EQ(tout[i], i);
  EXPECT_EQ(lus(700).size(), 700u);
  EXPECT_EQ(lus(0).size(), 0u);
  EXPECT_EQ(lus(-3).size(), 0u);
  // Offset 1048576 is far past the 6008 bytes, so the very first call must give null.
  ParcoursSection loin(f, Section{1 << 20, 5}, 6);
  EXPECT_EQ(loin.suivant(), nullptr);
}

}  // namespace
}  // namespace korvane

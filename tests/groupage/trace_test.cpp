// What the GHPC search tells its observer, the same whether hadghpec.tab is
// searched in memory through its index or scanned in its file: the records of
// the pair, and the outcome with the codes as the search leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "groupage/ghpc.h"
#include "groupage/tables.h"
#include "groupage/tables_communes.h"
#include "groupage/trace.h"
#include "tables_test.h"

namespace korvane {
namespace {

struct Recherche : TraceGroupage {
  void ligne_du_couple(int ik, int ghpc) override { couple.push_back({ik, ghpc}); }
  void resultat_ghpc(int g, int e, int mpa, int ik) override {
    ++nb_resultats;
    ghpc = g;
    erreur = e;
    code_mpa = mpa;
    code_ik = ik;
  }
  std::vector<std::pair<int, int>> couple;
  int nb_resultats = 0, ghpc = 0, erreur = 0, code_mpa = 0, code_ik = 0;
};

TEST(TraceGhpc, LeCoupleEtLIssueParLIndexCommeParLeParcours) {
  const test::fs::path dir = test::repertoire_test();
  test::construit_table(dir, "hadghpec", test::SOURCE_HADGHPEC);
  const std::string repertoire = dir.string() + "/";
  TablesGroupage memoire, fichier;
  fichier.taille_max_image = -1;  // read from the file, scanned
  ASSERT_EQ(ouvre_hadghpec(memoire, repertoire), OUVERTURE_REUSSIE);
  ASSERT_EQ(ouvre_hadghpec(fichier, repertoire), OUVERTURE_REUSSIE);
  ASSERT_TRUE(memoire.ghpc_indexe);
  ASSERT_FALSE(fichier.ghpc_indexe);

  const std::vector<std::pair<int, int>> couple_5_1 = {{1, 501}, {3, 503}, {4, 514}, {5, 505}};
  struct Cas {
    int mpa, ik;
    int ghpc, erreur, mpa_apres, ik_apres;
  };
  const Cas cas[] = {
      {1, 4, 514, 0, 1, 4},      // found
      {1, 10, 9999, 524, 1, 5},  // above every IK of the pair: lowered to 5
      {1, 2, 9999, 525, 1, 2},   // between two listed ones
      {4, 4, 9999, 517, -1, 4},  // no such pair
  };
  for (TablesGroupage* tables : {&memoire, &fichier}) {
    for (const Cas& c : cas) {
      Recherche r;
      ListesErreurs listes;
      int mpa = c.mpa, ik = c.ik;
      EXPECT_EQ(cherche_ghpc(*tables, 5, &mpa, &ik, listes, &r), c.ghpc);
      EXPECT_EQ(r.nb_resultats, 1);
      EXPECT_EQ(r.ghpc, c.ghpc);
      EXPECT_EQ(r.erreur, c.erreur);
      EXPECT_EQ(r.code_mpa, mpa);
      EXPECT_EQ(r.code_ik, ik);
      EXPECT_EQ(mpa, c.mpa_apres);
      EXPECT_EQ(ik, c.ik_apres);
      if (c.erreur == 517) {
        EXPECT_TRUE(r.couple.empty());
      } else if (c.erreur != 0) {
        EXPECT_EQ(r.couple, couple_5_1) << c.ik;  // every record of the pair
      } else {
        // The one found among them (the scan stops there; the index gives the
        // whole pair).
        EXPECT_NE(std::find(r.couple.begin(), r.couple.end(), std::make_pair(4, 514)),
                  r.couple.end());
      }
    }
  }
  ferme_tables(memoire);
  ferme_tables(fichier);
}

}  // namespace
}  // namespace korvane

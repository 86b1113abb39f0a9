// The heap with its fault-injection seam, today's date with its test seam, and the
// directory separator.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "plateforme/plateforme.h"

namespace korvane {
namespace {

class Seams : public ::testing::Test {
 protected:
  void TearDown() override {
    fait_echouer_allocation(0);
    fixe_date_du_jour(nullptr);
  }
};

TEST_F(Seams, AllocationZeroEtUtilisable) {
  auto bloc = alloue_caracteres(300);
  ASSERT_TRUE(bloc);
  for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(bloc[i], '\0') << i;
  std::memset(bloc.get(), 'x', 300);
  EXPECT_TRUE(alloue_caracteres(0));
}

// Which of the next five points fail once the seam is armed with `rang`,
// then after a second arming that cancels or replaces the first. Allocations
// and the points without one share the count.
TEST_F(Seams, EchecAuRangDemande) {
  struct Cas {
    int rang;
    int second_rang;     // armed after the first allocation; -1 for none
    const char* echecs;  // one character per allocation: 'x' for a failure
  };
  const Cas cas[] = {
      {1, -1, "x...."}, {3, -1, "..x.."}, {0, -1, "....."}, {-4, -1, "....."},
      {3, 0, "....."},  {5, 1, ".x..."},  {2, 3, "...x."},
  };
  for (const Cas& c : cas) {
    fait_echouer_allocation(c.rang);
    std::string vu;
    for (int i = 0; i < 5; ++i) {
      if (i == 1 && c.second_rang >= 0) fait_echouer_allocation(c.second_rang);
      const bool echec = i % 2 == 0 ? !alloue_caracteres(16) : echec_memoire_injecte();
      vu += echec ? 'x' : '.';
    }
    EXPECT_EQ(vu, c.echecs) << "rank " << c.rang << " then " << c.second_rang;
    fait_echouer_allocation(0);
  }
}

std::string date_systeme() {
  const std::time_t maintenant = std::time(nullptr);
  char texte[16] = {};
  std::strftime(texte, sizeof texte, "%Y%m%d", std::localtime(&maintenant));
  return texte;
}

TEST_F(Seams, DateFixeepuisHorloge) {
  char date[12];
  std::memset(date, '#', sizeof date);
  fixe_date_du_jour("20240229");
  date_du_jour(date);
  EXPECT_EQ(std::string(date, 10), std::string("20240229\0#", 10));
  fixe_date_du_jour("19991231");
  date_du_jour(date);
  EXPECT_STREQ(date, "19991231");

  fixe_date_du_jour(nullptr);
  // Taken around the call so that midnight cannot make the test fail.
  std::string avant;
  std::string apres;
  do {
    avant = date_systeme();
    date_du_jour(date);
    apres = date_systeme();
  } while (avant != apres);
  EXPECT_EQ(std::string(date), avant);
}

TEST(Chemins, Separateur) {
#ifdef _WIN32
  EXPECT_EQ(separateur_repertoire(), '\\');
#else
  EXPECT_EQ(separateur_repertoire(), '/');
#endif
}

}  // namespace
}  // namespace korvane

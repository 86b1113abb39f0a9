// The progress line of genere_rapss: its French text, its refresh period, and
// the erasing at the end.
#include "progression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::commande {
namespace {

using namespace std::chrono_literals;

TEST(Avancement, Ligne) {
  struct Cas {
    Avancement avancement;
    const char* attendu;
  };
  const Cas cas[] = {
      // Too early for a rate; the share rounds down.
      {{12, 999, 1000, 0.1}, "12 enregistrements lus (99 %)"},
      {{1234567, 420, 1000, 10}, "1 234 567 enregistrements lus (42 %), 123 457/s, reste 14 s"},
      {{500, 0, -1, 2}, "500 enregistrements lus, 250/s"},
      {{1000, 100, 1100, 1}, "1 000 enregistrements lus (9 %), 1 000/s, reste 10 s"},
      {{1000, 1000, 186000, 1}, "1 000 enregistrements lus (0 %), 1 000/s, reste 3 min 05 s"},
      {{1000, 1000, 7621000, 1}, "1 000 enregistrements lus (0 %), 1 000/s, reste 2 h 07 min"},
      // Everything read, or a file that grew: 100 %, nothing left.
      {{7, 1000, 1000, 1}, "7 enregistrements lus (100 %), 7/s"},
      {{7, 1500, 1000, 1}, "7 enregistrements lus (100 %), 7/s"},
      // An empty file has no share.
      {{0, 0, 0, 1}, "0 enregistrements lus, 0/s"},
  };
  for (const Cas& c : cas) EXPECT_EQ(ligne_avancement(c.avancement), c.attendu);
}

TEST(Avancement, LargeurEnCaracteres) {
  EXPECT_EQ(largeur_affichee("abc"), 3u);
  EXPECT_EQ(largeur_affichee("période · 5 %"), 13u);
}

// A display driven by a clock that the test moves.
struct Terminal {
  std::chrono::steady_clock::time_point maintenant{};
  std::vector<std::string> dessins;
  AffichageAvancement affichage(bool actif) {
    return AffichageAvancement(
        actif, [this](std::string_view t) { dessins.emplace_back(t); },
        [this] { return maintenant; });
  }
};

TEST(Avancement, RafraichitAuPlusToutesLesPeriodesPuisEfface) {
  Terminal t;
  AffichageAvancement a = t.affichage(true);
  t.maintenant += 100ms;
  a.montre(10, 10, 100);  // a short run shows nothing
  EXPECT_TRUE(t.dessins.empty());
  a.efface();
  EXPECT_TRUE(t.dessins.empty()) << "nothing to erase";

  t.maintenant += 150ms;
  a.montre(1000000, 50, 100);
  ASSERT_EQ(t.dessins.size(), 1u);
  const std::string premiere = "1 000 000 enregistrements lus (50 %)";
  EXPECT_EQ(t.dessins[0], "\r" + premiere);

  t.maintenant += 100ms;
  a.montre(2000, 60, 100);
  EXPECT_EQ(t.dessins.size(), 1u) << "within the period";

  // A shorter line blanks what the longer one left.
  t.maintenant += 400ms;
  a.montre(9, 100, 100);
  ASSERT_EQ(t.dessins.size(), 2u);
  EXPECT_EQ(t.dessins[1], "\r9 enregistrements lus (100 %), 12/s ");

  a.efface();
  ASSERT_EQ(t.dessins.size(), 3u);
  EXPECT_EQ(t.dessins[2], "\r" + std::string(premiere.size(), ' ') + "\r");
  a.efface();
  EXPECT_EQ(t.dessins.size(), 3u);
}

TEST(Avancement, CoupeeALaLargeurDuTerminal) {
  Terminal t;
  AffichageAvancement a(
      true, [&t](std::string_view texte) { t.dessins.emplace_back(texte); },
      [&t] { return t.maintenant; }, 12);
  t.maintenant += 1s;
  a.montre(1000, 1, 2);
  ASSERT_EQ(t.dessins.size(), 1u);
  EXPECT_EQ(t.dessins[0], "\r1 000 enreg");  // 11 columns: the last one stays free
}

TEST(Avancement, InactifNEcritRien) {
  Terminal t;
  AffichageAvancement a = t.affichage(false);
  for (int i = 1; i <= 5; ++i) {
    t.maintenant += 1s;
    a.montre(i, i, 10);
  }
  a.efface();
  EXPECT_TRUE(t.dessins.empty());
}

}  // namespace
}  // namespace korvane::commande

// Pieces of the HTML report that the browser test does not reach: the text
// of the run's bytes in the page, the percentages, and the cut of long lists
// of records.
#include "page_html.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korvane::commande {
namespace {

std::size_t occurrences(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) {
    ++n;
  }
  return n;
}

TEST(PageHtml, TexteDesFichiersDuTraitement) {
  // Windows-1252 bytes in UTF-8, markup escaped, control characters and the
  // bytes without a character replaced.
  EXPECT_EQ(texte_html("S\xE9jour <1> & \"2\" \x80"), "Séjour &lt;1&gt; &amp; &quot;2&quot; €");
  EXPECT_EQ(texte_html(std::string("a\x01\x81\x7F", 4)), "a\uFFFD\uFFFD\uFFFD");
}

TEST(PageHtml, PourcentagesCommeLeRapport) {
  // 2 of 27 is 7.41 in the report; the page writes it the French way.
  EXPECT_EQ(pourcentage_fr(2, 27), "7,41\u00A0%");
  EXPECT_EQ(pourcentage_fr(27, 27), "100,00\u00A0%");
  EXPECT_EQ(pourcentage_fr(3, 1000), "0,30\u00A0%");
  EXPECT_EQ(pourcentage_fr(1, 0), "—");
}

TEST(PageHtml, ListesLonguesCoupees) {
  auto etat = std::make_unique<EtatBibliotheque>();
  etat->contexte.nb_lus = 300;
  etat->contexte.nb_rapss_ecrits = 300;
  DonneesRapport donnees;
  CompteConstat& code = donnees.constats[libelle_controle(27)];
  code.nature = NatureConstat::hors_periode;
  for (int i = 1; i <= 250; ++i) code.enregistrements.ajoute({"S" + std::to_string(i), i, {}, {}});
  donnees.retenus[27] = 250;
  const std::string page = page_html(donnees, {etat.get(), "korvane.ini", "", "aujourd'hui", 0});
  EXPECT_EQ(occurrences(page, "<li data-sejour="), Regroupement::MAX_RENVOIS);
  EXPECT_NE(page.find("data-omis=\"50\""), std::string::npos);
  EXPECT_NE(page.find("data-ligne=\"200\""), std::string::npos);
  EXPECT_EQ(page.find("data-ligne=\"201\""), std::string::npos);
}

}  // namespace
}  // namespace korvane::commande

// Pieces of the HTML page that the browser test does not reach: the text
// of the run's bytes in the page, the percentages, the cut of long lists of
// records, the time stamp, and a run on a fixed day (the example runs on
// today's date).
#include "lot/page_html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "enreg_test.h"
#include "lot/contexte.h"
#include "lot/traitement.h"
#include "plateforme/plateforme.h"
#include "rpss/erreurs.h"
#include "tables_test.h"

namespace korvane {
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
  EXPECT_EQ(texte_html(std::string("a\x01\x81\x7F\x1B[2J", 8)), "a\uFFFD\uFFFD\uFFFD\uFFFD[2J");
}

TEST(PageHtml, PourcentagesCommeLeRapport) {
  // 2 of 27 is 7.41 in the report; the page writes it the French way.
  EXPECT_EQ(pourcentage_fr(2, 27), "7,41\u00A0%");
  EXPECT_EQ(pourcentage_fr(27, 27), "100,00\u00A0%");
  EXPECT_EQ(pourcentage_fr(3, 1000), "0,30\u00A0%");
  EXPECT_EQ(pourcentage_fr(1, 0), "—");
  // The base in single precision, as in the report: 16,777,217 is 16,777,216.
  EXPECT_EQ(pourcentage_fr(229009, 16777217), "1,37\u00A0%");
}

TEST(PageHtml, ListesLonguesCoupees) {
  auto etat = std::make_unique<EtatBibliotheque>();
  etat->contexte.nb_lus = 300;
  etat->contexte.nb_rapss_ecrits = 300;
  auto page_de = [&](int n) {
    DonneesRapport donnees;
    CompteConstat& code = donnees.constats[libelle_controle(27)];
    code.nature = NatureConstat::hors_periode;
    for (int i = 1; i <= n; ++i) {
      // Appended rather than `"S" + std::to_string(i)`, which GCC 12 reports
      // under -Wrestrict in optimised builds (a false positive, GCC bug
      // 105329).
      std::string sejour = std::to_string(i);
      sejour.insert(0, 1, 'S');
      code.enregistrements.ajoute({sejour, i, {}, {}, {}});
    }
    donnees.retenus[27] = n;
    return page_html(donnees, {etat.get(), "korvane.ini", std::nullopt});
  };
  const std::string page = page_de(250);
  EXPECT_EQ(occurrences(page, "<li data-sejour="), Regroupement::MAX_RENVOIS);
  EXPECT_NE(page.find("data-omis=\"50\""), std::string::npos);
  EXPECT_NE(page.find("data-ligne=\"200\""), std::string::npos);
  EXPECT_EQ(page.find("data-ligne=\"201\""), std::string::npos);
  // Exactly as many as are shown: nothing is said to be left out.
  const std::string entiere = page_de(static_cast<int>(Regroupement::MAX_RENVOIS));
  EXPECT_EQ(occurrences(entiere, "<li data-sejour="), Regroupement::MAX_RENVOIS);
  EXPECT_EQ(entiere.find("class=\"omis\""), std::string::npos);
}

TEST(PageHtml, CeQueLaCollecteCompte) {
  // Findings about the run each count, a record once per code; the zones
  // add their slices and days, and show with two digits.
  CollecteRapport collecte;
  const Libelle& borne = libelle_execution(ConstatExecution::borne_invalide);
  for (const char* champ : {"date_debut_periode", "date_fin_periode"}) {
    Constat c;
    c.libelle = &borne;
    c.champ = champ;
    c.valeur = "ABCDEFGH";
    collecte.constat(c);
  }
  for (int fois = 0; fois < 2; ++fois) {
    Constat c;
    c.numero_ligne = 2;
    c.num_sejour = "B";
    c.nature = NatureConstat::non_bloquante;
    c.libelle = libelle_controle(code_erreur::SEXE);
    collecte.constat(c);
  }
  const test::EnregTest enreg;
  struct Tranche {
    int zone, jours;
  };
  for (const std::vector<Tranche>& tranches :
       {std::vector<Tranche>{{1, 30}, {10, 5}}, {{1, 10}, {0, 1}}}) {
    ResultatGroupage r;
    std::copy_n("0013", 4, r.ghpc.begin());
    r.nb_zones = static_cast<std::int32_t>(tranches.size());
    for (std::size_t i = 0; i < tranches.size(); ++i) {
      r.zones[i].zone = tranches[i].zone;
      r.zones[i].nb_jours = tranches[i].jours;
    }
    collecte.enregistrement_traite(
        {1, enreg.c_str(), &r, 0, IssueComparaison::non_compare, nullptr, nullptr});
  }
  auto etat = std::make_unique<EtatBibliotheque>();
  etat->contexte.nb_lus = 2;
  etat->contexte.nb_rapss_ecrits = 2;
  const std::string page = page_html(collecte.donnees(), {etat.get(), "korvane.ini", std::nullopt});
  for (const char* attendu : {
           "data-code=\"E03\" data-genre=\"execution\" data-nombre=\"2\"",
           "data-code=\"504\" data-genre=\"non bloquante\" data-nombre=\"1\"",
           "data-zone=\"0\" data-tranches=\"1\" data-jours=\"1\"><td class=\"code\">00</td>",
           "data-zone=\"1\" data-tranches=\"2\" data-jours=\"40\"><td class=\"code\">01</td>",
           "data-zone=\"10\" data-tranches=\"1\" data-jours=\"5\"><td class=\"code\">10</td>",
           "data-ghpc=\"0013\" data-nombre=\"2\"",
       }) {
    EXPECT_NE(page.find(attendu), std::string::npos) << attendu;
  }
}

// The one element of the page that the clock gives, in the footer: the
// same run at the same minute gives the same page.
TEST(PageHtml, HorodatageDansLePiedDePage) {
  auto etat = std::make_unique<EtatBibliotheque>();
  const Horodatage veille_de_noel{2026, 12, 24, 9, 5};
  const std::string page = page_html({}, {etat.get(), "korvane.ini", veille_de_noel});
  EXPECT_NE(page.find("<footer>Page produite par Korvane " KORVANE_VERSION " le <time "
                      "datetime=\"2026-12-24T09:05\">24/12/2026 à 09:05</time>."),
            std::string::npos)
      << page.substr(page.find("<footer>"));
  EXPECT_EQ(page_html({}, {etat.get(), "korvane.ini", veille_de_noel}), page);
  EXPECT_NE(page_html({}, {etat.get(), "korvane.ini", std::nullopt})
                .find("le <time>une date inconnue</time>."),
            std::string::npos);
}

TEST(PageHtml, Code500ParmiLesNonBloquants) {
  // Entry after today (500) as the record's only code: the record is grouped,
  // the page must not list it among the blocking codes.
  namespace fs = std::filesystem;
  const fs::path dir = test::repertoire_test();
  const fs::path sources = fs::path(KORVANE_SOURCE_DIR) / "tests" / "bout_en_bout" / "tables";
  fs::create_directories(dir / "tables");
  fs::create_directories(dir / "sortie");
  for (const auto& f : fs::directory_iterator(sources)) {
    test::construit_table(dir / "tables", f.path().stem().string(), test::lit_fichier(f.path()));
  }
  test::ecrit_fichier(dir / "entree.rpss",
                      test::EnregTest().met(champ_rpss::date_sortie, "").texte() + "\r\n");
  const std::string ini = (dir / "korvane.ini").string();
  std::string reglages = "[KORVANE]\nFicRPSSorig=entree.rpss\nRepTab=" + (dir / "tables").string();
  for (const auto& [cle, nom] : {std::pair{"FicRAPSSent", "entree.rpss"},
                                 {"FicRAPSSsor", "sortie/rapss.txt"},
                                 {"FicDiff", "sortie/diff.txt"},
                                 {"FicLog", "sortie/log.txt"},
                                 {"FicErrBloq", "sortie/bloq.txt"},
                                 {"FicErrNonBloq", "sortie/nonbloq.txt"},
                                 {"FicNumSejNumSeq", "sortie/numsej.txt"},
                                 {"FicRapportHTML", "page.html"}}) {
    reglages += std::string("\n") + cle + "=" + (dir / nom).string();
  }
  test::ecrit_fichier(ini, reglages + "\n");

  fixe_date_du_jour("20061231");
  auto etat = std::make_unique<EtatBibliotheque>();
  const int resultat = lance_traitement(*etat, ini.c_str(), "01122006", "01012008");
  fixe_date_du_jour(nullptr);
  ASSERT_EQ(resultat, 0);
  const std::string page = test::lit_fichier(dir / "page.html");
  const std::size_t bloquants = page.find("<section id=\"codes-bloquants\">");
  const std::size_t non_bloquants = page.find("<section id=\"codes-non-bloquants\">");
  const std::size_t aucun = page.find("Aucun enregistrement n'a reçu de code bloquant.");
  const std::size_t code = page.find(
      "data-code=\"500\" data-genre=\"non bloquante\" data-nombre=\"1\" data-retenus=\"1\"");
  ASSERT_NE(bloquants, std::string::npos);
  EXPECT_TRUE(aucun > bloquants && aucun < non_bloquants) << page.substr(bloquants, 3000);
  EXPECT_TRUE(code != std::string::npos && code > non_bloquants) << page.substr(bloquants, 3000);
}

}  // namespace
}  // namespace korvane

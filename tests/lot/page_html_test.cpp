// Pieces of the HTML page that the browser test does not reach: the text
// of the run's bytes in the page, the percentages, the cut of long lists of
// records and of stays to correct, the order of the stays, the banner of each
// cause, the time stamp, and a run on a fixed day (the example runs on
// today's date).
#include "lot/page_html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// The text of a piece of the page, its tags removed.
std::string sans_balises(const std::string& html) {
  std::string texte;
  bool dans_balise = false;
  for (char c : html) {
    if (c == '<') dans_balise = true;
    if (!dans_balise) texte += c;
    if (c == '>') dans_balise = false;
  }
  return texte;
}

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
  // Without a detail file, the page says how to get one; with one, names it.
  EXPECT_NE(sans_balises(page).find(
                "50 autres enregistrements, que seul le fichier détail énumère : il n'a pas été "
                "demandé ; ajoutez --detail FICHIER à la commande, ou FicDetail au fichier INI, "
                "pour l'avoir."),
            std::string::npos);
  // An absolute path on either system, which the page gives as it is.
  const std::string detail =
      (std::filesystem::temp_directory_path() / "had-2026" / "detail.csv").string();
  etat->contexte.FicDetail = detail;
  const std::string avec_detail = page_de(250);
  EXPECT_NE(sans_balises(avec_detail)
                .find("50 autres enregistrements, que le fichier détail " + detail + " énumère."),
            std::string::npos)
      << detail;
  // The path breaks after its separators, never inside a name.
  const std::string separateur(1, separateur_repertoire());
  EXPECT_NE(avec_detail.find(separateur + "<wbr><span class=\"nom\">had-2026</span>" + separateur +
                             "<wbr>"),
            std::string::npos);
  etat->contexte.FicDetail.clear();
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

TEST(PageHtml, OrdreDesSejours) {
  struct Cas {
    const char *a, *b;
  };
  for (const Cas& k : {Cas{"S9", "S10"}, Cas{"A0002", "B0001"}, Cas{"9", "10"}, Cas{"S1", "S1A"},
                       Cas{"S01", "S1"}, Cas{"S1", "S2"}, Cas{"", "A"}, Cas{"12A3", "12A10"}}) {
    EXPECT_TRUE(sejour_avant(k.a, k.b)) << k.a << " " << k.b;
    EXPECT_FALSE(sejour_avant(k.b, k.a)) << k.b << " " << k.a;
  }
  EXPECT_FALSE(sejour_avant("S10", "S10"));
}

// The run's findings and records as the loop hands them to a listener.
struct Enregistrement {
  std::string sejour;
  std::vector<int> codes;  // control codes, in the order raised
  bool hors_periode = false;
};
void donne(CollecteRapport& collecte, const std::vector<Enregistrement>& enregistrements) {
  ResultatGroupage r;
  std::copy_n("9999", 4, r.ghpc.begin());
  std::int64_t ligne = 0;
  for (const Enregistrement& e : enregistrements) {
    ++ligne;
    const test::EnregTest enreg = test::EnregTest().met(champ_rpss::num_sejour, e.sejour);
    auto constat = [&](NatureConstat nature, int code) {
      Constat c;
      c.numero_ligne = ligne;
      c.num_sejour = e.sejour;
      c.num_sequence = "01";
      c.num_sous_sequence = "001";
      c.nature = nature;
      c.libelle = libelle_controle(code);
      // Whole strings moved in: GCC 12's -Wrestrict sees an overlap in the
      // inlined assignment from a literal, in Release.
      c.champ = std::string("sexe");
      c.valeur = std::string("3");
      collecte.constat(c);
    };
    if (e.hors_periode) constat(NatureConstat::hors_periode, code_erreur::HORS_PERIODE);
    for (int code : e.codes) {
      constat(code < PREMIER_CODE_NON_BLOQUANT ? NatureConstat::bloquante
                                               : NatureConstat::non_bloquante,
              code);
    }
    const int retour =
        e.hors_periode ? code_erreur::HORS_PERIODE : (e.codes.empty() ? 0 : e.codes.front());
    collecte.enregistrement_traite(
        {ligne, enreg.c_str(), &r, retour, IssueComparaison::non_compare, nullptr, nullptr});
  }
  collecte.termine();
}

TEST(PageHtml, ACorrigerParGraviteEtNumeroDeSejour) {
  // A stay is the records that follow one another with one stay number: S10
  // comes back after S2 as another stay.
  CollecteRapport collecte;
  donne(collecte, {{"S10", {504}},
                   {"S9", {504}},
                   {"S9", {2, 504}},
                   {"S2", {514}},
                   {"S11", {}},
                   {"S1", {2}, true},
                   {"S10", {23}}});
  const DonneesRapport& d = collecte.donnees();
  EXPECT_EQ(d.nb_avec_code_bloquant, 3);
  EXPECT_EQ(d.nb_hors_periode_avec_code_bloquant, 1);
  EXPECT_EQ(d.a_corriger.nb_sejours_bloquants, 3);
  EXPECT_EQ(d.a_corriger.nb_sejours_non_bloquants, 2);
  auto etat = std::make_unique<EtatBibliotheque>();
  etat->contexte.nb_lus = 7;
  etat->contexte.nb_rapss_ecrits = 7;
  const std::string page = page_html(d, {etat.get(), "korvane.ini", std::nullopt});
  std::vector<std::string> ordre;
  const std::string motif = "<tbody class=\"a-corriger ";
  for (std::size_t i = page.find(motif); i != std::string::npos; i = page.find(motif, i + 1)) {
    const std::size_t debut = page.find("data-sejour=\"", i) + 13;
    ordre.push_back(page.substr(debut, page.find('"', debut) - debut));
  }
  EXPECT_EQ(ordre, (std::vector<std::string>{"S1", "S9", "S10", "S2", "S10"}));
  // S9 has both records, each with its codes; S1 is marked out of the period.
  const std::size_t s9 = page.find("data-sejour=\"S9\"");
  const std::size_t s10 = page.find("data-sejour=\"S10\"");
  EXPECT_EQ(occurrences(page.substr(s9, s10 - s9), "<tr data-ligne="), 2u);
  EXPECT_EQ(occurrences(page.substr(s9, s10 - s9), "data-code=\"504\""), 2u);
  EXPECT_NE(page.find("<span class=\"marque\">hors période</span>"), std::string::npos);
  // The cards: 3 with a blocking code, 1 of them out of the period too.
  EXPECT_NE(page.find("data-carte=\"bloquants\" data-valeur=\"3\""), std::string::npos);
}

TEST(PageHtml, ACorrigerCoupeSesListes) {
  std::vector<Enregistrement> enregistrements;
  for (std::size_t i = 0; i < ListeACorriger::MAX_SEJOURS + 5; ++i) {
    std::string sejour = "N";
    sejour += std::to_string(i);
    enregistrements.push_back({sejour, {504}});
  }
  // One stay of many records; a blocking stay last, which goes first.
  for (std::size_t i = 0; i < SejourACorriger::MAX_ENREGISTREMENTS + 2; ++i) {
    enregistrements.push_back({"LONG", {514}});
  }
  enregistrements.push_back({"Z", {2}});
  CollecteRapport collecte;
  donne(collecte, enregistrements);
  const ListeACorriger& l = collecte.donnees().a_corriger;
  ASSERT_EQ(l.sejours.size(), ListeACorriger::MAX_SEJOURS);
  EXPECT_EQ(l.sejours.front().num_sejour, "Z");
  EXPECT_EQ(l.nb_sejours_non_bloquants, static_cast<std::int64_t>(ListeACorriger::MAX_SEJOURS) + 6);
  auto etat = std::make_unique<EtatBibliotheque>();
  const std::string page = page_html(collecte.donnees(), {etat.get(), "korvane.ini", std::nullopt});
  EXPECT_NE(page.find("… et 7 autres séjours à corriger, dont 0 avec un code bloquant, que seul "
                      "le fichier détail énumère"),
            std::string::npos);
  // LONG comes before the N... stays kept: its last records are counted.
  const auto long_ = std::find_if(l.sejours.begin(), l.sejours.end(),
                                  [](const SejourACorriger& s) { return s.num_sejour == "LONG"; });
  ASSERT_NE(long_, l.sejours.end());
  EXPECT_EQ(long_->enregistrements.size(), SejourACorriger::MAX_ENREGISTREMENTS);
  EXPECT_NE(page.find("… et 2 autres sous-séquences de ce séjour"), std::string::npos);
}

// The banner, for each cause, with what to do; none for a run that grouped.
TEST(PageHtml, BanniereSelonLaCause) {
  struct Cas {
    const char* nom;
    std::int64_t lus, groupes, hors_periode;
    std::vector<Constat> constats;
    std::vector<std::string> attendus;  // empty: no banner
  };
  auto constat = [](ConstatExecution e, std::string champ, std::string valeur,
                    std::string explication = {}) {
    Constat c;
    c.libelle = &libelle_execution(e);
    c.champ = std::move(champ);
    c.valeur = std::move(valeur);
    c.explication = std::move(explication);
    return c;
  };
  const Cas cas[] = {
      {"groupé", 3, 3, 1, {constat(ConstatExecution::codegeog_absent, "RepTab", "/t/c")}, {}},
      {"table",
       3,
       0,
       0,
       {constat(ConstatExecution::table_inutilisable, "hadghpec.tab",
                "/t/hadghpec.tab, longueur d'enregistrement nulle")},
       {"La table hadghpec.tab est inutilisable (longueur d'enregistrement nulle) : "
        "/t/hadghpec.tab.",
        "korvane-tables verifie"}},
      {"répertoire coupé",
       3,
       0,
       0,
       {constat(
           ConstatExecution::table_inutilisable, "transstd.tab",
           "/t/transstd.tab, nom du r\xE9pertoire des tables coup\xE9 \xE0 259 caract\xE8res")},
       {"(nom du répertoire des tables coupé à 259 caractères)",
        "raccourcissez le réglage RepTab"}},
      {"borne",
       3,
       3,
       3,
       {constat(ConstatExecution::borne_invalide, "date_fin_periode", "31022007",
                "le 31 f\xE9vrier n'existe pas")},
       {"La borne FIN « 31022007 » n'est pas une date valide (le 31 février n'existe pas)",
        "un jour qui existe"}},
      {"période",
       3,
       3,
       3,
       {constat(ConstatExecution::periode_inversee, "", "")},
       {"ne laisse aucun jour strictement entre ses bornes",
        "au moins deux jours avant la borne FIN"}},
      {"entrée vide", 0, 0, 0, {}, {"ne contient aucune ligne : rien n'a été groupé"}},
      {"tout rejeté", 4, 0, 0, {}, {"les 4 lignes lues ont toutes été rejetées"}},
      {"tout hors période",
       5,
       2,
       2,
       {},
       {"Aucun des 2 enregistrements groupés ne finit dans la période"}},
  };
  for (const Cas& k : cas) {
    CollecteRapport collecte;
    for (const Constat& c : k.constats) collecte.constat(c);
    collecte.termine();
    auto etat = std::make_unique<EtatBibliotheque>();
    ContexteTraitement& c = etat->contexte;
    c.nb_lus = k.lus;
    c.nb_rapss_ecrits = k.groupes;
    c.nb_ignores = k.lus - k.groupes;
    c.nb_hors_periode = k.hors_periode;
    c.RepTab = "/t/";
    const std::string page =
        page_html(collecte.donnees(), {etat.get(), "korvane.ini", std::nullopt});
    const std::size_t banniere = page.find("<section id=\"alerte\"");
    if (k.attendus.empty()) {
      EXPECT_EQ(banniere, std::string::npos) << k.nom;
      continue;
    }
    ASSERT_NE(banniere, std::string::npos) << k.nom;
    // At the top, under the heading.
    EXPECT_EQ(banniere, page.find("</header>\n") + 10) << k.nom;
    const std::string texte =
        sans_balises(page.substr(banniere, page.find("</section>", banniere) - banniere));
    EXPECT_NE(texte.find("À faire :"), std::string::npos) << k.nom;
    for (const std::string& attendu : k.attendus) {
      EXPECT_NE(texte.find(attendu), std::string::npos) << k.nom << "\n" << texte;
    }
  }
}

// What stops the grouping comes first among the findings about the run,
// however frequent the others.
TEST(PageHtml, ConstatsQuiArretentLeGroupageDAbord) {
  CollecteRapport collecte;
  for (int i = 1; i <= 3; ++i) {
    Constat c;
    c.numero_ligne = i;
    c.libelle = &libelle_execution(ConstatExecution::second_finess);
    collecte.constat(c);
  }
  Constat table;
  table.libelle = &libelle_execution(ConstatExecution::table_inutilisable);
  table.champ = "transint.tab";
  table.valeur = "/t/transint.tab, fichier trop court";
  collecte.constat(table);
  collecte.termine();
  auto etat = std::make_unique<EtatBibliotheque>();
  const std::string page = page_html(collecte.donnees(), {etat.get(), "korvane.ini", std::nullopt});
  const std::size_t e01 = page.find("data-code=\"E01\" data-genre=\"execution\"");
  const std::size_t e05 = page.find("data-code=\"E05\" data-genre=\"execution\"");
  ASSERT_NE(e01, std::string::npos);
  EXPECT_LT(e01, e05);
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

  // RepTab as the INI file writes it, and the directory that the run
  // appends the tables' names to in full.
  const std::string tables = (dir / "tables").string();
  const std::size_t reptab = page.find("<tr data-cle=\"RepTab\">");
  ASSERT_NE(reptab, std::string::npos);
  const std::string ligne = page.substr(reptab, page.find("</tr>", reptab) - reptab);
  EXPECT_EQ(sans_balises(ligne),
            "RepTabrépertoire des tables de référence" + tables + tables + separateur_repertoire())
      << ligne;
}

}  // namespace
}  // namespace korvane

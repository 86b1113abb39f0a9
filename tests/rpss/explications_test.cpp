// The hints of the detail file and the explainer: what each says of a value
// that fails, and that nothing is said of a value that passes.
#include "rpss/explications.h"

#include <gtest/gtest.h>

#include <string>

#include "enreg_test.h"
#include "fichier_memoire.h"
#include "plateforme/cp1252.h"
#include "rpss/diagnostic.h"
#include "rpss/erreurs.h"

namespace korvane {
namespace {

using test::EnregTest;

struct Cas {
  const char* valeur;
  std::string_view attendu;
};

TEST(Explications, Dates) {
  const Cas cas[] = {
      {"31112007", "le 31 novembre n'existe pas (30 jours en novembre)"_cp1252},
      {"32012007", "le 32 janvier n'existe pas (31 jours en janvier)"},
      {"29022007", "le 29 février 2007 n'existe pas : 2007 n'est pas bissextile"_cp1252},
      {"29021900", "le 29 février 1900 n'existe pas : 1900 n'est pas bissextile"_cp1252},
      {"30022008", "le 30 février n'existe pas (29 jours en février 2008)"_cp1252},
      {"01132007", "le mois 13 n'existe pas"},
      {"00012007", "le jour 00 n'existe pas"},
      {"00002007", "le jour 00 et le mois 00 n'existent pas"},
      // The pattern comes first, a blank shown as the middle dot.
      {"1506 007", "« 1506·007 » : le caractère 5 est un blanc (·) au lieu d'un chiffre"_cp1252},
      {"1/1/2007", "« 1/1/2007 » : le caractère 2 est « / » au lieu d'un chiffre"_cp1252},
      {"x1012007",
       "« x1012007 » : le caractère 1 est « x » au lieu d'un chiffre ou d'un blanc"_cp1252},
      {"   12007",
       "« ···12007 » : 5 caractères après les blancs de gauche, au moins 7 attendus"_cp1252},
      // Nothing to say: valid (a blank in front of the day or the month is
      // admitted), 29 February of a leap year, blank.
      {"15062007", ""},
      {" 5 12007", ""},
      {"29022008", ""},
      {"29022000", ""},
      {"        ", ""},
  };
  for (const Cas& k : cas) EXPECT_EQ(explique_date(k.valeur), k.attendu) << k.valeur;
}

TEST(Explications, NombresEtFiness) {
  const Cas nombres[] = {
      {"45 ", "« 45· » : le caractère 3 est un blanc (·) au lieu d'un chiffre"_cp1252},
      {" 45", "« ·45 » : le caractère 1 est un blanc (·) au lieu d'un chiffre"_cp1252},
      {"2A004", "« 2A004 » : le caractère 2 est « A » au lieu d'un chiffre"_cp1252},
      {"045", ""},
      {"   ", ""},
  };
  for (const Cas& k : nombres) EXPECT_EQ(explique_nombre(k.valeur), k.attendu) << k.valeur;

  // Through the codes: each names the field its label names.
  ListeDiagnostics sans_liste;
  EXPECT_EQ(explique_code(code_erreur::FINESS_ETABLISSEMENT,
                          EnregTest().met(champ_rpss::finess_etablissement, "75000002").c_str(),
                          sans_liste),
            "« 75000002· » : le caractère 9 est un blanc (·) au lieu d'un chiffre"_cp1252);
  EXPECT_EQ(
      explique_code(code_erreur::FINESS_JURIDIQUE,
                    EnregTest().met(champ_rpss::finess_juridique, "7AB000010").c_str(), sans_liste),
      "« 7AB000010 » : le caractère 3 est « B » au lieu d'un chiffre"_cp1252);
  EXPECT_EQ(explique_code(code_erreur::IK_INCONNU,
                          EnregTest().met(champ_rpss::indice_karnofsky, "45").c_str(), sans_liste),
            "« 45· » : le caractère 3 est un blanc (·) au lieu d'un chiffre"_cp1252);
  EXPECT_EQ(explique_code(code_erreur::DATE_SORTIE,
                          EnregTest().met(champ_rpss::date_sortie, "31112007").c_str(), sans_liste),
            "le 31 novembre n'existe pas (30 jours en novembre)"_cp1252);
  // A code about another thing than the form of one field says nothing.
  EXPECT_EQ(explique_code(code_erreur::FIN_SOUS_SEQUENCE_APRES_SORTIE,
                          EnregTest().met(champ_rpss::date_sortie, "20012007").c_str(), sans_liste),
            "");
  EXPECT_EQ(
      explique_code(code_erreur::SEXE, EnregTest().met(champ_rpss::sexe, "3").c_str(), sans_liste),
      "");
}

TEST(Explications, Diagnostics) {
  // diagctrl.tab listing G20 alone and C50 with the extension 1, as the
  // lookup reads it (see diagnostic_test.cpp for the layout).
  constexpr std::size_t DEBUT = 64;
  test::FichierMemoire f;
  const int g20 = ('G' - 'A') * 100 + 20;
  const int c50 = ('C' - 'A') * 100 + 50;
  int cle_c501 = 0;
  ASSERT_EQ(cle_diagnostic("1  ", &cle_c501), 0);
  for (int c = 0; c < NB_CATEGORIES_DIAGNOSTIC; ++c) {
    f.ecrit_u16(DEBUT + 2 * static_cast<std::size_t>(c), c < c50 ? 0 : c < g20 ? 1 : 2);
  }
  f.ecrit_u16(DEBUT + TAILLE_INDEX_CATEGORIES, static_cast<unsigned>(cle_c501));
  f.ecrit_u16(DEBUT + TAILLE_INDEX_CATEGORIES + 2, 0);
  ASSERT_TRUE(categorie_listee(f, DEBUT, "G200  "));
  ASSERT_FALSE(categorie_listee(f, DEBUT, "Z999  "));
  const LectureTable lecture(f);
  const ListeDiagnostics liste{&lecture, DEBUT};

  const Cas cas[] = {
      {"G200    ", "G20 est dans la liste, pas l'extension G200"},
      {"C50+ 1  ", "C50 est dans la liste, pas l'extension C50+·1"_cp1252},
      {"Z999    ", "la catégorie Z99 n'est pas dans la liste"_cp1252},
      {"C50+++  ",
       "« C50+++ » : le caractère 6 est « + » au lieu d'un chiffre ou d'un blanc"_cp1252},
      {"5C0     ", "« 5C0··· » : le caractère 1 est « 5 » au lieu d'une lettre"_cp1252},
      {"G20     ", ""},
      {"C501    ", ""},
      {"        ", ""},
  };
  for (const Cas& k : cas) {
    EXPECT_EQ(explique_diagnostic(k.valeur, liste), k.attendu) << k.valeur;
  }
  // Without the list, only the pattern can be said.
  EXPECT_EQ(explique_diagnostic("G200    ", ListeDiagnostics{}), "");

  // Every associated diagnosis refused, by its rank; the listed ones left out.
  const EnregTest das = EnregTest()
                            .met(champ_rpss::das_numero(0), "Z999")
                            .met(champ_rpss::das_numero(1), "C501")
                            .met(champ_rpss::das_numero(2), "G201");
  EXPECT_EQ(explique_code(code_erreur::DAS, das.c_str(), liste),
            "das (1) : la catégorie Z99 n'est pas dans la liste / das (3) : G20 est dans la liste, "
            "pas l'extension G201"_cp1252);
  EXPECT_EQ(explique_code(code_erreur::DP, EnregTest().met(champ_rpss::dp, "G200").c_str(), liste),
            "G20 est dans la liste, pas l'extension G200");
}

}  // namespace
}  // namespace korvane

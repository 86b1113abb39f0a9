#include <gtest/gtest.h>

#include "fichier_memoire.h"
#include "rpss/diagnostic.h"

namespace korvane {
namespace {

using test::FichierMemoire;

constexpr std::size_t DEBUT = 64;

int categorie(char lettre, int numero) {
  return (lettre - 'A') * 100 + numero;
}

// A diagctrl section at offset 64: `fins[i]` is the index entry of category i
// for the categories given, the others following the running end.
FichierMemoire section(const std::vector<std::pair<int, std::vector<unsigned>>>& categories) {
  FichierMemoire f;
  unsigned fin = 0;
  std::size_t suivante = 0;
  for (const auto& [cat, cles] : categories) {
    for (; suivante < static_cast<std::size_t>(cat); ++suivante)
      f.ecrit_u16(DEBUT + 2 * suivante, fin);
    for (unsigned cle : cles) f.ecrit_u16(DEBUT + TAILLE_INDEX_CATEGORIES + 2 * fin++, cle);
    f.ecrit_u16(DEBUT + 2 * suivante++, fin);
  }
  for (; suivante < NB_CATEGORIES_DIAGNOSTIC; ++suivante) f.ecrit_u16(DEBUT + 2 * suivante, fin);
  return f;
}

int cle(const char* extension) {
  int k = -1;
  EXPECT_EQ(cle_diagnostic(extension, &k), 0) << extension;
  return k;
}

TEST(CleDiagnostic, ValeursDesCaracteres) {
  EXPECT_EQ(cle("   "), 0);
  EXPECT_EQ(cle("++9"), 1583);
  EXPECT_EQ(cle("1  "), 264);
  EXPECT_EQ(cle(" 1 "), 22);
  EXPECT_EQ(cle("+ 0"), 1453);
  int k = 0;
  EXPECT_EQ(cle_diagnostic("1+A", &k), -1);
  EXPECT_EQ(cle_diagnostic("11+", &k), -1);
}

TEST(DiagnosticConnu, RechercheDansLaCategorie) {
  FichierMemoire f = section({{categorie('A', 0), {0u, 264u}},
                              {categorie('C', 50), {unsigned(cle("1  ")), unsigned(cle("+  "))}},
                              {categorie('Z', 99), {unsigned(cle("++9"))}}});
  ListesErreurs l;
  EXPECT_EQ(diagnostic_connu(f, DEBUT, "A00   ", l), 1);  // A00 reads one entry, starts at 0
  EXPECT_EQ(diagnostic_connu(f, DEBUT, "A001  ", l), 1);
  EXPECT_EQ(diagnostic_connu(f, DEBUT, "A002  ", l), 0);
  EXPECT_EQ(diagnostic_connu(f, DEBUT, "c501  ", l), 1);  // lower case as upper case
  EXPECT_EQ(diagnostic_connu(f, DEBUT, "C50+  ", l), 1);
  EXPECT_EQ(diagnostic_connu(f, DEBUT, "C50   ", l), 0);
  EXPECT_EQ(diagnostic_connu(f, DEBUT, "Z99++9", l), 1);
  EXPECT_EQ(diagnostic_connu(f, DEBUT, "B20   ", l), 0);  // a category without codes
  EXPECT_EQ(diagnostic_connu(f, DEBUT, " 00   ", l), 0);
  EXPECT_EQ(l.nb_erreurs_fatales, 0);
}

TEST(DiagnosticConnu, MemoireEpuisee) {
  FichierMemoire f = section({{categorie('C', 50), {264u}}});
  ListesErreurs l;
  fait_echouer_allocation(1);
  EXPECT_EQ(diagnostic_connu(f, DEBUT, "C501  ", l), -1);
  fait_echouer_allocation(0);
  ASSERT_EQ(l.nb_erreurs_fatales, 1);
  EXPECT_EQ(l.erreurs_fatales[0], code_erreur::FATALE_MEMOIRE);
  EXPECT_EQ(l.nb_erreurs_controle, 0);
}

TEST(DiagnosticConnu, TablesMalFormees) {
  ListesErreurs l;
  // An index that decreases: no valid code, no huge allocation.
  FichierMemoire decroissant = section({{categorie('C', 50), {264u}}});
  decroissant.ecrit_u16(DEBUT + 2 * categorie('C', 50), 0);
  decroissant.ecrit_u16(DEBUT + 2 * (categorie('C', 50) - 1), 40000);
  EXPECT_EQ(diagnostic_connu(decroissant, DEBUT, "C501  ", l), 0);
  // Keys that reach past the end of the file.
  FichierMemoire court = section({{categorie('C', 50), {264u}}});
  court.ecrit_u16(DEBUT + 2 * categorie('C', 50), 5000);
  EXPECT_EQ(diagnostic_connu(court, DEBUT, "C501  ", l), 0);
  // An index that cannot be read at all.
  FichierMemoire vide;
  EXPECT_EQ(diagnostic_connu(vide, DEBUT, "C501  ", l), 0);
  EXPECT_EQ(diagnostic_connu(vide, DEBUT, "A001  ", l), 0);
  EXPECT_EQ(l.nb_erreurs_fatales, 0);
}

}  // namespace
}  // namespace korvane

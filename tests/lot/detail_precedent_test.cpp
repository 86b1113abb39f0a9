// The previous run's detail file: how it is read (both forms, its cells,
// what is not a detail file) and how a run's findings compare with it.
#include "lot/detail_precedent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enreg_test.h"
#include "lot/detail.h"
#include "rpss/libelles.h"
#include "tables_test.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "sans_attente.h"
#endif

namespace korvane {
namespace {

namespace fs = std::filesystem;

Constat constat(std::string sejour, std::string sous_sequence, NatureConstat nature,
                const Libelle* libelle, std::int64_t ligne = 1) {
  Constat c;
  c.numero_ligne = ligne;
  c.num_sejour = std::move(sejour);
  c.num_sequence = "01";
  c.num_sous_sequence = std::move(sous_sequence);
  c.nature = nature;
  c.libelle = libelle;
  c.champ = "sexe";
  c.valeur = "3";
  return c;
}

// A detail file of the findings, as a run writes it, its line ends `fin`;
// `neuf`: the nine columns of earlier versions.
std::string fichier_detail(const std::vector<Constat>& constats, bool neuf = false,
                           const std::string& fin = "\r\n") {
  auto ligne = [&](std::string texte) {
    texte.pop_back();  // its '\n'
    if (neuf) texte.erase(texte.rfind(';'));
    return texte + fin;
  };
  std::string texte = ligne(entete_detail());
  for (const Constat& c : constats) texte += ligne(ligne_detail(c));
  return texte;
}

TEST(DetailPrecedent, LuSousSesDeuxFormes) {
  const Libelle* sexe = libelle_controle(504);
  const Libelle* naissance = libelle_controle(2);
  Constat formule = constat("=1+1", "001", NatureConstat::bloquante, naissance);
  Constat longue = constat("L", "001", NatureConstat::non_bloquante, sexe);
  // Longer than a piece of the reading: still one row.
  longue.valeur = std::string(9000, 'x') + ";\"";
  const std::vector<Constat> constats = {
      constat("A", "001", NatureConstat::non_bloquante, sexe),
      constat("A", "002", NatureConstat::non_bloquante, sexe),
      constat("B", "001", NatureConstat::bloquante, naissance),
      formule,
      longue,
      // Not compared: out of the period, a finding about the run.
      constat("C", "001", NatureConstat::hors_periode, libelle_controle(27)),
      constat("", "", NatureConstat::execution,
              &libelle_execution(ConstatExecution::second_finess)),
  };
  const fs::path dir = test::repertoire_test();
  fs::create_directories(dir);
  for (const auto& [neuf, fin] : {std::pair{false, "\r\n"}, {true, "\n"}, {true, "\r\n"}}) {
    test::ecrit_fichier(dir / "detail.csv",
                        fichier_detail(constats, neuf, fin) + "12;;;\n\n" + fin);
    const LectureDetailPrecedent lu = lit_detail_precedent((dir / "detail.csv").string());
    ASSERT_NE(lu.detail, nullptr) << lu.raison;
    const DetailPrecedent& d = *lu.detail;
    EXPECT_EQ(d.nb_constats(), 5u) << neuf;
    EXPECT_EQ(d.nb_sejours(), 4u);
    EXPECT_EQ(d.lignes(), 8);
    EXPECT_EQ(d.lignes_illisibles(), 1);  // "12;;;"
    for (const Constat& c : {constats[0], constats[1], constats[2], formule, longue}) {
      EXPECT_TRUE(d.contient(c)) << c.num_sejour;
    }
    // Another code, nature, sub-sequence or stay is another finding.
    EXPECT_FALSE(d.contient(constat("A", "001", NatureConstat::non_bloquante, naissance)));
    EXPECT_FALSE(d.contient(constat("A", "003", NatureConstat::non_bloquante, sexe)));
    EXPECT_FALSE(d.contient(constat("B", "001", NatureConstat::fatale, libelle_fatal(3))));
    EXPECT_FALSE(
        d.contient(constat("C", "001", NatureConstat::hors_periode, libelle_controle(27))));
    EXPECT_EQ(d.num_sejour(*d.sejour("=1+1")), "=1+1");
  }
}

// A zero byte inside a row ends that row only: the next one is still read.
TEST(DetailPrecedent, UnOctetNulNeMangePasLaLigneSuivante) {
  const Libelle* sexe = libelle_controle(504);
  std::string texte = fichier_detail({constat("A", "001", NatureConstat::non_bloquante, sexe),
                                      constat("B", "001", NatureConstat::non_bloquante, sexe),
                                      constat("C", "001", NatureConstat::non_bloquante, sexe)});
  texte.insert(texte.find("B;01") + 1, 1, '\0');
  const fs::path dir = test::repertoire_test();
  fs::create_directories(dir);
  test::ecrit_fichier(dir / "detail.csv", texte);
  const LectureDetailPrecedent lu = lit_detail_precedent((dir / "detail.csv").string());
  ASSERT_NE(lu.detail, nullptr) << lu.raison;
  EXPECT_EQ(lu.detail->lignes(), 3);
  EXPECT_TRUE(lu.detail->contient(constat("C", "001", NatureConstat::non_bloquante, sexe)));
}

TEST(DetailPrecedent, CeQuiNePeutEtreLuDitPourquoi) {
  const fs::path dir = test::repertoire_test();
  fs::create_directories(dir / "dossier");
  test::ecrit_fichier(dir / "vide.csv", "");
  test::ecrit_fichier(dir / "rapss.txt", "H22 quelque chose\r\n");
  // Saved by a spreadsheet in UTF-8: its titles are no longer those of the file.
  test::ecrit_fichier(dir / "utf8.csv",
                      "N° de ligne;N° de séjour;Séquence;Sous-séquence;Nature;"
                      "Code;Libellé;Champ concerné;Valeur trouvée\r\n");
  struct Cas {
    std::string chemin, raison;
  };
  const std::string pas_un_detail =
      "ce n'est pas un fichier d\xE9tail : sa premi\xE8re ligne n'est pas celle des titres des "
      "colonnes";
  const Cas cas[] = {
      {(dir / "absent.csv").string(), "fichier absent"},
      {(dir / "dossier").string(), "c'est un r\xE9pertoire, pas un fichier"},
      {(dir / "vide.csv").string(), pas_un_detail},
      {(dir / "rapss.txt").string(), pas_un_detail},
      {(dir / "utf8.csv").string(), pas_un_detail},
      {"/" + std::string(300, 'x'), ""},
  };
  for (const Cas& k : cas) {
    const LectureDetailPrecedent lu = lit_detail_precedent(k.chemin);
    EXPECT_EQ(lu.detail, nullptr) << k.chemin;
    if (!k.raison.empty()) {
      EXPECT_EQ(lu.raison, k.raison) << k.chemin;
    } else {
      EXPECT_EQ(lu.raison.rfind("chemin d'au moins 259 caract\xE8res", 0), 0u) << lu.raison;
    }
  }
#ifndef _WIN32
  // A FIFO is refused at once, never waited for.
  const std::string tube = (dir / "tube.csv").string();
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  EXPECT_EQ(test::dans_un_fils([&] {
              const LectureDetailPrecedent lu = lit_detail_precedent(tube);
              return lu.detail == nullptr && !lu.raison.empty() ? 0 : 1;
            }),
            0);
#endif
}

TEST(DetailPrecedent, ComparaisonParSejourSequenceEtSousSequence) {
  const Libelle* sexe = libelle_controle(504);
  const Libelle* naissance = libelle_controle(2);
  DetailPrecedent precedent;
  auto ajoute = [&](const Constat& c) {
    std::string ligne = ligne_detail(c);
    ligne.pop_back();
    precedent.ajoute_ligne(cellules_detail(ligne));
  };
  // Before: A (two findings), B, C, D, E (a control byte in its number,
  // written '?'), and the fatal code 3 of F.
  ajoute(constat("A", "001", NatureConstat::non_bloquante, sexe));
  ajoute(constat("A", "001", NatureConstat::bloquante, naissance));
  ajoute(constat("B", "001", NatureConstat::bloquante, naissance));
  ajoute(constat("C", "001", NatureConstat::non_bloquante, sexe));
  ajoute(constat("D", "001", NatureConstat::non_bloquante, sexe));
  ajoute(constat("E\x01", "001", NatureConstat::non_bloquante, sexe));
  ajoute(constat("F", "001", NatureConstat::fatale, libelle_fatal(3)));

  ComparaisonPrecedent comparaison(precedent);
  ResultatGroupage r;
  auto enregistrement = [&](const std::string& sejour, std::int64_t ligne) {
    const test::EnregTest enreg = test::EnregTest().met(champ_rpss::num_sejour, sejour);
    comparaison.enregistrement_traite(
        {ligne, enreg.c_str(), &r, 0, IssueComparaison::non_compare, nullptr, nullptr});
  };
  // Now: A keeps one finding, and gains one on another sub-sequence (twice
  // told: once counted); B and F are corrected; C is not in the input; D
  // keeps its finding; E too; G is new; F's control code 3 is not its fatal
  // code 3.
  comparaison.constat(constat("A", "001", NatureConstat::non_bloquante, sexe));
  enregistrement("A", 1);
  comparaison.constat(constat("A", "002", NatureConstat::non_bloquante, sexe, 2));
  comparaison.constat(constat("A", "002", NatureConstat::non_bloquante, sexe, 2));
  enregistrement("A", 2);
  enregistrement("B", 3);
  comparaison.constat(constat("D", "001", NatureConstat::non_bloquante, sexe, 4));
  enregistrement("D", 4);
  comparaison.constat(constat("E\x01", "001", NatureConstat::non_bloquante, sexe, 5));
  enregistrement("E\x01", 5);
  comparaison.constat(constat("F", "001", NatureConstat::bloquante, libelle_controle(3), 6));
  enregistrement("F", 6);
  comparaison.constat(constat("G", "001", NatureConstat::bloquante, naissance, 7));
  enregistrement("G", 7);
  // Not compared: out of the period, and a line without a stay number.
  comparaison.constat(constat("H", "001", NatureConstat::hors_periode, libelle_controle(27), 8));
  comparaison.constat(constat("", "", NatureConstat::ligne_rejetee, &libelle_rejet(Rejet::format)));

  // What the page marks new is what the comparison counts new: never a
  // finding that it does not compare.
  EXPECT_TRUE(precedent.nouveau(constat("G", "001", NatureConstat::bloquante, naissance, 7)));
  EXPECT_FALSE(precedent.nouveau(constat("A", "001", NatureConstat::non_bloquante, sexe)));
  EXPECT_FALSE(precedent.nouveau(constat("", "", NatureConstat::bloquante, naissance)));
  EXPECT_FALSE(
      precedent.nouveau(constat("H", "001", NatureConstat::hors_periode, libelle_controle(27), 8)));

  const BilanPrecedent b = comparaison.bilan();
  EXPECT_EQ(b.sejours_corriges, 1);  // B; F still has a finding
  EXPECT_EQ(b.liste_corriges, std::vector<std::string>{"B"});
  EXPECT_EQ(b.sejours_absents, 1);    // C
  EXPECT_EQ(b.constats_restants, 3);  // A 001 504, D, E
  EXPECT_EQ(b.constats_nouveaux, 3);  // A 002, F's control code 3, G
  EXPECT_EQ(b.constats_disparus, 4);  // A 001 002, B, C, F's fatal code
  ASSERT_EQ(b.liste_nouveaux.size(), 3u);
  EXPECT_EQ(b.liste_nouveaux[0].num_sous_sequence, "002");
  EXPECT_EQ(b.liste_nouveaux[2].num_sejour, "G");
}

}  // namespace
}  // namespace korvane

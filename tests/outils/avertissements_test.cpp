// The run's findings that genere_rapss shows on standard error, and how the
// run hands every finding to each of its listeners that takes findings.
#include "avertissements.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "enreg_test.h"
#include "rpss/libelles.h"

namespace korvane::commande {
namespace {

Constat constat(const Libelle& libelle, std::int64_t ligne, std::string champ, std::string valeur) {
  Constat c;
  c.numero_ligne = ligne;
  c.libelle = &libelle;
  c.champ = std::move(champ);
  c.valeur = std::move(valeur);
  return c;
}

TEST(Avertissements, TexteDuConstat) {
  const Libelle& finess = libelle_execution(ConstatExecution::second_finess);
  const Libelle& codegeog = libelle_execution(ConstatExecution::codegeog_absent);
  const std::string texte_finess =
      "genere_rapss : attention : ligne 12, Un autre numéro FINESS que celui du rapport dans le "
      "fichier d'entrée — ";
  struct Cas {
    Constat constat;
    std::string attendu;
  };
  const Cas cas[] = {
      // A finding about the run has no line; Windows-1252 becomes UTF-8, and
      // a control character (DEL too) '?' so that the warning stays one line.
      {constat(codegeog, 0, "RepTab", "/tables/\xE9t\xE9\n\x7F"),
       "genere_rapss : attention : Table codegeog.tab absente : chaque code géographique prend "
       "sa valeur de repli — RepTab : /tables/été??\n"},
      {constat(finess, 12, "finess_juridique", "75\"00;1"),
       texte_finess + "finess_juridique : 75\"00;1\n"},
      // Without a field, the label alone.
      {constat(finess, 12, "", ""),
       "genere_rapss : attention : ligne 12, Un autre numéro FINESS que celui du rapport dans le "
       "fichier d'entrée\n"},
      // Shown otherwise, or counted by the report: nothing.
      {constat(libelle_execution(ConstatExecution::table_inutilisable), 0, "RepTab", "x"), ""},
      {constat(libelle_execution(ConstatExecution::ghpc_different), 3, "", "x"), ""},
      {constat(*libelle_controle(2), 3, "", ""), ""},
      {constat(libelle_rejet(Rejet::format), 3, "", ""), ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(avertissement(c.constat), c.attendu) << c.attendu;
  EXPECT_EQ(avertissement(Constat{}), "");
}

// Keeps the labels it receives.
class Temoin final : public TraceLot {
 public:
  ConstatsVoulus constats_voulus() const override { return voulus; }
  void constat(const Constat& constat) override { recus.push_back(constat.libelle); }
  std::vector<const Libelle*> recus;
  ConstatsVoulus voulus = ConstatsVoulus::tous;
};

// The run hands each finding to each of its listeners that takes findings.
TEST(EcouteDesConstats, ChaqueConstatAChaqueRecepteur) {
  AvertissementsTraitement avertissements;
  Temoin temoin;
  TraceLot sans_recepteur;
  Constats constats;
  constats.ecoute({&sans_recepteur, &temoin, &avertissements});
  ASSERT_TRUE(constats.actifs());
  CadreTraitement cadre;
  cadre.codegeog_present = true;
  for (std::size_t i = 0; i < 8; ++i) {
    cadre.date_debut_periode[i] = "01012008"[i];
    cadre.date_fin_periode[i] = "01122006"[i];
  }
  constats.debut_traitement(cadre);
  const Libelle* inversee = &libelle_execution(ConstatExecution::periode_inversee);
  EXPECT_EQ(temoin.recus, std::vector<const Libelle*>{inversee});
  EXPECT_EQ(avertissements.texte(),
            avertissement(constat(*inversee, 0, "date_debut_periode / date_fin_periode",
                                  "01012008 / 01122006")));
  EXPECT_FALSE(avertissements.texte().empty());

  // Nobody listens: no receiver, so that the run builds no finding.
  Constats sans_ecoute;
  sans_ecoute.ecoute({&sans_recepteur});
  EXPECT_FALSE(sans_ecoute.actifs());
}

// The warnings listen to what the run finds about itself: a run watched only
// by listeners of that kind builds no finding of its lines (a cost on every
// record), and one where a listener takes them hands them to everyone.
TEST(EcouteDesConstats, ConstatsDesLignesPourQuiLesVeut) {
  const test::EnregTest enreg;
  const std::string& ligne = enreg.texte();
  for (const bool lignes : {false, true}) {
    AvertissementsTraitement avertissements;
    Temoin temoin;
    temoin.voulus = lignes ? ConstatsVoulus::tous : ConstatsVoulus::du_traitement;
    Constats constats;
    constats.ecoute({&avertissements, &temoin});
    EXPECT_EQ(constats.des_lignes(), lignes);

    constats.ligne_rejetee(4, ligne.c_str(), ligne.size(), Rejet::format);
    const std::vector<const Libelle*> rejet = {&libelle_rejet(Rejet::format)};
    EXPECT_EQ(temoin.recus, lignes ? rejet : std::vector<const Libelle*>{});
    // A second FINESS number is a finding about the run: everyone gets it.
    constats.finess(5, ligne.c_str(), "750000010", "987654321");
    EXPECT_EQ(temoin.recus.size(), lignes ? 2U : 1U);
    EXPECT_NE(avertissements.texte().find("ligne 5, Un autre numéro FINESS"), std::string::npos)
        << avertissements.texte();
  }
}

}  // namespace
}  // namespace korvane::commande

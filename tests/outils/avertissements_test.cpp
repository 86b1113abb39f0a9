// The run's findings that genere_rapss shows on standard error, and the
// observer that hands every finding to each of the command's listeners.
#include "avertissements.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "progression.h"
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
      // a control character '?' so that the warning stays one line.
      {constat(codegeog, 0, "RepTab", "/tables/\xE9t\xE9\n"),
       "genere_rapss : attention : Table codegeog.tab absente : chaque code géographique prend "
       "sa valeur de repli — RepTab : /tables/été?\n"},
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
class Temoin final : public ObservateurTraitement, public RecepteurConstats {
 public:
  RecepteurConstats* recepteur_constats() override { return this; }
  void recoit(const Constat& constat) override { recus.push_back(constat.libelle); }
  std::vector<const Libelle*> recus;
};

TEST(ObservateursCommande, ChaqueConstatAChaqueRecepteur) {
  AvertissementsTraitement avertissements;
  Temoin temoin;
  ObservateurTraitement sans_recepteur;
  ObservateursCommande observateurs({&sans_recepteur, nullptr, &temoin, &avertissements});
  RecepteurConstats* recepteur = observateurs.recepteur_constats();
  ASSERT_NE(recepteur, nullptr);
  const Constat c =
      constat(libelle_execution(ConstatExecution::periode_inversee), 0, "date_debut_periode", "1");
  recepteur->recoit(c);
  EXPECT_EQ(temoin.recus, std::vector<const Libelle*>{c.libelle});
  EXPECT_EQ(avertissements.texte(), avertissement(c));
  EXPECT_FALSE(avertissements.texte().empty());

  // Nobody listens: no receiver, so that the run builds no finding.
  ObservateursCommande sans_ecoute({&sans_recepteur, nullptr});
  EXPECT_EQ(sans_ecoute.recepteur_constats(), nullptr);
}

}  // namespace
}  // namespace korvane::commande

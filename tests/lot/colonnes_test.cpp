// The layouts of the run's files as data: the lines of the loop as their
// tables lay them out, the CSV that `genere_rapss --colonnes` prints, and the
// guide to the outputs, whose tables of layouts are these.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "enreg_test.h"
#include "lot/colonnes.h"
#include "lot/lignes_boucle.h"
#include "plateforme/chemins.h"
#include "plateforme/cp1252.h"

namespace korvane {
namespace {

class SortieMemoire final : public FluxTexteSortie {
 public:
  void ecrit(std::string_view texte) override { texte_ += texte; }
  void vide() override {}
  bool ferme() override { return true; }
  bool en_echec() const override { return false; }
  const std::string& texte() const { return texte_; }

 private:
  std::string texte_;
};

std::string lit(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The lines of the loop, field by field where their tables put them; a
// sequential number past 5 digits pushes the entry date along.
TEST(LignesDeLaBoucle, ChaqueChampASaPlace) {
  const test::EnregTest enreg = test::EnregTest()
                                    .met(champ_rpss::num_sejour, "B0002")
                                    .met(champ_rpss::num_sequence, "03")
                                    .met(champ_rpss::num_sous_sequence, "012")
                                    .met(champ_rpss::date_entree, "15012007");
  const VueRpss r(enreg.c_str());
  const struct {
    std::int64_t numero;
    std::string attendu;
  } correspondances[] = {
      {7, "B0002               0000715012007\n"},
      {99999, "B0002               9999915012007\n"},
      {100000, "B0002               10000015012007\n"},
      {1234567, "B0002               123456715012007\n"},
  };
  for (const auto& c : correspondances) {
    SortieMemoire fichier;
    ecrit_correspondance(fichier, r, c.numero);
    EXPECT_EQ(fichier.texte(), c.attendu) << c.numero;
  }
  ResultatGroupage resultat;
  const std::string_view code = "504";
  std::copy(code.begin(), code.end(), resultat.code_retour.begin());
  SortieMemoire erreurs;
  ecrit_erreur(erreurs, r, resultat);
  EXPECT_EQ(erreurs.texte(), "B0002               ;03;012;504\n");
}

// A CSV reader of one line, with the quotes of the detail file.
std::vector<std::string> cellules(const std::string& ligne) {
  std::vector<std::string> c(1);
  bool entre_guillemets = false;
  for (std::size_t i = 0; i < ligne.size(); ++i) {
    const char x = ligne[i];
    if (entre_guillemets) {
      if (x == '"' && i + 1 < ligne.size() && ligne[i + 1] == '"') {
        c.back() += '"';
        ++i;
      } else if (x == '"') {
        entre_guillemets = false;
      } else {
        c.back() += x;
      }
    } else if (x == '"') {
      entre_guillemets = true;
    } else if (x == ';') {
      c.emplace_back();
    } else {
      c.back() += x;
    }
  }
  return c;
}

// Every layout is a table of four columns that a spreadsheet opens without
// running anything: its fields, then its notes; a text that would start a
// formula is shown as text.
TEST(Colonnes, UnCsvDeQuatreColonnesSansFormule) {
  Disposition piege;
  piege.champs.push_back({"-champ", 0, 3, "=1+1"});
  piege.champs.push_back({"@x", 3, 0, "+33 ; \"cité\""_cp1252});
  piege.notes.push_back("-5 jours");
  EXPECT_EQ(csv_disposition(piege),
            "nom;position;largeur;description\n"
            "\"'-champ\";0;3;\"'=1+1\"\n"
            "\"'@x\";3;;\"'+33 ; \"\"cit\xE9\"\"\"\n"
            "note;;;\"'-5 jours\"\n");

  for (const std::string_view nom : {"rapss", "detail", "erreurs", "numsej", "differences"}) {
    const SortieDecrite* sortie = sortie_decrite(nom);
    ASSERT_NE(sortie, nullptr) << nom;
    const Disposition d = sortie->disposition();
    const std::string csv = csv_disposition(d);
    std::vector<std::vector<std::string>> lignes;
    std::size_t debut = 0;
    for (std::size_t fin; (fin = csv.find('\n', debut)) != std::string::npos; debut = fin + 1) {
      lignes.push_back(cellules(csv.substr(debut, fin - debut)));
    }
    EXPECT_EQ(debut, csv.size()) << nom << ": every line ends";
    ASSERT_EQ(lignes.size(), 1 + d.champs.size() + d.notes.size()) << nom;
    EXPECT_EQ(lignes[0], (std::vector<std::string>{"nom", "position", "largeur", "description"}));
    for (std::size_t i = 1; i < lignes.size(); ++i) {
      ASSERT_EQ(lignes[i].size(), 4u) << nom << " line " << i;
      for (const std::string& cellule : lignes[i]) {
        EXPECT_TRUE(cellule.empty() ||
                    std::string_view("=+-@").find(cellule[0]) == std::string_view::npos)
            << nom << " line " << i << ": " << cellule;
      }
      const bool note = i > d.champs.size();
      EXPECT_EQ(lignes[i][0] == "note", note) << nom << " line " << i;
      if (!note) {
        const ChampDisposition& c = d.champs[i - 1];
        EXPECT_EQ(lignes[i][1], std::to_string(c.position)) << nom << " " << c.nom;
        EXPECT_EQ(lignes[i][2], c.largeur == 0 ? "" : std::to_string(c.largeur)) << c.nom;
        EXPECT_FALSE(lignes[i][3].empty()) << nom << " " << c.nom << " has a description";
      }
    }
  }
  EXPECT_EQ(sortie_decrite("rapss.txt"), nullptr);
  EXPECT_EQ(noms_sorties_decrites(), "rapss|detail|erreurs|numsej|differences");
}

// The layout of one output as the guide shows it (Markdown, UTF-8): a table
// of its fields, then its notes, one item each.
std::string disposition_markdown(const Disposition& d) {
  // Each '|' of a cell escaped, appended rather than inserted (GCC 12 at -O3
  // takes an insert into a string for an overlapping copy, -Wrestrict).
  const auto texte = [](std::string_view cp1252) {
    std::string t;
    for (const char c : utf8_depuis_cp1252(cp1252, U'?')) {
      if (c == '|') t += '\\';
      t += c;
    }
    return t;
  };
  std::string md = "| Position | Largeur | Champ | Contenu |\n| ---: | ---: | --- | --- |\n";
  for (const ChampDisposition& c : d.champs) {
    md += "| ";
    md += std::to_string(c.position);
    md += " | ";
    md += c.largeur == 0 ? std::string() : std::to_string(c.largeur);
    md += " | `";
    md += texte(c.nom);
    md += "` | ";
    md += texte(c.description);
    md += " |\n";
  }
  md += '\n';
  for (const std::string& note : d.notes) {
    md += "- ";
    md += texte(note);
    md += '\n';
  }
  return md;
}

// KORVANE_REGENERE_GUIDE=1 writes the layouts into the guide instead.
TEST(Colonnes, LeGuideDonneChaqueDispositionTelleQuelle) {
  const std::string chemin = std::string(KORVANE_SOURCE_DIR) + "/docs/guide-des-sorties.md";
  std::string guide = lit(chemin);
  const bool regenere = std::getenv("KORVANE_REGENERE_GUIDE") != nullptr;
  for (const std::string nom : {"rapss", "detail", "erreurs", "numsej", "differences"}) {
    const std::string debut = "<!-- colonnes " + nom + " : début -->\n";
    const std::string fin = "<!-- colonnes " + nom + " : fin -->";
    const std::size_t a = guide.find(debut);
    const std::size_t b = guide.find(fin);
    ASSERT_NE(a, std::string::npos) << debut;
    ASSERT_NE(b, std::string::npos) << fin;
    const std::size_t contenu = a + debut.size();
    const std::string attendu = disposition_markdown(sortie_decrite(nom)->disposition());
    if (regenere) {
      guide.replace(contenu, b - contenu, attendu);
      continue;
    }
    EXPECT_EQ(guide.substr(contenu, b - contenu), attendu)
        << "docs/guide-des-sorties.md differs from the layout of " << nom
        << "; KORVANE_REGENERE_GUIDE=1 rewrites it";
  }
  if (regenere) std::ofstream(chemin, std::ios::binary) << guide;
}

}  // namespace
}  // namespace korvane

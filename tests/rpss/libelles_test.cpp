// The table of labels: every code has one, and the guide to the outputs
// lists them as the table says.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "plateforme/cp1252.h"
#include "rpss/erreurs.h"
#include "rpss/libelles.h"

namespace korvane {
namespace {

// Binary mode keeps the line endings as they are in the file. A file that cannot be opened gives
// an empty string, which the callers notice when their markers are not found.
std::string lit(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string en_utf8(std::string_view texte) {
  std::string sortie;
  // The byte is taken unsigned, otherwise accented letters could become negative. For é, 0xE9
  // gives the two bytes 0xC3 0xA9; the euro sign, U+20AC, takes the three-byte branch and gives
  // 0xE2 0x82 0xAC. No character of this code page needs four bytes.
  for (unsigned char c : texte) {
    const char32_t p = point_cp1252(c);
    if (p < 0x80) {
      sortie += static_cast<char>(p);
    } else if (p < 0x800) {
      sortie += static_cast<char>(0xC0 | (p >> 6));
      sortie += static_cast<char>(0x80 | (p & 0x3F));
    } else {
      sortie += static_cast<char>(0xE0 | (p >> 12));
      sortie += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
      sortie += static_cast<char>(0x80 | (p & 0x3F));
    }
  }
  return sortie;
}

// Every code named in the error header: a new code without a label fails
// here, whoever adds it.
TEST(Libelles, ChaqueCodeDesErreursASonLibelle) {
  const std::string source = lit(std::string(KORVANE_SOURCE_DIR) + "/src/rpss/erreurs.h");
  const std::size_t debut = source.find("namespace code_erreur {");
  const std::size_t fin = source.find("}  // namespace code_erreur");
  ASSERT_NE(debut, std::string::npos);
  ASSERT_NE(fin, std::string::npos);
  const std::string bloc = source.substr(debut, fin - debut);
  // The header is read as text because the language cannot list the constants of a namespace. A
  // constant laid out differently, over two lines for instance, would not match and would go
  // unchecked.
  const std::regex constante(R"(inline constexpr int (\w+) = (\d+);)");
  int nb = 0;
  for (auto it = std::sregex_iterator(bloc.begin(), bloc.end(), constante);
       it != std::sregex_iterator(); ++it) {
    const std::string nom = (*it)[1];
    const int code = std::stoi((*it)[2]);
    ++nb;
    // Fatal codes have their own lookup, and the prefix of the name tells which one to ask.
    if (nom.rfind("FATALE_", 0) == 0) {
      EXPECT_NE(libelle_fatal(code), nullptr) << nom;
      continue;
    }
    // This constant is the first of six consecutive codes, each needing its own label.
    const int dernier = nom == "PREMIERE_DEPENDANCE" ? code + 5 : code;
    for (int c = code; c <= dernier; ++c) {
      const Libelle* l = libelle_controle(c);
      // Stops the test here, since the pointer is read just below.
      ASSERT_NE(l, nullptr) << nom << " " << c;
      EXPECT_EQ(l->code, c);
      EXPECT_EQ(l->famille,
                c == code_erreur::HORS_PERIODE ? FamilleCode::retour : FamilleCode::controle)
          << c;
    }
  }
  EXPECT_GT(nb, 40) << "the constants of erreurs.h were not found";
  EXPECT_EQ(libelle_controle(8), nullptr) << "a code that no control raises";
  EXPECT_EQ(libelle_fatal(code_erreur::DATE_NAISSANCE), nullptr);
}

TEST(Libelles, RejetsEtConstatsDuTraitement) {
  for (Rejet r : {Rejet::longueur_nulle, Rejet::trop_court, Rejet::format, Rejet::allocation,
                  Rejet::groupage}) {
    EXPECT_EQ(libelle_rejet(r).famille, FamilleCode::rejet);
  }
  // Rejections and findings carry a letter and two digits; control and fatal codes are both
  // written with three digits and no letter.
  EXPECT_EQ(identifiant_code(libelle_rejet(Rejet::format)), "R03");
  EXPECT_EQ(identifiant_code(libelle_execution(ConstatExecution::code_retour_different)), "E09");
  EXPECT_EQ(identifiant_code(*libelle_controle(2)), "002");
  EXPECT_EQ(identifiant_code(*libelle_fatal(9)), "009");
  // The label is stored in Windows-1252, so the text searched for must be converted too: its "à"
  // is a single byte there.
  EXPECT_NE(libelle_controle(27)->texte.find("rien à corriger"_cp1252), std::string_view::npos)
      << "out of the period: nothing to correct";
}

TEST(Libelles, UnLibelleParCodeSansSeparateur) {
  // A number may serve in several families, so uniqueness is checked on the pair.
  std::set<std::pair<FamilleCode, int>> vus;
  for (const Libelle& l : tous_les_libelles()) {
    EXPECT_TRUE(vus.insert({l.famille, l.code}).second) << l.code << " twice";
    EXPECT_FALSE(l.texte.empty()) << l.code;
    EXPECT_EQ(l.texte.find(';'), std::string_view::npos) << l.code;
    EXPECT_LE(l.nb_champs, NB_MAX_CHAMPS_LIBELLE);
    for (std::size_t i = 0; i < l.nb_champs; ++i) {
      // A field named by a label must end within the record.
      EXPECT_LE(l.champs[i].champ.fin(), LONGUEUR_ENREG_RPSS) << l.code;
      EXPECT_FALSE(l.champs[i].nom.empty()) << l.code;
    }
  }
}

// The list of codes of the guide, as the table gives it (Markdown, UTF-8).
std::string liste_des_codes() {
  struct Partie {
    const char* titre;
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // a constant.
    bool (*retient)(const Libelle&);
  };
  static constexpr Partie PARTIES[] = {
      {"Codes bloquants (1 à 499)",
       [](const Libelle& l) { return l.famille == FamilleCode::controle && l.code < 500; }},
      {"Code retour hors période",
       [](const Libelle& l) { return l.famille == FamilleCode::retour; }},
      {"Codes non bloquants (500 et plus)",
       [](const Libelle& l) { return l.famille == FamilleCode::controle && l.code >= 500; }},
      {"Erreurs fatales (l'enregistrement n'est pas groupé)",
       [](const Libelle& l) { return l.famille == FamilleCode::fatale; }},
      {"Lignes rejetées", [](const Libelle& l) { return l.famille == FamilleCode::rejet; }},
      {"Constats du traitement",
       [](const Libelle& l) { return l.famille == FamilleCode::execution; }},
  };
  std::string texte;
  // The sections follow the order of the table above, and the rows that of the labels. A label
  // that no filter retains would be missing from the guide, so a new family needs a section here.
  for (const Partie& p : PARTIES) {
    texte += "\n### ";
    texte += p.titre;
    texte += "\n\n| Code | Libellé | Champ concerné |\n| --- | --- | --- |\n";
    for (const Libelle& l : tous_les_libelles()) {
      if (!p.retient(l)) continue;
      std::string champs;
      for (std::size_t i = 0; i < l.nb_champs; ++i) {
        if (i > 0) champs += ", ";
        // Appended piece by piece: "text" + std::string trips GCC 12's
        // -Wrestrict false positive once inlined.
        champs += '`';
        champs += l.champs[i].nom;
        champs += '`';
      }
      texte += "| ";
      texte += identifiant_code(l);
      texte += " | ";
      // The guide is in UTF-8, so the label is converted; the field names are appended as they
      // stand.
      texte += en_utf8(l.texte);
      texte += " | ";
      texte += champs;
      texte += " |\n";
    }
  }
  return texte + "\n";
}

// KORVANE_REGENERE_GUIDE=1 writes the list into the guide instead.
TEST(Libelles, LeGuideListeChaqueCodeAvecSonLibelle) {
  const std::string chemin = std::string(KORVANE_SOURCE_DIR) + "/docs/guide-des-sorties.md";
  std::string guide = lit(chemin);
  const std::string debut = "<!-- liste des codes : début -->\n";
  const std::string fin = "<!-- liste des codes : fin -->";
  const std::size_t a = guide.find(debut);
  const std::size_t b = guide.find(fin);
  ASSERT_NE(a, std::string::npos) << chemin;
  ASSERT_NE(b, std::string::npos) << chemin;
  // The opening marker includes its line break, so the list starts on the next line and both
  // markers survive a rewrite.
  const std::size_t contenu = a + debut.size();
  const std::string attendu = liste_des_codes();
  // The rewriting run compares nothing and passes; a run without the variable does the check.
  if (std::getenv("KORVANE_REGENERE_GUIDE") != nullptr) {
    guide.replace(contenu, b - contenu, attendu);
    // The temporary stream is flushed and closed at the end of the statement, and binary mode
    // keeps the bytes as the comparison expects them.
    std::ofstream(chemin, std::ios::binary) << guide;
    return;
  }
  EXPECT_EQ(guide.substr(contenu, b - contenu), attendu)
      << "docs/guide-des-sorties.md differs from the table of labels; "
         "KORVANE_REGENERE_GUIDE=1 rewrites its list";
}

}  // namespace
}  // namespace korvane

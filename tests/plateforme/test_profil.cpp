// The profile reader against the answers of the Windows profile reader
// (measured with a 32-bit Windows program run under Wine 8.0, see
// genere_vecteurs.py), then the rules the measurements leave open, and
// arbitrary bytes.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "outils_test.h"
#include "plateforme/plateforme.h"

namespace korvane {
namespace {

using test::RepertoireTemporaire;

struct VecteurProfil {
  const char* nom;
  const char* ini_hex;
  const char* cle;
  const char* valeur_hex;
};

// Failures name the case rather than dump its bytes.
void PrintTo(const VecteurProfil& cas, std::ostream* os) {
  *os << cas.nom;
}

const VecteurProfil VECTEURS_PROFIL[] = {
#include "vecteurs_profil.inc"
};

class ProfilMesure : public ::testing::TestWithParam<VecteurProfil> {};

TEST_P(ProfilMesure, DonneLaReponseDeWindows) {
  const VecteurProfil& cas = GetParam();
  RepertoireTemporaire rep;
  const std::string ini = rep / "korvane.ini";
  test::ecrit_octets(ini, test::octets_hex(cas.ini_hex));
  EXPECT_EQ(lit_profil(ini.c_str(), "KORVANE", cas.cle), test::octets_hex(cas.valeur_hex));
}

INSTANTIATE_TEST_SUITE_P(Vecteurs, ProfilMesure, ::testing::ValuesIn(VECTEURS_PROFIL),
                         [](const auto& info) { return test::nom_de_cas(info.param.nom); });

class Profil : public ::testing::Test {
 protected:
  std::string ecrit_ini(std::string_view contenu) {
    const std::string chemin = rep_ / "korvane.ini";
    test::ecrit_octets(chemin, contenu);
    return chemin;
  }
  RepertoireTemporaire rep_;
};

TEST_F(Profil, FichierAbsentRepertoireOuArgumentNulDonnentLeDefautVide) {
  const std::string absent = rep_ / "absent.ini";
  const std::string dossier = rep_.chemin().string();
  const std::string ini = ecrit_ini("[KORVANE]\nFicLog=a\n");
  EXPECT_EQ(lit_profil(absent.c_str(), "KORVANE", "FicLog"), "");
  EXPECT_EQ(lit_profil(dossier.c_str(), "KORVANE", "FicLog"), "");
  EXPECT_EQ(lit_profil(nullptr, "KORVANE", "FicLog"), "");
  EXPECT_EQ(lit_profil(ini.c_str(), nullptr, "FicLog"), "");
  EXPECT_EQ(lit_profil(ini.c_str(), "KORVANE", nullptr), "");
  EXPECT_EQ(lit_profil(ini.c_str(), "KORVANE", "FicLog"), "a");
#ifndef _WIN32
  // A device that never ends is no INI file.
  EXPECT_EQ(lit_profil("/dev/zero", "KORVANE", "FicLog"), "");
#endif
}

// The nine settings of a run, among other sections, comments and keys of the
// same names elsewhere; the caller's letter case does not matter either.
TEST_F(Profil, LitChaqueCleDeSaSectionSeulement) {
  const std::string ini = ecrit_ini(
      "; configuration\r\n"
      "[AUTRE]\r\n"
      "FicLog=autre.log\r\n"
      "RepTab=/ailleurs/\r\n"
      "[Korvane]\r\n"
      "FicRPSSorig = rpss_origine.txt\r\n"
      "FicRAPSSent=entree.txt\r\n"
      "  ; FicRAPSSsor=commentee.txt\r\n"
      "FicRAPSSsor=\"sortie avec blancs.txt\"\r\n"
      "FicDiff=diff.txt\r\n"
      "FICLOG=run.log\r\n"
      "RepTab='/tables/'\r\n"
      "FicErrBloq=bloq.txt\r\n"
      "FicErrNonBloq=nonbloq.txt\r\n"
      "FicNumSejNumSeq=numsej.txt\r\n"
      "[FIN]\r\n"
      "FicDiff=fin.txt\r\n");
  const std::pair<const char*, const char*> attendus[] = {
      {"FicRPSSorig", "rpss_origine.txt"},
      {"FicRAPSSent", "entree.txt"},
      {"FicRAPSSsor", "sortie avec blancs.txt"},
      {"FicDiff", "diff.txt"},
      {"FicLog", "run.log"},
      {"RepTab", "/tables/"},
      {"FicErrBloq", "bloq.txt"},
      {"FicErrNonBloq", "nonbloq.txt"},
      {"FicNumSejNumSeq", "numsej.txt"},
  };
  for (const auto& [cle, valeur] : attendus) {
    EXPECT_EQ(lit_profil(ini.c_str(), "KORVANE", cle), valeur) << cle;
  }
  EXPECT_EQ(lit_profil(ini.c_str(), "korvane", "ficrapssent"), "entree.txt");
  EXPECT_EQ(lit_profil(ini.c_str(), "AUTRE", "RepTab"), "/ailleurs/");
  EXPECT_EQ(lit_profil(ini.c_str(), "KORVANE", "Absente"), "");
  EXPECT_EQ(lit_profil(ini.c_str(), "MANQUE", "FicLog"), "");
}

// Cases the measurements do not settle, pinned to the rules of our reader.
TEST_F(Profil, ReglesNonMesurees) {
  struct Cas {
    const char* nom;
    std::string ini;
    std::string attendu;
  };
  const std::string y300(300, 'y');
  const Cas cas[] = {
      // Unquoted first, then cut: the 259 characters are the value's own.
      {"guillemets_longs", "[KORVANE]\nFicLog=\"" + y300 + "\"\n", std::string(259, 'y')},
      // A '[' line without ']' is no section header: the section goes on.
      {"crochet_ouvert_dans_section", "[KORVANE]\n[pas une section\nFicLog=suite\n", "suite"},
      // The same name right after itself is still a second section.
      {"section_repetee_aussitot", "[KORVANE]\nA=1\n[korvane]\nFicLog=non\n", ""},
      // The section name runs to the last ']': "KORVANE]x" is another section.
      {"deux_crochets", "[KORVANE]x]\nFicLog=premier\n", ""},
      {"cle_vide_ignoree", "[KORVANE]\n=rien\nFicLog=ok\n", "ok"},
      // A NUL ends the value before the quotes are looked at.
      {"nul_dans_valeur_entre_guillemets", std::string("[KORVANE]\nFicLog=\"ab\0cd\"\n", 25),
       "\"ab"},
      {"fin_de_ligne_cr_puis_lf_seul", "[KORVANE]\r\rFicLog=cr\n\nA=2", "cr"},
      // A byte-order mark counts only at the very start of the file.
      {"marque_utf8_hors_tete",
       "[KORVANE]\n\xEF\xBB\xBF"
       "FicLog=bom\n",
       ""},
  };
  for (const Cas& c : cas) {
    const std::string ini = ecrit_ini(c.ini);
    EXPECT_EQ(lit_profil(ini.c_str(), "KORVANE", "FicLog"), c.attendu) << c.nom;
  }
}

// Lines longer than the reader's buffer still end where they should.
TEST_F(Profil, LignesTresLongues) {
  const std::string ini = ecrit_ini("[KORVANE]\r\n; " + std::string(200000, 'c') + "\r\nFicDiff=" +
                                    std::string(150000, 'd') + "\r\nFicLog=apres\r\n");
  EXPECT_EQ(lit_profil(ini.c_str(), "KORVANE", "FicLog"), "apres");
  EXPECT_EQ(lit_profil(ini.c_str(), "KORVANE", "FicDiff"), std::string(259, 'd'));
}

// Arbitrary bytes built from the characters that matter to the reader: the
// reader never fails, and whatever it returns is at most 259 characters of
// one line of the file.
TEST_F(Profil, OctetsQuelconques) {
  const std::string alphabet = std::string("[]=;\"' \t\r\n\0\xEF\xBB\xBF", 14) + "KORVANEkorvane#a";
  std::mt19937 alea(20240229);
  for (int essai = 0; essai < 2000; ++essai) {
    std::string contenu;
    const int longueur = static_cast<int>(alea() % 400);
    if (essai % 3 == 0) contenu = "[KORVANE]\n";
    for (int i = 0; i < longueur; ++i) contenu.push_back(alphabet[alea() % alphabet.size()]);
    if (essai % 5 == 0) contenu += "a=" + std::string(alea() % 600, 'v');
    const std::string ini = ecrit_ini(contenu);
    for (const char* cle : {"a", "A", "KORVANE", ""}) {
      const std::string valeur = lit_profil(ini.c_str(), "KORVANE", cle);
      ASSERT_LE(valeur.size(), LONGUEUR_MAX_VALEUR_PROFIL) << essai;
      ASSERT_EQ(valeur.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << essai;
      ASSERT_NE(contenu.find(valeur), std::string::npos) << essai;
    }
  }
}

}  // namespace
}  // namespace korvane

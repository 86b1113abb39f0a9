// Faults of a source: each one is reported on its line, in French, and
// nothing is built.
#include <gtest/gtest.h>

#include <string>

#include "outil_tables_test.h"

namespace korvane::test {
namespace {

// One faulty source with the fault expected first. The source is a C string, so it cannot contain
// a NUL byte.
struct CasErreur {
  const char* source;
  // Lines count from 1, with comments and blank lines included. 0 marks a fault that belongs to no
  // line, such as a source without any statement.
  int ligne;
  const char* message;  // a part of the message
};

// Looks at the first error alone, so a case must place its intended fault ahead of any other. A
// failed ASSERT leaves this function but not the loop of the caller: the remaining cases still
// run, and the trace prints the source concerned.
void verifie(const CasErreur& c) {
  SCOPED_TRACE(c.source);
  const auto erreurs = erreurs_de(c.source);
  ASSERT_FALSE(erreurs.empty());
  EXPECT_EQ(erreurs[0].ligne, c.ligne) << erreurs[0].message;
  EXPECT_NE(erreurs[0].message.find(c.message), std::string::npos) << erreurs[0].message;
}

TEST(ErreursDeSource, TypeDeTable) {
  const CasErreur cas[] = {
      {"", 0, "aucune ligne « table »"},
      {"# rien\n\n", 0, "aucune ligne « table »"},
      {"# commentaire\n01 -> 1\n", 2, "la première ligne utile doit nommer la table"},
      {"table\n", 1, "la première ligne utile doit nommer la table"},
      {"table ghpc\n", 1, "type de table inconnu « ghpc »"},
      {"table transstd\ntable transstd\n", 2, "« table » déjà donné ligne 1"},
      {"table hadghpec\n1 1 1 -> 1\n", 1, "version de classification manquante"},
  };
  for (const auto& c : cas) verifie(c);
}

TEST(ErreursDeSource, ValeursHorsLimitesEtMalEcrites) {
  // The limits follow from how the values are stored. 655.35 is 65535 hundredths in 2 bytes, and
  // 214748.3648 is 2147483648 ten-thousandths, one more than a signed 32-bit number holds, while
  // its negative fits. Excess decimals are refused, not rounded: 1.005 is an error. Coefficient
  // numbers must follow one another because only the position of a record conveys them, so 3 after
  // 1 is a fault. Keys are decimal, hence 0x10 is refused here although `debut_section` takes
  // 0x200.
  const CasErreur cas[] = {
      {"table transstd\nsection 1\n70000 -> 1\n", 3, "clé 70000 hors limites (0 à 65535)"},
      {"table transstd\nsection 1\n01 -> -1\n", 3, "code transcodé -1 hors limites (0 à 65535)"},
      {"table transstd\nsection 1\n0x10 -> 1\n", 3, "clé : nombre attendu, trouvé « 0x10 »"},
      {"table transstd\nsection 1\n01 1\n", 3, "« CODE_RPSS -> CODE_TRANSCODE »"},
      {"table transstd\nsection 1\n01 -> 1 2\n", 3, "« CODE_RPSS -> CODE_TRANSCODE »"},
      {"table hadghpec\nversion \"11\"\n1 1000 1 -> 1\n", 3,
       "code MPA 1000 hors limites (0 à 999)"},
      {"table hadghpec\nversion \"11\"\n1 1 1 -> 65536\n", 3, "GHPC 65536 hors limites"},
      {"table hadghpec\nversion \"11\"\n=4294967296 -> 1\n", 3,
       "clé =4294967296 hors limites (0 à 4294967295)"},
      {"table hadghpec\nversion \"1\"\n", 2, "deux caractères"},
      {"table hadghpec\nversion 11\n", 2, "entre guillemets"},
      {"table hadghpec\nversion \"11\n", 2, "texte entre guillemets non terminé"},
      {"table hadghpec\nversion \"1\\q\"\n", 2, "échappement inconnu"},
      {"table transint\nsection 1\n655.36 700 -> 1\n", 3,
       "premier jour 655.36 hors limites (0 à 655.35)"},
      {"table transint\nsection 1\n1.005 2 -> 1\n", 3, "premier jour 1.005 : au plus 2 décimales"},
      {"table transint\nsection 2\n0 42949672.96 -> 1\n", 3,
       "seuil haut 42949672.96 hors limites (0 à 42949672.95)"},
      {"table transint\nsection 2\n0 1. -> 1\n", 3, "seuil haut : nombre attendu"},
      {"table reffghad\nsection 1\n1 -> 1.23456\n", 3, "coefficient 1.23456 : au plus 4 décimales"},
      {"table reffghad\nsection 1\n1 -> 214748.3648\n", 3,
       "coefficient 214748.3648 hors limites (-214748.3648 à 214748.3647)"},
      {"table reffghad\nsection 1\n1 -> 1\n3 -> 1\n", 4, "le numéro suivant de la section 1 est 2"},
      {"table reffghad\nsection 2\n0 -> 1\n", 3, "numéro 0 hors limites"},
      {"table reffghad\nlong_enreg 3\n", 2, "longueur d'enregistrement 3 hors limites (4 à 255)"},
      {"table reffghad\nsection 1\n1 -> 1\nlong_enreg 8\n", 4,
       "long_enreg doit précéder les enregistrements"},
  };
  for (const auto& c : cas) verifie(c);
}

TEST(ErreursDeSource, Diagnostics) {
  // A + is refused in third place, where the key has room for a blank and ten digits only: 12+
  // would give 2 * 132 + 3 * 11 + 11 = 308, the key of 13. Duplicates are found across both ways
  // of writing a code, so C50+ and a + listed after C50: are the same, as are A00 and a - after
  // A00:. Case does not matter for a category, which makes `index a00` a repeat of `index A00`.
  const CasErreur cas[] = {
      {"table diagctrl\nC50: +++\n", 2, "extension « +++ » invalide"},
      {"table diagctrl\nC50: 12+\n", 2, "extension « 12+ » invalide"},
      {"table diagctrl\nC50: 1234\n", 2, "extension « 1234 » invalide"},
      {"table diagctrl\nC5: 1\n", 2, "catégorie attendue avant « : »"},
      {"table diagctrl\n5C0: 1\n", 2, "catégorie attendue avant « : »"},
      {"table diagctrl\nC50:\n", 2, "extensions attendues après « C50: »"},
      {"table diagctrl\nA0 A001\n", 2, "code de diagnostic attendu"},
      {"table diagctrl\nA00x\n", 2, "extension « x » invalide"},
      {"table diagctrl\nC50: =65536\n", 2, "clé =65536 hors limites"},
      {"table diagctrl\nC50+ A00\nC50: 0 +\n", 3, "le code C50+ est déjà donné (ligne 2)"},
      {"table diagctrl\nA00: -\nA00\n", 3, "le code A00 est déjà donné (ligne 2)"},
      {"table diagctrl\nindex Z9 1\n", 2, "catégorie attendue"},
      {"table diagctrl\nindex A00 65536\n", 2, "entrée d'index 65536 hors limites"},
      {"table diagctrl\nindex A00 1\nindex a00 2\n", 3, "déjà donnée ligne 2"},
  };
  for (const auto& c : cas) verifie(c);
}

TEST(ErreursDeSource, CodesGeographiques) {
  const CasErreur cas[] = {
      {"table codegeog\n7500A -> 75101\n", 2, "le suffixe est fait de deux chiffres"},
      {"table codegeog\n2a004 -> 2A004\n", 2, "code postal attendu"},
      {"table codegeog\n2C004 -> 2A004\n", 2, "code postal attendu"},
      {"table codegeog\n7500 -> 75101\n", 2, "code postal attendu"},
      {"table codegeog\n750/256 -> 75101\n", 2, "suffixe 256 hors limites (0 à 255)"},
      {"table codegeog\n75001 -> 2I004\n", 2, "code géographique « 2I004 » invalide"},
      {"table codegeog\n75001 -> 7510\n", 2, "code géographique « 7510 » invalide"},
      {"table codegeog\n75001 -> 751B1\n", 2, "code géographique « 751B1 » invalide"},
      {"table codegeog\n75001 -> =16777216\n", 2,
       "code géographique =16777216 hors limites (0 à 16777215)"},
      {"table codegeog\n75001 -> 75101\n75002 -> 75102\n750/1 -> 75103\n", 4,
       "le code postal 75001 est déjà donné (ligne 2)"},
      {"table codegeog\nsection 1\n", 2, "une table codegeog n'a pas de sections"},
      {"table codegeog\nindex 75 1\n", 2, "préfixe attendu"},
      {"table codegeog\nindex fin 32768\n", 2,
       "entrée d'index 32768 hors limites (-32768 à 32767)"},
  };
  for (const auto& c : cas) verifie(c);
}

TEST(ErreursDeSource, OrdreDesEnregistrements) {
  // Keys must strictly increase, so an equal key is a fault too. For hadghpec the comparison uses
  // the merged key: 1 1 9 is 1001009, below the 1002001 of 1 2 1. A bound may equal the end of the
  // previous interval but not fall below it, and an interval must end above its start: 31 31 is
  // refused.
  const CasErreur cas[] = {
      {"table transstd\nsection 1\n05 -> 1\n02 -> 2\n", 4, "la clé 2 suit la clé 5 (ligne 3)"},
      {"table transstd\nsection 2\n05 -> 1\n# même clé\n5 -> 2\n", 5, "la clé 5 suit la clé 5"},
      {"table hadghpec\nversion \"11\"\n1 2 1 -> 1\n1 1 9 -> 2\n", 4,
       "la clé 1 1 9 suit la clé 1 2 1"},
      {"table transint\nsection 1\n1 31 -> 1\n30 60 -> 2\n", 4,
       "commence au jour 30 mais le précédent (ligne 3) s'arrête au jour 31"},
      {"table transint\nsection 1\n31 31 -> 1\n", 3, "l'intervalle s'arrête au jour 31"},
      {"table transint\nsection 2\n1 1 -> 1\n", 3, "le seuil haut 1.00 n'est pas au-dessus"},
      {"table transint\nsection 2\n0 1.21 -> 1\n1.20 2 -> 2\n", 4,
       "le seuil bas 1.20 est sous le seuil haut 1.21 de la paire précédente (ligne 3)"},
  };
  for (const auto& c : cas) {
    verifie(c);
    // `ordre libre` lifts exactly these checks.
    const std::string libre = std::string(c.source) + "ordre libre\n";
    // `ordre libre` comes after the records here and still applies to them, so the order can be
    // judged only when the whole source has been read. An empty list also shows that the source
    // has no second fault hidden behind the first.
    EXPECT_TRUE(erreurs_de(libre).empty()) << libre;
  }
}

TEST(ErreursDeSource, InstructionsDeStructure) {
  const CasErreur cas[] = {
      {"table transstd\n01 -> 1\n", 2, "avant toute section"},
      {"table transstd\nsection 5\n", 2, "une table transstd a les sections 1 à 4"},
      {"table transstd\nsection mpc\n", 2, "section « mpc » inconnue"},
      {"table transstd\nsection 2 mpp\n", 2, "section « mpp » inconnue"},
      {"table transstd\nsection 1\nsection mpp\n", 3, "section 1 déjà commencée ligne 2"},
      {"table hadghpec\nversion \"11\"\n1 1 1 -> 1\nsection 1\n", 4, "section 1 déjà commencée"},
      {"table transstd\nsection 1\ndescripteur long_enreg=256\n", 3,
       "long_enreg 256 hors limites (0 à 255)"},
      {"table transstd\nsection 1\ndescripteur debut=4\n", 3, "champ de descripteur attendu"},
      {"table transstd\nsection 1\ndescripteur long_section=1 long_section=2\n", 3,
       "long_section donné deux fois"},
      {"table transstd\nsection 1\ndescripteur long_section=1\ndescripteur long_enreg=1\n", 4,
       "descripteur de la section 1 déjà donné ligne 3"},
      {"table transstd\ndescripteur long_enreg=1\n", 2, "avant toute section"},
      {"table codegeog\ndescripteur long_enreg=1\n", 2, "n'existe pas dans une table codegeog"},
      {"table transstd\nindex A00 1\n", 2, "« index » n'existe pas dans une table transstd"},
      {"table transstd\nversion \"11\"\n", 2, "« version » n'existe pas dans une table transstd"},
      {"table transstd\nlong_enreg 8\n", 2, "n'existe pas dans une table transstd"},
      {"table diagctrl\nbrut 00 00\n", 2, "« brut » n'existe pas dans une table diagctrl"},
      {"table transstd\nsection 1\nbrut 00 01 02\n", 3,
       "brut : 3 octets, un enregistrement en a 4"},
      {"table transint\nsection 1\nbrut 0001020304050607 08\n", 3, "brut : 9 octets"},
      {"table transstd\nordre strict\n", 2, "« ordre libre »"},
      {"table transstd\noctets 0\n", 2, "« octets POSITION VALEURS... »"},
      {"table transstd\noctets 0 fg\n", 2, "octets en hexadécimal attendus"},
      {"table transstd\noctets 0 abc\n", 2, "octets en hexadécimal attendus"},
      {"table transstd\noctets 16777216 00\n", 2, "octets au-delà de la taille maximale"},
      {"table transstd\ntronque 161\n", 2, "tronque 161 : le fichier construit ne mesure que 160"},
      {"table transstd\ncomplete 159\n", 2, "complete 159 : le fichier construit mesure déjà 160"},
      {"table transstd\ntronque 100\ncomplete 200\n", 3, "ne peuvent pas être donnés ensemble"},
      {"table transstd\ntronque 100\ntronque 90\n", 3, "tronque déjà donné ligne 2"},
      {"table transstd\noctets 99 00 00\ntronque 100\n", 2,
       "au-delà de la longueur donnée par « tronque »"},
      {"table transstd\nsection 1\ndescripteur debut_section=16777212\n01 -> 1\n02 -> 2\n", 5,
       "le fichier construit dépasserait 16777216 octets"},
  };
  for (const auto& c : cas) verifie(c);
}

TEST(ErreursDeSource, ToutesLesErreursSontSignalees) {
  // Faults on several lines are all reported at once, each on its line; an
  // error does not stop the reading of what follows.
  const auto erreurs = erreurs_de(R"(table transstd
section 1
01 -> 1
02 -> 70000
03 -> 3
section 9
04 -> x
)");
  ASSERT_EQ(erreurs.size(), 3u);
  EXPECT_EQ(erreurs[0].ligne, 4);
  EXPECT_EQ(erreurs[1].ligne, 6);
  EXPECT_EQ(erreurs[2].ligne, 7);
}

TEST(ErreursDeSource, CommentairesBlancsEtFinsDeLigne) {
  // CR LF line ends, a byte-order mark, tabs, comments after a statement and
  // a '#' inside quotes: all accepted, and the line numbers stay right.
  const std::string source =
      "\xEF\xBB\xBF# source\r\ntable hadghpec\r\nversion \"#1\" # commentaire\r\n\r\n"
      "\t1\t1\t1\t->\t0011 # GHPC\r\n1 1 1 -> 12\r\n";
  const auto erreurs = erreurs_de(source);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_EQ(erreurs[0].ligne, 6);
  // Cuts the source before its last line to get a valid one. The search cannot hit the first
  // record, which has tabs between its codes.
  const auto bon = construit_texte(source.substr(0, source.rfind("1 1 1 -> 12")));
  // One 6-byte record after the 64 bytes of header and descriptor.
  ASSERT_EQ(bon.size(), 70u);
  EXPECT_EQ(bon[8], '#');
  EXPECT_EQ(bon[9], '1');
  EXPECT_EQ(be16(bon, 68), 11u);
}

}  // namespace
}  // namespace korvane::test

#include "rapss/code_geo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "rapss/code_geo_table.h"

namespace korvane {
namespace {

using test::EnregCodeGeo;
using test::FichierMemoire;
using test::TableCodeGeo;
using test::valeur_code_geo;

// The code a record carries, in the table's encoding. Only digit codes and
// the Corsican second letters are needed here.
std::uint32_t encode(std::string_view code) {
  auto chiffre = [](char c) -> std::uint32_t { return c == 'A' ? 10 : c == 'B' ? 11 : c - '0'; };
  return valeur_code_geo(chiffre(code[0]), chiffre(code[1]), chiffre(code[2]), chiffre(code[3]),
                         chiffre(code[4]));
}

EnregCodeGeo enreg(unsigned suffixe, std::string_view code) {
  return {suffixe, encode(code)};
}

// What a wrong prefix or suffix would find.
constexpr std::string_view LEURRE = "00000";

// Runs the lookup on a postal code held in exactly five bytes (so that a read
// past them shows under the address sanitizer) and checks that nothing is
// written past the five result characters.
std::string geo(FichierBinaire& table, std::string_view code_postal) {
  const std::vector<char> entree(code_postal.begin(), code_postal.end());
  std::array<char, LONGUEUR_CODE_GEO + 1> resultat{};
  resultat.fill('#');
  code_geographique(table, entree.data(), resultat.data());
  EXPECT_EQ(resultat[LONGUEUR_CODE_GEO], '#') << code_postal;
  return std::string(resultat.data(), LONGUEUR_CODE_GEO);
}

std::vector<std::string_view> codes_pays() {
  std::vector<std::string_view> codes;
  std::string_view reste = LISTE_CODES_PAYS;
  while (true) {
    const std::size_t etoile = reste.find('*');
    codes.push_back(reste.substr(0, etoile));
    if (etoile == std::string_view::npos) break;
    reste.remove_prefix(etoile + 1);
  }
  return codes;
}

TEST(ListeCodesPays, HoldsTheForeignCodesInAscendingOrderThen99999) {
  EXPECT_EQ(LISTE_CODES_PAYS.size(), 1253u);
  const std::vector<std::string_view> codes = codes_pays();
  ASSERT_EQ(codes.size(), 209u);
  EXPECT_EQ(codes.front(), "99100");
  EXPECT_EQ(codes.back(), "99999");
  std::int64_t somme = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ASSERT_EQ(codes[i].size(), LONGUEUR_CODE_GEO) << i;
    EXPECT_TRUE(codes[i].starts_with("99") && que_des_chiffres(codes[i])) << codes[i];
    if (i > 0) {
      EXPECT_LT(codes[i - 1], codes[i]);
    }
    somme += std::stoi(std::string(codes[i]));
  }
  // Sum of the 209 codes of the reference list: a code typed wrong changes it.
  EXPECT_EQ(somme, 20753852);
  for (std::string_view absent :
       {"99115", "99120", "99124", "99141", "99143", "99202", "99262", "99305", "99349", "99353",
        "99388", "99402", "99443", "99504", "99518", "99998"}) {
    EXPECT_EQ(position_dans_liste(LISTE_CODES_PAYS, absent, 1), -1) << absent;
  }
}

TEST(DecodeCodeGeo, MapsEachDigitThroughItsPositionsAlphabet) {
  const struct {
    std::uint32_t valeur;
    std::string_view code;
  } cas[] = {
      {valeur_code_geo(2, 4, 1, 4, 6), "24146"},
      {25289u * 2 + 1331u * 10, "2A000"},
      {0, "00000"},
      // The second alphabet skips I: 17 is H, 18 is J.
      {valeur_code_geo(0, 17, 0, 0, 0), "0H000"},
      {valeur_code_geo(0, 18, 0, 0, 0), "0J000"},
      {valeur_code_geo(0, 11, 10, 0, 0), "0BC00"},
      {valeur_code_geo(1, 0, 0, 10, 10), "100AA"},
      // Highest well-formed value.
      {valeur_code_geo(9, 18, 10, 10, 10), "9JCAA"},
  };
  for (const auto& c : cas) {
    std::array<char, LONGUEUR_CODE_GEO + 1> resultat{};
    resultat.fill('#');
    ASSERT_TRUE(decode_code_geo(c.valeur, resultat.data())) << c.valeur;
    EXPECT_EQ(std::string_view(resultat.data(), LONGUEUR_CODE_GEO), c.code) << c.valeur;
    EXPECT_EQ(resultat[LONGUEUR_CODE_GEO], '#');
  }
}

TEST(DecodeCodeGeo, RefusesAFirstDigitOfTenOrMoreAndWritesNothing) {
  for (std::uint32_t v : {10u * 25289u, 10u * 25289u + 1331u, 0xFFFFFFu, 0xFFFFFFFFu}) {
    std::array<char, LONGUEUR_CODE_GEO> resultat{'#', '#', '#', '#', '#'};
    EXPECT_FALSE(decode_code_geo(v, resultat.data())) << v;
    EXPECT_EQ(std::string_view(resultat.data(), resultat.size()), "#####") << v;
  }
}

TEST(CodePostalValide, AcceptsFiveDigitsOrCorsicanFormsOnly) {
  const struct {
    std::string_view code;
    bool valide;
  } cas[] = {
      {"75001", true},
      {"00000", true},
      {"2A004", true},
      {"2B200", true},
      {"2a004", true},
      {"2b999", true},
      {"7500 ", false},
      {" 7500", false},
      {"75O01", false},
      {"     ", false},
      {"2C004", false},
      {"3A004", false},
      {"2A0O4", false},
      {"2AB04", false},
      {"7500", false},
      {"750011", false},
      {"", false},
      {"7\xB2"
       "001",
       false},
  };
  for (const auto& c : cas) EXPECT_EQ(code_postal_valide(c.code), c.valide) << '"' << c.code << '"';
}

// The prefix number read in place equals the plain reading (the Corsican
// forms, then the leading digits of the first three characters, moved up by
// 20 from "30" on) for every valid beginning of a postal code.
TEST(NumeroPrefixe, EqualsThePlainReadingOnEveryValidCode) {
  auto lecture_simple = [](std::string_view code) {
    const std::string_view debut = code.substr(0, 2);
    if (debut == "2A") return 300 + (code[2] - '0');
    if (debut == "2B") return 310 + (code[2] - '0');
    int prefixe = 0;
    for (const char c : code.substr(0, 3)) {
      if (c < '0' || c > '9') break;
      prefixe = prefixe * 10 + (c - '0');
    }
    return debut >= "30" ? prefixe + 20 : prefixe;
  };
  int nb_codes = 0;
  for (const char* debut : {"", "2A", "2B", "2a", "2b"}) {
    for (int n = 0; n < 1000; ++n) {
      std::string code = std::to_string(100000 + n * 100 + n % 97).substr(1);
      if (*debut != '\0') code.replace(0, 2, debut);
      if (!code_postal_valide(code)) continue;
      ++nb_codes;
      EXPECT_EQ(numero_prefixe(code), lecture_simple(code)) << code;
    }
  }
  EXPECT_EQ(nb_codes, 1000 + 4 * 1000);
}

TEST(QueDesChiffres, IsTrueOnlyForAsciiDigits) {
  EXPECT_TRUE(que_des_chiffres(""));
  EXPECT_TRUE(que_des_chiffres("0123456789"));
  EXPECT_FALSE(que_des_chiffres("12 "));
  EXPECT_FALSE(que_des_chiffres("1a"));
  EXPECT_FALSE(que_des_chiffres("/:"));
  // Superscript digits of the single-byte code page are not digits.
  EXPECT_FALSE(que_des_chiffres("\xB9\xB2\xB3"));
  EXPECT_FALSE(
      que_des_chiffres(std::string_view("1\0"
                                        "2",
                                        3)));
}

TEST(PositionDansListe, GivesTheNthOccurrenceOrMinusOne) {
  EXPECT_EQ(position_dans_liste("ab*cd*ab", "ab", 1), 0);
  EXPECT_EQ(position_dans_liste("ab*cd*ab", "ab", 2), 6);
  EXPECT_EQ(position_dans_liste("ab*cd*ab", "ab", 3), -1);
  EXPECT_EQ(position_dans_liste("ab*cd*ab", "cd", 1), 3);
  EXPECT_EQ(position_dans_liste("ab*cd*ab", "ef", 1), -1);
  EXPECT_EQ(position_dans_liste("aaa", "aa", 2), 1);
  EXPECT_EQ(position_dans_liste("", "ab", 1), -1);
  EXPECT_EQ(position_dans_liste("ab", "", 1), -1);
  EXPECT_EQ(position_dans_liste("ab", "ab", 0), -1);
  EXPECT_EQ(position_dans_liste(LISTE_CODES_PAYS, "99100", 1), 0);
  EXPECT_EQ(position_dans_liste(LISTE_CODES_PAYS, "99101", 1), 6);
  EXPECT_EQ(position_dans_liste(LISTE_CODES_PAYS, "99999", 1), 1248);
}

// Foreign codes never reach the table: an empty file would turn every lookup
// into the "99" + "999" fallback.
TEST(CodeGeographique, KeepsListedForeignCodesOthersBecome99999) {
  FichierMemoire vide;
  for (std::string_view code : codes_pays()) EXPECT_EQ(geo(vide, code), code);
  for (std::string_view code : {"99115", "99000", "99099", "99518", "99998", "99120"}) {
    EXPECT_EQ(geo(vide, code), "99999") << code;
  }
}

// The table below holds, beside the records each case should find, decoys
// where a wrong prefix number or a wrong suffix would land.
class CodeGeographiqueTable : public ::testing::Test {
 protected:
  CodeGeographiqueTable()
      : table_(TableCodeGeo()
                   .prefixe(0, {enreg(12, "00012")})
                   .prefixe(12, {{34, valeur_code_geo(9, 18, 10, 10, 10)}})
                   .prefixe(292, {enreg(10, "29210")})
                   .prefixe(300, {enreg(4, "2A004"), enreg(10, "2A010")})
                   .prefixe(310, {enreg(0, LEURRE)})
                   .prefixe(312, {enreg(10, LEURRE), enreg(0, "2B200")})
                   .prefixe(320, {enreg(4, LEURRE), enreg(10, "30010")})
                   .prefixe(770, {enreg(2, "75002"), enreg(1, "75001"), enreg(1, LEURRE),
                                  enreg(0, "75000")})
                   .prefixe(771, {enreg(123, LEURRE), enreg(23, "75123")})
                   .prefixe(974, {enreg(10, LEURRE)})
                   .prefixe(981, {enreg(23, LEURRE)})
                   .prefixe(994, {enreg(10, "97410")})
                   .prefixe(1009, {enreg(1, "98901")})
                   .prefixe(1011, {enreg(0, LEURRE), enreg(15, LEURRE)})
                   .octets()) {}

  FichierMemoire table_;
};

TEST_F(CodeGeographiqueTable, FindsTheRecordOfThePrefixAndSuffix) {
  const struct {
    std::string_view code_postal;
    std::string_view attendu;
  } cas[] = {
      {"00012", "00012"},  // first index entry
      {"75001", "75001"},  // first record of the suffix, not first of the prefix
      {"75000", "75000"},  // suffix 0
      {"75123", "75123"},  // suffix read on its two characters only
      {"29210", "29210"},  // 292 stays 292
      {"30010", "30010"},  // 300 becomes 320
      {"97410", "97410"},  // 974 becomes 994
      {"98901", "98901"},  // highest prefix a valid code can have
      {"2A004", "2A004"},  // prefix 300, suffix 4
      {"2A010", "2A010"}, {"2B200", "2B200"},  // prefix 312, suffix 0
      {"01234", "9JCAA"},                      // bytes of the encoded code above 127
  };
  for (const auto& c : cas) EXPECT_EQ(geo(table_, c.code_postal), c.attendu) << c.code_postal;
}

// The first record of the suffix decides, wherever it lies among many: a
// plain scan of random prefixes (repeated suffixes, suffixes above 99, codes
// that do not decode) gives what the lookup gives, for every suffix.
TEST(CodeGeographique, FirstRecordOfTheSuffixAmongMany) {
  std::mt19937 alea(770);
  for (int essai = 0; essai < 60; ++essai) {
    std::vector<EnregCodeGeo> enregs(alea() % 41);
    for (EnregCodeGeo& e : enregs) {
      e.suffixe = alea() % 8 == 0 ? 100 + alea() % 156 : alea() % 100;
      e.valeur = alea() % 16 == 0 ? 10 * 25289 + alea() % 25289 : alea() % (10 * 25289);
    }
    FichierMemoire table(TableCodeGeo().prefixe(770, enregs).octets());
    for (unsigned suffixe = 0; suffixe < 100; ++suffixe) {
      std::string attendu = "75999";
      for (const EnregCodeGeo& e : enregs) {
        if (e.suffixe != suffixe) continue;
        char code[LONGUEUR_CODE_GEO];
        if (decode_code_geo(e.valeur, code)) attendu.assign(code, LONGUEUR_CODE_GEO);
        break;
      }
      const std::string code_postal = "750" + std::to_string(100 + suffixe).substr(1);
      ASSERT_EQ(geo(table, code_postal), attendu) << "trial " << essai << " " << code_postal;
    }
  }
}

TEST_F(CodeGeographiqueTable, FallsBackToTheFirstTwoCharactersWhenNothingMatches) {
  const struct {
    std::string_view code_postal;
    std::string_view attendu;
  } cas[] = {
      {"75099", "75999"},                      // suffix absent from the prefix's records
      {"01000", "01999"},                      // prefix without records
      {"2A099", "2A999"}, {"2B100", "2B999"},  // prefix 311 has no records
      {"2a004", "2a999"},                      // lower case reads as prefix 2, which has none
      {"2b200", "2b999"},
  };
  for (const auto& c : cas) EXPECT_EQ(geo(table_, c.code_postal), c.attendu) << c.code_postal;
}

TEST_F(CodeGeographiqueTable, InvalidCodesAnd96Give99999WithoutLookup) {
  // 7500 followed by a blank would read suffix 0 of prefix 770, 96123 the
  // decoy of prefix 981, 99100 and 99115 those of prefix 1011.
  for (std::string_view code : {"7500 ", "75O01", "     ", "2C004", "96123", "96000", "99115"}) {
    EXPECT_EQ(geo(table_, code), "99999") << '"' << code << '"';
  }
  EXPECT_EQ(geo(table_, "99100"), "99100");
  EXPECT_EQ(geo(table_, "99999"), "99999");
}

TEST(CodeGeographique, LowerCaseCorsicanFormReadsAsPrefixTwo) {
  FichierMemoire table(
      TableCodeGeo().prefixe(2, {enreg(4, "02004")}).prefixe(300, {enreg(4, LEURRE)}).octets());
  EXPECT_EQ(geo(table, "2a004"), "02004");
  EXPECT_EQ(geo(table, "2A004"), LEURRE);
}

// A damaged table, or a lookup that cannot get its memory, gives the first two
// characters followed by 999 and never reads outside what it obtained.

// Prefix number of the postal codes 750xx.
constexpr int PREFIXE_750 = 770;

std::vector<unsigned char> table_75001() {
  return TableCodeGeo().prefixe(PREFIXE_750, {enreg(1, "75001")}).octets();
}

TEST(CodeGeographique, DamagedTablesFallBack) {
  const struct {
    const char* defaut;
    std::vector<unsigned char> octets;
  } cas[] = {
      {"empty file", {}},
      {"file ends inside the index entries of the prefix",
       [] {
         auto o = table_75001();
         o.resize(TableCodeGeo::TAILLE_ZONE_LIBRE + std::size_t{2} * PREFIXE_750 + 3);
         return o;
       }()},
      {"negative start entry",
       // Read without the sign check, entries -1 to 1 would reach record 0.
       [] {
         auto o = table_75001();
         TableCodeGeo::ecrit_entree(o, PREFIXE_750, 0xFFFF);
         return o;
       }()},
      {"start entry above 32767, which is negative",
       // Read unsigned, the entries would find the record put at 32768.
       [] {
         auto o = table_75001();
         TableCodeGeo::ecrit_entree(o, PREFIXE_750, 0x8000);
         TableCodeGeo::ecrit_entree(o, PREFIXE_750 + 1, 0x8001);
         TableCodeGeo::ecrit_enreg(o, 0x8000, enreg(1, LEURRE));
         return o;
       }()},
      {"decreasing index",
       // Entries taken in the other order would find record 0.
       [] {
         auto o = TableCodeGeo().prefixe(769, {enreg(1, LEURRE)}).octets();
         TableCodeGeo::ecrit_entree(o, PREFIXE_750, 1);
         TableCodeGeo::ecrit_entree(o, PREFIXE_750 + 1, 0);
         return o;
       }()},
      {"records cut short by the end of the file",
       // The matching record is there, but not all those the index promises.
       [] {
         auto o = table_75001();
         for (int p = PREFIXE_750 + 1; p < TableCodeGeo::NB_ENTREES; ++p) {
           TableCodeGeo::ecrit_entree(o, p, 3);
         }
         TableCodeGeo::ecrit_enreg(o, 1, enreg(2, LEURRE));
         return o;
       }()},
      {"encoded code beyond the first alphabet",
       TableCodeGeo().prefixe(PREFIXE_750, {{1, 10 * 25289}}).octets()},
      {"refused code of the first matching record, valid one after it",
       TableCodeGeo().prefixe(PREFIXE_750, {{1, 0xFFFFFF}, enreg(1, LEURRE)}).octets()},
  };
  {
    FichierMemoire saine(table_75001());
    ASSERT_EQ(geo(saine, "75001"), "75001");
  }
  for (const auto& c : cas) {
    FichierMemoire table(c.octets);
    EXPECT_EQ(geo(table, "75001"), "75999") << c.defaut;
  }
}

TEST(CodeGeographique, FallsBackWhenTheRecordsMemoryCannotBeHad) {
  FichierMemoire table(table_75001());
  fait_echouer_allocation(1);
  const std::string sans_memoire = geo(table, "75001");
  fait_echouer_allocation(0);
  EXPECT_EQ(sans_memoire, "75999");
  EXPECT_EQ(geo(table, "75001"), "75001");
}

// codegeog.tab is opened from the tables directory as given, which already
// ends with its separator.
TEST(OuvreCodegeog, OpensTheTableOfTheDirectory) {
  namespace fs = std::filesystem;
  const fs::path repertoire =
      fs::temp_directory_path() / ("korvane_code_geo_" + std::to_string(std::random_device{}()));
  fs::create_directories(repertoire);
  {
    const std::vector<unsigned char> octets = table_75001();
    std::ofstream f(repertoire / "codegeog.tab", std::ios::binary);
    f.write(reinterpret_cast<const char*>(octets.data()),
            static_cast<std::streamsize>(octets.size()));
  }
  const std::string avec_separateur = repertoire.string() + separateur_repertoire();

  std::unique_ptr<FichierBinaire> table = ouvre_codegeog(avec_separateur);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(geo(*table, "75001"), "75001");
  table.reset();

  EXPECT_EQ(ouvre_codegeog(repertoire.string()), nullptr);
  EXPECT_EQ(ouvre_codegeog(avec_separateur + "absent" + separateur_repertoire()), nullptr);
  fs::remove_all(repertoire);
}

}  // namespace
}  // namespace korvane

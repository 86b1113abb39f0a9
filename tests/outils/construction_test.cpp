// The bytes that `build` writes, at the positions the grouping reads them.
#include <gtest/gtest.h>

#include "outil_tables_test.h"

namespace korvane::test {
namespace {

// The 32-byte header and four 32-byte descriptors put the first record at 32 + 4 * 32 = 160. A
// record is a 2-byte key then a 2-byte value, high byte first, so 05 -> 258 gives 0, 5, 1, 2.
// Three records take 12 bytes, hence section 2 at 172.
TEST(ConstructionTransstd, DescripteursEtEnregistrementsBigEndian) {
  const Octets o = construit_texte(R"(table transstd
section 1 mpp
01 -> 1
05 -> 258
99 -> 65535
section 2 mpa
04 -> 2
section ik          # by name
050 -> 5
section 4 complementaires
)");
  ASSERT_EQ(o.size(), 160u + 20u);
  EXPECT_EQ(tranche(o, 0, 32), Octets(32, 0)) << "nothing in the header";
  EXPECT_EQ(descripteur(o, 1), (Desc{4, 12, 160}));
  EXPECT_EQ(descripteur(o, 2), (Desc{4, 4, 172}));
  EXPECT_EQ(descripteur(o, 3), (Desc{4, 4, 176}));
  // A section without records still gets a descriptor: length 0, starting where its first record
  // would have gone.
  EXPECT_EQ(descripteur(o, 4), (Desc{4, 0, 180}));
  // Descriptor 1 spans bytes 32 to 63. With 32 to 51 and 61 to 63 left at zero, its three fields
  // fit in the nine bytes 52 to 60.
  EXPECT_EQ(tranche(o, 32, 20), Octets(20, 0)) << "unread descriptor bytes";
  EXPECT_EQ(tranche(o, 61, 3), Octets(3, 0));
  EXPECT_EQ(tranche(o, 160, 12), (Octets{0, 1, 0, 1, 0, 5, 1, 2, 0, 99, 0xff, 0xff}));
  EXPECT_EQ(tranche(o, 172, 4), (Octets{0, 4, 0, 2}));
  EXPECT_EQ(tranche(o, 176, 4), (Octets{0, 50, 0, 5})) << "the IK code 050 is the key 50";
}

// The three codes merge into one 4-byte key, three decimal digits each: 5 1 3 gives 5 * 1000000 +
// 1 * 1000 + 3 = 5001003. With the 2-byte GHPC a record takes 6 bytes. A key after = skips the
// merge, which is how 1000000000, one above 999 999 999, can be written.
TEST(ConstructionHadghpec, VersionCleCombineeEtGhpc) {
  const Octets o = construit_texte(R"(table hadghpec
version "07"
1 1 1 -> 0011
5 1 3 -> 0503
999 999 999 -> 65535
=1000000000 -> 0999
)");
  ASSERT_EQ(o.size(), 64u + 24u);
  EXPECT_EQ(o[8], '0');
  EXPECT_EQ(o[9], '7');
  EXPECT_EQ(descripteur(o, 1), (Desc{6, 24, 64}));
  EXPECT_EQ(be32(o, 64), 1001001u);
  EXPECT_EQ(be16(o, 68), 11u);
  EXPECT_EQ(tranche(o, 70, 6), (Octets{0x00, 0x4c, 0x4f, 0x2b, 0x01, 0xf7}));  // 5001003, 503
  EXPECT_EQ(be32(o, 76), 999999999u);
  EXPECT_EQ(be16(o, 80), 65535u);
  EXPECT_EQ(be32(o, 82), 1000000000u);
  EXPECT_EQ(be16(o, 86), 999u);
}

// The doubled backslashes hand the escapes over as text, so the C string itself contains no NUL
// that would end it early. Without records the file stops after its one descriptor, at 32 + 32 =
// 64.
TEST(ConstructionHadghpec, VersionAvecOctetQuelconque) {
  const Octets o = construit_texte("table hadghpec\nversion \"\\x00\\\"\"\n");
  ASSERT_EQ(o.size(), 64u);
  EXPECT_EQ(o[8], 0);
  EXPECT_EQ(o[9], '"');
  EXPECT_EQ(descripteur(o, 1), (Desc{6, 0, 64}));
}

TEST(ConstructionTransint, JoursEtSeuilsEnCentiemesExacts) {
  // 0.07, 1.15 and 0.29 are the values a conversion through a double gets wrong.
  const Octets o = construit_texte(R"(table transint
section 1 intervalles
1 31 -> 1
31 31.5 -> 2
31.5 100000 -> 3
section 2 seuils
0 0.07 -> 1
0.07 1,15 -> 2
1.15 655.35 -> 3
655.35 42949672.95 -> 4
)");
  // A record is a 2-byte low bound, a 4-byte high bound and a 2-byte value, with both bounds in
  // hundredths. The widths set the limits: a low bound reaches 655.35 (65535), a high one
  // 42949672.95 (4294967295).
  ASSERT_EQ(o.size(), 96u + 7 * 8u);
  EXPECT_EQ(descripteur(o, 1), (Desc{8, 24, 96}));
  EXPECT_EQ(descripteur(o, 2), (Desc{8, 32, 120}));
  EXPECT_EQ(tranche(o, 96, 8), (Octets{0, 100, 0, 0, 0x0c, 0x1c, 0, 1}));  // 100, 3100, 1
  EXPECT_EQ(be16(o, 104), 3100u);
  EXPECT_EQ(be32(o, 106), 3150u);
  EXPECT_EQ(be32(o, 114), 10000000u);
  EXPECT_EQ(be16(o, 118), 3u);
  EXPECT_EQ(be32(o, 122), 7u);
  EXPECT_EQ(be16(o, 128), 7u);
  EXPECT_EQ(be32(o, 130), 115u);
  EXPECT_EQ(be32(o, 138), 65535u);
  EXPECT_EQ(be16(o, 144), 65535u);
  EXPECT_EQ(be32(o, 146), 4294967295u);
  EXPECT_EQ(be16(o, 150), 4u);
}

// A record is the coefficient alone, a signed 32-bit count of ten-thousandths. The number before
// the arrow is not stored: it is the place of the record in its section. 1.23450 is accepted with
// five decimals because the last one is zero.
TEST(ConstructionReffghad, CoefficientsSignesEnDixMilliemes) {
  const Octets o = construit_texte(R"(table reffghad
section 1 mpp
1 -> 1.25
2 -> 1.15
3 -> 0.29
4 -> 0,0001
section 2 mpa
1 -> -0.5
2 -> 214748.3647
3 -> -214748.3648
4 -> 1.23450
section 4 ponderation
1 -> 1
)");
  ASSERT_EQ(o.size(), 192u + 9 * 4u);
  EXPECT_EQ(descripteur(o, 1), (Desc{4, 16, 192}));
  EXPECT_EQ(descripteur(o, 2), (Desc{4, 16, 208}));
  EXPECT_EQ(descripteur(o, 3), (Desc{4, 0, 224}));
  EXPECT_EQ(descripteur(o, 4), (Desc{4, 4, 224}));
  EXPECT_EQ(descripteur(o, 5), (Desc{4, 0, 228}));
  EXPECT_EQ(be32(o, 192), 12500u);
  EXPECT_EQ(be32(o, 196), 11500u);
  EXPECT_EQ(be32(o, 200), 2900u);
  EXPECT_EQ(be32(o, 204), 1u);
  EXPECT_EQ(tranche(o, 208, 4), (Octets{0xff, 0xff, 0xec, 0x78}));  // -5000
  EXPECT_EQ(be32(o, 212), 0x7fffffffu);
  EXPECT_EQ(be32(o, 216), 0x80000000u);
  EXPECT_EQ(be32(o, 220), 12345u);
  EXPECT_EQ(be32(o, 224), 10000u);
}

// The common length sets the spacing of the records, while long_enreg on a `descripteur` line
// changes only the number written in the descriptor. Section 1 therefore states 4, yet its two
// records take 2 * 8 = 16 bytes and section 5 starts at 192 + 16 = 208.
TEST(ConstructionReffghad, LongueurCommuneEtCinquiemeDescripteur) {
  const Octets o = construit_texte(R"(table reffghad
long_enreg 8
section 1 mpp
descripteur long_enreg=4
1 -> 1.2
2 -> 1.3
section 5
1 -> 2
)");
  ASSERT_EQ(o.size(), 192u + 24u);
  EXPECT_EQ(descripteur(o, 1), (Desc{4, 16, 192}));
  for (std::size_t k = 2; k <= 4; ++k) EXPECT_EQ(descripteur(o, k), (Desc{8, 0, 208})) << k;
  EXPECT_EQ(descripteur(o, 5), (Desc{8, 8, 208}));
  EXPECT_EQ(be32(o, 192), 12000u);
  EXPECT_EQ(be32(o, 196), 0u) << "padding after the coefficient";
  EXPECT_EQ(be32(o, 200), 13000u) << "the second record is 8 bytes further";
  EXPECT_EQ(be32(o, 204), 0u);
  EXPECT_EQ(be32(o, 208), 20000u);
}

TEST(ConstructionDiagctrl, IndexDesCategoriesEtCles) {
  const Octets o = construit_texte(R"(table diagctrl
C50: + - 0
A00 A001
Z99: 9
b20: 1
A00_1 C50++9
)");
  const std::size_t d = 64;
  ASSERT_EQ(o.size(), d + 5200 + 2 * 9u);
  EXPECT_EQ(descripteur(o, 1), (Desc{2, 5200 + 18, 64}));
  // The index has 26 * 100 entries, numbered by letter then two digits: C50 is 2 * 100 + 50 = 250.
  // An entry counts the keys up to and including its own category, so the previous entry tells
  // where the category starts: C50 owns keys 4 to 7.
  auto entree = [&](std::size_t c) { return be16(o, d + 2 * c); };
  EXPECT_EQ(entree(0), 3u) << "A00 holds A00, A001 and A00_1";
  EXPECT_EQ(entree(1), 3u);
  EXPECT_EQ(entree(119), 3u);
  EXPECT_EQ(entree(120), 4u) << "B20, from the lower-case b20";
  EXPECT_EQ(entree(249), 4u);
  EXPECT_EQ(entree(250), 8u) << "C50";
  EXPECT_EQ(entree(2598), 8u);
  EXPECT_EQ(entree(2599), 9u) << "Z99 closes the index";
  // The three places of an extension weigh 132, 11 and 1: ++9 is 11 * 132 + 11 * 11 + 10 = 1583,
  // and _1, whose first place is blank, is 2 * 11 = 22. In the list after a colon, - stands for
  // the bare code, key 0.
  std::vector<unsigned> cles;
  for (std::size_t j = 0; j < 9; ++j) cles.push_back(be16(o, d + 5200 + 2 * j));
  // Category after category, each in the order written: blank 0, digit d+1, '+' 11.
  EXPECT_EQ(cles, (std::vector<unsigned>{0, 264, 22, 264, 1452, 0, 132, 1583, 1320}));
}

TEST(ConstructionCodegeog, IndexSigneEtCodesEncodes) {
  const Octets o = construit_texte(R"(table codegeog
75001 -> 75101
99999 -> 9jcaa
2B200 -> 2B200
750/02 -> =300000
2A004 -> 2A004
00001 -> 00000
97400 -> 974A1
)");
  // The index starts at byte 62 with 1021 entries of 2 bytes, so the records start at 62 + 2042 =
  // 2104. They come out by prefix number, whatever the order of the lines.
  ASSERT_EQ(o.size(), 2104u + 7 * 4u);
  EXPECT_EQ(tranche(o, 0, 62), Octets(62, 0));
  // Entry p counts the records of the prefixes before p, so prefix p owns records entree(p) to
  // entree(p + 1) - 1: 750 owns 3 and 4. The diagctrl index differs, its entries include their own
  // category. Entry 1020 closes the last prefix, 999.
  auto entree = [&](std::size_t p) { return be16(o, 62 + 2 * p); };
  EXPECT_EQ(entree(0), 0u);
  EXPECT_EQ(entree(1), 1u) << "prefix 000";
  EXPECT_EQ(entree(300), 1u) << "2A0 is prefix number 300";
  EXPECT_EQ(entree(301), 2u);
  EXPECT_EQ(entree(312), 2u) << "2B2 is prefix number 312";
  EXPECT_EQ(entree(313), 3u);
  // 2A0 to 2B9 occupy numbers 300 to 319, which shifts the later prefixes by 20.
  EXPECT_EQ(entree(770), 3u) << "750 is prefix number 770";
  EXPECT_EQ(entree(771), 5u);
  EXPECT_EQ(entree(994), 5u) << "974 is prefix number 994";
  EXPECT_EQ(entree(995), 6u);
  EXPECT_EQ(entree(1019), 6u);
  EXPECT_EQ(entree(1020), 7u);
  const std::size_t r = 2104;
  // The first byte is the suffix and the other three are the encoded code. Its places weigh 25289,
  // 1331, 121, 11 and 1: 75101 is 7 * 25289 + 5 * 1331 + 121 + 1 = 183800, or 0x02cdf8.
  EXPECT_EQ(tranche(o, r, 4), (Octets{1, 0, 0, 0}));
  EXPECT_EQ(tranche(o, r + 4, 4), (Octets{4, 0x00, 0xf9, 0x94})) << "2A004: 2*25289 + 10*1331 + 4";
  EXPECT_EQ(tranche(o, r + 8, 4), (Octets{0, 0x00, 0xff, 0xb5})) << "2B200";
  EXPECT_EQ(tranche(o, r + 12, 4), (Octets{1, 0x02, 0xcd, 0xf8})) << "75101";
  EXPECT_EQ(tranche(o, r + 16, 4), (Octets{2, 0x04, 0x93, 0xe0})) << "raw 300000";
  EXPECT_EQ(tranche(o, r + 20, 4), (Octets{0, 0x03, 0x9f, 0xc9})) << "974A1";
  EXPECT_EQ(tranche(o, r + 24, 4), (Octets{99, 0x03, 0xdb, 0xd9})) << "9JCAA, the highest code";
}

TEST(ConstructionCodegeog, ExempleDeDecodage) {
  // Digits 2, 4, 1, 4, 6 in the mixed radix.
  const Octets o = construit_texte("table codegeog\n00000 -> 24146\n");
  // 2 * 25289 + 4 * 1331 + 121 + 4 * 11 + 6 = 56073, which is 0xdb09.
  EXPECT_EQ(tranche(o, 2104, 4), (Octets{0, 0x00, 0xdb, 0x09}));
}

// --- explicit values ---------------------------------------------------------

TEST(ValeursExplicites, DescripteurDeplaceLaSectionEtLesSuivantesLaSuivent) {
  const Octets o = construit_texte(R"(table transstd
section 1
descripteur long_enreg=0 long_section=10 debut_section=0x200
01 -> 1
section 2
02 -> 2
section 3
descripteur long_section=4294967295
section 4
descripteur debut_section=170
)");
  EXPECT_EQ(descripteur(o, 1), (Desc{0, 10, 0x200}));
  // The position follows from the 4 bytes really written, 0x200 + 4, and not from the stated
  // length of 10, which would give 0x20a.
  EXPECT_EQ(descripteur(o, 2), (Desc{4, 4, 0x204})) << "placed after the moved section";
  EXPECT_EQ(descripteur(o, 3), (Desc{4, 0xffffffffu, 0x208}));
  EXPECT_EQ(descripteur(o, 4), (Desc{4, 0, 170}));
  // The stated length of section 3 adds no bytes, and section 4 goes back to 170 without a record
  // to put there. The file ends with the record of section 2.
  ASSERT_EQ(o.size(), 0x208u);
  EXPECT_EQ(tranche(o, 0x200, 8), (Octets{0, 1, 0, 1, 0, 2, 0, 2}));
  EXPECT_EQ(tranche(o, 160, 0x200 - 160), Octets(0x200 - 160, 0));
}

TEST(ValeursExplicites, BrutOrdreLibreOctetsEtLongueur) {
  struct Cas {
    const char* nom;
    // `taille` is the size of the whole file, whereas `attendu` covers just the bytes from
    // `position` on.
    const char* source;
    std::size_t taille;
    std::size_t position;
    Octets attendu;
  };
  // In "octets", the second line overwrites what the first one wrote: 41 42 01 ff becomes 41 7a 01
  // ff. 0xa0 is 160, one past the end, so "octets allonge" grows the file to 161. A cut may fall
  // inside a record: 163 keeps three bytes of 0, 1, 1, 2.
  const Cas cas[] = {
      {"brut", "table transstd\nsection 1\nbrut 00 07 ffff\n", 164, 160, {0, 7, 0xff, 0xff}},
      {"ordre libre",
       "table transstd\nordre libre\nsection 1\n05 -> 1\n02 -> 2\n02 -> 3\n",
       172,
       160,
       {0, 5, 0, 1, 0, 2, 0, 2, 0, 2, 0, 3}},
      {"octets",
       "table transstd\noctets 0 \"AB\\x01\" ff\noctets 1 7a\n",
       160,
       0,
       {'A', 'z', 1, 0xff, 0}},
      {"octets allonge", "table transstd\noctets 0xa0 01\n", 161, 160, {1}},
      {"tronque", "table transstd\nsection 1\n01 -> 1\ntronque 20\n", 20, 0, Octets(20, 0)},
      {"tronque dans un enregistrement",
       "table transstd\nsection 1\n01 -> 258\ntronque 163\n",
       163,
       160,
       {0, 1, 1}},
      {"complete", "table transstd\ncomplete 170\n", 170, 160, Octets(10, 0)},
      {"tronque à zéro", "table hadghpec\nversion \"11\"\ntronque 0\n", 0, 0, {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const Octets o = construit_texte(c.source);
    ASSERT_EQ(o.size(), c.taille);
    EXPECT_EQ(tranche(o, c.position, c.attendu.size()), c.attendu);
  }
}

TEST(ValeursExplicites, TronqueCoupeUneSectionLointaineSansLaConstruire) {
  const Octets o = construit_texte(R"(table transstd
section 1
descripteur debut_section=4000000000
01 -> 1
tronque 100
)");
  ASSERT_EQ(o.size(), 100u);
  // A length of 100 keeps descriptors 1 and 2 whole (bytes 32 to 95), so both can be read back.
  // They describe the uncut layout: section 2 follows the 4-byte record at 4000000000.
  EXPECT_EQ(descripteur(o, 1), (Desc{4, 4, 4000000000u}));
  EXPECT_EQ(descripteur(o, 2).debut_section, 4000000004u);
}

TEST(ValeursExplicites, IndexDecroissants) {
  const Octets d = construit_texte("table diagctrl\nA00: 0 1 2\nA01: 5\nindex A01 1\n");
  // A stated entry replaces one value and leaves the counting alone: A00 has 3 keys and A01 has 1,
  // so the entries after A01 stay at 4.
  EXPECT_EQ(be16(d, 64), 3u);
  EXPECT_EQ(be16(d, 66), 1u) << "the stated entry";
  EXPECT_EQ(be16(d, 68), 4u) << "the next ones as computed";
  EXPECT_EQ(be16(d, 64 + 2 * 2599), 4u);

  const Octets g = construit_texte(R"(table codegeog
75001 -> 75101
75101 -> 75201
index 750 3
index fin -1
index 000 0x7fff
)");
  // Without the `index` line this entry would be 0, as no record precedes prefix 750. `fin` names
  // the closing entry, number 1020.
  EXPECT_EQ(be16(g, 62 + 2 * 770), 3u);
  EXPECT_EQ(be16(g, 62 + 2 * 771), 1u);
  EXPECT_EQ(be16(g, 62 + 2 * 1020), 0xffffu) << "-1 stored as a signed 16-bit number";
  EXPECT_EQ(be16(g, 62), 0x7fffu);
}

TEST(ValeursExplicites, SectionsSurLesMemesOctets) {
  // Two sections over the same bytes build when the bytes agree, and fail
  // naming both lines when they do not.
  const Octets o = construit_texte(R"(table transint
section 1
descripteur debut_section=200
1 31 -> 1
section 2
descripteur debut_section=200
1 31 -> 1
)");
  // The shared record is counted once: 200 + 8 = 208.
  EXPECT_EQ(o.size(), 208u);

  const auto erreurs = erreurs_de(R"(table transint
section 1
descripteur debut_section=200
1 31 -> 1
section 2
descripteur debut_section=200
1 31 -> 2
)");
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_EQ(erreurs[0].ligne, 7);
  EXPECT_NE(erreurs[0].message.find("ligne 4"), std::string::npos) << erreurs[0].message;
}

TEST(ValeursExplicites, SectionSurLesDescripteurs) {
  // A section at offset 48 overlays the fields of its own descriptor: its
  // record must be those very bytes.
  const auto erreurs = erreurs_de(R"(table hadghpec
version "11"
descripteur debut_section=48
1 1 1 -> 1
)");
  // The 6-byte record would cover bytes 48 to 53, and the descriptor fields start at 52. Moving
  // the section changes the descriptor too, so the clash shows up only once both are known.
  ASSERT_FALSE(erreurs.empty());
  EXPECT_NE(erreurs[0].message.find("descripteur"), std::string::npos) << erreurs[0].message;
}

}  // namespace
}  // namespace korvane::test

// `dump`: the text it writes for a table, and the promise that this text
// builds back to the very same bytes, whatever the file.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "outil_tables_test.h"
#include "vidage.h"

namespace korvane::test {
namespace {

namespace ot = outil_tables;

// The dump of `octets` read as `genre`, without its first comment line (it
// names the tool's version).
std::string corps_du_vidage(ot::Genre genre, const Octets& octets) {
  // `t.tab` is only the name given to `vide`; the bytes come from `octets` and nothing is read
  // from disk here.
  const std::string texte = ot::vide(genre, octets, "t.tab").texte;
  // If the text had no line end, find would return npos, and npos + 1 wraps to 0: the whole text
  // would be kept and the comparison would show it.
  return texte.substr(texte.find('\n') + 1);
}

// Dump, then build the dump: the same bytes, checked here independently of the
// check `vide` makes itself.
void verifie_aller_retour(ot::Genre genre, const Octets& octets) {
  // `fidele` is the verdict of `vide` on its own text. It is not fatal, so that when it is false
  // the steps below still show where the text and the bytes part.
  const auto v = ot::vide(genre, octets, "t.tab");
  EXPECT_TRUE(v.fidele);
  const auto lecture = ot::lit_source(v.texte);
  // The fatal assertions leave this helper, not the calling test, whose loop goes on to its next
  // file. The elements [0] are read only on failure, when the list is not empty.
  ASSERT_TRUE(lecture.erreurs.empty())
      << lecture.erreurs[0].ligne << ": " << lecture.erreurs[0].message << "\n"
      << v.texte;
  const auto c = ot::construit(lecture.table);
  ASSERT_TRUE(c.erreurs.empty()) << c.erreurs[0].message << "\n" << v.texte;
  ASSERT_EQ(c.octets.size(), octets.size()) << v.texte;
  // Compared inside EXPECT_TRUE so that a failure prints the dump and not two long lists of bytes.
  EXPECT_TRUE(c.octets == octets) << v.texte;
}

// The sources are deliberately not written as the dump writes them, and the expected text shows
// the single form they come back in: 50 becomes 050, 503 becomes 0503, 1.25 becomes 1.2500,
// categories and postal codes are sorted, and sections the source leaves out still get their
// heading.
TEST(Vidage, TexteLisibleDUneTableNormale) {
  // The dump of a normal build lists the records in readable form and states
  // nothing else: no descriptor, index, raw bytes or length.
  struct Cas {
    ot::Genre genre;
    const char* source;
    const char* vidage;
  };
  const Cas cas[] = {
      {ot::Genre::transstd, "table transstd\nsection 1\n1 -> 1\nsection ik\n50 -> 5\n",
       "table transstd\n\nsection 1 mpp\n# code RPSS -> code transcodé\n01 -> 1\n\n"
       "section 2 mpa\n\nsection 3 ik\n# code RPSS -> code transcodé (IK)\n050 -> 5\n\n"
       "section 4 complementaires\n"},
      {ot::Genre::hadghpec, "table hadghpec\nversion \"07\"\n5 1 3 -> 503\n=1000000000 -> 1\n",
       "table hadghpec\nversion \"07\"\n\n# MPP MPA IK -> GHPC\n005 001 003 -> 0503\n"
       "=1000000000 -> 0001\n"},
      {ot::Genre::transint,
       "table transint\nsection 1\n1 31 -> 1\n31 31.5 -> 2\n31.5 100000 -> 3\n"
       "section 2\n0 0.07 -> 1\n0.07 600 -> 2\n",
       "table transint\n\nsection 1 intervalles\n"
       "# premier jour, jour d'arrêt (exclu) -> indice de pondération\n"
       "1 31 -> 1\n31 31.5 -> 2\n31.5 100000 -> 3\n\nsection 2 seuils\n"
       "# seuil bas (inclus), seuil haut (exclu) -> zone\n0.00 0.07 -> 1\n0.07 600.00 -> 2\n"},
      {ot::Genre::reffghad, "table reffghad\nsection 1\n1 -> 1.25\n2 -> -0.5\nsection 4\n1 -> 1\n",
       "table reffghad\n\nsection 1 mpp\n# numéro -> coefficient\n1 -> 1.2500\n2 -> -0.5000\n\n"
       "section 2 mpa\n\nsection 3 ik\n\nsection 4 ponderation\n# numéro -> coefficient\n"
       "1 -> 1.0000\n\nsection 5 reserve\n"},
      {ot::Genre::diagctrl, "table diagctrl\nZ99: 9\nC50+ C50 A00_1 C50++9\n",
       "table diagctrl\n\n# catégorie: extensions (- : la catégorie seule, _ : un blanc)\n"
       "A00: _1\nC50: + - ++9\nZ99: 9\n"},
      {ot::Genre::codegeog, "table codegeog\n75001 -> 75101\n2A004 -> 2A004\n750/200 -> =300000\n",
       "table codegeog\n\n# code postal -> code géographique\n2A004 -> 2A004\n75001 -> 75101\n"
       "750/200 -> =300000\n"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.source);
    // Equality on the whole text, since an extra `descripteur` or `octets` line would be as wrong
    // here as a missing record.
    EXPECT_EQ(corps_du_vidage(c.genre, construit_texte(c.source)), c.vidage);
  }
}

TEST(Vidage, ValeursExplicitesDUneTableMalFormee) {
  // What a normal build would not give comes back as explicit statements.
  struct Cas {
    ot::Genre genre;
    const char* source;
    std::vector<const char*> lignes;  // lines the dump must hold
  };
  // Two of the expected lines need working out. In transstd, data starts at 160 and section 3
  // holds one 4-byte record, so section 4 starts at 164, which the dump must state because the
  // spoiled descriptor no longer leads there. In hadghpec cut at 66 bytes, two bytes of the record
  // remain: the key 1001001 is 000F4629 in hexadecimal, 00 0F is kept, and with zeros for the rest
  // 000F0000 reads as 983040, hence 000 983 040.
  const Cas cas[] = {
      {ot::Genre::transstd,
       "table transstd\nsection 3\ndescripteur long_enreg=0 long_section=10\n10 -> 1\n",
       {"descripteur long_enreg=0 long_section=10\n",
        "section 4 complementaires\n"
        "descripteur debut_section=164\n",
        "octets 161 0a 00 01  # ...\n"}},
      {ot::Genre::hadghpec,
       "table hadghpec\nversion \"11\"\nordre libre\n3 1 1 -> 1\n1 1 1 -> 2\n",
       {"ordre libre", "003 001 001 -> 0001\n001 001 001 -> 0002\n"}},
      {ot::Genre::hadghpec,
       "table hadghpec\nversion \"11\"\noctets 0 \"GHPC\"\n",
       {"octets 0 47 48 50 43  # GHPC\n"}},
      {ot::Genre::hadghpec,
       "table hadghpec\nversion \"11\"\n1 1 1 -> 1\ntronque 66\n",
       {"000 983 040 -> 0000\n", "tronque 66"}},
      {ot::Genre::transstd,
       "table transstd\ncomplete 200\noctets 199 01\n",
       {"complete 200", "octets 199 01"}},
      {ot::Genre::diagctrl,
       "table diagctrl\nA00: 0 1 2\nA01: 5\nindex A01 1\n",
       {"A00: 0 1 2\n", "index A01 1\n"}},
      {ot::Genre::codegeog,
       "table codegeog\n75001 -> 75101\n75101 -> 75201\nindex 750 3\n",
       {"index 750 3"}},
      {ot::Genre::reffghad,
       "table reffghad\nlong_enreg 8\nsection 1\n1 -> 1\n",
       {"long_enreg 8\n"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.source);
    const Octets octets = construit_texte(c.source);
    const std::string texte = ot::vide(c.genre, octets, "t.tab").texte;
    // Each line is searched for on its own, so neither the order nor the rest of the text is
    // checked here; the round trip below covers what these lines do not.
    for (const char* ligne : c.lignes) EXPECT_NE(texte.find(ligne), std::string::npos) << texte;
    verifie_aller_retour(c.genre, octets);
  }
}

TEST(Vidage, AllerRetourDesTablesConstruites) {
  // These cases have no expected text, only bytes to recover. Several descriptors contradict the
  // content, and some reach the 32-bit limit: a length of 4294967290 after a start of 64 would
  // wrap to 58 if added in 32 bits.
  const std::pair<ot::Genre, const char*> sources[] = {
      {ot::Genre::transstd, R"(table transstd
section 1 mpp
01 -> 1
02 -> 2
section 3 ik
descripteur long_enreg=0
010 -> 10
section 4
descripteur long_enreg=4 long_section=40
01 -> 1
)"},
      {ot::Genre::transint, R"(table transint
section 1 intervalles
descripteur long_section=10
1 31 -> 1
31 100000 -> 2
section 2 seuils
descripteur long_enreg=3 debut_section=0x1000
0 600 -> 1
)"},
      {ot::Genre::reffghad, R"(table reffghad
long_enreg 8
section 1 mpp
descripteur long_enreg=4
1 -> 1.2
2 -> 1.3
section 5 reserve
descripteur long_enreg=2
)"},
      {ot::Genre::reffghad, R"(table reffghad
section 1
1 -> 1
section 5
descripteur long_enreg=0
)"},
      {ot::Genre::hadghpec, R"(table hadghpec
version "\x00\xff"
ordre libre
descripteur long_section=600000
1 1 1 -> 0101
=1000000000 -> 0999
1 1 1 -> 0101
)"},
      {ot::Genre::hadghpec,
       "table hadghpec\nversion \"11\"\ndescripteur long_section=4294967290\n"
       "1 1 1 -> 1\n"},
      {ot::Genre::hadghpec,
       "table hadghpec\nversion \"11\"\ndescripteur debut_section=4000000000\n"
       "1 1 1 -> 1\ntronque 64\n"},
      {ot::Genre::diagctrl,
       "table diagctrl\ndescripteur debut_section=100\nA00: 0 1\nB00 C99+9\n"
       "index Z99 60000\n"},
      {ot::Genre::diagctrl, "table diagctrl\nA00: =1600 =65535 0\nindex A00 0\nindex B00 2\n"},
      {ot::Genre::diagctrl, "table diagctrl\nA00: 1\ntronque 40\n"},
      {ot::Genre::codegeog, R"(table codegeog
ordre libre
75001 -> 75101
75001 -> 75102
750/255 -> =16777215
index 000 5
index 2A0 -32768
index fin 32767
complete 2200
)"},
      {ot::Genre::codegeog, "table codegeog\noctets 0 \"entete de 62 octets\"\n"},
  };
  for (const auto& [genre, source] : sources) {
    SCOPED_TRACE(source);
    verifie_aller_retour(genre, construit_texte(source));
  }
}

TEST(Vidage, AllerRetourDeFichiersQuelconques) {
  // Bytes of every sort: lengths around the header, the descriptors and the
  // indexes; random descriptors and index entries; random content.
  std::mt19937 alea(20070101);
  // Holds the generator by reference, so these draws and the direct ones below advance one
  // sequence.
  auto octet = [&] { return static_cast<std::uint8_t>(alea() & 0xFF); };
  const std::size_t tailles[] = {0,   1,   9,   31,  32,   63,   64,   95,
                                 160, 191, 192, 300, 2104, 2110, 5264, 5400};
  for (const ot::Genre genre : ot::TOUS_LES_GENRES) {
    for (const std::size_t taille : tailles) {
      // Even turns are shaped below when the file is long enough; odd turns stay pure noise.
      for (int essai = 0; essai < 6; ++essai) {
        Octets o(taille);
        for (auto& v : o) v = octet();
        // codegeog is left out because it has an index of prefixes at this place, filled further
        // down, and not descriptors.
        if (essai % 2 == 0 && genre != ot::Genre::codegeog) {
          // Plausible descriptors: small lengths, starts inside the file or near it.
          for (std::size_t k = 1; 32 * k + 29 <= taille && k <= 5; ++k) {
            const std::size_t b = 32 * k;
            o[b + 20] = std::array<std::uint8_t, 6>{0, 1, 4, 6, 8, 255}[alea() % 6];
            const std::uint32_t ls =
                std::array<std::uint32_t, 5>{0, 10, 40, 0x7fffffffu, 0xfffffff0u}[alea() % 5];
            const std::uint32_t deb = static_cast<std::uint32_t>(alea() % (taille + 40));
            for (int i = 0; i < 4; ++i) {
              o[b + 21 + i] = static_cast<std::uint8_t>(ls >> (24 - 8 * i));
              o[b + 25 + i] = static_cast<std::uint8_t>(deb >> (24 - 8 * i));
            }
          }
        }
        // 2104 is 62 bytes of header plus 1021 entries of 2 bytes; a shorter file could not hold
        // the last entry, at bytes 2102 and 2103.
        if (essai % 2 == 0 && genre == ot::Genre::codegeog && taille >= 2104) {
          // A mostly ascending index with a few decreases and negative entries.
          for (std::size_t p = 0; p < 1021; ++p) {
            // The base climbs from 0 to 5 in steps of 200 entries, and about one entry in seven
            // drops by 3. Values thus run from -3 to 5, and -3 is stored as FF FD, a signed 16-bit
            // number in big-endian order.
            const int v = static_cast<int>(p / 200) + (alea() % 7 == 0 ? -3 : 0);
            o[62 + 2 * p] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
            o[63 + 2 * p] = static_cast<std::uint8_t>(v & 0xFF);
          }
        }
        // Names the failing file. Its bytes depend on the earlier draws too, so to get them again
        // the loops must run from the start, which the fixed seed makes repeatable.
        SCOPED_TRACE(std::string(ot::nom_genre(genre)) + " " + std::to_string(taille) + " " +
                     std::to_string(essai));
        verifie_aller_retour(genre, o);
      }
    }
  }
}

TEST(Vidage, NombreDEnregistrementsBorneParLeFichier) {
  // A section of 2^31 - 1 one-byte records in a 200-byte file: the dump lists
  // what lies in the file, not two billion records.
  Octets o = construit_texte(
      "table hadghpec\nversion \"11\"\ndescripteur long_enreg=1 "
      "long_section=0x7fffffff\n1 1 1 -> 1\ncomplete 200\n");
  ASSERT_EQ(o.size(), 200u);
  const std::string texte = ot::vide(ot::Genre::hadghpec, o, "t.tab").texte;
  std::size_t enregistrements = 0;
  for (std::size_t debut = 0; debut < texte.size();) {
    const std::size_t fin = texte.find('\n', debut);
    const std::string ligne = texte.substr(debut, fin - debut);
    // The heading comment of the records also contains an arrow (MPP MPA IK -> GHPC), so lines
    // starting with # must be left out of the count.
    if (!ligne.starts_with("#") && ligne.find(" -> ") != std::string::npos) ++enregistrements;
    // A last line without a line end gives npos; jumping to the end of the text stops the loop,
    // where npos + 1 would wrap to 0 and start it again.
    debut = fin == std::string::npos ? texte.size() : fin + 1;
  }
  // 136 / 6 gives 22 whole records (132 bytes) and 4 bytes left for the 23rd. The record length of
  // 1 in the descriptor does not set the step of the dump.
  EXPECT_EQ(enregistrements, 23u)
      << "136 bytes from offset 64, in 6-byte records, the last one cut";
  verifie_aller_retour(ot::Genre::hadghpec, o);
}

}  // namespace
}  // namespace korvane::test

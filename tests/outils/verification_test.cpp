// `verifie`: what it finds in a set of tables, built from small sources with
// the tool's own builder. Each case spoils one table of a sound set and
// expects exactly one finding, in the right file and place.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "outil_tables_test.h"
#include "verification.h"

namespace korvane::test {
namespace {

namespace ot = outil_tables;
using ot::Genre;

using Sources = std::map<Genre, std::string>;

// A sound set: every code has its coefficient, the products run from 0.72 to
// 1.32, inside the thresholds 0 to 600.
Sources sources_saines() {
  // The six sources depend on each other. The codes that transstd yields (1 and 2 for MPP, 1 and 2
  // for MPA, 1 to 3 for IK) each need a record of that number in the matching section of reffghad,
  // and the weighting indexes 1 and 2 of transint need records 1 and 2 of its section 4. The upper
  // product 1.32 is 1.2 (MPP 2) x 1.1 (IK 1) x 1.0 (weighting 1), with a neutral MPA. Changing one
  // source can therefore bring a finding in another file.
  return {
      {Genre::transstd,
       "table transstd\nsection 1 mpp\n01 -> 1\n02 -> 2\nsection 2 mpa\n01 -> 1\n02 -> 2\n"
       "section 3 ik\n010 -> 1\n020 -> 2\n030 -> 3\nsection 4 complementaires\n01 -> 1\n"},
      {Genre::hadghpec,
       "table hadghpec\nversion \"11\"\n1 1 1 -> 0001\n1 1 2 -> 0002\n1 2 1 -> 0003\n"
       "2 1 2 -> 0004\n"},
      {Genre::transint,
       "table transint\nsection 1 intervalles\n1 31 -> 1\n31 100000 -> 2\n"
       "section 2 seuils\n0 1.00 -> 1\n1.00 1.50 -> 2\n1.50 600 -> 3\n"},
      {Genre::reffghad,
       "table reffghad\nsection 1 mpp\n1 -> 1.0\n2 -> 1.2\nsection 2 mpa\n1 -> 1.0\n2 -> 0.9\n"
       "section 3 ik\n1 -> 1.1\n2 -> 1.0\n3 -> 0.9\nsection 4 ponderation\n1 -> 1.0\n2 -> 0.8\n"
       "section 5 reserve\n"},
      {Genre::diagctrl, "table diagctrl\nC50: - 0 1\nZ99: 1 8\n"},
      {Genre::codegeog, "table codegeog\n75001 -> 75101\n2A004 -> 2A004\n"},
  };
}

// Builds the given sources and checks them together. A genre missing from the map keeps its
// default content, and the tests that pass fewer than six tables rely on the check saying nothing
// about those left out.
std::vector<ot::Constat> constats_de(const Sources& sources) {
  ot::ContenusTables contenus;
  for (const auto& [genre, source] : sources) {
    // The slot is the numeric value of the genre, so the order of the map does not matter.
    // construit_texte fails the test when a source does not build, so a spoiled table must still
    // be a valid source; the cases get there with statements such as `ordre libre`, `descripteur`
    // or `index`.
    contenus[static_cast<std::size_t>(genre)] = construit_texte(source);
  }
  return ot::verifie_contenus(contenus);
}

// One line per finding, used as the failure message of the assertions, so that a wrong count shows
// which findings came out.
std::string texte(const std::vector<ot::Constat>& constats) {
  std::string t;
  for (const auto& c : constats) t += ot::texte_constat(ot::nom_fichier(c.fichier), c) + "\n";
  return t;
}

// The baseline of the tests below: they start from this set and expect one finding after one
// change, which proves something only if the unchanged set gives none.
TEST(Verification, TablesSaines) {
  const auto constats = constats_de(sources_saines());
  EXPECT_TRUE(constats.empty()) << texte(constats);

  // Sound tables on every bound the check tests: nine intervals (the most a
  // sequence keeps), zone 99, and every product 1.0 (y = 100), on the first
  // lower threshold and under the last upper one.
  const Sources aux_bornes = {
      {Genre::transstd,
       "table transstd\nsection 1\n01 -> 1\nsection 2\n01 -> 1\nsection 3\n010 -> 1\n"},
      {Genre::hadghpec, "table hadghpec\nversion \"11\"\n1 1 1 -> 0001\n"},
      {Genre::transint,
       "table transint\nsection 1\n1 2 -> 1\n2 3 -> 1\n3 4 -> 1\n4 5 -> 1\n5 6 -> 1\n6 7 -> 1\n"
       "7 8 -> 1\n8 9 -> 1\n9 100000 -> 1\nsection 2\n1.00 1.01 -> 99\n"},
      {Genre::reffghad,
       "table reffghad\nsection 1\n1 -> 1\nsection 2\n1 -> 1\nsection 3\n1 -> 1\nsection 4\n"
       "1 -> 1\n"},
  };
  // Lower thresholds are inclusive and upper ones exclusive, so y = 100 fits the pair 1.00 to
  // 1.01. The next test holds the opposite bound: a largest product of 1.32 with a last upper
  // threshold of 1.32 is a finding.
  const auto aux_bornes_constats = constats_de(aux_bornes);
  EXPECT_TRUE(aux_bornes_constats.empty()) << texte(aux_bornes_constats);
}

// `table` and `fichier` differ when the defect shows in the file that uses a value and not in the
// one that lacks it: taking the second weighting coefficient out of reffghad is reported on the
// interval of transint that asks for index 2.
struct Cas {
  const char* quoi;
  Genre table;         // the table whose source is replaced
  const char* source;  // its new source
  Genre fichier;       // the file the finding names
  // Compared whole, unlike `message`, so it pins the section, its name and the record number.
  const char* lieu;
  const char* message;  // a part of the message
};

// The byte offsets in the messages follow from the layout: a 32-byte header, 32 bytes per
// descriptor, then the sections one after the other. In reffghad, five descriptors put the data at
// 192; with 4-byte records, 2 + 2 + 3 coefficients put section 4 at 220, so its absent second
// record would be bytes 224 to 227. In transstd, four descriptors put the data at 160 and section
// 4 at 188; a stated length of 40 runs to byte 227 while the file stops at 192.
TEST(Verification, UnConstatParDefaut) {
  const Cas cas[] = {
      {"clé hors d'ordre", Genre::transstd,
       "table transstd\nordre libre\nsection 1\n02 -> 2\n01 -> 1\nsection 2\n01 -> 1\n"
       "02 -> 2\nsection 3\n010 -> 1\n020 -> 2\n030 -> 3\n",
       Genre::transstd, "section 1 (mpp), enregistrement 2",
       "la clé 01 vient après la clé 02 (enregistrement 1) : la recherche s'arrête"},
      {"clé répétée dans transstd", Genre::transstd,
       "table transstd\nordre libre\nsection 1\n01 -> 1\n01 -> 2\n02 -> 2\nsection 2\n01 -> 1\n"
       "02 -> 2\nsection 3\n010 -> 1\n020 -> 2\n030 -> 3\n",
       Genre::transstd, "section 1 (mpp), enregistrement 2",
       "la clé 01 est déjà celle de l'enregistrement 1 : seule la première est trouvée"},
      {"clé répétée", Genre::hadghpec,
       "table hadghpec\nversion \"11\"\nordre libre\n1 1 1 -> 0001\n1 1 2 -> 0002\n"
       "1 1 2 -> 0005\n1 2 1 -> 0003\n2 1 2 -> 0004\n",
       Genre::hadghpec, "section 1 (ghpc), enregistrement 3",
       "la clé 1 1 2 est déjà celle de l'enregistrement 2 : seule la première est trouvée"},
      {"seuils non contigus", Genre::transint,
       "table transint\nsection 1\n1 31 -> 1\n31 100000 -> 2\n"
       "section 2\n0 1.00 -> 1\n1.10 1.50 -> 2\n1.50 600 -> 3\n",
       Genre::transint, "section 2 (seuils), enregistrement 2",
       "la paire commence à 1.10 mais la précédente (enregistrement 1) s'arrête à 1.00 : les "
       "produits de 1.00 à 1.10 (exclu) n'ont pas de zone (zone 00)"},
      {"seuils qui se chevauchent", Genre::transint,
       "table transint\nordre libre\nsection 1\n1 31 -> 1\n31 100000 -> 2\n"
       "section 2\n0 1.00 -> 1\n0.90 1.50 -> 2\n1.50 600 -> 3\n",
       Genre::transint, "section 2 (seuils), enregistrement 2",
       "la paire commence à 0.90, sous le seuil haut 1.00 de la précédente"},
      {"seuils qui ne couvrent pas le plus grand produit", Genre::transint,
       "table transint\nsection 1\n1 31 -> 1\n31 100000 -> 2\nsection 2\n0 1.00 -> 1\n"
       "1.00 1.30 -> 2\n",
       Genre::transint, "section 2 (seuils)",
       "le plus grand produit que les tables peuvent donner, 1.32 (y = 132 ; MPP 2, MPA de "
       "coefficient neutre, IK 1, indice de pondération 1), n'est pas sous le dernier seuil haut, "
       "1.30 "
       "(enregistrement 2)"},
      {"plus grand produit sur le dernier seuil haut", Genre::transint,
       "table transint\nsection 1\n1 31 -> 1\n31 100000 -> 2\nsection 2\n0 1.00 -> 1\n"
       "1.00 1.32 -> 2\n",
       Genre::transint, "section 2 (seuils)",
       "le plus grand produit que les tables peuvent donner, 1.32 (y = 132 ; MPP 2, MPA de "
       "coefficient neutre, IK 1, indice de pondération 1), n'est pas sous le dernier seuil haut, "
       "1.32 (enregistrement 2) : ces tranches auraient la zone 00"},
      {"premier intervalle après le jour 1", Genre::transint,
       "table transint\nsection 1\n2 31 -> 1\n31 100000 -> 2\n"
       "section 2\n0 1.00 -> 1\n1.00 1.50 -> 2\n1.50 600 -> 3\n",
       Genre::transint, "section 1 (intervalles), enregistrement 1",
       "le premier intervalle commence au jour 2 : les jours 1 à 1 d'une séquence ne reçoivent "
       "aucune tranche"},
      {"intervalle sans jour entier", Genre::transint,
       "table transint\nsection 1\n1 1.50 -> 1\n1.50 100000 -> 2\n"
       "section 2\n0 1.00 -> 1\n1.00 1.50 -> 2\n1.50 600 -> 3\n",
       Genre::transint, "section 1 (intervalles), enregistrement 1",
       "l'intervalle du jour 1 au jour 1.5 (exclu) ne couvre aucun jour entier"},
      {"paire de seuils vide", Genre::transint,
       "table transint\nordre libre\nsection 1\n1 31 -> 1\n31 100000 -> 2\n"
       "section 2\n0 1.00 -> 1\n1.00 1.00 -> 2\n1.00 600 -> 3\n",
       Genre::transint, "section 2 (seuils), enregistrement 2",
       "le seuil haut 1.00 n'est pas au-dessus du seuil bas 1.00 : aucun produit ne tombe dans "
       "cette paire"},
      {"jours sans intervalle", Genre::transint,
       "table transint\nordre libre\nsection 1\n1 31 -> 1\n35 100000 -> 2\n"
       "section 2\n0 600 -> 1\n",
       Genre::transint, "section 1 (intervalles), enregistrement 2",
       "l'intervalle commence au jour 35 mais le précédent (enregistrement 1) s'arrête au jour "
       "31 : les jours 31 à 34 ne reçoivent aucune tranche"},
      {"indice de pondération sans coefficient", Genre::transint,
       "table transint\nsection 1\n1 31 -> 1\n31 100000 -> 3\nsection 2\n0 600 -> 1\n",
       Genre::transint, "section 1 (intervalles), enregistrement 2",
       "l'intervalle du jour 31 au jour 100000 (exclu) a l'indice de pondération 3, qui n'a "
       "pas de coefficient : la section 4 (ponderation) de reffghad.tab n'en compte que 2"},
      {"coefficient lu dans les derniers octets du fichier", Genre::reffghad,
       "table reffghad\nsection 1\n1 -> 1.0\n2 -> 1.2\nsection 2\n1 -> 1.0\n2 -> 0.9\n"
       "section 3\n1 -> 1.1\n2 -> 1.0\n3 -> 0.9\nsection 4\n1 -> 1.0\nsection 5\n1 -> 0.8\n",
       Genre::transint, "section 1 (intervalles), enregistrement 2",
       "la section 4 (ponderation) de reffghad.tab n'en compte que 1 ; le lot lirait à sa place "
       "les octets 224 à 227 du fichier, hors de la section"},
      {"code transcodé sans coefficient", Genre::transstd,
       "table transstd\nsection 1\n01 -> 1\n02 -> 2\nsection 2\n01 -> 1\n02 -> 2\n"
       "section 3\n010 -> 1\n020 -> 2\n030 -> 3\n040 -> 4\n",
       Genre::transstd, "section 3 (ik), enregistrement 4",
       "le code IK transcodé 4 (code RPSS 040) n'a pas de coefficient : la section 3 (ik) de "
       "reffghad.tab n'en compte que 3 ; le lot lirait à sa place les octets 220 à 223 du "
       "fichier, hors de la section"},
      {"code IK de l'erreur 524 sans coefficient", Genre::hadghpec,
       "table hadghpec\nversion \"11\"\n1 1 1 -> 0001\n1 1 2 -> 0002\n1 2 0 -> 0003\n"
       "2 1 2 -> 0004\n",
       Genre::hadghpec, "section 1 (ghpc), enregistrement 3",
       "un code IK au-dessus de 0 prend, pour le couple MPP 1, MPA 2, le code 0 (erreur 524), "
       "qui n'a pas de coefficient : les enregistrements de la section 3 (ik) de reffghad.tab "
       "sont numérotés à partir de 1"},
      {"section qui dépasse la fin du fichier", Genre::transstd,
       "table transstd\nsection 1\n01 -> 1\n02 -> 2\nsection 2\n01 -> 1\n02 -> 2\n"
       "section 3\n010 -> 1\n020 -> 2\n030 -> 3\nsection 4\ndescripteur long_section=40\n"
       "01 -> 1\n",
       Genre::transstd, "descripteur de la section 4 (complementaires)",
       "la section annonce 10 enregistrements jusqu'à l'octet 227, mais le fichier ne mesure "
       "que 192 octets : seul le premier est lisible"},
      {"longueur d'enregistrement nulle", Genre::hadghpec,
       "table hadghpec\nversion \"11\"\ndescripteur long_enreg=0\n1 1 1 -> 0001\n", Genre::hadghpec,
       "descripteur de la section 1 (ghpc)",
       "longueur d'enregistrement 0 : le lot refuse d'ouvrir la table"},
      {"index des diagnostics qui décroît", Genre::diagctrl,
       "table diagctrl\nA00: 0 1 2\nA01: 5\nindex A01 1\n", Genre::diagctrl,
       "section 1 (diagnostics), catégorie A01",
       "l'index des catégories décroît : la catégorie finirait à la clé 1, avant de commencer "
       "(clé 3)"},
      {"index des préfixes qui décroît", Genre::codegeog,
       "table codegeog\n75001 -> 75101\n75102 -> 75202\nindex 750 2\n", Genre::codegeog,
       "préfixe 750 (entrées 770 et 771 de l'index)",
       "l'index décroît : le préfixe finirait à l'enregistrement 1, avant de commencer "
       "(enregistrement 2)"},
      {"code postal répété", Genre::codegeog,
       "table codegeog\nordre libre\n75001 -> 75101\n75001 -> 75102\n", Genre::codegeog,
       "enregistrement 2 (code postal 75001)",
       "le code postal 75001 est déjà donné (enregistrement 1) : seul le premier est trouvé"},
  };
  // Each turn starts from a fresh copy of the sound set, so the defects do not add up from one
  // case to the next.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    auto sources = sources_saines();
    sources[c.table] = c.source;
    const auto constats = constats_de(sources);
    // The count is exact: a defect must not also set off a second finding, for instance on the
    // next record. The assertion has to be fatal because constats[0] is read below; it leaves the
    // whole test, so the cases after a failing one are not run.
    ASSERT_EQ(constats.size(), 1u) << texte(constats);
    EXPECT_EQ(constats[0].gravite, ot::Gravite::probleme);
    EXPECT_EQ(constats[0].fichier, c.fichier) << texte(constats);
    EXPECT_EQ(constats[0].lieu, c.lieu) << texte(constats);
    // A substring is enough, since some messages go on after the part given here, as with the
    // consequence for the batch.
    EXPECT_NE(constats[0].message.find(c.message), std::string::npos) << texte(constats);
  }
}

// The three sizes surround the limit: at 100 findings there is no closing line, at 101 the line is
// in the singular, at 102 in the plural.
TEST(Verification, CentConstatsDetaillesParFichier) {
  // n + 1 records of one postal code: n findings, the first hundred detailed
  // and the rest counted in one line.
  struct Cas {
    // Number of findings expected, one less than the number of records.
    int n;
    std::size_t detailles;
    // Null when no closing line is expected; otherwise its whole message.
    const char* reste;
  };
  const Cas cas[] = {
      {100, 100, nullptr},
      {101, 100, "et 1 autre constat dans ce fichier, qui n'est pas détaillé"},
      {102, 100, "et 2 autres constats dans ce fichier, qui ne sont pas détaillés"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.n);
    std::string source = "table codegeog\nordre libre\n";
    // The bound is inclusive, which writes n + 1 records: the first is the reference, and each of
    // the n others repeats its postal code.
    for (int i = 0; i <= c.n; ++i) source += "75001 -> 75101\n";
    const auto constats = constats_de({{Genre::codegeog, source}});
    // The closing line is itself an element of the list, so 101 and 102 findings both give 101
    // elements.
    ASSERT_EQ(constats.size(), c.detailles + (c.reste != nullptr ? 1 : 0));
    // Record 1 gives no finding, so the k-th finding is about record k + 1: the hundredth, at
    // index 99, names record 101. This also shows that the details come in file order and are the
    // first ones.
    EXPECT_EQ(constats[c.detailles - 1].lieu, "enregistrement 101 (code postal 75001)");
    if (c.reste != nullptr) {
      EXPECT_EQ(constats.back().message, c.reste);
      EXPECT_EQ(constats.back().gravite, ot::Gravite::probleme);
    }
  }
}

// With one code per section and one weighting index, whose other coefficients are 1, the set has a
// single product. It is the smallest and the largest at once, and being far under 600 it can break
// the lower threshold only.
TEST(Verification, ProduitsCalculesCommeLeLot) {
  // 0.6 x 0.75 is 0.45 in decimals, but 0.44999999999999996 in the batch's
  // double arithmetic: y = 44.99999999999999 falls below a lower threshold of
  // 0.45, and the slice would get zone 00.
  const Sources sources = {
      {Genre::transstd,
       "table transstd\nsection 1\n01 -> 1\nsection 2\n01 -> 1\n"
       "section 3\n010 -> 1\n"},
      {Genre::hadghpec, "table hadghpec\nversion \"11\"\n1 1 1 -> 0001\n"},
      {Genre::transint, "table transint\nsection 1\n1 100000 -> 1\nsection 2\n0.45 600 -> 1\n"},
      {Genre::reffghad,
       "table reffghad\nsection 1\n1 -> 1\nsection 2\n1 -> 1\nsection 3\n"
       "1 -> 0.75\nsection 4\n1 -> 0.6\n"},
  };
  const auto constats = constats_de(sources);
  ASSERT_EQ(constats.size(), 1u) << texte(constats);
  // The whole message is compared because its digits matter: the product and y must appear
  // unrounded. Shown as 0.45, the product would seem equal to the threshold it misses, and a check
  // done in decimals would find nothing to report.
  EXPECT_EQ(constats[0].message,
            "le plus petit produit que les tables peuvent donner, 0.44999999999999996 (y = "
            "44.99999999999999 ; MPP 1, MPA de coefficient neutre, IK 1, indice de pondération "
            "1), est sous le premier seuil bas, 0.45 (enregistrement 1) : ces tranches auraient "
            "la zone 00");
}

// The same coefficients and thresholds are checked twice, and hadghpec alone changes in between,
// so the difference in result can come from nothing but the list of pairs.
TEST(Verification, SeulsComptentLesProduitsPossibles) {
  // A coefficient of 0.1 for MPA 2 gives products below the first threshold
  // only when hadghpec.tab lists a pair with MPA 2: without one, an MPA 2
  // always takes the neutral coefficient (error 517).
  auto sources = sources_saines();
  sources[Genre::reffghad] =
      "table reffghad\nsection 1\n1 -> 1.0\n2 -> 1.2\nsection 2\n1 -> 1.0\n2 -> 0.1\n"
      "section 3\n1 -> 1.1\n2 -> 1.0\n3 -> 0.9\nsection 4\n1 -> 1.0\n2 -> 0.8\n";
  // The threshold 0.50 lies between the two situations: the products with a neutral MPA go down to
  // 0.72, whereas MPP 1, MPA 2, IK 1 and weighting 2 give 1.0 x 0.1 x 1.1 x 0.8 = 0.088.
  sources[Genre::transint] =
      "table transint\nsection 1\n1 31 -> 1\n31 100000 -> 2\nsection 2\n0.50 600 -> 1\n";
  const auto avec_le_couple = constats_de(sources);
  ASSERT_EQ(avec_le_couple.size(), 1u) << texte(avec_le_couple);
  EXPECT_NE(avec_le_couple[0].message.find("le plus petit produit"), std::string::npos);
  // IK 1 is expected although IK 3 has a smaller coefficient (0.9 against 1.1): hadghpec lists the
  // pair MPP 1, MPA 2 with IK 1 alone. Naming IK 3 here would mean that the check had combined
  // codes the batch cannot put together.
  EXPECT_NE(avec_le_couple[0].message.find("MPP 1, MPA 2, IK 1, indice de pondération 2"),
            std::string::npos)
      << texte(avec_le_couple);

  sources[Genre::hadghpec] =
      "table hadghpec\nversion \"11\"\n1 1 1 -> 0001\n1 1 2 -> 0002\n2 1 2 -> 0004\n";
  const auto sans_le_couple = constats_de(sources);
  EXPECT_TRUE(sans_le_couple.empty()) << texte(sans_le_couple);
}

TEST(Verification, FichiersQuelconques) {
  // Random bytes in all six files at once, with plausible descriptors half of
  // the time: every finding has its place and its message, and a file of
  // garbage gives at most a hundred detailed findings and one line for the rest.
  std::mt19937 alea(20070101);
  // The sizes fall on and around the limits of the layouts: 31 is one byte short of a header, 64
  // holds a header and one descriptor, 192 a header and five, and 2104 ends exactly after the
  // index of codegeog.
  const std::size_t tailles[] = {0, 31, 64, 192, 300, 2104, 5400, 9000};
  bool plafond = false;
  for (int essai = 0; essai < 40; ++essai) {
    ot::ContenusTables contenus;
    for (const Genre genre : ot::TOUS_LES_GENRES) {
      Octets o(tailles[alea() % std::size(tailles)]);
      for (auto& v : o) v = static_cast<std::uint8_t>(alea() & 0xFF);
      // Descriptors are written on even turns only; odd turns keep pure noise. The last byte
      // written is b + 28, hence the test on 32 * k + 29: a file of 64 bytes gets descriptor 1 (61
      // bytes needed) but not descriptor 2 (93).
      for (std::size_t k = 1; essai % 2 == 0 && 32 * k + 29 <= o.size() && k <= 5; ++k) {
        const std::size_t b = 32 * k;
        o[b + 20] = std::array<std::uint8_t, 5>{0, 4, 6, 8, 255}[alea() % 5];
        // The two large lengths sit just below 2^31 and 2^32, so adding a start offset to them
        // overflows a signed or an unsigned 32-bit number.
        const std::uint32_t longueur =
            std::array<std::uint32_t, 4>{0, 40, 0x7fffffffu, 0xfffffff0u}[alea() % 4];
        // The start can lie up to 39 bytes past the end of the file, which makes sections that
        // begin outside it.
        const auto debut = static_cast<std::uint32_t>(alea() % (o.size() + 40));
        for (int i = 0; i < 4; ++i) {
          // Big-endian, as be32 reads it: the shifts 24, 16, 8, 0 put the high byte first, so a
          // length of 40 becomes 00 00 00 28. The length takes bytes 21 to 24 of the descriptor
          // and the start bytes 25 to 28.
          o[b + 21 + i] = static_cast<std::uint8_t>(longueur >> (24 - 8 * i));
          o[b + 25 + i] = static_cast<std::uint8_t>(debut >> (24 - 8 * i));
        }
      }
      contenus[static_cast<std::size_t>(genre)] = std::move(o);
    }
    const auto constats = ot::verifie_contenus(contenus);
    std::map<Genre, std::size_t> par_fichier;
    for (const auto& c : constats) {
      ++par_fichier[c.fichier];
      EXPECT_FALSE(c.message.empty());
    }
    // 101 is the hundred detailed findings plus the closing line, counted for each file
    // separately.
    for (const auto& [genre, n] : par_fichier) EXPECT_LE(n, 101u) << ot::nom_genre(genre);
    for (const auto& c : constats) {
      // Matches the plural form alone; a file with exactly one finding over the limit does not set
      // the flag.
      if (c.message.find("autres constats dans ce fichier") != std::string::npos) plafond = true;
    }
  }
  // Without this, the bound of 101 could hold just because no file ever had enough findings to
  // reach the limit.
  EXPECT_TRUE(plafond) << "no file of garbage reached the limit of detailed findings";
}

}  // namespace
}  // namespace korvane::test

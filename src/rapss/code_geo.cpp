// Geographic coding of postal codes. Foreign codes are checked against a
// built-in list; the others are looked up in codegeog.tab, reading the two
// index entries of the prefix and then the prefix's records for every lookup
// through the table's LectureTable.
// A table that is damaged (index entries that are negative or decrease,
// records cut short by the end of the file) or memory that cannot be had never
// stops the line: the code then falls back to the first two characters of the
// postal code followed by "999", which keeps the line well formed.
#include "rapss/code_geo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "plateforme/binaire.h"
#include "rpss/formats.h"

namespace korvane {

// 209 codes of five characters separated by '*', no separator at the end.
constexpr std::string_view LISTE_CODES_PAYS =
    "99100*99101*99102*99103*99104*99105*99106*99107*99108*99109*99110*99111*99112*99113*99114*"
    "99116*99117*99118*99119*99121*99122*99123*99125*99126*99127*99128*99129*99130*99131*99132*"
    "99133*99134*99135*99136*99137*99138*99139*99140*99144*99145*99148*99151*99155*99156*99201*"
    "99203*99204*99205*99206*99207*99208*99212*99213*99214*99215*99216*99217*99219*99220*99222*"
    "99223*99224*99225*99226*99227*99229*99231*99232*99234*99235*99236*99237*99238*99239*99240*"
    "99241*99242*99243*99246*99247*99248*99249*99250*99251*99252*99253*99254*99255*99256*99257*"
    "99258*99259*99260*99261*99301*99302*99303*99304*99306*99308*99309*99310*99311*99312*99313*"
    "99314*99315*99316*99317*99318*99319*99321*99322*99323*99324*99326*99327*99328*99329*99330*"
    "99331*99332*99333*99334*99335*99336*99337*99338*99339*99340*99341*99342*99343*99344*99345*"
    "99346*99347*99348*99350*99351*99352*99389*99390*99391*99392*99393*99394*99395*99396*99397*"
    "99398*99399*99401*99404*99405*99406*99407*99408*99409*99410*99411*99412*99413*99414*99415*"
    "99416*99417*99418*99419*99420*99421*99422*99423*99424*99425*99426*99427*99428*99429*99430*"
    "99431*99432*99433*99434*99435*99436*99437*99438*99439*99440*99441*99442*99501*99502*99503*"
    "99505*99506*99507*99508*99509*99510*99511*99512*99513*99514*99515*99516*99517*99999";

namespace {

constexpr std::size_t NB_CODES_PAYS = 209;
constexpr char SEPARATEUR_CODES_PAYS = '*';
static_assert(LISTE_CODES_PAYS.size() == NB_CODES_PAYS * LONGUEUR_CODE_GEO + (NB_CODES_PAYS - 1));
static_assert(LISTE_CODES_PAYS.substr(0, LONGUEUR_CODE_GEO) == "99100");
static_assert(LISTE_CODES_PAYS.substr(LISTE_CODES_PAYS.size() - LONGUEUR_CODE_GEO) == "99999");
static_assert(LISTE_CODES_PAYS[LONGUEUR_CODE_GEO] == SEPARATEUR_CODES_PAYS);

// Layout of codegeog.tab: a free area, the prefix index of 16-bit signed
// big-endian record numbers, then the 4-byte records.
constexpr std::int64_t POSITION_INDEX = 62;
constexpr std::int64_t TAILLE_ENTREE_INDEX = 2;
constexpr int NB_ENTREES_INDEX = 1021;
constexpr std::int64_t POSITION_ENREGISTREMENTS =
    POSITION_INDEX + TAILLE_ENTREE_INDEX * NB_ENTREES_INDEX;
static_assert(POSITION_ENREGISTREMENTS == 2104);
// The last entry only closes the prefix before it.
constexpr int PREFIXE_MAXIMAL = NB_ENTREES_INDEX - 2;
// A record: the suffix, then the encoded code on three bytes.
constexpr std::size_t TAILLE_ENREGISTREMENT = 4;
constexpr std::size_t POSITION_SUFFIXE = 0;
constexpr std::size_t POSITION_VALEUR = 1;

// Prefix numbers: the first three digits, moved up by 20 from "30" onwards
// so that Corsica's 2A and 2B fit at 300 to 319.
constexpr std::size_t LONGUEUR_PREFIXE = 3;
constexpr std::size_t POSITION_SUFFIXE_CODE = 3;
constexpr std::size_t LONGUEUR_SUFFIXE_CODE = 2;
constexpr std::string_view DEBUT_PREFIXES_DECALES = "30";
// Two digits from "30" on are those whose first is '3' or more.
static_assert(DEBUT_PREFIXES_DECALES[1] == '0');
constexpr int DECALAGE_PREFIXE = 20;
constexpr std::string_view DEBUT_CORSE_A = "2A";
constexpr std::string_view DEBUT_CORSE_B = "2B";
constexpr int PREFIXE_CORSE_A = 300;
constexpr int PREFIXE_CORSE_B = 310;

constexpr std::string_view DEBUT_NON_CODE = "96";
constexpr std::string_view DEBUT_ETRANGER = "99";
constexpr std::string_view CODE_INCONNU = "99999";
constexpr std::string_view FIN_REPLI = "999";
constexpr std::size_t LONGUEUR_DEBUT_REPLI = 2;

// The mixed radix of the encoded code: each position has its weight and its
// own alphabet (the second one skips I).
constexpr std::array<std::uint32_t, LONGUEUR_CODE_GEO> POIDS = {25289, 1331, 121, 11, 1};
constexpr std::array<std::string_view, LONGUEUR_CODE_GEO> ALPHABETS = {
    "0123456789", "0123456789ABCDEFGHJ", "0123456789C", "0123456789A", "0123456789A"};
static_assert(POIDS[0] == ALPHABETS[1].size() * POIDS[1]);
static_assert(POIDS[1] == ALPHABETS[2].size() * POIDS[2]);
static_assert(POIDS[2] == ALPHABETS[3].size() * POIDS[3]);
static_assert(POIDS[3] == ALPHABETS[4].size() * POIDS[4]);

// Value of the leading decimal digits of `texte`, never past its end.
int valeur_chiffres_initiaux(std::string_view texte) {
  int valeur = 0;
  for (const char c : texte) {
    if (!est_chiffre(c)) break;
    valeur = valeur * 10 + (c - '0');
  }
  return valeur;
}

}  // namespace

int numero_prefixe(std::string_view code) {
  const int chiffre_3 = code[2] - '0';
  if (est_chiffre(code[1])) {
    // Five digits, the usual code: its first three, moved up from "30" on.
    static_assert(LONGUEUR_PREFIXE == 3 && POSITION_SUFFIXE_CODE == LONGUEUR_PREFIXE);
    const int prefixe = (code[0] - '0') * 100 + (code[1] - '0') * 10 + chiffre_3;
    return code[0] >= DEBUT_PREFIXES_DECALES[0] ? prefixe + DECALAGE_PREFIXE : prefixe;
  }
  const std::string_view debut = code.substr(0, LONGUEUR_DEBUT_REPLI);
  if (debut == DEBUT_CORSE_A) return PREFIXE_CORSE_A + chiffre_3;
  if (debut == DEBUT_CORSE_B) return PREFIXE_CORSE_B + chiffre_3;
  // A lower-case 2a or 2b reads as its leading digit only.
  return valeur_chiffres_initiaux(code.substr(0, 1));
}

namespace {

std::int16_t lit_entree_index(const unsigned char* p) {
  // Assembled unsigned, then taken as two's complement.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lit_be16(p)));
}

std::uint32_t lit_valeur(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]};
}

void ecrit_code(std::string_view code, char* resultat) {
  std::memcpy(resultat, code.data(), LONGUEUR_CODE_GEO);
}

// The first two characters of the postal code followed by "999".
void ecrit_repli(std::string_view code, char* resultat) {
  std::memcpy(resultat, code.data(), LONGUEUR_DEBUT_REPLI);
  std::memcpy(resultat + LONGUEUR_DEBUT_REPLI, FIN_REPLI.data(), FIN_REPLI.size());
}

// The records of the prefix of the postal code: the index entry of the prefix
// and the next one, which closes them. False when the prefix has no records,
// or an index that a sound table never holds.
bool bornes_prefixe(const unsigned char* bornes, std::int64_t* debut, std::int64_t* fin) {
  *debut = lit_entree_index(bornes);
  *fin = lit_entree_index(bornes + TAILLE_ENTREE_INDEX);
  return *debut >= 0 && *fin > *debut;
}

std::int64_t position_bornes(int prefixe) {
  return POSITION_INDEX + TAILLE_ENTREE_INDEX * prefixe;
}

std::int64_t position_enregistrements(std::int64_t debut) {
  return POSITION_ENREGISTREMENTS + static_cast<std::int64_t>(TAILLE_ENREGISTREMENT) * debut;
}

// The first record of the suffix decides, even when its code is refused.
bool cherche_suffixe(const unsigned char* octets, std::size_t taille, std::string_view code,
                     char* resultat) {
  const int suffixe =
      valeur_chiffres_initiaux(code.substr(POSITION_SUFFIXE_CODE, LONGUEUR_SUFFIXE_CODE));
  auto suffixe_en = [octets, suffixe](std::size_t k) {
    return octets[k + POSITION_SUFFIXE] == suffixe;
  };
  static_assert(TAILLE_ENREGISTREMENT == 4 && POSITION_SUFFIXE == 0);
  std::size_t k =
      debut_recherche_premier_octet(octets, taille, static_cast<unsigned char>(suffixe));
  for (; k + TAILLE_ENREGISTREMENT <= taille; k += TAILLE_ENREGISTREMENT) {
    if (suffixe_en(k)) return decode_code_geo(lit_valeur(octets + k + POSITION_VALEUR), resultat);
  }
  return false;
}

// Looks the postal code up in the table; false when it cannot be placed there.
bool cherche_dans_table(const LectureTable& table, std::string_view code, char* resultat) {
  const int prefixe = numero_prefixe(code);
  if (prefixe < 0 || prefixe > PREFIXE_MAXIMAL) return false;
  std::array<unsigned char, 2 * TAILLE_ENTREE_INDEX> place_bornes;
  Brouillon brouillon_bornes(place_bornes);
  const unsigned char* bornes =
      table.lit_exactement(position_bornes(prefixe), place_bornes.size(), brouillon_bornes);
  std::int64_t debut = 0;
  std::int64_t fin = 0;
  if (bornes == nullptr || !bornes_prefixe(bornes, &debut, &fin)) return false;
  // The prefix's records: in place from the image, else read into memory
  // obtained here (none to be had: the code falls back).
  const std::size_t taille = static_cast<std::size_t>(fin - debut) * TAILLE_ENREGISTREMENT;
  Brouillon brouillon;
  const unsigned char* octets =
      table.lit_exactement(position_enregistrements(debut), taille, brouillon);
  return octets != nullptr && cherche_suffixe(octets, taille, code, resultat);
}

}  // namespace

std::unique_ptr<FichierTable> ouvre_codegeog(std::string_view repertoire_tables) {
  return ouvre_table(repertoire_tables, NOM_CODEGEOG);
}

void code_geographique(const LectureTable& codegeog, const char* code_postal, char* resultat) {
  const std::string_view code(code_postal, LONGUEUR_CODE_GEO);
  if (!code_postal_valide(code) || code.starts_with(DEBUT_NON_CODE)) {
    ecrit_code(CODE_INCONNU, resultat);
    return;
  }
  if (code.starts_with(DEBUT_ETRANGER)) {
    ecrit_code(position_dans_liste(LISTE_CODES_PAYS, code, 1) >= 0 ? code : CODE_INCONNU, resultat);
    return;
  }
  if (!cherche_dans_table(codegeog, code, resultat)) ecrit_repli(code, resultat);
}

bool code_postal_valide(std::string_view code_postal) {
  if (code_postal.size() != LONGUEUR_CODE_GEO) return false;
  static_assert(LONGUEUR_CODE_GEO == 5);
  // Five digits, the usual code.
  if (que_des_chiffres(code_postal)) return true;
  const char lettre = en_majuscule(code_postal[1]);
  return code_postal[0] == '2' && (lettre == 'A' || lettre == 'B') &&
         que_des_chiffres(code_postal.substr(2));
}

int position_dans_liste(std::string_view liste, std::string_view cle, int n) {
  // An empty key has no meaningful occurrences.
  if (liste.empty() || cle.empty() || n < 1) return -1;
  std::size_t position = liste.find(cle);
  for (int rang = 1; rang < n && position != std::string_view::npos; ++rang) {
    position = liste.find(cle, position + 1);
  }
  // A position that an int cannot hold counts as not found.
  if (position == std::string_view::npos ||
      position > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return -1;
  }
  return static_cast<int>(position);
}

bool decode_code_geo(std::uint32_t v, char* resultat) {
  std::array<char, LONGUEUR_CODE_GEO> symboles{};
  for (std::size_t i = 0; i < LONGUEUR_CODE_GEO; ++i) {
    const std::uint32_t chiffre = v / POIDS[i];
    v %= POIDS[i];
    if (chiffre >= ALPHABETS[i].size()) return false;
    symboles[i] = ALPHABETS[i][chiffre];
  }
  std::memcpy(resultat, symboles.data(), symboles.size());
  return true;
}

}  // namespace korvane

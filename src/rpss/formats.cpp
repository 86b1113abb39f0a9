/*
 * Checks fixed-width text fields against character patterns, and converts numbers to and from such
 * fields. The pattern test rests on two constant tables of bit masks, one giving the class of a
 * character and the other the classes that a pattern character admits; verdict_format compares
 * them position by position, and the other pattern functions expose its result or the masks.
 * Functions that take a bare pointer trust the caller to have as many characters there as the
 * pattern or the width says.
 */
#include "rpss/formats.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace korvane {
namespace {

// What each pattern character admits, as classes of characters; a pattern
// character outside the list admits everything.
constexpr unsigned char CHIFFRE = CLASSE_CHIFFRE;
constexpr unsigned char LETTRE = CLASSE_LETTRE;
constexpr unsigned char BLANC = CLASSE_BLANC;
constexpr unsigned char PLUS = CLASSE_PLUS;
constexpr unsigned char TOUT = CLASSE_TOUT;

// Characters not set here, such as punctuation and accented letters, keep class 0. They pass only
// where the pattern character admits everything.
constexpr std::array<unsigned char, 256> CLASSES = [] {
  std::array<unsigned char, 256> classes{};
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = CHIFFRE;
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = LETTRE;
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = LETTRE;
  classes[' '] = BLANC;
  classes['+'] = PLUS;
  return classes;
}();

// The fill must come first, since the lines after it narrow six entries. A pattern character left
// at TOUT is not a literal: a '/' in a pattern accepts any character, not just '/'.
constexpr std::array<unsigned char, 256> ADMIS = [] {
  std::array<unsigned char, 256> admis{};
  admis.fill(TOUT);
  admis['9'] = CHIFFRE;
  admis['A'] = LETTRE | CHIFFRE;
  admis['X'] = LETTRE;
  admis['Y'] = LETTRE | CHIFFRE | BLANC;
  admis['Z'] = CHIFFRE | BLANC;
  admis['+'] = CHIFFRE | BLANC | PLUS;
  return admis;
}();

bool accepte(char motif, char c) {
  // The casts matter where char is signed: a byte of 0x80 or more would otherwise be a negative
  // index.
  const unsigned char admis = ADMIS[static_cast<unsigned char>(motif)];
  // TOUT is tested apart because a character of class 0 shares no bit with any mask.
  return admis == TOUT || (CLASSES[static_cast<unsigned char>(c)] & admis) != 0;
}

// A fixed set, independent of the locale and defined for every char value, unlike isspace.
bool est_espace_c(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

VerdictFormat verdict_format(const char* champ, std::string_view motif, int mode,
                             int longueur_min) {
  const std::ptrdiff_t largeur = static_cast<std::ptrdiff_t>(motif.size());
  std::ptrdiff_t premier = 0;
  while (premier < largeur && champ[premier] == ' ') ++premier;
  // Blank fields leave before the mode and the minimum length are looked at, so they are never too
  // short. An empty pattern ends here as well.
  if (premier == largeur) return {FORMAT_VIDE, 0, 0};
  std::ptrdiff_t dernier = largeur - 1;
  while (champ[dernier] == ' ') --dernier;  // stops at `premier` at the latest

  std::ptrdiff_t debut = 0;
  std::ptrdiff_t fin = largeur - 1;
  switch (mode) {
    case MODE_SANS_BLANCS_GAUCHE:
      debut = premier;
      break;
    case MODE_SANS_BLANCS_DROITE:
      fin = dernier;
      break;
    case MODE_SANS_BLANCS:
      debut = premier;
      fin = dernier;
      break;
    default:
      break;
  }
  // For "  12" with the left blanks removed, debut is 2 and fin is 3, so the length is 2. A
  // minimum of 3 then refuses it before any character is tested.
  const auto controlee = static_cast<std::size_t>(fin - debut + 1);
  if (fin - debut + 1 < longueur_min) return {FORMAT_TROP_COURT, 0, controlee};
  // The same index serves the field and the pattern, so skipping blanks does not shift the
  // pattern: in "  12" the '1' meets the third pattern character.
  for (std::ptrdiff_t p = debut; p <= fin; ++p) {
    if (!accepte(motif[static_cast<std::size_t>(p)], champ[p])) {
      return {FORMAT_NON_CONFORME, static_cast<std::size_t>(p), controlee};
    }
  }
  return {FORMAT_CONFORME, 0, controlee};
}

int controle_format(const char* champ, std::string_view motif, int mode, int longueur_min) {
  return verdict_format(champ, motif, mode, longueur_min).resultat;
}

unsigned classes_admises(char motif) {
  return ADMIS[static_cast<unsigned char>(motif)];
}

bool code_dans_liste(const char* champ, std::string_view liste, int largeur) {
  if (largeur < 1) return false;
  const std::size_t w = static_cast<std::size_t>(largeur);
  const std::string_view cherche(champ, w);
  // The list is entries of equal width set end to end. Stepping by whole entries stops a match
  // from straddling two of them: "1213" holds "12" and "13" but not "21". An incomplete entry at
  // the end is ignored.
  for (std::size_t debut = 0; debut + w <= liste.size(); debut += w) {
    if (liste.substr(debut, w) == cherche) return true;
  }
  return false;
}

// Reads leading spaces, one optional sign, then digits up to the first other character: " -12A"
// gives -12, and a text without digits gives 0.
std::int64_t lit_entier(std::string_view texte) {
  constexpr std::int64_t PLAFOND = 1'000'000'000'000'000;
  std::size_t i = 0;
  while (i < texte.size() && est_espace_c(texte[i])) ++i;
  bool negatif = false;
  if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) {
    negatif = texte[i] == '-';
    ++i;
  }
  std::int64_t valeur = 0;
  for (; i < texte.size() && est_chiffre(texte[i]); ++i) {
    // Once the value reaches the ceiling, further digits are passed over without being added. The
    // result has at most 16 digits, well within 64 bits, so long input cannot overflow.
    if (valeur < PLAFOND) valeur = valeur * 10 + (texte[i] - '0');
  }
  return negatif ? -valeur : valeur;
}

bool que_des_chiffres_long(std::string_view texte) {
  // The strict comparison leaves the last block, full or partial, to the final return, so no call
  // receives more than LONGUEUR_TEST_EN_LIGNE characters.
  for (; texte.size() > LONGUEUR_TEST_EN_LIGNE; texte.remove_prefix(LONGUEUR_TEST_EN_LIGNE)) {
    if (!que_des_chiffres(texte.substr(0, LONGUEUR_TEST_EN_LIGNE))) return false;
  }
  return que_des_chiffres(texte);
}

bool que_des_blancs_long(std::string_view texte) {
  for (; texte.size() > LONGUEUR_TEST_EN_LIGNE; texte.remove_prefix(LONGUEUR_TEST_EN_LIGNE)) {
    if (!que_des_blancs(texte.substr(0, LONGUEUR_TEST_EN_LIGNE))) return false;
  }
  return que_des_blancs(texte);
}

TexteNombre texte_nombre_general(std::size_t largeur, long long valeur) {
  // The magnitude in unsigned, so that the most negative value has one too;
  // then the sign, the zeros up to the width, the digits.
  const unsigned long long grandeur = valeur < 0 ? 0ULL - static_cast<unsigned long long>(valeur)
                                                 : static_cast<unsigned long long>(valeur);
  // Starts at 1 so that 0 is written with one digit.
  std::size_t nb_chiffres = 1;
  for (unsigned long long reste = grandeur / 10; reste != 0; reste /= 10) ++nb_chiffres;
  const std::size_t signe = valeur < 0 ? 1 : 0;
  const std::size_t voulue = std::min(largeur, TexteNombre::LARGEUR_MAX);
  // The sign counts in the width: -7 in width 4 needs two zeros and gives "-007". Comparing before
  // subtracting keeps the unsigned difference from wrapping when the number is already too wide;
  // it then gets no zeros and is not cut.
  const std::size_t zeros = nb_chiffres + signe < voulue ? voulue - nb_chiffres - signe : 0;
  TexteNombre texte;  // only its first `longueur` characters are ever read
  if (signe) texte.caracteres[texte.longueur++] = '-';
  ecrit_chiffres(texte.caracteres.data() + texte.longueur, zeros + nb_chiffres, grandeur);
  texte.longueur += zeros + nb_chiffres;
  return texte;
}

std::string texte_nombre(std::size_t largeur, long long valeur) {
  std::string texte(texte_nombre_court(largeur, valeur).vue());
  // Wider than the text in place: the zeros that it lacks, after the sign.
  if (largeur > texte.size()) texte.insert(valeur < 0 ? 1 : 0, largeur - texte.size(), '0');
  return texte;
}

void ecrit_nombre_general(char* champ, std::size_t largeur, long long valeur) {
  const TexteNombre texte = texte_nombre_court(largeur, valeur);
  const std::string_view coupe = texte.coupe(largeur);
  // No terminating null is written, so a field in the middle of a record can be filled without
  // touching the next one.
  std::memcpy(champ, coupe.data(), coupe.size());
}

}  // namespace korvane

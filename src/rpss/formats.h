// Pattern test of a fixed-width field, membership of a code in a list of
// fixed-width codes, the digit and blank tests of a field, and the one
// writer of numbers (`ecrit_chiffres`) with its fixed-width forms. Letters
// and digits are ASCII only: an accented letter or any byte above 127 is
// neither.
#ifndef KORVANE_RPSS_FORMATS_H_
#define KORVANE_RPSS_FORMATS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace korvane {

// Results of `controle_format`.
inline constexpr int FORMAT_CONFORME = 0;
inline constexpr int FORMAT_VIDE = 1;          // the field is all blanks
inline constexpr int FORMAT_TROP_COURT = 2;    // controlled part below the minimum
inline constexpr int FORMAT_NON_CONFORME = 3;  // a character fails its pattern character

// Controlled range of `controle_format`.
inline constexpr int MODE_CHAMP_ENTIER = 0;        // 0 .. w-1
inline constexpr int MODE_SANS_BLANCS_GAUCHE = 1;  // first non-blank .. w-1
inline constexpr int MODE_SANS_BLANCS_DROITE = 2;  // 0 .. last non-blank
inline constexpr int MODE_SANS_BLANCS = 3;         // first .. last non-blank

// Tests the first `motif.size()` characters of `champ` (which must hold at
// least that many) against `motif`, one pattern character per position:
// '9' digit, 'A' letter or digit, 'X' letter, 'Y' letter, digit or blank,
// 'Z' digit or blank, '+' digit, blank or '+', anything else matches all.
// The pattern stays aligned with the field whatever the range controlled.
int controle_format(const char* champ, std::string_view motif, int mode, int longueur_min);

// What `controle_format` finds, and where: for FORMAT_NON_CONFORME the
// position (from 0) of the first character that fails its pattern
// character; for FORMAT_TROP_COURT the length of the controlled part.
struct VerdictFormat {
  int resultat = FORMAT_CONFORME;
  std::size_t position = 0;
  std::size_t longueur_controlee = 0;
};
VerdictFormat verdict_format(const char* champ, std::string_view motif, int mode, int longueur_min);

// What a pattern character admits, as the classes below (a pattern character
// that admits everything gives CLASSE_TOUT).
inline constexpr unsigned CLASSE_CHIFFRE = 1;
inline constexpr unsigned CLASSE_LETTRE = 2;
inline constexpr unsigned CLASSE_BLANC = 4;
inline constexpr unsigned CLASSE_PLUS = 8;
inline constexpr unsigned CLASSE_TOUT = 16;
unsigned classes_admises(char motif);

// True when the first `largeur` characters of `champ` equal one of the codes
// of `liste` (consecutive codes of `largeur` characters; an incomplete last
// code is none).
bool code_dans_liste(const char* champ, std::string_view liste, int largeur);

constexpr bool est_chiffre(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool est_lettre(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr char en_majuscule(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// "00" to "99", two characters a number: the one table from which every
// number and date is written (see `ecrit_chiffres`).
inline constexpr std::array<char, 200> CHIFFRES_PAR_DEUX = [] {
  std::array<char, 200> c{};
  for (std::size_t i = 0; i < 100; ++i) {
    c[2 * i] = static_cast<char>('0' + i / 10);
    c[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return c;
}();

// A set of bytes, for the tests of one character against a list of admitted
// ones made on every record: one bit per byte value, so that the test is a
// shift and a mask whatever the byte.
class EnsembleCaracteres {
 public:
  constexpr explicit EnsembleCaracteres(std::string_view admis) {
    for (const char c : admis) {
      const auto u = static_cast<unsigned char>(c);
      mots_[u / BITS_PAR_MOT] |= std::uint64_t{1} << (u % BITS_PAR_MOT);
    }
  }
  constexpr bool contient(char c) const {
    const auto u = static_cast<unsigned char>(c);
    return ((mots_[u / BITS_PAR_MOT] >> (u % BITS_PAR_MOT)) & 1U) != 0;
  }

 private:
  static constexpr unsigned BITS_PAR_MOT = 64;
  std::array<std::uint64_t, 256 / BITS_PAR_MOT> mots_{};
};

// Tests of up to 8 characters at once, in one 64-bit word. A word is read
// from a field with `mot_de`: the bytes past `n` are `fond`, so that a short
// field is tested as if it were padded with characters that pass the test.
// These are compiled in place (the widths are constants there: a copy of a
// width known only at run time would cost more than the test saves).
namespace mot {
inline constexpr std::size_t OCTETS = 8;
inline constexpr std::uint64_t BLANCS = 0x2020202020202020ULL;
inline constexpr std::uint64_t ZEROS = 0x3030303030303030ULL;
inline constexpr std::uint64_t UNS = 0x0101010101010101ULL;  // byte c repeated: UNS * c

[[gnu::always_inline]] inline std::uint64_t mot_de(const char* champ, std::size_t n,
                                                   std::uint64_t fond) {
  // An empty field may have no bytes at all: nothing is copied from it.
  if (n != 0) std::memcpy(&fond, champ, n < OCTETS ? n : OCTETS);
  return fond;
}

// True when every byte of `octets` is a digit: its high half is 3 and its low
// half at most 9 (adding 6 to a low half of 10 or more carries into the high
// half, never past its byte).
constexpr bool chiffres(std::uint64_t octets) {
  constexpr std::uint64_t HAUTS = 0xF0F0F0F0F0F0F0F0ULL;
  constexpr std::uint64_t BAS = 0x0F0F0F0F0F0F0F0FULL;
  constexpr std::uint64_t SIX = 0x0606060606060606ULL;
  return (octets & HAUTS) == ZEROS && (((octets & BAS) + SIX) & HAUTS) == 0;
}

// True when every byte of `octets` lies between `bas` and `haut` (1 <= bas <=
// haut < 128). For a byte below 128, adding 127 - haut sets its high bit when
// it is above `haut` and adding 128 - bas when it is at least `bas`, neither
// carrying out of the byte; a byte of 128 or more fails on its own high bit,
// whatever the carries did to the others.
constexpr bool entre(std::uint64_t octets, unsigned char bas, unsigned char haut) {
  constexpr std::uint64_t HAUTS_BITS = 0x8080808080808080ULL;
  const std::uint64_t au_dessus = octets + UNS * (0x7FU - haut);
  const std::uint64_t au_moins = octets + UNS * (0x80U - bas);
  return ((octets | au_dessus | ~au_moins) & HAUTS_BITS) == 0;
}
}  // namespace mot

// Texts up to this length are tested inline, a word at a time (the loop
// unrolled where the length is a constant: every field of a record is at
// most 20 characters); longer ones by the named fallbacks below.
inline constexpr std::size_t LONGUEUR_TEST_EN_LIGNE = 3 * mot::OCTETS;

// True when every character of `texte` is a digit (an empty text included).
// controle_format with a pattern of as many '9' gives FORMAT_CONFORME
// exactly then over the whole field (MODE_CHAMP_ENTIER) whatever the minimum
// up to the width, and in any mode with the width as minimum.
bool que_des_chiffres_long(std::string_view texte);
[[gnu::always_inline]] inline bool que_des_chiffres(std::string_view texte) {
  if (texte.size() > LONGUEUR_TEST_EN_LIGNE) return que_des_chiffres_long(texte);
  std::size_t i = 0;
  for (; i + mot::OCTETS <= texte.size(); i += mot::OCTETS) {
    if (!mot::chiffres(mot::mot_de(texte.data() + i, mot::OCTETS, mot::ZEROS))) return false;
  }
  return mot::chiffres(mot::mot_de(texte.data() + i, texte.size() - i, mot::ZEROS));
}

// `texte` without its trailing blanks (a field as the files show it).
constexpr std::string_view sans_blancs_a_droite(std::string_view texte) {
  while (!texte.empty() && texte.back() == ' ') texte.remove_suffix(1);
  return texte;
}

// True when every character of `texte` is a blank (an empty text included),
// in the same two forms.
bool que_des_blancs_long(std::string_view texte);
[[gnu::always_inline]] inline bool que_des_blancs(std::string_view texte) {
  if (texte.size() > LONGUEUR_TEST_EN_LIGNE) return que_des_blancs_long(texte);
  std::size_t i = 0;
  for (; i + mot::OCTETS <= texte.size(); i += mot::OCTETS) {
    if (mot::mot_de(texte.data() + i, mot::OCTETS, mot::BLANCS) != mot::BLANCS) return false;
  }
  return mot::mot_de(texte.data() + i, texte.size() - i, mot::BLANCS) == mot::BLANCS;
}

// Value of a text read as the C library's decimal conversion reads it, but
// never past the end of `texte`: leading white space, an optional sign, then
// digits up to the first other character; no digit gives 0. Saturates far
// beyond any field width instead of overflowing.
std::int64_t lit_entier(std::string_view texte);

// The same value, computed in place when the text is all digits (the usual
// field, read many times a record).
inline std::int64_t lit_entier_rapide(std::string_view texte) {
  constexpr std::size_t CHIFFRES_SANS_PLAFOND = 18;
  if (texte.size() > CHIFFRES_SANS_PLAFOND) return lit_entier(texte);
  std::int64_t valeur = 0;
  for (const char c : texte) {
    if (!est_chiffre(c)) return lit_entier(texte);
    valeur = valeur * 10 + (c - '0');
  }
  return valeur;
}

// Numbers are written by one core, `ecrit_chiffres`, two digits at a time
// from CHIFFRES_PAR_DEUX; every writer below is a width around it.

// The `largeur` last digits of `valeur`, zeros in front, at `champ` (written
// from the right, two at a time).
template <typename Entier>
[[gnu::always_inline]] inline void ecrit_chiffres(char* champ, std::size_t largeur, Entier valeur) {
  static_assert(std::is_unsigned_v<Entier>);
  std::size_t fin = largeur;
  for (; fin >= 2; fin -= 2) {
    std::memcpy(champ + fin - 2, &CHIFFRES_PAR_DEUX[2 * static_cast<std::size_t>(valeur % 100)], 2);
    valeur /= 100;
  }
  if (fin == 1) champ[0] = static_cast<char>('0' + valeur % 10);
}

// The text that "%0<largeur>d" gives for `valeur` (a minus sign counts as one
// character), for a width of at most 32, held in place so that the writers
// of the output lines build it without touching the heap.
struct TexteNombre {
  static constexpr std::size_t LARGEUR_MAX = 32;
  std::array<char, LARGEUR_MAX + 20> caracteres;
  std::size_t longueur = 0;
  std::string_view vue() const { return {caracteres.data(), longueur}; }
  // Its first `largeur` characters at most, as "%0<largeur>d" then a cut.
  std::string_view coupe(std::size_t largeur) const { return vue().substr(0, largeur); }
};

// The widths up to which a number is written digit by digit in place, and the
// powers of ten that bound the numbers filling each (a table of the namespace,
// so that no call builds it anew).
inline constexpr std::size_t LARGEUR_NOMBRE_DIRECTE = 5;
inline constexpr std::array<std::uint32_t, LARGEUR_NOMBRE_DIRECTE + 1> PUISSANCES_DE_DIX = {
    1, 10, 100, 1000, 10000, 100000};
// True when `valeur` fills `largeur` digits without a sign, within those widths.
inline bool nombre_direct(std::size_t largeur, long long valeur) {
  return largeur >= 1 && largeur <= LARGEUR_NOMBRE_DIRECTE && valeur >= 0 &&
         valeur < PUISSANCES_DE_DIX[largeur];
}

// `texte_nombre_court` for any number: the sign, the zeros, the digits.
TexteNombre texte_nombre_general(std::size_t largeur, long long valeur);

// The "%0<largeur>d" text of `valeur`: inline for a number that fills a width
// of at most 5, the usual one; any other through `texte_nombre_general`.
inline TexteNombre texte_nombre_court(std::size_t largeur, long long valeur) {
  if (!nombre_direct(largeur, valeur)) return texte_nombre_general(largeur, valeur);
  TexteNombre texte;
  texte.longueur = largeur;
  ecrit_chiffres(texte.caracteres.data(), largeur, static_cast<std::uint32_t>(valeur));
  return texte;
}

// `ecrit_nombre` for a number that does not fill its width.
void ecrit_nombre_general(char* champ, std::size_t largeur, long long valeur);

// Writes the "%0<largeur>d" text of `valeur` cut to its first `largeur`
// characters, so nothing spills into the next field: 7 gives "007", 1234
// gives "123" and -5 gives "-05" with a width of 3.
inline void ecrit_nombre(char* champ, std::size_t largeur, long long valeur) {
  if (nombre_direct(largeur, valeur)) {
    ecrit_chiffres(champ, largeur, static_cast<std::uint32_t>(valeur));
    return;
  }
  ecrit_nombre_general(champ, largeur, valeur);
}

// `ecrit_nombre` at a width known when the program is built: a number that
// fills its width, the usual case, goes to the digit writer with its width a
// constant; any other (negative, too wide) to `ecrit_nombre_general`.
template <std::size_t LARGEUR>
[[gnu::always_inline]] inline void ecrit_nombre_fixe(char* champ, long long valeur) {
  static_assert(LARGEUR >= 1 && LARGEUR < PUISSANCES_DE_DIX.size());
  if (valeur < 0 || valeur >= PUISSANCES_DE_DIX[LARGEUR]) [[unlikely]] {
    ecrit_nombre_general(champ, LARGEUR, valeur);
    return;
  }
  ecrit_chiffres(champ, LARGEUR, static_cast<std::uint32_t>(valeur));
}

// The same text in full, for the places that write numbers without a width.
std::string texte_nombre(std::size_t largeur, long long valeur);

}  // namespace korvane

#endif  // KORVANE_RPSS_FORMATS_H_

// Windows-1252, the code page of every text file of a run.
//
// Sources are UTF-8 and say every French text as it reads. A text that goes
// to one of the run's files is written as a UTF-8 literal with the suffix
// _cp1252, which turns it into Windows-1252 bytes at compile time:
//
//   constexpr std::string_view MESSAGE = "Erreur d'écriture dans le fichier "_cp1252;
//
// A character that Windows-1252 cannot hold, or a literal that is not valid
// UTF-8, does not compile. The result is a std::string_view on bytes with
// static storage.
#ifndef KORVANE_PLATEFORME_CP1252_H_
#define KORVANE_PLATEFORME_CP1252_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace korvane {

// Code points of the bytes 0x80 to 0x9F; 0 where Windows-1252 has no
// character. Bytes 0x00 to 0x7F and 0xA0 to 0xFF are the code points of the
// same value.
inline constexpr std::array<char32_t, 32> CP1252_ZONE_80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code point of a Windows-1252 byte; 0 for the five bytes without one.
constexpr char32_t point_cp1252(unsigned char octet) {
  if (octet >= 0x80 && octet <= 0x9F) return CP1252_ZONE_80[octet - 0x80];
  return octet;
}

// One character of UTF-8 at the start of `texte`: its code point and the
// number of bytes it takes. `longueur` is 0 when those bytes are not
// well-formed UTF-8: a byte that cannot start a character, a continuation
// byte missing or cut short by the end of `texte`, an overlong form, a
// surrogate or a point beyond U+10FFFF. The one decoder of the library, at
// compile time (the literal below) as at run time.
struct CaractereUtf8 {
  char32_t point = 0;
  std::size_t longueur = 0;
};

constexpr CaractereUtf8 decode_utf8(std::string_view texte) {
  if (texte.empty()) return {};
  const auto premier = static_cast<unsigned char>(texte[0]);
  std::size_t suite = 0;
  char32_t point = 0;
  if (premier < 0x80) return {premier, 1};
  if ((premier & 0xE0) == 0xC0) {
    suite = 1;
    point = premier & 0x1F;
  } else if ((premier & 0xF0) == 0xE0) {
    suite = 2;
    point = premier & 0x0F;
  } else if ((premier & 0xF8) == 0xF0) {
    suite = 3;
    point = premier & 0x07;
  } else {
    return {};
  }
  if (texte.size() <= suite) return {};
  for (std::size_t k = 1; k <= suite; ++k) {
    const auto octet = static_cast<unsigned char>(texte[k]);
    if ((octet & 0xC0) != 0x80) return {};
    point = (point << 6) | (octet & 0x3F);
  }
  // Overlong forms have a code point below what their length allows.
  constexpr char32_t MINIMUM[] = {0, 0x80, 0x800, 0x10000};
  if (point < MINIMUM[suite] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return {};
  }
  return {point, suite + 1};
}

namespace cp1252_detail {

// Reached only during constant evaluation, where calling it is an error:
// the compiler then names the literal that cannot be converted.
inline void caractere_hors_cp1252() {}
inline void utf8_invalide() {}

// The Windows-1252 byte of a code point, for the conversion at compile time.
consteval unsigned char octet_de(char32_t point) {
  if (point < 0x80 || (point >= 0xA0 && point <= 0xFF)) return static_cast<unsigned char>(point);
  for (std::size_t i = 0; i < CP1252_ZONE_80.size(); ++i) {
    if (CP1252_ZONE_80[i] != 0 && CP1252_ZONE_80[i] == point)
      return static_cast<unsigned char>(0x80 + i);
  }
  caractere_hors_cp1252();
  return 0;
}

// A string literal as a template argument: its UTF-8 bytes, terminator
// included.
template <std::size_t N>
struct LitteralUtf8 {
  char octets[N];
  consteval LitteralUtf8(const char (&texte)[N]) {
    for (std::size_t i = 0; i < N; ++i) octets[i] = texte[i];
  }
};

// The converted bytes and their count. The array is as long as the UTF-8
// literal, which is never shorter than its conversion.
template <std::size_t N>
struct TexteCp1252 {
  std::array<char, N> octets{};
  std::size_t taille = 0;
};

template <std::size_t N>
consteval TexteCp1252<N> convertit(const LitteralUtf8<N>& source) {
  TexteCp1252<N> sortie;
  const std::size_t fin = N - 1;  // the terminator is not converted
  std::size_t i = 0;
  while (i < fin) {
    const CaractereUtf8 c = decode_utf8(std::string_view(source.octets + i, fin - i));
    if (c.longueur == 0) {
      utf8_invalide();
      return sortie;
    }
    sortie.octets[sortie.taille++] = static_cast<char>(octet_de(c.point));
    i += c.longueur;
  }
  return sortie;
}

template <LitteralUtf8 S>
inline constexpr TexteCp1252 CONVERTI = convertit(S);

}  // namespace cp1252_detail

inline namespace litteraux {

template <cp1252_detail::LitteralUtf8 S>
consteval std::string_view operator""_cp1252() {
  return {cp1252_detail::CONVERTI<S>.octets.data(), cp1252_detail::CONVERTI<S>.taille};
}

}  // namespace litteraux

}  // namespace korvane

#endif  // KORVANE_PLATEFORME_CP1252_H_

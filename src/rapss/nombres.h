// Numbers of the RAPSS line and of the differences file, written in place at
// a width known when the program is built.
#ifndef KORVANE_RAPSS_NOMBRES_H_
#define KORVANE_RAPSS_NOMBRES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rpss/formats.h"

namespace korvane {

namespace detail {
// "000" to "999", three characters a number in four bytes: the width of the
// day counts, the ages and the zones' days.
inline constexpr std::array<std::array<char, 4>, 1000> TROIS_CHIFFRES = [] {
  std::array<std::array<char, 4>, 1000> t{};
  for (std::size_t i = 0; i < 1000; ++i) {
    t[i] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
            static_cast<char>('0' + i % 10), '\0'};
  }
  return t;
}();
}  // namespace detail

// Writes `valeur` into the `LARGEUR` characters at `champ` as `ecrit_nombre`
// does ("%0<LARGEUR>d" cut to its first LARGEUR characters). A number that
// fills its width, the usual case, is written from tables of two or three
// digits; any other (negative, too wide) goes to `ecrit_nombre`.
template <std::size_t LARGEUR>
inline void ecrit_nombre_fixe(char* champ, long long valeur) {
  static_assert(LARGEUR >= 1 && LARGEUR < std::size(PUISSANCES_DE_DIX));
  if (valeur < 0 || valeur >= PUISSANCES_DE_DIX[LARGEUR]) [[unlikely]] {
    ecrit_nombre(champ, LARGEUR, valeur);
    return;
  }
  auto reste = static_cast<std::uint32_t>(valeur);
  if constexpr (LARGEUR == 3) {
    std::memcpy(champ, detail::TROIS_CHIFFRES[reste].data(), LARGEUR);
    return;
  }
  std::size_t fin = LARGEUR;
  while (fin >= 2) {
    std::memcpy(champ + fin - 2, &CHIFFRES_PAR_DEUX[2 * (reste % 100)], 2);
    reste /= 100;
    fin -= 2;
  }
  if (fin == 1) champ[0] = static_cast<char>('0' + reste);
}

}  // namespace korvane

#endif  // KORVANE_RAPSS_NOMBRES_H_

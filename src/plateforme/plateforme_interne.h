// Pieces shared by the implementations of the platform layer; not part of the
// interface that the rest of the library sees.
#ifndef KORVANE_PLATEFORME_PLATEFORME_INTERNE_H_
#define KORVANE_PLATEFORME_PLATEFORME_INTERNE_H_

#include <string>
#include <string_view>
#include <utility>

#include "plateforme/plateforme.h"

namespace korvane::interne {

// Now, in local time to the minute, from the system clock: the one reading
// of the clock, for today's date of the controls and for the time stamp of
// the page. False when the clock or the conversion fails. Each platform
// supplies its own.
bool horodatage_systeme(Horodatage& horodatage);

// The directory part of `chemin` ("." for none) and its last component, as
// the system splits a path. Each platform supplies its own.
std::pair<std::string, std::string_view> coupe_chemin(const std::string& chemin);

// True when both paths name one existing directory. Each platform supplies
// its own.
bool meme_repertoire(const std::string& a, const std::string& b);

// ASCII letter case folding, independent of the locale: names in INI files
// and table file names are compared this way on every platform.
constexpr unsigned char minuscule_ascii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

constexpr bool egal_sans_casse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (minuscule_ascii(static_cast<unsigned char>(a[i])) !=
        minuscule_ascii(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace korvane::interne

#endif  // KORVANE_PLATEFORME_PLATEFORME_INTERNE_H_

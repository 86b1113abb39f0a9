// Windows-1252 bytes of the run's files turned into the UTF-8 that the
// terminal and the HTML page show.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_TEXTE_UTF8_H_
#define KORVANE_OUTILS_GENERE_RAPSS_TEXTE_UTF8_H_

#include <string>
#include <string_view>

namespace korvane::commande {

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane
// (every character of Windows-1252 is one).
void ajoute_utf8(std::string& sortie, char32_t point);

// Windows-1252 to UTF-8; the five bytes that Windows-1252 leaves undefined
// become '?'.
std::string en_utf8(std::string_view cp1252);

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_TEXTE_UTF8_H_

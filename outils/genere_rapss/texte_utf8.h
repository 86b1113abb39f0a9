// Windows-1252 bytes of the run's files turned into the UTF-8 that the
// terminal and the HTML page show.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_TEXTE_UTF8_H_
#define KORVANE_OUTILS_GENERE_RAPSS_TEXTE_UTF8_H_

#include <string>
#include <string_view>

#include "plateforme/chemins.h"

namespace korvane::commande {

using korvane::ajoute_utf8;

// Windows-1252 to UTF-8; the five bytes that Windows-1252 leaves undefined
// become '?'.
std::string en_utf8(std::string_view cp1252);

// UTF-8 text made safe for a terminal: every control character but the line
// feed is shown by its code instead of acting (ESC as \x1B, BEL as \x07, CR
// as \x0D, DEL as \x7F; a C1 control such as U+009B as \u009B), so that a
// record's bytes can neither move the cursor nor clear the screen.
std::string pour_terminal(std::string_view utf8);

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_TEXTE_UTF8_H_

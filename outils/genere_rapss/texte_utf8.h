// Windows-1252 bytes of the run's files turned into the UTF-8 that the
// terminal and the HTML page show.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_TEXTE_UTF8_H_
#define KORVANE_OUTILS_GENERE_RAPSS_TEXTE_UTF8_H_

#include <optional>
#include <string>
#include <string_view>

#include "plateforme/chemins.h"

namespace korvane::commande {

// Windows-1252 to UTF-8; the five bytes that Windows-1252 leaves undefined
// become '?'.
std::string en_utf8(std::string_view cp1252);

// UTF-8 text made safe for a terminal: every control character but the line
// feed is shown by its code instead of acting (ESC as \x1B, BEL as \x07, CR
// as \x0D, DEL as \x7F; a C1 control such as U+009B as \u009B), so that a
// record's bytes can neither move the cursor nor clear the screen.
std::string pour_terminal(std::string_view utf8);

// A path or an argument (the system's bytes, an INI value) for the terminal:
// in UTF-8, its control characters shown by their codes.
std::string affichable(std::string_view octets);

// The characters of each period bound on the command line (DDMMYYYY).
inline constexpr std::size_t LONGUEUR_BORNE = 8;

// The usage error of a bound that is not 8 characters long ("la borne « … »
// doit compter 8 caractères (JJMMAAAA)."), the first one; nothing when both
// are. Whether a bound is a date is for the run and the checks before it.
std::optional<std::string> erreur_longueur_bornes(const char* debut, const char* fin);

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_TEXTE_UTF8_H_

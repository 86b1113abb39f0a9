/*
 * Prepares text for display: bytes are first brought to UTF-8, then control characters are
 * replaced by visible codes, which affichable does in one go for paths and arguments.
 */
#include "texte_utf8.h"

#include <cstdio>
#include <cstring>

namespace korvane::commande {

std::string en_utf8(std::string_view cp1252) {
  return utf8_depuis_cp1252(cp1252, U'?');
}

std::string pour_terminal(std::string_view utf8) {
  std::string sortie;
  sortie.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char code[8];
    // A tab is escaped too, as \x09.
    if ((c < 0x20 && c != '\n') || c == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
      sortie += code;
    } else if (c == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      std::snprintf(code, sizeof code, "\\u%04X",
                    static_cast<unsigned>(static_cast<unsigned char>(utf8[i + 1])));
      sortie += code;
      ++i;
    } else {
      sortie += static_cast<char>(c);
    }
  }
  return sortie;
}

std::string affichable(std::string_view octets) {
  return pour_terminal(chemin_en_utf8(octets));
}

std::optional<std::string> erreur_longueur_bornes(const char* debut, const char* fin) {
  for (const char* borne : {debut, fin}) {
    // Counts bytes, so an accented letter in UTF-8 counts as two; both pointers must be non-null.
    if (std::strlen(borne) != LONGUEUR_BORNE) {
      return "la borne « " + affichable(borne) + " » doit compter 8 caractères (JJMMAAAA).";
    }
  }
  return std::nullopt;
}

}  // namespace korvane::commande

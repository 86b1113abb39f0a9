#include "texte_utf8.h"

#include "plateforme/cp1252.h"

namespace korvane::commande {

void ajoute_utf8(std::string& sortie, char32_t point) {
  if (point < 0x80) {
    sortie += static_cast<char>(point);
  } else if (point < 0x800) {
    sortie += static_cast<char>(0xC0 | (point >> 6));
    sortie += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    sortie += static_cast<char>(0xE0 | (point >> 12));
    sortie += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (point & 0x3F));
  }
}

std::string en_utf8(std::string_view cp1252) {
  std::string sortie;
  for (unsigned char c : cp1252) {
    char32_t point = point_cp1252(c);
    if (point == 0 && c != 0) point = U'?';
    ajoute_utf8(sortie, point);
  }
  return sortie;
}

}  // namespace korvane::commande

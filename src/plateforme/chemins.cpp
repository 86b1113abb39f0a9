// The parts of chemins.h that are the same on every system.
#include "plateforme/chemins.h"

#include <system_error>

#include "plateforme/cp1252.h"

namespace korvane {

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

bool est_utf8(std::string_view texte) {
  std::size_t i = 0;
  while (i < texte.size()) {
    const auto c = static_cast<unsigned char>(texte[i]);
    std::size_t suite = 0;
    char32_t point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      suite = 1;
      point = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      suite = 2;
      point = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      suite = 3;
      point = c & 0x07;
    } else {
      return false;
    }
    if (texte.size() - i <= suite) return false;
    for (std::size_t k = 1; k <= suite; ++k) {
      const auto octet = static_cast<unsigned char>(texte[i + k]);
      if ((octet & 0xC0) != 0x80) return false;
      point = (point << 6) | (octet & 0x3F);
    }
    constexpr char32_t MINIMUM[] = {0, 0x80, 0x800, 0x10000};
    if (point < MINIMUM[suite] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += suite + 1;
  }
  return true;
}

std::string utf8_depuis_cp1252(std::string_view cp1252, char32_t remplacant) {
  std::string sortie;
  sortie.reserve(cp1252.size());
  for (unsigned char c : cp1252) {
    char32_t point = point_cp1252(c);
    if (point == 0 && c != 0) point = remplacant;
    ajoute_utf8(sortie, point);
  }
  return sortie;
}

std::string chemin_complet_normalise(std::string_view octets) {
  if (octets.empty()) return {};
  std::error_code erreur;
  const std::filesystem::path complet = std::filesystem::absolute(chemin_fs(octets), erreur);
  return erreur ? std::string(octets) : octets_chemin(complet.lexically_normal());
}

}  // namespace korvane

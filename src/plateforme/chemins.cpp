// The parts of chemins.h that are the same on every system.
#include "plateforme/chemins.h"

#include <system_error>

#include "plateforme/cp1252.h"

namespace korvane {

void ajoute_utf8(std::string& sortie, char32_t point) {
  if (point < 0x80) {
    sortie += static_cast<char>(point);
  } else if (point < 0x800) {
    // U+00E9 gives 0xC3 0xA9: the top 5 bits, then the low 6.
    sortie += static_cast<char>(0xC0 | (point >> 6));
    sortie += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    // Three bytes hold 16 bits; a point above U+FFFF would spill into the marker bits of the first
    // byte.
    sortie += static_cast<char>(0xE0 | (point >> 12));
    sortie += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (point & 0x3F));
  }
}

bool est_utf8(std::string_view texte) {
  while (!texte.empty()) {
    const CaractereUtf8 c = decode_utf8(texte);
    // Stopping here also keeps the loop finite, since a length of 0 would remove nothing.
    if (c.longueur == 0) return false;
    texte.remove_prefix(c.longueur);
  }
  return true;
}

std::string utf8_depuis_cp1252(std::string_view cp1252, char32_t remplacant) {
  std::string sortie;
  sortie.reserve(cp1252.size());
  for (unsigned char c : cp1252) {
    char32_t point = point_cp1252(c);
    // A zero point is also the true value of byte 0x00, which is therefore kept and not replaced.
    if (point == 0 && c != 0) point = remplacant;
    ajoute_utf8(sortie, point);
  }
  return sortie;
}

std::string chemin_complet_normalise(std::string_view octets) {
  if (octets.empty()) return {};
  std::error_code erreur;
  const std::filesystem::path complet = std::filesystem::absolute(chemin_fs(octets), erreur);
  // lexically_normal works on the text alone, without following symbolic links: "/a/lien/.."
  // becomes "/a/" wherever lien points.
  return erreur ? std::string(octets) : octets_chemin(complet.lexically_normal());
}

}  // namespace korvane

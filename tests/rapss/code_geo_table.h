// Test helpers for the geographic coding: codegeog.tab built in memory, and a
// FichierBinaire that reads a byte vector, so that lookups need no file.
#ifndef KORVANE_TESTS_RAPSS_CODE_GEO_TABLE_H_
#define KORVANE_TESTS_RAPSS_CODE_GEO_TABLE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "fichier_memoire.h"
#include "plateforme/plateforme.h"

namespace korvane::test {

// One record of codegeog.tab: the suffix byte and the 24-bit encoded code.
struct EnregCodeGeo {
  unsigned suffixe = 0;
  std::uint32_t valeur = 0;
};

// Encoded value of five position digits (weights 25289, 1331, 121, 11, 1).
constexpr std::uint32_t valeur_code_geo(std::uint32_t c1, std::uint32_t c2, std::uint32_t c3,
                                        std::uint32_t c4, std::uint32_t c5) {
  return c1 * 25289 + c2 * 1331 + c3 * 121 + c4 * 11 + c5;
}

// Builds the bytes of codegeog.tab: 62 zero bytes, 1021 big-endian index
// entries, then the records of every prefix in ascending prefix order, each
// prefix's records in the order given.
class TableCodeGeo {
 public:
  static constexpr std::size_t TAILLE_ZONE_LIBRE = 62;
  static constexpr int NB_ENTREES = 1021;
  static constexpr std::size_t DEBUT_ENREGISTREMENTS = TAILLE_ZONE_LIBRE + 2 * NB_ENTREES;
  static constexpr std::size_t TAILLE_ENREG = 4;

  TableCodeGeo& prefixe(int numero, std::vector<EnregCodeGeo> enregistrements) {
    auto& liste = prefixes_[numero];
    liste.insert(liste.end(), enregistrements.begin(), enregistrements.end());
    return *this;
  }

  std::vector<unsigned char> octets() const {
    std::vector<unsigned char> octets(DEBUT_ENREGISTREMENTS, 0);
    int numero_enreg = 0;
    for (int p = 0; p < NB_ENTREES; ++p) {
      ecrit_entree(octets, p, static_cast<std::uint16_t>(numero_enreg));
      const auto trouve = prefixes_.find(p);
      if (trouve == prefixes_.end()) continue;
      for (const EnregCodeGeo& e : trouve->second) {
        ecrit_enreg(octets, static_cast<std::size_t>(numero_enreg), e);
        ++numero_enreg;
      }
    }
    return octets;
  }

  // Overwrites index entry `p` of built bytes, to damage a table.
  static void ecrit_entree(std::vector<unsigned char>& octets, int p, std::uint16_t valeur) {
    const std::size_t position = TAILLE_ZONE_LIBRE + 2 * static_cast<std::size_t>(p);
    octets[position] = static_cast<unsigned char>(valeur >> 8);
    octets[position + 1] = static_cast<unsigned char>(valeur);
  }

  // Overwrites record `r` of built bytes.
  static void ecrit_enreg(std::vector<unsigned char>& octets, std::size_t r, EnregCodeGeo e) {
    const std::size_t position = DEBUT_ENREGISTREMENTS + TAILLE_ENREG * r;
    if (octets.size() < position + TAILLE_ENREG) octets.resize(position + TAILLE_ENREG, 0);
    octets[position] = static_cast<unsigned char>(e.suffixe);
    octets[position + 1] = static_cast<unsigned char>(e.valeur >> 16);
    octets[position + 2] = static_cast<unsigned char>(e.valeur >> 8);
    octets[position + 3] = static_cast<unsigned char>(e.valeur);
  }

 private:
  std::map<int, std::vector<EnregCodeGeo>> prefixes_;
};

}  // namespace korvane::test

#endif  // KORVANE_TESTS_RAPSS_CODE_GEO_TABLE_H_

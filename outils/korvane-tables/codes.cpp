/*
 * Converts table codes between their text form and compact numbers, and moves big-endian integers
 * into and out of byte runs. Malformed text gives nullopt; in the other direction an out-of-range
 * number gives "?" or nullopt, except in extension_de_cle, which relies on its caller. Each pair
 * is inverse up to letter case and trailing blanks. The functions share no mutable state.
 */
#include "codes.h"

#include <array>

namespace korvane::outil_tables {

namespace {

bool est_chiffre(char c) {
  return c >= '0' && c <= '9';
}

char en_majuscule(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

struct Position {
  std::string_view alphabet;
  std::uint32_t poids;
};

// Each weight is the product of the alphabet sizes to its right: 11, 11 * 11 = 121, 121 * 11 =
// 1331, 1331 * 19 = 25289. Changing an alphabet means recomputing every weight before it. "1A23A"
// gives 25289 + 13310 + 242 + 33 + 10 = 38884.
constexpr std::array<Position, 5> POSITIONS_GEO = {{
    {"0123456789", 25289},
    {"0123456789ABCDEFGHJ", 1331},
    {"0123456789C", 121},
    {"0123456789A", 11},
    {"0123456789A", 1},
}};

}  // namespace

std::optional<int> numero_categorie(std::string_view categorie) {
  if (categorie.size() != 3) return std::nullopt;
  const char lettre = en_majuscule(categorie[0]);
  if (lettre < 'A' || lettre > 'Z' || !est_chiffre(categorie[1]) || !est_chiffre(categorie[2])) {
    return std::nullopt;
  }
  return (lettre - 'A') * 100 + (categorie[1] - '0') * 10 + (categorie[2] - '0');
}

// The limit is 26 letters times 100 numbers; 105 gives "B05".
std::string nom_categorie(int numero) {
  if (numero < 0 || numero >= 2600) return "?";
  return {static_cast<char>('A' + numero / 100), static_cast<char>('0' + numero / 10 % 10),
          static_cast<char>('0' + numero % 10)};
}

std::optional<std::uint16_t> cle_extension(std::string_view extension) {
  if (extension.size() > 3) return std::nullopt;
  std::array<int, 3> valeurs{0, 0, 0};
  for (std::size_t i = 0; i < extension.size(); ++i) {
    const char c = extension[i];
    if (c == '_') {
      valeurs[i] = 0;
    } else if (est_chiffre(c)) {
      valeurs[i] = c - '0' + 1;
    } else if (c == '+' && i < 2) {
      // '+' is refused in third place because that place has only 11 values (0 to 10); an 11 there
      // would carry into the second and collide with another key.
      valeurs[i] = 11;
    } else {
      return std::nullopt;
    }
  }
  // "1+" gives 132 * 2 + 11 * 11 + 0 = 385; the highest key is "+++" without its last sign, "++9",
  // at 1583.
  return static_cast<std::uint16_t>(132 * valeurs[0] + 11 * valeurs[1] + valeurs[2]);
}

std::string extension_de_cle(std::uint16_t cle) {
  // For 385 this yields 2, 35 % 12 = 11 and 0, hence "1+_" and then "1+". A blank before a digit
  // stays: 22 gives "_1".
  const std::array<int, 3> valeurs{cle / 132, cle / 11 % 12, cle % 11};
  std::string texte;
  for (const int v : valeurs) {
    texte += v == 0 ? '_' : v == 11 ? '+' : static_cast<char>('0' + v - 1);
  }
  while (!texte.empty() && texte.back() == '_') texte.pop_back();
  return texte;
}

std::optional<int> numero_prefixe(std::string_view prefixe) {
  if (prefixe.size() != 3 || !est_chiffre(prefixe[2])) return std::nullopt;
  const int dernier = prefixe[2] - '0';
  if (prefixe[0] == '2' && prefixe[1] == 'A') return 300 + dernier;
  if (prefixe[0] == '2' && prefixe[1] == 'B') return 310 + dernier;
  if (!est_chiffre(prefixe[0]) || !est_chiffre(prefixe[1])) return std::nullopt;
  const int valeur = (prefixe[0] - '0') * 100 + (prefixe[1] - '0') * 10 + dernier;
  // Skips the 20 numbers taken by 2A and 2B, so "300" becomes 320. Those two are matched in upper
  // case only.
  return valeur < 300 ? valeur : valeur + 20;
}

std::string nom_prefixe(int numero) {
  if (numero < 0 || numero >= 1020) return "?";
  if (numero >= 300 && numero < 320) {
    return {'2', numero < 310 ? 'A' : 'B', static_cast<char>('0' + numero % 10)};
  }
  const int valeur = numero < 300 ? numero : numero - 20;
  return {static_cast<char>('0' + valeur / 100), static_cast<char>('0' + valeur / 10 % 10),
          static_cast<char>('0' + valeur % 10)};
}

std::optional<std::uint32_t> encode_code_geo(std::string_view code) {
  if (code.size() != POSITIONS_GEO.size()) return std::nullopt;
  std::uint32_t valeur = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const auto rang = POSITIONS_GEO[i].alphabet.find(en_majuscule(code[i]));
    if (rang == std::string_view::npos) return std::nullopt;
    valeur += static_cast<std::uint32_t>(rang) * POSITIONS_GEO[i].poids;
  }
  return valeur;
}

std::optional<std::string> decode_code_geo(std::uint32_t valeur) {
  std::string code;
  for (const auto& position : POSITIONS_GEO) {
    const std::uint32_t rang = valeur / position.poids;
    valeur %= position.poids;
    // Can fail only at the first symbol: after each remainder, the quotient by the next weight is
    // below the size of that alphabet.
    if (rang >= position.alphabet.size()) return std::nullopt;
    code += position.alphabet[rang];
  }
  return code;
}

void pose_be16(std::vector<std::uint8_t>& octets, std::uint16_t valeur) {
  octets.push_back(static_cast<std::uint8_t>(valeur >> 8));
  octets.push_back(static_cast<std::uint8_t>(valeur & 0xFFu));
}

void pose_be24(std::vector<std::uint8_t>& octets, std::uint32_t valeur) {
  octets.push_back(static_cast<std::uint8_t>((valeur >> 16) & 0xFFu));
  octets.push_back(static_cast<std::uint8_t>((valeur >> 8) & 0xFFu));
  octets.push_back(static_cast<std::uint8_t>(valeur & 0xFFu));
}

void pose_be32(std::vector<std::uint8_t>& octets, std::uint32_t valeur) {
  octets.push_back(static_cast<std::uint8_t>(valeur >> 24));
  pose_be24(octets, valeur);
}

// The readers check no length: the span must hold at least 2, 3 or 4 bytes according to the
// function; extra bytes are ignored.
std::uint16_t lit_be16(std::span<const std::uint8_t> octets) {
  return static_cast<std::uint16_t>((unsigned{octets[0]} << 8) | unsigned{octets[1]});
}

std::uint32_t lit_be24(std::span<const std::uint8_t> octets) {
  return (std::uint32_t{octets[0]} << 16) | (std::uint32_t{octets[1]} << 8) |
         std::uint32_t{octets[2]};
}

std::uint32_t lit_be32(std::span<const std::uint8_t> octets) {
  return (std::uint32_t{octets[0]} << 24) | lit_be24(octets.subspan(1));
}

}  // namespace korvane::outil_tables

/*
 * Converts numbers between their text in a source and 64-bit integers, without floating point, so
 * that no decimal is rounded. Both readers strip the sign, accumulate the digits through a shared
 * helper and put the sign back at the end. They report bad input through the state of the Nombre
 * and do not throw. The writer splits a scaled value into its whole and decimal parts.
 */
#include "nombres.h"

namespace korvane::outil_tables {

namespace {

// Beyond every field of the tables, far below the int64 limit.
constexpr std::int64_t PLAFOND = std::int64_t{1} << 50;

// A letter counts as a digit if its value is below the base: 'a' is 10, so it gives -1 in base 10.
int valeur_chiffre(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// Accumulates digits; false when a character is not a digit of the base.
bool accumule(std::string_view chiffres, int base, std::int64_t& valeur, bool& trop_grand) {
  for (const char c : chiffres) {
    const int v = valeur_chiffre(c, base);
    if (v < 0) return false;
    // Below 2^50, one more step in base 16 stays under 2^54, so nothing overflows. Past the limit
    // the digits are still checked, so a bad character wins over trop_grand.
    if (valeur < PLAFOND) {
      valeur = valeur * base + v;
    } else {
      trop_grand = true;
    }
  }
  return true;
}

bool signe(std::string_view& texte) {
  if (!texte.empty() && (texte[0] == '-' || texte[0] == '+')) {
    const bool negatif = texte[0] == '-';
    texte.remove_prefix(1);
    return negatif;
  }
  return false;
}

}  // namespace

Nombre lit_entier(std::string_view texte, bool hexadecimal) {
  const bool negatif = signe(texte);
  int base = 10;
  // "0x" alone is not taken as a prefix; it then fails as decimal on the 'x'.
  if (hexadecimal && texte.size() > 2 && texte[0] == '0' && (texte[1] == 'x' || texte[1] == 'X')) {
    base = 16;
    texte.remove_prefix(2);
  }
  if (texte.empty()) return {};
  std::int64_t valeur = 0;
  bool trop_grand = false;
  if (!accumule(texte, base, valeur, trop_grand)) return {};
  if (trop_grand) return {EtatLecture::trop_grand, negatif ? -PLAFOND : PLAFOND};
  return {EtatLecture::ok, negatif ? -valeur : valeur};
}

Nombre lit_decimal(std::string_view texte, int decimales) {
  const bool negatif = signe(texte);
  const auto marque = texte.find_first_of(".,");
  std::string_view entiere = texte.substr(0, marque);
  std::string_view fraction =
      marque == std::string_view::npos ? std::string_view{} : texte.substr(marque + 1);
  if (entiere.empty() && fraction.empty()) return {};
  // "12." is refused, while ".5" is accepted.
  if (marque != std::string_view::npos && fraction.empty()) return {};
  std::int64_t valeur = 0;
  bool trop_grand = false;
  if (!accumule(entiere, 10, valeur, trop_grand)) return {};
  bool trop_de_decimales = false;
  // With 2 decimals, "1.2500" gives 125 and "1.255" gives trop_de_decimales.
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    const int v = valeur_chiffre(fraction[i], 10);
    if (v < 0) return {};
    if (static_cast<int>(i) >= decimales && v != 0) trop_de_decimales = true;
  }
  for (int i = 0; i < decimales; ++i) {
    const int v = static_cast<std::size_t>(i) < fraction.size()
                      ? valeur_chiffre(fraction[static_cast<std::size_t>(i)], 10)
                      : 0;
    if (valeur < PLAFOND) {
      valeur = valeur * 10 + v;
    } else {
      trop_grand = true;
    }
  }
  if (trop_de_decimales) return {EtatLecture::trop_de_decimales, 0};
  if (trop_grand) return {EtatLecture::trop_grand, negatif ? -PLAFOND : PLAFOND};
  return {EtatLecture::ok, negatif ? -valeur : valeur};
}

std::string ecrit_decimal(std::int64_t valeur, int decimales, bool court) {
  const bool negatif = valeur < 0;
  // Adding 1 before negating keeps the smallest int64 from overflowing.
  std::uint64_t absolue =
      negatif ? static_cast<std::uint64_t>(-(valeur + 1)) + 1u : static_cast<std::uint64_t>(valeur);
  std::uint64_t echelle = 1;
  for (int i = 0; i < decimales; ++i) echelle *= 10;
  std::string fraction;
  if (decimales > 0) {
    fraction = std::to_string(absolue % echelle);
    // Restores lost zeros: 105 with 2 decimals leaves 5, written "05", hence "1.05".
    fraction.insert(0, static_cast<std::size_t>(decimales) - fraction.size(), '0');
  }
  if (court) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  std::string texte = (negatif ? "-" : "") + std::to_string(absolue / echelle);
  if (!fraction.empty()) texte += "." + fraction;
  return texte;
}

}  // namespace korvane::outil_tables

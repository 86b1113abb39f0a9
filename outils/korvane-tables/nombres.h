// Numbers as sources write them: decimal integers, raw values in decimal or
// 0x hexadecimal, and fixed-point decimals converted exactly to a count of
// hundredths or ten-thousandths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::outil_tables {

enum class EtatLecture { ok, pas_un_nombre, trop_de_decimales, trop_grand };

struct Nombre {
  EtatLecture etat = EtatLecture::pas_un_nombre;
  std::int64_t valeur = 0;
};

// Optional sign, then decimal digits; with `hexadecimal`, "0x" and hex digits too.
Nombre lit_entier(std::string_view texte, bool hexadecimal);

// Optional sign, digits, optionally '.' or ',' and digits. The value is
// returned multiplied by 10^decimales; further decimals must be zeros.
Nombre lit_decimal(std::string_view texte, int decimales);

// A scaled value written back with its decimal mark: 12500, 4 -> "1.2500".
// With `court`, trailing zero decimals are left out (3100, 2 -> "31").
std::string ecrit_decimal(std::int64_t valeur, int decimales, bool court);

}  // namespace korvane::outil_tables

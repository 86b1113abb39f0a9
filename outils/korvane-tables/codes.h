// Encodings of the table contents: diagnosis keys, postal-code prefixes,
// encoded geographic codes, big-endian numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::outil_tables {

// Category number of "A00".."Z99" (letter in either case): (letter - A) * 100 + number.
std::optional<int> numero_categorie(std::string_view categorie);
std::string nom_categorie(int numero);

// Key of a diagnosis extension written with '_' for a blank: up to three
// characters, digits, '+' or '_' in the first two places, a digit or '_' in the
// third; missing characters are blanks. Key = 132 a + 11 b + c, with blank 0,
// digit d d + 1, '+' 11.
std::optional<std::uint16_t> cle_extension(std::string_view extension);

// Extension of a key 0..1583, trailing blanks left out ("" for key 0).
std::string extension_de_cle(std::uint16_t cle);

// Prefix number of the first three characters of a postal code: 000..299,
// 2A0..2A9 (300..309), 2B0..2B9 (310..319), 300..999 (320..1019).
std::optional<int> numero_prefixe(std::string_view prefixe);
std::string nom_prefixe(int numero);

// Geographic code in its five-symbol form to its 24-bit value, and back.
// decode gives nothing for a value whose first symbol would be beyond '9'.
std::optional<std::uint32_t> encode_code_geo(std::string_view code);
std::optional<std::string> decode_code_geo(std::uint32_t valeur);

// Big-endian numbers, written into and read from byte runs.
void pose_be16(std::vector<std::uint8_t>& octets, std::uint16_t valeur);
void pose_be24(std::vector<std::uint8_t>& octets, std::uint32_t valeur);
void pose_be32(std::vector<std::uint8_t>& octets, std::uint32_t valeur);
std::uint16_t lit_be16(std::span<const std::uint8_t> octets);
std::uint32_t lit_be24(std::span<const std::uint8_t> octets);
std::uint32_t lit_be32(std::span<const std::uint8_t> octets);

}  // namespace korvane::outil_tables

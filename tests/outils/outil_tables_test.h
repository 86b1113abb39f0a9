// Helpers of the korvane-tables tests: building a source text in memory,
// reading big-endian numbers out of the result, running the command.
#ifndef KORVANE_TESTS_OUTILS_OUTIL_TABLES_TEST_H_
#define KORVANE_TESTS_OUTILS_OUTIL_TABLES_TEST_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "construction.h"
#include "lecture_source.h"

namespace korvane::test {

using Octets = std::vector<std::uint8_t>;

// The bytes of a source that must build; the test fails with the messages otherwise.
inline Octets construit_texte(std::string_view source) {
  const auto lecture = outil_tables::lit_source(source);
  std::string messages;
  for (const auto& e : lecture.erreurs)
    messages += std::to_string(e.ligne) + ": " + e.message + "\n";
  EXPECT_TRUE(lecture.erreurs.empty()) << messages;
  if (!lecture.erreurs.empty()) return {};
  const auto c = outil_tables::construit(lecture.table);
  for (const auto& e : c.erreurs) messages += std::to_string(e.ligne) + ": " + e.message + "\n";
  EXPECT_TRUE(c.erreurs.empty()) << messages;
  return c.octets;
}

// All the faults of a source, from reading and then from building.
inline std::vector<outil_tables::Erreur> erreurs_de(std::string_view source) {
  auto lecture = outil_tables::lit_source(source);
  if (!lecture.erreurs.empty()) return lecture.erreurs;
  return outil_tables::construit(lecture.table).erreurs;
}

inline unsigned u8(const Octets& o, std::size_t p) {
  return o.at(p);
}
inline unsigned be16(const Octets& o, std::size_t p) {
  return o.at(p) * 256u + o.at(p + 1);
}
inline std::uint32_t be32(const Octets& o, std::size_t p) {
  return (std::uint32_t{o.at(p)} << 24) | (std::uint32_t{o.at(p + 1)} << 16) |
         (std::uint32_t{o.at(p + 2)} << 8) | std::uint32_t{o.at(p + 3)};
}
inline Octets tranche(const Octets& o, std::size_t p, std::size_t n) {
  return Octets(o.begin() + static_cast<std::ptrdiff_t>(p),
                o.begin() + static_cast<std::ptrdiff_t>(p + n));
}

// The three fields of descriptor k (1-based) of a container file.
struct Desc {
  unsigned long_enreg;
  std::uint32_t long_section;
  std::uint32_t debut_section;
  bool operator==(const Desc&) const = default;
};
inline Desc descripteur(const Octets& o, std::size_t k) {
  const std::size_t b = 32 * k;
  return {u8(o, b + 20), be32(o, b + 21), be32(o, b + 25)};
}
inline std::ostream& operator<<(std::ostream& os, const Desc& d) {
  return os << "{" << d.long_enreg << ", " << d.long_section << ", " << d.debut_section << "}";
}

}  // namespace korvane::test

#endif  // KORVANE_TESTS_OUTILS_OUTIL_TABLES_TEST_H_

// What a table source says: the records of a table, and the explicit values
// (descriptor fields, index entries, raw bytes, length) that replace those a
// normal build computes. A source text is read into a TableSource, and a
// TableSource is built into the bytes of the table file; a dump goes the other
// way.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "genres.h"

namespace korvane::outil_tables {

// A fault found in a source, with its 1-based line (0 when no line applies).
struct Erreur {
  int ligne = 0;
  std::string message;
};

// Descriptor fields stated by a `descripteur` statement; the others are computed.
struct SurchargeDescripteur {
  int ligne = 0;
  std::optional<std::uint8_t> long_enreg;
  std::optional<std::uint32_t> long_section;
  std::optional<std::uint32_t> debut_section;
};

// One record of a container section, as the bytes it is stored as (4, 6 or 8;
// reffghad: the 4 bytes of the coefficient, the padding is added by the build).
struct Enregistrement {
  int ligne = 0;
  bool brut = false;  // given as raw bytes: no order check
  std::vector<std::uint8_t> octets;
};

struct Section {
  int ligne = 0;  // line of the `section` statement, 0 if implicit
  bool ouverte = false;
  SurchargeDescripteur descripteur;
  std::vector<Enregistrement> enregistrements;
};

struct CleDiagnostic {
  int ligne = 0;
  std::uint16_t cle = 0;
};

struct EnregGeo {
  int ligne = 0;
  std::uint8_t suffixe = 0;
  std::uint32_t code = 0;  // 24-bit
};

// An index entry stated by an `index` statement.
struct EntreeIndex {
  int ligne = 0;
  std::int32_t valeur = 0;
};

// Bytes written over the built file at a position (`octets`).
struct OctetsBruts {
  int ligne = 0;
  std::uint64_t position = 0;
  std::vector<std::uint8_t> valeurs;
};

struct Taille {
  int ligne = 0;
  std::uint64_t octets = 0;
};

struct TableSource {
  Genre genre = Genre::transstd;
  int ligne_table = 0;

  // hadghpec: the version of classification, header bytes 8..9.
  std::optional<std::array<std::uint8_t, 2>> version;
  int ligne_version = 0;

  // Order checks are off.
  bool ordre_libre = false;
  int ligne_ordre_libre = 0;

  // reffghad: the record length of all five sections.
  std::uint8_t long_enreg = 4;
  int ligne_long_enreg = 0;

  // Container kinds: one per section (diagctrl: its single section).
  std::vector<Section> sections;

  // diagctrl: the keys of each of the 2600 categories.
  std::vector<std::vector<CleDiagnostic>> categories;

  // codegeog: the records of each of the 1020 prefixes.
  std::vector<std::vector<EnregGeo>> prefixes;

  // diagctrl or codegeog: explicit index entries, by entry number.
  std::map<int, EntreeIndex> index;

  std::vector<OctetsBruts> octets;
  std::optional<Taille> tronque;
  std::optional<Taille> complete;
};

// An empty source of a kind, with its sections, categories or prefixes in place.
TableSource table_vide(Genre genre);

}  // namespace korvane::outil_tables

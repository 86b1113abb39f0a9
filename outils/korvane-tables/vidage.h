// Reading a table file back into its source.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "table_source.h"

namespace korvane::outil_tables {

// The source of a table file: the records the grouping can read, and the
// explicit values (descriptor fields, index entries, order, raw bytes, length)
// that make it build back to the same bytes. Any byte run is accepted; bytes
// missing at the end read as zeros and the length is restored by `tronque`.
TableSource lit_table(Genre genre, std::span<const std::uint8_t> fichier);

// The text of a source. `origine` names the file in the first comment.
std::string ecrit_source(const TableSource& table, std::string_view origine);

struct Vidage {
  std::string texte;
  bool fidele = false;  // the text was built again and gave the very same bytes
};

// lit_table, ecrit_source, then the check that the text builds back to `fichier`.
Vidage vide(Genre genre, std::span<const std::uint8_t> fichier, std::string_view origine);

// Version of the tool, as `--version` prints it.
std::string_view version_outil();

}  // namespace korvane::outil_tables

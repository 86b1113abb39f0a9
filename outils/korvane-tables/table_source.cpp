/*
 * Creates an empty source whose containers already have the size its kind requires, so that they
 * can be indexed at once.
 */
#include "table_source.h"

namespace korvane::outil_tables {

TableSource table_vide(Genre genre) {
  TableSource table;
  table.genre = genre;
  table.long_enreg = static_cast<std::uint8_t>(genre == Genre::reffghad ? 4 : 0);
  table.sections.resize(static_cast<std::size_t>(nb_sections(genre)));
  if (genre == Genre::diagctrl) table.categories.resize(NB_CATEGORIES);
  if (genre == Genre::codegeog) table.prefixes.resize(NB_PREFIXES);
  return table;
}

}  // namespace korvane::outil_tables

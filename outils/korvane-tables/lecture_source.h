// Reading a table source text into a TableSource.
#pragma once

#include <string_view>
#include <vector>

#include "table_source.h"

namespace korvane::outil_tables {

struct LectureSource {
  TableSource table;
  std::vector<Erreur> erreurs;  // every fault found; when not empty, `table` is incomplete
};

// Reads a whole source. Every line is examined, so that all its faults are
// reported at once; only a missing or unknown `table` line stops the reading.
LectureSource lit_source(std::string_view texte);

}  // namespace korvane::outil_tables

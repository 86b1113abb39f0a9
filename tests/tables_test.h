// Test helper: a fresh temporary directory per test, and reference tables
// built in it from text sources by the project's table builder.
#ifndef KORVANE_TESTS_TABLES_TEST_H_
#define KORVANE_TESTS_TABLES_TEST_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "repertoire_temporaire.h"

namespace korvane::test {

namespace fs = std::filesystem;

// Directory of the built commands (set by CTest).
inline fs::path repertoire_binaires() {
  const char* bin = std::getenv("KORVANE_BIN");
  return bin != nullptr ? fs::path(bin) : fs::path(KORVANE_BIN_DIR);
}

inline fs::path repertoire_sources_projet() {
  const char* source = std::getenv("KORVANE_SOURCE");
  return source != nullptr ? fs::path(source) : fs::path(KORVANE_SOURCE_DIR);
}

// An empty directory named after the running test, in the run's own
// temporary directory (removed when the test program ends).
inline fs::path repertoire_test() {
  return repertoire_du_test_courant();
}

inline void ecrit_fichier(const fs::path& chemin, std::string_view contenu) {
  std::ofstream f(chemin, std::ios::binary);
  f << contenu;
}

inline std::string lit_fichier(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Builds one table into `dir` from `source`; the table takes its kind's file
// name (transstd.tab, ...).
inline void construit_table(const fs::path& dir, std::string_view nom_source,
                            std::string_view source) {
  const fs::path chemin = dir / (std::string(nom_source) + ".txt");
  ecrit_fichier(chemin, source);
  // Appended piece by piece: GCC 12 reports `"literal" + std::string` under
  // -Wrestrict at -O2 and above, a false positive (GCC bug 105329).
  std::string commande;
#ifdef _WIN32
  // cmd /c drops the first and the last quote of the line it is given.
  commande += '"';
#endif
  commande += '"';
  commande += (repertoire_binaires() / "korvane-tables").string();
  commande += "\" build -d \"";
  commande += dir.string();
  commande += "\" \"";
  commande += chemin.string();
  commande += '"';
#ifdef _WIN32
  commande += '"';
#endif
  ASSERT_EQ(std::system(commande.c_str()), 0) << commande;
}

}  // namespace korvane::test

#endif  // KORVANE_TESTS_TABLES_TEST_H_

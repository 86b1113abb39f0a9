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

// An empty directory named after the running test, removed by nobody: it
// stays for inspection until the next run of the same test.
inline fs::path repertoire_test() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() / "korvane-tests" /
                 (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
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
  std::string commande = "\"" + (repertoire_binaires() / "korvane-tables").string() +
                         "\" build -d \"" + dir.string() + "\" \"" + chemin.string() + "\"";
#ifdef _WIN32
  // cmd /c drops the first and the last quote of the line it is given.
  commande = "\"" + commande + "\"";
#endif
  ASSERT_EQ(std::system(commande.c_str()), 0) << commande;
}

}  // namespace korvane::test

#endif  // KORVANE_TESTS_TABLES_TEST_H_

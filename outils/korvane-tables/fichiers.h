// Whole-file reading, and writing that never leaves a partial file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace korvane::outil_tables {

struct Contenu {
  bool lu = false;
  std::vector<std::uint8_t> octets;
  std::string erreur;  // when not read, in French
};

// The whole file, refused beyond TAILLE_FICHIER_MAX bytes.
Contenu lit_fichier(const std::filesystem::path& chemin);

// Writes `octets` to a new temporary file in the directory of `cible`, then
// renames it to `cible`. On any failure the temporary is removed, `cible` is
// left as it was, and the message says why.
bool ecrit_fichier(const std::filesystem::path& cible, std::span<const std::uint8_t> octets,
                   std::string& erreur);

}  // namespace korvane::outil_tables

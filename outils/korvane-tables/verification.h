// The check of a tables directory as a whole: what the lookups of the batch
// assume of each table file (complete header and descriptors, sections inside
// the file, keys in the order the scans rely on, thresholds that follow each
// other), and what the files promise one another (every transcoded code and
// every weighting index has its coefficient in reffghad.tab, the thresholds
// cover every product the coefficients can give).
//
// The files are read with the dump's reader (lit_table): the checks see the
// records exactly as the dump lists them, and as the lookups count them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "genres.h"

namespace korvane::outil_tables {

enum class Gravite { probleme, avertissement };

// One finding, in French: the file, where in it, and what is wrong and what
// the batch would do with it.
struct Constat {
  Gravite gravite = Gravite::probleme;
  Genre fichier = Genre::transstd;
  std::string lieu;  // "section 1 (intervalles), enregistrement 3"; empty for the whole file
  std::string message;
};

// The bytes of the six files, indexed as TOUS_LES_GENRES; nullopt for a file
// that is not there or could not be read (the caller reports it).
using ContenusTables = std::array<std::optional<std::vector<std::uint8_t>>, 6>;

// Every finding on the contents. A file that is nullopt, or whose container
// the batch would refuse, is skipped along with the checks that need it.
// Records are numbered from 1 in each section (codegeog: in the file).
std::vector<Constat> verifie_contenus(const ContenusTables& contenus);

// Reads the six files of `repertoire` as the batch opens them (the exact
// name, or the same name in other letter cases) and checks them. A file that
// is missing or unreadable is a problem, except codegeog.tab, whose absence
// the batch tolerates: a warning.
struct VerificationRepertoire {
  std::array<std::filesystem::path, 6> chemins;  // the file read for each table
  std::vector<Constat> constats;
};
VerificationRepertoire verifie_repertoire(const std::filesystem::path& repertoire);

// "FICHIER: section 1 (intervalles), enregistrement 3 : ...", with
// "avertissement : " before the place for a warning.
std::string texte_constat(const std::filesystem::path& fichier, const Constat& constat);

enum class IssueVerification { tables_saines, problemes, repertoire_absent };

// The `verifie` command: one line per finding on standard error, then a
// summary (standard output when there is no problem, standard error
// otherwise). Warnings alone leave the tables sound.
IssueVerification verifie_et_signale(const std::filesystem::path& repertoire);

}  // namespace korvane::outil_tables

// Kinds of reference table and the fixed facts of their binary layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::outil_tables {

// The six table files of a tables directory.
enum class Genre { transstd, hadghpec, transint, reffghad, diagctrl, codegeog };

inline constexpr Genre TOUS_LES_GENRES[] = {Genre::transstd, Genre::hadghpec, Genre::transint,
                                            Genre::reffghad, Genre::diagctrl, Genre::codegeog};

// Container of the first five kinds: a header, then one descriptor per section.
inline constexpr std::uint64_t TAILLE_ENTETE = 32;
inline constexpr std::uint64_t TAILLE_DESCRIPTEUR = 32;
inline constexpr std::uint64_t POSITION_LONG_ENREG = 20;     // in a descriptor, 8-bit
inline constexpr std::uint64_t POSITION_LONG_SECTION = 21;   // 32-bit
inline constexpr std::uint64_t POSITION_DEBUT_SECTION = 25;  // 32-bit
inline constexpr std::uint64_t POSITION_VERSION = 8;         // hadghpec header, 2 characters

// diagctrl.tab section: one 16-bit index entry per category, then the keys.
inline constexpr int NB_CATEGORIES = 2600;
inline constexpr std::uint64_t TAILLE_INDEX_CATEGORIES = 2 * NB_CATEGORIES;
inline constexpr int CLE_EXTENSION_MAX = 1583;

// codegeog.tab: unread bytes, a signed 16-bit prefix index, 4-byte records.
inline constexpr std::uint64_t POSITION_INDEX_GEO = 62;
inline constexpr int NB_PREFIXES = 1020;
inline constexpr int NB_ENTREES_INDEX_GEO = NB_PREFIXES + 1;
inline constexpr std::uint64_t POSITION_ENREGS_GEO = 2104;
inline constexpr std::uint64_t TAILLE_ENREG_GEO = 4;
inline constexpr int NB_MAX_ENREGS_GEO = 32767;

// Largest file the tool builds or reads.
inline constexpr std::uint64_t TAILLE_FICHIER_MAX = std::uint64_t{16} << 20;

std::string_view nom_genre(Genre genre);

// "transstd" or "transstd.tab", in lower case.
std::optional<Genre> genre_de_nom(std::string_view nom);

// Name of the table file of a kind, "transstd.tab".
std::string nom_fichier(Genre genre);

// Number of sections of a container kind (0 for codegeog).
int nb_sections(Genre genre);

// Record length that a normal build writes in the descriptors.
int long_enreg_normale(Genre genre);

// Name of section k (1-based) in a source: "mpp", "intervalles", ...
std::string_view nom_section(Genre genre, int section);

// Width of the RPSS field whose codes a transstd section holds.
int largeur_code_transstd(int section);

}  // namespace korvane::outil_tables

// Paths and texts between the three encodings that the commands meet: the
// bytes that the system takes for a path (the ANSI code page of Windows, the
// bytes of the file system on POSIX), Windows-1252 (the run's files, INI
// values) and the UTF-8 that the terminal and the HTML page show.
//
// A path given on the command line or read from an INI file is a text of
// bytes that `fopen` and `CreateFileA` take as they stand; these are the only
// conversions to and from a std::filesystem::path and to UTF-8, so that no
// path is decoded twice or not at all.
#ifndef KORVANE_PLATEFORME_CHEMINS_H_
#define KORVANE_PLATEFORME_CHEMINS_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane {

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane
// (every character of Windows-1252 is one).
void ajoute_utf8(std::string& sortie, char32_t point);

// True when `texte` is well-formed UTF-8 (no overlong form, no surrogate).
bool est_utf8(std::string_view texte);

// Windows-1252 to UTF-8; each of the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) becomes `remplacant`.
std::string utf8_depuis_cp1252(std::string_view cp1252, char32_t remplacant);

// The path that the system's bytes `octets` name, for std::filesystem.
std::filesystem::path chemin_fs(std::string_view octets);

// The bytes that `fopen` and `CreateFileA` take for `chemin`.
std::string octets_chemin(const std::filesystem::path& chemin);

// `octets` made absolute against the current directory, as the run opens a
// relative path, and lexically normal ("." and ".." resolved), as the
// system's bytes: the full path that the commands and the run's reports
// show. Empty for an empty path; the path itself when it cannot be resolved.
std::string chemin_complet_normalise(std::string_view octets);

// A path as the system's bytes, in UTF-8 for a person to read. On Windows
// the ANSI code page is decoded. On POSIX a name is bytes: each component
// that is UTF-8 already is kept, any other is read as Windows-1252 (a name
// written by an INI file); a byte that neither explains becomes U+FFFD.
// Control characters are kept: each display escapes them its own way.
std::string chemin_en_utf8(std::string_view octets);

}  // namespace korvane

#endif  // KORVANE_PLATEFORME_CHEMINS_H_

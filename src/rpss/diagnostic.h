// Lookup of an ICD-10 diagnosis in diagctrl.tab, whose single section lists
// the valid extensions of each category.
//
// Section layout (offsets from the section start, unsigned 16-bit big-endian):
// 2600 index entries, entry i being the end (exclusive, counted in keys) of
// the keys of category i; then the keys, 2 bytes each, category after
// category.
#ifndef KORVANE_RPSS_DIAGNOSTIC_H_
#define KORVANE_RPSS_DIAGNOSTIC_H_

#include <cstdint>

#include "plateforme/binaire.h"
#include "rpss/erreurs.h"

namespace korvane {

inline constexpr int NB_CATEGORIES_DIAGNOSTIC = 2600;
inline constexpr std::int64_t TAILLE_INDEX_CATEGORIES = 2 * NB_CATEGORIES_DIAGNOSTIC;

// Key of the extension (the three characters at positions 3 to 5): blank 0,
// digit d gives d + 1, '+' gives 11, combined as 132 a + 11 b + c. Returns 0
// and the key, or -1 for another character or a '+' in third position.
int cle_diagnostic(const char* extension, int* cle);

// 1 when the diagnosis (at least 6 characters) is listed in diagctrl.tab,
// read through `table`, whose section starts at `debut_section`; 0 when it is
// not; -1 when the table is read from its file and memory for the keys cannot
// be obtained (fatal error 3 recorded). An index or key that cannot be read,
// and an index that decreases, count as "not listed".
int diagnostic_connu(const LectureTable& table, std::int64_t debut_section, const char* diagnostic,
                     ListesErreurs& listes);

// True when the category of the diagnosis (its first three characters, A00
// to Z99) lists at least one extension in diagctrl.tab, read as
// `diagnostic_connu` reads it; false for a diagnosis without a category and
// for an index that cannot be read or decreases.
bool categorie_listee(const LectureTable& table, std::int64_t debut_section,
                      const char* diagnostic);

}  // namespace korvane

#endif  // KORVANE_RPSS_DIAGNOSTIC_H_

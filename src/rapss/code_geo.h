// Geographic code of a postal code, for the anonymised RAPSS line. Foreign
// codes (beginning with 99) are kept when listed; the others are looked up in
// codegeog.tab, a prefix index followed by 4-byte records (suffix, encoded
// code). Anything that cannot be placed falls back to "99999" or to the first
// two characters followed by "999".
#ifndef KORVANE_RAPSS_CODE_GEO_H_
#define KORVANE_RAPSS_CODE_GEO_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "groupage/tables.h"
#include "plateforme/binaire.h"
#include "plateforme/plateforme.h"
#include "rpss/formats.h"

namespace korvane {

inline constexpr std::string_view NOM_CODEGEOG = "codegeog.tab";
inline constexpr std::size_t LONGUEUR_CODE_GEO = 5;

// The 209 codes of foreign countries, ascending, separated by '*'.
extern const std::string_view LISTE_CODES_PAYS;

// Opens codegeog.tab of the tables directory (ending with its separator) as a
// table, held in memory (see `FichierTable`); null when it is not there.
std::unique_ptr<FichierTable> ouvre_codegeog(std::string_view repertoire_tables);

// Writes into `resultat` (5 characters, no terminator) the geographic code of
// the 5 characters at `code_postal`, looked up in the open codegeog.tab read
// through `codegeog`.
void code_geographique(const LectureTable& codegeog, const char* code_postal, char* resultat);

// All five digits, or '2', 'A'/'B' in either case, then three digits.
bool code_postal_valide(std::string_view code_postal);
// Prefix number of a valid postal code (see `code_postal_valide`) that begins
// neither with 96 nor 99: its first three digits, moved up by 20 from "30"
// onwards so that Corsica's 2A and 2B fit at 300 to 319; a lower-case 2a or
// 2b reads as its leading digit only.
int numero_prefixe(std::string_view code);
// 0-based position of the n-th occurrence of `cle` in `liste`, or -1.
int position_dans_liste(std::string_view liste, std::string_view cle, int n);
// The 5 symbols of the encoded value `v`; false (and nothing written) when a
// digit falls outside its position's alphabet.
bool decode_code_geo(std::uint32_t v, char* resultat);

}  // namespace korvane

#endif  // KORVANE_RAPSS_CODE_GEO_H_

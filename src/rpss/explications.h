// Why a value fails, in words, where the code that reads the value can tell
// it from the value itself: the character of a field that its pattern
// refuses (a blank shown as BLANC_VISIBLE), the day or the month of a date
// that does not exist, 29 February of a common year, a diagnosis whose
// category is listed without its extension. Each hint is made from the value
// by the primitives of the control it explains (the pattern test, the date
// decoding, the diagnosis lookup), never by a second reading of its own.
//
// Hints are Windows-1252 texts, for the last column of the detail file and
// for the explainer; empty when there is nothing to add to the label. They
// are made only for findings (lot/constats.h), never on a record's way
// through the batch.
#ifndef KORVANE_RPSS_EXPLICATIONS_H_
#define KORVANE_RPSS_EXPLICATIONS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "plateforme/binaire.h"
#include "plateforme/cp1252.h"

namespace korvane {

// Stands for a blank inside a value that a hint quotes: the middle dot
// U+00B7, which Windows-1252 holds (byte 0xB7).
inline constexpr std::string_view BLANC_VISIBLE = "·"_cp1252;

// `valeur` between French quotes, each blank shown as BLANC_VISIBLE.
std::string cite_visible(std::string_view valeur);

// What the pattern test of `champ` (as many characters as `motif`) finds
// wrong, in words: the first character that its pattern character refuses
// ("« 15·62007 » : le caractère 3 est un blanc (·) au lieu d'un chiffre"), or
// a controlled part shorter than `longueur_min`. Empty when the field
// conforms or is blank.
std::string explique_motif(std::string_view champ, std::string_view motif, int mode,
                           int longueur_min);

// Why the 8 characters at `date` are not a well-formed calendar date: its
// pattern first (DDMMYYYY, blanks admitted in front of the day and of the
// month), then the month or the day that does not exist ("le 31 novembre
// n'existe pas (30 jours en novembre)", "le 29 février 2007 n'existe pas :
// 2007 n'est pas bissextile"). Empty for a well-formed valid date and for a
// blank one.
std::string explique_date(const char* date);

// A field of digits only (a code to transcode, the postal code): its first
// character that is not a digit. Empty when every character is a digit or
// every one a blank.
std::string explique_nombre(std::string_view champ);

// The list of diagnoses of the run: diagctrl.tab as the lookup reads it.
struct ListeDiagnostics {
  const LectureTable* table = nullptr;  // null: the list cannot be asked
  std::int64_t debut_section = 0;
};

// Why the diagnosis of 8 characters at `diagnostic` is refused: its
// pattern, else its category listed without this extension ("G20 est dans
// la liste, pas l'extension G200"), else its category not listed at all.
// Empty for a listed or blank diagnosis, and when the list cannot be asked.
std::string explique_diagnostic(const char* diagnostic, const ListeDiagnostics& liste);

// The hint of the control code `code` raised on the record `enreg` (its
// first 229 characters), for the codes about the form of one field: the
// record's dates, the FINESS numbers, the codes to transcode, the postal
// code, the principal diagnosis and each associated one that is refused.
// Empty for every other code.
std::string explique_code(int code, const char* enreg, const ListeDiagnostics& liste);

}  // namespace korvane

#endif  // KORVANE_RPSS_EXPLICATIONS_H_

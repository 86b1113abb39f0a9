// Field-by-field controls of one record. Every control runs whatever earlier
// ones found; each finding becomes a code in the control list. Two dates are
// compared only when both passed their own control.
#ifndef KORVANE_RPSS_CONTROLES_H_
#define KORVANE_RPSS_CONTROLES_H_

#include <cstddef>
#include <string_view>

#include "rpss/dates.h"
#include "rpss/erreurs.h"
#include "rpss/formats.h"
#include "rpss/trace.h"

namespace korvane {

// Number of the transcoding table of the further care-mode codes.
inline constexpr int TABLE_CODES_COMPLEMENTAIRES = 4;

// What the controls need from the reference tables: the transcoding lookup of
// the further care-mode codes, and the diagnosis lookup.
class ReferentielControle {
 public:
  virtual ~ReferentielControle() = default;
  // Transcoded code of the field (`table` 1 to 4), or -1 when it is unknown.
  virtual int transcode(int table, const char* champ) = 0;
  // 1 listed, 0 not listed, -1 memory exhausted (fatal error recorded).
  virtual int diagnostic_connu(const char* diagnostic) = 0;
};

// Runs every control on the first 229 characters of `enreg`, whose dates
// `dates` holds decoded, in the fixed order, and records the codes in
// `listes`. Today's date is taken anew for each record. `trace`, when given,
// is told each control and its verdict.
void controle_rpss(const char* enreg, const DatesRpss& dates, ReferentielControle& referentiel,
                   ListesErreurs& listes, TraceControles* trace = nullptr);
// The same for a record whose dates are not yet decoded; a null record does
// nothing.
void controle_rpss(const char* enreg, ReferentielControle& referentiel, ListesErreurs& listes,
                   TraceControles* trace = nullptr);

// Three of the controls on their own; each returns 0 or its code.
int controle_sexe(const char* enreg);
int controle_indicateur(const char* enreg);
int controle_das(const char* enreg, ReferentielControle& referentiel);

// The patterns of the FINESS numbers and of the diagnoses (their first 6
// characters), both tested over the whole field (MODE_CHAMP_ENTIER) with
// these minimums.
inline constexpr std::string_view MOTIF_FINESS = "9A9999999";
inline constexpr int LONGUEUR_MIN_FINESS = 9;
inline constexpr std::string_view MOTIF_DIAGNOSTIC = "X99++Z";
inline constexpr int LONGUEUR_MIN_DIAGNOSTIC = 3;

// Fast forms of the field tests that the controls make on every record. Each
// gives the answer of the general test that it stands for, on every input.

// controle_format(finess, MOTIF_FINESS, MODE_CHAMP_ENTIER, LONGUEUR_MIN_FINESS)
// == FORMAT_CONFORME: the whole field is controlled, so a blank anywhere
// fails it.
inline bool finess_conforme(const char* finess) {
  return est_chiffre(finess[0]) && (est_lettre(finess[1]) || est_chiffre(finess[1])) &&
         que_des_chiffres({finess + 2, 7});
}

// controle_format(diagnostic, MOTIF_DIAGNOSTIC, MODE_CHAMP_ENTIER,
// LONGUEUR_MIN_DIAGNOSTIC) == FORMAT_CONFORME:
// the whole 6 characters are controlled (so the minimum of 3 always holds),
// and a letter in front means the field is not blank.
inline bool diagnostic_bien_forme(const char* diagnostic) {
  constexpr EnsembleCaracteres CHIFFRE_BLANC_PLUS("0123456789 +");
  constexpr EnsembleCaracteres CHIFFRE_BLANC("0123456789 ");
  return est_lettre(diagnostic[0]) && est_chiffre(diagnostic[1]) && est_chiffre(diagnostic[2]) &&
         CHIFFRE_BLANC_PLUS.contient(diagnostic[3]) && CHIFFRE_BLANC_PLUS.contient(diagnostic[4]) &&
         CHIFFRE_BLANC.contient(diagnostic[5]);
}

}  // namespace korvane

#endif  // KORVANE_RPSS_CONTROLES_H_

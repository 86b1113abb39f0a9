// Field-by-field controls of one record. Every control runs whatever earlier
// ones found; each finding becomes a code in the control list. Two dates are
// compared only when both passed their own control.
#ifndef KORVANE_RPSS_CONTROLES_H_
#define KORVANE_RPSS_CONTROLES_H_

#include "rpss/erreurs.h"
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

// Runs every control on the first 229 characters of `enreg`, in the fixed
// order, and records the codes in `listes`. Today's date is taken anew for
// each record. A null record does nothing. `trace`, when given, is told each
// control and its verdict.
void controle_rpss(const char* enreg, ReferentielControle& referentiel, ListesErreurs& listes,
                   TraceControles* trace = nullptr);

// The individual controls; each returns 0 or its code.
int controle_age(const char* enreg, bool date_entree_invalide);
int controle_sexe(const char* enreg);
int controle_indicateur(const char* enreg);
int controle_mode_entree(const char* enreg);
int controle_mode_sortie(const char* enreg);
int controle_dp(const char* enreg, ReferentielControle& referentiel);
int controle_das(const char* enreg, ReferentielControle& referentiel);
int controle_codes_complementaires(const char* enreg, ReferentielControle& referentiel);
// Records 518 to 523 itself, one per bad score.
void controle_dependances(const char* enreg, ListesErreurs& listes,
                          TraceControles* trace = nullptr);

}  // namespace korvane

#endif  // KORVANE_RPSS_CONTROLES_H_

// Field-by-field controls of one record. Every control runs whatever earlier
// ones found; each finding becomes a code in the control list. Two dates are
// compared only when both passed their own control.
#ifndef KORVANE_RPSS_CONTROLES_H_
#define KORVANE_RPSS_CONTROLES_H_

#include <cstddef>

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

// Fast forms of the field tests that the controls make on every record. Each
// gives the answer of the general test that it stands for, on every input.

// controle_format(finess, "9A9999999", MODE_CHAMP_ENTIER, 9) == FORMAT_CONFORME:
// the whole field is controlled, so a blank anywhere fails it.
inline bool finess_conforme(const char* finess) {
  return est_chiffre(finess[0]) && (est_lettre(finess[1]) || est_chiffre(finess[1])) &&
         que_des_chiffres({finess + 2, 7});
}

// controle_format(diagnostic, "X99++Z", MODE_CHAMP_ENTIER, 3) == FORMAT_CONFORME:
// the whole 6 characters are controlled (so the minimum of 3 always holds),
// and a letter in front means the field is not blank.
inline bool diagnostic_bien_forme(const char* diagnostic) {
  constexpr EnsembleCaracteres CHIFFRE_BLANC_PLUS("0123456789 +");
  constexpr EnsembleCaracteres CHIFFRE_BLANC("0123456789 ");
  return est_lettre(diagnostic[0]) && est_chiffre(diagnostic[1]) && est_chiffre(diagnostic[2]) &&
         CHIFFRE_BLANC_PLUS.contient(diagnostic[3]) && CHIFFRE_BLANC_PLUS.contient(diagnostic[4]) &&
         CHIFFRE_BLANC.contient(diagnostic[5]);
}

// date_bien_formee_et_valide(date). The usual date, eight digits, matches the
// pattern whatever they are: only the calendar decides, and it is read here in
// place; any other date goes to the general test.
[[gnu::always_inline]] inline bool date_controlee_valide(const char* date) {
  if (!que_des_chiffres({date, LONGUEUR_DATE})) return date_bien_formee_et_valide(date);
  auto v = [date](std::size_t i) { return date[i] - '0'; };
  const int jour = v(0) * 10 + v(1);
  const int mois = v(2) * 10 + v(3);
  constexpr int JOURS_DANS_TOUT_MOIS = 28;
  if (mois < 1 || mois > 12 || jour < 1) return false;
  if (jour <= JOURS_DANS_TOUT_MOIS) return true;
  const int annee = ((v(4) * 10 + v(5)) * 10 + v(6)) * 10 + v(7);
  return jour <= jours_dans_mois(mois, annee);
}

}  // namespace korvane

#endif  // KORVANE_RPSS_CONTROLES_H_

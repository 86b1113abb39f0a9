// Grouping of one record: controls, GHPC, return code and tariff zones.
#ifndef KORVANE_GROUPAGE_GROUPAGE_H_
#define KORVANE_GROUPAGE_GROUPAGE_H_

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "groupage/echec_table.h"
#include "groupage/resultat.h"
#include "groupage/tables.h"
#include "groupage/trace.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/erreurs.h"

namespace korvane {

// Result of `groupe_rpss` for a record that could not be grouped at all.
inline constexpr int GROUPAGE_IMPOSSIBLE = -1;

// What the caller hands to the grouping.
struct EntreeGroupage {
  // The record, at least 229 characters; "H02" or "HA2" for a groupable kind.
  const char* enreg = nullptr;
  // The tables directory of the run, ending with its separator.
  std::string_view repertoire_tables;
  // True when that directory may have been cut: no table is looked for in it.
  bool repertoire_tables_coupe = false;
};

// The run-wide state of the grouping: the open tables, the error lists of the
// record being grouped, `enreg_courant`, the copy of its first 229
// characters followed by a zero byte, and its decoded dates.
struct EtatGroupage {
  TablesGroupage tables;
  ListesErreurs erreurs;
  std::array<char, LONGUEUR_ENREG_RPSS + 1> enreg_courant{};
  // The dates of that record, decoded once for its controls, its tariff zones
  // and its RAPSS line.
  DatesRpss dates;
  // Set when the last call of `groupe_rpss` refused its record because a
  // table could not be opened or is unusable; empty otherwise.
  std::optional<EchecTable> echec_table;
};

// Groups one record into `resultat`. -1 when it cannot be grouped (kind not
// accepted, or memory for its copy refused by the fault-injection seam: fatal
// error 3; a table that does not open: its fatal error; the code is in
// `etat.erreurs`); 0 without error; 1 to 499 blocked by that code; 500 and
// above grouped with that non-blocking code. `trace`, when given, is told
// every step of the grouping of this record.
int groupe_rpss(EtatGroupage& etat, EntreeGroupage entree, ResultatGroupage* resultat,
                TraceGroupage* trace = nullptr);

// Every grouping table of `repertoire` (ending with its separator) that the
// grouping would refuse, found by the grouping's own openings, in their
// order, each table opened, decoded as a run opens it, then closed: its path
// and why, as `EtatGroupage::echec_table` would tell it. With
// `repertoire_coupe` every table fails for that reason.
std::vector<EchecTable> examine_tables(std::string_view repertoire, bool repertoire_coupe);

}  // namespace korvane

#endif  // KORVANE_GROUPAGE_GROUPAGE_H_

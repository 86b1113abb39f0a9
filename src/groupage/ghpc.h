// GHPC of a record: its principal care mode, associated care mode and
// Karnofsky index are transcoded through transstd.tab, then looked up
// together in hadghpec.tab.
#ifndef KORVANE_GROUPAGE_GHPC_H_
#define KORVANE_GROUPAGE_GHPC_H_

#include "groupage/tables.h"
#include "groupage/trace.h"
#include "rpss/controles.h"
#include "rpss/erreurs.h"

namespace korvane {

// Transcoding tables (sections of transstd.tab); the fourth, of the further
// care-mode codes, is TABLE_CODES_COMPLEMENTAIRES of the controls.
inline constexpr int TABLE_MPP = 1;
inline constexpr int TABLE_MPA = 2;
inline constexpr int TABLE_IK = 3;

inline constexpr int GHPC_ABSENT = 9999;
inline constexpr int CODE_INCONNU = -1;
// MPA code of a blank MPA.
inline constexpr int CODE_MPA_BLANC = 1;
// Combined keys of hadghpec.tab: MPP x 1,000,000 + MPA x 1,000 + IK.
inline constexpr std::uint32_t CLE_COMBINEE_MAX = 999'999'999;

// Transcoded code of the field (2 characters for tables 1, 2 and 4, 3 for
// table 3), or -1 when it is blank, not numeric, not listed, or unreadable.
int transcode(TablesGroupage& tables, int table, const char* champ, TraceGroupage* trace = nullptr);

// Fills the three codes of the record and returns its GHPC, or 9999; adds the
// errors 516, 25, 26 and those of `cherche_ghpc` to the control list.
int calcule_ghpc(TablesGroupage& tables, const char* enreg, int* code_mpp, int* code_mpa,
                 int* code_ik, ListesErreurs& listes, TraceGroupage* trace = nullptr);

// GHPC of the three codes in hadghpec.tab, or 9999 with the error 517 (code_mpa
// becomes -1), 524 (code_ik lowered to the pair's highest) or 525.
int cherche_ghpc(TablesGroupage& tables, int code_mpp, int* code_mpa, int* code_ik,
                 ListesErreurs& listes, TraceGroupage* trace = nullptr);

}  // namespace korvane

#endif  // KORVANE_GROUPAGE_GHPC_H_

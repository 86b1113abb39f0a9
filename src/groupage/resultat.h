// What the grouping hands back for one record.
#ifndef KORVANE_GROUPAGE_RESULTAT_H_
#define KORVANE_GROUPAGE_RESULTAT_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "rpss/erreurs.h"

namespace korvane {

inline constexpr int NB_MAX_ZONES = 10;
inline constexpr int ZONE_BLOQUEE = 99;
// The return code and GHPC that the record loop gives a record whose
// sub-sequence ends outside the period (code 27).
inline constexpr std::string_view CODE_RETOUR_HORS_PERIODE = "027";
inline constexpr std::string_view GHPC_HORS_PERIODE = "9999";

// One tariff-zone slice of the sub-sequence. Character fields carry no
// terminator.
struct ZoneTarifaire {
  std::int32_t zone = 0;             // 0 when no threshold matched, 99 when blocked
  std::array<char, 8> date_debut{};  // DDMMYYYY
  std::array<char, 8> date_fin{};    // DDMMYYYY
  std::int32_t nb_jours = 0;         // at most 999
};

// The grouping of one record. The caller keeps a single one, zero when the
// library is loaded; each grouping overwrites what it computes and leaves the
// rest as it was (the classification version survives from run to run).
struct ResultatGroupage {
  std::array<char, 2> version_classification{};
  std::array<char, 3> code_retour{};  // "000" or the chosen code, 3 digits
  std::array<char, 5> ghpc{};         // 4 characters and a zero byte
  std::array<std::int32_t, NB_MAX_ERREURS_CONTROLE> erreurs_controle{};
  std::array<std::int32_t, NB_MAX_ERREURS_FATALES> erreurs_fatales{};
  std::int32_t nb_zones = 0;
  std::array<ZoneTarifaire, NB_MAX_ZONES> zones{};
};

// True when `code` is in the control list of the result, scanned up to its
// first 0 entry.
bool erreur_presente(const ResultatGroupage& resultat, int code);

}  // namespace korvane

#endif  // KORVANE_GROUPAGE_RESULTAT_H_

// What the HTML report of a run shows beyond the counters of the execution
// report: the codes raised with the records behind each, the GHPCs and the
// tariff zones given, and the records behind each outcome of the grouping
// comparison. Gathered while the run goes, as an observer of the batch.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_COLLECTE_RAPPORT_H_
#define KORVANE_OUTILS_GENERE_RAPSS_COLLECTE_RAPPORT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lot/observateur.h"

namespace korvane::commande {

// A record behind a count: its stay number (Windows-1252, trailing blanks
// removed) and its line in the input.
struct Renvoi {
  std::string num_sejour;
  std::int32_t ligne = 0;
};

// A count and the records behind it. Only the first MAX_RENVOIS records are
// kept: on a regional base a code can stand for hundreds of thousands of
// records, which the detail file lists.
struct Regroupement {
  static constexpr std::size_t MAX_RENVOIS = 200;
  std::int64_t nombre = 0;
  std::vector<Renvoi> renvois;
  void ajoute(const Renvoi& renvoi);
};

// A code and the records that got it.
struct CompteCode {
  Regroupement presents;     // records where the grouping raised it
  std::int64_t retenus = 0;  // records where it is the return code
};

// Slices and days of one tariff zone.
struct CompteZone {
  std::int64_t tranches = 0;
  std::int64_t jours = 0;
};

// The five lines of the comparison in the execution report, in its order.
enum LigneComparaison : std::size_t {
  COMPARAISON_IDENTIQUE,
  COMPARAISON_CODE_RETOUR,
  COMPARAISON_ZONES,
  COMPARAISON_GHPC,
  COMPARAISON_GHPC_ET_ZONES,
  NB_LIGNES_COMPARAISON
};

struct DonneesRapport {
  std::map<int, CompteCode> codes;
  std::map<std::string, std::int64_t> ghpc;
  std::map<int, CompteZone> zones;
  // Counted as the report counts them: a record with the same grouping and
  // another return code is in the first line and in the second.
  std::array<Regroupement, NB_LIGNES_COMPARAISON> comparaison;
  std::int64_t nb_compares = 0;  // records whose carried grouping was compared
  std::int64_t nb_groupes = 0;   // records grouped and written
};

class CollecteRapport final : public ObservateurTraitement {
 public:
  void enregistrement_traite(const EnregistrementTraite& enregistrement) override;
  const DonneesRapport& donnees() const { return donnees_; }

 private:
  DonneesRapport donnees_;
};

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_COLLECTE_RAPPORT_H_

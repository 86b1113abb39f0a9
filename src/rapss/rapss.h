// The anonymised RAPSS line of kind "H22": the record's fields without stay
// number, birth date, postal code or complete dates, plus the sequential stay
// number, the age at entry, the geographic code, day counts, the grouping
// carried by the input and the grouping computed by the run.
#ifndef KORVANE_RAPSS_RAPSS_H_
#define KORVANE_RAPSS_RAPSS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "groupage/resultat.h"
#include "plateforme/plateforme.h"
#include "rapss/comparaison.h"
#include "rapss/trace.h"

namespace korvane {

// Fixed part of the line, up to and including the carried zone-count character.
inline constexpr std::size_t LONGUEUR_FIXE_RAPSS = 164;

// Positions of the RAPSS line that the comparison reads back.
namespace champ_rapss {
inline constexpr std::size_t NUM_SEQUENTIEL = 21;
inline constexpr std::size_t NUM_SEQUENCE = 55;
inline constexpr std::size_t NUM_SOUS_SEQUENCE = 135;
inline constexpr std::size_t COMPTE_ZONES_FOURNIES = 163;
}  // namespace champ_rapss

// Age at entry: whole years and days.
struct Age {
  int annees = 0;
  int jours = 0;
};
Age calcule_age(const char* date_entree, const char* date_naissance);

// What the writer reads and writes for one record.
struct ContexteRapss {
  FluxTexteSortie& fic_rapss;
  FluxTexteSortie& fic_diff;
  FichierBinaire* fic_codegeog;  // null when codegeog.tab is not there
  const char* enreg_courant;     // the record's first 229 characters
  const ResultatGroupage& resultat;
  const char* groupage_origine;  // the carried grouping (199 characters)
  CompteursComparaison& compteurs;
  std::int32_t& nb_rapss_ecrits;
};

// The RAPSS line of the current record, without line end. `ligne` is the line
// as read (its own kind kept).
std::string construit_ligne_rapss(const ContexteRapss& contexte, const char* ligne,
                                  int num_sequentiel, TraceRapss* trace = nullptr);

// Builds the line, writes it with its line end, flushes, counts it, then
// compares the groupings. `trace`, when given, is told the geographic code
// and each step of the comparison.
void ecrit_rapss(ContexteRapss& contexte, const char* ligne, int num_sequentiel,
                 TraceRapss* trace = nullptr);

}  // namespace korvane

#endif  // KORVANE_RAPSS_RAPSS_H_

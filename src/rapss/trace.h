// Hooks of the RAPSS writer and of the grouping comparison. See rpss/trace.h
// for what a trace is and what it costs.
#ifndef KORVANE_RAPSS_TRACE_H_
#define KORVANE_RAPSS_TRACE_H_

#include <cstddef>
#include <string_view>

#include "groupage/trace.h"

namespace korvane {

class TraceRapss : public TraceGroupage {
 public:
  // The geographic code given to the postal code, and whether codegeog.tab
  // gave it (false: the fallback, without the table).
  virtual void code_geographique(std::string_view /*code_postal*/, std::string_view /*code_geo*/,
                                 bool /*par_la_table*/) {}

  // The RAPSS line built, and where its computed grouping starts (after the
  // fixed part and the carried zones that it repeats).
  virtual void ligne_rapss(std::string_view /*ligne*/, std::size_t /*debut_groupage_calcule*/) {}

  // The comparison with the carried grouping: the record carries none.
  virtual void sans_groupage_fourni() {}

  // One text comparison that the comparison makes, in its order: what the
  // field is, the carried text, the computed text, and whether they agree.
  virtual void comparaison(std::string_view /*champ*/, std::string_view /*fourni*/,
                           std::string_view /*calcule*/, bool /*identique*/) {}

  // The outcome: the counter of the report that the record goes to (also
  // `nb_code_retour_different` when `code_retour_different`).
  virtual void issue_comparaison(std::string_view /*compteur*/, bool /*code_retour_different*/) {}
};

}  // namespace korvane

#endif  // KORVANE_RAPSS_TRACE_H_

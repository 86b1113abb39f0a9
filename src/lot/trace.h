// Hooks of the record loop, and the observer of a whole run. See rpss/trace.h
// for what a trace is and what it costs.
#ifndef KORVANE_LOT_TRACE_H_
#define KORVANE_LOT_TRACE_H_

#include <cstdint>
#include <string_view>

#include "rapss/trace.h"

namespace korvane {

// The run's output files, as a run that writes none hands their text to the
// observer (see `ModeTraitement`).
enum class FichierSortie {
  journal,
  rapss,
  differences,
  erreurs_bloquantes,
  erreurs_non_bloquantes,
  correspondance,
  detail,
};

class TraceLot : public TraceRapss {
 public:
  // Asked for every line read, with its number in the input (1 for the first)
  // and its text once the last character is dropped: true when this line is
  // to be observed. The hooks of the layers below are called only for the
  // lines observed; `ecriture` for every line.
  virtual bool suit_ligne(std::int64_t /*numero*/, std::string_view /*ligne*/) { return false; }

  // The end of the line observed, whatever became of it.
  virtual void fin_ligne() {}

  // The line is ignored, with the message of its log line.
  virtual void ligne_rejetee(std::string_view /*message*/) {}

  // The line is a record of kind `type` (2 ungrouped, 12 grouped), of the
  // stay numbered `num_sequentiel`; `nouveau_sejour` when that number was
  // given to it now.
  virtual void enregistrement(int /*type*/, std::int64_t /*num_sequentiel*/,
                              bool /*nouveau_sejour*/) {}

  // The grouping refused the record, with the fatal code of its refusal.
  virtual void groupage_impossible(int /*erreur_fatale*/) {}

  // The period test of the record (its sub-sequence end against the bounds).
  virtual void periode(bool /*dans_periode*/) {}

  // The return code of the record once the period is applied.
  virtual void code_retour(int /*code*/) {}

  // Text that a run writing no file would have written to `fichier`, in the
  // pieces in which it is written, for every line observed or not.
  virtual void ecriture(FichierSortie /*fichier*/, std::string_view /*texte*/) {}
};

}  // namespace korvane

#endif  // KORVANE_LOT_TRACE_H_

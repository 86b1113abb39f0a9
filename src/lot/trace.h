// The observer of a run: the one interface through which a run tells what it
// does while it goes. A listener derives from `TraceLot` and overrides the
// hooks it wants; every hook does nothing unless overridden. Inside the
// library the detail file is one (lot/detail.h), and the gathering of the
// HTML page and the JSON summary (lot/collecte_rapport.h); the genere_rapss
// command adds its progress line, its warnings and its explainer. The caller hands its listeners to
// the run in `ModeTraitement::observateurs` (lot/traitement.h); the exported function hands none.
//
// What each listener is told, in this order for each line:
//  - every line read (`ligne_lue`), and whether it follows that line
//    (`suit_ligne`) until one listener does: that one gets every hook of the
//    line, those of the loop below and those of the controls, the grouping,
//    the RAPSS line and the comparison (declared in the trace.h of each
//    layer, rpss/trace.h first), then `fin_ligne`;
//  - every finding of the run (`constat`, lot/constats.h), to the listeners
//    that take findings (`constats_voulus`, asked once at the start);
//  - every record grouped and written (`enregistrement_traite`);
//  - in a run that writes no file, the text of each file (`ecriture`).
//
// What it costs: a run without listeners tests once per line and once per
// record that it has none, builds no finding, and hands the layers below a
// null observer; a listener that takes only what the run finds about itself
// (`ConstatsVoulus::du_traitement`) has no finding of the lines built for
// it. Hooks report what the code computed; nothing in the library reads
// anything back from them, so a listener cannot change a result.
#ifndef KORVANE_LOT_TRACE_H_
#define KORVANE_LOT_TRACE_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "groupage/resultat.h"
#include "lot/constats.h"
#include "plateforme/plateforme.h"
#include "rapss/trace.h"

namespace korvane {

// The run's output files, as a run that writes none hands their text to its
// listeners (see `ModeTraitement`; such a run makes neither the page nor the
// summary, which say nothing of a line).
enum class FichierSortie {
  journal,
  rapss,
  differences,
  erreurs_bloquantes,
  erreurs_non_bloquantes,
  correspondance,
  detail,
  rapport_html,
  resume,
};

// The GHPC and the return code that the grouping gave a record whose
// sub-sequence ends outside the period, before the period replaced them with
// 9999 and 027.
struct GroupageAvantPeriode {
  std::array<char, 4> ghpc{};
  std::array<char, 3> code_retour{};
};

// One record that went through the grouping and to the RAPSS file.
struct EnregistrementTraite {
  std::int64_t numero_ligne = 0;
  const char* enreg = nullptr;  // the record as grouped (its first 229 characters)
  const ResultatGroupage* resultat = nullptr;
  int code = 0;  // the return code, 27 outside the period
  IssueComparaison comparaison = IssueComparaison::non_compare;
  // The carried grouping that was compared (the part of the line after the
  // record); null when none was compared.
  const char* groupage_fourni = nullptr;
  // Outside the period, what the grouping gave before the period; null
  // within it.
  const GroupageAvantPeriode* avant_periode = nullptr;
};

class TraceLot : public TraceRapss {
 public:
  // Of the whole run, to every listener.

  // Line `numero` (1 for the first) has just been read; `entree` tells how
  // much of the input is consumed.
  virtual void ligne_lue(std::int64_t /*numero*/, const FluxTexteEntree& /*entree*/) {}

  // Which findings this listener takes; asked once, at the start of the run.
  virtual ConstatsVoulus constats_voulus() const { return ConstatsVoulus::aucun; }

  // One finding, of the kinds that `constats_voulus` asked for.
  virtual void constat(const Constat& /*constat*/) {}

  // A record has been grouped and its RAPSS line written.
  virtual void enregistrement_traite(const EnregistrementTraite& /*enregistrement*/) {}

  // Text that a run writing no file would have written to `fichier`, in the
  // pieces in which it is written, for every line followed or not.
  virtual void ecriture(FichierSortie /*fichier*/, std::string_view /*texte*/) {}

  // Of one line, to the listener that follows it.

  // Asked for every line read, with its number and its text once the last
  // character is dropped: true to follow this line.
  virtual bool suit_ligne(std::int64_t /*numero*/, std::string_view /*ligne*/) { return false; }

  // The end of the line followed, whatever became of it.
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
};

}  // namespace korvane

#endif  // KORVANE_LOT_TRACE_H_

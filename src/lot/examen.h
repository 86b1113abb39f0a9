// What a run would meet, looked at before it starts without opening,
// creating or changing any of its files: for a command that refuses a run
// that cannot go well before anything is truncated. The exported function
// never looks: a host gets the run's own results.
#ifndef KORVANE_LOT_EXAMEN_H_
#define KORVANE_LOT_EXAMEN_H_

#include <string>
#include <vector>

#include "groupage/echec_table.h"
#include "lot/constats.h"
#include "lot/contexte.h"
#include "lot/echec_ouverture.h"
#include "lot/traitement.h"

namespace korvane {

struct ExamenTraitement {
  // The findings of the run about its period (constats_periode).
  std::vector<Constat> periode;
  // The grouping tables that the grouping would refuse (examine_tables).
  std::vector<EchecTable> tables;
  // The outputs whose opening would fail (examine_sorties).
  std::vector<EchecOuvertureFichier> sorties;
  // The tables directory as the run appends names to it.
  std::string repertoire_tables;
  // True when the run would find no codegeog.tab there (which it tolerates).
  bool codegeog_absent = false;
};

// Looks at the run of `fichier_ini` over the period as `lance_traitement`
// would make it: its settings are read into `c` (with the values that
// `c.reglages_imposes` gives in their place), the period and the tables are
// judged by the run's own code, the outputs by the rules of their openings.
// The INI
// file must be readable; the run tells otherwise.
ExamenTraitement examine_traitement(ContexteTraitement& c, const char* fichier_ini,
                                    const char* date_debut_periode, const char* date_fin_periode);

}  // namespace korvane

#endif  // KORVANE_LOT_EXAMEN_H_

/*
 * Gathers in one result what a run would meet: the period is judged from the dates alone, the
 * outputs and tables from the settings, which must therefore be read into `c` first.
 */
#include "lot/examen.h"

#include "groupage/groupage.h"
#include "rapss/code_geo.h"

namespace korvane {

ExamenTraitement examine_traitement(ContexteTraitement& c, const char* fichier_ini,
                                    const char* date_debut_periode, const char* date_fin_periode) {
  ExamenTraitement examen;
  examen.periode =
      constats_periode(borne_periode(date_debut_periode), borne_periode(date_fin_periode));
  const bool repertoire_coupe = lit_parametres(c, fichier_ini);
  examen.sorties = examine_sorties(c, fichier_ini);
  examen.repertoire_tables = c.RepTab;
  examen.tables = examine_tables(c.RepTab, repertoire_coupe);
  // A cut directory counts as lacking the file, without trying it.
  examen.codegeog_absent = repertoire_coupe || ouvre_codegeog(c.RepTab) == nullptr;
  return examen;
}

}  // namespace korvane

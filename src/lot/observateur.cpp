/*
 * Tells how the comparison of one record ended by looking for the counter that moved between two
 * states of the counters, taken before and after it; the order of the tests decides.
 */
#include "lot/observateur.h"

namespace korvane {

IssueComparaison issue_comparaison(const CompteursComparaison& avant,
                                   const CompteursComparaison& apres) {
  if (apres.nb_ghpc_et_zones_differents != avant.nb_ghpc_et_zones_differents) {
    return IssueComparaison::ghpc_et_zones_differents;
  }
  if (apres.nb_ghpc_different != avant.nb_ghpc_different) return IssueComparaison::ghpc_different;
  if (apres.nb_zones_differentes != avant.nb_zones_differentes) {
    return IssueComparaison::zones_differentes;
  }
  // A different return code counts as identical grouping as well.
  if (apres.nb_code_retour_different != avant.nb_code_retour_different) {
    return IssueComparaison::code_retour_different;
  }
  // Tested last: with another return code this counter moves too and would hide it.
  if (apres.nb_groupage_identique != avant.nb_groupage_identique) {
    return IssueComparaison::identique;
  }
  return IssueComparaison::non_compare;
}

}  // namespace korvane

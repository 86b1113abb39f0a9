/*
 * Turns the stream of records handed over by the batch into the tables of the HTML report. For one
 * record, enregistrement_traite builds a trimmed reference once, then files it under its codes,
 * its GHPC, its tariff zones and its comparison outcome, all in donnees_, which donnees() exposes.
 */
#include "collecte_rapport.h"

#include <algorithm>
#include <string_view>

#include "rpss/enreg_rpss.h"
#include "rpss/erreurs.h"

namespace korvane::commande {

void Regroupement::ajoute(const Renvoi& renvoi) {
  ++nombre;
  // The count goes on past the cap: after 201 records nombre is 201 while renvois holds the first
  // 200.
  if (renvois.size() < MAX_RENVOIS) renvois.push_back(renvoi);
}

void CollecteRapport::enregistrement_traite(const EnregistrementTraite& e) {
  const VueRpss enreg(e.enreg);
  const ResultatGroupage& r = *e.resultat;
  std::string_view num_sejour = enreg.num_sejour();
  while (!num_sejour.empty() && num_sejour.back() == ' ') num_sejour.remove_suffix(1);
  const Renvoi renvoi{std::string(num_sejour), e.numero_ligne};
  ++donnees_.nb_groupes;

  // Every code raised, in the order raised, each record counted once per code.
  std::vector<int> vus;
  for (const std::int32_t code : r.erreurs_controle) {
    if (code == 0) break;
    if (std::find(vus.begin(), vus.end(), code) != vus.end()) continue;
    vus.push_back(code);
    donnees_.codes[code].presents.ajoute(renvoi);
  }
  if (e.code != 0) {
    // With raised codes 12, 30, 12, 0 and return code 12, presents gains one for 12 and one for
    // 30, and retenus one for 12.
    CompteCode& retenu = donnees_.codes[e.code];
    // Code 27 is given by the loop, not raised by the grouping.
    if (std::find(vus.begin(), vus.end(), e.code) == vus.end()) retenu.presents.ajoute(renvoi);
    ++retenu.retenus;
  }

  ++donnees_.ghpc[std::string(r.ghpc.data(), 4)];
  const int nb_zones = std::clamp<int>(r.nb_zones, 0, NB_MAX_ZONES);
  for (int i = 0; i < nb_zones; ++i) {
    const ZoneTarifaire& z = r.zones[static_cast<std::size_t>(i)];
    CompteZone& compte = donnees_.zones[z.zone];
    ++compte.tranches;
    compte.jours += z.nb_jours;
  }

  switch (e.comparaison) {
    case IssueComparaison::non_compare:
      // Leaves before nb_compares is raised, so a record without comparison stays out of that
      // total.
      return;
    case IssueComparaison::identique:
      donnees_.comparaison[COMPARAISON_IDENTIQUE].ajoute(renvoi);
      break;
    case IssueComparaison::code_retour_different:
      donnees_.comparaison[COMPARAISON_IDENTIQUE].ajoute(renvoi);
      donnees_.comparaison[COMPARAISON_CODE_RETOUR].ajoute(renvoi);
      break;
    case IssueComparaison::zones_differentes:
      donnees_.comparaison[COMPARAISON_ZONES].ajoute(renvoi);
      break;
    case IssueComparaison::ghpc_different:
      donnees_.comparaison[COMPARAISON_GHPC].ajoute(renvoi);
      break;
    case IssueComparaison::ghpc_et_zones_differents:
      donnees_.comparaison[COMPARAISON_GHPC_ET_ZONES].ajoute(renvoi);
      break;
  }
  ++donnees_.nb_compares;
}

}  // namespace korvane::commande

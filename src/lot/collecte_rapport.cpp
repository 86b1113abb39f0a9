#include "lot/collecte_rapport.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "groupage/tables.h"
#include "lot/traitement.h"
#include "plateforme/chemins.h"
#include "rapss/code_geo.h"
#include "rpss/enreg_rpss.h"

namespace korvane {

void Regroupement::ajoute(Renvoi renvoi) {
  ++nombre;
  if (renvois.size() < MAX_RENVOIS) renvois.push_back(std::move(renvoi));
}

bool constat_de_comparaison(const Libelle& libelle) {
  if (libelle.famille != FamilleCode::execution) return false;
  for (ConstatExecution c :
       {ConstatExecution::ghpc_different, ConstatExecution::zones_differentes,
        ConstatExecution::ghpc_et_zones_differents, ConstatExecution::code_retour_different}) {
    if (libelle.code == static_cast<int>(c)) return true;
  }
  return false;
}

void CollecteRapport::constat(const Constat& constat) {
  if (constat.libelle == nullptr) return;
  if (constat_de_comparaison(*constat.libelle)) {
    ligne_en_mots_ = constat.numero_ligne;
    en_mots_ = constat.valeur;
    return;
  }
  CompteConstat& compte = donnees_.constats[constat.libelle];
  compte.nature = constat.nature;
  // Findings about the run (line 0) each count; a record counts once per code.
  if (constat.numero_ligne != 0 && constat.numero_ligne == compte.derniere_ligne) return;
  compte.derniere_ligne = constat.numero_ligne;
  compte.enregistrements.ajoute(
      {constat.num_sejour, constat.numero_ligne, constat.champ, constat.valeur});
}

void CollecteRapport::enregistrement_traite(const EnregistrementTraite& e) {
  const VueRpss enreg(e.enreg);
  const ResultatGroupage& r = *e.resultat;
  if (e.code != 0) ++donnees_.retenus[e.code];

  ++donnees_.ghpc[std::string(r.ghpc.data(), 4)];
  const int nb_zones = std::clamp<int>(r.nb_zones, 0, NB_MAX_ZONES);
  for (int i = 0; i < nb_zones; ++i) {
    const ZoneTarifaire& z = r.zones[static_cast<std::size_t>(i)];
    CompteZone& compte = donnees_.zones[z.zone];
    ++compte.tranches;
    compte.jours += z.nb_jours;
  }

  if (e.comparaison == IssueComparaison::non_compare) return;
  std::string_view num_sejour = enreg.num_sejour();
  while (!num_sejour.empty() && num_sejour.back() == ' ') num_sejour.remove_suffix(1);
  Renvoi renvoi{std::string(num_sejour), e.numero_ligne, {}, {}};
  if (ligne_en_mots_ == e.numero_ligne) renvoi.valeur = std::move(en_mots_);
  ligne_en_mots_ = -1;
  ++donnees_.nb_compares;
  switch (e.comparaison) {
    case IssueComparaison::non_compare:
      break;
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
}

std::vector<TableDecrite> tables_decrites(const std::string& repertoire) {
  std::vector<TableDecrite> tables;
  for (std::string_view nom :
       {NOM_TRANSSTD, NOM_HADGHPEC, NOM_TRANSINT, NOM_REFFGHAD, NOM_DIAGCTRL, NOM_CODEGEOG}) {
    TableDecrite table{nom, std::string(texte_reglage(repertoire)) + std::string(nom), {}};
    std::error_code erreur;
    const auto taille = std::filesystem::file_size(chemin_fs(table.chemin), erreur);
    if (!erreur) table.taille = taille;
    tables.push_back(std::move(table));
  }
  return tables;
}

}  // namespace korvane

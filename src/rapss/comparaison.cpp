#include "rapss/comparaison.h"

#include <algorithm>
#include <string>

#include "rapss/rapss.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::size_t LONGUEUR_ZONE_CALCULEE = 5;  // "%02d" then "%03d"

// At most `n` characters of `texte`, stopping at a zero byte, as "%n.ns"
// writes them.
void ajoute_borne(std::string& ligne, const char* texte, std::size_t n) {
  for (std::size_t i = 0; i < n && texte[i] != '\0'; ++i) ligne += texte[i];
}

std::string_view dans(const char* groupage, Champ c) {
  return {groupage + c.position, c.longueur};
}

}  // namespace

int nb_zones_fournies(char caractere_compte) {
  return est_chiffre(caractere_compte) ? caractere_compte - '0' : 0;
}

void compare_groupages(std::string_view ligne_rapss, const char* groupage_origine,
                       const ResultatGroupage& resultat, FluxTexteSortie& fic_diff,
                       CompteursComparaison& compteurs, TraceRapss* trace) {
  if (que_des_blancs(dans(groupage_origine, champ_groupage::entete))) {
    if (trace != nullptr) trace->sans_groupage_fourni();
    return;
  }
  auto compare = [trace](std::string_view champ, std::string_view fourni,
                         std::string_view calcule) {
    const bool identique = fourni == calcule;
    if (trace != nullptr) trace->comparaison(champ, fourni, calcule, identique);
    return identique;
  };

  const int nb_calculees = std::clamp<int>(resultat.nb_zones, 0, NB_MAX_ZONES);
  const std::size_t position_compte =
      ligne_rapss.size() - 1 - LONGUEUR_ZONE_CALCULEE * static_cast<std::size_t>(nb_calculees);
  const char compte_fourni = groupage_origine[champ_groupage::nb_zones.position];
  const int nb_fournies = nb_zones_fournies(compte_fourni);

  bool zones_identiques = compare("nb_zones", std::string_view(&compte_fourni, 1),
                                  ligne_rapss.substr(position_compte, 1));
  for (int i = 0; zones_identiques && i < nb_calculees; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (i >= nb_fournies) {
      zones_identiques = false;
      break;
    }
    const ZoneTarifaire& z = resultat.zones[k];
    zones_identiques =
        compare("zone", dans(groupage_origine, champ_groupage::dans_zone(k, champ_groupage::zone)),
                texte_nombre(2, z.zone)) &&
        compare("zone_nb_jours",
                dans(groupage_origine, champ_groupage::dans_zone(k, champ_groupage::zone_nb_jours)),
                texte_nombre(3, z.nb_jours));
  }
  const bool ghpc_identique = compare("ghpc", dans(groupage_origine, champ_groupage::ghpc),
                                      std::string_view(resultat.ghpc.data(), 4));

  if (zones_identiques && ghpc_identique) {
    ++compteurs.nb_groupage_identique;
    const bool code_retour_different =
        !compare("code_retour", dans(groupage_origine, champ_groupage::code_retour),
                 std::string_view(resultat.code_retour.data(), resultat.code_retour.size()));
    if (code_retour_different) ++compteurs.nb_code_retour_different;
    if (trace != nullptr) trace->issue_comparaison("nb_groupage_identique", code_retour_different);
    return;
  }
  std::string_view compteur;
  if (zones_identiques) {
    ++compteurs.nb_ghpc_different;
    compteur = "nb_ghpc_different";
  } else if (ghpc_identique) {
    ++compteurs.nb_zones_differentes;
    compteur = "nb_zones_differentes";
  } else {
    ++compteurs.nb_ghpc_et_zones_differents;
    compteur = "nb_ghpc_et_zones_differents";
  }
  if (trace != nullptr) trace->issue_comparaison(compteur, false);

  std::string ligne;
  ajoute_borne(ligne, ligne_rapss.data() + champ_rapss::NUM_SEQUENTIEL, 5);
  ajoute_borne(ligne, ligne_rapss.data() + champ_rapss::NUM_SEQUENCE, 2);
  ajoute_borne(ligne, ligne_rapss.data() + champ_rapss::NUM_SOUS_SEQUENCE, 3);
  ajoute_borne(ligne, groupage_origine + champ_groupage::code_retour.position, 3);
  ajoute_borne(ligne, groupage_origine + champ_groupage::ghpc.position, 4);
  ligne += compte_fourni;
  for (int i = 0; i < nb_fournies; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ajoute_borne(ligne,
                 groupage_origine + champ_groupage::dans_zone(k, champ_groupage::zone).position, 2);
    ajoute_borne(
        ligne,
        groupage_origine + champ_groupage::dans_zone(k, champ_groupage::zone_nb_jours).position, 3);
  }
  ajoute_borne(ligne, resultat.code_retour.data(), 3);
  ajoute_borne(ligne, resultat.ghpc.data(), 4);
  ligne += static_cast<char>('0' + nb_calculees);
  for (int i = 0; i < nb_calculees; ++i) {
    const ZoneTarifaire& z = resultat.zones[static_cast<std::size_t>(i)];
    ligne += texte_nombre(2, z.zone);
    ligne += texte_nombre(3, z.nb_jours);
  }
  ligne += '\n';
  fic_diff.ecrit(ligne);
}

}  // namespace korvane

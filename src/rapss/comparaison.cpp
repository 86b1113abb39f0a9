#include "rapss/comparaison.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "rapss/rapss.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

// What the comparison reads back from the RAPSS line, and the widths of the
// computed zones' numbers.
constexpr Champ NUM_SEQUENTIEL = champ_nomme(CHAMPS_RAPSS, "num_sequentiel");
constexpr Champ NUM_SEQUENCE = champ_nomme(CHAMPS_RAPSS, "num_sequence");
constexpr Champ NUM_SOUS_SEQUENCE = champ_nomme(CHAMPS_RAPSS, "num_sous_sequence");
constexpr Champ CODE_RETOUR = champ_nomme(CHAMPS_QUEUE_RAPSS, "code_retour");
constexpr Champ GHPC = champ_nomme(CHAMPS_QUEUE_RAPSS, "ghpc");
constexpr Champ NB_ZONES_CALCULEES = champ_nomme(CHAMPS_QUEUE_RAPSS, "nb_zones");
constexpr Champ ZONE = champ_nomme(CHAMPS_ZONE_RAPSS, "zone");
constexpr Champ NB_JOURS = champ_nomme(CHAMPS_ZONE_RAPSS, "nb_jours");

// At most `n` characters of `texte`, stopping at a zero byte, as "%n.ns"
// writes them.
void ajoute_borne(std::string& ligne, const char* texte, std::size_t n) {
  for (std::size_t i = 0; i < n && texte[i] != '\0'; ++i) ligne += texte[i];
}

std::string_view dans(const char* groupage, Champ c) {
  return {groupage + c.position, c.longueur};
}

// A computed number against its carried field: the first characters of its
// text, as many as the field holds, as the RAPSS line keeps them. A zone of
// 100 or more, or a day count of -100 or less, is wider than its field; its
// carried copy can only hold that beginning.
bool debut_egal(std::string_view texte, std::string_view champ) {
  return texte.substr(0, champ.size()) == champ;
}

bool egal(std::string_view texte, std::string_view champ) {
  return texte == champ;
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
  // A comparison of a carried text with a computed one, by `accord`, told to
  // the observer.
  auto compare = [trace](std::string_view champ, std::string_view fourni, std::string_view calcule,
                         auto accord) {
    const bool identique = accord(calcule, fourni);
    if (trace != nullptr) trace->comparaison(champ, fourni, calcule, identique);
    return identique;
  };

  const int nb_calculees = std::clamp<int>(resultat.nb_zones, 0, NB_MAX_ZONES);
  assert(ligne_rapss.size() >= LONGUEUR_FIXE_RAPSS + LONGUEUR_QUEUE_RAPSS +
                                   LONGUEUR_ZONE_RAPSS * static_cast<std::size_t>(nb_calculees));
  // The computed count stands in the last part of the line, before the
  // computed zones.
  const std::size_t debut_queue = ligne_rapss.size() - LONGUEUR_QUEUE_RAPSS -
                                  LONGUEUR_ZONE_RAPSS * static_cast<std::size_t>(nb_calculees);
  const std::size_t position_compte = debut_queue + NB_ZONES_CALCULEES.position;
  const char compte_fourni = groupage_origine[champ_groupage::nb_zones.position];
  const int nb_fournies = nb_zones_fournies(compte_fourni);

  bool zones_identiques = compare("nb_zones", std::string_view(&compte_fourni, 1),
                                  ligne_rapss.substr(position_compte, 1), egal);
  for (int i = 0; zones_identiques && i < nb_calculees; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (i >= nb_fournies) {
      zones_identiques = false;
      break;
    }
    const ZoneTarifaire& z = resultat.zones[k];
    const Champ zone = champ_groupage::dans_zone(k, champ_groupage::zone);
    const Champ jours = champ_groupage::dans_zone(k, champ_groupage::zone_nb_jours);
    zones_identiques = compare("zone", dans(groupage_origine, zone),
                               texte_nombre_court(ZONE.longueur, z.zone).vue(), debut_egal) &&
                       compare("zone_nb_jours", dans(groupage_origine, jours),
                               texte_nombre_court(NB_JOURS.longueur, z.nb_jours).vue(), debut_egal);
  }
  const bool ghpc_identique =
      compare("ghpc", dans(groupage_origine, champ_groupage::ghpc),
              std::string_view(resultat.ghpc.data(), champ_groupage::ghpc.longueur), egal);

  if (zones_identiques && ghpc_identique) {
    ++compteurs.nb_groupage_identique;
    const bool code_retour_different =
        !compare("code_retour", dans(groupage_origine, champ_groupage::code_retour),
                 std::string_view(resultat.code_retour.data(), resultat.code_retour.size()), egal);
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
  for (const Champ c : {NUM_SEQUENTIEL, NUM_SEQUENCE, NUM_SOUS_SEQUENCE}) {
    ajoute_borne(ligne, ligne_rapss.data() + c.position, c.longueur);
  }
  for (const Champ c : {champ_groupage::code_retour, champ_groupage::ghpc}) {
    ajoute_borne(ligne, groupage_origine + c.position, c.longueur);
  }
  ligne += compte_fourni;
  for (int i = 0; i < nb_fournies; ++i) {
    for (const Champ c : {champ_groupage::zone, champ_groupage::zone_nb_jours}) {
      const Champ champ = champ_groupage::dans_zone(static_cast<std::size_t>(i), c);
      ajoute_borne(ligne, groupage_origine + champ.position, champ.longueur);
    }
  }
  ajoute_borne(ligne, resultat.code_retour.data(), CODE_RETOUR.longueur);
  ajoute_borne(ligne, resultat.ghpc.data(), GHPC.longueur);
  ligne += static_cast<char>('0' + nb_calculees);
  for (int i = 0; i < nb_calculees; ++i) {
    const ZoneTarifaire& z = resultat.zones[static_cast<std::size_t>(i)];
    ligne += texte_nombre_court(ZONE.longueur, z.zone).vue();
    ligne += texte_nombre_court(NB_JOURS.longueur, z.nb_jours).vue();
  }
  ligne += '\n';
  fic_diff.ecrit(ligne);
}

}  // namespace korvane

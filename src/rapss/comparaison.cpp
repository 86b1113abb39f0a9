#include "rapss/comparaison.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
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

// The differences line: at most the numbering fields, the carried return
// code, GHPC, count and zones, the computed ones and every computed zone's
// numbers in full, and the line end.
constexpr std::size_t LONGUEUR_MAX_DIFFERENCE =
    NUM_SEQUENTIEL.longueur + NUM_SEQUENCE.longueur + NUM_SOUS_SEQUENCE.longueur +
    champ_groupage::code_retour.longueur + champ_groupage::ghpc.longueur + 1 +
    champ_groupage::NB_MAX_ZONES_FOURNIES *
        (champ_groupage::zone.longueur + champ_groupage::zone_nb_jours.longueur) +
    CODE_RETOUR.longueur + GHPC.longueur + 1 + NB_MAX_ZONES * 2 * TexteNombre::LARGEUR_MAX + 1;

// A line built in place, in a buffer that holds the longest one.
class LigneDifference {
 public:
  // At most `n` characters of `texte`, stopping at a zero byte, as "%n.ns"
  // writes them.
  void ajoute_borne(const char* texte, std::size_t n) {
    for (std::size_t i = 0; i < n && texte[i] != '\0'; ++i) ajoute(texte[i]);
  }
  void ajoute(std::string_view texte) {
    assert(texte.size() <= tampon_.size() - longueur_);
    std::memcpy(tampon_.data() + longueur_, texte.data(), texte.size());
    longueur_ += texte.size();
  }
  void ajoute(char c) {
    assert(longueur_ < tampon_.size());
    tampon_[longueur_++] = c;
  }
  std::string_view vue() const { return {tampon_.data(), longueur_}; }

 private:
  std::array<char, LONGUEUR_MAX_DIFFERENCE> tampon_;
  std::size_t longueur_ = 0;
};

std::string_view dans(const char* groupage, Champ c) {
  return {groupage + c.position, c.longueur};
}

bool egal(std::string_view texte, std::string_view champ) {
  return texte == champ;
}

// What the comparison of the zones and of the GHPC finds.
struct Accords {
  bool zones = false;
  bool ghpc = false;
};

// A computed number against its carried field of LARGEUR characters: the
// number written at that width, which is the beginning of its text (a zone of
// 100 or more, or a day count of -100 or less, is wider than its field; its
// carried copy can only hold that beginning). The observer, if any, is told
// the whole text.
template <std::size_t LARGEUR>
bool nombre_egal(std::string_view nom, const char* fourni, long long valeur, TraceRapss* trace) {
  char calcule[LARGEUR];
  ecrit_nombre_fixe<LARGEUR>(calcule, valeur);
  const bool identique = std::memcmp(calcule, fourni, LARGEUR) == 0;
  if (trace != nullptr) {
    trace->comparaison(nom, std::string_view(fourni, LARGEUR),
                       texte_nombre_court(LARGEUR, valeur).vue(), identique);
  }
  return identique;
}

// The comparison of the computed count, zones and GHPC with the carried
// ones, each text compared told to `trace` when there is one.
Accords compare_zones_et_ghpc(char compte_calcule, const char* groupage_origine,
                              const ResultatGroupage& resultat, int nb_calculees,
                              TraceRapss* trace) {
  static_assert(ZONE.longueur == champ_groupage::zone.longueur &&
                NB_JOURS.longueur == champ_groupage::zone_nb_jours.longueur);
  const char compte_fourni = groupage_origine[champ_groupage::nb_zones.position];
  const int nb_fournies = nb_zones_fournies(compte_fourni);
  Accords a;
  a.zones = compte_fourni == compte_calcule;
  if (trace != nullptr) {
    trace->comparaison("nb_zones", std::string_view(&compte_fourni, 1),
                       std::string_view(&compte_calcule, 1), a.zones);
  }
  for (int i = 0; a.zones && i < nb_calculees; ++i) {
    if (i >= nb_fournies) {
      a.zones = false;
      break;
    }
    const auto k = static_cast<std::size_t>(i);
    const ZoneTarifaire& z = resultat.zones[k];
    const Champ zone = champ_groupage::dans_zone(k, champ_groupage::zone);
    const Champ jours = champ_groupage::dans_zone(k, champ_groupage::zone_nb_jours);
    a.zones = nombre_egal<ZONE.longueur>("zone", groupage_origine + zone.position, z.zone, trace) &&
              nombre_egal<NB_JOURS.longueur>("zone_nb_jours", groupage_origine + jours.position,
                                             z.nb_jours, trace);
  }
  const std::string_view ghpc_fourni = dans(groupage_origine, champ_groupage::ghpc);
  const std::string_view ghpc_calcule(resultat.ghpc.data(), champ_groupage::ghpc.longueur);
  a.ghpc = egal(ghpc_calcule, ghpc_fourni);
  if (trace != nullptr) trace->comparaison("ghpc", ghpc_fourni, ghpc_calcule, a.ghpc);
  return a;
}

// The differences line of a record whose GHPC or zones differ from the
// carried ones: its numbers, the carried grouping, the computed one.
void ecrit_difference(std::string_view ligne_rapss, const char* groupage_origine,
                      const ResultatGroupage& resultat, int nb_calculees,
                      FluxTexteSortie& fic_diff) {
  LigneDifference ligne;
  for (const Champ c : {NUM_SEQUENTIEL, NUM_SEQUENCE, NUM_SOUS_SEQUENCE}) {
    ligne.ajoute_borne(ligne_rapss.data() + c.position, c.longueur);
  }
  for (const Champ c : {champ_groupage::code_retour, champ_groupage::ghpc}) {
    ligne.ajoute_borne(groupage_origine + c.position, c.longueur);
  }
  const char compte_fourni = groupage_origine[champ_groupage::nb_zones.position];
  ligne.ajoute(compte_fourni);
  const int nb_fournies = nb_zones_fournies(compte_fourni);
  for (int i = 0; i < nb_fournies; ++i) {
    for (const Champ c : {champ_groupage::zone, champ_groupage::zone_nb_jours}) {
      const Champ champ = champ_groupage::dans_zone(static_cast<std::size_t>(i), c);
      ligne.ajoute_borne(groupage_origine + champ.position, champ.longueur);
    }
  }
  ligne.ajoute_borne(resultat.code_retour.data(), CODE_RETOUR.longueur);
  ligne.ajoute_borne(resultat.ghpc.data(), GHPC.longueur);
  ligne.ajoute(static_cast<char>('0' + nb_calculees));
  for (int i = 0; i < nb_calculees; ++i) {
    const ZoneTarifaire& z = resultat.zones[static_cast<std::size_t>(i)];
    ligne.ajoute(texte_nombre_court(ZONE.longueur, z.zone).vue());
    ligne.ajoute(texte_nombre_court(NB_JOURS.longueur, z.nb_jours).vue());
  }
  ligne.ajoute('\n');
  fic_diff.ecrit(ligne.vue());
}

// Counts the outcome and writes the differences line when the GHPC or the
// zones differ.
[[gnu::noinline]] void compare_groupage_fourni(std::string_view ligne_rapss,
                                               const char* groupage_origine,
                                               const ResultatGroupage& resultat,
                                               FluxTexteSortie& fic_diff,
                                               CompteursComparaison& compteurs, TraceRapss* trace) {
  const int nb_calculees = std::clamp<int>(resultat.nb_zones, 0, NB_MAX_ZONES);
  assert(ligne_rapss.size() >= LONGUEUR_FIXE_RAPSS + LONGUEUR_QUEUE_RAPSS +
                                   LONGUEUR_ZONE_RAPSS * static_cast<std::size_t>(nb_calculees));
  // The computed count stands in the last part of the line, before the
  // computed zones.
  const std::size_t debut_queue = ligne_rapss.size() - LONGUEUR_QUEUE_RAPSS -
                                  LONGUEUR_ZONE_RAPSS * static_cast<std::size_t>(nb_calculees);
  const char compte_calcule = ligne_rapss[debut_queue + NB_ZONES_CALCULEES.position];
  const Accords accords =
      compare_zones_et_ghpc(compte_calcule, groupage_origine, resultat, nb_calculees, trace);

  if (accords.zones && accords.ghpc) {
    ++compteurs.nb_groupage_identique;
    const std::string_view fourni = dans(groupage_origine, champ_groupage::code_retour);
    const std::string_view calcule(resultat.code_retour.data(), resultat.code_retour.size());
    const bool code_retour_different = !egal(calcule, fourni);
    if (code_retour_different) ++compteurs.nb_code_retour_different;
    if (trace != nullptr) {
      trace->comparaison("code_retour", fourni, calcule, !code_retour_different);
      trace->issue_comparaison("nb_groupage_identique", code_retour_different);
    }
    return;
  }
  std::string_view compteur;
  if (accords.zones) {
    ++compteurs.nb_ghpc_different;
    compteur = "nb_ghpc_different";
  } else if (accords.ghpc) {
    ++compteurs.nb_zones_differentes;
    compteur = "nb_zones_differentes";
  } else {
    ++compteurs.nb_ghpc_et_zones_differents;
    compteur = "nb_ghpc_et_zones_differents";
  }
  if (trace != nullptr) trace->issue_comparaison(compteur, false);

  ecrit_difference(ligne_rapss, groupage_origine, resultat, nb_calculees, fic_diff);
}

}  // namespace

int nb_zones_fournies(char caractere_compte) {
  return est_chiffre(caractere_compte) ? caractere_compte - '0' : 0;
}

void compare_groupages(std::string_view ligne_rapss, const char* groupage_origine,
                       const ResultatGroupage& resultat, FluxTexteSortie& fic_diff,
                       CompteursComparaison& compteurs, TraceRapss* trace) {
  // Most records carry no grouping: ten blanks, tested at once.
  constexpr std::string_view ENTETE_BLANC = "          ";
  static_assert(ENTETE_BLANC.size() == champ_groupage::entete.longueur &&
                champ_groupage::entete.position == 0);
  if (std::memcmp(groupage_origine, ENTETE_BLANC.data(), ENTETE_BLANC.size()) == 0) {
    if (trace != nullptr) trace->sans_groupage_fourni();
    return;
  }
  compare_groupage_fourni(ligne_rapss, groupage_origine, resultat, fic_diff, compteurs, trace);
}

}  // namespace korvane

#include "rapss/comparaison.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <string>
#include <utility>

#include "rapss/ligne_difference.h"
#include "rapss/rapss.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

// What the comparison reads back from the RAPSS line, and the widths of the
// computed zones' numbers.
constexpr Champ NB_ZONES_CALCULEES = champ_nomme(CHAMPS_QUEUE_RAPSS, "nb_zones");
constexpr Champ ZONE = champ_nomme(CHAMPS_ZONE_RAPSS, "zone");
constexpr Champ NB_JOURS = champ_nomme(CHAMPS_ZONE_RAPSS, "nb_jours");

// The differences line at its longest: every carried zone, every computed
// zone's numbers in full, and the line end.
constexpr std::size_t LONGUEUR_MAX_DIFFERENCE =
    longueur_partie(CHAMPS_DIFFERENCE) +
    champ_groupage::NB_MAX_ZONES_FOURNIES * longueur_partie(CHAMPS_ZONE_ORIGINE_DIFFERENCE) +
    longueur_partie(CHAMPS_CALCULE_DIFFERENCE) +
    NB_MAX_ZONES * std::size(CHAMPS_ZONE_DIFFERENCE) * TexteNombre::LARGEUR_MAX + 1;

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

// What the fields of one differences line are written from.
struct SourcesDifference {
  std::string_view ligne_rapss;
  const char* groupage_origine;
  const ResultatGroupage& resultat;
  int nb_calculees;
  std::size_t zone_fournie = 0;         // the carried zone being written
  const ZoneTarifaire* zone = nullptr;  // the computed zone being written
};

// One field of the line, as its table entry says. The entry is a constant:
// its case and its widths fold away.
template <const auto& champs, std::size_t I>
[[gnu::always_inline]] inline void ajoute_champ(LigneDifference& ligne,
                                                const SourcesDifference& s) {
  constexpr const ChampDifference& c = champs[I];
  constexpr std::size_t largeur = c.champ.longueur;
  if constexpr (c.source == SourceDifference::ligne_rapss) {
    ligne.ajoute_borne(s.ligne_rapss.data() + c.depuis.position, largeur);
  } else if constexpr (c.source == SourceDifference::groupage_origine) {
    ligne.ajoute_borne(s.groupage_origine + c.depuis.position, largeur);
  } else if constexpr (c.source == SourceDifference::compte_origine) {
    ligne.ajoute(s.groupage_origine[champ_groupage::nb_zones.position]);
  } else if constexpr (c.source == SourceDifference::zone_origine) {
    ligne.ajoute_borne(
        s.groupage_origine + champ_groupage::dans_zone(s.zone_fournie, c.depuis).position, largeur);
  } else if constexpr (c.source == SourceDifference::code_retour) {
    ligne.ajoute_borne(s.resultat.code_retour.data(), largeur);
  } else if constexpr (c.source == SourceDifference::ghpc) {
    ligne.ajoute_borne(s.resultat.ghpc.data(), largeur);
  } else if constexpr (c.source == SourceDifference::nb_zones) {
    ligne.ajoute(static_cast<char>('0' + s.nb_calculees));
  } else if constexpr (c.source == SourceDifference::zone) {
    assert(s.zone != nullptr);
    ligne.ajoute(texte_nombre_court(largeur, s.zone->zone).vue());
  } else {
    static_assert(c.source == SourceDifference::nb_jours, "a source without its writer");
    assert(s.zone != nullptr);
    ligne.ajoute(texte_nombre_court(largeur, s.zone->nb_jours).vue());
  }
}

template <const auto& champs, std::size_t... I>
[[gnu::always_inline]] inline void ajoute_champs(LigneDifference& ligne, const SourcesDifference& s,
                                                 std::index_sequence<I...>) {
  (ajoute_champ<champs, I>(ligne, s), ...);
}
template <const auto& champs>
[[gnu::always_inline]] inline void ajoute_partie(LigneDifference& ligne,
                                                 const SourcesDifference& s) {
  ajoute_champs<champs>(ligne, s, std::make_index_sequence<std::size(champs)>{});
}

// The differences line of a record whose GHPC or zones differ from the
// carried ones, written from its tables (ligne_difference.h): its numbers,
// the carried grouping, the computed one.
void ecrit_difference(std::string_view ligne_rapss, const char* groupage_origine,
                      const ResultatGroupage& resultat, int nb_calculees,
                      FluxTexteSortie& fic_diff) {
  LigneDifference ligne;
  SourcesDifference s{ligne_rapss, groupage_origine, resultat, nb_calculees};
  ajoute_partie<CHAMPS_DIFFERENCE>(ligne, s);
  const int nb_fournies = nb_zones_fournies(groupage_origine[champ_groupage::nb_zones.position]);
  for (int i = 0; i < nb_fournies; ++i) {
    s.zone_fournie = static_cast<std::size_t>(i);
    ajoute_partie<CHAMPS_ZONE_ORIGINE_DIFFERENCE>(ligne, s);
  }
  ajoute_partie<CHAMPS_CALCULE_DIFFERENCE>(ligne, s);
  for (int i = 0; i < nb_calculees; ++i) {
    s.zone = &resultat.zones[static_cast<std::size_t>(i)];
    ajoute_partie<CHAMPS_ZONE_DIFFERENCE>(ligne, s);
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

/*
 * Turns the stream of findings and records of a run into totals and bounded lists. A finding is
 * counted under its label at once and, when it calls for a correction, also waits in courant_
 * until enregistrement_traite brings the record with the same line number. Records to correct
 * gather in sejour_ until the stay number changes; ferme_sejour then ranks the stay in an ordered
 * map of limited size. The findings of a record must therefore arrive before the record, and
 * termine must follow the last one, or the list of stays in donnees_ stays empty.
 */
#include "lot/collecte_rapport.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "groupage/tables.h"
#include "lot/detail_precedent.h"
#include "lot/traitement.h"
#include "plateforme/chemins.h"
#include "plateforme/cp1252.h"
#include "rapss/code_geo.h"
#include "rpss/enreg_rpss.h"
#include "rpss/erreurs.h"
#include "rpss/formats.h"

namespace korvane {

namespace {

// Whether the carried grouping of a record out of the period is what the
// grouping gave before the period replaced it (GHPC and return code; the
// zones, which the period leaves, the same too): the period alone makes the
// difference.
bool periode_seule(const EnregistrementTraite& e) {
  if (e.avant_periode == nullptr || e.groupage_fourni == nullptr) return false;
  // Replacing the GHPC and the return code cannot make zones differ, so any outcome that involves
  // zones has another cause as well.
  if (e.comparaison != IssueComparaison::ghpc_different &&
      e.comparaison != IssueComparaison::code_retour_different) {
    return false;
  }
  auto fourni = [&e](Champ c) {
    return std::string_view(e.groupage_fourni + c.position, c.longueur);
  };
  const GroupageAvantPeriode& avant = *e.avant_periode;
  return fourni(champ_groupage::ghpc) == std::string_view(avant.ghpc.data(), avant.ghpc.size()) &&
         fourni(champ_groupage::code_retour) ==
             std::string_view(avant.code_retour.data(), avant.code_retour.size());
}

}  // namespace

// The count goes on past the cap: after 250 calls, nombre is 250 and renvois holds the first 200.
void Regroupement::ajoute(Renvoi renvoi) {
  ++nombre;
  if (renvois.size() < MAX_RENVOIS) renvois.push_back(std::move(renvoi));
}

bool constat_de_comparaison(const Libelle& libelle) {
  // The family is tested first because a code number means something only within its family.
  if (libelle.famille != FamilleCode::execution) return false;
  for (ConstatExecution c :
       {ConstatExecution::ghpc_different, ConstatExecution::zones_differentes,
        ConstatExecution::ghpc_et_zones_differents, ConstatExecution::code_retour_different}) {
    if (libelle.code == static_cast<int>(c)) return true;
  }
  return false;
}

// Walks both texts in step: other bytes must match, and runs of digits are compared by length and
// then as text, never converted, so a long number cannot overflow. For "S9" and "S10" the S
// matches, then the run "9" is shorter than "10" and comes first. Equal texts give false, as the
// ordering of a map key requires.
bool sejour_avant(std::string_view a, std::string_view b) {
  auto chiffre = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (!chiffre(a[i]) || !chiffre(b[j])) {
      if (a[i] != b[j]) {
        // Compared unsigned so that accented Windows-1252 bytes, negative where char is signed,
        // come after the ASCII ones.
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      }
      ++i;
      ++j;
      continue;
    }
    // Two runs of digits: the shorter number once its leading zeros are
    // dropped comes first, then the smaller one.
    auto nombre = [&](std::string_view t, std::size_t& k) {
      while (k < t.size() && t[k] == '0') ++k;
      // A run made of zeros only leaves an empty view here, shorter than any other number, so zero
      // comes first.
      const std::size_t debut = k;
      while (k < t.size() && chiffre(t[k])) ++k;
      return t.substr(debut, k - debut);
    };
    const std::string_view na = nombre(a, i);
    const std::string_view nb = nombre(b, j);
    if (na.size() != nb.size()) return na.size() < nb.size();
    if (na != nb) return na < nb;
  }
  // At least one text is used up here, and the one with less left comes first: "S1" before "S1A".
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  // Equal as numbers ("S01" and "S1"): the bytes decide.
  return a < b;
}

bool CollecteRapport::CleSejour::operator<(const CleSejour& autre) const {
  if (non_bloquant != autre.non_bloquant) return !non_bloquant;
  if (num_sejour != autre.num_sejour) return sejour_avant(num_sejour, autre.num_sejour);
  // The same stay number can come back later in the input as a separate stay; without the first
  // line in the key, the map would refuse the second one.
  return premiere_ligne < autre.premiere_ligne;
}

void CollecteRapport::constat(const Constat& constat) {
  if (constat.libelle == nullptr) return;
  if (constat_de_comparaison(*constat.libelle)) {
    // The words are kept with their line so that compare gives them to this record and to no
    // other.
    ligne_en_mots_ = constat.numero_ligne;
    en_mots_ = constat.valeur;
    return;
  }
  const bool a_corriger =
      constat.nature == NatureConstat::bloquante || constat.nature == NatureConstat::non_bloquante;
  if (constat.numero_ligne > 0 && (a_corriger || constat.nature == NatureConstat::hors_periode)) {
    // The first finding of another line starts afresh, so whatever an earlier line left behind
    // does not mix with it.
    if (courant_.ligne != constat.numero_ligne) {
      courant_ = {constat.numero_ligne, constat.num_sequence, constat.num_sous_sequence, false, {}};
    }
    if (a_corriger) {
      courant_.constats.push_back({constat.libelle, constat.nature, constat.champ, constat.valeur,
                                   constat.explication,
                                   precedent_ != nullptr && precedent_->nouveau(constat)});
    } else {
      // Only a flag, not a code to correct: a record whose sole finding is the period leaves
      // constats empty and is not listed.
      courant_.hors_periode = true;
    }
  }
  CompteConstat& compte = donnees_.constats[constat.libelle];
  compte.nature = constat.nature;
  // Findings about the run (line 0) each count; a record counts once per code.
  if (constat.numero_ligne != 0 && constat.numero_ligne == compte.derniere_ligne) return;
  compte.derniere_ligne = constat.numero_ligne;
  compte.enregistrements.ajoute({constat.num_sejour, constat.numero_ligne, constat.champ,
                                 constat.valeur, constat.explication});
}

// The totals are raised before the limit on the list is applied, so they also cover the stays that
// the list turns away.
void CollecteRapport::ferme_sejour() {
  if (!sejour_ouvert_) return;
  sejour_ouvert_ = false;
  if (sejour_.enregistrements.empty()) return;
  ++(sejour_.bloquant ? donnees_.a_corriger.nb_sejours_bloquants
                      : donnees_.a_corriger.nb_sejours_non_bloquants);
  // The key copies what it needs before the stay is moved into the map.
  CleSejour cle{!sejour_.bloquant, sejour_.num_sejour, sejour_.enregistrements.front().ligne};
  if (sejours_.size() >= ListeACorriger::MAX_SEJOURS) {
    // Full: a stay after the last one kept is not kept.
    if (!(cle < std::prev(sejours_.end())->first)) return;
    // A late stay can still push out the last one: with 200 kept, a blocking stay displaces a
    // non-blocking one.
    sejours_.erase(std::prev(sejours_.end()));
  }
  sejours_.emplace(std::move(cle), std::move(sejour_));
}

// The map is already in the order of the list, so its stays are moved out as they come. A second
// call adds nothing, since no stay is open and the map is empty.
void CollecteRapport::termine() {
  ferme_sejour();
  std::vector<SejourACorriger>& liste = donnees_.a_corriger.sejours;
  for (auto& [cle, sejour] : sejours_) liste.push_back(std::move(sejour));
  sejours_.clear();
}

void CollecteRapport::enregistrement_traite(const EnregistrementTraite& e) {
  const VueRpss enreg(e.enreg);
  // Code 0 gets no entry, so the sum of retenus is not the number of records.
  if (e.code != 0) ++donnees_.retenus[e.code];
  const std::string_view num_sejour = sans_blancs_a_droite(enreg.num_sejour());
  range_dans_sejour(e, num_sejour);
  compte_groupage(*e.resultat);
  compare(e, num_sejour);
}

void CollecteRapport::range_dans_sejour(const EnregistrementTraite& e,
                                        std::string_view num_sejour) {
  // Records without any code pass here too, since a change of number is what closes a stay.
  if (!sejour_ouvert_ || sejour_.num_sejour != num_sejour) {
    ferme_sejour();
    sejour_ = {};
    sejour_.num_sejour = std::string(num_sejour);
    sejour_ouvert_ = true;
  }
  if (courant_.ligne == e.numero_ligne && !courant_.constats.empty()) {
    const bool bloquant =
        std::any_of(courant_.constats.begin(), courant_.constats.end(),
                    [](const ConstatACorriger& c) { return c.nature == NatureConstat::bloquante; });
    if (bloquant) {
      ++donnees_.nb_avec_code_bloquant;
      if (e.code == code_erreur::HORS_PERIODE) ++donnees_.nb_hors_periode_avec_code_bloquant;
    }
    // Updated before the limit on records, so that a blocking code on a record left out still
    // makes the stay blocking.
    sejour_.bloquant = sejour_.bloquant || bloquant;
    if (sejour_.enregistrements.size() < SejourACorriger::MAX_ENREGISTREMENTS) {
      sejour_.enregistrements.push_back(std::move(courant_));
    } else {
      ++sejour_.enregistrements_omis;
    }
  }
  courant_ = {};
}

void CollecteRapport::compte_groupage(const ResultatGroupage& r) {
  ++donnees_.ghpc[std::string(r.ghpc.data(), 4)];
  // Keeps the index inside the zones array whatever count the result carries.
  const int nb_zones = std::clamp<int>(r.nb_zones, 0, NB_MAX_ZONES);
  for (int i = 0; i < nb_zones; ++i) {
    const ZoneTarifaire& z = r.zones[static_cast<std::size_t>(i)];
    CompteZone& compte = donnees_.zones[z.zone];
    ++compte.tranches;
    compte.jours += z.nb_jours;
  }
}

void CollecteRapport::compare(const EnregistrementTraite& e, std::string_view num_sejour) {
  if (e.comparaison == IssueComparaison::non_compare) return;
  Renvoi renvoi{std::string(num_sejour), e.numero_ligne, {}, {}, {}};
  if (ligne_en_mots_ == e.numero_ligne) renvoi.valeur = std::move(en_mots_);
  // Forgotten once the record is compared, as the words may just have been moved out.
  ligne_en_mots_ = -1;
  ++donnees_.nb_compares;
  if (periode_seule(e)) {
    renvoi.explication =
        "hors période : le groupage calculé avant que la période ne le remplace par 9999 et 027 "
        "(GHPC "_cp1252;
    renvoi.explication.append(e.avant_periode->ghpc.data(), e.avant_periode->ghpc.size());
    renvoi.explication += ", code retour ";
    renvoi.explication.append(e.avant_periode->code_retour.data(),
                              e.avant_periode->code_retour.size());
    renvoi.explication += ") est celui qui est fourni : seule la période fait la différence"_cp1252;
    // periode_seule accepts two outcomes only, so whatever is not a GHPC difference here is a
    // return code difference.
    ++donnees_.periode_seule[e.comparaison == IssueComparaison::ghpc_different
                                 ? COMPARAISON_GHPC
                                 : COMPARAISON_CODE_RETOUR];
  }
  switch (e.comparaison) {
    case IssueComparaison::non_compare:
      break;
    case IssueComparaison::identique:
      donnees_.comparaison[COMPARAISON_IDENTIQUE].ajoute(renvoi);
      break;
    case IssueComparaison::code_retour_different:
      // Entered twice, so the five counts together can exceed nb_compares.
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
  for (std::string_view nom : TABLES_DU_REPERTOIRE) {
    // No separator is inserted here between the directory and the name.
    TableDecrite table{nom, std::string(texte_reglage(repertoire)) + std::string(nom), {}};
    // With an error code, file_size does not throw: an unreadable table keeps an empty size and
    // the others are still described.
    std::error_code erreur;
    const auto taille = std::filesystem::file_size(chemin_fs(table.chemin), erreur);
    if (!erreur) table.taille = taille;
    tables.push_back(std::move(table));
  }
  return tables;
}

}  // namespace korvane

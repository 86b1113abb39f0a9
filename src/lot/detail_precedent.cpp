#include "lot/detail_precedent.h"

#include <algorithm>
#include <array>
#include <utility>

#include "lot/detail.h"
#include "lot/echec_ouverture.h"
#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

// The columns that the comparison reads, by their rank in the file.
constexpr std::size_t COLONNE_SEJOUR = 1;
constexpr std::size_t COLONNE_SEQUENCE = 2;
constexpr std::size_t COLONNE_SOUS_SEQUENCE = 3;
constexpr std::size_t COLONNE_NATURE = 4;
constexpr std::size_t COLONNE_CODE = 5;
constexpr std::size_t NB_COLONNES_LUES = COLONNE_CODE + 1;
// Pieces in which the lines of the file are read; a longer line is read in
// several.
constexpr std::size_t TAILLE_MORCEAU = 4096;

constexpr NatureConstat NATURES_COMPAREES[] = {NatureConstat::bloquante,
                                               NatureConstat::non_bloquante, NatureConstat::fatale,
                                               NatureConstat::ligne_rejetee};

// The nature that the file writes as `texte`, when it is one that is
// compared.
std::optional<NatureConstat> nature_comparee(std::string_view texte) {
  for (NatureConstat nature : NATURES_COMPAREES) {
    if (texte == texte_nature(nature)) return nature;
  }
  return std::nullopt;
}

// What identifies a finding: its stay, sequence, sub-sequence, nature and
// code as the file writes them (cells hold no zero byte).
std::string cle_constat(std::string_view sejour, std::string_view sequence,
                        std::string_view sous_sequence, std::string_view nature,
                        std::string_view code) {
  std::string cle;
  for (std::string_view partie : {sejour, sequence, sous_sequence, nature}) {
    cle += partie;
    cle += '\0';
  }
  cle += code;
  return cle;
}

// The key of a finding of this run, its texts as a detail file holds them.
std::optional<std::string> cle_du_constat(const Constat& c) {
  if (c.libelle == nullptr || c.num_sejour.empty() || !constat_compare(c.nature)) {
    return std::nullopt;
  }
  return cle_constat(texte_de_cellule(c.num_sejour), texte_de_cellule(c.num_sequence),
                     texte_de_cellule(c.num_sous_sequence), texte_nature(c.nature),
                     identifiant_code(*c.libelle));
}

// Whether the first row names the columns of a detail file: the nine
// titles of earlier versions at least, in their order.
bool entete_de_detail(const std::vector<std::string>& cellules) {
  const std::vector<std::string_view> titres = titres_detail();
  if (cellules.size() < NB_COLONNES_DETAIL_ANCIEN) return false;
  for (std::size_t i = 0; i < NB_COLONNES_DETAIL_ANCIEN; ++i) {
    if (cellules[i] != titres[i]) return false;
  }
  return true;
}

// Reads one line of `flux` whole, without its line end; false at the end.
bool lit_ligne_entiere(FluxTexteEntree& flux, std::string& ligne) {
  ligne.clear();
  std::array<char, TAILLE_MORCEAU> morceau;
  bool lu = false;
  while (flux.lit_ligne(morceau.data(), morceau.size())) {
    lu = true;
    // Up to a zero byte, as every line of the batch is read.
    const std::string_view texte(morceau.data());
    ligne += texte;
    if (!texte.empty() && texte.back() == '\n') {
      ligne.pop_back();
      return true;
    }
    // A piece that did not fill its room ended its line: at the end of the
    // input, or at a zero byte, the reading having gone on to the line end.
    if (texte.size() + 1 < morceau.size()) return true;
  }
  return lu;
}

}  // namespace

bool constat_compare(NatureConstat nature) {
  return std::find(std::begin(NATURES_COMPAREES), std::end(NATURES_COMPAREES), nature) !=
         std::end(NATURES_COMPAREES);
}

std::optional<std::size_t> DetailPrecedent::constat(const Constat& c) const {
  const std::optional<std::string> cle = cle_du_constat(c);
  if (!cle) return std::nullopt;
  const auto trouve = constats_.find(*cle);
  if (trouve == constats_.end()) return std::nullopt;
  return trouve->second;
}

bool DetailPrecedent::nouveau(const Constat& c) const {
  const std::optional<std::string> cle = cle_du_constat(c);
  return cle && !constats_.contains(*cle);
}

std::optional<std::size_t> DetailPrecedent::sejour(std::string_view num_sejour) const {
  const auto trouve = index_sejours_.find(texte_de_cellule(num_sejour));
  if (trouve == index_sejours_.end()) return std::nullopt;
  return trouve->second;
}

void DetailPrecedent::ajoute_ligne(const std::vector<std::string>& cellules) {
  ++lignes_;
  const std::optional<NatureConstat> nature =
      cellules.size() < NB_COLONNES_LUES ? std::nullopt : nature_comparee(cellules[COLONNE_NATURE]);
  if (!nature) {
    // The other natures of the file are not compared; anything else is no
    // row of a detail file.
    if (cellules.size() < NB_COLONNES_LUES ||
        (cellules[COLONNE_NATURE] != texte_nature(NatureConstat::hors_periode) &&
         cellules[COLONNE_NATURE] != texte_nature(NatureConstat::execution))) {
      ++lignes_illisibles_;
    }
    return;
  }
  const std::string& sejour = cellules[COLONNE_SEJOUR];
  if (sejour.empty()) return;
  if (index_sejours_.try_emplace(sejour, sejours_.size()).second) sejours_.push_back(sejour);
  const std::string cle =
      cle_constat(sejour, cellules[COLONNE_SEQUENCE], cellules[COLONNE_SOUS_SEQUENCE],
                  cellules[COLONNE_NATURE], cellules[COLONNE_CODE]);
  constats_.try_emplace(cle, constats_.size());
}

LectureDetailPrecedent lit_detail_precedent(const std::string& chemin) {
  LectureDetailPrecedent lecture;
  if (chemin.size() >= LONGUEUR_MAX_VALEUR_PROFIL) {
    EchecOuvertureFichier echec;
    echec.cle = "FicDetailPrecedent";
    echec.chemin = chemin;
    echec.cause = CauseEchecOuverture::peut_etre_coupe;
    lecture.raison = raison_echec_ouverture(echec);
    return lecture;
  }
  EchecOuverture systeme;
  const std::unique_ptr<FluxTexteEntree> flux =
      ouvre_texte_lecture(chemin, Lecture::fichier_regulier, &systeme);
  if (!flux) {
    lecture.raison =
        raison_echec_ouverture(echec_systeme_ouverture(0, "FicDetailPrecedent", chemin, systeme));
    return lecture;
  }
  auto detail = std::make_unique<DetailPrecedent>();
  std::string ligne;
  if (!lit_ligne_entiere(*flux, ligne) || !entete_de_detail(cellules_detail(ligne))) {
    lecture.raison = flux->erreur_lecture()
                         ? std::string("erreur de lecture")
                         : std::string(
                               "ce n'est pas un fichier détail : sa première ligne n'est pas "
                               "celle des titres des colonnes"_cp1252);
    return lecture;
  }
  while (lit_ligne_entiere(*flux, ligne)) {
    if (sans_blancs_a_droite(ligne).empty()) continue;
    detail->ajoute_ligne(cellules_detail(ligne));
  }
  if (flux->erreur_lecture()) {
    lecture.raison = "erreur de lecture";
    return lecture;
  }
  lecture.detail = std::move(detail);
  return lecture;
}

ComparaisonPrecedent::ComparaisonPrecedent(const DetailPrecedent& precedent)
    : precedent_(precedent),
      retrouves_(precedent.nb_constats(), false),
      presents_(precedent.nb_sejours(), false),
      avec_constat_(precedent.nb_sejours(), false) {
  bilan_.lignes_lues = precedent.lignes();
  bilan_.lignes_illisibles = precedent.lignes_illisibles();
}

void ComparaisonPrecedent::constat(const Constat& c) {
  const std::optional<std::string> cle = cle_du_constat(c);
  if (!cle) return;
  if (const std::optional<std::size_t> sejour = precedent_.sejour(c.num_sejour)) {
    avec_constat_[*sejour] = true;
  }
  if (const std::optional<std::size_t> ancien = precedent_.constat(c)) {
    if (!retrouves_[*ancien]) {
      retrouves_[*ancien] = true;
      ++bilan_.constats_restants;
    }
    return;
  }
  if (!nouveaux_.insert(*cle).second) return;
  ++bilan_.constats_nouveaux;
  if (bilan_.liste_nouveaux.size() < BilanPrecedent::MAX_LISTES) {
    bilan_.liste_nouveaux.push_back(
        {c.num_sejour, c.num_sequence, c.num_sous_sequence, c.numero_ligne, c.libelle});
  }
}

void ComparaisonPrecedent::enregistrement_traite(const EnregistrementTraite& e) {
  const std::string_view num_sejour = sans_blancs_a_droite(VueRpss(e.enreg).num_sejour());
  if (const std::optional<std::size_t> sejour = precedent_.sejour(num_sejour)) {
    presents_[*sejour] = true;
  }
}

BilanPrecedent ComparaisonPrecedent::bilan() const {
  BilanPrecedent bilan = bilan_;
  for (std::size_t i = 0; i < retrouves_.size(); ++i) {
    if (!retrouves_[i]) ++bilan.constats_disparus;
  }
  for (std::size_t s = 0; s < presents_.size(); ++s) {
    if (avec_constat_[s]) continue;
    if (!presents_[s]) {
      ++bilan.sejours_absents;
      continue;
    }
    ++bilan.sejours_corriges;
    if (bilan.liste_corriges.size() < BilanPrecedent::MAX_LISTES) {
      bilan.liste_corriges.push_back(precedent_.num_sejour(s));
    }
  }
  return bilan;
}

}  // namespace korvane

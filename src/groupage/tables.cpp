#include "groupage/tables.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "plateforme/binaire.h"

namespace korvane {
namespace {

using Entete = std::array<unsigned char, TAILLE_ENTETE_TABLE>;

// A failed opening: 9, and why into `raison` when the caller asked.
int echec(RaisonEchecTable* raison, RaisonEchecTable pourquoi) {
  if (raison != nullptr) *raison = pourquoi;
  return ECHEC_OUVERTURE_TABLE;
}

// Opens the table into `fichier` and reads its header. 0, or 9 when the file
// is not there (the table stays absent) or is shorter than its header (the
// table stays open, for ferme_tables to close).
int ouvre_avec_entete(const TablesGroupage& tables, std::unique_ptr<FichierTable>& fichier,
                      std::string_view repertoire, std::string_view nom, Entete& entete,
                      RaisonEchecTable* raison) {
  fichier = ouvre_table(repertoire, nom, tables.taille_max_image);
  if (!fichier) {
    const bool autre =
        nature_binaire(std::string(repertoire), std::string(nom)) == NatureChemin::autre;
    return echec(raison, autre ? RaisonEchecTable::pas_un_fichier : RaisonEchecTable::absente);
  }
  if (!lit_exactement(*fichier, 0, entete.data(), entete.size())) {
    return echec(raison, RaisonEchecTable::trop_courte);
  }
  return OUVERTURE_REUSSIE;
}

// The sections of transstd.tab, hadghpec.tab and transint.tab: a zero record
// length makes the table unusable.
template <std::size_t N>
int lit_sections_comptees(FichierBinaire& fichier, std::array<Section, N>& sections,
                          RaisonEchecTable* raison) {
  for (Section& section : sections) {
    DescripteurSection d;
    if (!lit_descripteur(fichier, &d)) return echec(raison, RaisonEchecTable::trop_courte);
    if (d.long_enreg == 0) return echec(raison, RaisonEchecTable::longueur_enreg_nulle);
    section.debut = d.debut_section;
    section.nb_enreg = d.long_section / static_cast<std::int32_t>(d.long_enreg);
  }
  return OUVERTURE_REUSSIE;
}

// The transcoding scan of a key k stops at the first record whose key is k or
// more, and answers with its code when that key is k, else -1. A record is
// that first record for the keys above every key before it, up to its own:
// one pass in file order, keeping the highest key seen, gives the answer of
// every key, whatever the order of the section.
void prepare_transcodage(std::span<const unsigned char> enregs, TranscodageIndexe& index) {
  index.codes.fill(-1);
  std::int64_t plus_haute = -1;
  for (std::size_t k = 0; k + TAILLE_ENREG_TRANSCODAGE <= enregs.size();
       k += TAILLE_ENREG_TRANSCODAGE) {
    const std::int64_t cle = lit_be16(enregs.data() + k);
    if (cle <= plus_haute) continue;
    if (cle < static_cast<std::int64_t>(NB_CLES_TRANSCODAGE)) {
      index.codes[static_cast<std::size_t>(cle)] =
          static_cast<std::int32_t>(lit_be16(enregs.data() + k + 2));
    }
    plus_haute = cle;
    // Every key that can be asked is decided.
    if (plus_haute >= static_cast<std::int64_t>(NB_CLES_TRANSCODAGE) - 1) break;
  }
  index.pret = true;
}

// The GHPC records in the image when their combined keys never decrease.
bool ghpc_ordonnes(std::span<const unsigned char> enregs) {
  for (std::size_t k = TAILLE_ENREG_GHPC; k + TAILLE_ENREG_GHPC <= enregs.size();
       k += TAILLE_ENREG_GHPC) {
    if (lit_be32(enregs.data() + k) < lit_be32(enregs.data() + k - TAILLE_ENREG_GHPC)) {
      return false;
    }
  }
  return true;
}

// The first record of each MPP code, in records whose keys never decrease:
// one pass, each code's entry taken at the first key that reaches it.
void prepare_debuts_mpp(std::span<const unsigned char> enregs,
                        std::array<std::uint32_t, TablesGroupage::NB_CODES_MPP + 1>& debuts) {
  constexpr std::uint64_t FACTEUR_MPP = 1'000'000;
  const std::size_t nb = enregs.size() / TAILLE_ENREG_GHPC;
  std::size_t code = 0;
  for (std::size_t k = 0; k < nb && code < debuts.size(); ++k) {
    const std::uint64_t cle = lit_be32(enregs.data() + k * TAILLE_ENREG_GHPC);
    while (code < debuts.size() && code * FACTEUR_MPP <= cle) {
      debuts[code++] = static_cast<std::uint32_t>(k);
    }
  }
  while (code < debuts.size()) debuts[code++] = static_cast<std::uint32_t>(nb);
}

}  // namespace

FichierTable::FichierTable(std::unique_ptr<FichierBinaire> fichier, std::int64_t taille_max_image)
    : fichier_(std::move(fichier)) {
  const std::int64_t taille = fichier_->taille();
  if (taille < 0 || taille > taille_max_image) return;
  const auto n = static_cast<std::size_t>(taille);
  // Not through alloue_caracteres: a table that cannot be held in memory is
  // read from its file, with the same answers, and takes no part in the
  // allocation failures that tests inject.
  std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[n == 0 ? 1 : n]);
  if (!image) return;
  if (n > 0 && !lit_exactement(*fichier_, 0, image.get(), n)) return;
  // The whole file, and nothing more: a file that grew meanwhile is read as it
  // was measured.
  image_ = std::move(image);
  taille_image_ = n;
  fichier_.reset();
}

bool FichierTable::positionne(std::int64_t position) {
  if (!en_memoire()) return fichier_->positionne(position);
  if (position < 0) return false;
  position_ = position;
  return true;
}

std::int64_t FichierTable::position() {
  return en_memoire() ? position_ : fichier_->position();
}

std::size_t FichierTable::lit(void* destination, std::size_t taille) {
  if (!en_memoire()) return fichier_->lit(destination, taille);
  if (destination == nullptr) return 0;
  const auto fin = static_cast<std::int64_t>(taille_image_);
  if (position_ >= fin) return 0;
  const std::size_t n = std::min(taille, static_cast<std::size_t>(fin - position_));
  if (n > 0) std::memcpy(destination, image_.get() + position_, n);
  position_ += static_cast<std::int64_t>(n);
  return n;
}

std::int64_t FichierTable::taille() {
  return en_memoire() ? static_cast<std::int64_t>(taille_image_) : fichier_->taille();
}

std::unique_ptr<FichierTable> ouvre_table(std::string_view repertoire, std::string_view nom,
                                          std::int64_t taille_max_image) {
  std::unique_ptr<FichierBinaire> fichier =
      ouvre_binaire(std::string(repertoire), std::string(nom));
  if (!fichier) return nullptr;
  return std::make_unique<FichierTable>(std::move(fichier), taille_max_image);
}

std::span<const unsigned char> enregistrements(std::span<const unsigned char> image,
                                               const Section& section, std::size_t taille_enreg) {
  const auto taille = static_cast<std::int64_t>(image.size());
  if (taille_enreg == 0 || section.nb_enreg <= 0 || section.debut < 0 || section.debut > taille) {
    return {};
  }
  const std::int64_t tiennent = (taille - section.debut) / static_cast<std::int64_t>(taille_enreg);
  const std::int64_t n = std::min(section.nb_enreg, tiennent);
  return image.subspan(static_cast<std::size_t>(section.debut),
                       static_cast<std::size_t>(n) * taille_enreg);
}

bool lit_descripteur(FichierBinaire& fichier, DescripteurSection* descripteur) {
  unsigned char octets[TAILLE_DESCRIPTEUR];
  if (fichier.lit(octets, sizeof octets) != sizeof octets) return false;
  descripteur->long_enreg = octets[POSITION_LONG_ENREG];
  descripteur->long_section = static_cast<std::int32_t>(lit_be32(octets + POSITION_LONG_SECTION));
  descripteur->debut_section = lit_be32(octets + POSITION_DEBUT_SECTION);
  return true;
}

int ouvre_transstd(TablesGroupage& tables, std::string_view repertoire, RaisonEchecTable* raison) {
  for (TranscodageIndexe& index : tables.transcodages) index.pret = false;
  Entete entete;
  if (ouvre_avec_entete(tables, tables.transstd, repertoire, NOM_TRANSSTD, entete, raison) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  const int resultat = lit_sections_comptees(*tables.transstd, tables.sections_transstd, raison);
  if (resultat != OUVERTURE_REUSSIE || !tables.transstd->en_memoire()) return resultat;
  for (std::size_t k = 0; k < tables.transcodages.size(); ++k) {
    prepare_transcodage(enregistrements(tables.transstd->image(), tables.sections_transstd[k],
                                        TAILLE_ENREG_TRANSCODAGE),
                        tables.transcodages[k]);
  }
  return resultat;
}

int ouvre_hadghpec(TablesGroupage& tables, std::string_view repertoire, RaisonEchecTable* raison) {
  tables.ghpc_indexe = false;
  tables.ghpc_ordonnes = {};
  Entete entete;
  if (ouvre_avec_entete(tables, tables.hadghpec, repertoire, NOM_HADGHPEC, entete, raison) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  tables.version_classification[0] = static_cast<char>(entete[POSITION_VERSION_CLASSIFICATION]);
  tables.version_classification[1] = static_cast<char>(entete[POSITION_VERSION_CLASSIFICATION + 1]);
  std::array<Section, NB_SECTIONS_HADGHPEC> sections{};
  const int resultat = lit_sections_comptees(*tables.hadghpec, sections, raison);
  tables.section_hadghpec = sections[0];
  if (resultat != OUVERTURE_REUSSIE || !tables.hadghpec->en_memoire()) return resultat;
  const std::span<const unsigned char> enregs =
      enregistrements(tables.hadghpec->image(), tables.section_hadghpec, TAILLE_ENREG_GHPC);
  if (ghpc_ordonnes(enregs)) {
    tables.ghpc_ordonnes = enregs;
    tables.ghpc_indexe = true;
    prepare_debuts_mpp(enregs, tables.debuts_mpp);
  }
  return resultat;
}

IntervalleJours intervalle_jours(const unsigned char* enreg) {
  return {lit_be16(enreg) / CENTIEMES_PAR_JOUR, lit_be32(enreg + 2) / CENTIEMES_PAR_JOUR,
          static_cast<int>(lit_be16(enreg + 6))};
}

namespace {

// The pairs that can hold a value, for the binary search, when they follow
// each other without overlapping; else none.
void ordonne_seuils(SeuilsIndexes& index) {
  index.nb_ordonnes = 0;
  std::size_t nb = 0;
  for (std::size_t k = 0; k < index.nb; ++k) {
    const SeuilZone& s = index.seuils[k];
    // A pair whose lower threshold is not below its upper one holds nothing:
    // the scan passes it by whatever the value.
    if (!(s.bas < s.haut)) continue;
    if (nb > 0 && !(index.ordonnes[nb - 1].haut <= s.bas)) return;
    index.ordonnes[nb++] = s;
  }
  std::size_t puissance = 1;
  while (puissance < nb) puissance *= 2;
  constexpr double INFINI = std::numeric_limits<double>::infinity();
  for (std::size_t k = nb; k < puissance; ++k) index.ordonnes[k] = {INFINI, INFINI, 0};
  index.nb_ordonnes = puissance;
}

// The pair that the scan finds first for each whole value of y below the
// highest upper threshold (at most NB_MAX_ENTIERS of them).
void prepare_entiers(SeuilsIndexes& index) {
  double plus_haut = 0;
  for (std::size_t k = 0; k < index.nb; ++k) plus_haut = std::max(plus_haut, index.seuils[k].haut);
  const std::size_t nb = plus_haut >= static_cast<double>(SeuilsIndexes::NB_MAX_ENTIERS)
                             ? SeuilsIndexes::NB_MAX_ENTIERS
                             : static_cast<std::size_t>(plus_haut);
  for (std::size_t e = 0; e < nb; ++e) {
    const auto y = static_cast<double>(e);
    std::uint8_t paire = SeuilsIndexes::AUCUNE_PAIRE;
    for (std::size_t k = 0; k < index.nb; ++k) {
      if (index.seuils[k].bas <= y && index.seuils[k].haut > y) {
        paire = static_cast<std::uint8_t>(k);
        break;
      }
    }
    index.paire_de_l_entier[e] = paire;
  }
  index.nb_entiers = nb;
  index.limite_entiers = static_cast<double>(nb);
}

}  // namespace

int ouvre_transint(TablesGroupage& tables, std::string_view repertoire, RaisonEchecTable* raison) {
  tables.seuils.prets = false;
  tables.intervalles.prets = false;
  Entete entete;
  if (ouvre_avec_entete(tables, tables.transint, repertoire, NOM_TRANSINT, entete, raison) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  const int resultat = lit_sections_comptees(*tables.transint, tables.sections_transint, raison);
  if (resultat != OUVERTURE_REUSSIE || !tables.transint->en_memoire()) return resultat;

  const std::span<const unsigned char> intervalles = enregistrements(
      tables.transint->image(), tables.sections_transint[SECTION_INTERVALLES_TRANSINT],
      TAILLE_ENREG_TRANSINT);
  const std::size_t nb_intervalles = intervalles.size() / TAILLE_ENREG_TRANSINT;
  if (nb_intervalles <= NB_MAX_INTERVALLES_INDEXES) {
    for (std::size_t k = 0; k < nb_intervalles; ++k) {
      tables.intervalles.intervalles[k] =
          intervalle_jours(intervalles.data() + k * TAILLE_ENREG_TRANSINT);
    }
    tables.intervalles.nb = nb_intervalles;
    tables.intervalles.prets = true;
  }

  const std::span<const unsigned char> enregs =
      enregistrements(tables.transint->image(), tables.sections_transint[SECTION_SEUILS_TRANSINT],
                      TAILLE_ENREG_TRANSINT);
  const std::size_t nb = enregs.size() / TAILLE_ENREG_TRANSINT;
  if (nb > NB_MAX_SEUILS_INDEXES) return resultat;
  for (std::size_t k = 0; k < nb; ++k) {
    const unsigned char* e = enregs.data() + k * TAILLE_ENREG_TRANSINT;
    tables.seuils.seuils[k] = {static_cast<double>(lit_be16(e)),
                               static_cast<double>(lit_be32(e + 2)),
                               static_cast<int>(lit_be16(e + 6))};
  }
  tables.seuils.nb = nb;
  ordonne_seuils(tables.seuils);
  prepare_entiers(tables.seuils);
  tables.seuils.prets = true;
  return resultat;
}

int ouvre_reffghad(TablesGroupage& tables, std::string_view repertoire, RaisonEchecTable* raison) {
  tables.coefficients.prets = false;
  Entete entete;
  if (ouvre_avec_entete(tables, tables.reffghad, repertoire, NOM_REFFGHAD, entete, raison) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  // Every descriptor overwrites the common record length: the fifth one rules.
  for (std::int64_t& debut : tables.debuts_reffghad) {
    DescripteurSection d;
    if (!lit_descripteur(*tables.reffghad, &d)) return echec(raison, RaisonEchecTable::trop_courte);
    debut = d.debut_section;
    tables.long_enreg_reffghad = d.long_enreg;
  }
  if (tables.reffghad->en_memoire()) {
    for (std::size_t s = 0; s < NB_SECTIONS_COEFFICIENTS; ++s) {
      for (int numero = 1; numero <= NB_COEFFICIENTS_INDEXES; ++numero) {
        const std::optional<double> c = coefficient_lu(tables, s, numero);
        const auto k = static_cast<std::size_t>(numero - 1);
        tables.coefficients.lisibles[s][k] = c.has_value();
        tables.coefficients.valeurs[s][k] = c.value_or(0.0);
      }
    }
    tables.coefficients.prets = true;
  }
  return OUVERTURE_REUSSIE;
}

std::optional<double> coefficient_lu(TablesGroupage& tables, std::size_t section, int numero) {
  const std::int64_t position =
      tables.debuts_reffghad[section] + (std::int64_t{numero} - 1) * tables.long_enreg_reffghad;
  std::array<unsigned char, TAILLE_COEFFICIENT> place;
  Brouillon brouillon(place);
  const unsigned char* octets =
      tables.reffghad->lecture().lit_exactement(position, TAILLE_COEFFICIENT, brouillon);
  if (octets == nullptr) return std::nullopt;
  const auto n = static_cast<std::int32_t>(lit_be32(octets));
  return n * DIX_MILLIEME;
}

int ouvre_diagctrl(TablesGroupage& tables, std::string_view repertoire, RaisonEchecTable* raison) {
  Entete entete;
  if (ouvre_avec_entete(tables, tables.diagctrl, repertoire, NOM_DIAGCTRL, entete, raison) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  DescripteurSection d;
  if (!lit_descripteur(*tables.diagctrl, &d)) return echec(raison, RaisonEchecTable::trop_courte);
  tables.debut_diagctrl = d.debut_section;
  return OUVERTURE_REUSSIE;
}

const unsigned char* ParcoursSection::bloc_suivant() {
  if (restants_ <= 0 || taille_enreg_ == 0 || taille_enreg_ > bloc_.size()) return nullptr;
  if (fin_de_table_ || prochain_ < 0) return nullptr;
  const std::int64_t par_bloc = static_cast<std::int64_t>(bloc_.size() / taille_enreg_);
  const auto demandes = static_cast<std::size_t>(std::min(restants_, par_bloc)) * taille_enreg_;
  Brouillon brouillon(bloc_);
  table_.lit(prochain_, demandes, &lus_, brouillon);  // the block is its own scratch
  lu_ = 0;
  fin_de_table_ = lus_.size() < demandes;
  prochain_ += static_cast<std::int64_t>(lus_.size());
  if (lus_.size() < taille_enreg_) return nullptr;
  lu_ = taille_enreg_;
  --restants_;
  return lus_.data();
}

void ferme_tables(TablesGroupage& tables) {
  for (TranscodageIndexe& index : tables.transcodages) index.pret = false;
  tables.seuils.prets = false;
  tables.intervalles.prets = false;
  tables.coefficients.prets = false;
  tables.ghpc_indexe = false;
  tables.ghpc_ordonnes = {};
  tables.transstd.reset();
  tables.hadghpec.reset();
  tables.transint.reset();
  tables.reffghad.reset();
  tables.diagctrl.reset();
}

}  // namespace korvane

#include "groupage/tables.h"

#include <algorithm>
#include <string>

#include "plateforme/binaire.h"

namespace korvane {
namespace {

std::unique_ptr<FichierBinaire> ouvre(std::string_view repertoire, std::string_view nom) {
  return ouvre_binaire(std::string(repertoire), std::string(nom));
}

using Entete = std::array<unsigned char, TAILLE_ENTETE_TABLE>;

// Opens the table into `fichier` and reads its header. 0, or 9 when the file
// is not there (the table stays absent) or is shorter than its header (the
// table stays open, for ferme_tables to close).
int ouvre_avec_entete(std::unique_ptr<FichierBinaire>& fichier, std::string_view repertoire,
                      std::string_view nom, Entete& entete) {
  fichier = ouvre(repertoire, nom);
  if (!fichier) return ECHEC_OUVERTURE_TABLE;
  if (!lit_exactement(*fichier, 0, entete.data(), entete.size())) return ECHEC_OUVERTURE_TABLE;
  return OUVERTURE_REUSSIE;
}

// The sections of transstd.tab, hadghpec.tab and transint.tab: a zero record
// length makes the table unusable.
template <std::size_t N>
int lit_sections_comptees(FichierBinaire& fichier, std::array<Section, N>& sections) {
  for (Section& section : sections) {
    DescripteurSection d;
    if (!lit_descripteur(fichier, &d)) return ECHEC_OUVERTURE_TABLE;
    if (d.long_enreg == 0) return ECHEC_OUVERTURE_TABLE;
    section.debut = d.debut_section;
    section.nb_enreg = d.long_section / static_cast<std::int32_t>(d.long_enreg);
  }
  return OUVERTURE_REUSSIE;
}

}  // namespace


bool lit_descripteur(FichierBinaire& fichier, DescripteurSection* descripteur) {
  unsigned char octets[TAILLE_DESCRIPTEUR];
  if (fichier.lit(octets, sizeof octets) != sizeof octets) return false;
  descripteur->long_enreg = octets[POSITION_LONG_ENREG];
  descripteur->long_section = static_cast<std::int32_t>(lit_be32(octets + POSITION_LONG_SECTION));
  descripteur->debut_section = lit_be32(octets + POSITION_DEBUT_SECTION);
  return true;
}

int ouvre_transstd(TablesGroupage& tables, std::string_view repertoire) {
  Entete entete;
  if (ouvre_avec_entete(tables.transstd, repertoire, NOM_TRANSSTD, entete) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  return lit_sections_comptees(*tables.transstd, tables.sections_transstd);
}

int ouvre_hadghpec(TablesGroupage& tables, std::string_view repertoire) {
  Entete entete;
  if (ouvre_avec_entete(tables.hadghpec, repertoire, NOM_HADGHPEC, entete) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  tables.version_classification[0] = static_cast<char>(entete[POSITION_VERSION_CLASSIFICATION]);
  tables.version_classification[1] = static_cast<char>(entete[POSITION_VERSION_CLASSIFICATION + 1]);
  std::array<Section, NB_SECTIONS_HADGHPEC> sections{};
  const int resultat = lit_sections_comptees(*tables.hadghpec, sections);
  tables.section_hadghpec = sections[0];
  return resultat;
}

int ouvre_transint(TablesGroupage& tables, std::string_view repertoire) {
  Entete entete;
  if (ouvre_avec_entete(tables.transint, repertoire, NOM_TRANSINT, entete) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  return lit_sections_comptees(*tables.transint, tables.sections_transint);
}

int ouvre_reffghad(TablesGroupage& tables, std::string_view repertoire) {
  Entete entete;
  if (ouvre_avec_entete(tables.reffghad, repertoire, NOM_REFFGHAD, entete) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  // Every descriptor overwrites the common record length: the fifth one rules.
  for (std::int64_t& debut : tables.debuts_reffghad) {
    DescripteurSection d;
    if (!lit_descripteur(*tables.reffghad, &d)) return ECHEC_OUVERTURE_TABLE;
    debut = d.debut_section;
    tables.long_enreg_reffghad = d.long_enreg;
  }
  return OUVERTURE_REUSSIE;
}

int ouvre_diagctrl(TablesGroupage& tables, std::string_view repertoire) {
  Entete entete;
  if (ouvre_avec_entete(tables.diagctrl, repertoire, NOM_DIAGCTRL, entete) != 0) {
    return ECHEC_OUVERTURE_TABLE;
  }
  DescripteurSection d;
  if (!lit_descripteur(*tables.diagctrl, &d)) return ECHEC_OUVERTURE_TABLE;
  tables.debut_diagctrl = d.debut_section;
  return OUVERTURE_REUSSIE;
}

const unsigned char* ParcoursSection::suivant() {
  if (restants_ <= 0 || taille_enreg_ == 0 || taille_enreg_ > bloc_.size()) return nullptr;
  if (remplis_ - lu_ < taille_enreg_) {
    if (fin_de_fichier_ || prochain_ < 0) return nullptr;
    const std::int64_t par_bloc = static_cast<std::int64_t>(bloc_.size() / taille_enreg_);
    const auto demandes = static_cast<std::size_t>(std::min(restants_, par_bloc)) * taille_enreg_;
    remplis_ = fichier_.positionne(prochain_) ? fichier_.lit(bloc_.data(), demandes) : 0;
    lu_ = 0;
    fin_de_fichier_ = remplis_ < demandes;
    prochain_ += static_cast<std::int64_t>(remplis_);
    if (remplis_ < taille_enreg_) return nullptr;
  }
  const unsigned char* enreg = bloc_.data() + lu_;
  lu_ += taille_enreg_;
  --restants_;
  return enreg;
}

void ferme_tables(TablesGroupage& tables) {
  tables.transstd.reset();
  tables.hadghpec.reset();
  tables.transint.reset();
  tables.reffghad.reset();
  tables.diagctrl.reset();
}

}  // namespace korvane

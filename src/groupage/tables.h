// The binary reference tables of the grouping. Each file is a 32-byte header,
// one 32-byte descriptor per section, then the sections: runs of fixed-length
// records whose numbers are big-endian. Tables are opened when a record of
// the run first needs them (and tried again by the next record after a failed
// opening), closed at the end of the run, and never loaded: every lookup
// seeks into the open file and reads its records.
#ifndef KORVANE_GROUPAGE_TABLES_H_
#define KORVANE_GROUPAGE_TABLES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "groupage/echec_table.h"
#include "plateforme/plateforme.h"
#include "rpss/erreurs.h"

namespace korvane {

inline constexpr std::int64_t TAILLE_ENTETE_TABLE = 32;
inline constexpr std::int64_t TAILLE_DESCRIPTEUR = 32;
// Inside a descriptor.
inline constexpr std::size_t POSITION_LONG_ENREG = 20;
inline constexpr std::size_t POSITION_LONG_SECTION = 21;
inline constexpr std::size_t POSITION_DEBUT_SECTION = 25;
// Inside the header of hadghpec.tab.
inline constexpr std::size_t POSITION_VERSION_CLASSIFICATION = 8;
inline constexpr std::size_t LONGUEUR_VERSION_CLASSIFICATION = 2;

inline constexpr std::string_view NOM_TRANSSTD = "transstd.tab";
inline constexpr std::string_view NOM_HADGHPEC = "hadghpec.tab";
inline constexpr std::string_view NOM_TRANSINT = "transint.tab";
inline constexpr std::string_view NOM_REFFGHAD = "reffghad.tab";
inline constexpr std::string_view NOM_DIAGCTRL = "diagctrl.tab";

inline constexpr int NB_SECTIONS_TRANSSTD = 4;
inline constexpr int NB_SECTIONS_HADGHPEC = 1;
inline constexpr int NB_SECTIONS_TRANSINT = 2;
inline constexpr int NB_SECTIONS_REFFGHAD = 5;
inline constexpr int NB_SECTIONS_DIAGCTRL = 1;

// Result of the openings. A failure is recorded as it stands, as the fatal
// error of the tables.
inline constexpr int OUVERTURE_REUSSIE = 0;
inline constexpr int ECHEC_OUVERTURE_TABLE = code_erreur::FATALE_TABLE;

// What a descriptor says of its section.
struct DescripteurSection {
  unsigned long_enreg = 0;          // record length, 8 bits
  std::int32_t long_section = 0;    // section length in bytes, taken as signed
  std::uint32_t debut_section = 0;  // offset of the first record from the file start
};

// A section as the lookups need it.
struct Section {
  std::int64_t debut = 0;
  std::int64_t nb_enreg = 0;
};

// The open tables of the run and where their sections lie. A table's
// positions are meaningful exactly while its file is open.
struct TablesGroupage {
  std::unique_ptr<FichierBinaire> transstd;
  std::array<Section, NB_SECTIONS_TRANSSTD> sections_transstd{};

  std::unique_ptr<FichierBinaire> hadghpec;
  Section section_hadghpec{};
  std::array<char, LONGUEUR_VERSION_CLASSIFICATION> version_classification{};

  std::unique_ptr<FichierBinaire> transint;
  std::array<Section, NB_SECTIONS_TRANSINT> sections_transint{};

  std::unique_ptr<FichierBinaire> reffghad;
  std::array<std::int64_t, NB_SECTIONS_REFFGHAD> debuts_reffghad{};
  std::int64_t long_enreg_reffghad = 0;

  std::unique_ptr<FichierBinaire> diagctrl;
  std::int64_t debut_diagctrl = 0;
};

// Reads the next 32 bytes of `fichier` as a descriptor. False when they cannot
// all be read.
bool lit_descripteur(FichierBinaire& fichier, DescripteurSection* descripteur);

// Each opening takes the tables directory (ending with its separator), opens
// its file, reads the header and the descriptors and records what the lookups
// need. 0 on success, 9 on failure. A file that cannot be opened leaves the
// table absent. A zero record length in transstd.tab, hadghpec.tab or
// transint.tab, or a header or descriptor cut short by the end of the file,
// stops the opening with 9 while the table stays recorded as open, so that
// `ferme_tables` closes it. On failure `raison`, when given, receives why.
int ouvre_transstd(TablesGroupage& tables, std::string_view repertoire,
                   RaisonEchecTable* raison = nullptr);
int ouvre_hadghpec(TablesGroupage& tables, std::string_view repertoire,
                   RaisonEchecTable* raison = nullptr);
int ouvre_transint(TablesGroupage& tables, std::string_view repertoire,
                   RaisonEchecTable* raison = nullptr);
int ouvre_reffghad(TablesGroupage& tables, std::string_view repertoire,
                   RaisonEchecTable* raison = nullptr);
int ouvre_diagctrl(TablesGroupage& tables, std::string_view repertoire,
                   RaisonEchecTable* raison = nullptr);

// Closes every open table, in the order of the openings, and marks each absent.
void ferme_tables(TablesGroupage& tables);

// The records of a section, one after another, read from the open file a block
// at a time so that a scan of thousands of records makes few reads. Nothing
// outlives the scan. The scan ends with the section's record count, or at the
// first record that the file cannot give in full.
class ParcoursSection {
 public:
  static constexpr std::size_t TAILLE_BLOC = 4096;

  ParcoursSection(FichierBinaire& fichier, const Section& section, std::size_t taille_enreg)
      : fichier_(fichier),
        prochain_(section.debut),
        restants_(section.nb_enreg),
        taille_enreg_(taille_enreg) {}

  // The next record (`taille_enreg` bytes), or null when there is none.
  const unsigned char* suivant();

 private:
  FichierBinaire& fichier_;
  std::int64_t prochain_;  // file offset of the next block
  std::int64_t restants_;  // records not yet given
  std::size_t taille_enreg_;
  std::array<unsigned char, TAILLE_BLOC> bloc_{};
  std::size_t remplis_ = 0;
  std::size_t lu_ = 0;
  bool fin_de_fichier_ = false;
};

}  // namespace korvane

#endif  // KORVANE_GROUPAGE_TABLES_H_

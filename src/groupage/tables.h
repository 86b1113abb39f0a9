// The binary reference tables of the grouping. Each file is a 32-byte header,
// one 32-byte descriptor per section, then the sections: runs of fixed-length
// records whose numbers are big-endian. Tables are opened when a record of
// the run first needs them (and tried again by the next record after a failed
// opening) and closed at the end of the run. At opening each file is read
// whole into an immutable image (see `FichierTable`); every lookup reads the
// table through its `LectureTable` (plateforme/binaire.h), from the image or
// from the file alike, and the lookups that scan a section in key order are
// answered through an index built from the image when the section's keys are
// in that order.
#ifndef KORVANE_GROUPAGE_TABLES_H_
#define KORVANE_GROUPAGE_TABLES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "groupage/echec_table.h"
#include "plateforme/binaire.h"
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
// The five grouping tables by their rank in the order of the openings.
inline constexpr std::array<std::string_view, NB_TABLES_GROUPAGE> NOMS_TABLES_GROUPAGE = {
    NOM_TRANSSTD, NOM_HADGHPEC, NOM_TRANSINT, NOM_REFFGHAD, NOM_DIAGCTRL};
static_assert(NOMS_TABLES_GROUPAGE[RANG_TRANSSTD] == NOM_TRANSSTD &&
              NOMS_TABLES_GROUPAGE[RANG_HADGHPEC] == NOM_HADGHPEC &&
              NOMS_TABLES_GROUPAGE[RANG_TRANSINT] == NOM_TRANSINT &&
              NOMS_TABLES_GROUPAGE[RANG_REFFGHAD] == NOM_REFFGHAD &&
              NOMS_TABLES_GROUPAGE[RANG_DIAGCTRL] == NOM_DIAGCTRL);

inline constexpr int NB_SECTIONS_TRANSSTD = 4;
inline constexpr int NB_SECTIONS_HADGHPEC = 1;
inline constexpr int NB_SECTIONS_TRANSINT = 2;
inline constexpr int NB_SECTIONS_REFFGHAD = 5;
inline constexpr int NB_SECTIONS_DIAGCTRL = 1;

// Record lengths of the sections that the lookups scan.
inline constexpr std::size_t TAILLE_ENREG_TRANSCODAGE = 4;
inline constexpr std::size_t TAILLE_ENREG_GHPC = 6;
inline constexpr std::size_t TAILLE_ENREG_TRANSINT = 8;
// Sections of transint.tab, from 0: the day intervals, the zone thresholds.
inline constexpr std::size_t SECTION_INTERVALLES_TRANSINT = 0;
inline constexpr std::size_t SECTION_SEUILS_TRANSINT = 1;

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

// Largest table file held in memory: 8 MiB. Real tables are a few hundred KiB
// at most. A larger file (a damaged or foreign file of gigabytes) is not
// loaded but read from the file at each lookup, with the same answers, so that
// a 32-bit host never runs out of address space.
inline constexpr std::int64_t TAILLE_MAX_IMAGE = 8 * 1024 * 1024;

// An open table file. At opening its bytes are read once into an immutable
// image and the file is closed; every read then comes from the image. A file
// above the size bound, whose size is unknown, or whose image cannot be had or
// read whole stays open and is read as a file. Either way it answers reads
// exactly as the file would.
class FichierTable final : public FichierBinaire {
 public:
  FichierTable(std::unique_ptr<FichierBinaire> fichier, std::int64_t taille_max_image);

  bool positionne(std::int64_t position) override;
  std::int64_t position() override;
  std::size_t lit(void* destination, std::size_t taille) override;
  std::int64_t taille() override;

  bool en_memoire() const { return image_ != nullptr; }
  // The whole file when it is in memory, else empty.
  std::span<const unsigned char> image() const { return {image_.get(), taille_image_}; }
  // How the lookups read it: its image, or the file.
  LectureTable lecture() { return en_memoire() ? LectureTable(image()) : LectureTable(*fichier_); }

 private:
  std::unique_ptr<FichierBinaire> fichier_;  // null once the image is taken
  std::unique_ptr<unsigned char[]> image_;
  std::size_t taille_image_ = 0;
  std::int64_t position_ = 0;
};

// Opens `repertoire` + `nom` as a table, in memory when it is at most
// `taille_max_image` bytes. Null when it cannot be opened.
std::unique_ptr<FichierTable> ouvre_table(std::string_view repertoire, std::string_view nom,
                                          std::int64_t taille_max_image = TAILLE_MAX_IMAGE);

// The records of `section` that lie whole inside `image`: exactly those that a
// scan of the file reads (at most the record count, and none past the end).
std::span<const unsigned char> enregistrements(std::span<const unsigned char> image,
                                               const Section& section, std::size_t taille_enreg);

// Keys that the transcoding lookup can be asked: the value of a field of at
// most three digits.
inline constexpr std::size_t NB_CLES_TRANSCODAGE = 1000;

// The answer of the transcoding scan for every key of a section, prepared at
// opening from the image (see `prepare_transcodage`): the code, or -1.
struct TranscodageIndexe {
  bool pret = false;
  std::array<std::int32_t, NB_CLES_TRANSCODAGE> codes{};
};

// The zone thresholds of transint.tab, decoded at opening from the image in
// the order of the section, for sections of at most NB_MAX_SEUILS_INDEXES
// records (real tables hold about a dozen); a larger one is scanned.
inline constexpr std::size_t NB_MAX_SEUILS_INDEXES = 64;
struct SeuilZone {
  double bas = 0;   // included
  double haut = 0;  // excluded
  int zone = 0;
};
struct SeuilsIndexes {
  bool prets = false;
  std::size_t nb = 0;
  std::array<SeuilZone, NB_MAX_SEUILS_INDEXES> seuils{};
  // When the pairs that can hold a value (lower below upper) come in
  // increasing order without overlapping (each upper at most the next lower),
  // those pairs in that order, then pairs that hold nothing up to a power of
  // two: a value lies in one pair at most, the one the scan finds first, and
  // a binary search finds it. `nb_ordonnes` is 0 otherwise.
  std::size_t nb_ordonnes = 0;
  std::array<SeuilZone, NB_MAX_SEUILS_INDEXES> ordonnes{};
  // The thresholds are whole numbers: for y from 0 to `nb_entiers` (excluded)
  // the pair that the scan finds first for y is the one it finds for the
  // whole part of y. Its place among `seuils` for each whole part, or
  // AUCUNE_PAIRE.
  static constexpr std::size_t NB_MAX_ENTIERS = 4096;
  static constexpr std::uint8_t AUCUNE_PAIRE = 0xFF;
  static_assert(NB_MAX_SEUILS_INDEXES < AUCUNE_PAIRE);
  std::size_t nb_entiers = 0;
  double limite_entiers = 0;  // nb_entiers, as the double that y is compared with
  std::array<std::uint8_t, NB_MAX_ENTIERS> paire_de_l_entier{};
};

// The day intervals of transint.tab, decoded at opening from the image in the
// order of the section, for sections of at most NB_MAX_INTERVALLES_INDEXES
// records (real tables hold about seven); a larger one is scanned.
inline constexpr std::size_t NB_MAX_INTERVALLES_INDEXES = 64;
// The interval bounds are held in hundredths of a day.
inline constexpr std::int64_t CENTIEMES_PAR_JOUR = 100;
struct IntervalleJours {
  std::int64_t debut = 0;  // first day, from day 1 of the sequence
  std::int64_t fin = 0;    // the day after the last one
  int indice_ponderation = 0;
};
// The interval of a record of the section.
IntervalleJours intervalle_jours(const unsigned char* enreg);
struct IntervallesIndexes {
  bool prets = false;
  std::size_t nb = 0;
  std::array<IntervalleJours, NB_MAX_INTERVALLES_INDEXES> intervalles{};
};

// The coefficients of reffghad.tab's first four sections (MPP, MPA, IK,
// weighting), decoded at opening from the image for the numbers 1 to
// NB_COEFFICIENTS_INDEXES (real tables number a few dozen); a larger number
// is read from the table at each lookup.
inline constexpr std::size_t NB_SECTIONS_COEFFICIENTS = 4;
inline constexpr int NB_COEFFICIENTS_INDEXES = 256;
inline constexpr std::size_t TAILLE_COEFFICIENT = 4;
inline constexpr double DIX_MILLIEME = 0.0001;
struct CoefficientsIndexes {
  bool prets = false;
  // Per section, per number from 1: whether the 4 bytes lie inside the file,
  // and the coefficient they give.
  std::array<std::array<bool, NB_COEFFICIENTS_INDEXES>, NB_SECTIONS_COEFFICIENTS> lisibles{};
  std::array<std::array<double, NB_COEFFICIENTS_INDEXES>, NB_SECTIONS_COEFFICIENTS> valeurs{};
};

// The open tables of the run and where their sections lie. A table's
// positions and indexes are meaningful exactly while it is open.
struct TablesGroupage {
  std::unique_ptr<FichierTable> transstd;
  std::array<Section, NB_SECTIONS_TRANSSTD> sections_transstd{};
  std::array<TranscodageIndexe, NB_SECTIONS_TRANSSTD> transcodages{};

  std::unique_ptr<FichierTable> hadghpec;
  Section section_hadghpec{};
  std::array<char, LONGUEUR_VERSION_CLASSIFICATION> version_classification{};
  // The GHPC records in the image, when their keys never decrease: the lookup
  // is then a binary search. Empty otherwise (the lookup scans).
  std::span<const unsigned char> ghpc_ordonnes;
  bool ghpc_indexe = false;
  // With the records in order: for each MPP code m from 0 to 1000, the index
  // of the first record whose key is m x 1,000,000 or more. The records of a
  // code lie between its entry and the next one.
  static constexpr std::size_t NB_CODES_MPP = 1000;
  std::array<std::uint32_t, NB_CODES_MPP + 1> debuts_mpp{};

  std::unique_ptr<FichierTable> transint;
  std::array<Section, NB_SECTIONS_TRANSINT> sections_transint{};
  SeuilsIndexes seuils;
  IntervallesIndexes intervalles;

  std::unique_ptr<FichierTable> reffghad;
  std::array<std::int64_t, NB_SECTIONS_REFFGHAD> debuts_reffghad{};
  std::int64_t long_enreg_reffghad = 0;
  CoefficientsIndexes coefficients;

  std::unique_ptr<FichierTable> diagctrl;
  std::int64_t debut_diagctrl = 0;

  // Files above this size are read from the file rather than held in memory.
  // Tests lower it to compare both ways of reading.
  std::int64_t taille_max_image = TAILLE_MAX_IMAGE;
};

// The coefficient numbered `numero` (from 1) of section `section` of the open
// reffghad.tab: the 4 bytes at its place, big-endian and signed, in
// ten-thousandths. Empty when they do not all lie inside the file.
std::optional<double> coefficient_lu(TablesGroupage& tables, std::size_t section, int numero);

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

// Closes every open table, in the order of the openings, and marks each absent;
// their images and indexes go with them, so that the next opening reads the
// files again.
void ferme_tables(TablesGroupage& tables);

// The records of a section, one after another, read through the table's
// `LectureTable` a block at a time: in place from a table in memory, into the
// scan's own block from a file, so that a scan of thousands of records makes
// few reads. Nothing outlives the scan. The scan ends with the section's
// record count, or at the first record that the table cannot give in full; a
// record longer than a block is never given.
class ParcoursSection {
 public:
  static constexpr std::size_t TAILLE_BLOC = 4096;

  ParcoursSection(LectureTable table, const Section& section, std::size_t taille_enreg)
      : table_(table),
        prochain_(section.debut),
        restants_(section.nb_enreg),
        taille_enreg_(taille_enreg) {}
  ParcoursSection(FichierTable& table, const Section& section, std::size_t taille_enreg)
      : ParcoursSection(table.lecture(), section, taille_enreg) {}

  // The next record (`taille_enreg` bytes), or null when there is none.
  const unsigned char* suivant() {
    if (lus_.size() - lu_ < taille_enreg_ || taille_enreg_ == 0) return bloc_suivant();
    const unsigned char* enreg = lus_.data() + lu_;
    lu_ += taille_enreg_;
    --restants_;
    return enreg;
  }

 private:
  // Reads the next block, then gives its first record.
  const unsigned char* bloc_suivant();

  LectureTable table_;
  std::int64_t prochain_ = 0;  // table offset of the next block
  std::int64_t restants_ = 0;  // records not yet given
  std::size_t taille_enreg_ = 0;
  std::array<unsigned char, TAILLE_BLOC> bloc_;  // filled before it is read
  std::span<const unsigned char> lus_;           // the block read
  std::size_t lu_ = 0;
  bool fin_de_table_ = false;
};

}  // namespace korvane

#endif  // KORVANE_GROUPAGE_TABLES_H_

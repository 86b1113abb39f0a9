// Why one of the five grouping tables could not be used, as its opening tells
// it, and the event that the grouping records when it happens, for the batch
// to name the table in its log (and for any other reader of the run).
#ifndef KORVANE_GROUPAGE_ECHEC_TABLE_H_
#define KORVANE_GROUPAGE_ECHEC_TABLE_H_

#include <cstddef>
#include <string>

namespace korvane {

enum class RaisonEchecTable {
  aucune,
  // Nothing of that name can be opened: missing, unreadable, a broken link.
  absente,
  // The name is that of a directory or a device.
  pas_un_fichier,
  // The file ends inside its header or its section descriptors.
  trop_courte,
  // A descriptor of transstd.tab, hadghpec.tab or transint.tab gives a
  // record length of 0.
  longueur_enreg_nulle,
  // The tables directory filled the whole setting and may have been cut:
  // no table is looked for in it.
  repertoire_coupe,
};

// Rank of a table in the order of the openings.
inline constexpr std::size_t RANG_TRANSSTD = 0;
inline constexpr std::size_t RANG_HADGHPEC = 1;
inline constexpr std::size_t RANG_TRANSINT = 2;
inline constexpr std::size_t RANG_REFFGHAD = 3;
inline constexpr std::size_t RANG_DIAGCTRL = 4;
inline constexpr std::size_t NB_TABLES_GROUPAGE = 5;

// A table that could not be opened or is unusable.
struct EchecTable {
  std::size_t rang = 0;
  // The tables directory followed by the table's name, as it was looked for,
  // made absolute against the current directory.
  std::string chemin;
  RaisonEchecTable raison = RaisonEchecTable::aucune;
};

}  // namespace korvane

#endif  // KORVANE_GROUPAGE_ECHEC_TABLE_H_

// The texts that the run writes to the log about a record, in Windows-1252.
#ifndef KORVANE_LOT_MESSAGES_H_
#define KORVANE_LOT_MESSAGES_H_

#include <string_view>

#include "groupage/echec_table.h"
#include "plateforme/cp1252.h"
#include "rpss/libelles.h"

namespace korvane {

// The log line about input line N: DEBUT_LIGNE_JOURNAL, N, MILIEU_LIGNE_JOURNAL,
// the message, FIN_LIGNE_JOURNAL.
inline constexpr std::string_view DEBUT_LIGNE_JOURNAL = "        Enregistrement N° "_cp1252;
inline constexpr std::string_view MILIEU_LIGNE_JOURNAL = " du fichier d'entrée : "_cp1252;
inline constexpr std::string_view FIN_LIGNE_JOURNAL = " \n";

inline constexpr std::string_view MESSAGE_LONGUEUR_NULLE = "RPSS de longueur nulle";
inline constexpr std::string_view MESSAGE_TROP_COURT =
    "RPSS avec un nombre de caractères incorrect"_cp1252;
inline constexpr std::string_view MESSAGE_FORMAT = "RPSS avec un format non conforme";
inline constexpr std::string_view MESSAGE_ALLOCATION = "Erreur : Pb d'allocation mémoire"_cp1252;
inline constexpr std::string_view MESSAGE_GROUPAGE = "Erreur d'implementation en groupant le RPSS";
inline constexpr std::string_view MESSAGE_HORS_PERIODE = "Erreur : RAPSS hors période"_cp1252;

// The message of the log line of a line that the loop ignores.
constexpr std::string_view message_rejet(Rejet rejet) {
  switch (rejet) {
    case Rejet::longueur_nulle:
      return MESSAGE_LONGUEUR_NULLE;
    case Rejet::trop_court:
      return MESSAGE_TROP_COURT;
    case Rejet::format:
      return MESSAGE_FORMAT;
    case Rejet::allocation:
      return MESSAGE_ALLOCATION;
    case Rejet::groupage:
      break;
  }
  return MESSAGE_GROUPAGE;
}

// The line about a grouping table that cannot be used, written once per table
// and run before the line of the record that met it: DEBUT_TABLE, the reason,
// MILIEU_TABLE, the table's path, then a line end.
inline constexpr std::string_view DEBUT_TABLE = "Table de groupage inutilisable ("_cp1252;
inline constexpr std::string_view MILIEU_TABLE = ") : "_cp1252;

constexpr std::string_view texte_raison(RaisonEchecTable raison) {
  switch (raison) {
    case RaisonEchecTable::absente:
      return "fichier absent ou illisible"_cp1252;
    case RaisonEchecTable::pas_un_fichier:
      return "ce n'est pas un fichier"_cp1252;
    case RaisonEchecTable::trop_courte:
      return "fichier trop court"_cp1252;
    case RaisonEchecTable::longueur_enreg_nulle:
      return "longueur d'enregistrement nulle"_cp1252;
    case RaisonEchecTable::repertoire_coupe:
      return "nom du répertoire des tables coupé à 259 caractères"_cp1252;
    case RaisonEchecTable::aucune:
      break;
  }
  return "raison inconnue"_cp1252;
}

}  // namespace korvane

#endif  // KORVANE_LOT_MESSAGES_H_

// One run of the batch, from the INI file to the closing of every file.
#ifndef KORVANE_LOT_TRAITEMENT_H_
#define KORVANE_LOT_TRAITEMENT_H_

#include <vector>

#include "lot/contexte.h"
#include "lot/trace.h"

namespace korvane {

// Results of a run.
inline constexpr int RESULTAT_OK = 0;
inline constexpr int RESULTAT_LOG = 1;
inline constexpr int RESULTAT_ENTREE = 2;
inline constexpr int RESULTAT_RAPSS = 3;
inline constexpr int RESULTAT_DIFF = 4;
inline constexpr int RESULTAT_ERR_BLOQ = 5;
inline constexpr int RESULTAT_ERR_NON_BLOQ = 6;
inline constexpr int RESULTAT_INI = 7;
inline constexpr int RESULTAT_NUM_SEJ = 8;
// The run was stopped by an exception (memory refused to a standard
// container, most likely): a line says so in the log when it is open, and
// every file is closed.
inline constexpr int RESULTAT_INTERROMPU = 9;
// The detail file (FicDetail) could not be opened or written in full, or
// names another file of the run.
inline constexpr int RESULTAT_DETAIL = 10;

// How a run is made beyond what its INI file says. The default is the
// ordinary run of `genere_rapss`.
struct ModeTraitement {
  // The listeners of the run (lot/trace.h), told in this order; not owned.
  std::vector<TraceLot*> observateurs;
  // True: no output file is opened, created or checked. What the run would
  // write to each goes to the listeners' `ecriture` instead (nowhere without
  // a listener). The input, the INI file and the tables are read as usual.
  bool sans_fichiers = false;
};

// Runs the batch described by `fichier_ini` over the period. Null bounds and
// bounds shorter than 8 characters are read up to their terminator and padded
// with blanks. Runs of one process follow one another; nothing is thrown.
int lance_traitement(EtatBibliotheque& etat, const char* fichier_ini,
                     const char* date_debut_periode, const char* date_fin_periode,
                     const ModeTraitement& mode = {}) noexcept;

// The tables directory as file names are appended to it: ending with the
// separator, inside the closing quote when the value is quoted.
std::string normalise_repertoire(std::string valeur, char separateur);

// The record loop over `fic_entree`, and the report written after it.
void boucle_enregistrements(EtatBibliotheque& etat);
void rapport_execution(const EtatBibliotheque& etat);

// Writes the log line about input line `numero`.
void ecrit_ligne_journal(ContexteTraitement& contexte, std::int64_t numero,
                         std::string_view message);

// Kind code of a line of length `longueur`: 0 not recognised, 2 ungrouped,
// 12 grouped. Resets the first 10 characters of `groupage_origine`, copies the
// carried grouping of a grouped line there, and counts the kind.
int type_enregistrement(ContexteTraitement& contexte, const char* ligne, std::size_t longueur);
void compte_type(ContexteTraitement& contexte, int code);

inline constexpr int TYPE_NON_RECONNU = 0;
inline constexpr int TYPE_NON_GROUPE = 2;
inline constexpr int TYPE_GROUPE = 12;

}  // namespace korvane

#endif  // KORVANE_LOT_TRAITEMENT_H_

// One run of the batch, from the INI file to the closing of every file.
#ifndef KORVANE_LOT_TRAITEMENT_H_
#define KORVANE_LOT_TRAITEMENT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "genere_rapss.h"
#include "groupage/tables.h"
#include "lot/contexte.h"
#include "lot/echec_ouverture.h"
#include "lot/trace.h"
#include "rapss/code_geo.h"

namespace korvane {

// The six tables that a run looks for in its tables directory: the
// grouping's five by their rank, then codegeog.tab.
inline constexpr auto TABLES_DU_REPERTOIRE = [] {
  std::array<std::string_view, NB_TABLES_GROUPAGE + 1> noms{};
  std::copy(NOMS_TABLES_GROUPAGE.begin(), NOMS_TABLES_GROUPAGE.end(), noms.begin());
  noms.back() = NOM_CODEGEOG;
  return noms;
}();

// Results of a run: the names of the public header's enum korvane_resultat
// (genere_rapss.h), which gives each its meaning and its fixed value.
inline constexpr int RESULTAT_OK = KORVANE_OK;
inline constexpr int RESULTAT_LOG = KORVANE_ECHEC_JOURNAL;
inline constexpr int RESULTAT_ENTREE = KORVANE_ECHEC_ENTREE;
inline constexpr int RESULTAT_RAPSS = KORVANE_ECHEC_RAPSS;
inline constexpr int RESULTAT_DIFF = KORVANE_ECHEC_DIFFERENCES;
inline constexpr int RESULTAT_ERR_BLOQ = KORVANE_ECHEC_ERREURS_BLOQUANTES;
inline constexpr int RESULTAT_ERR_NON_BLOQ = KORVANE_ECHEC_ERREURS_NON_BLOQUANTES;
inline constexpr int RESULTAT_INI = KORVANE_ECHEC_INI;
inline constexpr int RESULTAT_NUM_SEJ = KORVANE_ECHEC_CORRESPONDANCE;
inline constexpr int RESULTAT_INTERROMPU = KORVANE_INTERROMPU;
inline constexpr int RESULTAT_DETAIL = KORVANE_ECHEC_DETAIL;
inline constexpr int RESULTAT_RAPPORT_HTML = KORVANE_ECHEC_RAPPORT_HTML;
inline constexpr int RESULTAT_RESUME = KORVANE_ECHEC_RESUME;

// A setting of section [KORVANE]: its key, the member of the run's state
// that holds it, what it names (in French, as the page says it), and whether
// it is a path (FicRPSSorig is only a name that the report prints).
struct Reglage {
  const char* cle;
  std::string ContexteTraitement::*membre;
  std::string_view role;
  bool chemin = true;
};

// Every setting, in the order in which the run reads them.
std::span<const Reglage> reglages();

// How a run is made beyond what its INI file says. The default is the
// ordinary run of `genere_rapss`.
struct ModeTraitement {
  // The listeners of the run (lot/trace.h), told in this order; not owned.
  std::vector<TraceLot*> observateurs;
  // True: no output file is opened, created or checked. What the run would
  // write to each goes to the listeners' `ecriture` instead (nowhere without
  // a listener). The input, the INI file and the tables are read as usual.
  bool sans_fichiers = false;
  // Set: that line of the input is handled, from its FINESS captures to its
  // findings, as if it held this text; every other line as read.
  std::optional<LigneRemplacee> remplacement{};
};

// Runs the batch described by `fichier_ini` over the period. Null bounds and
// bounds shorter than 8 characters are read up to their terminator and padded
// with blanks. Runs of one process follow one another; nothing is thrown.
int lance_traitement(EtatBibliotheque& etat, const char* fichier_ini,
                     const char* date_debut_periode, const char* date_fin_periode,
                     const ModeTraitement& mode = {}) noexcept;

// A period bound as the run takes it: its first 8 characters, blanks past
// its terminator (a null bound is all blanks).
std::array<char, 8> borne_periode(const char* texte);

// Reads the settings of `fichier_ini` into `c` as a run reads them (those
// of `c.reglages_imposes` in place of the INI file's), the tables directory
// normalised (RepTab_tel_quel keeps it as read). True when that directory filled the whole setting
// and may have been cut: no table is then looked for in it.
bool lit_parametres(ContexteTraitement& c, const char* fichier_ini);

// What the opening of each output of the run of `fichier_ini` would meet
// (the log first, then each row of the outputs in the order of the run, the
// outputs that `c.reglages_imposes` names in place of their settings
// included), found without opening, creating, emptying or changing any file:
// an empty setting, one that may have been cut, one that names another file
// of the run (an output that does not exist yet included), and what the
// system would refuse (plateforme's examine_ecriture). `c` holds the
// settings as lit_parametres has read them. Empty when every output can be
// opened, as far as can be told before opening it.
std::vector<EchecOuvertureFichier> examine_sorties(const ContexteTraitement& c,
                                                   const char* fichier_ini);

// How many files a run writes: the log and each row of the outputs table.
// FichierSortie values run from 0 to this count less one.
std::size_t nb_fichiers_sortie();

// The tables directory as file names are appended to it: ending with the
// separator, inside the closing quote when the value is quoted.
std::string normalise_repertoire(std::string valeur, char separateur);

// The record loop over `fic_entree`, and the report written after it.
void boucle_enregistrements(EtatBibliotheque& etat);
void rapport_execution(const EtatBibliotheque& etat);

// How the report prints the classification version that the last grouping
// gave ("%2.2s": at most its 2 characters, up to a zero byte) and a setting
// ("%s": up to its first zero byte); the page and the summary say them the
// same way.
std::string version_classification(const ResultatGroupage& resultat);

// valeur x 100 / base as the execution report prints it: the base taken in
// single precision and the quotient in double, with two decimals after a
// point ("1.37"); empty when it cannot be written. Formatted by the standard
// library's shortest-exact conversion rather than the C runtime's printf,
// whose rounding of exact ties differs between runtimes. The page gives the
// same figure with a decimal comma.
std::string pourcentage_du_rapport(std::int64_t valeur, std::int64_t base);
std::string_view texte_reglage(const std::string& valeur);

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

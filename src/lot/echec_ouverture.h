// Why a file of a run could not be opened, as the run finds it where the
// opening fails, and the French words of that reason: the log writes them on
// the line after the failure line, and the command shows them.
#ifndef KORVANE_LOT_ECHEC_OUVERTURE_H_
#define KORVANE_LOT_ECHEC_OUVERTURE_H_

#include <string>
#include <string_view>

#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"

namespace korvane {

// What made the opening of a file of the run fail.
enum class CauseEchecOuverture {
  systeme,                // the system refused it: `EchecOuvertureFichier::systeme` says why
  parametre_vide,         // the setting is empty
  peut_etre_coupe,        // the setting fills all 259 characters and may have been cut
  fichier_du_traitement,  // it names another file of the run (`EchecOuvertureFichier::protege`)
};

// A file of the run that an output may not name.
struct FichierProtege {
  enum class Genre { ini, entree, table, sortie, detail_precedent };
  Genre genre = Genre::ini;
  // The INI key of the input or of the output; the file name of a table.
  std::string nom;
};

// A failed opening of a file of the run.
struct EchecOuvertureFichier {
  int resultat = 0;    // the run's result for this file
  std::string cle;     // the INI key of its setting; empty for the INI file itself
  std::string chemin;  // the setting as the run took it
  CauseEchecOuverture cause = CauseEchecOuverture::systeme;
  EchecOuverture systeme;
  FichierProtege protege;
  // The current directory against which a relative `chemin` was resolved,
  // taken when the opening failed; empty for any other path.
  std::string repertoire_courant;
};

// The failure of an opening that the system refused: its reason, and the
// current directory when `chemin` is relative.
EchecOuvertureFichier echec_systeme_ouverture(int resultat, std::string cle, std::string chemin,
                                              EchecOuverture systeme);

// Turns a text of the reason into the text shown: its words (Windows-1252),
// or a path (the system's bytes).
using ConversionTexte = std::string (*)(std::string_view);

// The reason in French, without a full stop: "le répertoire « sortie »
// n'existe pas (chemin relatif, pris depuis le répertoire courant /srv/had)".
// Its words go through `mots`, each path through `chemin`; null keeps them
// as they are, which is the log's text.
std::string raison_echec_ouverture(const EchecOuvertureFichier& echec,
                                   ConversionTexte mots = nullptr,
                                   ConversionTexte chemin = nullptr);

// The line of the log after the line of a failed opening: DEBUT_RAISON, the
// reason, then a line end.
inline constexpr std::string_view DEBUT_RAISON = "Raison : ";

}  // namespace korvane

#endif  // KORVANE_LOT_ECHEC_OUVERTURE_H_

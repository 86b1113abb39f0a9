/*
 * Builds the record of a failed opening, then turns such a record into a French reason. The causes
 * other than a refusal by the system each return a sentence of their own; a refusal goes on to the
 * end, where the system's reason, the folder or error number and the current directory are put
 * together. Fixed words and paths pass through separate converters piece by piece, because the
 * words are Windows-1252 and a path is in the system's bytes.
 */
#include "lot/echec_ouverture.h"

#include <utility>

namespace korvane {
namespace {

std::string telle_quelle(std::string_view texte) {
  return std::string(texte);
}

// The words of a reason of the system, and those of the run's own causes.
std::string_view mots_raison(RaisonOuverture raison) {
  switch (raison) {
    case RaisonOuverture::fichier_absent:
      return "fichier absent";
    case RaisonOuverture::repertoire_absent:
      return "répertoire absent"_cp1252;
    case RaisonOuverture::permission:
      return "permission refusée"_cp1252;
    case RaisonOuverture::lecture_seule:
      return "support en lecture seule";
    case RaisonOuverture::verrouille:
      return "fichier verrouillé par un autre traitement ou un autre programme"_cp1252;
    case RaisonOuverture::repertoire:
      return "c'est un répertoire, pas un fichier"_cp1252;
    case RaisonOuverture::pas_un_fichier:
      return "ce n'est pas un fichier ordinaire (tube nommé ou périphérique)"_cp1252;
    case RaisonOuverture::fifo_sans_lecteur:
      return "tube nommé (FIFO) qu'aucun programme ne lit"_cp1252;
    case RaisonOuverture::nom_trop_long:
      return "nom trop long pour le système"_cp1252;
    case RaisonOuverture::nom_invalide:
      return "nom invalide pour le système"_cp1252;
    case RaisonOuverture::disque_plein:
      return "disque plein";
    case RaisonOuverture::trop_de_fichiers:
      return "trop de fichiers ouverts";
    // These two have no words of their own: they leave the switch for the unfinished phrase below,
    // to which raison_echec_ouverture adds the system's number.
    case RaisonOuverture::aucune:
    case RaisonOuverture::autre:
      break;
  }
  return "erreur du système n° "_cp1252;
}

// The folder part of `chemin`, up to its last separator; empty for none.
std::string_view repertoire_de(std::string_view chemin) {
  const std::size_t barre = chemin.find_last_of(
      separateur_repertoire() == '/' ? std::string_view("/") : std::string_view("/\\"));
  // A bare name such as "a.txt" has no folder to show, so the caller falls back on the general
  // words.
  if (barre == std::string_view::npos) return {};
  // The separator is dropped, except when it is the root itself: "sortie/a.txt" gives "sortie",
  // but "/a.txt" gives "/" rather than an empty text.
  return chemin.substr(0, barre == 0 ? 1 : barre);
}

}  // namespace

EchecOuvertureFichier echec_systeme_ouverture(int resultat, std::string cle, std::string chemin,
                                              EchecOuverture systeme) {
  EchecOuvertureFichier echec;
  echec.resultat = resultat;
  echec.cle = std::move(cle);
  // An empty path outranks what the system reported: `systeme` is then not kept, and the reason
  // names the setting instead.
  if (chemin.empty()) {
    echec.cause = CauseEchecOuverture::parametre_vide;
  } else {
    echec.systeme = systeme;
    if (chemin_relatif(chemin)) echec.repertoire_courant = repertoire_courant();
  }
  // Moved last, since the tests above still read `chemin`.
  echec.chemin = std::move(chemin);
  return echec;
}

std::string raison_echec_ouverture(const EchecOuvertureFichier& echec, ConversionTexte mots,
                                   ConversionTexte chemin) {
  if (mots == nullptr) mots = telle_quelle;
  if (chemin == nullptr) chemin = telle_quelle;
  switch (echec.cause) {
    case CauseEchecOuverture::parametre_vide:
      return mots(echec.cle) + mots(" est vide dans le fichier INI");
    case CauseEchecOuverture::peut_etre_coupe:
      return mots(
          "chemin d'au moins 259 caractères, la longueur où la lecture du fichier INI coupe un "
          "paramètre"_cp1252);
    case CauseEchecOuverture::fichier_du_traitement:
      switch (echec.protege.genre) {
        case FichierProtege::Genre::ini:
          return mots("écraserait le fichier INI du traitement"_cp1252);
        case FichierProtege::Genre::entree:
          return mots("écraserait le fichier d'entrée du traitement ("_cp1252) +
                 mots(echec.protege.nom) + mots(")");
        case FichierProtege::Genre::table:
          return mots("écraserait la table "_cp1252) + mots(echec.protege.nom) +
                 mots(" du répertoire des tables (RepTab)"_cp1252);
        case FichierProtege::Genre::detail_precedent:
          return mots(
              "écraserait le fichier détail du traitement précédent (FicDetailPrecedent), que ce "
              "traitement lit"_cp1252);
        // An output shares the general sentence after this switch, which names it by its INI key.
        case FichierProtege::Genre::sortie:
          break;
      }
      return mots("écraserait une autre sortie du traitement ("_cp1252) + mots(echec.protege.nom) +
             mots(")");
    case CauseEchecOuverture::systeme:
      break;
  }
  std::string texte;
  const RaisonOuverture raison = echec.systeme.raison;
  const std::string_view repertoire = repertoire_de(echec.chemin);
  if (raison == RaisonOuverture::repertoire_absent && !repertoire.empty()) {
    texte = mots("le répertoire « "_cp1252) + chemin(repertoire) + mots(" » n'existe pas"_cp1252);
  } else {
    texte = mots(mots_raison(raison));
    // Must list the same reasons that mots_raison leaves unfinished: with code 5 the text becomes
    // "erreur du système n° 5".
    if (raison == RaisonOuverture::autre || raison == RaisonOuverture::aucune) {
      texte += mots(std::to_string(echec.systeme.code_systeme));
    }
  }
  // Filled by echec_systeme_ouverture for a relative path only, so an absolute one gets no such
  // ending.
  if (!echec.repertoire_courant.empty()) {
    texte += mots(" (chemin relatif, pris depuis le répertoire courant "_cp1252) +
             chemin(echec.repertoire_courant) + mots(")");
  }
  return texte;
}

}  // namespace korvane

/*
 * Finds the layout of an output by name and renders a layout as CSV. SORTIES_DECRITES pairs each
 * name with a function that builds the layout on demand: sortie_decrite returns the pair, its
 * function gives a Disposition, and csv_disposition writes that out as rows. The two layouts built
 * here join a shared table of fields with notes in plain sentences.
 */
#include "lot/colonnes.h"

#include "lot/detail.h"
#include "lot/lignes_boucle.h"
#include "plateforme/cp1252.h"
#include "rapss/ligne_difference.h"
#include "rapss/rapss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

// Both the lookup and the list of names read this table, so an entry added here is at once
// accepted and announced, in this order.
constexpr SortieDecrite SORTIES_DECRITES[] = {
    {"rapss", disposition_rapss},
    {"detail", disposition_detail},
    {"erreurs", disposition_erreurs},
    {"numsej", disposition_correspondance},
    {"differences", disposition_differences},
};

constexpr char SEPARATEUR = ';';
constexpr std::string_view NOM_NOTE = "note";

// Writes all four cells even when some are empty, as position and width are for a note, so that
// each row has three separators and the columns stay aligned.
void ajoute_ligne(std::string& csv, std::string_view nom, std::string_view position,
                  std::string_view largeur, std::string_view description) {
  ajoute_cellule(csv, nom, GenreColonne::texte);
  csv += SEPARATEUR;
  ajoute_cellule(csv, position, GenreColonne::nombre);
  csv += SEPARATEUR;
  ajoute_cellule(csv, largeur, GenreColonne::nombre);
  csv += SEPARATEUR;
  ajoute_cellule(csv, description, GenreColonne::texte);
  csv += '\n';
}

}  // namespace

Disposition disposition_erreurs() {
  Disposition d;
  d.ajoute("", CHAMPS_ERREUR);
  d.notes = {
      phrase({NOTE_POSITIONS}),
      phrase(
          {"Les champs sont séparés par « "_cp1252, std::string_view(&SEPARATEUR_ERREUR, 1),
           " », comptés dans les positions, sans blanc ajouté ni retiré : une ligne se lit aussi bien avec le séparateur qu'en largeurs fixes."_cp1252}),
      phrase(
          {"Une ligne par RPSS dont le code retour n'est pas 000 : dans le fichier des erreurs bloquantes (paramètre FicErrBloq) pour un code de 1 à 499, 027 hors période compris, dans celui des erreurs non bloquantes (paramètre FicErrNonBloq) pour un code de 500 et plus ; les deux fichiers ont cette disposition."_cp1252}),
  };
  return d;
}

Disposition disposition_correspondance() {
  // The limit in the note comes from the constant, so the sentence follows it if it changes.
  const std::string en_place = std::to_string(NUM_SEQUENTIEL_MAX_EN_PLACE);
  Disposition d;
  d.ajoute("", CHAMPS_CORRESPONDANCE);
  d.notes = {
      phrase({NOTE_POSITIONS}),
      phrase(
          {"Une ligne chaque fois que le numéro de séjour change d'un RPSS reconnu au suivant (paramètre FicNumSejNumSeq) : un séjour dont les RPSS ne se suivent pas reçoit un nouveau numéro séquentiel à chaque retour."_cp1252}),
      phrase({"Au-delà de "_cp1252, en_place,
              ", num_sequentiel a plus de chiffres et date_entree se décale d'autant."_cp1252}),
  };
  return d;
}

// The match is exact, case included. The pointer leads into a constant table and stays valid for
// the whole program.
const SortieDecrite* sortie_decrite(std::string_view nom) {
  for (const SortieDecrite& s : SORTIES_DECRITES) {
    if (s.nom == nom) return &s;
  }
  return nullptr;
}

std::string noms_sorties_decrites() {
  std::string noms;
  for (const SortieDecrite& s : SORTIES_DECRITES) {
    if (!noms.empty()) noms += '|';
    noms += s.nom;
  }
  return noms;
}

std::string csv_disposition(const Disposition& disposition) {
  std::string csv;
  ajoute_ligne(csv, "nom", "position", "largeur", "description");
  for (const ChampDisposition& c : disposition.champs) {
    // A width of 0 marks a varying field; printed as 0, it would read as a real width.
    ajoute_ligne(csv, c.nom, std::to_string(c.position),
                 c.largeur == 0 ? std::string() : std::to_string(c.largeur), c.description);
  }
  for (const std::string& note : disposition.notes) ajoute_ligne(csv, NOM_NOTE, "", "", note);
  return csv;
}

}  // namespace korvane

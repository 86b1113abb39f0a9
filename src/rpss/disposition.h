// The layout of an output line as the people who read the file need it: each
// field's name, position, width and meaning, then in sentences what a list of
// fields cannot say (which parts repeat, how often, where they start). A
// layout is made from the very tables that the writer of its file writes
// from (the RAPSS line's, the differences line's, the record loop's lines,
// the detail file's columns), so that what `genere_rapss --colonnes` prints
// and what the guide to the outputs shows are what the files hold.
#ifndef KORVANE_RPSS_DISPOSITION_H_
#define KORVANE_RPSS_DISPOSITION_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plateforme/cp1252.h"
#include "rpss/enreg_rpss.h"

namespace korvane {

// The tables of fields that writers write lines from (rapss.h,
// ligne_difference.h, lignes_boucle.h) are arrays of entries with a `nom`, a
// `champ` (position and width in their part) and a `description`; a table is
// one part of a line.

// Length of a part: the end of its last field.
template <typename ChampLigne, std::size_t N>
constexpr std::size_t longueur_partie(const ChampLigne (&champs)[N]) {
  return champs[N - 1].champ.fin();
}

// The entry of the field `nom` of a part; a name that is not there stops the
// build.
template <typename ChampLigne, std::size_t N>
constexpr const ChampLigne& entree_nommee(const ChampLigne (&champs)[N], std::string_view nom) {
  for (const ChampLigne& c : champs) {
    if (c.nom == nom) return c;
  }
  throw "no field of that name";
}
// Its position and width, and its description (for a field of another line
// that holds the same thing).
template <typename ChampLigne, std::size_t N>
constexpr Champ champ_nomme(const ChampLigne (&champs)[N], std::string_view nom) {
  return entree_nommee(champs, nom).champ;
}
template <typename ChampLigne, std::size_t N>
constexpr std::string_view description_nommee(const ChampLigne (&champs)[N], std::string_view nom) {
  return entree_nommee(champs, nom).description;
}

// The fields of a part lie in the order of its table from position 0, each
// `ecart` characters after the end of the one before, none of them empty.
template <typename ChampLigne, std::size_t N>
constexpr bool champs_a_la_suite(const ChampLigne (&champs)[N], std::size_t ecart = 0) {
  std::size_t position = 0;
  for (const ChampLigne& c : champs) {
    if (c.champ.position != position || c.champ.longueur == 0) return false;
    position = c.champ.fin() + ecart;
  }
  return true;
}

// One field of a layout. Texts are Windows-1252, as every text of the run.
struct ChampDisposition {
  // Its name in the writer's table; "partie.nom" for a field of a part that
  // follows a part of varying length (its position is then counted from the
  // start of its part, or of each repetition of it).
  std::string nom;
  // From 0: the first character of the field in the line (or in its part);
  // in a file of separated columns, the rank of the column.
  std::size_t position = 0;
  std::size_t largeur = 0;  // in characters; 0 when it varies
  std::string_view description;
};

// The sentences that every layout of lines of fixed widths begins with, and
// the one of the layouts whose line goes on with parts of varying length.
inline constexpr std::string_view NOTE_POSITIONS =
    "Positions comptées en caractères à partir de 0 ; fichier en Windows-1252, lignes terminées par CR LF."_cp1252;
inline constexpr std::string_view NOTE_PARTIES =
    "Un nom « partie.champ » désigne un champ d'une partie qui suit une partie de longueur variable : sa position est comptée depuis le début de sa partie, ou de chaque répétition d'une partie répétée."_cp1252;

// A sentence of a note made of pieces (texts and numbers written out).
inline std::string phrase(std::initializer_list<std::string_view> morceaux) {
  std::string texte;
  for (const std::string_view m : morceaux) texte += m;
  return texte;
}

struct Disposition {
  std::vector<ChampDisposition> champs;
  // Sentences, each whole in itself: the repetitions, the lengths, the
  // encoding.
  std::vector<std::string> notes;

  // Appends the fields of a writer's table, whose entries have `nom`, `champ`
  // (position and width) and `description`, named "partie.nom" when `partie`
  // is not empty.
  template <typename Table>
  void ajoute(std::string_view partie, const Table& table) {
    for (const auto& c : table) {
      std::string nom(partie);
      if (!nom.empty()) nom += '.';
      nom += c.nom;
      champs.push_back({std::move(nom), c.champ.position, c.champ.longueur, c.description});
    }
  }
};

}  // namespace korvane

#endif  // KORVANE_RPSS_DISPOSITION_H_

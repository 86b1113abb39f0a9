/*
 * Answers questions about the six kinds of table from one constant array, through a lookup that
 * the other functions share. A kind with fewer than five sections leaves its last names empty, and
 * codegeog, which has no sections, has zeros throughout.
 */
#include "genres.h"

#include <array>
#include <string>

namespace korvane::outil_tables {

namespace {

struct Description {
  Genre genre;
  std::string_view nom;
  int sections;
  int long_enreg;
  std::array<std::string_view, 5> noms_sections;
};

constexpr std::array<Description, 6> DESCRIPTIONS = {{
    {Genre::transstd, "transstd", 4, 4, {"mpp", "mpa", "ik", "complementaires", ""}},
    {Genre::hadghpec, "hadghpec", 1, 6, {"ghpc", "", "", "", ""}},
    {Genre::transint, "transint", 2, 8, {"intervalles", "seuils", "", "", ""}},
    {Genre::reffghad, "reffghad", 5, 4, {"mpp", "mpa", "ik", "ponderation", "reserve"}},
    {Genre::diagctrl, "diagctrl", 1, 2, {"diagnostics", "", "", "", ""}},
    {Genre::codegeog, "codegeog", 0, 0, {"", "", "", "", ""}},
}};

const Description& description(Genre genre) {
  for (const auto& d : DESCRIPTIONS) {
    if (d.genre == genre) return d;
  }
  // Reached only by a value outside the enumeration, which then passes for transstd.
  return DESCRIPTIONS[0];
}

}  // namespace

std::string_view nom_genre(Genre genre) {
  return description(genre).nom;
}

std::optional<Genre> genre_de_nom(std::string_view nom) {
  // The suffix is removed only when something precedes it, so ".tab" alone stays whole and matches
  // no kind.
  if (nom.size() > 4 && nom.substr(nom.size() - 4) == ".tab") nom.remove_suffix(4);
  for (const auto& d : DESCRIPTIONS) {
    if (d.nom == nom) return d.genre;
  }
  return std::nullopt;
}

std::string nom_fichier(Genre genre) {
  return std::string(nom_genre(genre)) + ".tab";
}

int nb_sections(Genre genre) {
  return description(genre).sections;
}

int long_enreg_normale(Genre genre) {
  return description(genre).long_enreg;
}

std::string_view nom_section(Genre genre, int section) {
  const auto& d = description(genre);
  // Sections count from 1, the array from 0; a number out of range gives an empty name.
  if (section < 1 || section > d.sections) return {};
  return d.noms_sections[static_cast<std::size_t>(section - 1)];
}

int largeur_code_transstd(int section) {
  return section == 3 ? 3 : 2;
}

}  // namespace korvane::outil_tables

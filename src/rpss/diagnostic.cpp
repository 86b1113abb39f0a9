#include "rpss/diagnostic.h"

#include <array>
#include <cstddef>

#include "plateforme/binaire.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr int TAILLE_CLE = 2;
constexpr int POIDS_PREMIER = 132;
constexpr int POIDS_SECOND = 11;
constexpr int VALEUR_PLUS = 11;

// The value of each byte in an extension: blank 0, digit d gives d + 1, '+'
// gives 11 (but not in third position), any other -1.
struct ValeursExtension {
  std::array<signed char, 256> premieres{};  // first and second characters
  std::array<signed char, 256> troisieme{};
};
constexpr ValeursExtension VALEURS = [] {
  ValeursExtension v;
  v.premieres.fill(-1);
  v.troisieme.fill(-1);
  v.premieres[' '] = v.troisieme[' '] = 0;
  for (int c = '0'; c <= '9'; ++c) {
    v.premieres[static_cast<std::size_t>(c)] = v.troisieme[static_cast<std::size_t>(c)] =
        static_cast<signed char>(c - '0' + 1);
  }
  v.premieres['+'] = VALEUR_PLUS;
  return v;
}();

int valeur(const std::array<signed char, 256>& valeurs, char c) {
  return valeurs[static_cast<unsigned char>(c)];
}

// cle_diagnostic, compiled where the lookups call it.
[[gnu::always_inline]] inline int cle_extension(const char* extension, int* cle) {
  const int a = valeur(VALEURS.premieres, extension[0]);
  const int b = valeur(VALEURS.premieres, extension[1]);
  const int c = valeur(VALEURS.troisieme, extension[2]);
  if ((a | b | c) < 0) return -1;
  *cle = POIDS_PREMIER * a + POIDS_SECOND * b + c;
  return 0;
}

}  // namespace

int cle_diagnostic(const char* extension, int* cle) {
  return cle_extension(extension, cle);
}

namespace {

// Category number of the diagnosis, or -1 when it has none (blank first
// character, or outside A00 to Z99).
[[gnu::always_inline]] inline int numero_categorie(const char* diagnostic) {
  if (diagnostic[0] == ' ') return -1;
  const int lettre = en_majuscule(diagnostic[0]) - 'A';
  const int categorie =
      lettre * 100 + static_cast<int>(lit_entier_rapide(std::string_view(diagnostic + 1, 2)));
  if (categorie < 0 || categorie >= NB_CATEGORIES_DIAGNOSTIC) return -1;
  return categorie;
}

// Where the index entries of the category lie: category 0 reads one entry
// and starts at 0, the others read the previous entry and their own.
std::int64_t position_bornes(std::int64_t debut_section, int categorie) {
  return categorie == 0 ? debut_section : debut_section + TAILLE_CLE * std::int64_t{categorie - 1};
}
std::size_t taille_bornes(int categorie) {
  return categorie == 0 ? std::size_t{TAILLE_CLE} : std::size_t{2 * TAILLE_CLE};
}
void lit_bornes(const unsigned char* octets, int categorie, std::uint32_t* debut,
                std::uint32_t* fin) {
  *debut = categorie == 0 ? 0 : lit_be16(octets);
  *fin = lit_be16(categorie == 0 ? octets : octets + TAILLE_CLE);
}

bool cle_parmi(const unsigned char* octets, std::size_t taille, int cle) {
  for (std::size_t k = 0; k < taille; k += std::size_t{TAILLE_CLE}) {
    if (lit_be16(octets + k) == static_cast<std::uint32_t>(cle)) return true;
  }
  return false;
}

// Where the keys of the category of `diagnostic` lie, from `debut` to `fin`
// exclusive (counted in keys); false when it has no category, or its index
// cannot be read, or lists no key. Compiled in place in the lookup of every
// record's diagnoses.
[[gnu::always_inline]] inline bool cles_de_categorie(const LectureTable& table,
                                                     std::int64_t debut_section,
                                                     const char* diagnostic, std::uint32_t* debut,
                                                     std::uint32_t* fin) {
  const int categorie = numero_categorie(diagnostic);
  if (categorie < 0) return false;
  std::array<unsigned char, 2 * TAILLE_CLE> place_bornes;
  Brouillon brouillon_bornes(place_bornes);
  const unsigned char* bornes = table.lit_exactement(position_bornes(debut_section, categorie),
                                                     taille_bornes(categorie), brouillon_bornes);
  if (bornes == nullptr) return false;
  lit_bornes(bornes, categorie, debut, fin);
  return *fin > *debut;
}

}  // namespace

bool categorie_listee(const LectureTable& table, std::int64_t debut_section,
                      const char* diagnostic) {
  std::uint32_t debut = 0;
  std::uint32_t fin = 0;
  return cles_de_categorie(table, debut_section, diagnostic, &debut, &fin);
}

int diagnostic_connu(const LectureTable& table, std::int64_t debut_section, const char* diagnostic,
                     ListesErreurs& listes) {
  std::uint32_t debut = 0;
  std::uint32_t fin = 0;
  if (!cles_de_categorie(table, debut_section, diagnostic, &debut, &fin)) return 0;

  int cle = 0;
  if (cle_extension(diagnostic + 3, &cle) != 0) return 0;

  // The keys: in place from the image, else read into memory obtained here.
  const std::size_t taille = std::size_t{TAILLE_CLE} * (fin - debut);
  Brouillon brouillon_cles;
  bool sans_memoire = false;
  const unsigned char* octets = table.lit_exactement(
      debut_section + TAILLE_INDEX_CATEGORIES + TAILLE_CLE * std::int64_t{debut}, taille,
      brouillon_cles, &sans_memoire);
  if (sans_memoire) {
    ajoute_erreur(listes, ERREUR_FATALE, code_erreur::FATALE_MEMOIRE);
    return -1;
  }
  if (octets == nullptr) return 0;
  return cle_parmi(octets, taille, cle) ? 1 : 0;
}

}  // namespace korvane

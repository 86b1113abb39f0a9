#include "rpss/diagnostic.h"

#include <cstddef>

#include "plateforme/binaire.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr int TAILLE_CLE = 2;
constexpr int POIDS_PREMIER = 132;
constexpr int POIDS_SECOND = 11;
constexpr int VALEUR_PLUS = 11;

int valeur_caractere(char c, bool plus_admis) {
  if (c == ' ') return 0;
  if (est_chiffre(c)) return c - '0' + 1;
  if (c == '+' && plus_admis) return VALEUR_PLUS;
  return -1;
}

}  // namespace

int cle_diagnostic(const char* extension, int* cle) {
  const int a = valeur_caractere(extension[0], true);
  const int b = valeur_caractere(extension[1], true);
  const int c = valeur_caractere(extension[2], false);
  if (a < 0 || b < 0 || c < 0) return -1;
  *cle = POIDS_PREMIER * a + POIDS_SECOND * b + c;
  return 0;
}

int diagnostic_connu(FichierBinaire& fichier, std::int64_t debut_section, const char* diagnostic,
                     ListesErreurs& listes) {
  if (diagnostic[0] == ' ') return 0;
  const int lettre = en_majuscule(diagnostic[0]) - 'A';
  const int categorie =
      lettre * 100 + static_cast<int>(lit_entier(std::string_view(diagnostic + 1, 2)));
  if (categorie < 0 || categorie >= NB_CATEGORIES_DIAGNOSTIC) return 0;

  std::uint32_t debut = 0;
  std::uint32_t fin = 0;
  unsigned char bornes[4];
  if (categorie == 0) {
    if (!lit_exactement(fichier, debut_section, bornes, 2)) return 0;
    fin = lit_be16(bornes);
  } else {
    if (!lit_exactement(fichier, debut_section + TAILLE_CLE * std::int64_t{categorie - 1}, bornes,
                        4)) {
      return 0;
    }
    debut = lit_be16(bornes);
    fin = lit_be16(bornes + 2);
  }
  if (fin <= debut) return 0;

  int cle = 0;
  if (cle_diagnostic(diagnostic + 3, &cle) != 0) return 0;

  const std::size_t taille = std::size_t{TAILLE_CLE} * (fin - debut);
  std::unique_ptr<char[]> cles = alloue_caracteres(taille);
  if (!cles) {
    ajoute_erreur(listes, ERREUR_FATALE, code_erreur::FATALE_MEMOIRE);
    return -1;
  }
  auto* octets = reinterpret_cast<unsigned char*>(cles.get());
  if (!lit_exactement(fichier,
                      debut_section + TAILLE_INDEX_CATEGORIES + TAILLE_CLE * std::int64_t{debut},
                      octets, taille)) {
    return 0;
  }
  for (std::size_t k = 0; k < taille; k += TAILLE_CLE) {
    if (lit_be16(octets + k) == static_cast<std::uint32_t>(cle)) return 1;
  }
  return 0;
}

}  // namespace korvane

#include "rpss/formats.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace korvane {
namespace {

bool accepte(char motif, char c) {
  switch (motif) {
    case '9':
      return est_chiffre(c);
    case 'A':
      return est_lettre(c) || est_chiffre(c);
    case 'X':
      return est_lettre(c);
    case 'Y':
      return est_lettre(c) || est_chiffre(c) || c == ' ';
    case 'Z':
      return est_chiffre(c) || c == ' ';
    case '+':
      return est_chiffre(c) || c == ' ' || c == '+';
    default:
      return true;
  }
}

bool est_espace_c(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int controle_format(const char* champ, std::string_view motif, int mode, int longueur_min) {
  const std::ptrdiff_t largeur = static_cast<std::ptrdiff_t>(motif.size());
  std::ptrdiff_t premier = -1;
  std::ptrdiff_t dernier = -1;
  for (std::ptrdiff_t p = 0; p < largeur; ++p) {
    if (champ[p] != ' ') {
      if (premier < 0) premier = p;
      dernier = p;
    }
  }
  if (premier < 0) return FORMAT_VIDE;

  std::ptrdiff_t debut = 0;
  std::ptrdiff_t fin = largeur - 1;
  switch (mode) {
    case MODE_SANS_BLANCS_GAUCHE:
      debut = premier;
      break;
    case MODE_SANS_BLANCS_DROITE:
      fin = dernier;
      break;
    case MODE_SANS_BLANCS:
      debut = premier;
      fin = dernier;
      break;
    default:
      break;
  }
  if (fin - debut + 1 < longueur_min) return FORMAT_TROP_COURT;
  for (std::ptrdiff_t p = debut; p <= fin; ++p) {
    if (!accepte(motif[static_cast<std::size_t>(p)], champ[p])) return FORMAT_NON_CONFORME;
  }
  return FORMAT_CONFORME;
}

bool code_dans_liste(const char* champ, std::string_view liste, int largeur) {
  if (largeur < 1) return false;
  const std::size_t w = static_cast<std::size_t>(largeur);
  const std::string_view cherche(champ, w);
  for (std::size_t debut = 0; debut + w <= liste.size(); debut += w) {
    if (liste.substr(debut, w) == cherche) return true;
  }
  return false;
}

std::int64_t lit_entier(std::string_view texte) {
  constexpr std::int64_t PLAFOND = 1'000'000'000'000'000;
  std::size_t i = 0;
  while (i < texte.size() && est_espace_c(texte[i])) ++i;
  bool negatif = false;
  if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) {
    negatif = texte[i] == '-';
    ++i;
  }
  std::int64_t valeur = 0;
  for (; i < texte.size() && est_chiffre(texte[i]); ++i) {
    if (valeur < PLAFOND) valeur = valeur * 10 + (texte[i] - '0');
  }
  return negatif ? -valeur : valeur;
}

std::string texte_nombre(std::size_t largeur, long long valeur) {
  // Digits of the magnitude, computed in unsigned so that the most negative
  // value has one too.
  unsigned long long reste = valeur < 0 ? 0ULL - static_cast<unsigned long long>(valeur)
                                        : static_cast<unsigned long long>(valeur);
  std::string chiffres;
  do {
    chiffres.insert(chiffres.begin(), static_cast<char>('0' + reste % 10));
    reste /= 10;
  } while (reste != 0);
  const std::size_t signe = valeur < 0 ? 1 : 0;
  if (chiffres.size() + signe < largeur) {
    chiffres.insert(chiffres.begin(), largeur - chiffres.size() - signe, '0');
  }
  if (signe) chiffres.insert(chiffres.begin(), '-');
  return chiffres;
}

void ecrit_nombre(char* champ, std::size_t largeur, long long valeur) {
  const std::string texte = texte_nombre(largeur, valeur);
  std::memcpy(champ, texte.data(), std::min(largeur, texte.size()));
}

}  // namespace korvane

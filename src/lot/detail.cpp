#include "lot/detail.h"

#include <iterator>
#include <string>

#include "plateforme/cp1252.h"

namespace korvane {
namespace {

constexpr char SEPARATEUR = ';';
constexpr char GUILLEMET = '"';
constexpr char REMPLACANT_CONTROLE = '?';
// Put before a cell that a spreadsheet would take for a formula, inside its
// quotes: the cell is then shown as the text it holds.
constexpr char APOSTROPHE_TEXTE = '\'';

// The bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D): a reader of the file in that code page stops on them.
constexpr bool hors_cp1252(unsigned char octet) {
  return octet != 0 && point_cp1252(octet) == 0;
}
static_assert(hors_cp1252(0x81) && hors_cp1252(0x9D) && !hors_cp1252(0x80) && !hors_cp1252(0));

// A byte that a cell cannot hold, which it shows as '?'.
constexpr bool remplace_dans_cellule(char c) {
  const auto octet = static_cast<unsigned char>(c);
  return octet < 0x20 || octet == 0x7F || hors_cp1252(octet);
}

// The first characters that make a spreadsheet read a cell as a formula
// (tab and CR never start a cell: control characters are replaced).
constexpr bool debut_de_formule(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@';
}

// A number as a spreadsheet reads one: digits, a sign in front, one decimal
// separator inside.
constexpr bool est_nombre(std::string_view texte) {
  if (!texte.empty() && texte.front() == '-') texte.remove_prefix(1);
  if (texte.empty() || texte.front() < '0' || texte.front() > '9') return false;
  bool separateur = false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (c >= '0' && c <= '9') continue;
    if ((c == ',' || c == '.') && !separateur && i + 1 < texte.size()) {
      separateur = true;
      continue;
    }
    return false;
  }
  return true;
}

// One column of the detail file: its title in the header row, what it holds
// for the people who read the file, and its text for a finding (written
// into `tampon` when it is not a text of the finding).
struct ColonneDetail {
  std::string_view titre;
  std::string_view description;
  GenreColonne genre;
  std::string_view (*valeur)(const Constat& constat, std::string& tampon);
};

// The columns, in the order of the file: the header row and every row are
// written from this table, and its layout is made from it.
constexpr ColonneDetail COLONNES_DETAIL[] = {
    {"N° de ligne"_cp1252,
     "numéro de la ligne dans le fichier d'entrée (1 pour la première) ; vide pour un constat sur le traitement entier"_cp1252,
     GenreColonne::nombre,
     [](const Constat& c, std::string& tampon) -> std::string_view {
       if (c.numero_ligne <= 0) return {};
       tampon = std::to_string(c.numero_ligne);
       return tampon;
     }},
    {"N° de séjour"_cp1252, "numéro de séjour du RPSS, sans ses blancs de fin"_cp1252,
     GenreColonne::texte,
     [](const Constat& c, std::string&) -> std::string_view { return c.num_sejour; }},
    {"Séquence"_cp1252, "numéro de séquence"_cp1252, GenreColonne::nombre,
     [](const Constat& c, std::string&) -> std::string_view { return c.num_sequence; }},
    {"Sous-séquence"_cp1252, "numéro de sous-séquence"_cp1252, GenreColonne::nombre,
     [](const Constat& c, std::string&) -> std::string_view { return c.num_sous_sequence; }},
    {"Nature"_cp1252,
     "bloquante, non bloquante, hors période, ligne rejetée, fatale ou exécution"_cp1252,
     GenreColonne::texte,
     [](const Constat& c, std::string&) -> std::string_view { return texte_nature(c.nature); }},
    {"Code"_cp1252,
     "le code : trois chiffres pour un code du RPSS (ceux des fichiers d'erreurs), R01 à R05 pour une ligne rejetée, E01 à E10 pour un constat du traitement"_cp1252,
     GenreColonne::texte,
     [](const Constat& c, std::string& tampon) -> std::string_view {
       if (c.libelle == nullptr) return {};
       tampon = identifiant_code(*c.libelle);
       return tampon;
     }},
    {"Libellé"_cp1252, "ce qui ne va pas et, quand c'est utile, ce qu'il faut corriger"_cp1252,
     GenreColonne::texte,
     [](const Constat& c, std::string&) -> std::string_view {
       return c.libelle != nullptr ? c.libelle->texte : std::string_view();
     }},
    {"Champ concerné"_cp1252, "le nom du ou des champs du RPSS en cause, séparés par « / »"_cp1252,
     GenreColonne::texte,
     [](const Constat& c, std::string&) -> std::string_view { return c.champ; }},
    {"Valeur trouvée"_cp1252,
     "ce que contiennent ces champs, dans le même ordre ; « (blanc) » pour un champ vide"_cp1252,
     GenreColonne::texte,
     [](const Constat& c, std::string&) -> std::string_view { return c.valeur; }},
    {"Explication"_cp1252,
     "pourquoi la valeur ne convient pas, quand la valeur le dit (un jour que le mois n'a pas, un caractère refusé montré par sa place, la longueur attendue d'une ligne…) ; vide sinon"_cp1252,
     GenreColonne::texte,
     [](const Constat& c, std::string&) -> std::string_view { return c.explication; }},
};

}  // namespace

void ajoute_cellule(std::string& ligne, std::string_view texte, GenreColonne genre) {
  const bool formule = !texte.empty() && debut_de_formule(texte.front()) &&
                       !(genre == GenreColonne::nombre && est_nombre(texte));
  const bool entre_guillemets = formule || texte.find_first_of(";\"") != std::string_view::npos;
  if (entre_guillemets) ligne += GUILLEMET;
  if (formule) ligne += APOSTROPHE_TEXTE;
  for (char c : texte) {
    if (remplace_dans_cellule(c)) {
      ligne += REMPLACANT_CONTROLE;
    } else {
      if (c == GUILLEMET) ligne += GUILLEMET;
      ligne += c;
    }
  }
  if (entre_guillemets) ligne += GUILLEMET;
}

std::string texte_de_cellule(std::string_view texte) {
  std::string cellule(texte);
  for (char& c : cellule) {
    if (remplace_dans_cellule(c)) c = REMPLACANT_CONTROLE;
  }
  return cellule;
}

std::vector<std::string> cellules_detail(std::string_view ligne) {
  std::vector<std::string> cellules;
  std::size_t i = 0;
  while (true) {
    std::string cellule;
    if (i < ligne.size() && ligne[i] == GUILLEMET) {
      // Up to the quote that is not doubled; what follows it up to the
      // separator is kept as it stands.
      ++i;
      while (i < ligne.size()) {
        if (ligne[i] == GUILLEMET) {
          if (i + 1 < ligne.size() && ligne[i + 1] == GUILLEMET) {
            cellule += GUILLEMET;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cellule += ligne[i++];
      }
      if (cellule.size() >= 2 && cellule[0] == APOSTROPHE_TEXTE && debut_de_formule(cellule[1])) {
        cellule.erase(0, 1);
      }
    }
    while (i < ligne.size() && ligne[i] != SEPARATEUR) cellule += ligne[i++];
    cellules.push_back(std::move(cellule));
    if (i >= ligne.size()) break;
    ++i;  // the separator
  }
  return cellules;
}

std::vector<std::string_view> titres_detail() {
  std::vector<std::string_view> titres;
  for (const ColonneDetail& c : COLONNES_DETAIL) titres.push_back(c.titre);
  return titres;
}

std::string entete_detail() {
  std::string ligne;
  for (const ColonneDetail& c : COLONNES_DETAIL) {
    if (!ligne.empty()) ligne += SEPARATEUR;
    ajoute_cellule(ligne, c.titre, GenreColonne::texte);
  }
  ligne += '\n';
  return ligne;
}

std::string ligne_detail(const Constat& constat) {
  std::string ligne;
  std::string tampon;
  bool premiere = true;
  for (const ColonneDetail& c : COLONNES_DETAIL) {
    if (!premiere) ligne += SEPARATEUR;
    premiere = false;
    ajoute_cellule(ligne, c.valeur(constat, tampon), c.genre);
  }
  ligne += '\n';
  return ligne;
}

Disposition disposition_detail() {
  Disposition d;
  std::string nombres;
  for (std::size_t i = 0; i < std::size(COLONNES_DETAIL); ++i) {
    const ColonneDetail& c = COLONNES_DETAIL[i];
    d.champs.push_back({std::string(c.titre), i, 0, c.description});
    if (c.genre != GenreColonne::nombre) continue;
    if (!nombres.empty()) nombres += ", ";
    nombres += c.titre;
  }
  d.notes = {
      phrase(
          {"Colonnes séparées par « ; », en Windows-1252, lignes terminées par CR LF, la première ligne donnant les titres des colonnes : la position est le rang de la colonne, à partir de 0, et la largeur varie."_cp1252}),
      phrase(
          {"Une ligne par constat (paramètre FicDetail, ou genere_rapss --detail) : chaque code de chaque RPSS groupé, chaque ligne rejetée, chaque groupage fourni qui diffère du groupage calculé, chaque constat sur le traitement entier."_cp1252}),
      phrase(
          {"Une valeur qui contient « ; » ou « \" » est écrite entre guillemets, ses guillemets doublés ; un caractère de contrôle, et chacun des octets 0x81, 0x8D, 0x8F, 0x90 et 0x9D, y devient « ? »."_cp1252}),
      phrase(
          {"Une valeur qui commencerait par « = », « + », « - » ou « @ » est écrite entre guillemets, précédée d'une apostrophe, pour qu'un tableur l'affiche comme du texte ; dans les colonnes de nombres ("_cp1252,
           nombres, "), un nombre négatif reste un nombre."_cp1252}),
  };
  return d;
}

FichierDetail::FichierDetail(FluxTexteSortie& flux) : flux_(flux) {
  flux_.ecrit(entete_detail());
}

void FichierDetail::constat(const Constat& constat) {
  flux_.ecrit(ligne_detail(constat));
}

}  // namespace korvane

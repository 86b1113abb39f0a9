#include "lot/detail.h"

#include <utility>

#include "plateforme/cp1252.h"

namespace korvane {
namespace {

constexpr char SEPARATEUR = ';';
constexpr char GUILLEMET = '"';
constexpr char REMPLACANT_CONTROLE = '?';
// Put before a cell that a spreadsheet would take for a formula, inside its
// quotes: the cell is then shown as the text it holds.
constexpr char APOSTROPHE_TEXTE = '\'';

// What a column holds: a number written by the run or read from a numeric
// field of the record, or any text.
enum class Colonne { nombre, texte };

// The bytes that Windows-1252 leaves undefined: a reader of the file in that
// code page stops on them.
constexpr bool hors_cp1252(unsigned char octet) {
  return octet == 0x81 || octet == 0x8D || octet == 0x8F || octet == 0x90 || octet == 0x9D;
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

void ajoute_colonne(std::string& ligne, std::string_view texte, Colonne colonne) {
  const bool formule = !texte.empty() && debut_de_formule(texte.front()) &&
                       !(colonne == Colonne::nombre && est_nombre(texte));
  const bool entre_guillemets = formule || texte.find_first_of(";\"") != std::string_view::npos;
  if (entre_guillemets) ligne += GUILLEMET;
  if (formule) ligne += APOSTROPHE_TEXTE;
  for (char c : texte) {
    const auto octet = static_cast<unsigned char>(c);
    if (octet < 0x20 || octet == 0x7F || hors_cp1252(octet)) {
      ligne += REMPLACANT_CONTROLE;
    } else {
      if (c == GUILLEMET) ligne += GUILLEMET;
      ligne += c;
    }
  }
  if (entre_guillemets) ligne += GUILLEMET;
}

}  // namespace

const std::string_view ENTETE_DETAIL =
    "N° de ligne;N° de séjour;Séquence;Sous-séquence;Nature;Code;Libellé;Champ concerné;Valeur trouvée;Explication\n"_cp1252;

std::string ligne_detail(const Constat& constat) {
  std::string ligne;
  const std::string numero =
      constat.numero_ligne > 0 ? std::to_string(constat.numero_ligne) : std::string();
  const std::string code = constat.libelle != nullptr ? identifiant_code(*constat.libelle) : "";
  const std::string_view libelle =
      constat.libelle != nullptr ? constat.libelle->texte : std::string_view();
  const std::pair<std::string_view, Colonne> colonnes[] = {
      {numero, Colonne::nombre},
      {constat.num_sejour, Colonne::texte},
      {constat.num_sequence, Colonne::nombre},
      {constat.num_sous_sequence, Colonne::nombre},
      {texte_nature(constat.nature), Colonne::texte},
      {code, Colonne::texte},
      {libelle, Colonne::texte},
      {constat.champ, Colonne::texte},
      {constat.valeur, Colonne::texte},
      {constat.explication, Colonne::texte},
  };
  bool premiere = true;
  for (const auto& [texte, colonne] : colonnes) {
    if (!premiere) ligne += SEPARATEUR;
    premiere = false;
    ajoute_colonne(ligne, texte, colonne);
  }
  ligne += '\n';
  return ligne;
}

FichierDetail::FichierDetail(FluxTexteSortie& flux) : flux_(flux) {
  flux_.ecrit(ENTETE_DETAIL);
}

void FichierDetail::constat(const Constat& constat) {
  flux_.ecrit(ligne_detail(constat));
}

}  // namespace korvane

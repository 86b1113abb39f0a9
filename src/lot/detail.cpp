#include "lot/detail.h"

#include "plateforme/cp1252.h"

namespace korvane {
namespace {

constexpr char SEPARATEUR = ';';
constexpr char GUILLEMET = '"';
constexpr char REMPLACANT_CONTROLE = '?';

void ajoute_colonne(std::string& ligne, std::string_view texte) {
  const bool entre_guillemets = texte.find_first_of(";\"") != std::string_view::npos;
  if (entre_guillemets) ligne += GUILLEMET;
  for (char c : texte) {
    const auto octet = static_cast<unsigned char>(c);
    if (octet < 0x20 || octet == 0x7F) {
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
    "N° de ligne;N° de séjour;Séquence;Sous-séquence;Nature;Code;Libellé;Champ concerné;Valeur trouvée\n"_cp1252;

std::string ligne_detail(const Constat& constat) {
  std::string ligne;
  const std::string numero =
      constat.numero_ligne > 0 ? std::to_string(constat.numero_ligne) : std::string();
  const std::string code = constat.libelle != nullptr ? identifiant_code(*constat.libelle) : "";
  const std::string_view libelle =
      constat.libelle != nullptr ? constat.libelle->texte : std::string_view();
  const std::string_view colonnes[] = {
      numero,
      constat.num_sejour,
      constat.num_sequence,
      constat.num_sous_sequence,
      texte_nature(constat.nature),
      code,
      libelle,
      constat.champ,
      constat.valeur,
  };
  bool premiere = true;
  for (std::string_view colonne : colonnes) {
    if (!premiere) ligne += SEPARATEUR;
    premiere = false;
    ajoute_colonne(ligne, colonne);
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

/*
 * Turns a finding into one line of warning text. A finding without a label, or whose label montre
 * turns down, gives an empty string, which the listener can append without effect.
 */
#include "avertissements.h"

#include <string_view>

#include "rpss/libelles.h"
#include "texte_utf8.h"

namespace korvane::commande {
namespace {

constexpr ConstatExecution CONSTATS_MONTRES[] = {
    ConstatExecution::codegeog_absent, ConstatExecution::borne_invalide,
    ConstatExecution::periode_inversee, ConstatExecution::second_finess,
    ConstatExecution::detail_precedent_illisible};

bool montre(const Libelle& libelle) {
  // The family is tested first because the codes are then compared as plain integers, which say
  // nothing of their family.
  if (libelle.famille != FamilleCode::execution) return false;
  for (ConstatExecution c : CONSTATS_MONTRES) {
    if (libelle.code == static_cast<int>(c)) return true;
  }
  return false;
}

// A text of the finding as the detail file holds it (a control character
// made '?', so that a warning stays one line), in UTF-8.
std::string affiche(std::string_view cp1252) {
  std::string texte(cp1252);
  for (char& c : texte) {
    const auto octet = static_cast<unsigned char>(c);
    // Runs on the single-byte text before conversion; bytes from 0x80 up pass through to en_utf8.
    if (octet < 0x20 || octet == 0x7F) c = '?';
  }
  return en_utf8(texte);
}

}  // namespace

std::string avertissement(const Constat& constat) {
  if (constat.libelle == nullptr || !montre(*constat.libelle)) return {};
  std::string ligne = "genere_rapss : attention : ";
  if (constat.numero_ligne > 0) ligne += "ligne " + std::to_string(constat.numero_ligne) + ", ";
  ligne += affiche(constat.libelle->texte);
  if (!constat.champ.empty()) {
    // The value is shown only beside a field name; without one it is dropped.
    ligne += " — " + affiche(constat.champ) + " : " + affiche(constat.valeur);
  }
  if (!constat.explication.empty()) ligne += " — " + affiche(constat.explication);
  ligne += '\n';
  return ligne;
}

}  // namespace korvane::commande

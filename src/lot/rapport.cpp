/*
 * Builds the text report that closes a run and writes it to the run's log. The counters, file
 * names and classification version are read from the library state, formatted by small helpers and
 * gathered in one string, which is written in a single call at the end. The comparison figures
 * appear only when at least one grouped record was read. The percentage, version and setting
 * helpers stand outside the anonymous namespace, so that other outputs such as the JSON summary
 * can share them.
 */
#include <charconv>
#include <string>
#include <string_view>

#include "lot/traitement.h"
#include "plateforme/cp1252.h"

namespace korvane {
namespace {

constexpr std::string_view VERSION_KORVANE = "1.4";
constexpr std::string_view TIRETS =
    "---------------------------------------------------------------------------\n";

// A counter right-aligned in 7 characters, wider when needed.
std::string compteur(std::int64_t valeur) {
  std::string texte = std::to_string(valeur);
  if (texte.size() < 7) texte.insert(0, 7 - texte.size(), ' ');
  return texte;
}

// counter x 100 / nb_lus with two decimals right-aligned in 6 characters.
std::string pourcentage(std::int64_t valeur, std::int64_t nb_lus) {
  // With 2 of 27 records this gives "7.41", padded to "  7.41"; "100.00" fills the width exactly.
  std::string texte = pourcentage_du_rapport(valeur, nb_lus);
  if (texte.empty()) texte = "nan";
  if (texte.size() < 6) texte.insert(0, 6 - texte.size(), ' ');
  return texte;
}

}  // namespace

std::string pourcentage_du_rapport(std::int64_t valeur, std::int64_t base) {
  // Single precision holds integers exactly only up to 2^24, so a base of 16777217 divides as
  // 16777216. Changing the type could alter printed figures. A base of 0 raises no error: 0 / 0
  // gives a NaN and a non-zero count an infinity.
  const double diviseur = static_cast<double>(static_cast<float>(base));
  const double quotient = static_cast<double>(valeur) * 100.0 / diviseur;
  char tampon[64];
  // Unlike printf, to_chars ignores the locale, so the decimal separator is always a point.
  const auto [fin, erreur] =
      std::to_chars(tampon, tampon + sizeof tampon, quotient, std::chars_format::fixed, 2);
  return erreur == std::errc() ? std::string(tampon, fin) : std::string();
}

// Stops at the first NUL, or takes the whole field when it holds none.
std::string version_classification(const ResultatGroupage& resultat) {
  std::string texte;
  for (char c : resultat.version_classification) {
    if (c == '\0') break;
    texte += c;
  }
  return texte;
}

// Cuts the setting at its first NUL. The view points into `valeur`, which must outlive it and stay
// unmodified.
std::string_view texte_reglage(const std::string& valeur) {
  return std::string_view(valeur.c_str());
}

void rapport_execution(const EtatBibliotheque& etat) {
  const ContexteTraitement& c = etat.contexte;
  std::string r;
  // A counter and the text that follows it on its line.
  auto compte = [&](std::int64_t valeur, std::string_view texte) {
    r += compteur(valeur);
    r += texte;
  };
  r += TIRETS;
  r += "-----------------  Rapport d'exécution de KORVANE  Version "_cp1252;
  r += VERSION_KORVANE;
  r += " -----------\n";
  r += "        FINESS ENTITE JURIDIQUE     : n° "_cp1252;
  // Appended as a C string, so the array must contain a terminating NUL.
  r += c.finess_juridique_lu.data();
  r += " \n";
  r += "        FINESS ENTITE ETABLISSEMENT : n° "_cp1252;
  r += c.finess_etablissement_lu.data();
  r += " \n";
  r += "\n";
  compte(c.nb_lus, " enregistrements lus dans le fichier : ");
  r += texte_reglage(c.FicRPSSorig);
  r += " \n";
  if (c.nb_ignores != 0) compte(c.nb_ignores, " enregistrements ignorés\n"_cp1252);
  if (c.nb_err_bloquantes != 0) {
    compte(c.nb_err_bloquantes, " enregistrements avec erreurs bloquantes  \n");
  }
  if (c.nb_err_non_bloquantes != 0) {
    compte(c.nb_err_non_bloquantes, " enregistrements avec erreurs non bloquantes  \n");
  }
  if (c.nb_hors_periode != 0) compte(c.nb_hors_periode, " enregistrements hors période  \n"_cp1252);
  if (c.nb_h02 != 0) compte(c.nb_h02, " Enregistrements au format H02 (non groupé) \n"_cp1252);
  if (c.nb_h12 != 0) compte(c.nb_h12, " Enregistrements au format H12 (groupé) \n"_cp1252);
  compte(c.nb_rapss_ecrits, " RAPSS  écrits  dans  le  fichier : "_cp1252);
  r += texte_reglage(c.FicRAPSSsor);
  // Three appends rather than `"..." + version(...)`, which GCC 12 reports
  // under -Wrestrict in optimised builds (a false positive, GCC bug 105329).
  r += " (V. Classif : ";
  r += version_classification(etat.resultat);
  r += ")\n";
  r += "\n";
  r += TIRETS;
  r += "-----------------  Analyse de la conformité du groupage : -----------------\n"_cp1252;

  // Without an H12 record there is no carried grouping to compare, so a sentence replaces the five
  // lines.
  if (c.nb_h12 == 0) {
    r += "Fichier d'entrée "_cp1252;
    r += texte_reglage(c.FicRPSSorig);
    r += " : ne contient que des RPSS non groupés.\n\n"_cp1252;
  } else {
    const CompteursComparaison& k = c.comparaison;
    auto ligne = [&](std::int64_t valeur, std::string_view texte) {
      // The share is taken over all records read, not just the H12 ones.
      r += compteur(valeur) + " RPSS (" + pourcentage(valeur, c.nb_lus) + "%) ";
      r += texte;
      r += "\n";
    };
    r += "\n";
    ligne(k.nb_groupage_identique, "groupés à l'identique"_cp1252);
    // These records are also counted in the line above, so the five percentages must not be
    // summed.
    ligne(k.nb_code_retour_different,
          "dont le groupage est identique mais le code retour est différent"_cp1252);
    ligne(k.nb_zones_differentes,
          "dont le GHPC est identique mais les zones tarifaires sont différentes"_cp1252);
    ligne(k.nb_ghpc_different,
          "dont le GHPC est différent mais les zones tarifaires sont identiques"_cp1252);
    ligne(k.nb_ghpc_et_zones_differents,
          "dont le GHPC et les zones tarifaires sont différents"_cp1252);
  }
  c.fic_log->ecrit(r);
}

}  // namespace korvane

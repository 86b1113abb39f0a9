// Fuzz target: the profile reader on arbitrary INI bytes.
//
// The nine keys of the run are looked up in section KORVANE, and so are a
// section and a key taken from the input itself (the first "[...]" and the
// first "name=" after it), so that mutations find matches of any name. Every
// answer must be at most 259 characters, hold no NUL and be a piece of the
// file's bytes (or empty); and since names are matched without regard to
// ASCII case, asking in upper case or in lower case must give the same answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commun/commun.h"

namespace korvane::fuzz {
namespace {

constexpr const char* CLES[] = {"FicRPSSorig", "FicRAPSSent",   "FicRAPSSsor",
                                "FicDiff",     "FicLog",        "RepTab",
                                "FicErrBloq",  "FicErrNonBloq", "FicNumSejNumSeq"};

std::string en_casse(std::string_view texte, bool majuscules) {
  std::string resultat(texte);
  for (char& c : resultat) {
    if (majuscules && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!majuscules && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return resultat;
}

// A name as a terminated text: up to its first NUL.
std::string nom(std::string_view texte) {
  return std::string(texte.substr(0, texte.find('\0')));
}

std::string_view sans_blancs(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

void verifie_reponse(const std::string& valeur, std::string_view fichier, std::string_view cle) {
  const std::string detail = "key " + lisible(cle) + " gave " + lisible(valeur);
  if (valeur.size() > LONGUEUR_MAX_VALEUR_PROFIL)
    echec("a value has at most 259 characters", detail);
  if (valeur.find('\0') != std::string::npos) echec("a value holds no NUL", detail);
  if (!valeur.empty() && fichier.find(valeur) == std::string_view::npos) {
    echec("a value is a piece of the file", detail);
  }
}

void cherche(const std::string& chemin, std::string_view fichier, const std::string& section,
             const std::string& cle, bool casse) {
  const std::string valeur = lit_profil(chemin.c_str(), section.c_str(), cle.c_str());
  verifie_reponse(valeur, fichier, cle);
  if (!casse) return;
  const std::string majuscules =
      lit_profil(chemin.c_str(), en_casse(section, true).c_str(), en_casse(cle, true).c_str());
  const std::string minuscules =
      lit_profil(chemin.c_str(), en_casse(section, false).c_str(), en_casse(cle, false).c_str());
  if (majuscules != valeur || minuscules != valeur) {
    echec("section and key are matched without regard to case",
          "key " + lisible(cle) + ": " + lisible(valeur) + " / " + lisible(majuscules) + " / " +
              lisible(minuscules));
  }
}

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace korvane::fuzz;
  static RepertoireTemporaire repertoire;
  static const std::string chemin = repertoire.fichier("korvane.ini");
  const std::string_view fichier(reinterpret_cast<const char*>(donnees), taille);
  ecrit_fichier(chemin, fichier);

  // Every key of the run; the letter case is tried on two of them, the
  // answer of one key in one section being as good a witness as any.
  for (const char* cle : CLES) {
    const std::string_view c = cle;
    cherche(chemin, fichier, "KORVANE", cle, c == "FicLog" || c == "RepTab");
  }

  // The first section of the input, and the first key after it.
  const std::size_t ouvre = fichier.find('[');
  if (ouvre == std::string_view::npos) return 0;
  const std::size_t ferme = fichier.find(']', ouvre);
  if (ferme == std::string_view::npos) return 0;
  const std::string section = nom(sans_blancs(fichier.substr(ouvre + 1, ferme - ouvre - 1)));
  const std::size_t egal = fichier.find('=', ferme);
  std::string cle;
  if (egal != std::string_view::npos) {
    const std::size_t debut_ligne = fichier.find_last_of("\r\n", egal);
    const std::size_t debut =
        debut_ligne == std::string_view::npos || debut_ligne < ferme ? ferme + 1 : debut_ligne + 1;
    cle = nom(sans_blancs(fichier.substr(debut, egal - debut)));
  }
  cherche(chemin, fichier, section, cle, true);
  return 0;
}

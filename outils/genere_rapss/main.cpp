// genere_rapss FICHIER_INI DEBUT FIN: runs one batch through the library and
// exits with its result. After a run that went through, the execution report
// of the log is shown, converted to UTF-8, with the place of every output
// file; a failed run names on standard error, after the command's name, the
// file concerned and what went wrong with it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "genere_rapss.h"
#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"

namespace {

constexpr int SORTIE_USAGE = 64;
constexpr std::size_t LONGUEUR_BORNE = 8;
constexpr std::string_view MARQUE_RAPPORT =
    "---------------------------------------------------------------------------";

constexpr const char* USAGE =
    "usage : genere_rapss FICHIER_INI DEBUT FIN\n"
    "        genere_rapss -h | --help | --version\n";

constexpr const char* AIDE =
    "Groupe les RPSS du fichier d'entrée nommé par FICHIER_INI (section [KORVANE])\n"
    "et écrit le fichier RAPSS, les fichiers d'erreurs, le fichier de correspondance\n"
    "des numéros de séjour, le fichier des différences de groupage et le journal.\n"
    "\n"
    "DEBUT et FIN (JJMMAAAA, 8 caractères) bornent la période : un RPSS n'en fait\n"
    "partie que si sa sous-séquence finit strictement après DEBUT et avant FIN.\n"
    "\n"
    "Code de sortie : 0 traitement terminé, 1 à 8 fichier en échec (nommé sur la sortie\n"
    "d'erreur), 64 arguments incorrects.\n";

// Windows-1252 to UTF-8 (the log is written in Windows-1252).
std::string en_utf8(std::string_view texte) {
  std::string sortie;
  for (unsigned char c : texte) {
    char32_t point = korvane::point_cp1252(c);
    if (point == 0 && c != 0) point = U'?';
    if (point < 0x80) {
      sortie += static_cast<char>(point);
    } else if (point < 0x800) {
      sortie += static_cast<char>(0xC0 | (point >> 6));
      sortie += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      sortie += static_cast<char>(0xE0 | (point >> 12));
      sortie += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      sortie += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return sortie;
}

// The execution report: the log from its first line of dashes on, without
// carriage returns. The log is read line by line and only the report is
// kept: the lines before it grow with the input.
std::string rapport(const std::string& chemin_log) {
  std::ifstream fichier(chemin_log, std::ios::binary);
  std::string texte;
  std::string ligne;
  bool dans_rapport = false;
  while (std::getline(fichier, ligne)) {
    if (!dans_rapport && ligne.compare(0, MARQUE_RAPPORT.size(), MARQUE_RAPPORT) != 0) continue;
    dans_rapport = true;
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    texte += ligne;
    texte += '\n';
  }
  return en_utf8(texte);
}

// The file that a failed run names by its result, with its INI key.
struct FichierEnEchec {
  int resultat;
  const char* cle;
  const char* nom;    // as the message names it
  const char* faute;  // what could not be done in full
};

constexpr FichierEnEchec FICHIERS_EN_ECHEC[] = {
    {1, "FicLog", "le journal", "écrit"},
    {2, "FicRAPSSent", "le fichier d'entrée", "lu"},
    {3, "FicRAPSSsor", "le fichier RAPSS", "écrit"},
    {4, "FicDiff", "le fichier des différences de groupage", "écrit"},
    {5, "FicErrBloq", "le fichier des erreurs bloquantes", "écrit"},
    {6, "FicErrNonBloq", "le fichier des erreurs non bloquantes", "écrit"},
    {8, "FicNumSejNumSeq", "le fichier de correspondance des numéros de séjour", "écrit"},
};

// The failure message of a result other than 0, without the command's name:
// the file concerned, then what went wrong with it.
std::string message_echec(const char* fichier_ini, int resultat) {
  if (resultat == 7) {
    return std::string(fichier_ini) + " : le fichier INI n'a pas pu être ouvert.";
  }
  for (const FichierEnEchec& f : FICHIERS_EN_ECHEC) {
    if (f.resultat != resultat) continue;
    std::string chemin = en_utf8(korvane::lit_profil(fichier_ini, "KORVANE", f.cle));
    if (chemin.empty()) chemin = std::string(fichier_ini) + " (" + f.cle + " vide)";
    return chemin + " : " + f.nom + " (" + f.cle + ") n'a pas pu être ouvert ou " + f.faute +
           " en entier.";
  }
  return "résultat inattendu de la bibliothèque : " + std::to_string(resultat) + ".";
}

void montre_fichiers(const char* fichier_ini) {
  static constexpr std::pair<const char*, const char*> FICHIERS[] = {
      {"FicRAPSSsor", "RAPSS"},
      {"FicErrBloq", "erreurs bloquantes"},
      {"FicErrNonBloq", "erreurs non bloquantes"},
      {"FicDiff", "différences de groupage"},
      {"FicNumSejNumSeq", "correspondance des séjours"},
      {"FicLog", "journal"},
  };
  std::cout << "\nFichiers produits :\n";
  for (const auto& [cle, nom] : FICHIERS) {
    const std::string chemin = korvane::lit_profil(fichier_ini, "KORVANE", cle);
    std::cout << "  " << nom << " : " << en_utf8(chemin) << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  korvane::console_en_utf8();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << USAGE << "\n" << AIDE;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "genere_rapss (Korvane) " KORVANE_VERSION "\n";
    return 0;
  }
  if (argc != 4) {
    std::cerr << "genere_rapss : trois arguments attendus.\n" << USAGE;
    return SORTIE_USAGE;
  }
  for (int i = 2; i <= 3; ++i) {
    if (std::strlen(argv[i]) != LONGUEUR_BORNE) {
      std::cerr << "genere_rapss : la borne « " << argv[i]
                << " » doit compter 8 caractères (JJMMAAAA).\n"
                << USAGE;
      return SORTIE_USAGE;
    }
  }

  const int resultat = genere_rapss(argv[1], argv[2], argv[3]);
  if (resultat == 0) {
    std::cout << rapport(korvane::lit_profil(argv[1], "KORVANE", "FicLog"));
    montre_fichiers(argv[1]);
  }
  if (resultat == 0) {
    std::cout << "Traitement terminé.\n";
  } else {
    std::cout.flush();
    std::cerr << "genere_rapss : " << message_echec(argv[1], resultat) << "\n";
  }
  return resultat;
}

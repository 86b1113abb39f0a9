// genere_rapss FICHIER_INI DEBUT FIN: runs one batch through the library,
// says in French what its result means, and exits with that result. After a
// run that went through, the execution report of the log is shown, converted
// to UTF-8, with the place of every output file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "explique.h"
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
    "        genere_rapss --explique N FICHIER_INI DEBUT FIN\n"
    "        genere_rapss --sejour NUMERO FICHIER_INI DEBUT FIN\n"
    "        genere_rapss --help | --version\n";

constexpr const char* AIDE =
    "Groupe les RPSS du fichier d'entrée nommé par FICHIER_INI (section [KORVANE])\n"
    "et écrit le fichier RAPSS, les fichiers d'erreurs, le fichier de correspondance\n"
    "des numéros de séjour, le fichier des différences de groupage et le journal.\n"
    "\n"
    "DEBUT et FIN (JJMMAAAA, 8 caractères) bornent la période : un RPSS n'en fait\n"
    "partie que si sa sous-séquence finit strictement après DEBUT et avant FIN.\n"
    "\n"
    "Code de sortie : 0 traitement terminé, 1 à 8 fichier en échec (voir le message),\n"
    "64 arguments incorrects.\n";

// What each result says of the run.
const char* signification(int resultat) {
  switch (resultat) {
    case 0:
      return "Traitement terminé.";
    case 1:
      return "Le journal (FicLog) n'a pas pu être ouvert ou écrit en entier.";
    case 2:
      return "Le fichier d'entrée (FicRAPSSent) n'a pas pu être ouvert ou lu en entier.";
    case 3:
      return "Le fichier RAPSS (FicRAPSSsor) n'a pas pu être ouvert ou écrit en entier.";
    case 4:
      return "Le fichier des différences de groupage (FicDiff) n'a pas pu être ouvert ou écrit "
             "en entier.";
    case 5:
      return "Le fichier des erreurs bloquantes (FicErrBloq) n'a pas pu être ouvert ou écrit en "
             "entier.";
    case 6:
      return "Le fichier des erreurs non bloquantes (FicErrNonBloq) n'a pas pu être ouvert ou "
             "écrit en entier.";
    case 7:
      return "Le fichier INI n'a pas pu être ouvert.";
    case 8:
      return "Le fichier de correspondance des numéros de séjour (FicNumSejNumSeq) n'a pas pu "
             "être ouvert ou écrit en entier.";
    default:
      return "Résultat inattendu.";
  }
}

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
  if (const auto explication = korvane::commande::explique(argc, argv, signification)) {
    return *explication;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << USAGE << "\n" << AIDE;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "genere_rapss (Korvane) 1.4\n";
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
  std::cout << signification(resultat) << "\n";
  return resultat;
}

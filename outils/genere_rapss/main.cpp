// genere_rapss FICHIER_INI DEBUT FIN: runs one batch through the library and
// exits with its result. After a run that went through, the execution report
// of the log is shown, converted from Windows-1252 to UTF-8, with the place of
// every output file; the lines naming a grouping table that cannot be used go
// to standard error. A failed run names on standard error, after the
// command's name, the file concerned and what went wrong with it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "genere_rapss.h"
#include "lot/messages.h"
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
    "d'erreur), 9 traitement interrompu, 64 arguments incorrects.\n";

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

// What the command shows of the log: the execution report, from its first
// line of dashes on, and the lines naming a grouping table that cannot be
// used, without carriage returns. The log is read line by line and only
// these are kept: the lines before the report grow with the input.
struct LectureLog {
  std::string rapport;
  std::string tables;
};

LectureLog lit_log(const std::string& chemin_log) {
  std::ifstream fichier(chemin_log, std::ios::binary);
  LectureLog lu;
  std::string ligne;
  bool dans_rapport = false;
  while (std::getline(fichier, ligne)) {
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    if (!dans_rapport && ligne.compare(0, korvane::DEBUT_TABLE.size(), korvane::DEBUT_TABLE) == 0) {
      // The French text is converted; the path after it is shown as given.
      const std::size_t milieu = ligne.find(korvane::MILIEU_TABLE);
      const std::size_t fin_texte =
          milieu == std::string::npos ? ligne.size() : milieu + korvane::MILIEU_TABLE.size();
      lu.tables += en_utf8(std::string_view(ligne).substr(0, fin_texte));
      lu.tables += std::string_view(ligne).substr(fin_texte);
      lu.tables += '\n';
      continue;
    }
    if (!dans_rapport && ligne.compare(0, MARQUE_RAPPORT.size(), MARQUE_RAPPORT) != 0) continue;
    dans_rapport = true;
    lu.rapport += ligne;
    lu.rapport += '\n';
  }
  lu.rapport = en_utf8(lu.rapport);
  return lu;
}

// The log is read back only when it is a regular file other than the
// command's own standard output: a pipe or a terminal would be read forever,
// and the command's own output would be read as it is written.
bool log_relisible(const std::string& chemin_log) {
  const std::optional<korvane::IdentiteFichier> identite = korvane::identite_fichier(chemin_log);
  return identite && identite != korvane::identite_sortie_standard();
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
    std::string chemin = korvane::lit_profil(fichier_ini, "KORVANE", f.cle);
    if (chemin.empty()) chemin = std::string(fichier_ini) + " (" + f.cle + " vide)";
    return chemin + " : " + f.nom + " (" + f.cle + ") n'a pas pu être ouvert ou " + f.faute +
           " en entier.";
  }
  if (resultat == 9) {
    return std::string(fichier_ini) +
           " : le traitement a été interrompu (mémoire insuffisante ou défaillance interne) ; "
           "ses fichiers sont incomplets.";
  }
  return "résultat inattendu de la bibliothèque : " + std::to_string(resultat) + ".";
}

// The paths come from the INI file: shown as they are written there.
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
    std::cout << "  " << nom << " : " << chemin << "\n";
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
    const std::string chemin_log = korvane::lit_profil(argv[1], "KORVANE", "FicLog");
    if (log_relisible(chemin_log)) {
      const LectureLog lu = lit_log(chemin_log);
      std::cerr << lu.tables;
      std::cout << lu.rapport;
    }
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

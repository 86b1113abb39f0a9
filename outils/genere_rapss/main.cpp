// genere_rapss [--detail FICHIER] [--html FICHIER] FICHIER_INI DEBUT FIN: runs
// one batch through the library and exits with its result. After a run that went
// through, the execution report of the log is shown, converted from
// Windows-1252 to UTF-8, then what the run found about itself (the log's
// lines naming a grouping table that cannot be used, codegeog.tab, period,
// FINESS numbers) as warnings on standard error, and the full path of every
// file used. A failed run names on standard error, after the command's name,
// the file concerned and what went wrong with it.
//
// The batch runs from the library's internal targets with an observer
// (suivi.h): the progress line on a terminal, and what the HTML page shows.
//
// The findings about the run reach the command as the run makes them (the
// library's listeners of findings), whether a detail file is written or not.
// --detail takes the place of the INI file's FicDetail in the run's state, so
// that the library reads the user's INI file itself, never edited, and opens
// the detail file under the rules of every output.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "explique.h"
#include "genere_rapss.h"
#include "lot/messages.h"
#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"
#include "suivi.h"
#include "texte_utf8.h"

namespace {

namespace fs = std::filesystem;
using korvane::commande::en_utf8;

constexpr int SORTIE_USAGE = 64;
constexpr std::size_t LONGUEUR_BORNE = 8;
constexpr const char* SECTION = "KORVANE";
constexpr const char* CLE_DETAIL = "FicDetail";
constexpr std::string_view OPTION_DETAIL = "--detail";
constexpr std::string_view MARQUE_RAPPORT =
    "---------------------------------------------------------------------------";

constexpr const char* USAGE =
    "usage : genere_rapss [--detail FICHIER] [--html FICHIER] FICHIER_INI DEBUT FIN\n"
    "        genere_rapss --explique N FICHIER_INI DEBUT FIN\n"
    "        genere_rapss --sejour NUMERO FICHIER_INI DEBUT FIN\n"
    "        genere_rapss -h | --help | --version\n";

constexpr const char* AIDE =
    "Groupe les RPSS du fichier d'entrée nommé par FICHIER_INI (section [KORVANE])\n"
    "et écrit le fichier RAPSS, les fichiers d'erreurs, le fichier de correspondance\n"
    "des numéros de séjour, le fichier des différences de groupage et le journal.\n"
    "\n"
    "DEBUT et FIN (JJMMAAAA, 8 caractères) bornent la période : un RPSS n'en fait\n"
    "partie que si sa sous-séquence finit strictement après DEBUT et avant FIN.\n"
    "\n"
    "--detail FICHIER écrit dans FICHIER le détail de chaque anomalie (une ligne par\n"
    "code, Windows-1252, séparateur « ; »), comme le paramètre FicDetail du fichier\n"
    "INI, sans modifier ce fichier.\n"
    "\n"
    "--html FICHIER écrit aussi, après le traitement, le rapport d'exécution en une\n"
    "page HTML autonome : les chiffres, les codes avec leurs libellés et leurs\n"
    "enregistrements, les GHPC, les zones tarifaires, la comparaison des groupages\n"
    "et les paramètres du traitement.\n"
    "\n"
    "Sur un terminal, l'avancement du traitement s'affiche sur la sortie d'erreur.\n"
    "\n"
    "--explique N passe tout le fichier d'entrée sans écrire aucun fichier et montre\n"
    "comment la ligne N a été traitée : champs, contrôles, transcodages, recherche du\n"
    "GHPC, tranches tarifaires, code retour, lignes qui seraient écrites, comparaison\n"
    "avec le groupage fourni. --sejour NUMERO fait de même pour chaque ligne du\n"
    "séjour NUMERO ; code de sortie 65 si aucune ligne ne convient.\n"
    "\n"
    "Code de sortie : 0 traitement terminé, 1 à 8 et 10 fichier en échec (nommé sur la\n"
    "sortie d'erreur), 9 traitement interrompu, 64 arguments incorrects, 73 page HTML\n"
    "impossible à écrire.\n";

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
    {KORVANE_ECHEC_JOURNAL, "FicLog", "le journal", "écrit"},
    {KORVANE_ECHEC_ENTREE, "FicRAPSSent", "le fichier d'entrée", "lu"},
    {KORVANE_ECHEC_RAPSS, "FicRAPSSsor", "le fichier RAPSS", "écrit"},
    {KORVANE_ECHEC_DIFFERENCES, "FicDiff", "le fichier des différences de groupage", "écrit"},
    {KORVANE_ECHEC_ERREURS_BLOQUANTES, "FicErrBloq", "le fichier des erreurs bloquantes", "écrit"},
    {KORVANE_ECHEC_ERREURS_NON_BLOQUANTES, "FicErrNonBloq", "le fichier des erreurs non bloquantes",
     "écrit"},
    {KORVANE_ECHEC_CORRESPONDANCE, "FicNumSejNumSeq",
     "le fichier de correspondance des numéros de séjour", "écrit"},
    {KORVANE_ECHEC_DETAIL, "FicDetail", "le fichier de détail", "écrit"},
};

// The failure message of a result other than 0, without the command's name:
// the file concerned, then what went wrong with it. `detail` is the detail
// file of the run, which --detail may have given instead of the INI file
// (`par_option`): the message then names the option.
std::string message_echec(const char* fichier_ini, int resultat, const std::string& detail,
                          bool par_option) {
  if (resultat == KORVANE_ECHEC_INI) {
    return std::string(fichier_ini) + " : le fichier INI n'a pas pu être ouvert.";
  }
  for (const FichierEnEchec& f : FICHIERS_EN_ECHEC) {
    if (f.resultat != resultat) continue;
    std::string chemin = resultat == KORVANE_ECHEC_DETAIL
                             ? detail
                             : korvane::lit_profil(fichier_ini, SECTION, f.cle);
    if (chemin.empty()) chemin = std::string(fichier_ini) + " (" + f.cle + " vide)";
    const std::string origine =
        resultat == KORVANE_ECHEC_DETAIL && par_option ? std::string(OPTION_DETAIL) : f.cle;
    return chemin + " : " + f.nom + " (" + origine + ") n'a pas pu être ouvert ou " + f.faute +
           " en entier.";
  }
  if (resultat == KORVANE_INTERROMPU) {
    return std::string(fichier_ini) +
           " : le traitement a été interrompu (mémoire insuffisante ou défaillance interne) ; "
           "ses fichiers sont incomplets.";
  }
  return "résultat inattendu de la bibliothèque : " + std::to_string(resultat) + ".";
}

bool utf8_valide(std::string_view texte) {
  std::size_t i = 0;
  while (i < texte.size()) {
    const auto c = static_cast<unsigned char>(texte[i]);
    std::size_t suite = 0;
    if (c >= 0x80) {
      if ((c & 0xE0) == 0xC0) {
        suite = 1;
      } else if ((c & 0xF0) == 0xE0) {
        suite = 2;
      } else if ((c & 0xF8) == 0xF0) {
        suite = 3;
      } else {
        return false;
      }
    }
    if (texte.size() - i <= suite) return false;
    for (std::size_t k = 1; k <= suite; ++k) {
      if ((static_cast<unsigned char>(texte[i + k]) & 0xC0) != 0x80) return false;
    }
    i += suite + 1;
  }
  return true;
}

// Where the library takes the INI file's values in Windows-1252, what an
// INI file saved in UTF-8 (Notepad's default) looks like: valid UTF-8 with at
// least one byte above 127, the accents of its names then naming other files.
// The first 64 KiB are enough for any INI file of the batch.
bool ini_semble_utf8(const char* fichier_ini) {
  if (!korvane::noms_ini_en_code_page_ansi()) return false;
  std::ifstream fichier(fichier_ini, std::ios::binary);
  std::string debut(64 * 1024, '\0');
  fichier.read(debut.data(), static_cast<std::streamsize>(debut.size()));
  debut.resize(static_cast<std::size_t>(fichier.gcount()));
  bool accent = false;
  for (const char c : debut) accent = accent || static_cast<unsigned char>(c) >= 0x80;
  return accent && utf8_valide(debut);
}

constexpr const char* AVERTISSEMENT_INI_UTF8 =
    " semble enregistré en UTF-8,\n"
    "or le fichier INI est lu en Windows-1252 : un chemin accentué y désigne un autre\n"
    "fichier. Enregistrez-le en Windows-1252 (dans le Bloc-notes : Fichier,\n"
    "Enregistrer sous, Encodage « ANSI »).\n";

// A path for the terminal: as it stands when it is UTF-8 already (the
// system's own names), converted from Windows-1252 otherwise (INI values).
std::string affichable(const std::string& chemin) {
  return utf8_valide(chemin) ? chemin : en_utf8(chemin);
}

// The full path of a setting, a relative one taken from the current
// directory as the library takes it.
std::string chemin_complet(const std::string& valeur) {
  std::error_code erreur;
  const fs::path complet = fs::absolute(fs::path(valeur), erreur);
  return affichable(erreur ? valeur : complet.lexically_normal().string());
}

void montre_fichiers(const char* fichier_ini, const std::string& detail) {
  static constexpr std::pair<const char*, const char*> FICHIERS[] = {
      {"FicRAPSSent", "entrée"},
      {"RepTab", "tables"},
      {"FicRAPSSsor", "RAPSS"},
      {"FicErrBloq", "erreurs bloquantes"},
      {"FicErrNonBloq", "erreurs non bloquantes"},
      {"FicDiff", "différences de groupage"},
      {"FicNumSejNumSeq", "correspondance des séjours"},
      {"FicLog", "journal"},
  };
  std::vector<std::pair<std::string, std::string>> lignes;
  lignes.emplace_back("fichier INI", fichier_ini);
  for (const auto& [cle, nom] : FICHIERS) {
    lignes.emplace_back(nom, korvane::lit_profil(fichier_ini, SECTION, cle));
  }
  if (!detail.empty()) lignes.emplace_back("détail", detail);
  bool relatif = false;
  for (const auto& ligne : lignes) relatif = relatif || fs::path(ligne.second).is_relative();

  std::error_code erreur;
  std::cout << "\nFichiers utilisés :\n";
  if (relatif) {
    std::cout << "(les chemins relatifs sont pris depuis le répertoire courant, "
              << affichable(fs::current_path(erreur).string()) << ")\n";
  }
  for (const auto& [nom, chemin] : lignes) {
    std::cout << "  " << nom << " : " << chemin_complet(chemin) << "\n";
  }
  if (!detail.empty()) {
    std::cout << "\nLe détail de chaque anomalie est dans " << chemin_complet(detail)
              << " (Windows-1252, séparateur « ; »).\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  korvane::console_en_utf8();
  if (const auto explication = korvane::commande::explique(
          argc, argv, [](const char* ini, int r) { return message_echec(ini, r, {}, false); })) {
    return *explication;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << USAGE << "\n" << AIDE;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "genere_rapss (Korvane) " KORVANE_VERSION_TEXTE "\n";
    return 0;
  }
  std::string fichier_html;
  if (!korvane::commande::extrait_option(argc, argv, "--html", fichier_html)) {
    std::cerr << "genere_rapss : --html attend un nom de fichier.\n" << USAGE;
    return SORTIE_USAGE;
  }
  std::vector<const char*> arguments;
  const char* detail_demande = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == OPTION_DETAIL) {
      if (i + 1 >= argc || detail_demande != nullptr || argv[i + 1][0] == '\0') {
        std::cerr << "genere_rapss : --detail attend un nom de fichier, une seule fois.\n" << USAGE;
        return SORTIE_USAGE;
      }
      detail_demande = argv[++i];
      continue;
    }
    arguments.push_back(argv[i]);
  }
  if (arguments.size() != 3) {
    std::cerr << "genere_rapss : trois arguments attendus.\n" << USAGE;
    return SORTIE_USAGE;
  }
  for (std::size_t i = 1; i <= 2; ++i) {
    if (std::strlen(arguments[i]) != LONGUEUR_BORNE) {
      std::cerr << "genere_rapss : la borne « " << arguments[i]
                << " » doit compter 8 caractères (JJMMAAAA).\n"
                << USAGE;
      return SORTIE_USAGE;
    }
  }
  const char* fichier_ini = arguments[0];
  const char* debut = arguments[1];
  const char* fin = arguments[2];

  // The detail file of the run, which --detail names in place of the INI file.
  const bool ini_lisible = std::ifstream(fichier_ini, std::ios::binary).is_open();
  const std::string detail = detail_demande != nullptr ? std::string(detail_demande)
                             : ini_lisible ? korvane::lit_profil(fichier_ini, SECTION, CLE_DETAIL)
                                           : std::string();

  korvane::commande::SuiviCommande suivi(!fichier_html.empty());
  if (detail_demande != nullptr) suivi.impose_detail(detail);
  const int resultat = suivi.lance(fichier_ini, debut, fin);
  bool table_inutilisable = false;
  if (resultat == 0) {
    const std::string chemin_log = korvane::lit_profil(fichier_ini, SECTION, "FicLog");
    if (log_relisible(chemin_log)) {
      const LectureLog lu = lit_log(chemin_log);
      std::cout << lu.rapport;
      std::cout.flush();
      std::cerr << lu.tables;
      table_inutilisable = !lu.tables.empty();
    }
    std::cerr << suivi.avertissements();
    montre_fichiers(fichier_ini, detail);
  }
  if (resultat == 0) {
    std::cout << "Traitement terminé.\n";
  } else {
    std::cout.flush();
    std::cerr << "genere_rapss : "
              << message_echec(fichier_ini, resultat, detail, detail_demande != nullptr) << "\n";
  }
  if (ini_lisible && (resultat != 0 || table_inutilisable) && ini_semble_utf8(fichier_ini)) {
    std::cerr << "genere_rapss : attention : " << affichable(fichier_ini) << AVERTISSEMENT_INI_UTF8;
  }
  if (resultat == 0 && !fichier_html.empty()) {
    const std::string echec = suivi.ecrit_html(fichier_html, fichier_ini, detail, resultat);
    if (!echec.empty()) {
      std::cerr << echec << "\n";
      return korvane::commande::SORTIE_PAGE_HTML;
    }
    std::cout << "Rapport HTML : " << chemin_complet(fichier_html) << "\n";
  }
  return resultat;
}

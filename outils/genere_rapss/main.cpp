// genere_rapss [--detail FICHIER] [--html FICHIER] [--resume FICHIER] [--force]
// FICHIER_INI DEBUT FIN: runs one batch through the library and exits with
// its result. Before the run, what would make it fail or group nothing (a
// bound, a table, an output) is refused, with nothing written (refus.h),
// unless --force is given. After a run that went through, the execution
// report of the log is shown, converted from Windows-1252 to UTF-8, then what
// the run found about itself (the log's lines naming a grouping table that
// cannot be used, codegeog.tab, period, FINESS numbers) as warnings on
// standard error, and the full path of every file used. A failed run names on
// standard error, after the command's name, the file concerned and what went
// wrong with it, with the reason that the run recorded when a file could not
// be opened.
//
// The batch runs from the library's internal targets with listeners
// (suivi.h): the progress line on a terminal, and the warnings.
//
// The findings about the run reach the command as the run makes them (the
// library's listeners of findings), whether a detail file is written or not.
// --detail, --html and --resume take the place of the INI file's FicDetail,
// FicRapportHTML and FicResume in the run's state, so that the library reads
// the user's INI file itself, never edited, and writes each of those files
// under the rules of every output: the command writes no file itself.
#include <array>
#include <cstdint>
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

#include "colonnes.h"
#include "explique.h"
#include "genere_rapss.h"
#include "lot/messages.h"
#include "plateforme/chemins.h"
#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"
#include "refus.h"
#include "suivi.h"
#include "texte_utf8.h"

namespace {

namespace fs = std::filesystem;
using korvane::chemin_en_utf8;
using korvane::commande::affichable;
using korvane::commande::en_utf8;
using korvane::commande::pour_terminal;

constexpr int SORTIE_USAGE = 64;
constexpr const char* SECTION = "KORVANE";
constexpr std::string_view OPTION_FORCE = "--force";
// The name that stands for standard output in other commands' options.
constexpr std::string_view SORTIE_STANDARD = "-";
constexpr std::string_view MARQUE_RAPPORT =
    "---------------------------------------------------------------------------";

constexpr const char* USAGE =
    "usage : genere_rapss [--detail FICHIER] [--html FICHIER] [--resume FICHIER]\n"
    "                     [--avant ANCIEN_DETAIL] [--force] FICHIER_INI DEBUT FIN\n"
    "        genere_rapss --explique N [--court] [--avec CHAMP=VALEUR]...\n"
    "                     FICHIER_INI DEBUT FIN\n"
    "        genere_rapss --sejour NUMERO [--court] FICHIER_INI DEBUT FIN\n"
    "        genere_rapss --colonnes rapss|detail|erreurs|numsej|differences\n"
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
    "INI, sans modifier ce fichier. Sa dernière colonne, « Explication », dit\n"
    "pourquoi la valeur ne convient pas quand le traitement peut le dire.\n"
    "\n"
    "--html FICHIER écrit aussi, à la fin du traitement, le rapport d'exécution en\n"
    "une page HTML autonome : les chiffres, les codes avec leurs libellés et leurs\n"
    "enregistrements, les GHPC, les zones tarifaires, la comparaison des groupages\n"
    "et les paramètres du traitement, comme le paramètre FicRapportHTML.\n"
    "\n"
    "--resume FICHIER écrit aussi le résumé du traitement en JSON (UTF-8) pour les\n"
    "programmes : réglages, période, compteurs, comparaison, GHPC, zones, codes et\n"
    "constats, comme le paramètre FicResume. La page et le résumé sont écrits\n"
    "entiers ou pas du tout.\n"
    "\n"
    "--avant ANCIEN_DETAIL compare ce traitement au fichier détail d'un traitement\n"
    "précédent (celui de --detail, 9 ou 10 colonnes), par séjour, séquence et\n"
    "sous-séquence, comme le paramètre FicDetailPrecedent : la commande affiche les\n"
    "séjours corrigés (leurs constats ont disparu), les nouveaux constats et les\n"
    "constats restants ; la page et le résumé les donnent aussi. Il est lu en entier\n"
    "avant le traitement : ce peut être le fichier que --detail remplace. Illisible,\n"
    "il est signalé et le traitement continue sans comparaison.\n"
    "\n"
    "Avant le traitement, la commande refuse ce qui le ferait échouer ou ne rien\n"
    "grouper, sans rien écrire : une borne qui n'est pas une date ou une période\n"
    "sans jour entre ses bornes, une table de groupage inutilisable (code 65), un\n"
    "fichier de sortie impossible à écrire (code 73) ; elle dit pourquoi et quoi\n"
    "faire. Les autres constats sur les tables sont des avertissements. --force\n"
    "lance le traitement sans ces vérifications.\n"
    "\n"
    "Sur un terminal, l'avancement du traitement s'affiche sur la sortie d'erreur.\n"
    "\n"
    "--explique N passe tout le fichier d'entrée sans écrire aucun fichier et montre\n"
    "comment la ligne N a été traitée : d'abord un résumé (verdict, code retour,\n"
    "chaque constat avec son explication, GHPC, zones), puis le détail (champs,\n"
    "contrôles, transcodages, recherche du GHPC, tranches tarifaires, code retour,\n"
    "lignes qui seraient écrites, comparaison avec le groupage fourni). --court\n"
    "n'affiche que le résumé. --avec CHAMP=VALEUR (plusieurs possibles) groupe la\n"
    "ligne N une seconde fois avec ce champ remplacé, et montre ce qui change :\n"
    "codes disparus, nouveaux et restants, code retour, GHPC, zones ; CHAMP est\n"
    "le nom du champ dans l'enregistrement (date_sortie, mpp, dp...). --sejour\n"
    "NUMERO fait de même pour chaque ligne du séjour NUMERO ; code de sortie 65 si\n"
    "aucune ligne ne convient.\n"
    "\n"
    "--colonnes NOM affiche la disposition d'un fichier produit (rapss, detail,\n"
    "erreurs, numsej ou differences) en CSV UTF-8 séparé par « ; » : nom, position\n"
    "(à partir de 0), largeur et description de chaque champ, puis des lignes « note »\n"
    "qui disent les parties répétées et leurs règles.\n"
    "\n"
    "Code de sortie : 0 traitement terminé, 1 à 8, 10 et 12 fichier en échec (nommé\n"
    "sur la sortie d'erreur, avec la raison), 9 traitement interrompu, 64 arguments\n"
    "incorrects, 65 borne ou table refusée (ligne ou séjour absent pour --explique,\n"
    "--sejour), 70 défaillance interne, 71 mémoire insuffisante, 73 fichier de sortie\n"
    "ou page HTML impossible à ouvrir ou à écrire.\n";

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
      lu.tables += pour_terminal(en_utf8(std::string_view(ligne).substr(0, fin_texte)));
      lu.tables += affichable(ligne.substr(fin_texte));
      lu.tables += '\n';
      continue;
    }
    if (!dans_rapport && ligne.compare(0, MARQUE_RAPPORT.size(), MARQUE_RAPPORT) != 0) continue;
    dans_rapport = true;
    lu.rapport += ligne;
    lu.rapport += '\n';
  }
  // The report quotes the records' FINESS numbers: their control bytes are
  // shown, not sent to the terminal.
  lu.rapport = pour_terminal(en_utf8(lu.rapport));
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
    {KORVANE_ECHEC_RAPPORT_HTML, "FicRapportHTML", "le fichier de la page HTML", "écrit"},
    {KORVANE_ECHEC_RESUME, "FicResume", "le fichier de résumé", "écrit"},
};

// The optional files that an option names in place of the INI file's
// setting: three outputs, then the previous detail file, an input.
struct SortieOptionnelle {
  int resultat;  // 0 for the input, whose failure is no result of the run
  const char* cle;
  std::string_view option;
  const char* nom;  // in the list of the files used
};
constexpr SortieOptionnelle SORTIES_OPTIONNELLES[] = {
    {KORVANE_ECHEC_DETAIL, "FicDetail", "--detail", "détail"},
    {KORVANE_ECHEC_RAPPORT_HTML, "FicRapportHTML", "--html", "page HTML"},
    {KORVANE_ECHEC_RESUME, "FicResume", "--resume", "résumé"},
    {0, "FicDetailPrecedent", "--avant", "détail précédent"},
};
constexpr std::size_t RANG_DETAIL = 0;
constexpr std::size_t RANG_PAGE = 1;
constexpr std::size_t RANG_RESUME = 2;
constexpr std::size_t RANG_AVANT = 3;

// The path of each optional output of the run (empty: not written), and
// whether its option gave it.
struct SortieChoisie {
  std::string chemin;
  bool par_option = false;
};
using SortiesChoisies = std::array<SortieChoisie, std::size(SORTIES_OPTIONNELLES)>;

// The failure message of a result other than 0, without the command's name:
// the file concerned, then what went wrong with it. An output that an option
// named (`choisies`) is named by the option. `echec`, when the run recorded a
// failed opening, gives its reason.
std::string message_echec(const char* fichier_ini, int resultat,
                          const SortiesChoisies& choisies = {},
                          const korvane::EchecOuvertureFichier* echec = nullptr) {
  if (echec != nullptr && echec->resultat != resultat) echec = nullptr;
  const std::string raison =
      echec == nullptr ? "" : " : " + korvane::commande::raison_pour_terminal(*echec);
  if (resultat == KORVANE_ECHEC_INI) {
    return affichable(fichier_ini) + " : le fichier INI n'a pas pu être ouvert" + raison + ".";
  }
  for (const FichierEnEchec& f : FICHIERS_EN_ECHEC) {
    if (f.resultat != resultat) continue;
    std::string chemin = korvane::lit_profil(fichier_ini, SECTION, f.cle);
    std::string origine = f.cle;
    for (std::size_t i = 0; i < choisies.size(); ++i) {
      if (SORTIES_OPTIONNELLES[i].resultat != resultat || !choisies[i].par_option) continue;
      chemin = choisies[i].chemin;
      origine = SORTIES_OPTIONNELLES[i].option;
    }
    chemin =
        chemin.empty() ? affichable(fichier_ini) + " (" + f.cle + " vide)" : affichable(chemin);
    if (echec != nullptr) {
      return chemin + " : " + f.nom + " (" + origine + ") n'a pas pu être ouvert" + raison + ".";
    }
    return chemin + " : " + f.nom + " (" + origine + ") n'a pas pu être ouvert ou " + f.faute +
           " en entier.";
  }
  if (resultat == KORVANE_INTERROMPU) {
    return affichable(fichier_ini) +
           " : le traitement a été interrompu (mémoire insuffisante ou défaillance interne) ; "
           "ses fichiers sont incomplets.";
  }
  return "résultat inattendu de la bibliothèque : " + std::to_string(resultat) + ".";
}

// Where the library takes the INI file's values in Windows-1252, what an
// INI file saved in UTF-8 (Notepad's default) looks like: valid UTF-8 with at
// least one byte above 127, the accents of its names then naming other files.
// The first 64 KiB are enough for any INI file of the batch; a file that is
// not a regular one is not read (the opening never waits).
bool ini_semble_utf8(const char* fichier_ini) {
  if (!korvane::noms_ini_en_code_page_ansi()) return false;
  const std::unique_ptr<korvane::FichierBinaire> fichier =
      korvane::ouvre_fichier_binaire(fichier_ini);
  if (!fichier) return false;
  std::string debut(64 * 1024, '\0');
  debut.resize(fichier->lit(debut.data(), debut.size()));
  bool accent = false;
  for (const char c : debut) accent = accent || static_cast<unsigned char>(c) >= 0x80;
  return accent && korvane::est_utf8(debut);
}

constexpr const char* AVERTISSEMENT_INI_UTF8 =
    " semble enregistré en UTF-8,\n"
    "or le fichier INI est lu en Windows-1252 : un chemin accentué y désigne un autre\n"
    "fichier. Enregistrez-le en Windows-1252 (dans le Bloc-notes : Fichier,\n"
    "Enregistrer sous, Encodage « ANSI »).\n";

// The warning that the INI file looks saved in UTF-8, after a run that failed,
// was refused or found a grouping table unusable.
void avertit_si_ini_utf8(const char* fichier_ini) {
  if (ini_semble_utf8(fichier_ini)) {
    std::cerr << "genere_rapss : attention : " << affichable(fichier_ini) << AVERTISSEMENT_INI_UTF8;
  }
}

// The full path of a setting, a relative one taken from the current
// directory as the library takes it.
std::string chemin_complet(const std::string& valeur) {
  return affichable(korvane::chemin_complet_normalise(valeur));
}

void montre_fichiers(const char* fichier_ini, const SortiesChoisies& choisies) {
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
  for (std::size_t i = 0; i < choisies.size(); ++i) {
    if (!choisies[i].chemin.empty()) {
      lignes.emplace_back(SORTIES_OPTIONNELLES[i].nom, choisies[i].chemin);
    }
  }
  bool relatif = false;
  for (const auto& ligne : lignes) {
    relatif = relatif || korvane::chemin_fs(ligne.second).is_relative();
  }

  std::error_code erreur;
  std::cout << "\nFichiers utilisés :\n";
  if (relatif) {
    std::cout << "(les chemins relatifs sont pris depuis le répertoire courant, "
              << affichable(korvane::octets_chemin(fs::current_path(erreur))) << ")\n";
  }
  for (const auto& [nom, chemin] : lignes) {
    std::cout << "  " << nom << " : " << chemin_complet(chemin) << "\n";
  }
  const std::string& detail = choisies[RANG_DETAIL].chemin;
  if (!detail.empty()) {
    std::cout << "\nLe détail de chaque anomalie est dans " << chemin_complet(detail)
              << " (Windows-1252, séparateur « ; »).\n";
  }
}

// "3 séjours corrigés", "1 nouveau constat": a count and its words.
std::string compte(std::int64_t n, const char* un, const char* plusieurs) {
  return std::to_string(n) + " " + (n > 1 ? plusieurs : un);
}

// The comparison with the previous detail file: three counts, and what else
// the reader should know of it.
void montre_precedent(const korvane::ComparaisonAvecPrecedent& precedent) {
  if (!precedent.bilan) {
    std::cout << "\nPas de comparaison avec le traitement précédent : "
              << affichable(precedent.chemin)
              << " n'a pas pu être lu : " << pour_terminal(en_utf8(precedent.raison)) << ".\n";
    return;
  }
  const korvane::BilanPrecedent& b = *precedent.bilan;
  std::cout << "\nDepuis le traitement précédent (" << chemin_complet(precedent.chemin) << ") :\n"
            << "  " << compte(b.sejours_corriges, "séjour corrigé", "séjours corrigés")
            << (b.sejours_corriges == 0   ? ""
                : b.sejours_corriges == 1 ? " (ses constats ont disparu)"
                                          : " (leurs constats ont disparu)")
            << "\n"
            << "  " << compte(b.constats_nouveaux, "nouveau constat", "nouveaux constats") << "\n"
            << "  " << compte(b.constats_restants, "constat restant", "constats restants") << "\n";
  if (b.sejours_absents > 0) {
    std::cout << "  ("
              << compte(b.sejours_absents, "séjour du traitement précédent n'est",
                        "séjours du traitement précédent ne sont")
              << " plus dans le fichier d'entrée)\n";
  }
  if (b.lignes_illisibles > 0) {
    std::cout << "  ("
              << compte(b.lignes_illisibles, "ligne du fichier précédent n'a",
                        "lignes du fichier précédent n'ont")
              << " pas pu être lue" << (b.lignes_illisibles > 1 ? "s" : "") << ")\n";
  }
}

// After a run that went through: the execution report of the log, the
// warnings of the run, the files used, and where the page and the summary
// are.
void montre_traitement_termine(const korvane::commande::SuiviCommande& suivi,
                               const char* fichier_ini, const SortiesChoisies& choisies) {
  const std::string chemin_log = korvane::lit_profil(fichier_ini, SECTION, "FicLog");
  if (log_relisible(chemin_log)) {
    const LectureLog lu = lit_log(chemin_log);
    std::cout << lu.rapport;
    std::cout.flush();
    std::cerr << lu.tables;
    if (!lu.tables.empty()) avertit_si_ini_utf8(fichier_ini);
  }
  std::cerr << suivi.avertissements();
  if (const korvane::ComparaisonAvecPrecedent* precedent = suivi.precedent()) {
    montre_precedent(*precedent);
  }
  montre_fichiers(fichier_ini, choisies);
  std::cout << "Traitement terminé.\n";
  const std::string& page = choisies[RANG_PAGE].chemin;
  const std::string& resume = choisies[RANG_RESUME].chemin;
  if (!page.empty()) std::cout << "Rapport HTML : " << chemin_complet(page) << "\n";
  if (!resume.empty()) std::cout << "Résumé JSON : " << chemin_complet(resume) << "\n";
}

// What the command line asks of a run: the INI file and the two bounds, the
// optional files that options name, and whether to run without the checks.
struct LigneDeCommande {
  std::vector<const char*> arguments;
  SortiesChoisies choisies;
  bool force = false;
};

// The rank of the optional file that `argument` names as an option
// (--detail, --html, --resume, --avant), if it is one.
std::optional<std::size_t> rang_option(std::string_view argument) {
  for (std::size_t i = 0; i < std::size(SORTIES_OPTIONNELLES); ++i) {
    if (SORTIES_OPTIONNELLES[i].option == argument) return i;
  }
  return std::nullopt;
}

// The command line: each file option once with its file, --force, "--", an
// unknown option refused, and the three arguments. False, with the usage
// printed, for a command line that asks nothing that can be run.
bool lit_arguments(int argc, char** argv, LigneDeCommande& ligne) {
  bool fin_options = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!fin_options) {
      if (const std::optional<std::size_t> rang = rang_option(argument)) {
        SortieChoisie& choisie = ligne.choisies[*rang];
        if (i + 1 >= argc || choisie.par_option || argv[i + 1][0] == '\0') {
          std::cerr << "genere_rapss : " << argument
                    << " attend un nom de fichier, une seule fois.\n"
                    << USAGE;
          return false;
        }
        choisie = {argv[++i], true};
        continue;
      }
      if (argument == OPTION_FORCE) {
        ligne.force = true;
        continue;
      }
      if (argument == "--") {
        fin_options = true;
        continue;
      }
      // A name that starts with '-' after "--" is a file; before, an option.
      if (argument.size() > 1 && argument[0] == '-') {
        std::cerr << "genere_rapss : option inconnue : " << pour_terminal(argument) << "\n"
                  << USAGE;
        return false;
      }
    }
    ligne.arguments.push_back(argv[i]);
  }
  return true;
}

// The three arguments, each bound of 8 characters (whether it is a date is
// for the checks before the run, which say what is wrong with it).
bool verifie_arguments(const std::vector<const char*>& arguments) {
  if (arguments.size() != 3) {
    std::cerr << "genere_rapss : trois arguments attendus.\n" << USAGE;
    return false;
  }
  if (const auto erreur = korvane::commande::erreur_longueur_bornes(arguments[1], arguments[2])) {
    std::cerr << "genere_rapss : " << *erreur << "\n" << USAGE;
    return false;
  }
  return true;
}

// The optional outputs are files of the run, written under its rules
// (locked, the page and the summary replaced whole); standard output carries
// the report. The previous detail file is read whole at the start of the
// run, as a regular file, never waited for. So "-" is refused for each.
bool refuse_sortie_standard(const SortiesChoisies& choisies) {
  for (std::size_t i = 0; i < choisies.size(); ++i) {
    if (!choisies[i].par_option || choisies[i].chemin != SORTIE_STANDARD) continue;
    std::cerr << "genere_rapss : " << SORTIES_OPTIONNELLES[i].option
              << (i == RANG_AVANT ? " - : l'entrée standard n'est pas acceptée : nommez le fichier "
                                    "détail d'un traitement précédent.\n"
                                  : " - : la sortie standard n'est pas acceptée, elle porte le "
                                    "rapport d'exécution ; nommez un fichier.\n")
              << USAGE;
    return false;
  }
  return true;
}

// The command line of a run, read whole; nothing when it is refused (the
// reason and the usage printed).
std::optional<LigneDeCommande> lit_ligne_de_commande(int argc, char** argv) {
  LigneDeCommande ligne;
  if (!lit_arguments(argc, argv, ligne) || !verifie_arguments(ligne.arguments) ||
      !refuse_sortie_standard(ligne.choisies)) {
    return std::nullopt;
  }
  return ligne;
}

// The options that only show something and run no batch (the explainer, the
// layouts, the help, the version): their exit code, or nothing for a run.
std::optional<int> commande_sans_traitement(int argc, char** argv) {
  if (const auto explication = korvane::commande::explique(
          argc, argv, [](const char* ini, int r) { return message_echec(ini, r); })) {
    return explication;
  }
  if (const auto disposition = korvane::commande::colonnes(argc, argv)) return disposition;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << USAGE << "\n" << AIDE;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "genere_rapss (Korvane) " KORVANE_VERSION_TEXTE "\n";
    return 0;
  }
  return std::nullopt;
}

// The optional files of the run: those that options name take the place of
// the INI file's settings in the run's state, the others are read from the
// INI file for the list of the files used. The INI file is looked at, not
// opened: a FIFO in its place would wait for a writer.
korvane::commande::DemandeTraitement prepare_demande(const LigneDeCommande& ligne,
                                                     SortiesChoisies& choisies,
                                                     korvane::commande::SuiviCommande& suivi,
                                                     bool ini_lisible) {
  const char* fichier_ini = ligne.arguments[0];
  korvane::commande::DemandeTraitement demande{
      fichier_ini, ligne.arguments[1], ligne.arguments[2], {}};
  for (std::size_t i = 0; i < choisies.size(); ++i) {
    const SortieOptionnelle& o = SORTIES_OPTIONNELLES[i];
    if (choisies[i].par_option) {
      suivi.impose_reglage(o.cle, choisies[i].chemin);
      demande.imposees.push_back({o.cle, o.option, choisies[i].chemin});
    } else if (ini_lisible) {
      choisies[i].chemin = korvane::lit_profil(fichier_ini, SECTION, o.cle);
    }
  }
  return demande;
}

}  // namespace

// The command itself; it may throw when memory runs out.
int commande(int argc, char** argv) {
  if (const auto sans_traitement = commande_sans_traitement(argc, argv)) return *sans_traitement;
  std::optional<LigneDeCommande> ligne = lit_ligne_de_commande(argc, argv);
  if (!ligne) return SORTIE_USAGE;
  const char* fichier_ini = ligne->arguments[0];
  SortiesChoisies& choisies = ligne->choisies;

  const bool ini_lisible = korvane::identite_fichier(fichier_ini).has_value();
  korvane::commande::SuiviCommande suivi;
  const korvane::commande::DemandeTraitement demande =
      prepare_demande(*ligne, choisies, suivi, ini_lisible);
  if (!ligne->force) {
    if (const int refus = korvane::commande::refuse_avant_traitement(demande); refus != 0) {
      avertit_si_ini_utf8(fichier_ini);
      return refus;
    }
  }

  const int resultat = suivi.lance(fichier_ini, demande.debut, demande.fin);
  if (resultat != 0) {
    std::cout.flush();
    std::cerr << "genere_rapss : "
              << message_echec(fichier_ini, resultat, choisies, suivi.echec_ouverture()) << "\n";
    if (ini_lisible) avertit_si_ini_utf8(fichier_ini);
    // The page's failure keeps the exit code it had when the command wrote
    // the page itself.
    return resultat == KORVANE_ECHEC_RAPPORT_HTML ? korvane::commande::SORTIE_PAGE_HTML : resultat;
  }
  montre_traitement_termine(suivi, fichier_ini, choisies);
  return 0;
}

int main(int argc, char** argv) {
  // Nothing escapes: memory refused anywhere (the arguments, the log read
  // back, the page, a path shown) ends the command with its own code.
  return korvane::execute_commande("genere_rapss", commande, argc, argv);
}

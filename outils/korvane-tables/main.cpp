// korvane-tables: builds the binary reference tables from their text sources,
// and dumps table files back to source text.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "construction.h"
#include "fichiers.h"
#include "genres.h"
#include "lecture_source.h"
#include "plateforme/chemins.h"
#include "plateforme/plateforme.h"
#include "verification.h"
#include "vidage.h"

namespace ot = korvane::outil_tables;
namespace fs = std::filesystem;

namespace {

// These values are listed again in the text of AIDE, so a change here has to be made there too. A
// result of 0 is success.
constexpr int SORTIE_USAGE = 64;
constexpr int SORTIE_SOURCE = 65;
constexpr int SORTIE_ENTREE = 66;
constexpr int SORTIE_INTERNE = korvane::SORTIE_COMMANDE_DEFAILLANCE;
constexpr int SORTIE_ECRITURE = 73;

constexpr std::string_view USAGE =
    "usage : korvane-tables build [-o TABLE | -d REPERTOIRE] SOURCE...\n"
    "        korvane-tables dump [-t TYPE] [-o SOURCE] TABLE\n"
    "        korvane-tables verifie REPERTOIRE\n"
    "        korvane-tables -h | --help | --version\n";

constexpr std::string_view AIDE =
    "\n"
    "build   construit chaque table décrite par une SOURCE texte (première ligne utile :\n"
    "        « table transstd », « table hadghpec », ...). La table est écrite à côté de\n"
    "        sa source sous le nom de son type (hadghpec.tab), ou dans REPERTOIRE (-d),\n"
    "        ou dans TABLE (-o, une seule source).\n"
    "dump    écrit la source d'une TABLE existante, sur la sortie standard ou dans\n"
    "        SOURCE (-o). Le type vient du nom du fichier (transstd.tab, ...) ou de -t :\n"
    "        transstd, hadghpec, transint, reffghad, diagctrl, codegeog. La source\n"
    "        reconstruit un fichier identique octet pour octet.\n"
    "verifie vérifie ensemble les six tables de REPERTOIRE, telles que le lot les lit ;\n"
    "        un message par problème, code de sortie 65 s'il y en a.\n"
    "\n"
    "Codes de sortie : 0 fait, 64 ligne de commande, 65 source erronée, 66 fichier\n"
    "illisible ou qui n'est pas un fichier ordinaire (tube, périphérique), 70 erreur\n"
    "interne, 71 mémoire insuffisante, 73 écriture impossible.\n"
    "Le format des sources est décrit dans docs/tables.md.\n";

// Writes by length, so the text needs no terminating zero. The result of fwrite is dropped: a
// caller that has to know whether the output arrived must question the stream afterwards, as
// commande_dump does.
void ecrit(std::FILE* flux, std::string_view texte) {
  std::fwrite(texte.data(), 1, texte.size(), flux);
}

// Returns the exit code so that a caller can report and leave in one statement: return
// erreur_usage(...).
int erreur_usage(std::string_view message) {
  ecrit(stderr, "korvane-tables : " + std::string(message) + "\n");
  ecrit(stderr, USAGE);
  return SORTIE_USAGE;
}

// Failure messages: the command's name, the file concerned (and its line),
// then what is wrong.
constexpr std::string_view PREFIXE = "korvane-tables : ";

// The file of a message is named by the system's bytes (an argument, a path
// built from one), shown in UTF-8.
void signale(const std::string& fichier, const ot::Erreur& e) {
  std::string ligne(PREFIXE);
  ligne += korvane::chemin_en_utf8(fichier);
  ligne += ":";
  if (e.ligne > 0) ligne += std::to_string(e.ligne) + ":";
  ecrit(stderr, ligne + " " + e.message + "\n");
}

void signale(const std::string& fichier, std::string_view message) {
  std::string ligne(PREFIXE);
  ligne += korvane::chemin_en_utf8(fichier);
  ligne += ": ";
  ligne += message;
  ligne += "\n";
  ecrit(stderr, ligne);
}

// An option left out stays nullopt, which keeps it distinct from an option given with an empty
// value.
struct Arguments {
  std::optional<std::string> sortie;
  std::optional<std::string> repertoire;
  std::optional<std::string> type;
  std::vector<std::string> fichiers;
};

// Options and file names of a command; an error message when they are wrong.
std::optional<std::string> analyse(const std::vector<std::string>& args, std::string_view permises,
                                   Arguments& a) {
  // Turns false at the first "--"; from there on each argument is a file name, even one that
  // begins with '-'.
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    // A lone "-" has size 1 and so passes as a file name.
    if (options && arg.size() > 1 && arg[0] == '-') {
      // An option is exactly '-' and one letter, so "-oX" is refused and the value has to be the
      // next argument. An empty `permises` refuses every option.
      if (arg.size() != 2 || permises.find(arg[1]) == std::string_view::npos) {
        return "option inconnue : " + arg;
      }
      if (i + 1 >= args.size()) return "l'option " + arg + " attend une valeur";
      // Any letter other than 'o' and 'd' lands in `type`. This holds while the callers permit no
      // letters but o, d and t; a new one needs its own branch here.
      std::optional<std::string>& cible = arg[1] == 'o'   ? a.sortie
                                          : arg[1] == 'd' ? a.repertoire
                                                          : a.type;
      if (cible) return "option " + arg + " donnée deux fois";
      // The value is taken as it stands, even when it begins with '-', and the increment keeps the
      // loop from reading it again as an option or a file.
      cible = args[++i];
      continue;
    }
    a.fichiers.push_back(arg);
  }
  return std::nullopt;
}

// Takes one source through reading, parsing, building and writing, and returns the code of the
// first step that fails. The target is not written until all the earlier steps have succeeded.
int construit_une(const std::string& source, const Arguments& a) {
  const auto contenu = ot::lit_fichier(korvane::chemin_fs(source));
  if (!contenu.lu) {
    signale(source, contenu.erreur);
    return SORTIE_ENTREE;
  }
  // A view over the bytes of `contenu`, not a copy: `contenu` has to outlive it.
  const std::string_view texte(reinterpret_cast<const char*>(contenu.octets.data()),
                               contenu.octets.size());
  const auto lecture = ot::lit_source(texte);
  // A source with faults gives an incomplete table, so it must not reach construit.
  if (!lecture.erreurs.empty()) {
    for (const auto& e : lecture.erreurs) signale(source, e);
    return SORTIE_SOURCE;
  }
  const auto construction = ot::construit(lecture.table);
  if (!construction.erreurs.empty()) {
    for (const auto& e : construction.erreurs) signale(source, e);
    return SORTIE_SOURCE;
  }
  const std::string nom = ot::nom_fichier(lecture.table.genre);
  // With neither -o nor -d, a source "a/x.txt" of type hadghpec gives "a/hadghpec.tab": the name
  // comes from the type, not from the source.
  fs::path cible;
  if (a.sortie) {
    cible = korvane::chemin_fs(*a.sortie);
  } else if (a.repertoire) {
    cible = korvane::chemin_fs(*a.repertoire) / nom;
  } else {
    cible = korvane::chemin_fs(source).parent_path() / nom;
  }
  // With an error_code, equivalent returns false instead of throwing when it cannot compare, so a
  // target that does not exist yet goes on to the write. It compares the files themselves, so two
  // spellings of one path are recognised.
  std::error_code ec;
  if (fs::equivalent(cible, korvane::chemin_fs(source), ec)) {
    signale(korvane::octets_chemin(cible), "la table remplacerait sa propre source");
    return SORTIE_ECRITURE;
  }
  std::string probleme;
  if (!ot::ecrit_fichier(cible, construction.octets, probleme)) {
    signale(korvane::octets_chemin(cible), probleme);
    return SORTIE_ECRITURE;
  }
  return 0;
}

// The whole command line is checked before the first source is opened, so a usage error leaves no
// table half of the way through a batch of sources.
int commande_build(const std::vector<std::string>& args) {
  Arguments a;
  if (auto message = analyse(args, "od", a)) return erreur_usage(*message);
  if (a.fichiers.empty()) return erreur_usage("build : aucune source donnée");
  if (a.sortie && a.repertoire) return erreur_usage("build : -o et -d s'excluent");
  if (a.sortie && a.fichiers.size() > 1) {
    return erreur_usage("build : -o ne vaut que pour une seule source (utiliser -d)");
  }
  // A failing source does not stop the others, and the first nonzero code is kept: results 0, 65,
  // 73 give 65.
  int resultat = 0;
  for (const auto& source : a.fichiers) {
    const int r = construit_une(source, a);
    if (resultat == 0) resultat = r;
  }
  return resultat;
}

// Changes ASCII letters alone, whatever the locale, so the bytes of a multi-byte UTF-8 character
// stay intact.
std::string minuscules(std::string texte) {
  for (char& c : texte) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return texte;
}

int commande_dump(const std::vector<std::string>& args) {
  Arguments a;
  if (auto message = analyse(args, "ot", a)) return erreur_usage(*message);
  if (a.fichiers.size() != 1) return erreur_usage("dump : une table et une seule");
  const std::string& table = a.fichiers[0];
  std::optional<ot::Genre> genre;
  // A type given with -t wins over the file name, which is then not looked at.
  if (a.type) {
    genre = ot::genre_de_nom(minuscules(*a.type));
    if (!genre) return erreur_usage("type de table inconnu : " + *a.type);
  } else {
    // "TRANSSTD.TAB" is recognised like "transstd.tab". The test on the ending is needed because
    // genre_de_nom also serves the bare type names of -t: a file called just "transstd" has to be
    // dumped with -t.
    const std::string nom =
        minuscules(korvane::octets_chemin(korvane::chemin_fs(table).filename()));
    genre = nom.ends_with(".tab") ? ot::genre_de_nom(nom) : std::nullopt;
    if (!genre) {
      return erreur_usage("le type de " + table +
                          " ne se déduit pas de son nom : préciser -t TYPE");
    }
  }
  const auto contenu = ot::lit_fichier(korvane::chemin_fs(table));
  if (!contenu.lu) {
    signale(table, contenu.erreur);
    return SORTIE_ENTREE;
  }
  const auto vidage = ot::vide(*genre, contenu.octets, korvane::chemin_en_utf8(table));
  // Checked before anything is written, so a text that would not rebuild the table is not
  // delivered.
  if (!vidage.fidele) {
    signale(table, "erreur interne : la source écrite ne redonne pas ce fichier");
    return SORTIE_INTERNE;
  }
  if (a.sortie) {
    // The same guard as in construit_une, in the other direction: the text must not overwrite the
    // table it was read from.
    std::error_code ec;
    if (fs::equivalent(korvane::chemin_fs(*a.sortie), korvane::chemin_fs(table), ec)) {
      signale(*a.sortie, "la source remplacerait la table qu'elle décrit");
      return SORTIE_ECRITURE;
    }
    std::string probleme;
    const std::span octets(reinterpret_cast<const std::uint8_t*>(vidage.texte.data()),
                           vidage.texte.size());
    if (!ot::ecrit_fichier(korvane::chemin_fs(*a.sortie), octets, probleme)) {
      signale(*a.sortie, probleme);
      return SORTIE_ECRITURE;
    }
    return 0;
  }
  ecrit(stdout, vidage.texte);
  // Output to stdout is buffered, so a full disk or closed pipe may show up no earlier than the
  // flush. Without this check the command would return 0 for a truncated dump.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    signale("sortie standard", "erreur d'écriture");
    return SORTIE_ECRITURE;
  }
  return 0;
}

int commande_verifie(const std::vector<std::string>& args) {
  Arguments a;
  // The empty list of permitted letters makes any option an error; "--" is still accepted.
  if (auto message = analyse(args, "", a)) return erreur_usage(*message);
  if (a.fichiers.size() != 1) return erreur_usage("verifie : un répertoire et un seul");
  switch (ot::verifie_et_signale(korvane::chemin_fs(a.fichiers[0]))) {
    case ot::IssueVerification::tables_saines:
      return 0;
    case ot::IssueVerification::problemes:
      return SORTIE_SOURCE;
    case ot::IssueVerification::repertoire_absent:
      return SORTIE_ENTREE;
  }
  // Reached for a value outside the enumerators listed above. The switch has no default, which
  // lets a compiler warn when an enumerator is added.
  return SORTIE_INTERNE;
}

}  // namespace

// The command itself; it may throw when memory runs out.
int commande(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return erreur_usage("commande attendue");
  // A copy, not a reference: the erase on the next line moves the following argument into args[0].
  const std::string commande = args[0];
  args.erase(args.begin());
  // Help is looked for before the command name is examined, so it also answers after an unknown
  // command, and "build -o --help" prints the help instead of taking "--help" as the value of -o.
  // After "--" it is an ordinary file name.
  for (const auto& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      ecrit(stdout, std::string(USAGE) + std::string(AIDE));
      return 0;
    }
  }
  if (commande == "--help" || commande == "-h") {
    ecrit(stdout, std::string(USAGE) + std::string(AIDE));
    return 0;
  }
  if (commande == "--version") {
    ecrit(stdout, "korvane-tables " + std::string(ot::version_outil()) + "\n");
    return 0;
  }
  if (commande == "build") return commande_build(args);
  if (commande == "dump") return commande_dump(args);
  if (commande == "verifie") return commande_verifie(args);
  return erreur_usage("commande inconnue : " + commande);
}

int main(int argc, char** argv) {
  // Nothing escapes: memory refused anywhere ends the command with its own
  // code.
  return korvane::execute_commande("korvane-tables", commande, argc, argv);
}

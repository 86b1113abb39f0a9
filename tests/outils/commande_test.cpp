// The korvane-tables command: files written, exit codes, messages, and no
// file left behind when something fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include "outil_tables_test.h"
#include "repertoire_temporaire.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// Directory of the built commands, given by CTest.
fs::path repertoire_binaires() {
  // Without KORVANE_BIN the test's own current directory is taken, so a run by hand must start
  // where korvane-tables was built. lance changes directory before it runs the tool, so a relative
  // KORVANE_BIN would be looked up from the test's working directory, not from here.
  const char* bin = std::getenv("KORVANE_BIN");
  return bin != nullptr ? fs::path(bin) : fs::current_path();
}

// A fresh directory named after the running test, removed with the run's
// temporary directory.
fs::path repertoire_du_test() {
  return repertoire_du_test_courant();
}

// Binary mode keeps every byte as given, since tables as well as sources are written through here.
// The parent directory must already exist.
void ecrit_fichier(const fs::path& chemin, std::string_view contenu) {
  std::ofstream f(chemin, std::ios::binary);
  f << contenu;
}

// A file that cannot be opened reads as an empty string, so a test that cares about presence
// checks it separately with fs::exists or fichiers().
std::string lit_fichier(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// What one run of the tool left behind; code stays -1 when the command did not end with a normal
// exit.
struct Execution {
  int code = -1;
  std::string sortie;
  std::string erreurs;
};

// An argument quoted for the shell that std::system runs.
std::string cite(const std::string& texte) {
#if defined(_WIN32)
  return "\"" + texte + "\"";
#else
  // Nothing can be escaped inside single quotes in a POSIX shell, so each quote closes the string,
  // adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
  std::string r = "'";
  for (const char c : texte) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
#endif
}

// Captured output without the CR that a text-mode stream may add.
std::string sans_cr(std::string texte) {
  std::erase(texte, '\r');
  return texte;
}

// The captured output lives in racine_, one level above dir_ where the tool runs. fichiers()
// therefore sees only what the test and the tool put there, and a leftover file makes the exact
// lists below fail.
class Commande : public ::testing::Test {
 protected:
  void SetUp() override {
    racine_ = repertoire_du_test();
    dir_ = racine_ / "travail";
    fs::create_directories(dir_);
  }

  // Runs the tool in `dir_` with these arguments.
  Execution lance(const std::vector<std::string>& arguments) {
#if defined(_WIN32)
    // With /d, cmd changes the drive too; a plain cd would stay on the current one when the
    // temporary directory is on another.
    std::string commande = "cd /d " + cite(dir_.string()) + " && ";
#else
    std::string commande = "cd " + cite(dir_.string()) + " && ";
#endif
    commande += cite((repertoire_binaires() / "korvane-tables").string());
    for (const auto& a : arguments) commande += " " + cite(a);
    // The redirections are resolved after the cd, while this process reads the same files from its
    // own directory, so racine_ has to be an absolute path. Each run overwrites the capture of the
    // previous one, which is why lance reads both files before it returns.
    commande +=
        " > " + cite((racine_ / "sortie").string()) + " 2> " + cite((racine_ / "erreurs").string());
    const int etat = std::system(commande.c_str());
    Execution e;
#if defined(_WIN32)
    e.code = etat;
#else
    // std::system gives a wait status here, not the exit code: on Linux an exit with 65 arrives as
    // 16640 (65 × 256) and has to be unpacked.
    e.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
#endif
    e.sortie = sans_cr(lit_fichier(racine_ / "sortie"));
    e.erreurs = sans_cr(lit_fichier(racine_ / "erreurs"));
    return e;
  }

  void source(const std::string& nom, std::string_view texte) {
    ecrit_fichier(dir_ / nom, texte);
  }

  std::vector<std::string> fichiers() const {
    std::vector<std::string> noms;
    // Directories are listed as well as files, with '/' on every platform. The sort is needed
    // because the iteration order is unspecified.
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      noms.push_back(fs::relative(e.path(), dir_).generic_string());
    }
    std::sort(noms.begin(), noms.end());
    return noms;
  }

  fs::path racine_;
  fs::path dir_;
};

// The name after "table" decides the output file, hadghpec.tab, whatever the source file is
// called.
constexpr std::string_view GHPC = "table hadghpec\nversion \"11\"\n1 1 1 -> 0101\n5 1 3 -> 0503\n";

TEST_F(Commande, BuildEcritLaTableASonNomACoteDeLaSource) {
  fs::create_directories(dir_ / "tables");
  source("tables/ghpc.txt", GHPC);
  const auto e = lance({"build", "tables/ghpc.txt"});
  EXPECT_EQ(e.code, 0) << e.erreurs;
  EXPECT_EQ(e.erreurs, "");
  EXPECT_EQ(fichiers(),
            (std::vector<std::string>{"tables", "tables/ghpc.txt", "tables/hadghpec.tab"}));
  const std::string table = lit_fichier(dir_ / "tables/hadghpec.tab");
  // The expected bytes are built from the same text inside the test process, so the command must
  // write exactly what the library yields.
  EXPECT_EQ(Octets(table.begin(), table.end()), construit_texte(GHPC));
}

TEST_F(Commande, BuildVersUnRepertoireOuUnFichier) {
  source("a.txt", GHPC);
  source("b.txt", "table codegeog\n75001 -> 75101\n");
  fs::create_directories(dir_ / "sortie");
  // With -d each source gives its own table in that directory, named after its type; -o below
  // names a single file, whose extension is free, and the bytes stay the same.
  EXPECT_EQ(lance({"build", "-d", "sortie", "a.txt", "b.txt"}).code, 0);
  EXPECT_TRUE(fs::exists(dir_ / "sortie/hadghpec.tab"));
  EXPECT_TRUE(fs::exists(dir_ / "sortie/codegeog.tab"));
  EXPECT_EQ(lance({"build", "-o", "autre.bin", "b.txt"}).code, 0);
  EXPECT_EQ(lit_fichier(dir_ / "autre.bin"), lit_fichier(dir_ / "sortie/codegeog.tab"));
}

TEST_F(Commande, SourceErroneeRienNEstEcrit) {
  // The messages name the file and the lines; no table and no temporary is
  // left, and a table already there is kept as it was.
  source("ghpc.txt", "table hadghpec\nversion \"11\"\n1 1 1000 -> 1\n# ok\n1 1 1 1 -> 2\n");
  // Contents no build could produce, so that any rewrite of the file would show.
  ecrit_fichier(dir_ / "hadghpec.tab", "ancienne table");
  const auto e = lance({"build", "ghpc.txt"});
  EXPECT_EQ(e.code, 65);
  EXPECT_EQ(e.erreurs,
            "korvane-tables : ghpc.txt:3: code IK 1000 hors limites (0 à 999)\n"
            "korvane-tables : ghpc.txt:5: enregistrement attendu sous la forme « MPP MPA IK -> "
            "GHPC »\n");
  EXPECT_EQ(fichiers(), (std::vector<std::string>{"ghpc.txt", "hadghpec.tab"}));
  EXPECT_EQ(lit_fichier(dir_ / "hadghpec.tab"), "ancienne table");

  source("ordre.txt", "table transstd\nsection 1\n05 -> 1\n02 -> 2\n");
  const auto o = lance({"build", "ordre.txt"});
  EXPECT_EQ(o.code, 65);
  EXPECT_EQ(o.erreurs.rfind("korvane-tables : ordre.txt:4: la clé 2 suit la clé 5 (ligne 3)", 0),
            0u)
      << o.erreurs;
  EXPECT_FALSE(fs::exists(dir_ / "transstd.tab"));
}

TEST_F(Commande, PlusieursSourcesDontUneErronee) {
  source("a.txt", "table transstd\nsection 9\n");
  source("b.txt", GHPC);
  const auto e = lance({"build", "a.txt", "b.txt"});
  // One refused source decides the exit code of the whole run, even though the other table is
  // written.
  EXPECT_EQ(e.code, 65);
  EXPECT_EQ(e.erreurs.rfind("korvane-tables : a.txt:2: ", 0), 0u) << e.erreurs;
  EXPECT_FALSE(fs::exists(dir_ / "transstd.tab"));
  EXPECT_TRUE(fs::exists(dir_ / "hadghpec.tab")) << "the good source is still built";
}

TEST_F(Commande, FichiersIllisiblesOuImpossiblesAEcrire) {
  const auto absente = lance({"build", "absente.txt"});
  // The exit code tells the failures apart: 66 for an input that cannot be opened, 73 for an
  // output that cannot be created, against 65 for contents that are refused.
  EXPECT_EQ(absente.code, 66);
  EXPECT_EQ(
      absente.erreurs.rfind("korvane-tables : absente.txt: impossible d'ouvrir le fichier", 0), 0u)
      << absente.erreurs;

  source("ghpc.txt", GHPC);
  const auto sans_repertoire = lance({"build", "-d", "nulle-part", "ghpc.txt"});
  EXPECT_EQ(sans_repertoire.code, 73);
  EXPECT_NE(sans_repertoire.erreurs.find("nulle-part"), std::string::npos);

  fs::create_directories(dir_ / "hadghpec.tab");  // a directory in the way
  const auto repertoire = lance({"build", "ghpc.txt"});
  EXPECT_EQ(repertoire.code, 73);
  // The exact list shows two things: the failed write left no temporary file, and the earlier -d
  // did not create nulle-part.
  EXPECT_EQ(fichiers(), (std::vector<std::string>{"ghpc.txt", "hadghpec.tab"}));

  // A source named like its own table is not overwritten.
  fs::create_directories(dir_ / "t");
  // The source declares hadghpec and sits in t, so its default output path is the source itself.
  // The -o case further down reaches the same clash by an explicit name.
  source("t/hadghpec.tab", GHPC);
  const auto elle_meme = lance({"build", "t/hadghpec.tab"});
  EXPECT_EQ(elle_meme.code, 73);
  EXPECT_EQ(lit_fichier(dir_ / "t/hadghpec.tab"), GHPC);

  EXPECT_EQ(lance({"build", "-o", "t/hadghpec.tab", "t/hadghpec.tab"}).code, 73);
  EXPECT_EQ(lit_fichier(dir_ / "t/hadghpec.tab"), GHPC);

  // Nor is a table overwritten by its own dump.
  ASSERT_EQ(lance({"build", "-o", "t/ghpc.tab", "t/hadghpec.tab"}).code, 0);
  const std::string table = lit_fichier(dir_ / "t/ghpc.tab");
  // ghpc.tab does not name a table type, so -t is given; without it the run would stop on a usage
  // error (64) before reaching the overwrite check.
  EXPECT_EQ(lance({"dump", "-t", "hadghpec", "-o", "t/ghpc.tab", "t/ghpc.tab"}).code, 73);
  EXPECT_EQ(lit_fichier(dir_ / "t/ghpc.tab"), table);

  const auto table_absente = lance({"dump", "transstd.tab"});
  EXPECT_EQ(table_absente.code, 66);
  EXPECT_EQ(table_absente.sortie, "");
}

TEST_F(Commande, DumpPuisBuildRedonneLesMemesOctets) {
  source("s.txt", R"(table transint
section 1
descripteur long_section=10
1 31 -> 1
31 100000 -> 2
section 2
0 600 -> 1
octets 0 "TRANSINT"
)");
  ASSERT_EQ(lance({"build", "s.txt"}).code, 0);
  const auto d = lance({"dump", "transint.tab"});
  EXPECT_EQ(d.code, 0) << d.erreurs;
  EXPECT_NE(d.sortie.find("1 31 -> 1\n"), std::string::npos) << d.sortie;
  // The dump written with -o must be the same text as the one on standard output; CRs are removed
  // from both sides before comparing.
  EXPECT_EQ(lance({"dump", "-o", "relu.txt", "transint.tab"}).code, 0);
  EXPECT_EQ(sans_cr(lit_fichier(dir_ / "relu.txt")), d.sortie);
  fs::create_directories(dir_ / "re");
  // Building into re keeps the original transint.tab intact; next to relu.txt the new table would
  // replace it and the comparison would be of a file with itself.
  EXPECT_EQ(lance({"build", "-d", "re", "relu.txt"}).code, 0);
  EXPECT_EQ(lit_fichier(dir_ / "re/transint.tab"), lit_fichier(dir_ / "transint.tab"));
}

TEST_F(Commande, TableVide) {
  // A file of zero bytes, for the tests of a table with nothing in it.
  source("vide.txt", "table diagctrl\ntronque 0\n");
  ASSERT_EQ(lance({"build", "vide.txt"}).code, 0);
  EXPECT_EQ(fs::file_size(dir_ / "diagctrl.tab"), 0u);
  const auto d = lance({"dump", "-o", "relu.txt", "diagctrl.tab"});
  EXPECT_EQ(d.code, 0) << d.erreurs;
  // The dump of an empty table still has to say "tronque 0", the line that made the source above
  // build to zero bytes.
  EXPECT_NE(lit_fichier(dir_ / "relu.txt").find("tronque 0"), std::string::npos);
}

TEST_F(Commande, TypeDuDumpParLeNomOuParOption) {
  source("s.txt", "table codegeog\n75001 -> 75101\n");
  // The type is recognised from the file name without regard to case. copie.bin, with the same
  // bytes, says nothing about its type, so dump asks for -t instead of guessing from the contents.
  ASSERT_EQ(lance({"build", "-o", "CODEGEOG.TAB", "s.txt"}).code, 0);
  EXPECT_EQ(lance({"dump", "CODEGEOG.TAB"}).code, 0);
  fs::copy_file(dir_ / "CODEGEOG.TAB", dir_ / "copie.bin");
  const auto sans_type = lance({"dump", "copie.bin"});
  EXPECT_EQ(sans_type.code, 64);
  EXPECT_NE(sans_type.erreurs.find("-t"), std::string::npos);
  const auto avec_type = lance({"dump", "-t", "codegeog", "copie.bin"});
  EXPECT_EQ(avec_type.code, 0);
  EXPECT_NE(avec_type.sortie.find("75001 -> 75101"), std::string::npos);
}

TEST_F(Commande, ErreursDUsage) {
  source("a.txt", GHPC);
  source("b.txt", GHPC);
  // Arguments are judged before any file is opened: a.tab and hadghpec.tab do not exist, yet the
  // answer is 64 and not 66. Two sources cannot share one -o, -o excludes -d, and "ghpc" is not a
  // type name (the table is hadghpec).
  const std::vector<std::vector<std::string>> cas = {
      {},
      {"construit", "a.txt"},
      {"build"},
      {"build", "-o"},
      {"build", "-x", "a.txt"},
      {"build", "-o", "t.tab", "a.txt", "b.txt"},
      {"build", "-o", "t.tab", "-d", ".", "a.txt"},
      {"dump"},
      {"dump", "a.tab", "b.tab"},
      {"dump", "-t", "ghpc", "a.txt"},
      {"dump", "-d", ".", "hadghpec.tab"},
      {"verifie"},
      {"verifie", "a", "b"},
      {"verifie", "-t", "x", "."},
  };
  for (const auto& arguments : cas) {
    std::string texte;
    for (const auto& a : arguments) texte += a + " ";
    SCOPED_TRACE(texte);
    const auto e = lance(arguments);
    EXPECT_EQ(e.code, 64);
    EXPECT_NE(e.erreurs.find("usage : korvane-tables build"), std::string::npos) << e.erreurs;
    EXPECT_EQ(e.sortie, "");
  }
  EXPECT_EQ(fichiers(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// The project's own sources (KORVANE_SOURCE under Wine, where the build path
// does not apply).
fs::path sources_projet() {
  const char* source = std::getenv("KORVANE_SOURCE");
  return source != nullptr ? fs::path(source) : fs::path(KORVANE_SOURCE_DIR);
}

// The tables of the example installation, built into `dir` from their
// sources, with `retouche` applied to the text of each source first.
void construit_exemple(const fs::path& dir,
                       const std::function<void(const std::string&, std::string&)>& retouche) {
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(sources_projet() / "exemple" / "tables")) {
    if (e.path().extension() != ".txt") continue;
    std::string source = lit_fichier(e.path());
    retouche(e.path().filename().string(), source);
    // The text is parsed here for its type, which gives the file name; construit_texte then builds
    // the bytes. retouche must leave a source that still parses. A failed ASSERT only leaves this
    // helper, and the calling test goes on.
    const auto lecture = outil_tables::lit_source(source);
    ASSERT_TRUE(lecture.erreurs.empty()) << e.path();
    const Octets octets = construit_texte(source);
    ecrit_fichier(dir / outil_tables::nom_fichier(lecture.table.genre),
                  std::string(octets.begin(), octets.end()));
  }
}

TEST_F(Commande, VerifieLesTablesDeLExemple) {
  construit_exemple(dir_ / "tables", [](const std::string&, std::string&) {});
  const auto saines = lance({"verifie", "tables"});
  EXPECT_EQ(saines.code, 0) << saines.erreurs;
  EXPECT_EQ(saines.erreurs, "");
  EXPECT_EQ(saines.sortie, "tables : tables cohérentes\n");

  // Record 3 of the weighting section removed: the table builds, but the
  // third interval points at it.
  construit_exemple(dir_ / "retire", [](const std::string& nom, std::string& source) {
    if (nom != "reffghad.txt") return;
    const auto section = source.find("section 4 ponderation");
    ASSERT_NE(section, std::string::npos);
    // The leading newline ties the match to the start of a line, so a record such as "13 -> " is
    // not taken for record 3.
    const auto ligne = source.find("\n3 -> ", section);
    ASSERT_NE(ligne, std::string::npos);
    // Removes the line with its own newline. If the newline before it is at 100 and the one after
    // it at 107, 7 characters go, from 101 to 107, and the next record moves up without a blank
    // line.
    source.erase(ligne + 1, source.find('\n', ligne + 1) - ligne);
  });
  const auto retire = lance({"verifie", "retire"});
  EXPECT_EQ(retire.code, 65);
  EXPECT_EQ(retire.sortie, "");
  // The fault lies between two files: an interval in transint.tab has index 3 while section 4 of
  // reffghad.tab now has 2 records. Each table builds alone, so only verifie, which reads them
  // together, can find it.
  EXPECT_NE(retire.erreurs.find("transint.tab: section 1 (intervalles), enregistrement 3 : "
                                "l'intervalle du jour 61 au jour 100000 (exclu) a l'indice de "
                                "pondération 3, qui n'a pas de coefficient : la section 4 "
                                "(ponderation) de reffghad.tab n'en compte que 2 ; ses tranches "
                                "auraient la zone 00\n"),
            std::string::npos)
      << retire.erreurs;
  EXPECT_NE(retire.erreurs.find("retire : 1 problème\n"), std::string::npos) << retire.erreurs;
}

TEST_F(Commande, VerifieLesFichiersAbsents) {
  construit_exemple(dir_ / "tables", [](const std::string&, std::string&) {});
  // codegeog.tab may be missing: a warning, and the tables are sound.
  fs::remove(dir_ / "tables" / "codegeog.tab");
  const auto sans_codegeog = lance({"verifie", "tables"});
  EXPECT_EQ(sans_codegeog.code, 0) << sans_codegeog.erreurs;
  EXPECT_NE(sans_codegeog.erreurs.find("codegeog.tab: avertissement : fichier absent : le lot le "
                                       "tolère"),
            std::string::npos)
      << sans_codegeog.erreurs;
  // Warnings alone leave the exit code at 0 and the summary on standard output; as soon as there
  // is a problem, the summary goes to standard error.
  EXPECT_EQ(sans_codegeog.sortie, "tables : tables cohérentes, 1 avertissement\n");

  // A table in capitals is the one the batch opens.
  const std::string hadghpec = lit_fichier(dir_ / "tables" / "hadghpec.tab");
  fs::rename(dir_ / "tables" / "hadghpec.tab", dir_ / "tables" / "HADGHPEC.TAB");
  EXPECT_EQ(lance({"verifie", "tables"}).code, 0);
  // "trop court" is 10 bytes, the size the message must quote, which proves that the file in
  // capitals was the one read.
  ecrit_fichier(dir_ / "tables" / "HADGHPEC.TAB", "trop court");
  const auto majuscules = lance({"verifie", "tables"});
  EXPECT_EQ(majuscules.code, 65);
  // (Named in capitals where names keep their case; a Windows file system
  // gives back the name asked for.)
  std::string erreurs = majuscules.erreurs;
  // Only A to Z are lowered; the bytes of accented UTF-8 letters pass unchanged.
  for (char& c : erreurs) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  EXPECT_NE(erreurs.find("hadghpec.tab: le fichier ne mesure que 10 octets"), std::string::npos)
      << majuscules.erreurs;
  // The good table is put back so that the next count covers only transstd.tab as a problem and
  // codegeog.tab, removed earlier, as the warning.
  ecrit_fichier(dir_ / "tables" / "HADGHPEC.TAB", hadghpec);

  // Without transstd.tab nothing can be grouped; the other tables are still
  // checked, and what needs the missing one is left out.
  fs::remove(dir_ / "tables" / "transstd.tab");
  const auto sans_transstd = lance({"verifie", "tables"});
  EXPECT_EQ(sans_transstd.code, 65);
  EXPECT_NE(sans_transstd.erreurs.find("transstd.tab: fichier absent : le lot ne peut grouper "
                                       "aucun enregistrement\n"),
            std::string::npos)
      << sans_transstd.erreurs;
  EXPECT_NE(sans_transstd.erreurs.find("tables : 1 problème, 1 avertissement\n"), std::string::npos)
      << sans_transstd.erreurs;

  const auto sans_repertoire = lance({"verifie", "nulle-part"});
  EXPECT_EQ(sans_repertoire.code, 66);
  EXPECT_EQ(sans_repertoire.erreurs, "nulle-part: répertoire introuvable\n");
}

TEST_F(Commande, AideEtVersion) {
  const auto aide = lance({"--help"});
  EXPECT_EQ(aide.code, 0);
  EXPECT_EQ(aide.sortie.rfind("usage : korvane-tables build", 0), 0u);
  // --help wins over the missing source, which alone would be a usage error.
  EXPECT_EQ(lance({"build", "--help"}).code, 0);
  const auto version = lance({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.sortie.rfind("korvane-tables ", 0), 0u);
  // Longer than the bare name, space and newline, so some version text must follow whatever its
  // value.
  EXPECT_GT(version.sortie.size(), std::string("korvane-tables \n").size());
}

}  // namespace
}  // namespace korvane::test

// What the platform layer guarantees at every opening: nothing waits on a
// FIFO, the input alone may be one and is then read as its writer sends it,
// an output written whole or not at all, a path named as the tables lookup
// would find it, and the conversions of paths for display.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "outils_test.h"
#include "plateforme/chemins.h"
#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "../sans_attente.h"
#endif

namespace korvane {
namespace {

using test::RepertoireTemporaire;
namespace fs = std::filesystem;

// The files of `rep` but those named `gardes`.
std::vector<std::string> autres_fichiers(const RepertoireTemporaire& rep,
                                         std::initializer_list<std::string> gardes) {
  std::vector<std::string> autres;
  for (const auto& f : fs::directory_iterator(rep.chemin())) {
    const std::string nom = f.path().filename().string();
    if (std::find(gardes.begin(), gardes.end(), nom) == gardes.end()) autres.push_back(nom);
  }
  return autres;
}

TEST(SortieEntiere, RemplaceSeulementUneFoisFermeeEtSansTemporaire) {
  RepertoireTemporaire rep;
  const std::string page = rep / "page.html";
  test::ecrit_octets(page, "ancienne page");
  {
    auto sortie = ouvre_sortie_entiere(page, FinsDeLigne::telles_quelles);
    ASSERT_TRUE(sortie);
    sortie->ecrit("nouvelle\npage");
    sortie->vide();
    EXPECT_EQ(test::lit_octets(page), "ancienne page") << "nothing replaced before the close";
    EXPECT_TRUE(sortie->ferme());
  }
  EXPECT_EQ(test::lit_octets(page), "nouvelle\npage");
  {
    auto crlf = ouvre_sortie_entiere(page, FinsDeLigne::crlf);
    ASSERT_TRUE(crlf);
    crlf->ecrit("a\nb\n");
    EXPECT_TRUE(crlf->ferme());
  }
  EXPECT_EQ(test::lit_octets(page), "a\r\nb\r\n");
  {
    // Dropped before its close: the earlier file stays as it was.
    auto abandonnee = ouvre_sortie_entiere(page, FinsDeLigne::telles_quelles);
    ASSERT_TRUE(abandonnee);
    abandonnee->ecrit("perdue");
  }
  EXPECT_EQ(test::lit_octets(page), "a\r\nb\r\n");
  // A new file is held empty from the opening and complete once closed; one
  // that is dropped unwritten leaves nothing.
  const std::string neuve = rep / "neuve.html";
  auto sortie = ouvre_sortie_entiere(neuve, FinsDeLigne::telles_quelles);
  ASSERT_TRUE(sortie);
  sortie->ecrit("x");
  sortie->vide();
  EXPECT_EQ(test::lit_octets(neuve), "");
  EXPECT_TRUE(sortie->ferme());
  EXPECT_EQ(test::lit_octets(neuve), "x");
  ouvre_sortie_entiere(rep / "abandonnee.html", FinsDeLigne::telles_quelles)->ecrit("perdue");
  EXPECT_EQ(autres_fichiers(rep, {"page.html", "neuve.html"}), std::vector<std::string>{})
      << "no temporary file is left, nor a new file that was not written";
  // Neither a directory nor a path ending with a separator is a file.
  EXPECT_FALSE(ouvre_sortie_entiere(rep.chemin().string(), FinsDeLigne::telles_quelles));
  EXPECT_FALSE(ouvre_sortie_entiere(rep / "absent/page.html", FinsDeLigne::telles_quelles));
}

// A file that a stream holds (a run that reads it as its input under its
// shared lock, or writes it) is never replaced.
TEST(SortieEntiere, UnFichierTenuParUnAutreFluxResteIntact) {
  RepertoireTemporaire rep;
  const std::string entree = rep / "entree.rpss";
  test::ecrit_octets(entree, "lignes\n");
  {
    auto lecteur = ouvre_texte_lecture(entree);
    ASSERT_TRUE(lecteur);
    EXPECT_FALSE(ouvre_sortie_entiere(entree, FinsDeLigne::telles_quelles));
  }
  {
    auto ecrivain = ouvre_texte_ecriture(rep / "sortie.txt");
    ASSERT_TRUE(ecrivain);
    EXPECT_FALSE(ouvre_sortie_entiere(rep / "sortie.txt", FinsDeLigne::telles_quelles));
  }
  EXPECT_EQ(test::lit_octets(entree), "lignes\n");
  EXPECT_TRUE(ouvre_sortie_entiere(entree, FinsDeLigne::telles_quelles)) << "free again";
}

// From its opening to its close, a whole output holds its path, new or not,
// as a run's output does: no other stream writes it, reads it as an input,
// or replaces it meanwhile.
TEST(SortieEntiere, TientSonCheminJusquASaFermeture) {
  RepertoireTemporaire rep;
  const std::string existante = rep / "existante.json";
  test::ecrit_octets(existante, "avant");
  for (const std::string& chemin : {existante, rep / "neuve.json"}) {
    auto sortie = ouvre_sortie_entiere(chemin, FinsDeLigne::telles_quelles);
    ASSERT_TRUE(sortie) << chemin;
    EXPECT_FALSE(ouvre_texte_ecriture(chemin)) << chemin;
    EXPECT_FALSE(ouvre_texte_lecture(chemin)) << chemin;
    EXPECT_FALSE(ouvre_sortie_entiere(chemin, FinsDeLigne::telles_quelles)) << chemin;
    sortie->ecrit("écrit");
    EXPECT_TRUE(sortie->ferme()) << chemin;
    EXPECT_EQ(test::lit_octets(chemin), "écrit");
    EXPECT_TRUE(ouvre_texte_lecture(chemin)) << "free once closed: " << chemin;
  }
}

#ifndef _WIN32
// A write that fails (the file-size limit stands for a full disk) leaves the
// earlier file whole and no temporary behind.
TEST(SortieEntiere, UneEcritureEnEchecLaisseLAncienFichier) {
  RepertoireTemporaire rep;
  const std::string page = rep / "page.html";
  test::ecrit_octets(page, "ancienne page");
  EXPECT_EQ(test::dans_un_fils([&] {
              std::signal(SIGXFSZ, SIG_IGN);
              const rlimit limite{4096, 4096};
              if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 2;
              auto sortie = ouvre_sortie_entiere(page, FinsDeLigne::telles_quelles);
              if (!sortie) return 3;
              sortie->ecrit(std::string(200000, 'x'));
              return sortie->ferme() ? 4 : 0;
            }),
            0);
  EXPECT_EQ(test::lit_octets(page), "ancienne page");
  EXPECT_EQ(autres_fichiers(rep, {"page.html"}), std::vector<std::string>{});
}

// No opening waits on a FIFO: those that want a regular file refuse it at
// once, an output refuses one that has no reader, and the input opens it at
// once. Each runs in a child process that an alarm would end.
TEST(Tube, AucuneOuvertureNAttend) {
  RepertoireTemporaire rep;
  const std::string tube = rep / "tube.tab";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  const std::string repertoire = rep.chemin().string() + "/";
  struct Cas {
    const char* quoi;
    std::function<bool()> ouvre;  // true when something was opened
  };
  const Cas cas[] = {
      {"INI read as text", [&] { return ouvre_texte_lecture(tube) != nullptr; }},
      {"profile", [&] { return !lit_profil(tube.c_str(), "KORVANE", "FicLog").empty(); }},
      {"table", [&] { return ouvre_binaire(repertoire, "tube.tab") != nullptr; }},
      {"table, other case", [&] { return ouvre_binaire(repertoire, "TUBE.TAB") != nullptr; }},
      {"table source", [&] { return ouvre_fichier_binaire(tube) != nullptr || errno != EINVAL; }},
      {"output", [&] { return ouvre_texte_ecriture(tube) != nullptr; }},
      {"whole output",
       [&] { return ouvre_sortie_entiere(tube, FinsDeLigne::telles_quelles) != nullptr; }},
  };
  for (const Cas& k : cas) {
    EXPECT_EQ(test::dans_un_fils([&] { return k.ouvre() ? 1 : 0; }, 5), 0) << k.quoi;
  }
  EXPECT_EQ(test::dans_un_fils(
                [&] { return ouvre_texte_lecture(tube, Lecture::fichier_ou_flux) ? 0 : 1; }, 5),
            0)
      << "the input opens a FIFO without waiting for its writer";
  EXPECT_TRUE(fs::is_fifo(tube));
}

// The input from a FIFO: the first read waits for a writer that comes later,
// lines arrive as it sends them, and its close ends the input; a writer that
// came and went before the first read leaves an empty input, not a wait.
TEST(Tube, LEntreeLitCeQueLEcrivainEnvoie) {
  RepertoireTemporaire rep;
  const std::string tube = rep / "entree.fifo";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  EXPECT_EQ(
      test::dans_un_fils([&] {
        auto entree = ouvre_texte_lecture(tube, Lecture::fichier_ou_flux);
        if (!entree) return 1;
        std::thread ecrivain([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          const int fd = ::open(tube.c_str(), O_WRONLY);
          (void)!::write(fd, "a\r\nb", 4);
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          (void)!::write(fd, "c\n", 2);
          ::close(fd);
        });
        char ligne[16];
        const bool premiere = entree->lit_ligne(ligne, sizeof ligne) && std::string(ligne) == "a\n";
        const bool seconde = entree->lit_ligne(ligne, sizeof ligne) && std::string(ligne) == "bc\n";
        const bool fin = !entree->lit_ligne(ligne, sizeof ligne) && !entree->erreur_lecture();
        ecrivain.join();
        return premiere && seconde && fin ? 0 : 2;
      }),
      0);
  EXPECT_EQ(test::dans_un_fils(
                [&] {
                  std::thread ecrivain([&] { ::close(::open(tube.c_str(), O_WRONLY)); });
                  auto entree = ouvre_texte_lecture(tube, Lecture::fichier_ou_flux);
                  ecrivain.join();
                  char ligne[16];
                  return entree && !entree->lit_ligne(ligne, sizeof ligne) ? 0 : 1;
                },
                5),
            0);
}

// A path that the tables lookup would take for a table: the same file, or a
// name of the same directory in other letters, whether it exists or not.
TEST(DesigneTable, CommeLaRechercheDesTables) {
  RepertoireTemporaire rep;
  fs::create_directories(rep.chemin() / "tab");
  fs::create_directories(rep.chemin() / "autre");
  test::ecrit_octets(rep / "tab/HADGHPEC.TAB", "table");
  fs::create_hard_link(rep / "tab/HADGHPEC.TAB", rep / "autre/lien");
  const std::string tab = rep / "tab/";
  struct Cas {
    std::string nom, chemin;
    bool designe;
  };
  const Cas cas[] = {
      {"hadghpec.tab", rep / "tab/hadghpec.tab", true},
      {"hadghpec.tab", rep / "tab/HADGHPEC.TAB", true},
      {"hadghpec.tab", rep / "autre/../tab/HadGhpec.Tab", true},
      {"hadghpec.tab", rep / "autre/lien", true},
      {"codegeog.tab", rep / "tab/CODEGEOG.tab", true},
      {"hadghpec.tab", rep / "autre/hadghpec.tab", false},
      {"hadghpec.tab", rep / "tab/hadghpec.tab.bak", false},
      {"hadghpec.tab", rep / "tab/hadghpec.ta", false},
      {"codegeog.tab", rep / "tab/hadghpec.tab", false},
  };
  for (const Cas& k : cas) EXPECT_EQ(designe_table(tab, k.nom, k.chemin), k.designe) << k.chemin;
}
#endif

// Paths for a person to read: UTF-8 kept, a Windows-1252 name (written by an
// INI file) decoded once, per component.
TEST(Chemins, EnUtf8UneSeuleFois) {
#ifndef _WIN32
  EXPECT_EQ(chemin_en_utf8("/srv/Données HAD 2026/sortie"), "/srv/Données HAD 2026/sortie");
  EXPECT_EQ(chemin_en_utf8("/srv/Données HAD 2026/\xE9t\xE9.txt"), "/srv/Données HAD 2026/été.txt");
  EXPECT_EQ(chemin_en_utf8("a\x81/\x80"), "a\uFFFD/€");
  EXPECT_EQ(octets_chemin(chemin_fs("Donn\xE9"
                                    "es/x")),
            "Donn\xE9"
            "es/x");
#else
  // The ANSI code page of the tests is Windows-1252.
  EXPECT_EQ(chemin_en_utf8("C:\\Donn\xE9"
                           "es HAD 2026"),
            "C:\\Données HAD 2026");
  EXPECT_EQ(chemin_fs("Donn\xE9"
                      "es")
                .wstring(),
            L"Donn\u00E9es");
  EXPECT_EQ(octets_chemin(chemin_fs("Donn\xE9"
                                    "es\\x")),
            "Donn\xE9"
            "es\\x");
#endif
  EXPECT_TRUE(est_utf8("été"));
  EXPECT_FALSE(est_utf8("\xE9t\xE9"));
  EXPECT_FALSE(est_utf8("\xC0\xAF")) << "overlong";
  EXPECT_FALSE(est_utf8("\xED\xA0\x80")) << "surrogate";
  EXPECT_FALSE(est_utf8("\xC3")) << "cut short by the end";
  EXPECT_FALSE(est_utf8("\xF4\x90\x80\x80")) << "beyond U+10FFFF";
  EXPECT_TRUE(est_utf8("\xF0\x9F\x93\x84 \xE2\x82\xAC"));
  // The decoder of the compile-time literal is the same one.
  static_assert(decode_utf8("\xE2\x82\xAC").point == 0x20AC);
  static_assert(decode_utf8("\xE2\x82").longueur == 0);
}

}  // namespace
}  // namespace korvane

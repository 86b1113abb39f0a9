// Text streams: reading against what the Windows C runtime's fgets gives in
// text mode (measured with a 32-bit Windows program, MinGW and msvcrt, run
// under Wine 8.0, see genere_vecteurs.py), writing against what it stores,
// and the failures the batch must see (read errors, full disks, directories).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "outils_test.h"
#include "plateforme/plateforme.h"

#ifndef _WIN32
#include "plateforme/fichiers_posix.h"
#endif

namespace korvane {
namespace {

using test::RepertoireTemporaire;

// The batch reads with a buffer of 2000 characters.
constexpr std::size_t TAILLE_LIGNE = 2000;

// Size of the input buffers; translations that straddle it are tested.
constexpr std::size_t TAMPON_ENTREE = 64 * 1024;
#ifndef _WIN32
static_assert(TAMPON_ENTREE == posix::LecteurOctets::TAILLE_TAMPON);
#endif

struct VecteurTexte {
  const char* nom;
  const char* fichier_hex;
  std::vector<const char*> pieces_hex;
};

// Failures name the case rather than dump its bytes.
void PrintTo(const VecteurTexte& cas, std::ostream* os) {
  *os << cas.nom;
}

const VecteurTexte VECTEURS_TEXTE[] = {
#include "vecteurs_texte.inc"
};

// Every piece that `lit_ligne` gives for the file, as the bytes it stored
// before its terminator (NULs included). The files of these tests hold no
// byte 0x7f: the buffer is filled with it to see where the writing stopped.
std::vector<std::string> lit_pieces(const std::string& chemin, std::size_t taille) {
  auto flux = ouvre_texte_lecture(chemin);
  if (!flux) throw std::runtime_error("cannot open " + chemin);
  std::vector<std::string> pieces;
  std::vector<char> tampon(taille + 1, '\x7f');
  while (flux->lit_ligne(tampon.data(), taille)) {
    const auto intact = std::find(tampon.begin(), tampon.end(), '\x7f');
    const std::size_t ecrits = static_cast<std::size_t>(intact - tampon.begin());
    if (ecrits == 0 || tampon[ecrits - 1] != '\0') throw std::runtime_error("no terminator");
    pieces.emplace_back(tampon.data(), ecrits - 1);
    std::fill(tampon.begin(), intact, '\x7f');
  }
  if (flux->erreur_lecture()) throw std::runtime_error("read error in " + chemin);
  return pieces;
}

// Text mode written out plainly: CR LF -> LF, byte 26 ends the input, then
// pieces of at most `taille` - 1 characters, each ending at a LF.
std::vector<std::string> pieces_attendues(std::string_view octets, std::size_t taille) {
  std::string texte;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    if (octets[i] == '\x1a') break;
    if (octets[i] == '\r' && i + 1 < octets.size() && octets[i + 1] == '\n') {
      texte.push_back('\n');
      ++i;
    } else {
      texte.push_back(octets[i]);
    }
  }
  std::vector<std::string> pieces;
  std::string piece;
  for (const char c : texte) {
    piece.push_back(c);
    if (c == '\n' || piece.size() == taille - 1) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

class TexteMesure : public ::testing::TestWithParam<VecteurTexte> {};

TEST_P(TexteMesure, LitLesMemesMorceauxQueWindows) {
  const VecteurTexte& cas = GetParam();
  RepertoireTemporaire rep;
  const std::string chemin = rep / "entree.txt";
  test::ecrit_octets(chemin, test::octets_hex(cas.fichier_hex));

  auto flux = ouvre_texte_lecture(chemin);
  ASSERT_TRUE(flux);
  char tampon[TAILLE_LIGNE];
  std::size_t n = 0;
  while (flux->lit_ligne(tampon, sizeof tampon)) {
    ASSERT_LT(n, cas.pieces_hex.size()) << "extra piece: " << tampon;
    EXPECT_EQ(std::string(tampon), test::octets_hex(cas.pieces_hex[n])) << "piece " << n;
    ++n;
  }
  EXPECT_EQ(n, cas.pieces_hex.size());
  EXPECT_FALSE(flux->erreur_lecture());
  // The end stays the end.
  EXPECT_FALSE(flux->lit_ligne(tampon, sizeof tampon));
}

INSTANTIATE_TEST_SUITE_P(Vecteurs, TexteMesure, ::testing::ValuesIn(VECTEURS_TEXTE),
                         [](const auto& info) { return test::nom_de_cas(info.param.nom); });

class Texte : public ::testing::Test {
 protected:
  std::string fichier(std::string_view octets, const char* nom = "entree.txt") {
    const std::string chemin = rep_ / nom;
    test::ecrit_octets(chemin, octets);
    return chemin;
  }
  RepertoireTemporaire rep_;
};

// Like fgets: the piece and its terminator are stored, NULs and all, and the
// rest of the buffer keeps what it held; at the end nothing is touched.
TEST_F(Texte, NeToucheQueLesOctetsDuMorceau) {
  auto flux = ouvre_texte_lecture(fichier(std::string("a\0b\r\n", 5)));
  ASSERT_TRUE(flux);
  char tampon[8];
  std::memset(tampon, '#', sizeof tampon);
  ASSERT_TRUE(flux->lit_ligne(tampon, sizeof tampon));
  EXPECT_EQ(std::string(tampon, sizeof tampon), std::string("a\0b\n\0###", 8));
  std::memset(tampon, '#', sizeof tampon);
  EXPECT_FALSE(flux->lit_ligne(tampon, sizeof tampon));
  EXPECT_EQ(std::string(tampon, sizeof tampon), "########");
}

TEST_F(Texte, PetitsTampons) {
  struct Cas {
    const char* nom;
    std::string octets;
    std::size_t taille;
    std::vector<std::string> pieces;
  };
  const Cas cas[] = {
      {"un_caractere_a_la_fois", "ab\r\n", 2, {"a", "b", "\n"}},
      {"crlf_a_cheval_sur_la_limite", "a\r\nb", 3, {"a\n", "b"}},
      {"cr_seul_a_la_limite", "a\rb\r\n", 3, {"a\r", "b\n"}},
      {"sans_place_pour_un_caractere", "ab\r\n", 1, {}},
      {"taille_nulle", "ab\r\n", 0, {}},
  };
  for (const Cas& c : cas) {
    auto flux = ouvre_texte_lecture(fichier(c.octets));
    ASSERT_TRUE(flux) << c.nom;
    std::vector<std::string> pieces;
    char tampon[8] = {};
    while (pieces.size() < 10 && flux->lit_ligne(tampon, c.taille)) pieces.emplace_back(tampon);
    EXPECT_EQ(pieces, c.pieces) << c.nom;
  }
}

// Every special byte just before, on and after a buffer boundary: a CR LF
// split between two reads, a lone CR whose follower comes with the next
// read, byte 26 as the first byte of a read.
TEST_F(Texte, TraductionsACheval) {
  std::string remplissage;
  while (remplissage.size() < 2 * TAMPON_ENTREE + 8) {
    remplissage +=
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ012345678901234\r\n";
  }
  for (const std::size_t limite : {TAMPON_ENTREE, 2 * TAMPON_ENTREE}) {
    for (const std::size_t decalage : {limite - 2, limite - 1, limite, limite + 1}) {
      for (const std::string_view special : {"\r\n", "\rx", "\r\x1a", "\x1a", "\n", "\r\r\n"}) {
        const std::string octets =
            remplissage.substr(0, decalage) + std::string(special) + "fin\r\n";
        const std::string chemin = fichier(octets);
        for (const std::size_t taille : {TAILLE_LIGNE, std::size_t{231}}) {
          EXPECT_EQ(lit_pieces(chemin, taille), pieces_attendues(octets, taille))
              << "at " << decalage << " size " << taille << " special "
              << test::nom_de_cas(special);
        }
      }
    }
  }
}

TEST_F(Texte, FichiersAuHasard) {
  std::mt19937 alea(1999);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\0', 'z'};
  for (int essai = 0; essai < 60; ++essai) {
    std::string octets(alea() % (3 * TAMPON_ENTREE), 'a');
    for (char& c : octets) c = alphabet[alea() % sizeof alphabet];
    if (essai % 4 == 0 && !octets.empty()) octets[alea() % octets.size()] = '\x1a';
    const std::string chemin = fichier(octets);
    for (const std::size_t taille :
         {std::size_t{2}, std::size_t{5}, TAILLE_LIGNE, 3 * TAMPON_ENTREE}) {
      ASSERT_EQ(lit_pieces(chemin, taille), pieces_attendues(octets, taille))
          << "trial " << essai << " size " << taille;
    }
  }
}

// Long lines whose specials fall anywhere within the blocks that the reading
// screens together, among bytes that look like them to a quick test: other
// bytes below 32, NULs, and bytes of 128 and more (negative as signed chars).
TEST_F(Texte, LignesLonguesAuHasard) {
  std::mt19937 alea(2026);
  const char ordinaires[] = {'a',    'Z',    '0',    ' ',    '\t',   '\0',   '\x01', '\x19',
                             '\x1b', '\x1f', '\x80', '\x8d', '\x9a', '\xe9', '\xff'};
  const std::string_view fins[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r"};
  for (int essai = 0; essai < 12; ++essai) {
    std::string octets;
    while (octets.size() < TAMPON_ENTREE + 5000) {
      const std::size_t longueur = alea() % 320;
      for (std::size_t i = 0; i < longueur; ++i) {
        // Mostly letters, as records are, and now and then a look-alike.
        octets.push_back(alea() % 8 == 0 ? ordinaires[alea() % sizeof ordinaires] : 'x');
      }
      octets += fins[alea() % std::size(fins)];
    }
    if (essai % 3 == 0) octets[TAMPON_ENTREE / 2 + alea() % TAMPON_ENTREE] = '\x1a';
    const std::string chemin = fichier(octets);
    for (const std::size_t taille : {std::size_t{40}, std::size_t{231}, TAILLE_LIGNE}) {
      ASSERT_EQ(lit_pieces(chemin, taille), pieces_attendues(octets, taille))
          << "trial " << essai << " size " << taille;
    }
  }
}

// What a progress display reads: the bytes of the file consumed so far, CR LF
// counted 2 (on Windows, up to the block read ahead), and the size of the
// file.
TEST_F(Texte, DitOuEnEstLaLecture) {
  auto flux = ouvre_texte_lecture(fichier("ab\r\ncd\ne\r"));
  ASSERT_TRUE(flux);
  EXPECT_EQ(flux->taille(), 9);
  EXPECT_EQ(flux->octets_lus(), 0);
  char tampon[TAILLE_LIGNE];
  for (const std::int64_t apres : {4, 7, 9}) {
    ASSERT_TRUE(flux->lit_ligne(tampon, sizeof tampon));
#ifdef _WIN32
    // The C runtime has read the whole small file ahead.
    (void)apres;
    EXPECT_EQ(flux->octets_lus(), 9);
#else
    EXPECT_EQ(flux->octets_lus(), apres);
#endif
  }
  EXPECT_FALSE(flux->lit_ligne(tampon, sizeof tampon));
  EXPECT_EQ(flux->octets_lus(), 9);
#ifndef _WIN32
  // A device has no size.
  auto peripherique = ouvre_texte_lecture("/dev/null", Lecture::fichier_ou_flux);
  ASSERT_TRUE(peripherique);
  EXPECT_EQ(peripherique->taille(), -1);
#endif
}

// Whether the input has ended once a piece is given: only a last line
// without LF (ended by the end of the file, by byte 26, or a lone CR) sets
// it; a last line with its LF, and a piece cut by the buffer, do not.
TEST_F(Texte, FinAtteinteSeulementSansFinDeLigne) {
  struct Cas {
    std::string octets;
    std::size_t taille;  // of the buffer
    std::vector<std::pair<std::string, bool>> pieces;
  };
  const Cas cas[] = {
      {"ab\r\ncd\n", 8, {{"ab\n", false}, {"cd\n", false}}},
      {"ab\r\ncd", 8, {{"ab\n", false}, {"cd", true}}},
      {"ab\x1A"
       "cd\n",
       8,
       {{"ab", true}}},
      {"ab\r", 8, {{"ab\r", true}}},
      {"abcdef\n", 4, {{"abc", false}, {"def", false}, {"\n", false}}},
  };
  for (const Cas& k : cas) {
    auto flux = ouvre_texte_lecture(fichier(k.octets));
    ASSERT_TRUE(flux);
    EXPECT_FALSE(flux->fin_atteinte());
    std::vector<char> tampon(k.taille);
    for (const auto& [piece, fin] : k.pieces) {
      ASSERT_TRUE(flux->lit_ligne(tampon.data(), tampon.size())) << k.octets;
      EXPECT_EQ(std::string(tampon.data()), piece) << k.octets;
      EXPECT_EQ(flux->fin_atteinte(), fin) << k.octets << " after " << piece;
    }
    EXPECT_FALSE(flux->lit_ligne(tampon.data(), tampon.size())) << k.octets;
    EXPECT_TRUE(flux->fin_atteinte()) << k.octets;
  }
}

TEST_F(Texte, RepertoireOuFichierAbsentNeSOuvrentPas) {
  const std::string dossier = rep_.chemin().string();
  EXPECT_FALSE(ouvre_texte_lecture(dossier));
  EXPECT_FALSE(ouvre_texte_ecriture(dossier));
  EXPECT_FALSE(ouvre_texte_lecture(rep_ / "absent.txt"));
  EXPECT_FALSE(ouvre_texte_ecriture(rep_ / "absent/sortie.txt"));
  EXPECT_FALSE(ouvre_texte_lecture(""));
  EXPECT_FALSE(ouvre_texte_ecriture(""));
  // A path cut by a NUL would name another file.
  fichier("x", "a");
  EXPECT_FALSE(ouvre_texte_lecture(std::string(rep_ / "a") + std::string("\0b", 2)));
}

#ifndef _WIN32
// Reading the process's own memory from address 0 fails with EIO: a read
// error, to be told apart from the end of the input.
TEST_F(Texte, ErreurDeLectureDistincteDeLaFin) {
  auto flux = ouvre_texte_lecture("/proc/self/mem");
  if (!flux) GTEST_SKIP() << "/proc/self/mem cannot be opened";
  char tampon[TAILLE_LIGNE];
  std::memset(tampon, '#', sizeof tampon);
  EXPECT_FALSE(flux->lit_ligne(tampon, sizeof tampon));
  EXPECT_TRUE(flux->erreur_lecture());
  EXPECT_EQ(tampon[0], '#');
  EXPECT_FALSE(flux->lit_ligne(tampon, sizeof tampon));
}
#endif

// The example stored by the Windows C runtime: only LF changes.
TEST_F(Texte, EcritChaqueLfEnCrLf) {
  const std::string chemin = rep_ / "sortie.txt";
  test::ecrit_octets(chemin, "ancien contenu plus long que le nouveau\r\n");
  auto flux = ouvre_texte_ecriture(chemin);
  ASSERT_TRUE(flux);
  flux->ecrit(test::octets_hex("610a620d0a630d641a650a"));
  flux->ecrit(std::string("\0\n", 2));
  EXPECT_TRUE(flux->ferme());
  EXPECT_FALSE(flux->en_echec());
  EXPECT_EQ(test::lit_octets(chemin),
            test::octets_hex("610d0a620d0d0a630d641a650d0a") + std::string("\0\r\n", 3));
}

// A large output written in pieces of every size, LFs falling on both sides
// of the buffer's end; the destructor alone flushes and closes.
TEST_F(Texte, GrosseSortieEtFermetureParLeDestructeur) {
  const std::string chemin = rep_ / "sortie.txt";
  std::string attendu;
  {
    auto flux = ouvre_texte_ecriture(chemin);
    ASSERT_TRUE(flux);
    std::mt19937 alea(42);
    for (int i = 0; i < 3000; ++i) {
      std::string morceau(alea() % 300, 'x');
      for (char& c : morceau) c = (alea() % 7 == 0) ? '\n' : static_cast<char>('a' + alea() % 26);
      flux->ecrit(morceau);
      for (const char c : morceau) attendu += (c == '\n') ? std::string("\r\n") : std::string(1, c);
      if (i % 500 == 0) flux->vide();
    }
    EXPECT_FALSE(flux->en_echec());
  }
  const std::string ecrit = test::lit_octets(chemin);
  // Compared whole, without a character diff of half a megabyte.
  EXPECT_EQ(ecrit.size(), attendu.size());
  EXPECT_TRUE(ecrit == attendu);
}

TEST_F(Texte, EcrireApresLaFermetureEstUnEchec) {
  auto flux = ouvre_texte_ecriture(rep_ / "sortie.txt");
  ASSERT_TRUE(flux);
  flux->ecrit("a\n");
  ASSERT_TRUE(flux->ferme());
  flux->ecrit("perdu\n");
  EXPECT_TRUE(flux->en_echec());
  EXPECT_FALSE(flux->ferme());
  EXPECT_EQ(test::lit_octets(rep_ / "sortie.txt"), "a\r\n");
}

#ifndef _WIN32
// A full disk: the failure shows at the flush that hits it, or at the close
// when nothing was flushed before, and stays.
TEST(TexteDisquePlein, EchecRetenu) {
  {
    auto flux = ouvre_texte_ecriture("/dev/full");
    ASSERT_TRUE(flux);
    flux->ecrit("ligne\n");
    EXPECT_FALSE(flux->en_echec());
    flux->vide();
    EXPECT_TRUE(flux->en_echec());
    flux->ecrit("autre\n");
    EXPECT_TRUE(flux->en_echec());
    EXPECT_FALSE(flux->ferme());
  }
  {
    auto flux = ouvre_texte_ecriture("/dev/full");
    ASSERT_TRUE(flux);
    flux->ecrit("ligne\n");
    EXPECT_FALSE(flux->ferme());
    EXPECT_TRUE(flux->en_echec());
  }
  {
    // Nothing written: nothing lost.
    auto flux = ouvre_texte_ecriture("/dev/full");
    ASSERT_TRUE(flux);
    EXPECT_TRUE(flux->ferme());
  }
}
#endif

}  // namespace
}  // namespace korvane

// Why an opening failed, as the platform layer tells it on both systems, and
// the look before an opening that touches nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "outils_test.h"
#include "plateforme/plateforme.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvane {
namespace {

using test::RepertoireTemporaire;
namespace fs = std::filesystem;

RaisonOuverture raison_lecture(const std::string& chemin,
                               Lecture lecture = Lecture::fichier_regulier) {
  EchecOuverture echec;
  EXPECT_FALSE(ouvre_texte_lecture(chemin, lecture, &echec)) << chemin;
  return echec.raison;
}

RaisonOuverture raison_ecriture(const std::string& chemin) {
  EchecOuverture echec;
  EXPECT_FALSE(ouvre_texte_ecriture(chemin, &echec)) << chemin;
  return echec.raison;
}

RaisonOuverture raison_page(const std::string& chemin) {
  EchecOuverture echec;
  EXPECT_FALSE(ouvre_sortie_entiere(chemin, FinsDeLigne::telles_quelles, &echec)) << chemin;
  return echec.raison;
}

TEST(RaisonsOuverture, CheminsQuiNeConviennentPas) {
  RepertoireTemporaire rep;
  const std::string repertoire = rep.chemin().string();
  EXPECT_EQ(raison_lecture(rep / "absent.txt"), RaisonOuverture::fichier_absent);
  EXPECT_EQ(raison_lecture(rep / "absent/x.txt"), RaisonOuverture::repertoire_absent);
  EXPECT_EQ(raison_lecture(repertoire, Lecture::fichier_ou_flux), RaisonOuverture::repertoire);
  EXPECT_EQ(raison_ecriture(rep / "absent/x.txt"), RaisonOuverture::repertoire_absent);
  EXPECT_EQ(raison_ecriture(repertoire), RaisonOuverture::repertoire);
  EXPECT_EQ(raison_page(rep / "absent/p.html"), RaisonOuverture::repertoire_absent);
  EXPECT_EQ(raison_page(repertoire), RaisonOuverture::repertoire);
  EXPECT_EQ(raison_ecriture(std::string("a\0b", 3)), RaisonOuverture::nom_invalide);
  EXPECT_FALSE(fs::exists(rep.chemin() / "absent"));
}

// A file that another stream writes, or reads as a run's input: the second
// writer is told why, and the file keeps its bytes.
TEST(RaisonsOuverture, FichierTenuParUnAutreFlux) {
  RepertoireTemporaire rep;
  const std::string tenu = rep / "tenu.txt";
  auto ecrivain = ouvre_texte_ecriture(tenu);
  ASSERT_TRUE(ecrivain);
  ecrivain->ecrit("premier\n");
  ecrivain->vide();
  EXPECT_EQ(raison_ecriture(tenu), RaisonOuverture::verrouille);
  EXPECT_EQ(raison_page(tenu), RaisonOuverture::verrouille);
  EXPECT_EQ(examine_ecriture(tenu).raison, RaisonOuverture::verrouille);
  EXPECT_EQ(raison_lecture(tenu), RaisonOuverture::verrouille);
  EXPECT_EQ(test::lit_octets(tenu), "premier\r\n");
  ecrivain.reset();
  const auto lecteur = ouvre_texte_lecture(tenu);
  ASSERT_TRUE(lecteur);
  EXPECT_EQ(raison_ecriture(tenu), RaisonOuverture::verrouille);
  EXPECT_EQ(examine_ecriture(tenu).raison, RaisonOuverture::verrouille);
}

// The look creates, empties and dates nothing; it says what the opening
// would meet.
TEST(RaisonsOuverture, ExamenSansRienToucher) {
  RepertoireTemporaire rep;
  const std::string existant = rep / "existant.txt";
  test::ecrit_octets(existant, "contenu");
  const auto date = fs::last_write_time(existant);
  EXPECT_EQ(examine_ecriture(existant).raison, RaisonOuverture::aucune);
  EXPECT_EQ(test::lit_octets(existant), "contenu");
  EXPECT_EQ(fs::last_write_time(existant), date);
  EXPECT_EQ(examine_ecriture(rep / "nouveau.txt").raison, RaisonOuverture::aucune);
  EXPECT_FALSE(fs::exists(rep.chemin() / "nouveau.txt"));
  EXPECT_EQ(examine_ecriture(rep / "absent/nouveau.txt").raison,
            RaisonOuverture::repertoire_absent);
  EXPECT_EQ(examine_ecriture(rep / "existant.txt/nouveau.txt").raison,
            RaisonOuverture::repertoire_absent)
      << "a file in the place of the folder";
  EXPECT_EQ(examine_ecriture(rep.chemin().string()).raison, RaisonOuverture::repertoire);
  EXPECT_EQ(examine_ecriture(std::string("a\0b", 3)).raison, RaisonOuverture::nom_invalide);
}

#ifndef _WIN32
TEST(RaisonsOuverture, TubesEtPermissions) {
  RepertoireTemporaire rep;
  const std::string tube = rep / "tube";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  EXPECT_EQ(raison_ecriture(tube), RaisonOuverture::fifo_sans_lecteur);
  EXPECT_EQ(raison_lecture(tube), RaisonOuverture::pas_un_fichier);
  EXPECT_EQ(raison_page(tube), RaisonOuverture::pas_un_fichier);
  // Only its opening tells whether a FIFO has a reader: the look leaves it.
  EXPECT_EQ(examine_ecriture(tube).raison, RaisonOuverture::aucune);
  // Root writes anywhere: the folder closed to writing is for other users.
  if (::geteuid() != 0) {
    const std::string ferme = rep / "ferme";
    fs::create_directories(ferme);
    ASSERT_EQ(::chmod(ferme.c_str(), 0500), 0);
    EXPECT_EQ(raison_ecriture(ferme + "/x.txt"), RaisonOuverture::permission);
    EXPECT_EQ(examine_ecriture(ferme + "/x.txt").raison, RaisonOuverture::permission);
    ::chmod(ferme.c_str(), 0700);
  }
}
#endif

}  // namespace
}  // namespace korvane

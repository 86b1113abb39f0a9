// The lookups answered from a table in memory (the transcoding table of every
// key, the binary search of hadghpec.tab, the diagnoses and geographic codes
// read in place) against the same lookups read from the file, which scan as
// the tables have always been read: on random tables, well formed or not
// (keys that decrease or repeat, ten-digit keys, sections past the end of the
// file, records cut short, index entries that decrease), every key gives the
// same answer both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "enreg_test.h"
#include "fichier_memoire.h"
#include "groupage/ghpc.h"
#include "groupage/tables.h"
#include "groupage/zones.h"
#include "plateforme/binaire.h"
#include "rapss/code_geo.h"
#include "rpss/dates.h"
#include "rpss/diagnostic.h"
#include "rpss/formats.h"
#include "tables_test.h"

namespace korvane {
namespace {

using Octets = std::vector<unsigned char>;
using test::EnregTest;

// Grows the buffer with zeros when needed and keeps the low 16 bits of the value, high byte first:
// 1100 becomes 0x04 0x4C.
void ecrit_be16(Octets& o, std::size_t position, unsigned valeur) {
  if (o.size() < position + 2) o.resize(position + 2, 0);
  o[position] = static_cast<unsigned char>(valeur >> 8);
  o[position + 1] = static_cast<unsigned char>(valeur);
}
void ecrit_be32(Octets& o, std::size_t position, std::uint32_t valeur) {
  ecrit_be16(o, position, valeur >> 16);
  ecrit_be16(o, position + 2, valeur & 0xFFFF);
}

// How a generated section departs from a sound one.
enum class Defaut { aucun, doublons, desordre, compte_trop_grand, coupe, hors_fichier };
// The tests pick from this list with a modulo 6, so its size and those modulos must change
// together.
constexpr std::array<Defaut, 6> DEFAUTS = {Defaut::aucun,    Defaut::doublons,
                                           Defaut::desordre, Defaut::compte_trop_grand,
                                           Defaut::coupe,    Defaut::hors_fichier};

// A table file: header, one descriptor per section, then the sections, each
// made of `cles.size()` records of `taille` bytes (key, then value).
struct SectionGeneree {
  // `valeurs` runs parallel to `cles`: the value at place k belongs to the key at place k, and
  // both must have the same size.
  std::vector<std::uint32_t> cles;
  std::vector<unsigned> valeurs;
  Defaut defaut = Defaut::aucun;
};

// Sections are laid one after the other behind the descriptors. `taille_cle` is 2 or 4; the value
// takes the two bytes after the key, so `taille` must be at least `taille_cle` + 2.
Octets fichier_table(const std::vector<SectionGeneree>& sections, std::size_t taille_cle,
                     std::size_t taille) {
  Octets o(TAILLE_ENTETE_TABLE + TAILLE_DESCRIPTEUR * sections.size(), 0);
  bool coupe = false;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const SectionGeneree& section = sections[s];
    std::size_t debut = o.size();
    std::size_t nb = section.cles.size();
    // Declares 40 records more than are written, so a scan that trusts the count runs into the
    // following section or past the end of the file.
    if (section.defaut == Defaut::compte_trop_grand) nb += 40;
    // Points 1 MiB further than the data; no record is written for such a section.
    if (section.defaut == Defaut::hors_fichier) debut += 1 << 20;
    // Only noted here. The cut is made once, at the end, so it falls on the last bytes of the
    // file, whichever section asked for it.
    coupe = coupe || section.defaut == Defaut::coupe;
    const std::size_t d = TAILLE_ENTETE_TABLE + TAILLE_DESCRIPTEUR * s;
    o[d + POSITION_LONG_ENREG] = static_cast<unsigned char>(taille);
    // The descriptor holds the section length in bytes, not a number of records.
    ecrit_be32(o, d + POSITION_LONG_SECTION, static_cast<std::uint32_t>(nb * taille));
    ecrit_be32(o, d + POSITION_DEBUT_SECTION, static_cast<std::uint32_t>(debut));
    if (section.defaut == Defaut::hors_fichier) continue;
    for (std::size_t k = 0; k < section.cles.size(); ++k) {
      const std::size_t p = debut + k * taille;
      if (taille_cle == 2) {
        ecrit_be16(o, p, section.cles[k]);
      } else {
        ecrit_be32(o, p, section.cles[k]);
      }
      ecrit_be16(o, p + taille_cle, section.valeurs[k]);
    }
  }
  // The last records cut short by the end of the file, the last one in half.
  if (coupe && o.size() > 3 * taille) o.resize(o.size() - 2 * taille - taille / 2);
  return o;
}

// Keys in the order a sound table has them, then damaged as asked.
SectionGeneree section_au_hasard(std::mt19937& hasard, Defaut defaut, std::size_t nb_max,
                                 const std::function<std::uint32_t()>& cle) {
  // The defects split in two kinds: duplicates and disorder are made here, in the keys, while the
  // wrong count, the cut and the bad position are only recorded for `fichier_table` to apply.
  SectionGeneree s;
  s.defaut = defaut;
  const std::size_t nb = std::uniform_int_distribution<std::size_t>(0, nb_max)(hasard);
  for (std::size_t k = 0; k < nb; ++k) s.cles.push_back(cle());
  std::sort(s.cles.begin(), s.cles.end());
  // Random keys repeat by chance, so duplicates are removed unless they are the defect wanted.
  if (defaut != Defaut::doublons)
    s.cles.erase(std::unique(s.cles.begin(), s.cles.end()), s.cles.end());
  // Swaps two places and reverses the upper half. The two places may be the same and a short half
  // may not change, so a section marked as disordered can still come out sorted; tests must not
  // assume otherwise.
  if (defaut == Defaut::desordre && s.cles.size() > 1) {
    std::swap(s.cles[std::uniform_int_distribution<std::size_t>(0, s.cles.size() - 1)(hasard)],
              s.cles[std::uniform_int_distribution<std::size_t>(0, s.cles.size() - 1)(hasard)]);
    std::reverse(s.cles.begin() + static_cast<std::ptrdiff_t>(s.cles.size() / 2), s.cles.end());
  }
  // Drawn after the duplicates are gone, so that there is one value for each remaining key.
  for (std::size_t k = 0; k < s.cles.size(); ++k) {
    s.valeurs.push_back(std::uniform_int_distribution<unsigned>(0, 0xFFFF)(hasard));
  }
  return s;
}

// Opens each generated file twice: `memoire_` answers from the image and the indexes built at
// opening, `fichier_` reads the file at each lookup and serves as the reference.
class Index : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::repertoire_test();
    repertoire_ = dir_.string() + "/";
    // Any file size, even 0, is above -1, so no image is ever kept on this side.
    fichier_.taille_max_image = -1;  // every table read from its file
  }
  void TearDown() override {
    ferme_tables(memoire_);
    ferme_tables(fichier_);
  }
  // The size is passed explicitly because the bytes contain zeros.
  void ecrit(std::string_view nom, const Octets& o) {
    test::ecrit_fichier(dir_ / std::string(nom),
                        std::string_view(reinterpret_cast<const char*>(o.data()), o.size()));
  }

  test::fs::path dir_;
  std::string repertoire_;
  TablesGroupage memoire_;
  TablesGroupage fichier_;
  // The fixed seed makes a failing trial come back at each run with the same library, so the trial
  // number in a message is enough to find it again.
  std::mt19937 hasard_{20261224};
};

TEST_F(Index, TranscodageCommeLeParcours) {
  // Every field of two or three characters that reaches the lookup.
  std::vector<std::string> champs_2, champs_3;
  // All the numbers a field can hold, then blank-padded forms and one with a blank in the middle.
  for (int v = 0; v < 100; ++v) champs_2.push_back(texte_nombre(2, v));
  for (int v = 0; v < 1000; ++v) champs_3.push_back(texte_nombre(3, v));
  for (const char* c : {" 5", "5 ", "  "}) champs_2.emplace_back(c);
  for (const char* c : {" 50", "50 ", "  7", "5 0"}) champs_3.emplace_back(c);

  int indexes = 0;
  for (int essai = 0; essai < 120; ++essai) {
    std::vector<SectionGeneree> sections;
    // Keys mostly within three digits, some beyond (which only stop scans).
    auto cle = [this] { return std::uniform_int_distribution<std::uint32_t>(0, 1100)(hasard_); };
    // The defect shifts by one from a section to the next, so a file mixes sound and damaged
    // sections. Over 120 trials each section meets each defect 20 times.
    for (int s = 0; s < NB_SECTIONS_TRANSSTD; ++s) {
      sections.push_back(
          section_au_hasard(hasard_, DEFAUTS[static_cast<std::size_t>(essai + s) % 6], 60, cle));
    }
    ecrit(NOM_TRANSSTD, fichier_table(sections, 2, TAILLE_ENREG_TRANSCODAGE));
    ASSERT_EQ(ouvre_transstd(memoire_, repertoire_), OUVERTURE_REUSSIE);
    ASSERT_EQ(ouvre_transstd(fichier_, repertoire_), OUVERTURE_REUSSIE);
    // Without these two checks the test could compare a path with itself and pass.
    ASSERT_TRUE(memoire_.transstd->en_memoire());
    ASSERT_FALSE(fichier_.transstd->en_memoire());
    for (int table = TABLE_MPP; table <= TABLE_CODES_COMPLEMENTAIRES; ++table) {
      // Tables are numbered from 1, their indexes from 0.
      indexes += memoire_.transcodages[static_cast<std::size_t>(table - 1)].pret ? 1 : 0;
      // The IK field has three characters, the others two.
      for (const std::string& champ : table == TABLE_IK ? champs_3 : champs_2) {
        ASSERT_EQ(transcode(memoire_, table, champ.c_str()),
                  transcode(fichier_, table, champ.c_str()))
            << "essai " << essai << " table " << table << " champ '" << champ << "'";
      }
    }
    // The three codes of a record, which the grouping transcodes inline.
    for (int i = 0; i < 300; ++i) {
      auto au_hasard = [this](const std::vector<std::string>& champs) {
        return champs[std::uniform_int_distribution<std::size_t>(0, champs.size() - 1)(hasard_)];
      };
      // Random triples go through `calcule_ghpc`, which does its own transcoding; codes and errors
      // must agree there as well as in the single lookups above.
      EnregTest e;
      e.met(champ_rpss::mpp, au_hasard(champs_2))
          .met(champ_rpss::mpa, au_hasard(champs_2))
          .met(champ_rpss::indice_karnofsky, au_hasard(champs_3));
      std::array<int, 3> codes_m{}, codes_f{};
      ListesErreurs lm, lf;
      calcule_ghpc(memoire_, e.c_str(), &codes_m[0], &codes_m[1], &codes_m[2], lm);
      calcule_ghpc(fichier_, e.c_str(), &codes_f[0], &codes_f[1], &codes_f[2], lf);
      ASSERT_EQ(codes_m, codes_f) << "essai " << essai << " '" << e.texte() << "'";
      ASSERT_EQ(lm.erreurs_controle, lf.erreurs_controle) << essai;
    }
    // Closed before the next trial rewrites the file, and so that each trial starts from tables
    // that hold nothing of the last.
    ferme_tables(memoire_);
    ferme_tables(fichier_);
  }
  // An index must be ready for each section of each trial, the damaged ones included: a defect is
  // no reason to fall back on scanning.
  EXPECT_EQ(indexes, 120 * NB_SECTIONS_TRANSSTD);
}

TEST_F(Index, GhpcCommeLeParcours) {
  int par_recherche_binaire = 0;
  for (int essai = 0; essai < 150; ++essai) {
    // The defect has a cycle of 6 and the dense shape one of 5, so in 150 trials each combination
    // of the two comes up five times.
    const Defaut defaut = DEFAUTS[static_cast<std::size_t>(essai) % 6];
    // Now and then a few pairs of many records each.
    const bool dense = essai % 5 == 4;
    // A key packs the three codes as MPP x 1,000,000 + MPA x 1,000 + IK: 5, 1 and 4 give 5001004.
    // Small ranges make the random keys fall on the same MPP and MPA pairs often enough to test
    // gaps within a pair.
    auto cle = [this, dense]() -> std::uint32_t {
      std::uniform_int_distribution<int> petit(0, dense ? 1 : 5);
      // Now and then a ten-digit key, or a code of 999.
      const int rare = std::uniform_int_distribution<int>(0, 40)(hasard_);
      if (rare == 0) return 1'000'000'000u + static_cast<std::uint32_t>(petit(hasard_));
      const std::uint32_t mpp = rare == 1 ? 999 : static_cast<std::uint32_t>(petit(hasard_));
      const std::uint32_t mpa = static_cast<std::uint32_t>(petit(hasard_));
      const std::uint32_t ik = static_cast<std::uint32_t>(
          std::uniform_int_distribution<int>(0, dense ? 80 : 12)(hasard_));
      return mpp * 1'000'000 + mpa * 1'000 + ik;
    };
    ecrit(NOM_HADGHPEC,
          fichier_table({section_au_hasard(hasard_, defaut, 250, cle)}, 4, TAILLE_ENREG_GHPC));
    ASSERT_EQ(ouvre_hadghpec(memoire_, repertoire_), OUVERTURE_REUSSIE);
    ASSERT_EQ(ouvre_hadghpec(fichier_, repertoire_), OUVERTURE_REUSSIE);
    ASSERT_FALSE(fichier_.ghpc_indexe);
    // The binary search needs keys that never decrease. Repeated keys, a wrong count, a cut or a
    // section outside the file leave that true; a disordered section may or may not, so nothing is
    // required of it.
    if (defaut != Defaut::desordre) {
      EXPECT_TRUE(memoire_.ghpc_indexe) << "essai " << essai;
    }
    par_recherche_binaire += memoire_.ghpc_indexe ? 1 : 0;

    // The values cover the codes generated, those just past them (6, 13, 81), and the edges of
    // three digits: -1 and 1000 do not fit the packed key, 999 is the last that does.
    for (int mpp : {-1, 0, 1, 2, 3, 4, 5, 6, 999, 1000}) {
      for (int mpa : {-1, 0, 1, 2, 3, 4, 5, 6, 1000}) {
        for (int ik : {-1, 0, 1, 2, 3, 5, 7, 11, 12, 13, 40, 79, 80, 81, 999, 1000}) {
          ListesErreurs lm, lf;
          // Each side gets its own copies, as the lookup may lower the IK code or set the MPA to
          // -1. Those changes are compared too, not only the group found.
          int mpa_m = mpa, ik_m = ik, mpa_f = mpa, ik_f = ik;
          const int ghpc_m = cherche_ghpc(memoire_, mpp, &mpa_m, &ik_m, lm);
          const int ghpc_f = cherche_ghpc(fichier_, mpp, &mpa_f, &ik_f, lf);
          ASSERT_EQ(ghpc_m, ghpc_f) << essai << ": " << mpp << " " << mpa << " " << ik;
          ASSERT_EQ(mpa_m, mpa_f) << essai << ": " << mpp << " " << mpa << " " << ik;
          ASSERT_EQ(ik_m, ik_f) << essai << ": " << mpp << " " << mpa << " " << ik;
          ASSERT_EQ(lm.erreurs_controle, lf.erreurs_controle) << essai;
        }
      }
    }
    ferme_tables(memoire_);
    ferme_tables(fichier_);
  }
  // 125 of the 150 trials are not of the disordered kind and must be indexed; this bound guards
  // against the comparison losing its subject.
  EXPECT_GT(par_recherche_binaire, 100);
}

TEST_F(Index, SeuilsCommeLeParcours) {
  // Pairs at random (mostly overlapping: the scan over the decoded pairs), and
  // pairs in increasing order (the binary search), some empty, some touching,
  // some with a gap, now and then one overlapping pair or one out of order.
  int par_recherche_binaire = 0;
  for (int essai = 0; essai < 120; ++essai) {
    // Halved first, because the parity of the trial already chooses between ordered and random
    // pairs; each defect thus meets both shapes.
    const Defaut defaut = DEFAUTS[static_cast<std::size_t>(essai / 2) % 6];
    const bool ordonnes = essai % 2 == 1;
    // Section 1 is not read here; section 2 holds pairs of thresholds.
    Octets o(TAILLE_ENTETE_TABLE + 2 * TAILLE_DESCRIPTEUR, 0);
    const std::size_t nb =
        std::uniform_int_distribution<std::size_t>(0, ordonnes ? 40 : 70)(hasard_);
    const std::size_t d = TAILLE_ENTETE_TABLE + TAILLE_DESCRIPTEUR;
    for (std::size_t k : {std::size_t{TAILLE_ENTETE_TABLE}, d})
      o[k + POSITION_LONG_ENREG] = TAILLE_ENREG_TRANSINT;
    const std::size_t debut = o.size() + (defaut == Defaut::hors_fichier ? 1 << 20 : 0);
    ecrit_be32(o, d + POSITION_LONG_SECTION,
               static_cast<std::uint32_t>((nb + (defaut == Defaut::compte_trop_grand ? 9 : 0)) *
                                          TAILLE_ENREG_TRANSINT));
    ecrit_be32(o, d + POSITION_DEBUT_SECTION, static_cast<std::uint32_t>(debut));
    // Highest threshold written, which sets how far the products below must go.
    unsigned plus_haut = 0;
    std::vector<unsigned> valeurs;
    // A third of the tables with thresholds beyond the whole values kept at
    // opening, for the binary search and the scan past them.
    const unsigned echelle = essai % 3 == 2 ? 20 : 1;
    if (defaut != Defaut::hors_fichier) {
      std::uniform_int_distribution<unsigned> de(0, 9);
      unsigned suivant = std::uniform_int_distribution<unsigned>(0, 20)(hasard_);
      for (std::size_t k = 0; k < nb; ++k) {
        const std::size_t p = debut + k * TAILLE_ENREG_TRANSINT;
        unsigned bas = std::uniform_int_distribution<unsigned>(0, 300)(hasard_);
        unsigned haut = bas + std::uniform_int_distribution<unsigned>(0, 80)(hasard_);
        if (ordonnes) {
          bas = suivant;
          // One pair in ten is empty, with equal bounds: no y can fall in it.
          haut = de(hasard_) == 0
                     ? bas
                     : bas + 1 + std::uniform_int_distribution<unsigned>(0, 60)(hasard_);
          if (de(hasard_) == 0 && essai % 8 == 1) std::swap(bas, haut);  // lower above upper
          // Half the time the next pair starts where this one ends; otherwise a gap of up to 9 may
          // follow, in which no zone is found.
          suivant = std::max(bas, haut) + (de(hasard_) < 5 ? 0 : de(hasard_));
          // Steps back by 5 so that the next pair overlaps this one, which breaks the order the
          // binary search relies on.
          if (essai % 8 == 3 && de(hasard_) == 0) suivant = suivant > 5 ? suivant - 5 : 0;
        }
        // The lower threshold is stored on 16 bits. Ordered pairs stay below 20 + 40 x 70 = 2820,
        // or 56400 once multiplied by 20, so it still fits.
        bas *= echelle;
        haut *= echelle;
        plus_haut = std::max({plus_haut, bas, haut});
        valeurs.push_back(bas);
        valeurs.push_back(haut);
        ecrit_be16(o, p, bas);
        ecrit_be32(o, p + 2, haut);
        // Completes the record: lower threshold on 2 bytes, upper on 4, then the zone. Numbering
        // the zones from 1 by position makes a wrong pair visible and keeps 0 for "none found".
        ecrit_be16(o, p + 6, static_cast<unsigned>(k + 1));
      }
    }
    // The cut falls inside a record, so the file ends on one that cannot be read whole.
    if (defaut == Defaut::coupe && nb > 2) o.resize(o.size() - 11);
    ecrit(NOM_TRANSINT, o);
    ASSERT_EQ(ouvre_transint(memoire_, repertoire_), OUVERTURE_REUSSIE);
    ASSERT_EQ(ouvre_transint(fichier_, repertoire_), OUVERTURE_REUSSIE);
    ASSERT_FALSE(fichier_.seuils.prets);
    const SeuilsIndexes& seuils = memoire_.seuils;
    // Counts the tables where the binary search can really be reached: ordered pairs exist and
    // some threshold lies beyond the whole values whose answer is kept at opening.
    if (seuils.prets && seuils.nb_ordonnes > 0 && seuils.nb_entiers < plus_haut) {
      ++par_recherche_binaire;
    }
    // A failed ASSERT in a lambda leaves only the lambda, so the other products are still compared
    // and may each report.
    auto compare = [&](double produit) {
      ASSERT_EQ(cherche_zone(memoire_, produit), cherche_zone(fichier_, produit))
          << essai << " " << produit;
    };
    // y = produit x 100 on each whole value (and just around it, and half
    // way), every one near the thresholds, a sample of the others.
    auto autour = [&](double centiemes) {
      // The small offset of 1e-9 on each side tests the rounding at a threshold, where a lower
      // bound belongs to the pair and an upper one does not.
      for (double y : {centiemes / 100.0, centiemes / 100.0 + 1e-9, centiemes / 100.0 - 1e-9,
                       (centiemes + 0.5) / 100.0}) {
        compare(y);
      }
    };
    // Starts below 0 and ends past the highest threshold. Scaled tables are twenty times wider, so
    // they are sampled every 7; the loop after this one comes back to each threshold.
    for (int centiemes = -5; centiemes <= static_cast<int>(plus_haut) + 5;
         centiemes += static_cast<int>(echelle == 1 ? 1 : 7)) {
      autour(centiemes);
    }
    for (unsigned v : valeurs) {
      for (double d : {-1.0, 0.0, 1.0}) autour(v + d);
    }
    constexpr double INFINI = std::numeric_limits<double>::infinity();
    // NaN compares false with everything and infinity has no whole value, so neither may be turned
    // into an index.
    for (double y : {INFINI, -INFINI, std::numeric_limits<double>::quiet_NaN(), -0.0, 1e300}) {
      compare(y);
    }
    ferme_tables(memoire_);
    ferme_tables(fichier_);
  }
  EXPECT_GT(par_recherche_binaire, 8);
}

TEST_F(Index, IntervallesCommeLeParcours) {
  // The day intervals decoded at opening against those read from the file:
  // the same slices, dates and day counts, for sub-sequences across them.
  auto texte_date = [](const char* debut, int decalage) {
    int j = 0, m = 0, a = 0;
    date_plus_jours(debut, decalage, &j, &m, &a);
    return texte_nombre(2, j) + texte_nombre(2, m) + texte_nombre(4, a);
  };
  std::uniform_int_distribution<int> de(0, 9);
  int decodes = 0;
  for (int essai = 0; essai < 60; ++essai) {
    const Defaut defaut = DEFAUTS[static_cast<std::size_t>(essai) % 6];
    Octets o(TAILLE_ENTETE_TABLE + 2 * TAILLE_DESCRIPTEUR, 0);
    const std::size_t nb =
        essai % 10 == 9 ? 70 : std::uniform_int_distribution<std::size_t>(0, 12)(hasard_);
    for (std::size_t k :
         {std::size_t{TAILLE_ENTETE_TABLE}, std::size_t{TAILLE_ENTETE_TABLE + TAILLE_DESCRIPTEUR}})
      o[k + POSITION_LONG_ENREG] = TAILLE_ENREG_TRANSINT;
    const std::size_t debut = o.size() + (defaut == Defaut::hors_fichier ? 1 << 20 : 0);
    ecrit_be32(o, TAILLE_ENTETE_TABLE + POSITION_LONG_SECTION,
               static_cast<std::uint32_t>((nb + (defaut == Defaut::compte_trop_grand ? 9 : 0)) *
                                          TAILLE_ENREG_TRANSINT));
    ecrit_be32(o, TAILLE_ENTETE_TABLE + POSITION_DEBUT_SECTION, static_cast<std::uint32_t>(debut));
    if (defaut != Defaut::hors_fichier) {
      // The intervals advance by multiples of 100, with 50 added now and then so that a bound
      // falls between two multiples.
      unsigned borne = 100;
      for (std::size_t k = 0; k < nb; ++k) {
        // Mostly following each other, as real tables do; now and then anywhere.
        unsigned bas = borne;
        unsigned haut = bas + 100 * std::uniform_int_distribution<unsigned>(1, 90)(hasard_) +
                        (de(hasard_) == 0 ? 50 : 0);
        // One interval in ten is drawn freely: it may overlap another, leave a hole or have its
        // upper bound below its lower one.
        if (de(hasard_) == 0) {
          bas = std::uniform_int_distribution<unsigned>(0, 65535)(hasard_);
          haut = std::uniform_int_distribution<unsigned>(0, 100000)(hasard_);
        }
        borne = haut;
        const std::size_t p = debut + k * TAILLE_ENREG_TRANSINT;
        ecrit_be16(o, p, bas);
        ecrit_be32(o, p + 2, haut);
        ecrit_be16(o, p + 6, static_cast<unsigned>(de(hasard_)));
      }
    }
    if (defaut == Defaut::coupe && nb > 2) o.resize(o.size() - 11);
    ecrit(NOM_TRANSINT, o);
    ASSERT_EQ(ouvre_transint(memoire_, repertoire_), OUVERTURE_REUSSIE);
    ASSERT_EQ(ouvre_transint(fichier_, repertoire_), OUVERTURE_REUSSIE);
    // The file side must have nothing decoded, or both calls below would use the same path.
    ASSERT_FALSE(fichier_.intervalles.prets);
    decodes += memoire_.intervalles.prets ? 1 : 0;
    // A plain start, 29 February, a year's end, then a day 00 and a month 13: for dates that do
    // not exist the two paths must still agree.
    for (const char* sequence : {"01012007", "29022008", "31121999", "00012007", "15132007"}) {
      for (int i = 0; i < 20; ++i) {
        // The sub-sequence may start up to 10 days before 1 January 2007. A length of 0 is a
        // single day, since the end date is included.
        const int premier = std::uniform_int_distribution<int>(-10, 400)(hasard_);
        const int longueur = std::uniform_int_distribution<int>(0, 700)(hasard_);
        EnregTest e;
        e.met(champ_rpss::date_debut_sequence, sequence)
            .met(champ_rpss::date_debut_sous_sequence, texte_date("01012007", premier))
            .met(champ_rpss::date_fin_sous_sequence, texte_date("01012007", premier + longueur));
        std::array<ZoneTarifaire, NB_MAX_ZONES> zm{}, zf{};
        std::int32_t nm = -1, nf = -1;
        // reffghad.tab is opened on neither side, so this comparison bears on the slices and their
        // dates, not on real weightings.
        calcule_zones(memoire_, DatesRpss(e.c_str()), &nm, zm.data(), 1, 1, 1);
        calcule_zones(fichier_, DatesRpss(e.c_str()), &nf, zf.data(), 1, 1, 1);
        ASSERT_EQ(nm, nf) << essai;
        for (std::size_t k = 0; k < static_cast<std::size_t>(nm); ++k) {
          ASSERT_EQ(zm[k].date_debut, zf[k].date_debut) << essai << " " << k;
          ASSERT_EQ(zm[k].date_fin, zf[k].date_fin) << essai << " " << k;
          ASSERT_EQ(zm[k].nb_jours, zf[k].nb_jours) << essai << " " << k;
          ASSERT_EQ(zm[k].zone, zf[k].zone) << essai << " " << k;
        }
      }
    }
    ferme_tables(memoire_);
    ferme_tables(fichier_);
  }
  // Half of the 60 trials: enough decoded tables for the comparison to mean something, without
  // requiring it of each damaged one.
  EXPECT_GT(decodes, 30);
}

// A diagctrl.tab section: index entries mostly non-decreasing, keys random,
// damaged now and then.
Octets diagctrl_au_hasard(std::mt19937& hasard, Defaut defaut) {
  // Layout: 64 bytes, one 16-bit entry per category, then the 16-bit keys. An entry is the running
  // total of keys up to and including its category, so a category's keys lie between the previous
  // entry and its own.
  constexpr std::size_t DEBUT = 64;
  Octets o(DEBUT, 0);
  unsigned fin = 0;
  std::uniform_int_distribution<int> de(0, 9);
  for (int c = 0; c < NB_CATEGORIES_DIAGNOSTIC; ++c) {
    // Seven categories in ten add no key and repeat the previous entry, which makes an empty
    // range.
    if (de(hasard) < 3) fin += static_cast<unsigned>(de(hasard));
    unsigned entree = fin;
    // Goes back by 5, or jumps far beyond the keys when the total is too small to subtract from.
    if (defaut == Defaut::desordre && de(hasard) == 0) entree = fin > 5 ? fin - 5 : fin + 5000;
    ecrit_be16(o, DEBUT + 2 * static_cast<std::size_t>(c), entree);
  }
  for (unsigned k = 0; k < fin; ++k) {
    // Keys are kept between 0 and 40 so that random diagnoses have a fair chance of being found.
    ecrit_be16(o, DEBUT + TAILLE_INDEX_CATEGORIES + 2 * k,
               std::uniform_int_distribution<unsigned>(0, 40)(hasard));
  }
  // Takes about half of the keys, which use 2 bytes each; with few keys the cut reaches into the
  // index.
  if (defaut == Defaut::coupe) o.resize(o.size() - std::min<std::size_t>(o.size(), 7 + fin));
  // Leaves only the first 1000 bytes at most of the index, so even finding a category's range can
  // fail.
  if (defaut == Defaut::hors_fichier) o.resize(DEBUT + 1000);
  return o;
}

TEST(IndexDiagnostic, CommeLaLectureDuFichier) {
  std::mt19937 hasard(7);
  const std::string extensions = " 0123456789+";
  for (int essai = 0; essai < 24; ++essai) {
    const Octets octets = diagctrl_au_hasard(hasard, DEFAUTS[static_cast<std::size_t>(essai) % 6]);
    // The same bytes twice: a plain file whose lookups read piece by piece, and a table small
    // enough to be held as an image.
    test::FichierMemoire fichier(octets);
    FichierTable table(std::make_unique<test::FichierMemoire>(octets), TAILLE_MAX_IMAGE);
    ASSERT_TRUE(table.en_memoire());
    std::uniform_int_distribution<std::size_t> ext(0, extensions.size() - 1);
    for (int n = 0; n < 3000; ++n) {
      std::string d(8, ' ');
      // Upper-case and lower-case letters and a blank, so that first characters outside the usual
      // form are tried too.
      d[0] = static_cast<char>("ACZaq "[std::uniform_int_distribution<int>(0, 5)(hasard)]);
      const int categorie = std::uniform_int_distribution<int>(0, 99)(hasard);
      d[1] = static_cast<char>('0' + categorie / 10);
      d[2] = static_cast<char>('0' + categorie % 10);
      d[3] = extensions[ext(hasard)];
      d[4] = extensions[ext(hasard)];
      // The '+' has index 11 in the list, which the modulo 11 can never give.
      d[5] = extensions[ext(hasard) % 11];  // no '+' in the last place
      ListesErreurs l;
      ASSERT_EQ(diagnostic_connu(table.lecture(), 64, d.c_str(), l),
                diagnostic_connu(fichier, 64, d.c_str(), l))
          << essai << " '" << d << "'";
    }
  }
}

TEST(IndexCodeGeo, CommeLaLectureDuFichier) {
  std::mt19937 hasard(11);
  // The 1021 entries of 2 bytes start at 62 and end at 62 + 2042 = 2104, exactly where the records
  // begin.
  constexpr std::size_t INDEX = 62, ENREGS = 2104;
  for (int essai = 0; essai < 24; ++essai) {
    const Defaut defaut = DEFAUTS[static_cast<std::size_t>(essai) % 6];
    Octets o(ENREGS, 0);
    unsigned fin = 0;
    std::uniform_int_distribution<int> de(0, 9);
    for (int p = 0; p < 1021; ++p) {
      if (de(hasard) < 4) fin += static_cast<unsigned>(de(hasard));
      unsigned entree = fin;
      // 0x8001 has its top bit set and would be negative if read as signed; the other choice makes
      // the entry decrease.
      if (defaut == Defaut::desordre && de(hasard) == 0) entree = de(hasard) < 5 ? 0x8001 : fin / 2;
      ecrit_be16(o, INDEX + 2 * static_cast<std::size_t>(p), entree);
    }
    for (unsigned r = 0; r < fin; ++r) {
      const std::size_t p = ENREGS + 4 * r;
      o.resize(p + 4);
      o[p] = static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 99)(hasard));
      // A record is 4 bytes: a number from 0 to 99 in the first, a value in the other three. The
      // first byte is put back in the top of the word so that this write does not erase it.
      ecrit_be32(o, p,
                 (std::uint32_t{o[p]} << 24) |
                     std::uniform_int_distribution<std::uint32_t>(0, 260000)(hasard));
    }
    // Drops the last third of the records, while the index still counts them.
    if (defaut == Defaut::coupe) o.resize(o.size() - 4 * fin / 3);
    // Removes the records and the last five entries of the index.
    if (defaut == Defaut::hors_fichier) o.resize(ENREGS - 10);
    test::FichierMemoire fichier(o);
    FichierTable table(std::make_unique<test::FichierMemoire>(o), TAILLE_MAX_IMAGE);
    ASSERT_TRUE(table.en_memoire());
    for (int n = 0; n < 3000; ++n) {
      char code[5];
      const int prefixe = std::uniform_int_distribution<int>(0, 999)(hasard);
      code[0] = static_cast<char>('0' + prefixe / 100);
      code[1] = static_cast<char>('0' + prefixe / 10 % 10);
      code[2] = static_cast<char>('0' + prefixe % 10);
      // One code in ten has a letter in second place, where the prefix is no longer a plain
      // number.
      if (de(hasard) == 0) code[1] = "AB"[de(hasard) % 2];
      code[3] = static_cast<char>('0' + de(hasard));
      code[4] = static_cast<char>('0' + de(hasard));
      char en_memoire[5], lu[5];
      code_geographique(table.lecture(), code, en_memoire);
      code_geographique(fichier, code, lu);
      // The results are 5 characters without a final NUL, hence the explicit lengths.
      ASSERT_EQ(std::string(en_memoire, 5), std::string(lu, 5))
          << essai << " '" << std::string(code, 5) << "'";
    }
  }
}

TEST(FichierTable, AuDelaDeLaBorneLuDansLeFichier) {
  const Octets octets = {1, 2, 3, 4, 5};
  // The bound is inclusive: 5 bytes under a bound of 5 are held in memory, under a bound of 4 they
  // stay in the file.
  FichierTable petite(std::make_unique<test::FichierMemoire>(octets), 5);
  FichierTable grande(std::make_unique<test::FichierMemoire>(octets), 4);
  EXPECT_TRUE(petite.en_memoire());
  EXPECT_FALSE(grande.en_memoire());
  EXPECT_TRUE(grande.image().empty());
  for (FichierTable* t : {&petite, &grande}) {
    unsigned char lus[4] = {};
    EXPECT_EQ(t->taille(), 5);
    // From position 2, three bytes give 3, 4, 5 and end exactly with the file. From position 3
    // only two are left, and an exact read refuses a partial result.
    EXPECT_TRUE(lit_exactement(*t, 2, lus, 3));
    EXPECT_EQ(lus[0], 3);
    EXPECT_EQ(lus[2], 5);
    EXPECT_FALSE(lit_exactement(*t, 3, lus, 3)) << "cut short by the end";
    EXPECT_FALSE(t->positionne(-1));
  }
  // The lookups' reads: the same bytes from the image and from the file,
  // fewer where the table ends, none before its start or past its end.
  struct Cas {
    std::int64_t position;
    std::size_t n;
    std::vector<unsigned char> attendus;
  };
  const Cas cas[] = {
      {0, 5, {1, 2, 3, 4, 5}}, {3, 4, {4, 5}}, {5, 2, {}}, {6, 1, {}}, {-1, 2, {}}, {1, 1, {2}}};
  for (FichierTable* t : {&petite, &grande}) {
    for (const Cas& c : cas) {
      std::array<unsigned char, 8> place{};
      // Eight bytes are more than the longest read here, so the file side needs no further memory
      // in this loop.
      Brouillon brouillon(place);
      std::span<const unsigned char> lus;
      // A read that gives fewer bytes, or none, still counts as done; the caller must look at the
      // length.
      ASSERT_EQ(t->lecture().lit(c.position, c.n, &lus, brouillon), IssueLecture::lue);
      EXPECT_EQ(std::vector<unsigned char>(lus.begin(), lus.end()), c.attendus)
          << t->en_memoire() << " " << c.position << " " << c.n;
      // The exact form returns a pointer only when the full count is there: asking 4 bytes from
      // position 3 gives null, although the call above returned two.
      EXPECT_EQ(t->lecture().lit_exactement(c.position, c.n, brouillon) != nullptr,
                c.attendus.size() == c.n)
          << t->en_memoire() << " " << c.position << " " << c.n;
    }
  }
  // From the file, a read beyond the caller's buffer takes memory that can
  // fail; from the image it takes none.
  Brouillon sans_place;
  bool sans_memoire = false;
  // The image is read first on purpose: it must not use up the armed failure, which the file read
  // then meets.
  fait_echouer_allocation(1);
  EXPECT_NE(petite.lecture().lit_exactement(0, 5, sans_place, &sans_memoire), nullptr);
  EXPECT_FALSE(sans_memoire);
  EXPECT_EQ(grande.lecture().lit_exactement(0, 5, sans_place, &sans_memoire), nullptr);
  // The flag is what tells a lack of memory from a table that ends too early, as both return null.
  EXPECT_TRUE(sans_memoire);
  // Disarmed so that the failure cannot reach a later test.
  fait_echouer_allocation(0);
}

// The coefficients of reffghad.tab decoded at opening against those read from
// the file at each lookup: random record lengths, sections that start inside,
// near the end of or past the file, negative coefficients, numbers on both
// sides of the decoded range.
TEST_F(Index, CoefficientsCommeLaLectureDuFichier) {
  // Keeps the four coefficients of the last product. Comparing them one by one finds a wrong
  // coefficient that the product alone could hide, for instance behind a zero.
  struct Produits final : TraceGroupage {
    void produit(const ProduitTrace& p) override { dernier = p; }
    ProduitTrace dernier;
  };
  for (int essai = 0; essai < 40; ++essai) {
    const std::size_t taille = std::uniform_int_distribution<std::size_t>(200, 3000)(hasard_);
    Octets o(taille, 0);
    // Random bytes after the five descriptors give coefficients of both signs.
    for (std::size_t k = TAILLE_ENTETE_TABLE + 5 * TAILLE_DESCRIPTEUR; k < taille; ++k) {
      o[k] = static_cast<unsigned char>(hasard_());
    }
    // One record length for the five sections. It may be 0, in which case successive records do
    // not advance, or too short to hold a coefficient without overlapping the next.
    const auto long_enreg =
        static_cast<unsigned char>(std::uniform_int_distribution<unsigned>(0, 12)(hasard_));
    for (std::size_t s = 0; s < 5; ++s) {
      const std::size_t d = TAILLE_ENTETE_TABLE + s * TAILLE_DESCRIPTEUR;
      o[d + POSITION_LONG_ENREG] = long_enreg;
      ecrit_be32(o, d + POSITION_DEBUT_SECTION,
                 std::uniform_int_distribution<std::uint32_t>(
                     0, static_cast<std::uint32_t>(taille + 50))(hasard_));
    }
    ecrit(NOM_REFFGHAD, o);
    ASSERT_EQ(ouvre_reffghad(memoire_, repertoire_), OUVERTURE_REUSSIE);
    ASSERT_EQ(ouvre_reffghad(fichier_, repertoire_), OUVERTURE_REUSSIE);
    ASSERT_TRUE(memoire_.coefficients.prets);
    ASSERT_FALSE(fichier_.coefficients.prets);
    // From -1, which is no record number, to 40 past the decoded range, where the memory side can
    // no longer answer from its decoded coefficients.
    for (int n = -1; n <= NB_COEFFICIENTS_INDEXES + 40; ++n) {
      // Each number is tried with a neutral MPA and with the MPA taken from the table.
      for (const int code_mpa : {-1, n}) {
        Produits m, f;
        const std::optional<double> pm = produit_ponderation(memoire_, n, n, code_mpa, n, &m);
        const std::optional<double> pf = produit_ponderation(fichier_, n, n, code_mpa, n, &f);
        // Compares presence as well as value, and the value exactly: decoding at opening must not
        // change a single bit of the product.
        ASSERT_EQ(pm, pf) << essai << " " << n;
        ASSERT_EQ(m.dernier.c_mpp, f.dernier.c_mpp) << essai << " " << n;
        ASSERT_EQ(m.dernier.c_mpa, f.dernier.c_mpa) << essai << " " << n;
        ASSERT_EQ(m.dernier.c_ik, f.dernier.c_ik) << essai << " " << n;
        ASSERT_EQ(m.dernier.c_pond, f.dernier.c_pond) << essai << " " << n;
      }
    }
    ferme_tables(memoire_);
    ferme_tables(fichier_);
  }
}

}  // namespace
}  // namespace korvane

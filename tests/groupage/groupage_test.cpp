/*
 * Runs whole records through `groupe_rpss` and checks the return code, the control codes, the GHPC
 * and the tariff zones it produces. The fixture writes small text-described tables into a test
 * directory and pins the current date; a test then changes a few fields of a valid record and
 * reads the result back through short helpers. Some tests go below that level and call the GHPC,
 * weighting and threshold lookups directly, which requires the tables to be open already, either
 * by an earlier grouping or by an explicit opening. Others damage, remove or replace a table file
 * between two groupings to check what the state keeps from one record to the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "enreg_test.h"
#include "groupage/ghpc.h"
#include "groupage/groupage.h"
#include "groupage/tables.h"
#include "groupage/zones.h"
#include "plateforme/plateforme.h"
#include "rpss/dates.h"
#include "tables_communes.h"
#include "tables_test.h"

namespace korvane {
namespace {

namespace c = champ_rpss;
using test::EnregTest;

// One state and one result per test. The tables open in `etat_` stay open between calls of
// `groupe`, so a table rewritten by `construit` is not seen until it is closed or opened again.
class Groupage : public ::testing::Test {
 protected:
  // Only writes the table files; none is opened here. The pinned date is given year first, unlike
  // the dates of the records, which are day first.
  void SetUp() override {
    fixe_date_du_jour("20070615");
    dir_ = test::repertoire_test();
    construit("transstd", test::SOURCE_TRANSSTD);
    construit("hadghpec", test::SOURCE_HADGHPEC);
    construit("transint", test::SOURCE_TRANSINT);
    construit("reffghad", test::SOURCE_REFFGHAD);
    construit("diagctrl", test::SOURCE_DIAGCTRL);
  }
  void TearDown() override {
    ferme_tables(etat_.tables);
    fixe_date_du_jour(nullptr);
  }

  void construit(std::string_view nom, std::string_view source) {
    test::construit_table(dir_, nom, source);
  }
  std::string repertoire() const { return dir_.string() + "/"; }

  // The directory text is a named local so that it lives through the call. `resultat_` is
  // overwritten by each call, so `codes`, `ghpc` and `zone` describe the last record grouped.
  int groupe(const EnregTest& e) {
    const std::string r = repertoire();
    return groupe_rpss(etat_, EntreeGroupage{e.c_str(), r}, &resultat_);
  }
  // The list of codes is a fixed array closed by its first 0. The order is kept, since the tests
  // also check in which order the controls raise their codes.
  std::vector<int> codes() const {
    std::vector<int> v;
    for (int e : resultat_.erreurs_controle) {
      if (e == 0) break;
      v.push_back(e);
    }
    return v;
  }
  // Built from pointer and size, so it does not count on a final NUL, whereas `ghpc` below reads
  // up to one.
  std::string code_retour() const {
    return std::string(resultat_.code_retour.data(), resultat_.code_retour.size());
  }
  std::string ghpc() const { return std::string(resultat_.ghpc.data()); }
  // Gives one slice as "zone start end days", for instance "1 05012007 20012007 16". The dates are
  // taken as 8 characters each, so badly formed ones come out unchanged.
  std::string zone(int i) const {
    const ZoneTarifaire& z = resultat_.zones[static_cast<std::size_t>(i)];
    return std::to_string(z.zone) + " " + std::string(z.date_debut.data(), 8) + " " +
           std::string(z.date_fin.data(), 8) + " " + std::to_string(z.nb_jours);
  }

  test::fs::path dir_;
  EtatGroupage etat_;
  ResultatGroupage resultat_;
};

using Codes = std::vector<int>;

TEST_F(Groupage, EnregistrementSansErreur) {
  EnregTest e;
  // From 5 to 20 January, both days counted, makes 16 days, within the first interval.
  e.met(c::date_fin_sous_sequence, "20012007").met(c::date_debut_sous_sequence, "05012007");
  EXPECT_EQ(groupe(e), 0);
  EXPECT_EQ(code_retour(), "000");
  // MPP 05, MPA 01 and IK 040 form the triple 5 1 4, which the test table maps to 0514.
  EXPECT_EQ(ghpc(), "0514");
  EXPECT_EQ(resultat_.ghpc[4], '\0');
  EXPECT_EQ(std::string(resultat_.version_classification.data(), 2), "07");
  EXPECT_EQ(codes(), Codes{});
  ASSERT_EQ(resultat_.nb_zones, 1);
  // Weighting 0.9 in the first interval: y = 90, below the first upper threshold.
  EXPECT_EQ(zone(0), "1 05012007 20012007 16");
  EXPECT_EQ(std::string(etat_.enreg_courant.data()), e.texte());
}

// Day 1 is the sequence start, 1 January, and the first interval ends on day 30. A sub-sequence
// from 25 January to 10 February is therefore split into 6 days up to the 30th and 11 days from
// the 31st.
TEST_F(Groupage, TranchesAcrossIntervals) {
  struct Cas {
    const char* debut;
    const char* fin;
    std::vector<std::string> zones;
  };
  const Cas cas[] = {
      {"25012007", "10022007", {"1 25012007 30012007 6", "2 31012007 10022007 11"}},
      {"30012007", "30012007", {"1 30012007 30012007 1"}},
      {"31012007", "31012007", {"2 31012007 31012007 1"}},
      // More than 999 days: the count is capped, the dates are true.
      {"01012007", "31122010", {"1 01012007 30012007 30", "2 31012007 31122010 999"}},
  };
  for (const Cas& k : cas) {
    EnregTest e;
    // The exit and sequence end fields are blanked because their default, 31 January, would come
    // before the end of the longer sub-sequences.
    e.met(c::date_debut_sous_sequence, k.debut)
        .met(c::date_fin_sous_sequence, k.fin)
        .met(c::date_sortie, "")
        .met(c::mode_sortie, "")
        .met(c::date_fin_sequence, "");
    EXPECT_EQ(groupe(e), 0) << k.debut;
    ASSERT_EQ(resultat_.nb_zones, static_cast<int>(k.zones.size())) << k.debut;
    for (std::size_t i = 0; i < k.zones.size(); ++i)
      EXPECT_EQ(zone(static_cast<int>(i)), k.zones[i]);
  }
}

// The slice dates are walked on from one slice to the next: whatever the
// sub-sequence, each slice holds its count of days, starts the day after the
// one before ends, and the slices cover the sub-sequence, across month ends,
// 29 February and years, up to lengths past the walk's bound.
TEST_F(Groupage, DatesDesTranchesSuiviesDeProcheEnProche) {
  const char* debut_sequence = "01012007";
  // Gives the date `decalage` days after 1 January 2007 in record form: 0 gives 01012007 and 31
  // gives 01022007. The buffer holds the 8 digits and the final NUL.
  auto texte_date = [debut_sequence](int decalage) {
    int j = 0, m = 0, a = 0;
    date_plus_jours(debut_sequence, decalage, &j, &m, &a);
    char t[9];
    std::snprintf(t, sizeof t, "%02d%02d%04d", j, m, a);
    return std::string(t, 8);
  };
  int verifies = 0;
  // 44 starts, 37 days apart, so that the day of the month shifts each time; they run from January
  // 2007 into 2011 and pass 29 February 2008. With 16 lengths that makes 704 sub-sequences.
  for (int debut = 0; debut < 1600; debut += 37) {
    for (int longueur : {1, 2, 28, 29, 30, 31, 59, 60, 365, 366, 399, 400, 401, 402, 800, 1500}) {
      const std::string premier = texte_date(debut);
      // The end date is included, hence the minus one: a length of 1 starts and ends on the same
      // day.
      const std::string dernier = texte_date(debut + longueur - 1);
      EnregTest e;
      e.met(c::date_debut_sous_sequence, premier)
          .met(c::date_fin_sous_sequence, dernier)
          .met(c::date_sortie, "")
          .met(c::mode_sortie, "")
          .met(c::date_fin_sequence, "");
      // Records that are refused or have no slice are passed over; the count checked after the
      // loops keeps the test from succeeding on nothing.
      if (groupe(e) != 0 || resultat_.nb_zones <= 0) continue;
      ++verifies;
      const auto& zones = resultat_.zones;
      const auto n = static_cast<std::size_t>(resultat_.nb_zones);
      const std::string contexte = premier + " " + dernier;
      EXPECT_EQ(std::string(zones[0].date_debut.data(), 8), premier) << contexte;
      EXPECT_EQ(std::string(zones[n - 1].date_fin.data(), 8), dernier) << contexte;
      for (std::size_t i = 0; i < n; ++i) {
        const char* d = zones[i].date_debut.data();
        const char* f = zones[i].date_fin.data();
        EXPECT_TRUE(date_valide(d) && date_valide(f)) << contexte;
        // Once the count reaches the cap it no longer equals the distance between the two dates,
        // so only lower counts are compared.
        if (zones[i].nb_jours < NB_JOURS_MAX) {
          EXPECT_EQ(ecart_jours(d, f) + 1, zones[i].nb_jours) << contexte << " slice " << i;
        }
        if (i > 0) {
          EXPECT_EQ(ecart_jours(zones[i - 1].date_fin.data(), d), 1) << contexte << " slice " << i;
        }
      }
    }
  }
  // Out of the 704 combinations.
  EXPECT_GT(verifies, 500);
}

TEST_F(Groupage, ProduitAuSeuilExact) {
  // 1.1 x 1.1 x 1.0 x 1.0 is 1.2100000000000002 in double: y is just above
  // 121 and falls in the pair 121 to 150, not 100 to 121.
  EnregTest e;
  // The single day 31 January is day 31, the first of the second interval, hence weighting code 2
  // in the direct call below.
  e.met(c::indice_karnofsky, "030")
      .met(c::date_debut_sous_sequence, "31012007")
      .met(c::date_fin_sous_sequence, "31012007");
  EXPECT_EQ(groupe(e), 0);
  ASSERT_EQ(resultat_.nb_zones, 1);
  EXPECT_EQ(resultat_.zones[0].zone, 3);
  const std::optional<double> p = produit_ponderation(etat_.tables, 2, 5, 1, 3);
  ASSERT_TRUE(p.has_value());
  // Compared exactly, not within a tolerance: the last bits decide on which side of the threshold
  // y falls.
  EXPECT_EQ(*p, 1.2100000000000002);
  // A neutral MPA gives the same product as a coefficient of exactly 1.0.
  EXPECT_EQ(produit_ponderation(etat_.tables, 2, 5, -1, 3), p);
  // y equal to a lower threshold falls in its pair; equal to an upper one, not.
  EXPECT_EQ(cherche_zone(etat_.tables, 1.0), 2);
  // The lookup works on the product times 100: 1.0 is y = 100 and opens the second pair, 0.99 is y
  // = 99 and stays in the first.
  EXPECT_EQ(cherche_zone(etat_.tables, 0.99), 1);
  EXPECT_EQ(cherche_zone(etat_.tables, 600.0), 0);  // at the last upper threshold: no pair
}

TEST_F(Groupage, OrdreDuProduitDePonderation) {
  // The four factors multiplied as ((weighting x IK) x MPA) x MPP: in these
  // cases another order lands on the threshold itself and picks the upper zone.
  construit("reffghad", R"(table reffghad
section 1 mpp
1 -> 0.5
2 -> 0.1
section 2 mpa
1 -> 0.6
2 -> 3.0
section 3 ik
1 -> 0.6
2 -> 1.2
section 4 ponderation
1 -> 1.5
2 -> 3.0
section 5 reserve
)");
  construit("transint", R"(table transint
section 1 intervalles
1 100000 -> 1
section 2 seuils
0 0.27 -> 1
0.27 1.08 -> 2
1.08 600 -> 3
)");
  // `construit` only writes files and no record is grouped here, so both tables must be opened by
  // hand before the lookups.
  ASSERT_EQ(ouvre_reffghad(etat_.tables, repertoire()), OUVERTURE_REUSSIE);
  ASSERT_EQ(ouvre_transint(etat_.tables, repertoire()), OUVERTURE_REUSSIE);
  struct Cas {
    int codes;  // the same record number in the four sections
    double y;
    int zone;
  };
  // In the first case 1.5 x 0.6 x 0.6 x 0.5 would be 0.27 on paper, the start of zone 2; in double
  // it ends just below, so zone 1 is right. In the second, 3.0 x 1.2 x 3.0 x 0.1 stays just under
  // 1.08 and keeps zone 2 instead of 3.
  const Cas cas[] = {{1, 26.999999999999996, 1}, {2, 107.99999999999999, 2}};
  for (const Cas& k : cas) {
    const std::optional<double> p =
        produit_ponderation(etat_.tables, k.codes, k.codes, k.codes, k.codes);
    ASSERT_TRUE(p.has_value()) << k.codes;
    EXPECT_EQ(*p * 100.0, k.y) << k.codes;
    EXPECT_EQ(cherche_zone(etat_.tables, *p), k.zone) << k.codes;
  }
}

// In each row the return value is the first code of the list, or 0 when the list is empty.
TEST_F(Groupage, CodesDuGhpc) {
  struct Cas {
    const char* nom;
    const char* mpp;
    const char* mpa;
    const char* ik;
    int retour;
    Codes codes;
    const char* ghpc;
  };
  // The blank MPA raises 516 but still counts as code 1, which gives 0501; "1a" raises the same
  // 516 and finds no group. For MPP 05 and MPA 01 the table has IK codes 1, 4 and 5, so 020 falls
  // in a gap: 525. MPA 02 stops at IK 3, so 050 is above it: 524. A blank before or after the
  // digits of a field is accepted, one between them is not.
  const Cas cas[] = {
      {"MPA blanc: code 1", "05", "  ", "010", 516, {516}, "0501"},
      {"MPA chiffre et lettre", "05", "1a", "010", 516, {516}, "9999"},
      {"IK entre deux codes", "05", "01", "020", 525, {525}, "9999"},
      {"IK au-dessus du couple", "05", "02", "050", 524, {524}, "9999"},
      {"IK sous le couple", "05", "03", "040", 525, {525}, "9999"},
      {"couple absent", "02", "02", "040", 517, {517}, "9999"},
      {"MPP et IK inconnus", "07", "01", "060", 25, {25, 26}, "9999"},
      {"MPA, MPP et IK inconnus", "07", "09", "060", 25, {516, 25, 26}, "9999"},
      {"IK blanc-50", "05", "01", " 50", 0, {}, "0505"},
      {"IK 50-blanc", "05", "01", "50 ", 0, {}, "0505"},
      {"IK 050", "05", "01", "050", 0, {}, "0505"},
      {"IK 5-blanc-0", "05", "01", "5 0", 26, {26}, "9999"},
      {"MPP sous la premiere cle", "00", "01", "040", 25, {25}, "9999"},
      {"MPP 5 suivi de blanc", "5 ", "01", "040", 0, {}, "0514"},
  };
  for (const Cas& k : cas) {
    EnregTest e;
    e.met(c::mpp, k.mpp).met(c::mpa, k.mpa).met(c::indice_karnofsky, k.ik);
    EXPECT_EQ(groupe(e), k.retour) << k.nom;
    EXPECT_EQ(codes(), k.codes) << k.nom;
    EXPECT_EQ(ghpc(), k.ghpc) << k.nom;
  }
}

// Calls the lookup directly because it writes back through `mpa` and `ik`: the corrected codes are
// what the weighting then uses, and a grouped record does not show them.
TEST_F(Groupage, CodesChangesParLaRecherche) {
  int mpa = 2, ik = 5;
  ListesErreurs l;
  EXPECT_EQ(cherche_ghpc(etat_.tables, 5, &mpa, &ik, l), GHPC_ABSENT);  // not open yet
  EXPECT_EQ(ouvre_hadghpec(etat_.tables, repertoire()), 0);
  // Empties the list so that its first place holds the code of the next lookup. The two codes are
  // also set again before each call, since the previous one may have changed them.
  raz_erreurs(l);
  mpa = 2;
  ik = 5;
  EXPECT_EQ(cherche_ghpc(etat_.tables, 5, &mpa, &ik, l), GHPC_ABSENT);
  EXPECT_EQ(ik, 3) << "524 lowers the IK code to the pair's highest";
  EXPECT_EQ(l.erreurs_controle[0], 524);
  raz_erreurs(l);
  mpa = 1;
  ik = 2;
  EXPECT_EQ(cherche_ghpc(etat_.tables, 5, &mpa, &ik, l), GHPC_ABSENT);
  EXPECT_EQ(ik, 2) << "525 leaves it";
  raz_erreurs(l);
  mpa = 2;
  ik = 1;
  EXPECT_EQ(cherche_ghpc(etat_.tables, 2, &mpa, &ik, l), GHPC_ABSENT);
  // -1 is the value for which `produit_ponderation` counts the MPA as exactly 1.0.
  EXPECT_EQ(mpa, -1) << "517 makes the MPA coefficient neutral";
  EXPECT_EQ(l.erreurs_controle[0], 517);
}

TEST_F(Groupage, NonBloquantEtBloque) {
  EnregTest e;
  // An entry on 31 December 1984 raises 505, which is returned without stopping the grouping. The
  // birth date is moved too, but stays before the entry.
  e.met(c::date_entree, "31121984")
      .met(c::date_naissance, "01011950")
      .met(c::mpa, "")
      .met(c::date_debut_sequence, "01012007");
  EXPECT_EQ(groupe(e), 505);
  EXPECT_EQ(code_retour(), "505");
  // The control code comes before 516, raised by the blank MPA during the GHPC lookup.
  EXPECT_EQ(codes(), (Codes{505, 516}));
  // The default sub-sequence is 1 to 31 January, and day 31 opens the second interval, hence two
  // slices.
  EXPECT_EQ(resultat_.nb_zones, 2) << "zones are computed on the normal path";

  EnregTest b;
  // 31 February cannot be a birth date: code 2 is blocking. The other damaged fields check that
  // the remaining controls still run and add their codes.
  b.met(c::date_naissance, "31021950")
      .met(c::mpp, "07")
      .met(c::date_entree, "31121984")
      .met(c::date_debut_sous_sequence, "0101200x")
      .met(c::date_fin_sous_sequence, " 5012007");
  EXPECT_EQ(groupe(b), 2);
  EXPECT_EQ(code_retour(), "002");
  EXPECT_EQ(ghpc(), "9999");
  // " 5012007" sorts before "01012007" as text: the sequence starts "after" it.
  EXPECT_EQ(codes(), (Codes{2, 13, 505, 12, 25}));
  // A blocked record gets one zone, 99, with a day count of 0, in place of slices computed from
  // dates that cannot be read.
  ASSERT_EQ(resultat_.nb_zones, 1);
  // The blocked zone carries the sub-sequence dates exactly as they stand.
  EXPECT_EQ(zone(0), "99 0101200x  5012007 0");
}

TEST_F(Groupage, JourDeDebutAvantLaSequence) {
  // Dates compare as text: a sequence start of " 5" sorts before "04", so no
  // order code is raised and the sub-sequence starts on day 0.
  EnregTest e;
  // The entry date needs the leading blank as well: the default "01012007" would sort after "
  // 5012007" and put the sequence before the entry.
  e.met(c::date_entree, " 1012007")
      .met(c::date_debut_sequence, " 5012007")
      .met(c::date_debut_sous_sequence, "04012007")
      .met(c::date_fin_sous_sequence, "10012007");
  EXPECT_EQ(groupe(e), 0);
  ASSERT_EQ(resultat_.nb_zones, 1);
  // 4 January is one day before the sequence start, hence day 0, while the first interval begins
  // on day 1. The slice is moved to 5 January and counts 6 days up to the 10th.
  EXPECT_EQ(zone(0), "1 05012007 10012007 6") << "the slice starts on the interval's first day";
}

TEST_F(Groupage, GenreRefuseEtMemoireEpuisee) {
  EnregTest e;
  // The format is refused before any table is opened, and it reports the same fatal code as a
  // failed allocation.
  e.met(c::format, "H12");
  EXPECT_EQ(groupe(e), GROUPAGE_IMPOSSIBLE);
  EXPECT_EQ(etat_.erreurs.erreurs_fatales[0], code_erreur::FATALE_MEMOIRE);
  EXPECT_FALSE(etat_.tables.transstd) << "tables untouched";

  // Arms the failure of the next counted allocation; 0 disarms it. It is disarmed before the last
  // grouping, which also shows that the same state works again after a failure.
  fait_echouer_allocation(1);
  EXPECT_EQ(groupe(EnregTest()), GROUPAGE_IMPOSSIBLE);
  fait_echouer_allocation(0);
  EXPECT_EQ(etat_.erreurs.erreurs_fatales[0], code_erreur::FATALE_MEMOIRE);
  EXPECT_EQ(groupe(EnregTest().met(c::format, "HA2")), 0);
}

TEST_F(Groupage, TableAbsenteRouverteAChaqueEnregistrement) {
  // With one table missing, the tables already opened must be closed again. The second pass checks
  // that the record after a failure tries afresh and that the fatal errors do not pile up: the
  // count stays 1.
  test::fs::remove(dir_ / "reffghad.tab");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(groupe(EnregTest()), GROUPAGE_IMPOSSIBLE);
    EXPECT_EQ(etat_.erreurs.nb_erreurs_fatales, 1);
    EXPECT_EQ(etat_.erreurs.erreurs_fatales[0], code_erreur::FATALE_TABLE);
    EXPECT_FALSE(etat_.tables.transstd);
    EXPECT_FALSE(etat_.tables.hadghpec);
  }
  // hadghpec.tab opened: the version is written even though the record failed.
  EXPECT_EQ(std::string(resultat_.version_classification.data(), 2), "07");
  // Once the file is back, the next record succeeds without any reset by the caller.
  construit("reffghad", test::SOURCE_REFFGHAD);
  EXPECT_EQ(groupe(EnregTest()), 0);
}

TEST_F(Groupage, TableRemplaceeRelueApresLaFermeture) {
  // The image read at opening serves the run; closing the tables drops it, so
  // the next opening reads the replaced file.
  EXPECT_EQ(groupe(EnregTest()), 0);
  EXPECT_EQ(ghpc(), "0514");
  ASSERT_TRUE(etat_.tables.hadghpec->en_memoire());
  std::string source(test::SOURCE_HADGHPEC);
  // 13 is the length of the text replaced, "5 1 4 -> 0514". If the test table lost that line,
  // `find` would give npos and `replace` would throw.
  source.replace(source.find("5 1 4 -> 0514"), 13, "5 1 4 -> 0999");
  construit("hadghpec", source);
  // The file now says 0999, but the open table still answers from its image.
  EXPECT_EQ(groupe(EnregTest()), 0);
  EXPECT_EQ(ghpc(), "0514");
  ferme_tables(etat_.tables);
  // The index over the records goes with the table: kept, it would describe an image that no
  // longer exists.
  EXPECT_FALSE(etat_.tables.ghpc_indexe);
  EXPECT_EQ(groupe(EnregTest()), 0);
  EXPECT_EQ(ghpc(), "0999");
}

TEST_F(Groupage, RepertoireSansSeparateur) {
  const std::string r = dir_.string();
  // The directory is put straight before the file name, so without its final separator no table is
  // found.
  EXPECT_EQ(groupe_rpss(etat_, EntreeGroupage{EnregTest().c_str(), r}, &resultat_),
            GROUPAGE_IMPOSSIBLE);
  EXPECT_EQ(etat_.erreurs.erreurs_fatales[0], code_erreur::FATALE_TABLE);
}

TEST_F(Groupage, NomDeTableEnCapitales) {
  // Only the upper-case name exists now; on a file system that tells case apart, opening must try
  // it too.
  test::fs::rename(dir_ / "transstd.tab", dir_ / "TRANSSTD.TAB");
  EXPECT_EQ(groupe(EnregTest()), 0);
}

}  // namespace
}  // namespace korvane

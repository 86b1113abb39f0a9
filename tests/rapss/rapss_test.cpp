#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "enreg_test.h"
#include "rapss/comparaison.h"
#include "rapss/rapss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

namespace c = champ_rpss;
using test::EnregTest;

// An output stream that keeps what it is given.
class SortieMemoire final : public FluxTexteSortie {
 public:
  void ecrit(std::string_view texte) override { contenu += texte; }
  void vide() override { ++nb_vidages; }
  bool ferme() override { return true; }
  bool en_echec() const override { return false; }
  std::string contenu;
  int nb_vidages = 0;
};

class LigneRapss : public ::testing::Test {
 protected:
  LigneRapss() {
    std::memcpy(resultat_.code_retour.data(), "000", 3);
    std::memcpy(resultat_.ghpc.data(), "0054", 5);
    resultat_.nb_zones = 1;
    resultat_.zones[0].zone = 2;
    resultat_.zones[0].nb_jours = 31;
    std::memset(origine_, ' ', sizeof origine_);
  }
  // A carried grouping "12", `code`, `ghpc`, its zone count, then per zone
  // its number, two dates and its days.
  struct ZonePortee {
    std::string zone, nb_jours;
  };
  void porte(const char* code, const char* ghpc, const std::vector<ZonePortee>& zones) {
    std::string g = std::string("12") + code + ghpc + std::to_string(zones.size());
    for (const ZonePortee& z : zones) g += z.zone + "0101200731012007" + z.nb_jours;
    std::memset(origine_, ' ', sizeof origine_);
    std::memcpy(origine_, g.data(), g.size());
  }
  std::string ligne(const EnregTest& e) {
    const DatesRpss dates(e.c_str());
    ContexteRapss ctx{rapss_,    diff_,    nullptr,    e.c_str(), dates,
                      resultat_, origine_, compteurs_, ecrits_};
    return construit_ligne_rapss(ctx, e.c_str(), 1);
  }

  SortieMemoire rapss_;
  SortieMemoire diff_;
  ResultatGroupage resultat_;
  char origine_[champ_groupage::LONGUEUR_MAX];
  CompteursComparaison compteurs_;
  std::int64_t ecrits_ = 0;
};

TEST_F(LigneRapss, PlusEnFinDeDiagnostic) {
  struct Cas {
    const char* diagnostic;
    const char* attendu;
  };
  const Cas cas[] = {
      {"C50+++  ", "C50   "}, {"Z51+    ", "Z51+  "}, {"C50+ 1  ", "C50+ 1"},
      {"++++++  ", "      "}, {"C5+ ++xy", "C5+   "}, {"C50  +  ", "C50   "},
  };
  for (const Cas& k : cas) {
    EnregTest e;
    e.met(c::indice_karnofsky, "04+")
        .met(c::dp, k.diagnostic)
        .met(c::das_numero(0), "Z51+")
        .met(c::das_numero(1), k.diagnostic);
    const std::string l = ligne(e);
    EXPECT_EQ(l.substr(81, 6), k.attendu) << k.diagnostic;
    EXPECT_EQ(l.substr(93, 6), k.attendu) << k.diagnostic;
    // The scan never reaches the field before.
    EXPECT_EQ(l.substr(78, 3), "04+") << k.diagnostic;
    EXPECT_EQ(l.substr(87, 6), "Z51+  ") << k.diagnostic;
  }
}

TEST_F(LigneRapss, LongueurEtSansTableGeographique) {
  EnregTest e;
  e.met(c::code_postal, "");
  const std::string l = ligne(e);
  EXPECT_EQ(l.size(), 174u + 5u);
  EXPECT_EQ(l.substr(33, 5), "  999");
  EXPECT_EQ(l.substr(164, 2), "02");
  EXPECT_EQ(l.substr(166),
            "0000054"
            "1"
            "02031");

  EnregTest mars;
  mars.met(c::date_fin_sous_sequence, "01032007").met(c::code_postal, "75012");
  EXPECT_EQ(ligne(mars).substr(33, 5), "75999");
  EXPECT_EQ(ligne(mars).substr(164, 2), "03");
}

TEST_F(LigneRapss, NombresTronquesAuLargeur) {
  resultat_.nb_zones = 2;
  resultat_.zones[0] = ZoneTarifaire{123, {}, {}, -5};
  resultat_.zones[1] = ZoneTarifaire{7, {}, {}, 1234};
  EnregTest e;
  EXPECT_EQ(ligne(e).substr(166),
            "00000542"
            "12-05"
            "07123");
}

// The fields' numbers written in place equal the C library's "%0<n>d" cut to n,
// over every width the line uses and values of every kind: filling the
// width, just past it, negative, far too wide.
template <std::size_t N>
void verifie_nombres_fixes(std::mt19937_64& alea) {
  std::vector<long long> valeurs = {0,
                                    1,
                                    9,
                                    10,
                                    99,
                                    100,
                                    999,
                                    1000,
                                    9999,
                                    10000,
                                    99999,
                                    100000,
                                    -1,
                                    -9,
                                    -10,
                                    -99,
                                    -100,
                                    -9999,
                                    -100000,
                                    1LL << 31,
                                    -(1LL << 31),
                                    std::numeric_limits<long long>::max(),
                                    std::numeric_limits<long long>::min()};
  for (int i = 0; i < 3000; ++i) {
    const auto brut = static_cast<long long>(alea());
    valeurs.push_back(brut % 200000 - 50000);
    valeurs.push_back(brut >> (alea() % 64));
  }
  for (const long long v : valeurs) {
    char champ[N + 1];
    std::memset(champ, '#', sizeof champ);
    ecrit_nombre_fixe<N>(champ, v);
    char texte[48];
    std::snprintf(texte, sizeof texte, "%0*lld", static_cast<int>(N), v);
    EXPECT_EQ(std::string(champ, N), std::string(texte).substr(0, N))
        << "width " << N << " value " << v;
    EXPECT_EQ(champ[N], '#') << "width " << N << " value " << v;
  }
}

TEST(NombresFixes, CommeLeFormatGeneral) {
  std::mt19937_64 alea(7);
  verifie_nombres_fixes<1>(alea);
  verifie_nombres_fixes<2>(alea);
  verifie_nombres_fixes<3>(alea);
  verifie_nombres_fixes<4>(alea);
  verifie_nombres_fixes<5>(alea);
}

TEST(CalculeAge, AnneesOuJours) {
  struct Cas {
    const char* entree;
    const char* naissance;
    int annees, jours;
  };
  const Cas cas[] = {
      {"01012007", "01012007", 0, 0},  {"01012006", "01012005", 0, 365},
      {"01012005", "01012004", 1, 0},  {"14062007", "15061950", 56, 0},
      {"15062007", "15061950", 57, 0}, {"31122006", "01012006", 0, 364},
      {"01012006", "02012006", 0, -1},
  };
  for (const Cas& k : cas) {
    const Age a = calcule_age(k.entree, k.naissance);
    EXPECT_EQ(a.annees, k.annees) << k.entree << " " << k.naissance;
    EXPECT_EQ(a.jours, k.jours) << k.entree << " " << k.naissance;
  }
}

// The age taken the plain way: each date split into its numbers on its own,
// the years corrected by the month and day, else the days between them.
Age age_par_decoupage(const char* date_entree, const char* date_naissance) {
  int jour_e = 0, mois_e = 0, annee_e = 0, jour_n = 0, mois_n = 0, annee_n = 0;
  decoupe_date(date_entree, &jour_e, &mois_e, &annee_e);
  decoupe_date(date_naissance, &jour_n, &mois_n, &annee_n);
  Age age;
  age.annees = annee_e - annee_n;
  if (age.annees > 1) {
    if (mois_e < mois_n || (mois_e == mois_n && jour_e < jour_n)) --age.annees;
    return age;
  }
  age.jours = ecart_jours(date_naissance, date_entree);
  if (age.jours > 365) {
    age.jours = 0;
  } else {
    age.annees = 0;
  }
  return age;
}

// The age from the record's decoded dates equals the plain one, over dates of
// every kind: valid or not, years apart or not, birth after entry, blanks and
// other characters.
TEST(CalculeAge, CommeParDecoupage) {
  std::mt19937 alea(1950);
  auto tire = [&alea](int n) { return static_cast<int>(alea() % static_cast<unsigned>(n)); };
  auto date = [&](int annee) {
    char texte[9];
    std::snprintf(texte, sizeof texte, "%02d%02d%04d", tire(33), tire(14), annee);
    std::string d(texte, 8);
    if (tire(10) == 0) d[static_cast<std::size_t>(tire(8))] = " x/9"[tire(4)];
    if (tire(40) == 0) d = "        ";
    return d;
  };
  for (int essai = 0; essai < 20000; ++essai) {
    const int annee_entree = tire(10) == 0 ? tire(10000) : 1990 + tire(30);
    const std::string entree = date(annee_entree);
    const std::string naissance =
        date(std::clamp(annee_entree - (tire(4) == 0 ? tire(4) - 1 : tire(110)), 0, 9999));
    const Age rapide = calcule_age(entree.c_str(), naissance.c_str());
    const Age simple = age_par_decoupage(entree.c_str(), naissance.c_str());
    ASSERT_EQ(rapide.annees, simple.annees) << entree << " " << naissance;
    ASSERT_EQ(rapide.jours, simple.jours) << entree << " " << naissance;
  }
}

TEST_F(LigneRapss, EcritureCompteEtComparaison) {
  EnregTest e;
  const DatesRpss dates(e.c_str());
  ContexteRapss ctx{rapss_,    diff_,    nullptr,    e.c_str(), dates,
                    resultat_, origine_, compteurs_, ecrits_};
  ecrit_rapss(ctx, e.c_str(), 1);
  EXPECT_EQ(ecrits_, 1);
  EXPECT_EQ(rapss_.nb_vidages, 1) << "flushed line by line";
  EXPECT_EQ(rapss_.contenu.back(), '\n');
  EXPECT_EQ(diff_.contenu, "") << "no carried grouping, nothing compared";
  EXPECT_EQ(compteurs_.nb_groupage_identique + compteurs_.nb_zones_differentes +
                compteurs_.nb_ghpc_different + compteurs_.nb_ghpc_et_zones_differents,
            0);
}

// Each computed zone is compared with its carried fields on their width: the
// first 2 characters of "%02d" and the first 3 of "%03d", as the RAPSS line
// keeps them. The differences line writes the computed numbers in full.
TEST_F(LigneRapss, ComparaisonDesZonesSurLaLargeurDesChamps) {
  struct Cas {
    std::vector<ZoneTarifaire> calculees;
    std::vector<ZonePortee> portees;
    const char* difference;  // the differences line, or null for the same grouping
  };
  const Cas cas[] = {
      {{{2, {}, {}, 30}, {2, {}, {}, 1}}, {{"02", "030"}, {"02", "001"}}, nullptr},
      // Right zone numbers, one wrong day count.
      {{{2, {}, {}, 30}, {2, {}, {}, 1}},
       {{"02", "031"}, {"02", "001"}},
       "00001"
       "01"
       "001"
       "00000542"
       "02031"
       "02001"
       "00000542"
       "02030"
       "02001\n"},
      {{{2, {}, {}, 30}},
       {{"03", "030"}},
       "00001"
       "01"
       "001"
       "00000541"
       "03030"
       "00000541"
       "02030\n"},
      // Days of -100 or less: "-361" is carried as "-36".
      {{{2, {}, {}, -361}}, {{"02", "-36"}}, nullptr},
      {{{2, {}, {}, -36}}, {{"02", "-36"}}, nullptr},
      {{{2, {}, {}, -5}}, {{"02", "-05"}}, nullptr},
      {{{2, {}, {}, -361}},
       {{"02", "-37"}},
       "00001"
       "01"
       "001"
       "00000541"
       "02-37"
       "00000541"
       "02-361\n"},
      // Zones of 100 or more: 105 is carried as "10".
      {{{105, {}, {}, 30}}, {{"10", "030"}}, nullptr},
      {{{10, {}, {}, 30}}, {{"10", "030"}}, nullptr},
      {{{105, {}, {}, 30}},
       {{"11", "030"}},
       "00001"
       "01"
       "001"
       "00000541"
       "11030"
       "00000541"
       "105030\n"},
  };
  for (const Cas& k : cas) {
    const std::string detail = k.difference ? k.difference : "same grouping";
    resultat_.nb_zones = static_cast<std::int32_t>(k.calculees.size());
    for (std::size_t i = 0; i < k.calculees.size(); ++i) resultat_.zones[i] = k.calculees[i];
    porte("000", "0054", k.portees);
    compteurs_ = {};
    diff_.contenu.clear();
    EnregTest e;
    e.met(c::format, "H12");
    const DatesRpss dates(e.c_str());
    ContexteRapss ctx{rapss_,    diff_,    nullptr,    e.c_str(), dates,
                      resultat_, origine_, compteurs_, ecrits_};
    ecrit_rapss(ctx, e.c_str(), 1);
    if (k.difference == nullptr) {
      EXPECT_EQ(compteurs_.nb_groupage_identique, 1) << detail;
      EXPECT_EQ(compteurs_.nb_zones_differentes, 0) << detail;
      EXPECT_EQ(diff_.contenu, "") << detail;
    } else {
      EXPECT_EQ(compteurs_.nb_groupage_identique, 0) << detail;
      EXPECT_EQ(compteurs_.nb_zones_differentes, 1) << detail;
      EXPECT_EQ(diff_.contenu, k.difference);
    }
    EXPECT_EQ(compteurs_.nb_code_retour_different + compteurs_.nb_ghpc_different +
                  compteurs_.nb_ghpc_et_zones_differents,
              0)
        << detail;
  }
}

// A grouping carried exactly as a RAPSS line shows the computed one agrees
// with it, whatever the widths of the numbers.
TEST_F(LigneRapss, GroupageRecopieDUneLigneRapssIdentique) {
  resultat_.nb_zones = 3;
  resultat_.zones[0] = ZoneTarifaire{105, {}, {}, -361};
  resultat_.zones[1] = ZoneTarifaire{-7, {}, {}, 1234};
  resultat_.zones[2] = ZoneTarifaire{2, {}, {}, 30};
  EnregTest e;
  const std::string calculee = ligne(e);
  const std::string zones = calculee.substr(calculee.size() - 15);
  EXPECT_EQ(zones, "10-36-712302030");
  porte("000", "0054",
        {{zones.substr(0, 2), zones.substr(2, 3)},
         {zones.substr(5, 2), zones.substr(7, 3)},
         {zones.substr(10, 2), zones.substr(12, 3)}});
  e.met(c::format, "H12");
  const DatesRpss dates(e.c_str());
  ContexteRapss ctx{rapss_,    diff_,    nullptr,    e.c_str(), dates,
                    resultat_, origine_, compteurs_, ecrits_};
  ecrit_rapss(ctx, e.c_str(), 1);
  EXPECT_EQ(compteurs_.nb_groupage_identique, 1);
  EXPECT_EQ(diff_.contenu, "");
}

// Without an observer the comparison writes each computed number at its
// field's width and compares in place; with one it compares the texts it
// tells. Both reach the same counters and the same differences lines, over
// random groupings: carried fields equal to the computed ones or not, counts
// that are no digit, zones and days too wide or negative, blanks, zero bytes.
TEST_F(LigneRapss, ComparaisonSansObservateurCommeAvec) {
  std::mt19937 alea(13);
  auto tire = [&alea](int n) { return static_cast<int>(alea() % static_cast<unsigned>(n)); };
  const int valeurs[] = {0, 1, 2, 9, 10, 99, 100, 105, 999, 1000, -1, -5, -99, -100, -361};
  const char caracteres[] = {'0', '1', '5', '9', ' ', '-', 'A', '\0'};
  EnregTest e;
  e.met(c::format, "H12");
  TraceRapss observateur;
  for (int essai = 0; essai < 3000; ++essai) {
    resultat_.nb_zones = tire(14) - 2;
    for (ZoneTarifaire& z : resultat_.zones) {
      z.zone = tire(3) == 0 ? valeurs[tire(std::size(valeurs))] : tire(12);
      z.nb_jours = tire(3) == 0 ? valeurs[tire(std::size(valeurs))] : tire(400);
    }
    std::memcpy(resultat_.code_retour.data(), tire(2) == 0 ? "000" : "524", 3);
    std::memcpy(resultat_.ghpc.data(), tire(2) == 0 ? "0054" : "9999", 5);
    // The computed line, then a carried grouping made from it or at random.
    const DatesRpss dates(e.c_str());
    ContexteRapss ctx{rapss_,    diff_,    nullptr,    e.c_str(), dates,
                      resultat_, origine_, compteurs_, ecrits_};
    std::memset(origine_, ' ', sizeof origine_);
    const std::string calculee = construit_ligne_rapss(ctx, e.c_str(), 1 + tire(200000));
    std::string g =
        std::string("12") + (tire(2) == 0 ? "000" : "524") + (tire(3) == 0 ? "9999" : "0054");
    const int nb_calculees = std::clamp(resultat_.nb_zones, 0, NB_MAX_ZONES);
    g += tire(4) == 0 ? caracteres[tire(std::size(caracteres))]
                      : calculee[calculee.size() - 5 * static_cast<std::size_t>(nb_calculees) - 1];
    for (int i = 0; i < 9; ++i) {
      std::string zone =
          i < nb_calculees
              ? calculee.substr(calculee.size() - 5 * static_cast<std::size_t>(nb_calculees - i), 5)
              : "02030";
      if (tire(6) == 0)
        zone[static_cast<std::size_t>(tire(5))] = caracteres[tire(std::size(caracteres))];
      g += zone.substr(0, 2) + "0101200731012007" + zone.substr(2);
    }
    std::memcpy(origine_, g.data(), g.size());
    if (tire(20) == 0) std::memset(origine_, ' ', champ_groupage::entete.longueur);

    CompteursComparaison sans{};
    CompteursComparaison avec{};
    SortieMemoire diff_sans;
    SortieMemoire diff_avec;
    compare_groupages(calculee, origine_, resultat_, diff_sans, sans, nullptr);
    compare_groupages(calculee, origine_, resultat_, diff_avec, avec, &observateur);
    ASSERT_EQ(diff_sans.contenu, diff_avec.contenu) << "trial " << essai;
    ASSERT_EQ(std::tie(sans.nb_groupage_identique, sans.nb_code_retour_different,
                       sans.nb_zones_differentes, sans.nb_ghpc_different,
                       sans.nb_ghpc_et_zones_differents),
              std::tie(avec.nb_groupage_identique, avec.nb_code_retour_different,
                       avec.nb_zones_differentes, avec.nb_ghpc_different,
                       avec.nb_ghpc_et_zones_differents))
        << "trial " << essai;
  }
}

}  // namespace
}  // namespace korvane

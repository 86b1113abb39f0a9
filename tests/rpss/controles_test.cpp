/*
 * Runs the record controls on test records and checks which error codes come out, and in what
 * order. In the first group of tests a fixture sets the day's date and holds a fake set of
 * reference tables that logs each lookup, so a test can also check where a control stopped
 * looking. The second group sets fast field functions beside a general or plainly written
 * equivalent, on fields altered at random from a model. The random generators have fixed seeds, so
 * a failing draw comes back on the next run of the same build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enreg_test.h"
#include "plateforme/plateforme.h"
#include "rpss/controles.h"
#include "rpss/dates.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

using champ_rpss::das_numero;
using test::EnregTest;
namespace c = champ_rpss;

// Reference tables of the tests: further codes 01 to 05 listed, diagnoses
// listed unless they begin with "Z99", "Q" gives an exhausted memory.
class ReferentielFaux : public ReferentielControle {
 public:
  // Takes exactly two characters, so the field needs no terminator. The call is logged before the
  // table is checked, which means that a lookup in another table shows in the log too. The range
  // test compares texts: with two characters, only a "0" followed by "1" to "5" lies between "01"
  // and "05", so "0 " and "09" both give -1.
  int transcode(int table, const char* champ) override {
    const std::string code(champ, 2);
    appels_transcode.push_back(code);
    if (table != TABLE_CODES_COMPLEMENTAIRES) return -1;
    return (code >= "01" && code <= "05") ? 1 : -1;
  }
  // Logs six characters but decides on the first three. The three answers are 1 for listed, 0 for
  // not listed and -1 for exhausted memory; the tests rely on -1 being treated differently from 0.
  int diagnostic_connu(const char* diagnostic) override {
    const std::string d(diagnostic, 3);
    diagnostics.push_back(std::string(diagnostic, 6));
    if (d[0] == 'Q') return -1;
    return d == "Z99" ? 0 : 1;
  }
  // Both logs keep the order of the calls and grow until a test clears them.
  std::vector<std::string> appels_transcode;
  std::vector<std::string> diagnostics;
};

// GoogleTest builds a new fixture for each test, so the lookup logs start empty in each one, but
// they add up over several calls of codes() within a test. With the date set here, 15062007 is
// today and 16062007 is tomorrow in the cases below.
class Controles : public ::testing::Test {
 protected:
  void SetUp() override { fixe_date_du_jour("20070615"); }
  // A null date goes back to the clock's own, so the fixed day does not leak into later tests of
  // the same program.
  void TearDown() override { fixe_date_du_jour(nullptr); }

  // Uses new lists on each call and copies only the first nb_erreurs_controle entries, the part of
  // the array that was filled. The order is kept, so comparing with an expected list also checks
  // the order of the controls.
  std::vector<int> codes(const EnregTest& e) {
    ListesErreurs l;
    controle_rpss(e.c_str(), referentiel, l);
    return {l.erreurs_controle.begin(), l.erreurs_controle.begin() + l.nb_erreurs_controle};
  }

  ReferentielFaux referentiel;
};

using Codes = std::vector<int>;

// The other tests start from this same default record. Because it raises nothing, a code seen
// there comes from the fields that the test changed.
TEST_F(Controles, EnregistrementCorrectSansCode) {
  EXPECT_EQ(codes(EnregTest()), Codes{});
}

TEST_F(Controles, CasParChamp) {
  struct Cas {
    const char* nom;
    std::vector<std::pair<Champ, const char*>> champs;
    Codes attendus;
  };
  // Expected codes stand in the order they are recorded. Some cases mark both sides of a limit:
  // for an entry in 2007, a birth in 1887 (120 years before) passes and one in 1886 raises 3; a
  // discharge on 15062007 passes and one on 16062007 raises 501. The six dependence scores have
  // one code each, from 518 by position: in " 05123" the blank, the 0 and the 5 raise 518, 519 and
  // 520, while 1, 2 and 3 pass. "Q001" raises nothing because a lookup that ran out of memory does
  // not make the diagnosis unknown.
  const Cas cas[] = {
      {"num_sejour de lettres", {{c::num_sejour, "ABC-12"}}, {}},
      {"num_sejour vide", {{c::num_sejour, ""}}, {1}},
      {"naissance invalide", {{c::date_naissance, "31022007"}}, {2}},
      {"naissance mal formee", {{c::date_naissance, "0101195 "}}, {2}},
      {"entree invalide: rangs 1 a 5 inactifs", {{c::date_entree, "32012007"}}, {4}},
      {"naissance apres entree", {{c::date_naissance, "02012007"}}, {3}},
      {"1887 puis 2007", {{c::date_naissance, "31121887"}}, {}},
      {"1886 puis 2007", {{c::date_naissance, "01011886"}}, {3}},
      {"entree apres debut de sequence", {{c::date_entree, "02012007"}}, {5, 6}},
      {"entree future",
       {{c::date_entree, "16062007"}, {c::date_naissance, "01011950"}},
       {5, 6, 500}},
      {"entree en 1984", {{c::date_entree, "31121984"}, {c::date_naissance, "01011950"}}, {505}},
      {"sortie absente", {{c::date_sortie, ""}, {c::mode_sortie, ""}}, {}},
      {"sortie invalide", {{c::date_sortie, "31132007"}}, {508}},
      {"sortie egale a aujourd'hui",
       {{c::date_sortie, "15062007"}, {c::date_fin_sequence, ""}},
       {}},
      {"sortie demain", {{c::date_sortie, "16062007"}, {c::date_fin_sequence, ""}}, {501}},
      {"fin de sequence mal formee: aucun code", {{c::date_fin_sequence, "3101200x"}}, {}},
      {"debut de sequence apres tout",
       {{c::date_debut_sequence, "01022007"}, {c::date_entree, "01012007"}},
       {9, 10, 11, 12}},
      {"debut de sous-sequence apres tout",
       {{c::date_debut_sous_sequence, "01022007"}},
       {16, 17, 18}},
      {"fin de sous-sequence apres sortie et sequence",
       {{c::date_fin_sous_sequence, "01022007"}},
       {23, 24}},
      {"fin de sequence apres sortie", {{c::date_fin_sequence, "01022007"}}, {510}},
      {"dates invalides: aucun code d'ordre",
       {{c::date_debut_sequence, "01  2007"},
        {c::date_debut_sous_sequence, "x"},
        {c::date_fin_sous_sequence, "99999999"}},
       {7, 13, 19}},
      {"finess",
       {{c::finess_juridique, "75000001"}, {c::finess_etablissement, "7A0000028"}},
       {502}},
      {"finess etablissement", {{c::finess_etablissement, "A50000028"}}, {503}},
      {"sexe 3", {{c::sexe, "3"}}, {504}},
      {"sexe blanc", {{c::sexe, " "}}, {504}},
      {"mode entree blanc", {{c::mode_entree, " "}}, {506}},
      {"mode entree 9", {{c::mode_entree, "9"}}, {506}},
      {"8 et provenance 7", {{c::provenance, "7"}}, {}},
      {"6 et provenance blanche", {{c::mode_entree, "6"}}, {507}},
      {"6 et provenance 5", {{c::mode_entree, "6"}, {c::provenance, "5"}}, {507}},
      {"7 et provenance 4", {{c::mode_entree, "7"}, {c::provenance, "4"}}, {}},
      {"6 et destination blanche", {{c::mode_sortie, "6"}}, {}},
      {"9 et destination 1", {{c::mode_sortie, "9"}, {c::destination, "1"}}, {513}},
      {"sortie blanche et destination 1", {{c::mode_sortie, " "}, {c::destination, "1"}}, {513}},
      {"mode sortie 5", {{c::mode_sortie, "5"}}, {512}},
      {"mode sortie lettre", {{c::mode_sortie, "a"}}, {512}},
      {"8 et destination 7", {{c::destination, "7"}}, {}},
      {"8 et destination 1", {{c::destination, "1"}}, {513}},
      {"code postal court", {{c::code_postal, "7501"}}, {514}},
      {"indicateur 0", {{c::indicateur_1_2, "0"}}, {526}},
      {"dp blanc", {{c::dp, ""}}, {515}},
      {"dp mal forme", {{c::dp, "C5A0"}}, {515}},
      {"dp inconnu", {{c::dp, "Z991"}}, {515}},
      {"dp memoire epuisee", {{c::dp, "Q001"}}, {}},
      {"dependances", {{c::dependances, " 05123"}}, {518, 519, 520}},
      {"six dependances", {{c::dependances, "05 x9-"}}, {518, 519, 520, 521, 522, 523}},
      {"codes complementaires", {{c::codes_complementaires, "01  0999  "}}, {527}},
  };
  for (const Cas& k : cas) {
    // A new record for each case keeps one case's changes out of the next.
    EnregTest e;
    for (const auto& [champ, valeur] : k.champs) e.met(champ, valeur);
    // EXPECT rather than ASSERT, so one wrong case does not hide those after it; the name tells
    // which row failed.
    EXPECT_EQ(codes(e), k.attendus) << k.nom;
  }
}

TEST_F(Controles, DasArretAuPremierMauvais) {
  EnregTest e;
  // Position 1 is left as it is in the default record and causes no lookup. Positions 3 and 5 are
  // bad as well, one by its form and one by its category, so a control that went on would show in
  // the log or in the codes.
  e.met(das_numero(0), "C501")
      .met(das_numero(2), "Z991")
      .met(das_numero(3), "5ZZ")
      .met(das_numero(5), "Z999");
  EXPECT_EQ(codes(e), Codes{528});
  // C501 then Z991 were looked up; the later ones were not.
  ASSERT_EQ(referentiel.diagnostics.size(), 3u);  // dp, das 0, das 2
  // The value was set as "Z991" and arrives filled with blanks to the six characters that the fake
  // table logs.
  EXPECT_EQ(referentiel.diagnostics[2], "Z991  ");
}

TEST_F(Controles, DasMemoireEpuiseeLaisseExaminerLaSuite) {
  EnregTest e;
  // The first lookup answers -1, which neither raises a code nor ends the loop; 528 can then only
  // come from the second diagnosis.
  e.met(das_numero(0), "Q001").met(das_numero(1), "Z991");
  EXPECT_EQ(codes(e), Codes{528});
}

TEST_F(Controles, CodesComplementairesArretAuPremierInconnu) {
  EnregTest e;
  // Read in pairs: "01" is known, "09" is not, and the control stops there. The blank pair, "08"
  // and "03" are never looked up, although "08" is unknown too.
  e.met(c::codes_complementaires, "0109  0803");
  EXPECT_EQ(codes(e), Codes{527});
  EXPECT_EQ(referentiel.appels_transcode, (std::vector<std::string>{"01", "09"}));
}

TEST_F(Controles, AujourdhuiDeuxChiffresEtFinDeSejourEgale) {
  // The clock's own date: a discharge today raises nothing.
  fixe_date_du_jour(nullptr);
  // Eight digits, YYYYMMDD, and the terminator.
  char aujourdhui[9];
  date_du_jour(aujourdhui);
  ASSERT_EQ(std::string(aujourdhui).size(), 8u);
  EnregTest e;
  // Turns YYYYMMDD into the DDMMYYYY order of the record: "20070615" becomes "15" + "06" + "2007".
  const std::string jjmmaaaa =
      std::string(aujourdhui + 6, 2) + std::string(aujourdhui + 4, 2) + std::string(aujourdhui, 4);
  e.met(c::date_sortie, jjmmaaaa).met(c::date_fin_sequence, "");
  EXPECT_EQ(codes(e), Codes{});
}

TEST_F(Controles, UnCaractereCommeLeMotifPourToutOctet) {
  // Sex and indicator: a digit (pattern "9") listed in "12"; entry mode: a
  // digit between blanks that is one of "678".
  for (int octet = 0; octet < 256; ++octet) {
    // This variable has the same name as the namespace alias c. The fields below can still be
    // written c::sexe, because the lookup of a name before :: ignores variables.
    const std::string c(1, static_cast<char>(octet));
    // True for the bytes '1' and '2' only, by way of the general functions that the controls must
    // agree with.
    const bool un_deux = controle_format(c.data(), "9", MODE_CHAMP_ENTIER, 1) == FORMAT_CONFORME &&
                         code_dans_liste(c.data(), "12", 1);
    // True for '6', '7' and '8' only.
    const bool mode = controle_format(c.data(), "9", MODE_SANS_BLANCS, 1) == FORMAT_CONFORME &&
                      std::string_view("678").find(c[0]) != std::string_view::npos;
    EnregTest e;
    e.met(c::sexe, c).met(c::indicateur_1_2, c).met(c::mode_entree, c).met(c::provenance, "7");
    // Called alone, a control returns its code, or 0 when it has nothing to report.
    EXPECT_EQ(controle_sexe(e.c_str()), un_deux ? 0 : code_erreur::SEXE) << octet;
    EXPECT_EQ(controle_indicateur(e.c_str()), un_deux ? 0 : code_erreur::INDICATEUR_1_2) << octet;
    // The same byte is also in the sex and indicator fields, so the list often holds other codes.
    // Counting the entry mode code picks it out and checks that it is recorded at most once.
    const Codes l = codes(e);
    EXPECT_EQ(std::count(l.begin(), l.end(), code_erreur::MODE_ENTREE), mode ? 0 : 1) << octet;
  }
}

TEST_F(Controles, MemesCodesAvecOuSansObservateur) {
  // Without an observer the controls take shortcuts (the dates in chain
  // order, the scores together); with one every control runs and is told.
  // Both must record the same codes in the same order, on records whose
  // dates are drawn from a few close, equal, invalid and blank ones.
  static constexpr const char* DATES[] = {"01012007", "02012007", "31122006", "15062007",
                                          "16062007", "31121984", "29022007", "        ",
                                          " 1012007", "0101200x"};
  static constexpr Champ CHAMPS_DATES[] = {c::date_naissance,        c::date_entree,
                                           c::date_sortie,           c::date_debut_sequence,
                                           c::date_fin_sequence,     c::date_debut_sous_sequence,
                                           c::date_fin_sous_sequence};
  // The first two are made of scores from 1 to 4 only. The others break that range at the end, at
  // the start with a blank, and with a byte above 127, which is negative where char is signed.
  static constexpr const char* SCORES[] = {"123412", "444444", "123450", " 12341", "12341\x80"};
  std::mt19937 hasard(2007);
  // Draws an index from 0 to n - 1. n must be at least 1, since n - 1 would wrap round at 0.
  auto tire = [&hasard](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(hasard);
  };
  // One observer serves all the records; only the codes are compared, not what it was told.
  TraceControles observateur;
  int avec_codes = 0;
  for (int n = 0; n < 5000; ++n) {
    EnregTest e;
    // Up to two dates changed from a record in order, often the scores.
    for (std::size_t k = tire(3); k > 0; --k) {
      e.met(CHAMPS_DATES[tire(std::size(CHAMPS_DATES))], DATES[tire(std::size(DATES))]);
    }
    if (tire(2) == 0) e.met(c::dependances, SCORES[tire(std::size(SCORES))]);
    // One record in four gets a birth too old for an entry in 2007, replacing any birth date drawn
    // above.
    if (tire(4) == 0) e.met(c::date_naissance, "01011880");
    // Two separate lists, so that the second run does not add to the codes of the first.
    ListesErreurs sans, avec;
    controle_rpss(e.c_str(), referentiel, sans);
    controle_rpss(e.c_str(), referentiel, avec, &observateur);
    // ASSERT ends the test at the first record that differs, and prints that record whole.
    ASSERT_EQ(Codes(sans.erreurs_controle.begin(),
                    sans.erreurs_controle.begin() + sans.nb_erreurs_controle),
              Codes(avec.erreurs_controle.begin(),
                    avec.erreurs_controle.begin() + avec.nb_erreurs_controle))
        << e.c_str();
    // Counts the records with at least one code. The limits below ask for more than 100 of the
    // 5000 with codes and more than 100 without, so the comparison cannot pass on records that are
    // all alike.
    avec_codes += sans.nb_erreurs_controle > 0 ? 1 : 0;
  }
  // Both sides of the shortcuts were taken.
  EXPECT_GT(avec_codes, 100);
  EXPECT_LT(avec_codes, 4900);
}

TEST_F(Controles, EnregistrementAbsent) {
  ListesErreurs l;
  // With no record to read, the controls return without recording anything.
  controle_rpss(nullptr, referentiel, l);
  EXPECT_EQ(l.nb_erreurs_controle, 0);
}

// The fast field tests against the general ones they stand for, over fields
// made from a well-formed model with a few characters changed to odd ones:
// blanks, signs, letters of both cases, zero bytes, bytes above 127, and any
// byte at all. Each field is copied to a block of its own width, so that a
// read past it is seen by the address sanitizer.
class Champs {
 public:
  // Returns a field as wide as the model, with 0 to 3 draws of a change. Positions may repeat and
  // a drawn character may equal the old one, so some fields stay well formed. There is no
  // terminator: callers must read by width.
  std::vector<char> depuis(std::string_view modele) {
    // Holds a zero byte, so the view below takes its length from sizeof, less the terminator;
    // built from the pointer alone it would end at that zero. In ASCII, the characters / : @ [ ` {
    // stand just outside the digits and the two ranges of letters, where a range test that is off
    // by one would show.
    static constexpr char ETRANGES_C[] = "0123456789 +-AZaz\0\x80\xC9\xFF/:@[`{\t";
    static constexpr std::string_view ETRANGES{ETRANGES_C, sizeof ETRANGES_C - 1};
    std::vector<char> champ(modele.begin(), modele.end());
    const int nb_changes = std::uniform_int_distribution<int>(0, 3)(hasard_);
    // The test for an empty field is needed because size() - 1 would wrap round for a model of
    // width 0.
    for (int i = 0; i < nb_changes && !champ.empty(); ++i) {
      const std::size_t p =
          std::uniform_int_distribution<std::size_t>(0, champ.size() - 1)(hasard_);
      // One change in four takes any of the 256 values; the others come from the list above.
      const bool quelconque = std::uniform_int_distribution<int>(0, 3)(hasard_) == 0;
      champ[p] = quelconque ? static_cast<char>(std::uniform_int_distribution<int>(0, 255)(hasard_))
                            : ETRANGES[std::uniform_int_distribution<std::size_t>(
                                  0, ETRANGES.size() - 1)(hasard_)];
    }
    return champ;
  }
  // Returned by reference, so that draws made by a test advance the same sequence as the changes.
  std::mt19937& hasard() { return hasard_; }

 private:
  std::mt19937 hasard_{20070615};
};

constexpr int NB_TIRAGES = 20000;

TEST_F(Controles, DasAbsentsCommeDesBlancs) {
  // A diagnosis whose first 6 characters are blanks is absent whatever its
  // last 2; any other is looked up when well formed and raises the code
  // otherwise.
  Champs champs;
  for (int n = 0; n < NB_TIRAGES / 10; ++n) {
    // Absent, absent with something in the last two characters, and present. The random changes
    // then move fields from one kind to another.
    static constexpr const char* MODELES[] = {"        ", "      X1", "C501    "};
    const std::vector<char> das = champs.depuis(MODELES[n % 3]);
    const std::string texte(das.begin(), das.end());
    EnregTest e;
    // Goes through the diagnosis positions in turn, so that each one is tested.
    e.met(das_numero(static_cast<std::size_t>(n) % NB_DAS), texte);
    // The fixture's log lasts for the whole test; cleared here, its size is the number of lookups
    // for this record alone.
    referentiel.diagnostics.clear();
    const int code = controle_das(e.c_str(), referentiel);
    const bool absent = que_des_blancs(std::string_view(texte).substr(0, 6));
    // Gives three outcomes: an absent diagnosis has no lookup and no code; a well-formed one has
    // one lookup, and a code only for category "Z99"; a malformed one has the code without a
    // lookup.
    const bool forme =
        controle_format(texte.data(), "X99++Z", MODE_CHAMP_ENTIER, 3) == FORMAT_CONFORME;
    EXPECT_EQ(referentiel.diagnostics.size(), !absent && forme ? 1u : 0u) << texte;
    const bool connu = texte.substr(0, 3) != "Z99";
    EXPECT_EQ(code, absent || (forme && connu) ? 0 : code_erreur::DAS) << texte;
  }
}

TEST(ControlesRapides, EnsembleDeCaracteresCommeLaRecherche) {
  for (std::string_view admis : {"12", "678", " 12346", " ", "", "\xFF\x80"}) {
    const EnsembleCaracteres ensemble(admis);
    for (int octet = 0; octet < 256; ++octet) {
      // Values from 128 up become negative where char is signed. The set must find them all the
      // same, which is what "\xFF\x80" tests.
      const char c = static_cast<char>(octet);
      EXPECT_EQ(ensemble.contient(c), admis.find(c) != std::string_view::npos)
          << "'" << admis << "' " << octet;
    }
  }
}

TEST(ControlesRapides, ChiffresEtBlancsCommeLeMotif) {
  Champs champs;
  for (int n = 0; n < NB_TIRAGES; ++n) {
    // Up to past twice the inline length, so that the fallback runs too.
    const std::size_t largeur = std::uniform_int_distribution<std::size_t>(0, 60)(champs.hasard());
    const bool blanc = n % 2 == 0;
    // Even rounds start from blanks, odd rounds from one repeated digit: round 7 gives a field of
    // 7s. Without changes, each of the two functions compared below thus gets fields that it must
    // accept.
    const std::vector<char> champ =
        champs.depuis(std::string(largeur, blanc ? ' ' : static_cast<char>('0' + n % 10)));
    const std::string_view vue(champ.data(), champ.size());
    EXPECT_EQ(que_des_blancs(vue),
              std::all_of(vue.begin(), vue.end(), [](char c) { return c == ' '; }))
        << std::string(vue);
    // Only the blank test is compared at width 0; the pattern comparison needs at least one
    // character.
    if (largeur == 0) continue;
    const std::string motif(largeur, '9');
    const int toute_la_largeur = static_cast<int>(largeur);
    // The fast test takes no mode, so it must agree with the general one under each of these four
    // settings. With a pattern made only of 9s as wide as the field, they are expected to give the
    // same answer.
    for (const auto& [mode, minimum] :
         {std::pair{MODE_CHAMP_ENTIER, 0}, std::pair{MODE_CHAMP_ENTIER, toute_la_largeur},
          std::pair{MODE_SANS_BLANCS_GAUCHE, toute_la_largeur},
          std::pair{MODE_SANS_BLANCS, toute_la_largeur}}) {
      EXPECT_EQ(que_des_chiffres(vue),
                controle_format(champ.data(), motif, mode, minimum) == FORMAT_CONFORME)
          << std::string(vue) << " mode " << mode << " minimum " << minimum;
    }
  }
}

TEST(ControlesRapides, FinessEtDiagnosticCommeLeMotif) {
  Champs champs;
  for (int n = 0; n < NB_TIRAGES; ++n) {
    const std::vector<char> finess = champs.depuis(n % 2 == 0 ? "7A0000028" : "750000010");
    EXPECT_EQ(finess_conforme(finess.data()),
              controle_format(finess.data(), MOTIF_FINESS, MODE_CHAMP_ENTIER,
                              LONGUEUR_MIN_FINESS) == FORMAT_CONFORME)
        << std::string(finess.begin(), finess.end());
    // Covers a blank between filled characters, a lower-case letter, a full field and an empty
    // one; the general function decides which are well formed.
    static constexpr const char* MODELES[] = {"C50+ 1", "z99   ", "A00+++", "      "};
    const std::vector<char> diagnostic = champs.depuis(MODELES[n % 4]);
    EXPECT_EQ(diagnostic_bien_forme(diagnostic.data()),
              controle_format(diagnostic.data(), MOTIF_DIAGNOSTIC, MODE_CHAMP_ENTIER,
                              LONGUEUR_MIN_DIAGNOSTIC) == FORMAT_CONFORME)
        << std::string(diagnostic.begin(), diagnostic.end());
  }
}

TEST(ControlesRapides, OctetsEntreDeuxBornesCommeUnParUn) {
  Champs champs;
  struct Bornes {
    unsigned char bas, haut;
  };
  // The range of the dependence scores, the digits, every byte but zero and those above 127, and a
  // range of one value.
  for (const Bornes b : {Bornes{'1', '4'}, Bornes{'0', '9'}, Bornes{1, 127}, Bornes{'A', 'A'}}) {
    for (int n = 0; n < NB_TIRAGES; ++n) {
      // Eight copies of one value within the bounds, going through the range with n: for '1' to
      // '4', round 5 gives '2'. Unchanged, the whole block must be accepted.
      const std::string modele(8, static_cast<char>(b.bas + n % (b.haut - b.bas + 1)));
      const std::vector<char> octets = champs.depuis(modele);
      bool attendu = true;
      for (const char c : octets) {
        // Compared as unsigned, so that 0x80 counts as 128 and not as a negative number below each
        // lower bound.
        const auto u = static_cast<unsigned char>(c);
        attendu = attendu && u >= b.bas && u <= b.haut;
      }
      // The bounds are turned into int for the message, as an unsigned char would be printed as a
      // character.
      EXPECT_EQ(mot::entre(mot::mot_de(octets.data(), mot::OCTETS, 0), b.bas, b.haut), attendu)
          << std::string(octets.begin(), octets.end()) << " " << int{b.bas} << "-" << int{b.haut};
    }
  }
}

TEST(ControlesRapides, LectureEntiereRapideCommeLaGenerale) {
  Champs champs;
  for (int n = 0; n < NB_TIRAGES; ++n) {
    // The last model has 21 digits, more than a long long can hold, so both readings must also
    // agree on a number that is too large.
    static constexpr const char* MODELES[] = {"42", "07", " 5", "-3", "999999999999999999999"};
    const std::vector<char> texte = champs.depuis(MODELES[n % 5]);
    const std::string_view vue(texte.data(), texte.size());
    EXPECT_EQ(lit_entier_rapide(vue), lit_entier(vue)) << std::string(vue);
  }
}

TEST(ControlesRapides, NombreEcritCommeSonTexte) {
  // Written in place for a number that fills its width, through the text
  // otherwise: the same characters, and nothing past the width.
  std::mt19937 hasard(20070615);
  // 99999 and 100000 stand on either side of a width of 5, and the last two are the ends of long
  // long. The lowest is written as a subtraction because 9223372036854775808 alone does not fit
  // the type.
  const long long valeurs[] = {0,
                               7,
                               99999,
                               100000,
                               -1,
                               -99999,
                               123456789,
                               -9223372036854775807LL - 1,
                               9223372036854775807LL};
  for (std::size_t largeur = 0; largeur <= 8; ++largeur) {
    std::vector<long long> essais(std::begin(valeurs), std::end(valeurs));
    for (int n = 0; n < 200; ++n) {
      essais.push_back(std::uniform_int_distribution<long long>(-200000, 200000)(hasard));
    }
    for (const long long v : essais) {
      // The two extra '#' reveal a write past the width, which the comparison below would find
      // changed.
      std::string champ(largeur + 2, '#');
      ecrit_nombre(champ.data(), largeur, v);
      // The C library's own text, cut to the width.
      char texte[48];
      // For width 5, 42 gives "00042", -1 gives "-0001" and 123456789 keeps its nine digits.
      std::snprintf(texte, sizeof texte, "%0*lld", static_cast<int>(largeur), v);
      // texte_nombre must return the whole text, while the field gets its first characters only:
      // 123456789 in width 5 is written "12345".
      const std::string attendu = std::string(texte).substr(0, largeur) + "##";
      EXPECT_EQ(texte_nombre(largeur, v), texte) << largeur << " " << v;
      EXPECT_EQ(champ, attendu) << largeur << " " << v;
    }
  }
}

// The decoded date against its plain reading: the three numbers through the
// field conversion, the calendar, and the pattern test of a date field.
void verifie_date_decodee(const std::vector<char>& date) {
  const std::string texte(date.begin(), date.end());
  const DateDecodee d = decode_date(date.data());
  // Reads n characters from an offset. The text must have the eight characters of a date field,
  // DDMMYYYY, for the three reads below.
  const auto nombre = [&texte](std::size_t debut, std::size_t n) {
    return static_cast<int>(lit_entier(std::string_view(texte).substr(debut, n)));
  };
  const int jour = nombre(0, 2), mois = nombre(2, 2), annee = nombre(4, 4);
  // The month is tested first, so jours_dans_mois is called only with a month from 1 to 12.
  const bool calendrier =
      mois >= 1 && mois <= 12 && jour >= 1 && jour <= jours_dans_mois(mois, annee);
  EXPECT_EQ(std::vector<int>({d.jour, d.mois, d.annee}), std::vector<int>({jour, mois, annee}))
      << texte;
  EXPECT_EQ(d.valide, calendrier) << texte;
  // Asks for more than the calendar: the characters themselves must also fit the pattern, with
  // blanks allowed on the left only.
  EXPECT_EQ(d.bien_formee_et_valide,
            calendrier && controle_format(date.data(), "Z9Z99999", MODE_SANS_BLANCS_GAUCHE, 7) ==
                              FORMAT_CONFORME)
      << texte;
  EXPECT_EQ(d.blanche, texte == "        ") << texte;
  // Ordered as the YYYYMMDD texts.
  EXPECT_EQ(d.cle > decode_date("31121984").cle,
            texte.substr(4) + texte.substr(2, 2) + texte.substr(0, 2) > "19841231")
      << texte;
}

TEST(ControlesRapides, DateDecodeeCommeSaLectureSimple) {
  // Every day and month from 00 to 39 in years around the leap rules, then
  // dates with odd characters.
  for (const char* annee : {"0000", "1900", "1984", "2000", "2004", "2007", "2100", "9999"}) {
    // Goes past 31 days and 12 months on purpose, so that impossible dates are compared too: 40 x
    // 40 x 8 years makes 12800 dates.
    for (int jour = 0; jour < 40; ++jour) {
      for (int mois = 0; mois < 40; ++mois) {
        // Tens and units are written separately to keep the leading zero: 7 gives "07".
        const std::string d = std::to_string(jour / 10) + std::to_string(jour % 10) +
                              std::to_string(mois / 10) + std::to_string(mois % 10) + annee;
        verifie_date_decodee(std::vector<char>(d.begin(), d.end()));
      }
    }
  }
  Champs champs;
  for (int n = 0; n < NB_TIRAGES; ++n) {
    // 29 February exists in 2000 but not in 1900. The other models have blanks in front of the day
    // and the month, an ordinary date and an empty field.
    static constexpr const char* MODELES[] = {"29022000", "29021900", " 1 12007", "31122007",
                                              "        "};
    verifie_date_decodee(champs.depuis(MODELES[n % 5]));
  }
}

}  // namespace
}  // namespace korvane

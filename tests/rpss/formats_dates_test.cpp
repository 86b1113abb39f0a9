/*
 * Checks the low-level reading and writing of fixed-width fields: the format control, code lists,
 * numbers, dates and the error lists. Most tests run a table of hand-worked cases through one
 * function and print the input when a case fails. The date arithmetic is also compared, over
 * thousands of generated inputs, with slower or separate computations: a month-by-month walk, a
 * printed date, a field-by-field decoding. The generators have fixed seeds, so a failure comes
 * back on the next run. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "rpss/dates.h"
#include "rpss/erreurs.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

// In the cases below, mode 1 lets leading blanks pass, mode 2 trailing blanks, mode 3 both and
// mode 0 neither. The minimum applies to what is left once those blanks are set aside.
struct CasFormat {
  const char* champ;
  const char* motif;
  int mode;
  int minimum;
  int attendu;
};

TEST(ControleFormat, ModesMinimumsEtMotifsAlignes) {
  // An all-blank field is reported empty before its length is looked at, even with a minimum of 9.
  // In mode 3, "  12  " is reduced to two characters, enough for a minimum of 0 but too short for
  // 3. In " A1" the A stands at position 1 and so faces a 9 of "X99"; a pattern that slid along
  // with the skipped blank would set it against the X and accept it.
  const CasFormat cas[] = {
      {"      ", "999999", 0, 0, FORMAT_VIDE},
      {"      ", "999999", 3, 9, FORMAT_VIDE},
      {"  12  ", "999999", 0, 0, FORMAT_NON_CONFORME},  // position 0 is a blank
      {"  12  ", "999999", 3, 0, FORMAT_CONFORME},
      {"  12  ", "999999", 1, 0, FORMAT_NON_CONFORME},  // trailing blanks controlled
      {"  12  ", "999999", 2, 0, FORMAT_NON_CONFORME},  // leading blanks controlled
      {"  12  ", "999999", 3, 3, FORMAT_TROP_COURT},
      {"7501 ", "99999", 0, 5, FORMAT_NON_CONFORME},
      {"75012", "99999", 0, 5, FORMAT_CONFORME},
      // The pattern stays aligned with the field, not with the range.
      {" A1", "X99", 1, 0, FORMAT_NON_CONFORME},
      {" 11", "X99", 1, 0, FORMAT_CONFORME},
      {"A00000010", "9A9999999", 0, 9, FORMAT_NON_CONFORME},
      {"7B0000010", "9A9999999", 0, 9, FORMAT_CONFORME},
      {"C50+ 1", "X99++Z", 0, 3, FORMAT_CONFORME},
      {"C50+1+", "X99++Z", 0, 3, FORMAT_NON_CONFORME},
      {"\xC9"
       "50   ",
       "X99++Z", 0, 3, FORMAT_NON_CONFORME},  // an accented letter is no letter
      {"ab", "YY", 0, 0, FORMAT_CONFORME},
      {"a*", "Y?", 0, 0, FORMAT_CONFORME},
  };
  for (const CasFormat& c : cas) {
    EXPECT_EQ(controle_format(c.champ, c.motif, c.mode, c.minimum), c.attendu)
        << "'" << c.champ << "' " << c.motif << " mode " << c.mode;
  }
}

TEST(ControleFormat, DatesBienFormees) {
  // Mode 1 drops the leading blank of " 1 12007", which leaves 7 characters, just the minimum. The
  // blank inside, in front of the month, has to be admitted by the pattern itself.
  for (const char* d : {"01012007", " 1012007", "01 12007", " 1 12007"}) {
    EXPECT_EQ(controle_format(d, MOTIF_DATE, 1, LONGUEUR_MIN_DATE), FORMAT_CONFORME) << d;
  }
  // Two leading blanks leave 6 characters, one below the minimum. The trailing blank of the next
  // case is not skipped in mode 1, so it fails the pattern instead of shortening the field.
  EXPECT_EQ(controle_format("  012007", MOTIF_DATE, 1, 7), FORMAT_TROP_COURT);
  EXPECT_EQ(controle_format("0101200 ", MOTIF_DATE, 1, 7), FORMAT_NON_CONFORME);
  EXPECT_EQ(controle_format("        ", MOTIF_DATE, 1, 7), FORMAT_VIDE);
}

// The last argument is the width of a code: the list is cut into slices of that width, and that
// many characters of the value are compared. With width 2, "0507" is looked up as "05" in 01, 02,
// 05.
TEST(CodeDansListe, ComparaisonSurLaLargeur) {
  EXPECT_EQ(code_dans_liste("2", "12", 1), 1);
  EXPECT_EQ(code_dans_liste("3", "12", 1), 0);
  EXPECT_EQ(code_dans_liste(" ", "12", 1), 0);
  EXPECT_EQ(code_dans_liste("0507", "0102050", 2), 1);  // the odd last character is no code
  EXPECT_EQ(code_dans_liste("0", "0102050", 2), 0);
  EXPECT_EQ(code_dans_liste("1", "", 1), 0);
  EXPECT_EQ(code_dans_liste("12", "1", 2), 0);
}

TEST(EcritNombre, GardeLesPremiersCaracteres) {
  // The array has no terminating zero, so it is read back with an explicit length. The Z stands
  // for the first byte of a neighbouring field.
  char champ[4] = {'x', 'x', 'x', 'Z'};
  const std::pair<long long, const char*> cas[] = {
      {7, "007"}, {1234, "123"}, {-5, "-05"}, {0, "000"}, {-1234, "-12"}};
  // Numbers are padded with zeros to the width, and the sign takes one of the places: -5 gives
  // "-05". A number that is too long loses its last digits, not its first: 1234 gives "123".
  for (const auto& [valeur, attendu] : cas) {
    ecrit_nombre(champ, 3, valeur);
    EXPECT_EQ(std::string(champ, 3), attendu) << valeur;
    EXPECT_EQ(champ[3], 'Z') << "nothing may spill into the next field";
  }
  // Here the width is a minimum: the text grows rather than being cut.
  EXPECT_EQ(texte_nombre(5, 123456), "123456");
  // The smallest long long is written as a subtraction because its absolute value does not fit the
  // type. For the same reason, a conversion that simply negated its argument would overflow here.
  EXPECT_EQ(texte_nombre(2, -9223372036854775807LL - 1), "-9223372036854775808");
}

TEST(LitEntier, DansLaLargeurDuChamp) {
  // The view stops after two characters although digits follow: reading on would give 503.
  EXPECT_EQ(lit_entier(std::string_view("0503", 2)), 5);
  EXPECT_EQ(lit_entier(" 5"), 5);
  EXPECT_EQ(lit_entier("  "), 0);
  // Reading skips leading blanks, then stops at the first character that is no digit; with no
  // digit before that point the result is 0.
  EXPECT_EQ(lit_entier("5 0"), 5);
  EXPECT_EQ(lit_entier("-12"), -12);
  EXPECT_EQ(lit_entier("x1"), 0);
  EXPECT_GT(lit_entier("99999999999999999999999999"), 0) << "saturates, never overflows";
}

TEST(Dates, Validite) {
  // A blank in front of a day or month counts as a zero, and year 0 is accepted. Of the two
  // century years tested, 2000 is divisible by 400 and has a 29 February, 1900 is not and has
  // none.
  for (const char* d : {"29022008", "29022000", "01010000", "31122007", " 1 12007"}) {
    EXPECT_TRUE(date_valide(d)) << d;
  }
  for (const char* d : {"29022007", "29021900", "00012007", "31042007", "01132007", "01002007"}) {
    EXPECT_FALSE(date_valide(d)) << d;
  }
}

TEST(Dates, OrdreTextuel) {
  // The comparison goes by year, then month, then day, although the text starts with the day;
  // comparing the strings as they stand would put 31122007 last. Equal dates give 0.
  EXPECT_EQ(date_posterieure("01012008", "31122007"), 1);
  EXPECT_EQ(date_posterieure("31122007", "01012008"), 0);
  EXPECT_EQ(date_posterieure("01012008", "01012008"), 0);
  // A blank sorts before every digit: the 5th is not after the 2nd.
  EXPECT_EQ(date_posterieure(" 5012007", "02012007"), 0);
  // The blank is not read as a zero here, unlike in the validity test: '0' sorts after ' ', so the
  // 2nd comes out later than the 5th.
  EXPECT_EQ(date_posterieure("02012007", " 5012007"), 1);
}

TEST(Dates, JoursDepuis1980EtEcarts) {
  // 1 January 1980 is day 1, not day 0. 1980 is a leap year, hence 366 for its last day and 31 +
  // 29 + 15 = 75 for 15 March. By 1 January 2001, 21 years have passed, 6 of them leap: 21 * 365 +
  // 6 + 1 = 7672.
  EXPECT_EQ(jours_depuis_1980("01011980"), 1);
  EXPECT_EQ(jours_depuis_1980("31121980"), 366);
  EXPECT_EQ(jours_depuis_1980("01011981"), 367);
  EXPECT_EQ(jours_depuis_1980("15031980"), 75);
  EXPECT_EQ(jours_depuis_1980("15031979"), 74);  // before 1980: its day of the year
  EXPECT_EQ(jours_depuis_1980("01012001"), 7672);
  // The gap is the second date minus the first, so it turns negative when they are swapped.
  EXPECT_EQ(ecart_jours("28022007", "01032007"), 1);
  EXPECT_EQ(ecart_jours("01032007", "28022007"), -1);
  EXPECT_EQ(ecart_jours("01012005", "01012006"), 365);
  EXPECT_EQ(ecart_jours("01012004", "01012005"), 366);
  // A month outside 1 to 12 only counts the years and the day.
  EXPECT_EQ(jours_depuis_1980("05131980"), 5);
}

TEST(Dates, PlusJours) {
  struct Cas {
    const char* date;
    int n;
    int jour, mois, annee;
  };
  // For 15 January 2007 plus 400, the first 365 days lead to 15 January 2008; 16 more reach the
  // 31st and the last 19 give 19 February.
  const Cas cas[] = {
      {"30012007", 5, 4, 2, 2007},
      {"31122007", 1, 1, 1, 2008},
      {"28022008", 1, 29, 2, 2008},
      {"28022007", 1, 1, 3, 2007},
      {"15012007", 400, 19, 2, 2008},
      {"15012007", 0, 15, 1, 2007},
      // Negative counts walk backwards to the true date.
      {"01012007", -1, 31, 12, 2006},
      {"01032008", -1, 29, 2, 2008},
      {"19022008", -400, 15, 1, 2007},
      {"05012007", -5, 31, 12, 2006},
      // Dates that cannot be moved are given back as they stand.
      {"05132007", 10, 5, 13, 2007},
      {"00012007", 3, 0, 1, 2007},
  };
  for (const Cas& c : cas) {
    int j = 0, m = 0, a = 0;
    date_plus_jours(c.date, c.n, &j, &m, &a);
    EXPECT_EQ(j, c.jour) << c.date << " + " << c.n;
    EXPECT_EQ(m, c.mois) << c.date << " + " << c.n;
    EXPECT_EQ(a, c.annee) << c.date << " + " << c.n;
  }
}

// The date moved month by month, one month after another: what the day
// arithmetic of date_plus_jours must give for every date it can move.
void plus_jours_mois_par_mois(int d, int m, int y, long long n, int* jour, int* mois, int* annee) {
  // Each turn moves to the first of the next month and takes the days used off n. From 30 January
  // plus 5, 2 days go, and 1 + 3 gives 4 February. A day past its month works too: for 45 January
  // the amount taken off is negative (-13), so n grows to 13 and the result is 14 February.
  int longueur = jours_dans_mois(m, y);
  while (d + n > longueur) {
    n -= (longueur - d) + 1;
    d = 1;
    if (++m > 12) {
      m = 1;
      ++y;
    }
    longueur = jours_dans_mois(m, y);
  }
  // Going back, d days lead to the eve of the first, which is the last day of the month before.
  // From 1 January minus 1, n becomes 0 and d becomes 31.
  while (d + n < 1) {
    n += d;
    if (--m < 1) {
      m = 12;
      --y;
    }
    d = jours_dans_mois(m, y);
  }
  *jour = static_cast<int>(d + n);
  *mois = m;
  *annee = y;
}

TEST(Dates, PlusJoursCommeMoisParMois) {
  // Days past the end of their month, years 0 and negative, long moves.
  std::mt19937 hasard(1980);
  // Day 0 and months outside 1 to 12 are left out because such dates are given back unmoved, which
  // the walk does not imitate. The years fit four characters, sign included.
  std::uniform_int_distribution<int> jour(1, 99), mois(1, 12), annee(-999, 9999);
  std::uniform_int_distribution<int> decalage(-3000, 3000), loin(-400000, 400000);
  for (int i = 0; i < 20000; ++i) {
    // One draw in ten takes a year between -400 and 390, to test the passage through year 0 often.
    const int d = jour(hasard), m = mois(hasard), y = i % 10 == 0 ? i % 800 - 400 : annee(hasard);
    const int n = i % 4 == 0 ? loin(hasard) : decalage(hasard);
    const std::string date = texte_nombre(2, d) + texte_nombre(2, m) + texte_nombre(4, y);
    int j1 = 0, m1 = 0, a1 = 0, j2 = 0, m2 = 0, a2 = 0;
    date_plus_jours(date.c_str(), n, &j1, &m1, &a1);
    plus_jours_mois_par_mois(d, m, y, n, &j2, &m2, &a2);
    // Comparing the three parts as one vector shows the whole date on failure, and the assertion
    // stops at the first mismatch.
    ASSERT_EQ(std::vector<int>({j1, m1, a1}), std::vector<int>({j2, m2, a2})) << date << " + " << n;
  }
}

TEST(Dates, BissextilesEtLongueursDesMois) {
  // The remainder of a negative year may be negative, but it is zero for exact multiples, so the
  // same rule serves below year 0.
  for (int annee = -2400; annee <= 12000; ++annee) {
    const bool attendu = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
    ASSERT_EQ(est_bissextile(annee), attendu) << annee;
  }
  // The zeros at both ends stand for months 0 and 13. Month -1 would fall before the array, hence
  // the test on the index below.
  const int jours[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0};
  for (int mois = -1; mois <= 13; ++mois) {
    const int attendu = mois >= 0 && mois <= 13 ? jours[mois] : 0;
    EXPECT_EQ(jours_dans_mois(mois, 2007), attendu) << mois;
    EXPECT_EQ(jours_dans_mois(mois, 2008), mois == 2 ? 29 : attendu) << mois;
  }
}

// "%02d%02d%04d" of the date `decalage` days after `debut`, cut to 8
// characters: what SuiteDeDates must write.
std::string date_deplacee(const char* debut, int decalage) {
  int j = 0, m = 0, a = 0;
  date_plus_jours(debut, decalage, &j, &m, &a);
  char texte[64];
  // The widths are minimums, so a year past 9999 makes the text longer than 8 characters; the
  // buffer has room for it and the cut comes afterwards.
  std::snprintf(texte, sizeof texte, "%02d%02d%04d", j, m, a);
  return std::string(texte).substr(0, LONGUEUR_DATE);
}

TEST(Dates, SuiteCommeLaDateDeplacee) {
  // Starts of every kind: days past their month, day 0, month 0 and 13,
  // blanks, years 0 and 9999, a negative year; offsets mostly increasing by
  // a few days (the slices of a sequence), now and then backwards or far.
  std::vector<std::string> debuts = {"01012007", "31122007", "29022008", "31010000", "01010000",
                                     "31129999", "01019999", "00012007", "01002007", "01132007",
                                     "45012007", "99129999", " 1 12007", "  012007", "0101-123",
                                     "0101    ", "31  2008", "15061950"};
  std::mt19937 hasard(2026);
  std::uniform_int_distribution<int> jour(0, 99), mois(0, 13), annee(0, 9999), de(0, 9);
  for (int i = 0; i < 300; ++i) {
    // One start in seven lies in the years 9997 to 9999, so that forward moves pass into
    // five-digit years.
    debuts.push_back(texte_nombre(2, jour(hasard)) + texte_nombre(2, mois(hasard)) +
                     texte_nombre(4, i % 7 == 0 ? 9999 - i % 3 : annee(hasard)));
  }
  int dates = 0;
  for (const std::string& debut : debuts) {
    for (int suite = 0; suite < 6; ++suite) {
      // One object writes 40 dates in a row, so a result that wrongly depended on the preceding
      // offset would show. Six rounds per start vary the first offset.
      SuiteDeDates s(debut.c_str());
      int decalage = std::uniform_int_distribution<int>(-50, 500)(hasard);
      for (int k = 0; k < 40; ++k) {
        char ecrite[LONGUEUR_DATE];
        s.ecrit(decalage, ecrite);
        ASSERT_EQ(std::string(ecrite, LONGUEUR_DATE), date_deplacee(debut.c_str(), decalage))
            << "'" << debut << "' + " << decalage;
        ++dates;
        // One draw in ten steps back, one jumps up to 40000 days either way, one moves on about a
        // year, and the other seven advance by 0 to 40 days, 0 asking for the same date again.
        const int pas = de(hasard);
        if (pas == 0) {
          decalage -= std::uniform_int_distribution<int>(1, 400)(hasard);
        } else if (pas == 1) {
          decalage += std::uniform_int_distribution<int>(-40000, 40000)(hasard);
        } else if (pas == 2) {
          decalage += std::uniform_int_distribution<int>(300, 500)(hasard);
        } else {
          decalage += std::uniform_int_distribution<int>(0, 40)(hasard);
        }
      }
    }
  }
  // 318 starts, 6 rounds and 40 dates make 76320 comparisons; the floor catches a change that
  // would quietly empty the loops.
  EXPECT_GT(dates, 70000);
}

TEST(Dates, EcritureJjmmaaaa) {
  struct Cas {
    int jour, mois, annee;
    const char* texte;
  };
  // The parts are joined at their full length, then cut to 8 characters. Day 123 gives
  // "123042007", so the year loses its last digit; year 10000 likewise loses its final 0.
  const Cas cas[] = {{1, 2, 2007, "01022007"},  {0, 0, 0, "00000000"},   {99, 99, 9999, "99999999"},
                     {5, 1, 10000, "05011000"}, {5, 1, -12, "0501-012"}, {-5, 1, 2007, "-5012007"},
                     {123, 4, 2007, "12304200"}};
  for (const Cas& c : cas) {
    char texte[LONGUEUR_DATE];
    ecrit_date_jjmmaaaa(c.jour, c.mois, c.annee, texte);
    EXPECT_EQ(std::string(texte, LONGUEUR_DATE), c.texte)
        << c.jour << " " << c.mois << " " << c.annee;
  }
}

TEST(Dates, HuitChiffresCommeLaConversionDesChamps) {
  // The inline decoding of eight digits (the numbers, the calendar test, the
  // day number, the key) against the conversion field by field and the pattern test, on every kind
  // of 8 characters: digits, blanks, signs, the bytes on either side of the digits (':' and '/'),
  // and others.
  const std::string autour = "0123456789 /:-+.\x7f\xb0\xff";
  std::mt19937 hasard(8);
  std::uniform_int_distribution<std::size_t> chiffre(0, 9), caractere(0, autour.size() - 1);
  std::uniform_int_distribution<int> de(0, 9);
  for (int i = 0; i < 200000; ++i) {
    std::string date(LONGUEUR_DATE, '0');
    // Even rounds hold digits alone. In odd rounds a character has two chances in ten of being
    // drawn from the whole set, so that most of these dates mix a few odd bytes with digits.
    for (char& c : date)
      c = autour[i % 2 == 0 || de(hasard) < 8 ? chiffre(hasard) : caractere(hasard)];
    const DateDecodee rapide = decode_date(date.c_str());
    const DateDecodee autre = interne::decode_date_autre(date.c_str());
    // All eight members must agree, for invalid dates too: callers may not see a difference
    // between the two paths.
    ASSERT_EQ(std::vector<long long>({static_cast<long long>(rapide.cle), rapide.jour, rapide.mois,
                                      rapide.annee, rapide.jours, rapide.valide,
                                      rapide.bien_formee_et_valide, rapide.blanche}),
              std::vector<long long>({static_cast<long long>(autre.cle), autre.jour, autre.mois,
                                      autre.annee, autre.jours, autre.valide,
                                      autre.bien_formee_et_valide, autre.blanche}))
        << date;
  }
}

TEST(Dates, DecoupeDansChaquePartie) {
  int j = 0, m = 0, a = 0;
  EXPECT_EQ(decoupe_date(" 5 12007", &j, &m, &a), 2007);
  EXPECT_EQ(j, 5);
  EXPECT_EQ(m, 1);
  // The parts are read apart and without a range check: month 31 is returned as it is, and the bad
  // year becomes 0 without spoiling the day and month.
  decoupe_date("1231x999", &j, &m, &a);
  EXPECT_EQ(j, 12);
  EXPECT_EQ(m, 31);
  EXPECT_EQ(a, 0);
}

TEST(ListesErreurs, OrdreDebordementEtRemiseAZero) {
  ListesErreurs l;
  // Codes are kept in the order of arrival, and a repeated code is stored again.
  ajoute_erreur(l, ERREUR_CONTROLE, 515);
  ajoute_erreur(l, ERREUR_CONTROLE, 515);
  ajoute_erreur(l, ERREUR_CONTROLE, 2);
  EXPECT_EQ(l.nb_erreurs_controle, 3);
  EXPECT_EQ(l.erreurs_controle[0], 515);
  EXPECT_EQ(l.erreurs_controle[1], 515);
  EXPECT_EQ(l.erreurs_controle[2], 2);
  for (int i = 3; i < NB_MAX_ERREURS_CONTROLE; ++i) ajoute_erreur(l, ERREUR_CONTROLE, 600 + i);
  ajoute_erreur(l, ERREUR_CONTROLE, 777);  // the 101st goes to the fatal list
  EXPECT_EQ(l.nb_erreurs_controle, NB_MAX_ERREURS_CONTROLE);
  EXPECT_EQ(l.nb_erreurs_fatales, 1);
  EXPECT_EQ(l.erreurs_fatales[0], 777);
  // Starts at 1 because the overflowing 777 already holds the first place of the fatal list.
  for (int i = 1; i < NB_MAX_ERREURS_FATALES; ++i) ajoute_erreur(l, ERREUR_FATALE, 9);
  ajoute_erreur(l, ERREUR_FATALE, 3);  // both lists full: counted, not written
  EXPECT_EQ(l.nb_erreurs_fatales, NB_MAX_ERREURS_FATALES);
  EXPECT_EQ(l.nb_erreurs_perdues, 1);
  raz_erreurs(l);
  EXPECT_EQ(l.nb_erreurs_controle, 0);
  EXPECT_EQ(l.nb_erreurs_fatales, 0);
  EXPECT_EQ(l.nb_erreurs_perdues, 0);
  // The reset must clear the entries as well as the counts.
  for (auto e : l.erreurs_controle) EXPECT_EQ(e, 0);
  for (auto e : l.erreurs_fatales) EXPECT_EQ(e, 0);
}

}  // namespace
}  // namespace korvane

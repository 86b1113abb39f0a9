// Dates are 8-character texts DDMMYYYY, read in place without terminator.
// They are compared as rearranged text (YYYYMMDD) and counted in days. Each
// date is decoded once into a `DateDecodee` (`decode_date`); a record's dates
// are decoded together into a `DatesRpss`, which its controls, its tariff
// zones and its RAPSS line read.
#ifndef KORVANE_RPSS_DATES_H_
#define KORVANE_RPSS_DATES_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {

inline constexpr std::size_t LONGUEUR_DATE = 8;
// Pattern of a well-formed date field, tested in mode 1 with minimum 7.
inline constexpr std::string_view MOTIF_DATE = "Z9Z99999";
inline constexpr int LONGUEUR_MIN_DATE = 7;

// Divisible by 4 and not by 100, or divisible by 400, negative years
// included. A multiple of 100 is one of 400 exactly when it is one of 16
// (400 = 16 x 25): the low bits answer but for the one test by 25.
constexpr bool est_bissextile(int annee) {
  return (annee & 3) == 0 && (annee % 25 != 0 || (annee & 15) == 0);
}

namespace interne {
// At namespace scope, so that a call does not build the tables anew.
inline constexpr std::array<int, 13> JOURS_PAR_MOIS = {0,  31, 28, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};
inline constexpr std::array<std::array<int, 13>, 2> JOURS_AVANT_MOIS = {{
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
}};
}  // namespace interne

// 28 to 31; 0 for a month outside 1 to 12.
constexpr int jours_dans_mois(int mois, int annee) {
  if (mois < 1 || mois > 12) return 0;
  return mois == 2 && est_bissextile(annee) ? 29 : interne::JOURS_PAR_MOIS[mois];
}

constexpr bool est_date_du_calendrier(int jour, int mois, int annee) {
  return mois >= 1 && mois <= 12 && jour >= 1 && jour <= jours_dans_mois(mois, annee);
}

// Day number, 1 for 1 January 1980, of the three numbers of a date. A year of
// 1980 or earlier gives the day of its year; a month outside 1 to 12 adds no
// days before the month: only the years and the day are counted.
constexpr int jours_depuis_1980_de(int jour, int mois, int annee) {
  constexpr int ANNEE_ORIGINE = 1980;
  // Every year counted is above 1980 and at most 9999, every result far from
  // the bounds of an int.
  const auto bissextiles_jusqua = [](unsigned a) { return a / 4 - a / 100 + a / 400; };
  int jours = 0;
  if (annee > ANNEE_ORIGINE) {
    const auto a = static_cast<unsigned>(annee);
    jours = static_cast<int>(365 * (a - ANNEE_ORIGINE) + bissextiles_jusqua(a - 1) -
                             bissextiles_jusqua(ANNEE_ORIGINE - 1));
  }
  if (mois >= 1 && mois <= 12) {
    jours +=
        interne::JOURS_AVANT_MOIS[est_bissextile(annee) ? 1 : 0][static_cast<std::size_t>(mois)];
  }
  return jours + jour;
}

// One date of 8 characters decoded: everything that the controls, the tariff
// zones and the RAPSS line ask of it. Made by `decode_date`.
struct DateDecodee {
  // The 8 bytes in YYYYMMDD order as one number, the first byte most
  // significant: numbers compare as the rearranged texts do, byte by byte (a
  // blank sorts before every digit).
  std::uint64_t cle;
  // The three numbers, each read within its own characters (2, 2 and 4) as a
  // decimal conversion reads them: " 5" is 5, two blanks are 0.
  int jour, mois, annee;
  int jours;    // the day number of the three (jours_depuis_1980_de)
  bool valide;  // a calendar date, whatever its characters
  // Well formed (pattern MOTIF_DATE, mode 1, minimum 7) and valid.
  bool bien_formee_et_valide;
  bool blanche;  // all 8 characters blanks
};

namespace interne {

// The 8 bytes of a date, the first one lowest whatever the byte order.
inline std::uint64_t octets_date(const char* date) {
  static_assert(LONGUEUR_DATE == mot::OCTETS);
  std::uint64_t octets = mot::mot_de(date, LONGUEUR_DATE, 0);
  if constexpr (std::endian::native == std::endian::big) octets = __builtin_bswap64(octets);
  return octets;
}

// The YYYYMMDD number of the 8 bytes of a date (see `DateDecodee::cle`).
inline std::uint64_t cle_des_octets(std::uint64_t octets) {
  static_assert(champ_rpss::annee_de_date.position == 4 && champ_rpss::mois_de_date.position == 2 &&
                champ_rpss::jour_de_date.position == 0);
  // DDMMYYYY read most significant first, then turned YYYY MM DD.
  const std::uint64_t jjmmaaaa = __builtin_bswap64(octets);
  const std::uint64_t aaaajjmm = std::rotl(jjmmaaaa, 32);
  const auto jjmm = static_cast<std::uint32_t>(aaaajjmm);
  return (aaaajjmm & 0xFFFFFFFF00000000ULL) | std::rotl(jjmm, 16);
}

// `decode_date` of 8 blanks: its numbers are 0 and so is its day number.
inline constexpr DateDecodee DATE_BLANCHE = {.cle = mot::BLANCS,
                                             .jour = 0,
                                             .mois = 0,
                                             .annee = 0,
                                             .jours = 0,
                                             .valide = false,
                                             .bien_formee_et_valide = false,
                                             .blanche = true};

// `decode_date` of a date that is not eight digits: the numbers through the
// field conversion, the form through the pattern test.
DateDecodee decode_date_autre(const char* date);

}  // namespace interne

// Decodes the 8 characters at `date`. The usual date, eight digits, inline:
// its four pairs of digits formed together (in each 16-bit lane ten times
// its first digit plus its second, at most 99, so that no lane spills into
// the next), and the pattern matched whatever the digits; any other through
// `interne::decode_date_autre`.
[[gnu::always_inline]] inline DateDecodee decode_date(const char* date) {
  const std::uint64_t octets = interne::octets_date(date);
  if (!mot::chiffres(octets)) [[unlikely]] {
    // An absent date, all blanks, is the other usual one.
    if (octets == mot::BLANCS) return interne::DATE_BLANCHE;
    return interne::decode_date_autre(date);
  }
  constexpr std::uint64_t BAS = 0x0F0F0F0F0F0F0F0FULL;
  constexpr std::uint64_t PAIRES = 0x00FF00FF00FF00FFULL;
  const std::uint64_t chiffres = octets & BAS;
  const std::uint64_t paires = (chiffres * 10 + (chiffres >> 8)) & PAIRES;
  DateDecodee d;
  d.blanche = false;
  d.cle = interne::cle_des_octets(octets);
  d.jour = static_cast<int>(paires & 0xFF);
  d.mois = static_cast<int>((paires >> 16) & 0xFF);
  d.annee = static_cast<int>((paires >> 32) & 0xFF) * 100 + static_cast<int>(paires >> 48);
  d.jours = jours_depuis_1980_de(d.jour, d.mois, d.annee);
  d.valide = est_date_du_calendrier(d.jour, d.mois, d.annee);
  d.bien_formee_et_valide = d.valide;
  return d;
}

// The dates of a record, in the order of `CHAMPS_DATES_RPSS`.
enum class DateRpss : unsigned char {
  naissance,
  entree,
  sortie,
  debut_sequence,
  fin_sequence,
  debut_sous_sequence,
  fin_sous_sequence,
};
inline constexpr std::array<Champ, 7> CHAMPS_DATES_RPSS = {
    champ_rpss::date_naissance,
    champ_rpss::date_entree,
    champ_rpss::date_sortie,
    champ_rpss::date_debut_sequence,
    champ_rpss::date_fin_sequence,
    champ_rpss::date_debut_sous_sequence,
    champ_rpss::date_fin_sous_sequence,
};

// The date of a record that lies in field `champ` (one of CHAMPS_DATES_RPSS).
constexpr DateRpss date_du_champ(Champ champ) {
  for (std::size_t i = 0; i < CHAMPS_DATES_RPSS.size(); ++i) {
    if (CHAMPS_DATES_RPSS[i].position == champ.position &&
        CHAMPS_DATES_RPSS[i].longueur == champ.longueur) {
      return static_cast<DateRpss>(i);
    }
  }
  throw "not a date field of the record";
}

// A record's dates, each decoded once when the record is grouped, and read
// by its controls, its tariff zones and its RAPSS line.
class DatesRpss {
 public:
  DatesRpss() : dates_{} {}
  // Decodes the dates of the record `enreg` (its first 229 characters).
  explicit DatesRpss(const char* enreg);

  const DateDecodee& operator[](DateRpss d) const { return dates_[static_cast<std::size_t>(d)]; }

 private:
  std::array<DateDecodee, CHAMPS_DATES_RPSS.size()> dates_;
};

// The single-date questions, for the dates that are not a record's (the
// period bounds, a slice's dates, the tests): each the field of `decode_date`.

// Splits a date into its three numbers (see `DateDecodee`). Returns the year.
inline int decoupe_date(const char* date, int* jour, int* mois, int* annee) {
  const DateDecodee d = decode_date(date);
  *jour = d.jour;
  *mois = d.mois;
  *annee = d.annee;
  return d.annee;
}

// True when the date is a calendar date. The characters are not examined:
// the well-formed test comes first.
inline bool date_valide(const char* date) {
  return decode_date(date).valide;
}

// True when the date field is well formed and valid.
inline bool date_bien_formee_et_valide(const char* date) {
  return decode_date(date).bien_formee_et_valide;
}

// The ordering number of a date (see `DateDecodee::cle`).
inline std::uint64_t cle_chronologique(const char* date) {
  return interne::cle_des_octets(interne::octets_date(date));
}

// True when `premiere` is strictly after `seconde`, comparing YYYYMMDD texts
// byte by byte (a blank sorts before every digit).
inline bool date_posterieure(const char* premiere, const char* seconde) {
  return cle_chronologique(premiere) > cle_chronologique(seconde);
}

// Day number, 1 for 1 January 1980 (see `jours_depuis_1980_de`).
inline int jours_depuis_1980(const char* date) {
  return decode_date(date).jours;
}

// jours_depuis_1980(seconde) - jours_depuis_1980(premiere).
inline int ecart_jours(const char* premiere, const char* seconde) {
  return jours_depuis_1980(seconde) - jours_depuis_1980(premiere);
}

// The date `nb_jours` days after `date` (before it when `nb_jours` is
// negative), as three numbers. A date whose month lies outside 1 to 12, or
// whose day is below 1, cannot be moved and is given back as it stands.
void date_plus_jours(const char* date, int nb_jours, int* jour, int* mois, int* annee);

// A date split once to be moved many times (the first day of a sequence, for
// every slice of its sub-sequence): `deplace` gives what `date_plus_jours`
// gives for the date.
class DateDeplacable {
 public:
  explicit DateDeplacable(const char* date) : DateDeplacable(decode_date(date)) {}
  explicit DateDeplacable(const DateDecodee& date);
  void deplace(int nb_jours, int* jour, int* mois, int* annee) const;
  // False for a date that `deplace` gives back as it stands.
  bool deplacable() const { return deplacable_; }

 private:
  int jour_ = 0, mois_ = 0, annee_ = 0;
  bool deplacable_ = false;
  long long premier_du_mois_ = 0;  // day number of the first of its month
};

// "%02d%02d%04d" of the three numbers, cut to its first 8 characters.
void ecrit_date_jjmmaaaa(int jour, int mois, int annee, char* date);

// The dates a number of days after one start date, written DDMMYYYY: what
// `date_plus_jours` gives, written by `ecrit_date_jjmmaaaa`. Made for the
// dates of one sequence's slices, which come in increasing order: from the
// last date written, the next one is walked on month by month (a day of
// sequence start within its month is the place of day 0), with the month and
// the year kept as text; a move backwards or of more than a year takes the day
// arithmetic of `DateDeplacable`.
class SuiteDeDates {
 public:
  explicit SuiteDeDates(const char* debut) : SuiteDeDates(decode_date(debut)) {}
  explicit SuiteDeDates(const DateDecodee& debut);

  // Writes the date `decalage` days after the start into the 8 characters at
  // `date`.
  void ecrit(int decalage, char* date) {
    const long long ecart = static_cast<long long>(decalage) - decalage_;
    if (connue_ && ecart >= 0 && ecart <= MARCHE_MAX) {
      // The usual date: a few days on from the last one, its month and year
      // already written.
      decalage_ = decalage;
      jour_ += static_cast<int>(ecart);
      if (jour_ > longueur_mois_) passe_les_mois();
      if (texte_mois_annee_) {
        ecrit_chiffres(texte_.data() + champ_rpss::jour_de_date.position,
                       champ_rpss::jour_de_date.longueur, static_cast<unsigned>(jour_));
        std::memcpy(date, texte_.data(), LONGUEUR_DATE);
        return;
      }
      ecrit_date_jjmmaaaa(jour_, mois_, annee_, date);
      return;
    }
    ecrit_autrement(decalage, date);
  }

 private:
  // Furthest the walk goes; beyond, the day arithmetic is shorter.
  static constexpr long long MARCHE_MAX = 400;

  void passe_les_mois();
  void place(int decalage);
  // The dates that are not walked to: a first one, one backwards or far, or
  // every date of a start that cannot be moved.
  void ecrit_autrement(int decalage, char* date);
  // The text of the year, then of the month, of the date reached.
  void prend_l_annee();
  void prend_le_mois();

  // The start as its three numbers.
  int jour_debut_ = 0, mois_debut_ = 0, annee_debut_ = 0;
  // A date that cannot be moved: every offset gives it as it stands.
  bool fixe_ = false;
  // True when (`decalage_`, `jour_`, `mois_`, `annee_`) is the last date
  // reached from a date that can be moved, `jour_` within its month.
  bool connue_ = false;
  long long decalage_ = 0;
  int jour_ = 0, mois_ = 0, annee_ = 0;
  int longueur_mois_ = 0;
  // The text of the date: the month and year always when `texte_mois_annee_`
  // (the day is then written at each date); all 8 characters when
  // `texte_entier_`, else the numbers are written apart.
  std::array<char, LONGUEUR_DATE> texte_{};
  bool texte_mois_annee_ = false;
  bool texte_entier_ = false;
};

}  // namespace korvane

#endif  // KORVANE_RPSS_DATES_H_

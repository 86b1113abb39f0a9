// Dates are 8-character texts DDMMYYYY, read in place without terminator.
// They are compared as rearranged text (YYYYMMDD) and counted in days.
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

namespace detail {
// At namespace scope, so that a call does not build the table anew.
inline constexpr std::array<int, 13> JOURS_PAR_MOIS = {0,  31, 28, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};
}  // namespace detail

// 28 to 31; 0 for a month outside 1 to 12.
constexpr int jours_dans_mois(int mois, int annee) {
  if (mois < 1 || mois > 12) return 0;
  return mois == 2 && est_bissextile(annee) ? 29 : detail::JOURS_PAR_MOIS[mois];
}

namespace detail {

// The 8 bytes of a date, the first one lowest whatever the byte order.
inline std::uint64_t octets_date(const char* date) {
  static_assert(LONGUEUR_DATE == sizeof(std::uint64_t));
  std::uint64_t octets = 0;
  std::memcpy(&octets, date, sizeof octets);
  if constexpr (std::endian::native == std::endian::big) octets = __builtin_bswap64(octets);
  return octets;
}

// True when the 8 bytes are all digits, tested together: each byte's high
// half must be 3 and its low half at most 9 (adding 6 to a low half of 10 or
// more carries into the high half, never past its byte).
inline bool huit_chiffres(std::uint64_t octets) {
  constexpr std::uint64_t HAUTS = 0xF0F0F0F0F0F0F0F0ULL;
  constexpr std::uint64_t BAS = 0x0F0F0F0F0F0F0F0FULL;
  constexpr std::uint64_t TROIS = 0x3030303030303030ULL;
  constexpr std::uint64_t SIX = 0x0606060606060606ULL;
  return (octets & HAUTS) == TROIS && (((octets & BAS) + SIX) & HAUTS) == 0;
}

// The numbers of a date of eight digits, the four pairs of digits formed
// together: in each 16-bit lane, ten times its first digit plus its second
// (at most 99, so no lane spills into the next).
inline void nombres_de_huit_chiffres(std::uint64_t octets, int* jour, int* mois, int* annee) {
  constexpr std::uint64_t BAS = 0x0F0F0F0F0F0F0F0FULL;
  constexpr std::uint64_t PAIRES = 0x00FF00FF00FF00FFULL;
  const std::uint64_t chiffres = octets & BAS;
  const std::uint64_t paires = (chiffres * 10 + (chiffres >> 8)) & PAIRES;
  *jour = static_cast<int>(paires & 0xFF);
  *mois = static_cast<int>((paires >> 16) & 0xFF);
  *annee = static_cast<int>((paires >> 32) & 0xFF) * 100 + static_cast<int>(paires >> 48);
}

int decoupe_date_autre(const char* date, int* jour, int* mois, int* annee);
bool date_valide_autre(const char* date);
bool date_bien_formee_et_valide_autre(const char* date);

constexpr bool est_date_du_calendrier(int jour, int mois, int annee) {
  return mois >= 1 && mois <= 12 && jour >= 1 && jour <= jours_dans_mois(mois, annee);
}

}  // namespace detail

// Splits a date into its three numbers, each read within its own characters
// (2, 2 and 4) as a decimal conversion would read them (" 5" is 5, two blanks
// are 0). Returns the year.
inline int decoupe_date(const char* date, int* jour, int* mois, int* annee) {
  const std::uint64_t octets = detail::octets_date(date);
  if (detail::huit_chiffres(octets)) {
    // The usual date, inline; the others through the field conversion.
    detail::nombres_de_huit_chiffres(octets, jour, mois, annee);
    return *annee;
  }
  return detail::decoupe_date_autre(date, jour, mois, annee);
}

// True when the date is a calendar date. The characters are not examined:
// the well-formed test comes first.
inline bool date_valide(const char* date) {
  const std::uint64_t octets = detail::octets_date(date);
  if (detail::huit_chiffres(octets)) {
    int jour = 0, mois = 0, annee = 0;
    detail::nombres_de_huit_chiffres(octets, &jour, &mois, &annee);
    return detail::est_date_du_calendrier(jour, mois, annee);
  }
  return detail::date_valide_autre(date);
}

// True when the date field is well formed and valid.
inline bool date_bien_formee_et_valide(const char* date) {
  const std::uint64_t octets = detail::octets_date(date);
  if (detail::huit_chiffres(octets)) {
    // Eight digits match the pattern: only the calendar decides.
    int jour = 0, mois = 0, annee = 0;
    detail::nombres_de_huit_chiffres(octets, &jour, &mois, &annee);
    return detail::est_date_du_calendrier(jour, mois, annee);
  }
  return detail::date_bien_formee_et_valide_autre(date);
}

namespace detail {
// The 8 bytes of a date in YYYYMMDD order as one number, the first byte
// most significant: numbers compare as the texts do, byte by byte.
inline std::uint64_t cle_chronologique(const char* date) {
  static_assert(champ_rpss::annee_de_date.position == 4 && champ_rpss::mois_de_date.position == 2 &&
                champ_rpss::jour_de_date.position == 0);
  std::uint64_t octets = 0;
  std::memcpy(&octets, date, sizeof octets);
  if constexpr (std::endian::native == std::endian::little) {
    // DDMMYYYY read most significant first, then turned YYYY MM DD.
    const std::uint64_t jjmmaaaa = __builtin_bswap64(octets);
    const std::uint64_t aaaajjmm = std::rotl(jjmmaaaa, 32);
    const auto jjmm = static_cast<std::uint32_t>(aaaajjmm);
    return (aaaajjmm & 0xFFFFFFFF00000000ULL) | std::rotl(jjmm, 16);
  } else {
    auto octet = [date](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(date[i])};
    };
    return octet(4) << 56 | octet(5) << 48 | octet(6) << 40 | octet(7) << 32 | octet(2) << 24 |
           octet(3) << 16 | octet(0) << 8 | octet(1);
  }
}
}  // namespace detail

// True when `premiere` is strictly after `seconde`, comparing YYYYMMDD texts
// byte by byte (a blank sorts before every digit).
inline bool date_posterieure(const char* premiere, const char* seconde) {
  return detail::cle_chronologique(premiere) > detail::cle_chronologique(seconde);
}

namespace detail {

inline constexpr int ANNEE_ORIGINE = 1980;
inline constexpr std::array<std::array<int, 13>, 2> JOURS_AVANT_MOIS = {{
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
}};

// jours_depuis_1980 of a date of eight digits (a year of 0 to 9999, a month
// and a day of 0 to 99), in unsigned arithmetic: every quantity is
// positive and far from the bounds.
constexpr int jours_depuis_1980_de(int jour, int mois, int annee) {
  const auto bissextiles_jusqua = [](unsigned a) { return a / 4 - a / 100 + a / 400; };
  unsigned jours = 0;
  if (annee > ANNEE_ORIGINE) {
    const auto a = static_cast<unsigned>(annee);
    jours = 365 * (a - ANNEE_ORIGINE) + bissextiles_jusqua(a - 1) -
            bissextiles_jusqua(ANNEE_ORIGINE - 1);
  }
  if (mois >= 1 && mois <= 12) {
    jours += static_cast<unsigned>(
        JOURS_AVANT_MOIS[est_bissextile(annee) ? 1 : 0][static_cast<std::size_t>(mois)]);
  }
  return static_cast<int>(jours + static_cast<unsigned>(jour));
}

// jours_depuis_1980 of any 8 characters, through the field conversion.
int jours_depuis_1980_autre(const char* date);

// The day numbers of the last dates asked, by their 8 characters: a record
// asks about the same few dates again and again (its controls, the day
// counts of the RAPSS line, the tariff zones), and the answer depends on
// those characters alone. The lookup is inline, the computation apart.
struct JourConnu {
  std::uint64_t date = 0;
  int valeur = 0;
  bool connu = false;
};
inline constexpr std::size_t NB_JOURS_CONNUS = 64;
inline std::array<JourConnu, NB_JOURS_CONNUS> jours_connus{};
inline std::size_t place_du_jour(std::uint64_t date) {
  constexpr std::uint64_t MELANGE = 0x9E3779B97F4A7C15ULL;
  constexpr int DECALAGE = 58;  // 64 places
  static_assert(NB_JOURS_CONNUS == std::size_t{1} << (64 - DECALAGE));
  return static_cast<std::size_t>((date * MELANGE) >> DECALAGE);
}
// Computes the day number of `date` into `place` and returns it.
int retient_jours_depuis_1980(const char* date, JourConnu& place);

}  // namespace detail

// Day number, 1 for 1 January 1980. A date of 1980 or earlier gives its day of
// the year. A month outside 1 to 12 adds no days before the month: only the
// years and the day are counted.
inline int jours_depuis_1980(const char* date) {
  std::uint64_t cle = 0;
  std::memcpy(&cle, date, sizeof cle);
  detail::JourConnu& place = detail::jours_connus[detail::place_du_jour(cle)];
  if (place.connu && place.date == cle) return place.valeur;
  return detail::retient_jours_depuis_1980(date, place);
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
  explicit DateDeplacable(const char* date);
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
  explicit SuiteDeDates(const char* debut);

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
        std::memcpy(texte_.data(), &CHIFFRES_PAR_DEUX[2 * static_cast<std::size_t>(jour_)], 2);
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

// Dates are 8-character texts DDMMYYYY, read in place without terminator.
// They are compared as rearranged text (YYYYMMDD) and counted in days.
#ifndef KORVANE_RPSS_DATES_H_
#define KORVANE_RPSS_DATES_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rpss/enreg_rpss.h"

namespace korvane {

inline constexpr std::size_t LONGUEUR_DATE = 8;
// Pattern of a well-formed date field, tested in mode 1 with minimum 7.
inline constexpr std::string_view MOTIF_DATE = "Z9Z99999";
inline constexpr int LONGUEUR_MIN_DATE = 7;

// Splits a date into its three numbers, each read within its own characters
// (2, 2 and 4) as a decimal conversion would read them (" 5" is 5, two blanks
// are 0). Returns the year.
int decoupe_date(const char* date, int* jour, int* mois, int* annee);

constexpr bool est_bissextile(int annee) {
  return (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
}

// 28 to 31; 0 for a month outside 1 to 12.
constexpr int jours_dans_mois(int mois, int annee) {
  constexpr int JOURS[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mois < 1 || mois > 12) return 0;
  return mois == 2 && est_bissextile(annee) ? 29 : JOURS[mois];
}

// True when the date is a calendar date. The characters are not examined:
// the well-formed test comes first.
bool date_valide(const char* date);

// True when the date field is well formed and valid.
bool date_bien_formee_et_valide(const char* date);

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

// Day number, 1 for 1 January 1980. A date of 1980 or earlier gives its day of
// the year. A month outside 1 to 12 adds no days before the month: only the
// years and the day are counted.
int jours_depuis_1980(const char* date);

// jours_depuis_1980(seconde) - jours_depuis_1980(premiere).
int ecart_jours(const char* premiere, const char* seconde);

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

}  // namespace korvane

#endif  // KORVANE_RPSS_DATES_H_

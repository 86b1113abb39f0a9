#include "rpss/dates.h"

#include <array>

#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::array<std::array<int, 13>, 2> JOURS_AVANT_MOIS = {{
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
}};

constexpr int ANNEE_ORIGINE = 1980;

// Leap years from year 1 to `annee` included (annee >= 0).
long long bissextiles_jusqua(long long annee) {
  return annee / 4 - annee / 100 + annee / 400;
}

std::string_view partie(const char* date, Champ c) {
  return {date + c.position, c.longueur};
}

}  // namespace

int decoupe_date(const char* date, int* jour, int* mois, int* annee) {
  *jour = static_cast<int>(lit_entier(partie(date, champ_rpss::jour_de_date)));
  *mois = static_cast<int>(lit_entier(partie(date, champ_rpss::mois_de_date)));
  *annee = static_cast<int>(lit_entier(partie(date, champ_rpss::annee_de_date)));
  return *annee;
}

bool est_bissextile(int annee) {
  return (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
}

int jours_dans_mois(int mois, int annee) {
  switch (mois) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return est_bissextile(annee) ? 29 : 28;
    default:
      return 0;
  }
}

bool date_valide(const char* date) {
  int jour = 0, mois = 0, annee = 0;
  decoupe_date(date, &jour, &mois, &annee);
  return mois >= 1 && mois <= 12 && jour >= 1 && jour <= jours_dans_mois(mois, annee);
}

bool date_bien_formee_et_valide(const char* date) {
  return controle_format(date, MOTIF_DATE, MODE_SANS_BLANCS_GAUCHE, LONGUEUR_MIN_DATE) ==
             FORMAT_CONFORME &&
         date_valide(date);
}

bool date_posterieure(const char* premiere, const char* seconde) {
  for (const Champ& c :
       {champ_rpss::annee_de_date, champ_rpss::mois_de_date, champ_rpss::jour_de_date}) {
    for (std::size_t i = 0; i < c.longueur; ++i) {
      const auto a = static_cast<unsigned char>(premiere[c.position + i]);
      const auto b = static_cast<unsigned char>(seconde[c.position + i]);
      if (a != b) return a > b;
    }
  }
  return false;
}

int jours_depuis_1980(const char* date) {
  int jour = 0, mois = 0, annee = 0;
  decoupe_date(date, &jour, &mois, &annee);
  long long jours = 0;
  if (annee > ANNEE_ORIGINE) {
    jours = 365LL * (annee - ANNEE_ORIGINE) + bissextiles_jusqua(annee - 1) -
            bissextiles_jusqua(ANNEE_ORIGINE - 1);
  }
  if (mois >= 1 && mois <= 12) jours += JOURS_AVANT_MOIS[est_bissextile(annee) ? 1 : 0][mois];
  jours += jour;
  return static_cast<int>(jours);
}

int ecart_jours(const char* premiere, const char* seconde) {
  return jours_depuis_1980(seconde) - jours_depuis_1980(premiere);
}

void date_plus_jours(const char* date, int nb_jours, int* jour, int* mois, int* annee) {
  int d = 0, m = 0, y = 0;
  decoupe_date(date, &d, &m, &y);
  *jour = d;
  *mois = m;
  *annee = y;
  if (m < 1 || m > 12 || d < 1) return;
  long long n = nb_jours;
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
  while (d + n < 1) {
    // Back to the last day of the previous month.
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

}  // namespace korvane

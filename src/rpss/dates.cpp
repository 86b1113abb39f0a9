#include "rpss/dates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

// Leap years from year 1 to `annee` included (annee >= 0).
long long bissextiles_jusqua(long long annee) {
  return annee / 4 - annee / 100 + annee / 400;
}

// Day number of the first of month `mois` (1 to 12) of `annee`, in the
// proleptic Gregorian calendar whose leap years are those of `est_bissextile`
// for every year, 0 and negative ones included; 0 is 1 January 1970.
long long jours_civils(long long annee, int mois) {
  if (mois <= 2) --annee;
  const long long ere = (annee >= 0 ? annee : annee - 399) / 400;
  const long long annee_ere = annee - ere * 400;
  const long long jour_annee = (153LL * (mois > 2 ? mois - 3 : mois + 9) + 2) / 5;
  const long long jour_ere = annee_ere * 365 + annee_ere / 4 - annee_ere / 100 + jour_annee;
  return ere * 146097 + jour_ere - 719468;
}

// The date of day number `n` (see `jours_civils`).
void date_civile(long long n, int* jour, int* mois, int* annee) {
  n += 719468;
  const long long ere = (n >= 0 ? n : n - 146096) / 146097;
  // Within an era of 400 years every quantity is small and not negative.
  const auto jour_ere = static_cast<std::uint32_t>(n - ere * 146097);
  const std::uint32_t annee_ere =
      (jour_ere - jour_ere / 1460 + jour_ere / 36524 - jour_ere / 146096) / 365;
  const std::uint32_t jour_annee = jour_ere - (365 * annee_ere + annee_ere / 4 - annee_ere / 100);
  const std::uint32_t mp = (5 * jour_annee + 2) / 153;
  *jour = static_cast<int>(jour_annee - (153 * mp + 2) / 5 + 1);
  *mois = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *annee = static_cast<int>(static_cast<long long>(annee_ere) + ere * 400 + (*mois <= 2 ? 1 : 0));
}

// The last answers of a function of a date, by the 8 characters of the date:
// a record asks about the same few dates again and again (its controls, the
// day counts of the RAPSS line, the tariff zones), and these answers depend on
// those characters alone.
class ReponsesParDate {
 public:
  int reponse(const char* date, int (*calcule)(const char*)) {
    std::uint64_t cle = 0;
    std::memcpy(&cle, date, sizeof cle);
    Reponse& r = reponses_[(cle * 0x9E3779B97F4A7C15ULL) >> 60];
    if (!r.connue || r.date != cle) {
      r.date = cle;
      r.valeur = calcule(date);
      r.connue = true;
    }
    return r.valeur;
  }

 private:
  struct Reponse {
    std::uint64_t date = 0;
    int valeur = 0;
    bool connue = false;
  };
  std::array<Reponse, 16> reponses_{};
};

std::string_view partie(const char* date, Champ c) {
  return {date + c.position, c.longueur};
}

}  // namespace

namespace detail {

int decoupe_date_autre(const char* date, int* jour, int* mois, int* annee) {
  *jour = static_cast<int>(lit_entier(partie(date, champ_rpss::jour_de_date)));
  *mois = static_cast<int>(lit_entier(partie(date, champ_rpss::mois_de_date)));
  *annee = static_cast<int>(lit_entier(partie(date, champ_rpss::annee_de_date)));
  return *annee;
}

namespace {

// 1 for a calendar date, else 0 (kept as the number that the answers per date
// hold).
int calcule_date_valide(const char* date) {
  int jour = 0, mois = 0, annee = 0;
  decoupe_date_autre(date, &jour, &mois, &annee);
  return est_date_du_calendrier(jour, mois, annee) ? 1 : 0;
}

}  // namespace

bool date_valide_autre(const char* date) {
  static ReponsesParDate valides;
  return valides.reponse(date, calcule_date_valide) == 1;
}

bool date_bien_formee_et_valide_autre(const char* date) {
  return controle_format(date, MOTIF_DATE, MODE_SANS_BLANCS_GAUCHE, LONGUEUR_MIN_DATE) ==
             FORMAT_CONFORME &&
         date_valide(date);
}

}  // namespace detail

namespace {

int calcule_jours_depuis_1980(const char* date) {
  int jour = 0, mois = 0, annee = 0;
  detail::decoupe_date_autre(date, &jour, &mois, &annee);
  long long jours = 0;
  if (annee > detail::ANNEE_ORIGINE) {
    jours = 365LL * (annee - detail::ANNEE_ORIGINE) + bissextiles_jusqua(annee - 1) -
            bissextiles_jusqua(detail::ANNEE_ORIGINE - 1);
  }
  if (mois >= 1 && mois <= 12) {
    jours +=
        detail::JOURS_AVANT_MOIS[est_bissextile(annee) ? 1 : 0][static_cast<std::size_t>(mois)];
  }
  jours += jour;
  return static_cast<int>(jours);
}

}  // namespace

int detail::jours_depuis_1980_autre(const char* date) {
  return calcule_jours_depuis_1980(date);
}

int detail::retient_jours_depuis_1980(const char* date, JourConnu& place) {
  const std::uint64_t octets = octets_date(date);
  int valeur = 0;
  if (huit_chiffres(octets)) {
    int jour = 0, mois = 0, annee = 0;
    nombres_de_huit_chiffres(octets, &jour, &mois, &annee);
    valeur = jours_depuis_1980_de(jour, mois, annee);
  } else {
    valeur = calcule_jours_depuis_1980(date);
  }
  std::memcpy(&place.date, date, sizeof place.date);
  place.valeur = valeur;
  place.connu = true;
  return valeur;
}

void date_plus_jours(const char* date, int nb_jours, int* jour, int* mois, int* annee) {
  DateDeplacable(date).deplace(nb_jours, jour, mois, annee);
}

DateDeplacable::DateDeplacable(const char* date) {
  decoupe_date(date, &jour_, &mois_, &annee_);
  deplacable_ = mois_ >= 1 && mois_ <= 12 && jour_ >= 1;
  if (deplacable_) premier_du_mois_ = jours_civils(annee_, mois_);
}

void DateDeplacable::deplace(int nb_jours, int* jour, int* mois, int* annee) const {
  if (!deplacable_) {
    *jour = jour_;
    *mois = mois_;
    *annee = annee_;
    return;
  }
  // Walking month by month from the first of the date's month, d - 1 +
  // nb_jours days on (a day beyond the month's end runs on into the next
  // months): the day number of that first, moved, and turned back into a date.
  date_civile(premier_du_mois_ + (jour_ - 1) + nb_jours, jour, mois, annee);
}

namespace {

constexpr int ANNEE_MAX_JJMMAAAA = 9999;

bool remplit_jjmmaaaa(int jour, int mois, int annee) {
  return jour >= 0 && jour <= 99 && mois >= 0 && mois <= 99 && annee >= 0 &&
         annee <= ANNEE_MAX_JJMMAAAA;
}

void ecrit_deux_chiffres(char* texte, int valeur) {
  ecrit_chiffres(texte, 2, static_cast<unsigned>(valeur));
}

// The month and year of a date that fills its widths, MMYYYY.
void ecrit_mois_annee(char* texte, int mois, int annee) {
  ecrit_deux_chiffres(texte, mois);
  ecrit_deux_chiffres(texte + 2, annee / 100);
  ecrit_deux_chiffres(texte + 4, annee % 100);
}

}  // namespace

void ecrit_date_jjmmaaaa(int jour, int mois, int annee, char* date) {
  if (remplit_jjmmaaaa(jour, mois, annee)) {
    ecrit_deux_chiffres(date, jour);
    ecrit_mois_annee(date + 2, mois, annee);
    return;
  }
  // The three texts one after the other, of which the first 8 characters.
  std::array<char, 3 * sizeof(TexteNombre::caracteres)> texte{};
  std::size_t longueur = 0;
  for (const TexteNombre& partie :
       {texte_nombre_court(2, jour), texte_nombre_court(2, mois), texte_nombre_court(4, annee)}) {
    std::memcpy(texte.data() + longueur, partie.caracteres.data(), partie.longueur);
    longueur += partie.longueur;
  }
  std::memcpy(date, texte.data(), LONGUEUR_DATE);
}

SuiteDeDates::SuiteDeDates(const char* debut) {
  decoupe_date(debut, &jour_debut_, &mois_debut_, &annee_debut_);
  jour_ = jour_debut_;
  mois_ = mois_debut_;
  annee_ = annee_debut_;
  if (mois_debut_ < 1 || mois_debut_ > 12 || jour_debut_ < 1) {
    // As DateDeplacable gives it back, for every offset.
    fixe_ = true;
    texte_entier_ = remplit_jjmmaaaa(jour_, mois_, annee_);
    if (texte_entier_) ecrit_date_jjmmaaaa(jour_, mois_, annee_, texte_.data());
    return;
  }
  longueur_mois_ = jours_dans_mois(mois_debut_, annee_debut_);
  if (jour_debut_ <= longueur_mois_) {
    // The start is day 0 of the walk.
    connue_ = true;
    prend_l_annee();
    prend_le_mois();
  }
}

void SuiteDeDates::prend_l_annee() {
  texte_mois_annee_ = annee_ >= 0 && annee_ <= ANNEE_MAX_JJMMAAAA;
  texte_entier_ = texte_mois_annee_;
  if (!texte_mois_annee_) return;
  const auto a = static_cast<std::size_t>(annee_);
  std::memcpy(texte_.data() + 4, &CHIFFRES_PAR_DEUX[2 * (a / 100)], 2);
  std::memcpy(texte_.data() + 6, &CHIFFRES_PAR_DEUX[2 * (a % 100)], 2);
}

void SuiteDeDates::prend_le_mois() {
  if (texte_mois_annee_) {
    std::memcpy(texte_.data() + 2, &CHIFFRES_PAR_DEUX[2 * static_cast<std::size_t>(mois_)], 2);
  }
}

void SuiteDeDates::passe_les_mois() {
  // jour_ is past the end of its month: the days left run into the next ones.
  do {
    jour_ -= longueur_mois_;
    if (++mois_ > 12) {
      mois_ = 1;
      ++annee_;
      prend_l_annee();
    }
    longueur_mois_ = jours_dans_mois(mois_, annee_);
  } while (jour_ > longueur_mois_);
  prend_le_mois();
}

void SuiteDeDates::ecrit_autrement(int decalage, char* date) {
  if (!fixe_) place(decalage);
  if (texte_mois_annee_) {
    std::memcpy(texte_.data(), &CHIFFRES_PAR_DEUX[2 * static_cast<std::size_t>(jour_)], 2);
  }
  if (texte_entier_) {
    std::memcpy(date, texte_.data(), LONGUEUR_DATE);
  } else {
    ecrit_date_jjmmaaaa(jour_, mois_, annee_, date);
  }
}

void SuiteDeDates::place(int decalage) {
  // As DateDeplacable::deplace moves the start.
  date_civile(jours_civils(annee_debut_, mois_debut_) + (jour_debut_ - 1) + decalage, &jour_,
              &mois_, &annee_);
  decalage_ = decalage;
  connue_ = true;
  longueur_mois_ = jours_dans_mois(mois_, annee_);
  prend_l_annee();
  prend_le_mois();
}

}  // namespace korvane

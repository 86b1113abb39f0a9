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

std::string_view partie(const char* date, Champ c) {
  return {date + c.position, c.longueur};
}

}  // namespace

DateDecodee interne::decode_date_autre(const char* date) {
  DateDecodee d;  // every member set below
  d.cle = cle_des_octets(octets_date(date));
  d.jour = static_cast<int>(lit_entier(partie(date, champ_rpss::jour_de_date)));
  d.mois = static_cast<int>(lit_entier(partie(date, champ_rpss::mois_de_date)));
  d.annee = static_cast<int>(lit_entier(partie(date, champ_rpss::annee_de_date)));
  d.jours = jours_depuis_1980_de(d.jour, d.mois, d.annee);
  d.valide = est_date_du_calendrier(d.jour, d.mois, d.annee);
  d.bien_formee_et_valide = d.valide && controle_format(date, MOTIF_DATE, MODE_SANS_BLANCS_GAUCHE,
                                                        LONGUEUR_MIN_DATE) == FORMAT_CONFORME;
  d.blanche = que_des_blancs({date, LONGUEUR_DATE});
  return d;
}

DatesRpss::DatesRpss(const char* enreg) {
  // Dates often repeat another one (a sequence starts on the entry day, a
  // stay ends with its last sub-sequence): the same characters decode alike.
  std::array<std::uint64_t, CHAMPS_DATES_RPSS.size()> octets;
  for (std::size_t k = 0; k < CHAMPS_DATES_RPSS.size(); ++k) {
    const char* date = enreg + CHAMPS_DATES_RPSS[k].position;
    octets[k] = mot::mot_de(date, LONGUEUR_DATE, 0);
    std::size_t meme = 0;
    while (meme < k && octets[meme] != octets[k]) ++meme;
    dates_[k] = meme < k ? dates_[meme] : decode_date(date);
  }
}

void date_plus_jours(const char* date, int nb_jours, int* jour, int* mois, int* annee) {
  DateDeplacable(date).deplace(nb_jours, jour, mois, annee);
}

DateDeplacable::DateDeplacable(const DateDecodee& date)
    : jour_(date.jour), mois_(date.mois), annee_(date.annee) {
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

// A day or a month of 0 to 99, or a year of 0 to 9999, at its width.
void ecrit_partie(char* texte, Champ partie, int valeur) {
  ecrit_chiffres(texte + partie.position, partie.longueur, static_cast<unsigned>(valeur));
}

}  // namespace

void ecrit_date_jjmmaaaa(int jour, int mois, int annee, char* date) {
  if (remplit_jjmmaaaa(jour, mois, annee)) {
    ecrit_partie(date, champ_rpss::jour_de_date, jour);
    ecrit_partie(date, champ_rpss::mois_de_date, mois);
    ecrit_partie(date, champ_rpss::annee_de_date, annee);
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

SuiteDeDates::SuiteDeDates(const DateDecodee& debut)
    : jour_debut_(debut.jour), mois_debut_(debut.mois), annee_debut_(debut.annee) {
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
  ecrit_partie(texte_.data(), champ_rpss::annee_de_date, annee_);
}

void SuiteDeDates::prend_le_mois() {
  if (texte_mois_annee_) {
    ecrit_partie(texte_.data(), champ_rpss::mois_de_date, mois_);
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
    ecrit_partie(texte_.data(), champ_rpss::jour_de_date, jour_);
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

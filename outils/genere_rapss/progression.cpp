/*
 * Turns the counters of a run into one line of text and redraws it in place. A line read enters by
 * ligne_lue and passes to montre, which drops the call until PERIODE has elapsed, then formats,
 * cuts, pads and writes. dernier_ holds the time of the last drawing, and largeur_ the widest line
 * drawn since the last efface, which later drawings and efface must cover with spaces.
 */
#include "progression.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane::commande {
namespace {

// Below this much time the rate says nothing yet.
constexpr double SECONDES_AVANT_DEBIT = 0.5;

// 1234567 as "1 234 567".
std::string nombre(std::int64_t valeur) {
  std::string chiffres = std::to_string(valeur < 0 ? 0 : valeur);
  std::string texte;
  for (std::size_t i = 0; i < chiffres.size(); ++i) {
    // A space goes in where the digits left are a multiple of three: for 1234567, before i = 1
    // (six left) and i = 4 (three left).
    if (i > 0 && (chiffres.size() - i) % 3 == 0) texte += ' ';
    texte += chiffres[i];
  }
  return texte;
}

std::string deux_chiffres(long valeur) {
  return (valeur < 10 ? "0" : "") + std::to_string(valeur);
}

// "45 s", "3 min 05 s", "2 h 07 min".
std::string duree(double secondes) {
  // Rounded before the split into units, so 59.6 becomes 60 and reads "1 min 00 s", not "60 s".
  const long total = std::lround(std::max(0.0, secondes));
  if (total < 60) return std::to_string(total) + " s";
  if (total < 3600) return std::to_string(total / 60) + " min " + deux_chiffres(total % 60) + " s";
  return std::to_string(total / 3600) + " h " + deux_chiffres(total / 60 % 60) + " min";
}

// Keeps the first `largeur` characters of UTF-8 `texte`.
void coupe(std::string& texte, std::size_t largeur) {
  std::size_t vus = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    // Continuation bytes are not counted, so the cut falls on the first byte of a character and
    // leaves none broken.
    if ((static_cast<unsigned char>(texte[i]) & 0xC0) == 0x80) continue;
    if (vus++ == largeur) {
      texte.resize(i);
      return;
    }
  }
}

}  // namespace

std::string ligne_avancement(const Avancement& a) {
  std::string texte = nombre(a.nb_lus) + " enregistrements lus";
  const bool taille_connue = a.taille > 0;
  if (taille_connue) {
    const std::int64_t lus = std::clamp<std::int64_t>(a.octets_lus, 0, a.taille);
    // Rounded down: 100 % only once every byte is read.
    texte += " (" + std::to_string(lus * 100 / a.taille) + " %)";
  }
  if (a.secondes >= SECONDES_AVANT_DEBIT) {
    texte += ", " + nombre(std::llround(static_cast<double>(a.nb_lus) / a.secondes)) + "/s";
    // Without a byte read the rate would be 0 and could not divide. With 25 of 100 bytes read in
    // 10 s, 75 remain at 2.5 per second: "reste 30 s".
    if (taille_connue && a.octets_lus > 0 && a.octets_lus < a.taille) {
      const double octets_par_seconde = static_cast<double>(a.octets_lus) / a.secondes;
      texte +=
          ", reste " + duree(static_cast<double>(a.taille - a.octets_lus) / octets_par_seconde);
    }
  }
  return texte;
}

std::size_t largeur_affichee(std::string_view texte) {
  return static_cast<std::size_t>(std::count_if(texte.begin(), texte.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

AffichageAvancement::AffichageAvancement(bool actif, Ecriture ecrit, Horloge horloge,
                                         std::size_t colonnes)
    : actif_(actif), ecrit_(std::move(ecrit)), horloge_(std::move(horloge)), colonnes_(colonnes) {
  // An inactive display calls neither clock nor writer, here or later.
  if (actif_) debut_ = dernier_ = horloge_();
}

void AffichageAvancement::ligne_lue(std::int64_t numero, const FluxTexteEntree& entree) {
  if (!actif_) return;
  montre(numero, entree.octets_lus(), entree.taille());
}

void AffichageAvancement::montre(std::int64_t nb_lus, std::int64_t octets_lus,
                                 std::int64_t taille) {
  if (!actif_) return;
  const auto maintenant = horloge_();
  if (maintenant - dernier_ < PERIODE) return;
  dernier_ = maintenant;
  const std::chrono::duration<double> ecoule = maintenant - debut_;
  std::string ligne = ligne_avancement({nb_lus, octets_lus, taille, ecoule.count()});
  if (colonnes_ > 0) coupe(ligne, colonnes_ - 1);
  const std::size_t largeur = largeur_affichee(ligne);
  std::string dessin = "\r" + ligne;
  // After a line of 40 columns, one of 35 gets 5 spaces.
  if (largeur < largeur_) dessin.append(largeur_ - largeur, ' ');
  largeur_ = std::max(largeur, largeur_);
  ecrit_(dessin);
}

void AffichageAvancement::efface() {
  // A second call in a row writes nothing, since the first resets largeur_.
  if (!actif_ || largeur_ == 0) return;
  ecrit_("\r" + std::string(largeur_, ' ') + "\r");
  largeur_ = 0;
}

}  // namespace korvane::commande

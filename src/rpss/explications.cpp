/*
 * Turns a refused value into a short French phrase saying what is wrong with it. explique_code
 * takes the field from the label of the error code and hands it to the date, digit, pattern or
 * diagnosis routine that suits the code. Those routines lean on explique_motif, which reruns the
 * pattern test and words its verdict; dates and diagnoses go on to the calendar or the list only
 * once the pattern has nothing to report. An empty string means "no hint" throughout, and callers
 * test for it to fall through or to skip an item. Nothing is kept between calls.
 */
#include "rpss/explications.h"

#include <array>
#include <string>

#include "plateforme/cp1252.h"
#include "rpss/controles.h"
#include "rpss/dates.h"
#include "rpss/diagnostic.h"
#include "rpss/enreg_rpss.h"
#include "rpss/erreurs.h"
#include "rpss/formats.h"
#include "rpss/libelles.h"

namespace korvane {
namespace {

// The inner spaces belong to the quotes and are added as they are; only blanks of the quoted value
// become BLANC_VISIBLE.
constexpr std::string_view GUILLEMET_OUVRANT = "« "_cp1252;
constexpr std::string_view GUILLEMET_FERMANT = " »"_cp1252;
constexpr std::string_view SEPARATEUR_INDICES = " / ";
// Characters of a diagnosis that its pattern and its lookup read.
constexpr std::size_t LONGUEUR_CODE_DIAGNOSTIC = MOTIF_DIAGNOSTIC.size();
constexpr std::size_t LONGUEUR_CATEGORIE = 3;

// Entry 0 is empty so that a month number from 1 to 12 is the index itself. explique_date rules
// out other months before it reads the table.
constexpr std::array<std::string_view, 13> NOMS_MOIS = {
    "",        "janvier"_cp1252, "février"_cp1252,  "mars",        "avril",
    "mai",     "juin",           "juillet",         "août"_cp1252, "septembre",
    "octobre", "novembre",       "décembre"_cp1252,
};

// "d'un chiffre", "d'une lettre ou d'un chiffre": what a pattern character
// admits, from the classes of the pattern test.
std::string ce_qui_est_admis(char motif) {
  // The order of the tests is the order of the words. For 'Y', which admits letters, digits and
  // blanks, the result is "d'une lettre, d'un chiffre ou d'un blanc": a comma between words, "ou"
  // before the last one.
  const unsigned classes = classes_admises(motif);
  std::array<std::string_view, 4> mots{};
  std::size_t n = 0;
  if ((classes & CLASSE_LETTRE) != 0) mots[n++] = "d'une lettre";
  if ((classes & CLASSE_CHIFFRE) != 0) mots[n++] = "d'un chiffre";
  if ((classes & CLASSE_BLANC) != 0) mots[n++] = "d'un blanc";
  if ((classes & CLASSE_PLUS) != 0) mots[n++] = "de « + »"_cp1252;
  std::string texte;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) texte += i + 1 == n ? " ou " : ", ";
    texte += mots[i];
  }
  return texte;
}

// The part of a field that the pattern test controls in `mode`, in words.
std::string_view partie_controlee(int mode) {
  switch (mode) {
    case MODE_SANS_BLANCS_GAUCHE:
      return " après les blancs de gauche"_cp1252;
    case MODE_SANS_BLANCS_DROITE:
      return " avant les blancs de droite"_cp1252;
    case MODE_SANS_BLANCS:
      return " sans les blancs qui l'entourent";
    default:
      return "";
  }
}

std::string nombre(long long n) {
  return std::to_string(n);
}

// The first 6 characters of a diagnosis without its trailing blanks, those
// inside shown.
std::string code_diagnostic(const char* diagnostic) {
  const std::string_view code =
      sans_blancs_a_droite(std::string_view(diagnostic, LONGUEUR_CODE_DIAGNOSTIC));
  std::string texte;
  for (const char c : code) {
    if (c == ' ') {
      texte += BLANC_VISIBLE;
    } else {
      texte += c;
    }
  }
  return texte;
}

}  // namespace

// One byte replaces each blank, so the rank that explique_motif announces can be counted directly
// in the quoted text.
std::string cite_visible(std::string_view valeur) {
  std::string texte(GUILLEMET_OUVRANT);
  for (const char c : valeur) {
    if (c == ' ') {
      texte += BLANC_VISIBLE;
    } else {
      texte += c;
    }
  }
  texte += GUILLEMET_FERMANT;
  return texte;
}

std::string explique_motif(std::string_view champ, std::string_view motif, int mode,
                           int longueur_min) {
  // verdict_format gets a bare pointer and reads as many characters as the pattern has, so a
  // shorter field must be turned away here.
  if (champ.size() < motif.size()) return {};
  const VerdictFormat verdict = verdict_format(champ.data(), motif, mode, longueur_min);
  const std::string valeur = cite_visible(champ.substr(0, motif.size()));
  std::string texte = valeur + " : ";
  // In this verdict the position is a plain 0 and means nothing; only the controlled length is
  // worth quoting.
  if (verdict.resultat == FORMAT_TROP_COURT) {
    texte += nombre(static_cast<long long>(verdict.longueur_controlee));
    texte += verdict.longueur_controlee > 1 ? " caractères"_cp1252 : " caractère"_cp1252;
    texte += partie_controlee(mode);
    texte += ", au moins " + nombre(longueur_min) + " attendus";
    return texte;
  }
  // A conforming or blank field ends here, and the start of the sentence built above is dropped.
  if (verdict.resultat != FORMAT_NON_CONFORME) return {};
  const char c = champ[verdict.position];
  texte += "le caractère "_cp1252;
  // The position counts from 0 at the start of the whole field, even when the mode skips blanks on
  // the left. Position 2 is announced as "le caractère 3".
  texte += nombre(static_cast<long long>(verdict.position) + 1) + " est ";
  if (c == ' ') {
    texte += "un blanc (";
    texte += BLANC_VISIBLE;
    texte += ")";
  } else {
    texte += GUILLEMET_OUVRANT;
    texte += c;
    texte += GUILLEMET_FERMANT;
  }
  texte += " au lieu ";
  texte += ce_qui_est_admis(motif[verdict.position]);
  return texte;
}

std::string explique_date(const char* date) {
  const DateDecodee d = decode_date(date);
  if (d.blanche || d.bien_formee_et_valide) return {};
  // The pattern goes first because the decoded day and month can be blamed on the calendar only
  // when their characters are acceptable.
  std::string texte = explique_motif(std::string_view(date, LONGUEUR_DATE), MOTIF_DATE,
                                     MODE_SANS_BLANCS_GAUCHE, LONGUEUR_MIN_DATE);
  if (!texte.empty()) return texte;
  // Well formed: the calendar says what does not exist.
  const bool mois_inconnu = d.mois < 1 || d.mois > 12;
  if (mois_inconnu && d.jour < 1) {
    return "le jour " + texte_nombre(2, d.jour) + " et le mois " + texte_nombre(2, d.mois) +
           " n'existent pas";
  }
  // With an unknown month there is no month length to compare the day with, so day 45 of month 13
  // is reported for its month alone.
  if (mois_inconnu) return "le mois " + texte_nombre(2, d.mois) + " n'existe pas";
  if (d.jour < 1) return "le jour " + texte_nombre(2, d.jour) + " n'existe pas";
  // Reached only with a month from 1 to 12 and a day of at least 1.
  const int jours = jours_dans_mois(d.mois, d.annee);
  if (d.jour <= jours) return {};
  const std::string annee = texte_nombre(4, d.annee);
  const std::string_view mois = NOMS_MOIS[static_cast<std::size_t>(d.mois)];
  // Day 29 exceeds the length of February only in a common year, so the leap-year wording needs no
  // further test here.
  if (d.mois == 2 && d.jour == 29) {
    texte = "le 29 février "_cp1252;
    texte += annee + " n'existe pas : " + annee + " n'est pas bissextile";
    return texte;
  }
  texte = "le " + nombre(d.jour) + " " + std::string(mois) + " n'existe pas (" + nombre(jours) +
          " jours en " + std::string(mois);
  // The year is added for February alone, whose length depends on it: 30022007 gives "le 30
  // février n'existe pas (28 jours en février 2007)".
  if (d.mois == 2) texte += " " + annee;
  return texte + ")";
}

std::string explique_nombre(std::string_view champ) {
  // The pattern is one '9' per character of the field. A minimum of 0 rules out the "too short"
  // verdict, so any hint names a character. The temporary string outlives the call, which returns
  // a text of its own.
  return explique_motif(champ, std::string(champ.size(), '9'), MODE_CHAMP_ENTIER, 0);
}

std::string explique_diagnostic(const char* diagnostic, const ListeDiagnostics& liste) {
  // A malformed code is explained by its pattern and never looked up.
  if (!diagnostic_bien_forme(diagnostic)) {
    return explique_motif(std::string_view(diagnostic, LONGUEUR_CODE_DIAGNOSTIC), MOTIF_DIAGNOSTIC,
                          MODE_CHAMP_ENTIER, LONGUEUR_MIN_DIAGNOSTIC);
  }
  if (liste.table == nullptr) return {};
  // The lookup of the controls; memory refused to it (-1) leaves nothing to say.
  ListesErreurs brouillon;
  // The lookup writes its errors to a scratch list, so that producing a hint adds nothing to the
  // errors of the record. Only 0, not found, goes on to the category.
  if (diagnostic_connu(*liste.table, liste.debut_section, diagnostic, brouillon) != 0) return {};
  const std::string categorie(diagnostic, LONGUEUR_CATEGORIE);
  if (categorie_listee(*liste.table, liste.debut_section, diagnostic)) {
    return categorie + " est dans la liste, pas l'extension " + code_diagnostic(diagnostic);
  }
  std::string texte;
  texte += "la catégorie "_cp1252;
  return texte + categorie + " n'est pas dans la liste";
}

std::string explique_code(int code, const char* enreg, const ListeDiagnostics& liste) {
  namespace c = code_erreur;
  const VueRpss r(enreg);
  const Libelle* libelle = libelle_controle(code);
  // This comes before the switch, so a code whose label names no field gets no hint, whatever its
  // case below. Where a label names several fields, the first one is used.
  if (libelle == nullptr || libelle->nb_champs == 0) return {};
  const Champ champ = libelle->champs[0].champ;
  switch (code) {
    case c::DATE_NAISSANCE:
    case c::DATE_ENTREE:
    case c::DATE_DEBUT_SEQUENCE:
    case c::DATE_DEBUT_SOUS_SEQUENCE:
    case c::DATE_FIN_SOUS_SEQUENCE:
    case c::DATE_SORTIE:
      return explique_date(r.debut(champ));
    case c::FINESS_JURIDIQUE:
    case c::FINESS_ETABLISSEMENT:
      return explique_motif(r.champ(champ), MOTIF_FINESS, MODE_CHAMP_ENTIER, LONGUEUR_MIN_FINESS);
    // A code made of digits but missing from its table gives an empty hint: the digits themselves
    // have nothing wrong to show.
    case c::MPP_INCONNU:
    case c::MPA_INCONNU:
    case c::IK_INCONNU:
    case c::CODE_POSTAL:
      return explique_nombre(r.champ(champ));
    case c::DP:
      return explique_diagnostic(r.debut(champ), liste);
    case c::DAS: {
      // Every associated diagnosis that the control would refuse, by its rank.
      std::string texte;
      for (std::size_t k = 0; k < NB_DAS; ++k) {
        const std::string_view das = r.das(k);
        // An unused slot is skipped on the characters that the pattern reads, before any lookup.
        if (que_des_blancs(das.substr(0, LONGUEUR_CODE_DIAGNOSTIC))) continue;
        const std::string pourquoi = explique_diagnostic(das.data(), liste);
        if (pourquoi.empty()) continue;
        if (!texte.empty()) texte += SEPARATEUR_INDICES;
        // The rank is the slot's own, counted from 1, not a count of refusals: slots 2 and 5
        // refused give "das (2) : ... / das (5) : ...".
        texte += "das (" + nombre(static_cast<long long>(k) + 1) + ") : " + pourquoi;
      }
      return texte;
    }
    default:
      return {};
  }
}

}  // namespace korvane

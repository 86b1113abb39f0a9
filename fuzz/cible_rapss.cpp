// Fuzz target: the RAPSS line, its writing and the grouping comparison on an
// arbitrary record, an arbitrary carried grouping and an arbitrary computed
// result.
//
// Input, padded with blanks to 529 bytes:
//   0..228    enreg_courant, the grouping's copy of the record
//   229       second character of the line as read (its kind: H?2)
//   230..428  groupage_origine, 199 bytes
//   429       bit 0: codegeog.tab open; bit 1: "tidy" result; the rest
//             modulo 11: computed zone count (0 to 10, as the grouping can give)
//   430..432  computed return code;  433..436  computed GHPC
//   437..516  ten computed zones, 32-bit big-endian zone then days
//   517..520  sequential stay number, 32-bit big-endian
//   521..528  control error codes of the result (chosen among the dates' codes)
// A tidy result has zones 0..99, days 0..999 and no NUL in the fields that
// the differences line writes with "%.Ns"; then that line must be exactly
// 26 + 5 x (carried zones + computed zones) characters.
//
// Checked: the line's length is 174 + 5 x computed zones + the carried part
// (nothing for a blank count, one zone "99" outside the period, else 5 per
// carried zone), its fixed fields come from where they must, the writer
// writes that very line with its line end and flushes it, and the
// comparison counts exactly one outcome (the one that the texts give, each
// computed number cut to the width of its carried field) and writes a
// differences line exactly when the grouping differs; and the computed
// grouping, carried as the line shows it, always agrees with itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "commun/commun.h"
#include "groupage/tables.h"
#include "rapss/code_geo.h"
#include "rapss/comparaison.h"
#include "rapss/rapss.h"
#include "rpss/formats.h"

namespace korvane::fuzz {
namespace {

constexpr std::size_t TAILLE_ENTREE = 529;
constexpr std::size_t LONGUEUR_ORIGINE = champ_groupage::LONGUEUR_MAX;  // 199
constexpr int CODES_DATES[] = {
    code_erreur::DATE_NAISSANCE,         code_erreur::DATE_ENTREE,
    code_erreur::DATE_DEBUT_SEQUENCE,    code_erreur::DATE_DEBUT_SOUS_SEQUENCE,
    code_erreur::DATE_FIN_SOUS_SEQUENCE, code_erreur::DATE_SORTIE,
    code_erreur::ENTREE_FUTURE,          0};

std::int32_t be32(const std::string& o, std::size_t p) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(o[p + i]);
  return static_cast<std::int32_t>(v);
}

void sans_nul(char* debut, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (debut[i] == '\0') debut[i] = ' ';
  }
}

std::int64_t total(const CompteursComparaison& k) {
  return k.nb_groupage_identique + k.nb_zones_differentes + k.nb_ghpc_different +
         k.nb_ghpc_et_zones_differents;
}

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace korvane;
  using namespace korvane::fuzz;
  static const std::string_view table_codegeog = table_integree(NOM_CODEGEOG);

  std::string o(reinterpret_cast<const char*>(donnees), std::min(taille, TAILLE_ENTREE));
  o.resize(TAILLE_ENTREE, ' ');
  const auto drapeaux = static_cast<unsigned char>(o[429]);
  const bool avec_codegeog = (drapeaux & 1) != 0;
  const bool range = (drapeaux & 2) != 0;

  std::string enreg = o.substr(0, LONGUEUR_ENREG_RPSS);
  std::string origine = o.substr(230, LONGUEUR_ORIGINE);
  ResultatGroupage resultat;
  std::memcpy(resultat.code_retour.data(), o.data() + 430, 3);
  std::memcpy(resultat.ghpc.data(), o.data() + 433, 4);
  resultat.ghpc[4] = '\0';
  resultat.nb_zones = (drapeaux >> 2) % (NB_MAX_ZONES + 1);
  for (std::size_t i = 0; i < NB_MAX_ZONES; ++i) {
    ZoneTarifaire& z = resultat.zones[i];
    z.zone = be32(o, 437 + 8 * i);
    z.nb_jours = be32(o, 441 + 8 * i);
    if (range) {
      z.zone = static_cast<std::int32_t>(static_cast<std::uint32_t>(z.zone) % 100);
      z.nb_jours = static_cast<std::int32_t>(static_cast<std::uint32_t>(z.nb_jours) % 1000);
    }
  }
  for (std::size_t i = 0; i < 8; ++i) {
    resultat.erreurs_controle[i] = CODES_DATES[static_cast<unsigned char>(o[521 + i]) % 8];
  }
  if (range) {
    sans_nul(resultat.code_retour.data(), 3);
    sans_nul(resultat.ghpc.data(), 4);
    sans_nul(origine.data(), LONGUEUR_ORIGINE);
    sans_nul(enreg.data() + champ_rpss::num_sequence.position, 2);
    sans_nul(enreg.data() + champ_rpss::num_sous_sequence.position, 3);
  }
  const int num_sequentiel = be32(o, 517);
  // The line as read: the record with its own second character.
  std::string ligne = enreg;
  ligne[1] = o[229];

  SortieMemoire fic_rapss, fic_diff;
  FichierTable codegeog(std::make_unique<BinaireMemoire>(table_codegeog), TAILLE_MAX_IMAGE);
  CompteursComparaison compteurs;
  std::int64_t nb_rapss_ecrits = 0;
  const DatesRpss dates(enreg.c_str());
  ContexteRapss contexte{fic_rapss,      fic_diff,  avec_codegeog ? &codegeog : nullptr,
                         enreg.c_str(),  dates,     resultat,
                         origine.data(), compteurs, nb_rapss_ecrits};

  const std::string l = construit_ligne_rapss(contexte, ligne.c_str(), num_sequentiel);
  const std::string detail = "line " + lisible(l);

  // Length: the fixed part, the carried zones, then version, code, GHPC,
  // count and the computed zones.
  const char compte = origine[9];
  const std::string_view code_retour(resultat.code_retour.data(), 3);
  const int portees = nb_zones_fournies(compte);
  const std::size_t part_portee = compte == ' '          ? 0
                                  : code_retour == "027" ? 5
                                                         : 5 * static_cast<std::size_t>(portees);
  const auto nb_calculees = static_cast<std::size_t>(resultat.nb_zones);
  if (l.size() != 174 + part_portee + 5 * nb_calculees) {
    echec("RAPSS line length is 174 + carried part + 5 x computed zones", detail);
  }
  if (l.substr(0, 9) != enreg.substr(3, 9) || l.substr(9, 3) != "H22" ||
      l.substr(12, 9) != enreg.substr(12, 9) ||
      l.substr(21, 5) != texte_nombre(5, num_sequentiel).substr(0, 5)) {
    echec("RAPSS FINESS numbers, kind H22 and sequential number", detail);
  }
  const std::string_view geo = std::string_view(l).substr(33, 5);
  if (!avec_codegeog) {
    if (geo.substr(0, 2) != std::string_view(enreg).substr(70, 2) || geo.substr(2) != "999") {
      echec("without codegeog.tab the geographic code is the first two characters and 999", detail);
    }
  } else if (geo != "99999" && geo != std::string_view(enreg).substr(70, 5) &&
             !(geo.substr(0, 2) == std::string_view(enreg).substr(70, 2) &&
               geo.substr(2) == "999") &&
             !dans_alphabets(geo)) {
    echec("geographic code of the RAPSS line", detail);
  }
  if (l.substr(151, 3) != ligne.substr(0, 3) || l.substr(154, 10) != origine.substr(0, 10)) {
    echec("RAPSS original kind and carried grouping header", detail);
  }
  if (compte != ' ' && code_retour == "027") {
    long long somme = 0;
    for (int i = 0; i < portees; ++i) {
      somme +=
          lit_entier(std::string_view(origine).substr(28 + 21 * static_cast<std::size_t>(i), 3));
    }
    if (l.substr(164, 5) != "99" + texte_nombre(3, somme).substr(0, 3)) {
      echec("outside the period the carried zones become one zone 99 of their total days", detail);
    }
  } else {
    for (int i = 0; i < portees && compte != ' '; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (l.substr(164 + 5 * k, 5) !=
          origine.substr(10 + 21 * k, 2) + origine.substr(28 + 21 * k, 3)) {
        echec("carried zones copied as they stand", detail);
      }
    }
  }
  const std::size_t queue = 164 + part_portee;
  const std::string_view version = std::string_view(l).substr(queue, 2);
  if (version != "02" && version != "03") echec("RAPSS grouping version", detail);
  if (std::string_view(l).substr(queue + 2, 3) != code_retour ||
      std::string_view(l).substr(queue + 5, 4) != std::string_view(resultat.ghpc.data(), 4) ||
      l[queue + 9] != texte_nombre(1, resultat.nb_zones)[0]) {
    echec("computed return code, GHPC and zone count", detail);
  }
  for (std::size_t i = 0; i < nb_calculees; ++i) {
    const ZoneTarifaire& z = resultat.zones[i];
    if (l.substr(queue + 10 + 5 * i, 5) !=
        texte_nombre(2, z.zone).substr(0, 2) + texte_nombre(3, z.nb_jours).substr(0, 3)) {
      echec("computed zones as %02d and %03d, cut to width", detail);
    }
  }

  // The writer: the same line with its line end, flushed, counted, then the
  // comparison.
  ecrit_rapss(contexte, ligne.c_str(), num_sequentiel);
  if (fic_rapss.texte() != l + "\n") echec("ecrit_rapss writes the line it builds", detail);
  verifie_egal(0, static_cast<long long>(fic_rapss.non_vide()), "the RAPSS line is flushed");
  verifie_egal(1, nb_rapss_ecrits, "one RAPSS line counted per call");

  if (que_des_blancs(std::string_view(origine).substr(0, 10))) {
    verifie_egal(0, total(compteurs), "no grouping carried, nothing compared");
    verifie(fic_diff.texte().empty(), "no grouping carried, no differences line");
    return 0;
  }
  verifie_egal(1, total(compteurs), "a carried grouping is counted in exactly one outcome");

  // The outcome that the texts give.
  bool zones = compte == l[queue + 9];
  for (std::size_t i = 0; zones && i < nb_calculees; ++i) {
    const ZoneTarifaire& z = resultat.zones[i];
    zones = i < static_cast<std::size_t>(portees) &&
            texte_nombre(2, z.zone).substr(0, 2) == origine.substr(10 + 21 * i, 2) &&
            texte_nombre(3, z.nb_jours).substr(0, 3) == origine.substr(28 + 21 * i, 3);
  }
  const bool ghpc =
      std::string_view(origine).substr(5, 4) == std::string_view(resultat.ghpc.data(), 4);
  const std::int64_t* attendu = zones && ghpc ? &compteurs.nb_groupage_identique
                                : zones       ? &compteurs.nb_ghpc_different
                                : ghpc        ? &compteurs.nb_zones_differentes
                                              : &compteurs.nb_ghpc_et_zones_differents;
  verifie_egal(1, *attendu, "the outcome counted is the one the texts give");
  const bool code_different = std::string_view(origine).substr(2, 3) != code_retour;
  verifie_egal(zones && ghpc && code_different ? 1 : 0, compteurs.nb_code_retour_different,
               "nb_code_retour_different: same grouping, another return code");

  // The computed grouping carried as this very line shows it agrees with
  // itself, whatever the widths of its numbers.
  if (nb_calculees < NB_MAX_ZONES) {
    std::string copie = origine;
    copie.replace(2, 8, l.substr(queue + 2, 8));
    for (std::size_t i = 0; i < nb_calculees; ++i) {
      copie.replace(10 + 21 * i, 2, l.substr(queue + 10 + 5 * i, 2));
      copie.replace(28 + 21 * i, 3, l.substr(queue + 12 + 5 * i, 3));
    }
    SortieMemoire diff_copie;
    CompteursComparaison compteurs_copie;
    compare_groupages(l, copie.data(), resultat, diff_copie, compteurs_copie);
    verifie_egal(1, compteurs_copie.nb_groupage_identique,
                 "a grouping carried as the RAPSS line shows it is the same grouping");
    verifie(diff_copie.texte().empty(),
            "a grouping carried as the line shows it has no differences");
  }

  const std::string& d = fic_diff.texte();
  if (zones && ghpc) {
    verifie(d.empty(), "the same grouping writes no differences line");
    return 0;
  }
  if (d.empty() || d.back() != '\n') echec("a differing grouping writes one line", lisible(d));
  if (range) {
    const std::size_t attendue = 26 + 5 * (static_cast<std::size_t>(portees) + nb_calculees);
    if (d.size() != attendue + 1) {
      echec("differences line length is 26 + 5 x (carried zones + computed zones)",
            lisible(d) + " for " + detail);
    }
    const std::string debut = l.substr(21, 5) + l.substr(55, 2) + l.substr(135, 3) +
                              origine.substr(2, 3) + origine.substr(5, 4) + compte;
    if (d.substr(0, debut.size()) != debut) echec("differences line numbering and carried part", d);
  }
  return 0;
}

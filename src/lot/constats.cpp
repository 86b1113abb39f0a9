/*
 * Builds the findings of a run and hands them to the listeners that want some. ecoute picks the
 * receivers; debut_traitement then stores the frame of the run, forgets what was already reported
 * and reports on the settings; after that, the other methods turn rejected lines, refused
 * groupings, record codes, FINESS numbers and comparisons into findings. Each one fills a Constat
 * with a label and usually a field, a value or a hint, and passes it to envoie. The stored frame
 * and the lists of what was reported serve from line to line, so debut_traitement has to come
 * before the lines.
 */
#include "lot/constats.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "groupage/tables.h"
#include "lot/contexte.h"
#include "lot/messages.h"
#include "lot/trace.h"
#include "plateforme/cp1252.h"
#include "rapss/code_geo.h"
#include "rpss/dates.h"
#include "rpss/enreg_rpss.h"
#include "rpss/explications.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::string_view SEPARATEUR_CHAMPS = " / ";
constexpr std::string_view BLANC = "(blanc)";
// Nine zeros count as no number at all, whether in the record or in the report.
constexpr std::string_view FINESS_VIDE = "000000000";
constexpr std::size_t TAILLE_FINESS = 9;
// Other FINESS numbers named per field before the run stops naming them.
constexpr std::size_t NB_MAX_FINESS_SIGNALES = 100;
// Fewest days from the start of the period to its end that leave a day
// strictly between them.
constexpr int ECART_MIN_PERIODE = 2;

// A field's value as the detail shows it: trailing blanks dropped, a blank
// field said so.
std::string valeur_de(std::string_view texte) {
  const std::string_view v = sans_blancs_a_droite(texte);
  return v.empty() ? std::string(BLANC) : std::string(v);
}

// The stay, sequence and sub-sequence of a line of `longueur` characters,
// each only when the line holds the whole field.
Constat constat_de_ligne(std::int64_t numero, const char* ligne, std::size_t longueur) {
  // The label is left for the caller to set, and the nature too where it matters; CollecteRapport
  // ignores a finding without a label.
  Constat constat;
  constat.numero_ligne = numero;
  auto champ = [&](Champ c) {
    // A field cut by the end of a short line is left empty rather than read past that end.
    if (c.fin() > longueur) return std::string();
    return std::string(sans_blancs_a_droite(std::string_view(ligne + c.position, c.longueur)));
  };
  constat.num_sejour = champ(champ_rpss::num_sejour);
  constat.num_sequence = champ(champ_rpss::num_sequence);
  constat.num_sous_sequence = champ(champ_rpss::num_sous_sequence);
  return constat;
}

// The field names and values that a record code is about.
void champs_du_code(Constat& constat, const Libelle& libelle, const VueRpss& r) {
  // Names and values are joined in the same order with the same separator, so the second name goes
  // with the second value even when that one is blank and shows as "(blanc)".
  for (std::size_t i = 0; i < libelle.nb_champs; ++i) {
    if (i > 0) {
      constat.champ += SEPARATEUR_CHAMPS;
      constat.valeur += SEPARATEUR_CHAMPS;
    }
    constat.champ += libelle.champs[i].nom;
    constat.valeur += valeur_de(r.champ(libelle.champs[i].champ));
  }
}

// " caractères" or " caractère" after the count `n`.
std::string caracteres(std::size_t n) {
  std::string texte = std::to_string(n);
  texte += n > 1 ? " caractères"_cp1252 : " caractère"_cp1252;
  return texte;
}

// How a count read stands against the one expected: " (3 de trop)".
std::string ecart_de_longueur(std::size_t lue, std::size_t attendue) {
  // The sizes are unsigned, so the smaller is taken from the larger: 117 read for 120 expected
  // gives " (3 de moins)". Equal lengths add nothing to the sentence.
  if (lue == attendue) return {};
  const std::size_t ecart = lue > attendue ? lue - attendue : attendue - lue;
  return " (" + std::to_string(ecart) + (lue > attendue ? " de trop)" : " de moins)");
}

constexpr std::string_view SEPARATEUR_EXPLICATIONS = " — "_cp1252;

// Why a line that its kind does not read is rejected: the length that its
// kind must have against the `longueur` characters read, or the kind that
// is not one.
std::string explique_format(const char* ligne, std::size_t longueur) {
  // The minimum keeps the view inside a line shorter than the format field.
  const std::string_view format(ligne, std::min(longueur, champ_rpss::format.longueur));
  const GenreLigne genre = genre_ligne(format);
  if (genre == GenreLigne::inconnu) {
    return "type " + cite_visible(format) + " inconnu : H02, HA2, H12 ou HB2 attendu";
  }
  const std::size_t attendue = longueur_attendue(genre, ligne, longueur);
  // A line too short for a grouping may end before its count of zones, so the length expected can
  // only be given as a minimum.
  std::string texte =
      genre == GenreLigne::groupe && longueur < LONGUEUR_MIN_GROUPE ? "au moins " : "";
  texte += caracteres(attendue) + " attendus pour " + std::string(format);
  // The count is read from the line only once the line is known to be long enough to hold it.
  if (genre == GenreLigne::groupe && longueur >= LONGUEUR_MIN_GROUPE) {
    const char compte = ligne[champ_groupage::DEBUT_DANS_LIGNE + champ_groupage::nb_zones.position];
    const int n = nb_zones_fournies(compte);
    if (est_chiffre(compte)) {
      texte += " avec " + std::to_string(n) + (n > 1 ? " zones" : " zone");
    } else {
      // The character itself is quoted, because a count that is not a digit explains why the
      // expected length allows for no zone.
      texte += ", dont le nombre de zones " + cite_visible(std::string_view(&compte, 1)) +
               " n'est pas un chiffre (lu comme aucune zone)";
    }
  }
  texte += ", " + std::to_string(longueur) + " lus" + ecart_de_longueur(longueur, attendue);
  // A piece as long as a read gives: the line may go on in the next ones.
  if (longueur + 1 == TAILLE_LIGNE - 1) {
    // The length received is one less than what was read, the last character having been dropped,
    // hence the 1 added in the test. If TAILLE_LIGNE were 100, a read would give at most 99
    // characters and a length of 98 would lead here.
    texte += SEPARATEUR_EXPLICATIONS;
    texte += "lue jusqu'à la limite de "_cp1252;
    texte += caracteres(TAILLE_LIGNE - 1);
    texte += " : une ligne plus longue est lue en morceaux, chacun compté comme une ligne"_cp1252;
  }
  return texte;
}

// "jour" or "jours" after a count of days: the singular up to one, as French
// has it ("0 jour", "1 jour", "30 jours"). A carried count is the field as the
// record holds it ("001"); one that is not all digits takes the plural.
std::string_view mot_jours(std::int64_t n) {
  return n <= 1 ? " jour" : " jours";
}
std::string_view mot_jours(std::string_view champ) {
  // Leading zeros disappear in the sum: "001" gives 1 and the singular, "030" gives 30 and the
  // plural.
  std::int64_t n = 0;
  for (const char c : champ) {
    if (!est_chiffre(c)) return " jours";
    n = n * 10 + (c - '0');
  }
  return mot_jours(n);
}

// The carried grouping in words.
std::string groupage_fourni_en_mots(const char* groupage) {
  // No length is passed: the buffer must reach the end of the last zone that its count announces,
  // since the loop below reads that far.
  auto dans = [groupage](Champ c) { return std::string_view(groupage + c.position, c.longueur); };
  std::string texte = "fourni : GHPC ";
  texte += dans(champ_groupage::ghpc);
  texte += ", code retour ";
  texte += dans(champ_groupage::code_retour);
  const char compte = groupage[champ_groupage::nb_zones.position];
  const int n = nb_zones_fournies(compte);
  // Tested before the digits, as a blank is not a digit either and would otherwise be shown
  // between quotes as an invisible character.
  if (compte == ' ') return texte + ", nombre de zones blanc, lu comme aucune zone";
  if (!est_chiffre(compte)) {
    texte += ", nombre de zones « "_cp1252;
    texte += compte;
    texte += " » lu comme aucune zone"_cp1252;
    return texte;
  }
  if (n == 0) return texte + ", aucune zone";
  texte += ", " + std::to_string(n) + (n == 1 ? " zone : " : " zones : ");
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (i > 0) texte += ", ";
    texte += "zone ";
    texte += dans(champ_groupage::dans_zone(k, champ_groupage::zone));
    texte += " de ";
    // Shown as the record carries it, zeros included, so that it can be found again in the input:
    // "de 001 jour".
    const std::string_view jours =
        dans(champ_groupage::dans_zone(k, champ_groupage::zone_nb_jours));
    texte += jours;
    texte += mot_jours(jours);
  }
  return texte;
}

// The computed grouping in words, with the dates of each slice.
std::string groupage_calcule_en_mots(const ResultatGroupage& resultat) {
  std::string texte;
  texte += "calculé : GHPC "_cp1252;
  texte += std::string_view(resultat.ghpc.data(), 4);
  texte += ", code retour ";
  texte += std::string_view(resultat.code_retour.data(), resultat.code_retour.size());
  return texte + ", " + zones_calculees_en_mots(resultat);
}

}  // namespace

// Takes the day, month and year from their places in the field and puts slashes between them,
// without checking that the date exists. The text must be long enough for the three parts: substr
// throws when it ends before one of them starts.
std::string date_lisible(std::string_view date) {
  std::string texte(date.substr(champ_rpss::jour_de_date.position, 2));
  texte += '/';
  texte += date.substr(champ_rpss::mois_de_date.position, 2);
  texte += '/';
  texte += date.substr(champ_rpss::annee_de_date.position, 4);
  return texte;
}

std::string zones_calculees_en_mots(const ResultatGroupage& resultat) {
  // A count below zero is taken as none and one above the maximum is cut, so the loop stays inside
  // the array of zones.
  const int n = std::clamp<int>(resultat.nb_zones, 0, NB_MAX_ZONES);
  if (n == 0) return "aucune zone";
  std::string texte = std::to_string(n) + (n == 1 ? " zone : " : " zones : ");
  for (int i = 0; i < n; ++i) {
    const ZoneTarifaire& z = resultat.zones[static_cast<std::size_t>(i)];
    if (i > 0) texte += ", ";
    texte += "zone " + texte_nombre(2, z.zone) + " du ";
    texte += date_lisible(std::string_view(z.date_debut.data(), z.date_debut.size()));
    texte += " au ";
    texte += date_lisible(std::string_view(z.date_fin.data(), z.date_fin.size()));
    texte += " (" + std::to_string(z.nb_jours);
    // The computed days are a number, so they print without leading zeros, unlike those of the
    // carried grouping.
    texte += mot_jours(z.nb_jours);
    texte += ")";
  }
  return texte;
}

std::string_view texte_nature(NatureConstat nature) {
  // There is no default case, so a compiler that warns about unhandled values can point out a
  // nature added later. The run's own findings leave the switch and take the last return.
  switch (nature) {
    case NatureConstat::bloquante:
      return "bloquante";
    case NatureConstat::non_bloquante:
      return "non bloquante";
    case NatureConstat::hors_periode:
      return "hors période"_cp1252;
    case NatureConstat::ligne_rejetee:
      return "ligne rejetée"_cp1252;
    case NatureConstat::fatale:
      return "fatale";
    case NatureConstat::execution:
      break;
  }
  return "exécution"_cp1252;
}

// Deduces the outcome of a single record from the counter that moved between two snapshots, one
// taken before its comparison and one after. Snapshots with several records between them would
// give only the first difference tested here.
IssueComparaison issue_des_compteurs(const CompteursComparaison& avant,
                                     const CompteursComparaison& apres) {
  if (apres.nb_ghpc_et_zones_differents != avant.nb_ghpc_et_zones_differents) {
    return IssueComparaison::ghpc_et_zones_differents;
  }
  if (apres.nb_ghpc_different != avant.nb_ghpc_different) return IssueComparaison::ghpc_different;
  if (apres.nb_zones_differentes != avant.nb_zones_differentes) {
    return IssueComparaison::zones_differentes;
  }
  // A different return code counts as identical grouping as well.
  if (apres.nb_code_retour_different != avant.nb_code_retour_different) {
    return IssueComparaison::code_retour_different;
  }
  // Must stay after the test on the return code: when the identical count goes from 4 to 5 and the
  // return code count from 1 to 2, the answer has already been given above.
  if (apres.nb_groupage_identique != avant.nb_groupage_identique) {
    return IssueComparaison::identique;
  }
  // No counter moved, so this record was not compared.
  return IssueComparaison::non_compare;
}

void Constats::ecoute(const std::vector<TraceLot*>& observateurs) {
  retire_recepteurs();
  for (TraceLot* observateur : observateurs) {
    const ConstatsVoulus voulus = observateur->constats_voulus();
    if (voulus == ConstatsVoulus::aucun) continue;
    recepteurs_.push_back(observateur);
    // One receiver that wants everything is enough for the findings about lines to be built.
    des_lignes_ = des_lignes_ || voulus == ConstatsVoulus::tous;
  }
}

// Receivers are called in the order in which ecoute took them. The finding belongs to the caller
// and ends with it, so a receiver has to copy what it keeps.
void Constats::envoie(const Constat& constat) {
  for (TraceLot* recepteur : recepteurs_) recepteur->constat(constat);
}

void Constats::debut_traitement(const CadreTraitement& cadre) {
  // Stored and reset before the test for listeners, so nothing remains from an earlier run even
  // when nobody listens. The tables that the frame points to are read again for the records, so
  // they must last as long as those are reported.
  cadre_ = cadre;
  tables_signalees_.fill(false);
  finess_signales_.clear();
  if (!actifs()) return;

  if (!cadre.codegeog_present) {
    Constat constat;
    constat.libelle = &libelle_execution(ConstatExecution::codegeog_absent);
    constat.champ = "RepTab";
    constat.valeur = chemin_absolu(cadre.repertoire_tables + std::string(NOM_CODEGEOG));
    envoie(constat);
  }
  for (const Constat& constat :
       constats_periode(cadre.date_debut_periode, cadre.date_fin_periode)) {
    envoie(constat);
  }
}

void Constats::detail_precedent_illisible(const std::string& chemin, const std::string& raison) {
  if (!actifs()) return;
  Constat constat;
  constat.libelle = &libelle_execution(ConstatExecution::detail_precedent_illisible);
  constat.champ = "FicDetailPrecedent";
  constat.valeur = chemin;
  constat.explication = raison;
  envoie(constat);
}

// Returns the findings instead of sending them, so the period can be checked without any listener.
// The result is empty for a usable period, holds one finding per invalid bound, or holds the
// single finding about the order of the two.
std::vector<Constat> constats_periode(const std::array<char, LONGUEUR_DATE>& date_debut,
                                      const std::array<char, LONGUEUR_DATE>& date_fin) {
  std::vector<Constat> constats;
  const std::string_view debut(date_debut.data(), LONGUEUR_DATE);
  const std::string_view fin(date_fin.data(), LONGUEUR_DATE);
  // The views have no terminating null: the date functions receive a bare pointer and rely on the
  // fixed length of a date.
  const bool debut_valide = date_bien_formee_et_valide(debut.data());
  const bool fin_valide = date_bien_formee_et_valide(fin.data());
  for (const auto& [valide, nom, borne] : {std::tuple{debut_valide, "date_debut_periode", debut},
                                           std::tuple{fin_valide, "date_fin_periode", fin}}) {
    if (valide) continue;
    Constat constat;
    constat.libelle = &libelle_execution(ConstatExecution::borne_invalide);
    constat.champ = nom;
    constat.valeur = valeur_de(borne);
    constat.explication = explique_date(borne.data());
    constats.push_back(std::move(constat));
  }
  // The distance makes sense only between two valid dates. From 1 to 2 January it is 1 and no day
  // lies strictly between, which is reported; from 1 to 3 January it is 2 and the 2nd is left,
  // which is accepted.
  if (debut_valide && fin_valide && ecart_jours(debut.data(), fin.data()) < ECART_MIN_PERIODE) {
    Constat constat;
    constat.libelle = &libelle_execution(ConstatExecution::periode_inversee);
    constat.champ = "date_debut_periode / date_fin_periode";
    constat.valeur = std::string(debut) + std::string(SEPARATEUR_CHAMPS) + std::string(fin);
    constats.push_back(std::move(constat));
  }
  return constats;
}

// Describes a rejected line by its reason, with its length or format when those are the cause.
// Without an input stream, the line is taken to have had its line end.
void Constats::ligne_rejetee(std::int64_t numero, const char* ligne, std::size_t longueur,
                             Rejet rejet, const FluxTexteEntree* entree) {
  if (!des_lignes()) return;
  const bool sans_fin_de_ligne = entree != nullptr && entree->fin_atteinte();
  Constat constat = constat_de_ligne(numero, ligne, longueur);
  constat.nature = NatureConstat::ligne_rejetee;
  constat.libelle = &libelle_rejet(rejet);
  // The characters of the line in the file: the one dropped was its own
  // when it had no line end.
  const std::string dans_le_fichier = caracteres(longueur + (sans_fin_de_ligne ? 1 : 0));
  // The reader drops one character from each line. When the file stops without a line end, that
  // character was data, and the hint says so because it may be the very cause of the rejection.
  if (sans_fin_de_ligne) {
    constat.explication =
        rejet == Rejet::longueur_nulle
            ? "dernière ligne sans fin de ligne : son seul caractère n'est pas lu"_cp1252
            : "dernière ligne sans fin de ligne : son dernier caractère n'est pas lu"_cp1252;
  }
  if (rejet == Rejet::trop_court) {
    constat.champ = "longueur";
    // Gives the length in the file rather than the one received: a last line of 12 characters
    // without a line end arrives with 11 and shows "12 caractères".
    constat.valeur = dans_le_fichier;
  } else if (rejet == Rejet::format) {
    constat.champ = "format / longueur";
    constat.valeur =
        valeur_de(std::string_view(ligne, std::min(longueur, champ_rpss::format.fin())));
    constat.valeur += SEPARATEUR_CHAMPS;
    constat.valeur += dans_le_fichier;
    // The hint about the missing line end may already be there, so the one about the format is
    // added after it.
    if (!constat.explication.empty()) constat.explication += SEPARATEUR_EXPLICATIONS;
    constat.explication += explique_format(ligne, longueur);
  }
  envoie(constat);
}

// Sends up to three kinds of findings in this order: the table that failed, the rejected line,
// then each fatal code with the identity of the same line.
void Constats::groupage_refuse(std::int64_t numero, const char* ligne, std::size_t longueur,
                               const ListesErreurs& listes, const EchecTable* echec) {
  if (!des_lignes()) return;
  if (echec != nullptr && echec->rang < tables_signalees_.size() &&
      !tables_signalees_[echec->rang]) {
    // The same table would fail again on each following line, so it is reported once per run, by
    // its rank.
    tables_signalees_[echec->rang] = true;
    Constat constat;
    constat.libelle = &libelle_execution(ConstatExecution::table_inutilisable);
    constat.champ = std::string(NOMS_TABLES_GROUPAGE[echec->rang]);
    constat.valeur = echec->chemin + ", " + std::string(texte_raison(echec->raison));
    envoie(constat);
  }
  ligne_rejetee(numero, ligne, longueur, Rejet::groupage);
  const Constat base = constat_de_ligne(numero, ligne, longueur);
  const auto debut = listes.erreurs_fatales.begin();
  // The count is brought within the size of the list before it moves the iterator.
  const auto fin = debut + std::clamp(listes.nb_erreurs_fatales, 0, NB_MAX_ERREURS_FATALES);
  for (auto it = debut; it != fin; ++it) {
    Constat constat = base;
    constat.nature = NatureConstat::fatale;
    constat.libelle = libelle_fatal(*it);
    // A code without a fatal label is looked up among the control codes; one unknown to both gives
    // no finding.
    if (constat.libelle == nullptr) constat.libelle = libelle_controle(*it);
    if (constat.libelle == nullptr) continue;
    // For this code the thing to look at is the tables directory, not the content of the line.
    if (*it == code_erreur::FATALE_TABLE) {
      constat.champ = "RepTab";
      constat.valeur = cadre_.repertoire_tables;
    }
    envoie(constat);
  }
}

// Reports a FINESS number in the record that differs from the one in the report, once for each
// field and number. The line in the finding is thus the first on which that number was seen.
void Constats::signale_finess(std::int64_t numero, const char* ligne,
                              std::string_view finess_juridique_lu,
                              std::string_view finess_etablissement_lu) {
  const VueRpss r(ligne);
  const std::tuple<const char*, std::string_view, std::string_view> champs[] = {
      {"finess_juridique", r.finess_juridique(), finess_juridique_lu},
      {"finess_etablissement", r.finess_etablissement(), finess_etablissement_lu},
  };
  for (const auto& [nom, lu, rapport] : champs) {
    // With no usable number in the report, there is nothing to compare the record with.
    if (rapport.size() != TAILLE_FINESS || rapport == FINESS_VIDE) continue;
    if (lu == FINESS_VIDE || lu == rapport) continue;
    // The field name is part of the key, so one number found in both fields is reported for each
    // of them.
    const std::string cle = std::string(nom) + ":" + std::string(lu);
    // One list serves both fields, so the limit is 200 keys in all; it also bounds the search made
    // for each record.
    if (finess_signales_.size() >= 2 * NB_MAX_FINESS_SIGNALES ||
        std::find(finess_signales_.begin(), finess_signales_.end(), cle) !=
            finess_signales_.end()) {
      continue;
    }
    finess_signales_.push_back(cle);
    Constat constat = constat_de_ligne(numero, ligne, LONGUEUR_ENREG_RPSS);
    constat.libelle = &libelle_execution(ConstatExecution::second_finess);
    constat.champ = nom;
    constat.valeur = valeur_de(lu) + " (rapport : " + std::string(rapport) + ")";
    envoie(constat);
  }
}

// Sends the finding about the period first, then the control codes, then the fatal ones. Each
// starts as a copy of the same base, so one never inherits the field or value of another.
void Constats::signale_enregistrement(std::int64_t numero, const char* enreg_courant,
                                      const ListesErreurs& listes, bool dans_periode) {
  const VueRpss r(enreg_courant);
  const Constat base = constat_de_ligne(numero, enreg_courant, LONGUEUR_ENREG_RPSS);
  // The diagnoses' hints ask the list that the controls asked.
  std::optional<LectureTable> diagctrl;
  // The list keeps the address of diagctrl, which is why that variable lives outside the block
  // below: it must last until the final call to explique_code. When the table is not loaded, the
  // list stays as constructed.
  ListeDiagnostics liste;
  if (cadre_.tables != nullptr && cadre_.tables->diagctrl) {
    diagctrl.emplace(cadre_.tables->diagctrl->lecture());
    liste = {&*diagctrl, cadre_.tables->debut_diagctrl};
  }
  if (!dans_periode) {
    Constat constat = base;
    constat.nature = NatureConstat::hors_periode;
    // This label is used without a test for null, so HORS_PERIODE must keep its entry among the
    // control labels.
    constat.libelle = libelle_controle(code_erreur::HORS_PERIODE);
    champs_du_code(constat, *constat.libelle, r);
    // Both bounds are outside the period, as the words "après" and "avant" tell the reader.
    constat.valeur += " (période : après le "_cp1252;
    constat.valeur += date_lisible({cadre_.date_debut_periode.data(), LONGUEUR_DATE});
    constat.valeur += " et avant le ";
    constat.valeur += date_lisible({cadre_.date_fin_periode.data(), LONGUEUR_DATE});
    constat.valeur += ")";
    envoie(constat);
  }
  const int nb_controle = std::clamp(listes.nb_erreurs_controle, 0, NB_MAX_ERREURS_CONTROLE);
  for (int i = 0; i < nb_controle; ++i) {
    const int code = listes.erreurs_controle[static_cast<std::size_t>(i)];
    Constat constat = base;
    // The threshold is itself non-blocking: only codes strictly below it block.
    constat.nature =
        code < PREMIER_CODE_NON_BLOQUANT ? NatureConstat::bloquante : NatureConstat::non_bloquante;
    constat.libelle = libelle_controle(code);
    if (constat.libelle == nullptr) continue;
    champs_du_code(constat, *constat.libelle, r);
    // The hint is worked out from the whole record, since a code can depend on more than the
    // fields it names.
    constat.explication = explique_code(code, enreg_courant, liste);
    envoie(constat);
  }
  const int nb_fatales = std::clamp(listes.nb_erreurs_fatales, 0, NB_MAX_ERREURS_FATALES);
  for (int i = 0; i < nb_fatales; ++i) {
    const int code = listes.erreurs_fatales[static_cast<std::size_t>(i)];
    Constat constat = base;
    constat.nature = NatureConstat::fatale;
    // The same double lookup as in groupage_refuse, here for a record that was kept.
    constat.libelle = libelle_fatal(code);
    if (constat.libelle == nullptr) constat.libelle = libelle_controle(code);
    if (constat.libelle == nullptr) continue;
    envoie(constat);
  }
}

// Reports a carried grouping that differs from the computed one. The two sets of counters must
// frame the comparison of this record alone, as issue_des_compteurs reads the outcome from their
// difference.
void Constats::signale_comparaison(std::int64_t numero, const char* enreg_courant,
                                   const CompteursComparaison& avant,
                                   const CompteursComparaison& apres, const char* groupage_origine,
                                   const ResultatGroupage& resultat) {
  std::optional<ConstatExecution> ecart;
  switch (issue_des_compteurs(avant, apres)) {
    case IssueComparaison::ghpc_different:
      ecart = ConstatExecution::ghpc_different;
      break;
    case IssueComparaison::zones_differentes:
      ecart = ConstatExecution::zones_differentes;
      break;
    case IssueComparaison::ghpc_et_zones_differents:
      ecart = ConstatExecution::ghpc_et_zones_differents;
      break;
    case IssueComparaison::code_retour_different:
      ecart = ConstatExecution::code_retour_different;
      break;
    // Nothing to report in either case: ecart stays empty and the method returns before building
    // any text.
    case IssueComparaison::identique:
    case IssueComparaison::non_compare:
      break;
  }
  if (!ecart) return;
  Constat constat = constat_de_ligne(numero, enreg_courant, LONGUEUR_ENREG_RPSS);
  constat.libelle = &libelle_execution(*ecart);
  constat.champ = "groupage_fourni";
  // CollecteRapport recognises this finding by its label and shows the value beside the record, so
  // both groupings have to be in the one text, carried first and computed second.
  constat.valeur = groupage_fourni_en_mots(groupage_origine);
  constat.valeur += " — "_cp1252;
  constat.valeur += groupage_calcule_en_mots(resultat);
  envoie(constat);
}

}  // namespace korvane

// Findings of a run: every code of every record, every rejected line, every
// out-of-period record and what the run finds about itself, as plain data
// handed to the listeners of the run that take them (lot/trace.h: the detail
// file, the command's report and warnings). Nothing is built when nobody
// listens, so a run without listeners writes exactly what it wrote before.
#ifndef KORVANE_LOT_CONSTATS_H_
#define KORVANE_LOT_CONSTATS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "groupage/echec_table.h"
#include "groupage/resultat.h"
#include "plateforme/plateforme.h"
#include "rapss/comparaison.h"
#include "rpss/erreurs.h"
#include "rpss/libelles.h"

namespace korvane {

class TraceLot;
struct TablesGroupage;

// What a finding is, as the detail file names it.
enum class NatureConstat {
  bloquante,
  non_bloquante,
  hors_periode,
  ligne_rejetee,
  fatale,
  execution,
};

// The word of a nature in the detail file (Windows-1252).
std::string_view texte_nature(NatureConstat nature);

// The computed tariff zones of `resultat` in words, as the detail file says
// them (Windows-1252): "aucune zone", or "2 zones : zone 04 du 01/01/2007 au
// 30/01/2007 (30 jours), zone 03 du ...".
std::string zones_calculees_en_mots(const ResultatGroupage& resultat);

// A date of 8 characters, DDMMYYYY, as DD/MM/YYYY.
std::string date_lisible(std::string_view date);

// One finding. Texts are the bytes of the run (Windows-1252), taken from the
// record as they stand, trailing blanks removed; empty when they do not apply.
struct Constat {
  std::int64_t numero_ligne = 0;  // line of the input, 1 for the first; 0: the run
  std::string num_sejour;
  std::string num_sequence;
  std::string num_sous_sequence;
  NatureConstat nature = NatureConstat::execution;
  const Libelle* libelle = nullptr;  // never null once handed on
  std::string champ;                 // the field concerned, by its name in the layout
  std::string valeur;                // what the field holds, or what the run found
  // Why the value fails, where the code can tell it from the value (a day
  // that the month lacks, the character that a pattern refuses, a diagnosis
  // listed without its extension, the length a line of its kind must have;
  // rpss/explications.h); empty otherwise. Made with the finding, never on
  // a record's way through a run that nobody listens to.
  std::string explication;
};

// Which findings a listener of the run takes (`TraceLot::constats_voulus`).
enum class ConstatsVoulus {
  aucun,
  // What the run finds about itself (nature `execution`) is enough: the
  // findings of each line and record are not built for this listener (it
  // gets them when another listener takes them).
  du_traitement,
  tous,
};

// How the grouping carried by a record compared with the computed one.
enum class IssueComparaison {
  non_compare,               // no carried grouping
  identique,                 // same GHPC and zones, same return code
  code_retour_different,     // same GHPC and zones, another return code
  zones_differentes,         // same GHPC, other zones
  ghpc_different,            // other GHPC, same zones
  ghpc_et_zones_differents,  // both differ
};

// The outcome that the comparison of one record counted, from the counters
// before and after it.
IssueComparaison issue_des_compteurs(const CompteursComparaison& avant,
                                     const CompteursComparaison& apres);

// The period and the tables directory, as the run sees them.
struct CadreTraitement {
  std::string repertoire_tables;  // normalised, ending with its separator
  std::array<char, 8> date_debut_periode{};
  std::array<char, 8> date_fin_periode{};
  bool codegeog_present = false;
  // The run's grouping tables, opened as the records need them: the hints
  // about diagnoses ask diagctrl.tab. Not owned; null, no such hint.
  TablesGroupage* tables = nullptr;
};

// What the run finds about its period, in the order the listeners get it:
// each bound that is not a valid date (DDMMYYYY), then, when both are dates,
// a period that leaves no day strictly between them.
std::vector<Constat> constats_periode(const std::array<char, 8>& date_debut,
                                      const std::array<char, 8>& date_fin);

// Turns what the loop sees into findings and hands each to every listener
// of the run that takes it. Every operation does nothing while nobody listens.
class Constats {
 public:
  // The listeners of the run that take findings, each asked once which.
  void ecoute(const std::vector<TraceLot*>& observateurs);
  void retire_recepteurs() {
    recepteurs_.clear();
    des_lignes_ = false;
  }
  bool actifs() const { return !recepteurs_.empty(); }
  // True when some listener takes the findings of lines and records.
  bool des_lignes() const { return des_lignes_; }

  // At the start of the run: a missing codegeog.tab, bounds that are not
  // dates or that leave no day between them. Resets what the run remembers.
  void debut_traitement(const CadreTraitement& cadre);

  // The detail file of a previous run that the run was to compare itself
  // with, and why it could not be read (Windows-1252).
  void detail_precedent_illisible(const std::string& chemin, const std::string& raison);

  // A line that the loop rejects; `ligne` holds `longueur` characters, its
  // last one in the file dropped. `entree`, when given, is the input just
  // read, asked (only for a listener) whether it ended with this line: the
  // line then had no line end, the character dropped was its own, and the
  // line held one more in the file.
  void ligne_rejetee(std::int64_t numero, const char* ligne, std::size_t longueur, Rejet rejet,
                     const FluxTexteEntree* entree = nullptr);

  // A record that the grouping refused: the rejection, then each fatal code.
  // The first refusal in the run for a given table (`echec`, null when no
  // table is the cause) names the table first, with its path and why.
  void groupage_refuse(std::int64_t numero, const char* ligne, std::size_t longueur,
                       const ListesErreurs& listes, const EchecTable* echec);

  // A recognised line whose FINESS numbers differ from those of the report:
  // once per other number.
  void finess(std::int64_t numero, const char* ligne, std::string_view finess_juridique_lu,
              std::string_view finess_etablissement_lu) {
    if (actifs()) signale_finess(numero, ligne, finess_juridique_lu, finess_etablissement_lu);
  }

  // A grouped record: out of the period first when it is, then every control
  // code in the order raised, then every fatal code.
  void enregistrement(std::int64_t numero, const char* enreg_courant, const ListesErreurs& listes,
                      bool dans_periode) {
    if (des_lignes()) signale_enregistrement(numero, enreg_courant, listes, dans_periode);
  }

  // A record whose carried grouping the comparison found different (from the
  // counters before and after it), said in words.
  void comparaison(std::int64_t numero, const char* enreg_courant,
                   const CompteursComparaison& avant, const CompteursComparaison& apres,
                   const char* groupage_origine, const ResultatGroupage& resultat) {
    if (des_lignes()) {
      signale_comparaison(numero, enreg_courant, avant, apres, groupage_origine, resultat);
    }
  }

 private:
  // What the three above do for a listener; tested inline, so that nobody
  // listening costs a test a record.
  void signale_finess(std::int64_t numero, const char* ligne, std::string_view finess_juridique_lu,
                      std::string_view finess_etablissement_lu);
  void signale_enregistrement(std::int64_t numero, const char* enreg_courant,
                              const ListesErreurs& listes, bool dans_periode);
  void signale_comparaison(std::int64_t numero, const char* enreg_courant,
                           const CompteursComparaison& avant, const CompteursComparaison& apres,
                           const char* groupage_origine, const ResultatGroupage& resultat);
  void envoie(const Constat& constat);

  std::vector<TraceLot*> recepteurs_;
  bool des_lignes_ = false;
  CadreTraitement cadre_;
  std::array<bool, NB_TABLES_GROUPAGE> tables_signalees_{};
  std::vector<std::string> finess_signales_;
};

}  // namespace korvane

#endif  // KORVANE_LOT_CONSTATS_H_

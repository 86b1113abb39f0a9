// What the HTML page (FicRapportHTML, lot/page_html.h) and the JSON summary
// (FicResume, lot/resume.h) of a run show beyond the counters of the
// execution report: every finding of the run (the rows of the detail file,
// received as they are made) grouped by code with the records behind each,
// the return codes, the GHPCs and tariff zones given, and the records behind
// each outcome of the grouping comparison. Gathered while the run goes by a
// listener that the run makes when either document is asked for.
#ifndef KORVANE_LOT_COLLECTE_RAPPORT_H_
#define KORVANE_LOT_COLLECTE_RAPPORT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lot/constats.h"
#include "lot/trace.h"
#include "plateforme/plateforme.h"

namespace korvane {

struct EtatBibliotheque;

// A record behind a count: its stay number and its line in the input, with
// the field and the value of the finding when it has them (Windows-1252);
// for a differing carried grouping, the value is the comparison in words.
struct Renvoi {
  std::string num_sejour;
  std::int64_t ligne = 0;
  std::string champ;
  std::string valeur;
};

// A count and the records behind it. Only the first MAX_RENVOIS records are
// kept: on a regional base a code can stand for hundreds of thousands of
// records, which the detail file lists.
struct Regroupement {
  static constexpr std::size_t MAX_RENVOIS = 200;
  std::int64_t nombre = 0;
  std::vector<Renvoi> renvois;
  void ajoute(Renvoi renvoi);
};

// The findings that share one label: a code, a reason for rejecting a line,
// a finding about the run. A record counts once per label.
struct CompteConstat {
  NatureConstat nature = NatureConstat::execution;
  Regroupement enregistrements;
  std::int64_t derniere_ligne = -1;
};

// Slices and days of one tariff zone.
struct CompteZone {
  std::int64_t tranches = 0;
  std::int64_t jours = 0;
};

// The five lines of the comparison in the execution report, in its order.
enum LigneComparaison : std::size_t {
  COMPARAISON_IDENTIQUE,
  COMPARAISON_CODE_RETOUR,
  COMPARAISON_ZONES,
  COMPARAISON_GHPC,
  COMPARAISON_GHPC_ET_ZONES,
  NB_LIGNES_COMPARAISON
};

struct DonneesRapport {
  // By label; the labels live as long as the program.
  std::map<const Libelle*, CompteConstat> constats;
  std::map<int, std::int64_t> retenus;  // records per return code
  std::map<std::string, std::int64_t> ghpc;
  std::map<int, CompteZone> zones;
  // Counted as the report counts them: a record with the same grouping and
  // another return code is in the first line and in the second.
  std::array<Regroupement, NB_LIGNES_COMPARAISON> comparaison;
  std::int64_t nb_compares = 0;  // records whose carried grouping was compared
};

// A listener of the run (lot/trace.h): every finding and every record.
class CollecteRapport final : public TraceLot {
 public:
  void enregistrement_traite(const EnregistrementTraite& enregistrement) override;
  ConstatsVoulus constats_voulus() const override { return ConstatsVoulus::tous; }
  void constat(const Constat& constat) override;
  const DonneesRapport& donnees() const { return donnees_; }

 private:
  DonneesRapport donnees_;
  // The comparison in words of the record being written: its finding comes
  // just before the record itself.
  std::int64_t ligne_en_mots_ = -1;
  std::string en_mots_;
};

// Whether a finding about the run says that a carried grouping differs (the
// comparison section shows those).
bool constat_de_comparaison(const Libelle& libelle);

// What the page and the summary say of the run beside what the listener
// gathered.
struct DescriptionExecution {
  const EtatBibliotheque* etat = nullptr;  // the run's state once it has ended
  std::string fichier_ini;                 // as the caller gave it
  std::optional<Horodatage> produite_le;   // when the page was made (the summary has no time)
};

// One reference table of the run as the page and the summary describe it:
// its name, its path (the tables directory followed by the name) and its
// size, none when it cannot be read.
struct TableDecrite {
  std::string_view nom;
  std::string chemin;
  std::optional<std::uintmax_t> taille;
};

// The six tables of the tables directory `repertoire` (as the run appends
// names to it), in the order of the openings, codegeog.tab last.
std::vector<TableDecrite> tables_decrites(const std::string& repertoire);

}  // namespace korvane

#endif  // KORVANE_LOT_COLLECTE_RAPPORT_H_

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
// the field, the value and the hint of the finding when it has them
// (Windows-1252); for a differing carried grouping, the value is the
// comparison in words, and the hint says when the period alone makes the
// difference.
struct Renvoi {
  std::string num_sejour;
  std::int64_t ligne = 0;
  std::string champ;
  std::string valeur;
  std::string explication;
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

// One code of a record in the list of what to correct, as the detail file
// gives it (Windows-1252).
struct ConstatACorriger {
  const Libelle* libelle = nullptr;
  NatureConstat nature = NatureConstat::bloquante;
  std::string champ;
  std::string valeur;
  std::string explication;
  // Not in the previous run's detail file, when the run compares itself
  // with one (lot/detail_precedent.h).
  bool nouveau = false;
};

// One record of a stay with codes to correct: its line, its sequence and
// sub-sequence, and its codes in the order of the detail file.
struct EnregistrementACorriger {
  std::int64_t ligne = 0;
  std::string num_sequence;
  std::string num_sous_sequence;
  bool hors_periode = false;
  std::vector<ConstatACorriger> constats;
};

// A stay with codes to correct: the records that follow one another in the
// input with the same stay number, as the stay-number file numbers them.
// Blocking when one of its records has a blocking code (027 is not one: a
// record out of the period has nothing to correct for that).
struct SejourACorriger {
  static constexpr std::size_t MAX_ENREGISTREMENTS = 50;
  std::string num_sejour;
  bool bloquant = false;
  std::vector<EnregistrementACorriger> enregistrements;  // the first MAX_ENREGISTREMENTS
  std::int64_t enregistrements_omis = 0;
};

// What to correct, stay by stay: the stays with a blocking code first, then
// those with non-blocking codes only, each group by stay number (digits
// compared as numbers). Only the first MAX_SEJOURS stays in that order are
// kept; the detail file lists every finding in the order of the input.
struct ListeACorriger {
  static constexpr std::size_t MAX_SEJOURS = 200;
  std::vector<SejourACorriger> sejours;
  std::int64_t nb_sejours_bloquants = 0;
  std::int64_t nb_sejours_non_bloquants = 0;
};

// True when stay number `a` comes before `b`: runs of digits compared as
// numbers ("S9" before "S10"), other bytes as they are.
bool sejour_avant(std::string_view a, std::string_view b);

struct DonneesRapport {
  // By label; the labels live as long as the program.
  std::map<const Libelle*, CompteConstat> constats;
  std::map<int, std::int64_t> retenus;  // records per return code
  std::map<std::string, std::int64_t> ghpc;
  std::map<int, CompteZone> zones;
  // Counted as the report counts them: a record with the same grouping and
  // another return code is in the first line and in the second.
  std::array<Regroupement, NB_LIGNES_COMPARAISON> comparaison;
  // Per line, the records out of the period whose carried grouping is the
  // one that the grouping gave before the period replaced it with 9999 and
  // 027: the period alone makes the difference.
  std::array<std::int64_t, NB_LIGNES_COMPARAISON> periode_seule{};
  std::int64_t nb_compares = 0;  // records whose carried grouping was compared
  // Records grouped with a blocking code (1 to 499; 027 is not one), and
  // how many of them are out of the period too (the report counts those
  // among its records out of the period as well).
  std::int64_t nb_avec_code_bloquant = 0;
  std::int64_t nb_hors_periode_avec_code_bloquant = 0;
  ListeACorriger a_corriger;
};

class DetailPrecedent;

// A listener of the run (lot/trace.h): every finding and every record.
class CollecteRapport final : public TraceLot {
 public:
  // `precedent`: the previous run's detail file that this run compares
  // itself with, if any (not owned), which marks the new codes to correct.
  explicit CollecteRapport(const DetailPrecedent* precedent = nullptr) : precedent_(precedent) {}
  void enregistrement_traite(const EnregistrementTraite& enregistrement) override;
  ConstatsVoulus constats_voulus() const override { return ConstatsVoulus::tous; }
  void constat(const Constat& constat) override;
  // Once the run has ended: the last stay is put in its place.
  void termine();
  const DonneesRapport& donnees() const { return donnees_; }

 private:
  // Where a stay to correct goes in the list, and the order of the list.
  struct CleSejour {
    bool non_bloquant = false;
    std::string num_sejour;
    std::int64_t premiere_ligne = 0;
    bool operator<(const CleSejour& autre) const;
  };
  void ferme_sejour();
  // The three parts of a record written: its codes to correct into its stay,
  // its GHPC and zones into the distributions, its comparison with the
  // grouping it carried.
  void range_dans_sejour(const EnregistrementTraite& e, std::string_view num_sejour);
  void compte_groupage(const ResultatGroupage& r);
  void compare(const EnregistrementTraite& e, std::string_view num_sejour);

  DonneesRapport donnees_;
  const DetailPrecedent* precedent_;
  // The comparison in words of the record being written: its finding comes
  // just before the record itself.
  std::int64_t ligne_en_mots_ = -1;
  std::string en_mots_;
  // The codes to correct of the record being written, which come before it.
  EnregistrementACorriger courant_;
  // The stay being gathered, and the stays kept so far in the order of the
  // list (at most ListeACorriger::MAX_SEJOURS).
  bool sejour_ouvert_ = false;
  SejourACorriger sejour_;
  std::map<CleSejour, SejourACorriger> sejours_;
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

// What changed since an earlier run: the detail file of that run (setting
// FicDetailPrecedent, or genere_rapss --avant), read whole when the run
// starts, before any output is opened (so it may be the file that this run's
// FicDetail is about to replace), and this run's findings compared with it
// stay by stay, sequence and sub-sequence. The page and the summary show the
// comparison; the run's state keeps it after the run for the command.
//
// The findings compared are those that a person corrects in a record: the
// blocking, non-blocking and fatal codes and the rejected lines of a line
// that has a stay number. A record out of the period (027) has nothing to
// correct, and the findings about the run, or about a carried grouping that
// differs, are not the record's faults.
#ifndef KORVANE_LOT_DETAIL_PRECEDENT_H_
#define KORVANE_LOT_DETAIL_PRECEDENT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lot/constats.h"
#include "lot/trace.h"
#include "rpss/libelles.h"

namespace korvane {

// Whether a finding of this nature is compared with the previous run's.
bool constat_compare(NatureConstat nature);

// The findings of a previous detail file that are compared, by their stay,
// sequence, sub-sequence and code, as the file writes them.
class DetailPrecedent {
 public:
  // The index of the previous finding that has the stay, sequence,
  // sub-sequence and code of `constat` (a finding of this run), if any; none
  // for a finding that is not compared.
  std::optional<std::size_t> constat(const Constat& constat) const;
  bool contient(const Constat& c) const { return constat(c).has_value(); }
  // Whether `c` is new against this file as the comparison counts it: a
  // finding that is compared and that the file does not have. A finding
  // that is not compared (no stay number, out of the period) is never new.
  bool nouveau(const Constat& c) const;
  // The index of the stay `num_sejour` (as a finding of this run has it).
  std::optional<std::size_t> sejour(std::string_view num_sejour) const;

  std::size_t nb_constats() const { return constats_.size(); }
  std::size_t nb_sejours() const { return sejours_.size(); }
  // The number of a stay as the file gives it; stays are in the order in
  // which the file first names them.
  const std::string& num_sejour(std::size_t sejour) const { return sejours_[sejour]; }
  // The rows of findings read, and those that were not rows of the detail
  // file (too few columns, a nature that the file never writes).
  std::int64_t lignes() const { return lignes_; }
  std::int64_t lignes_illisibles() const { return lignes_illisibles_; }

  // Adds a row of the file, split into its cells (without the header row).
  void ajoute_ligne(const std::vector<std::string>& cellules);

 private:
  std::unordered_map<std::string, std::size_t> constats_;  // key: cle_constat
  std::unordered_map<std::string, std::size_t> index_sejours_;
  std::vector<std::string> sejours_;
  std::int64_t lignes_ = 0;
  std::int64_t lignes_illisibles_ = 0;
};

// A previous detail file as the run reads it: its findings, or why it could
// not be read.
struct LectureDetailPrecedent {
  std::unique_ptr<DetailPrecedent> detail;  // null when it could not be read
  std::string raison;                       // then why, in Windows-1252
};

// Reads the detail file `chemin`: a regular file (the opening never waits),
// under a shared lock while it is read, in Windows-1252, its first row the
// titles of the nine columns of earlier versions or of the ten of this one,
// each row a line (CR LF or LF), its cells by the rules of the detail file.
LectureDetailPrecedent lit_detail_precedent(const std::string& chemin);

// A finding of this run that the previous file did not have.
struct ConstatNouveau {
  std::string num_sejour;
  std::string num_sequence;
  std::string num_sous_sequence;
  std::int64_t ligne = 0;
  const Libelle* libelle = nullptr;
};

// This run against the previous detail file.
struct BilanPrecedent {
  static constexpr std::size_t MAX_LISTES = 200;
  // Stays that had compared findings in the previous file, that this run
  // holds, and to which it gives none.
  std::int64_t sejours_corriges = 0;
  // Compared findings of this run that the previous file does not have, and
  // those it has too (each stay, sequence, sub-sequence and code once).
  std::int64_t constats_nouveaux = 0;
  std::int64_t constats_restants = 0;
  // Findings of the previous file that this run does not give, and stays of
  // the previous file that this run does not hold at all (neither corrected
  // nor still wrong: absent from its input).
  std::int64_t constats_disparus = 0;
  std::int64_t sejours_absents = 0;
  std::int64_t lignes_lues = 0;
  std::int64_t lignes_illisibles = 0;
  // The first MAX_LISTES stays corrected, in the order of the previous file,
  // and the first MAX_LISTES new findings, in the order of the input.
  std::vector<std::string> liste_corriges;
  std::vector<ConstatNouveau> liste_nouveaux;
};

// What the run knows of its previous detail file when it ends: the setting,
// and the comparison, or why the file could not be read.
struct ComparaisonAvecPrecedent {
  std::string chemin;
  std::optional<BilanPrecedent> bilan;
  std::string raison;  // Windows-1252, when there is no comparison
};

// A listener of the run (lot/trace.h) that compares its findings with the
// previous file's as they come.
class ComparaisonPrecedent final : public TraceLot {
 public:
  explicit ComparaisonPrecedent(const DetailPrecedent& precedent);
  ConstatsVoulus constats_voulus() const override { return ConstatsVoulus::tous; }
  void constat(const Constat& constat) override;
  void enregistrement_traite(const EnregistrementTraite& enregistrement) override;
  // Once the run has ended.
  BilanPrecedent bilan() const;

 private:
  const DetailPrecedent& precedent_;
  BilanPrecedent bilan_;
  std::vector<bool> retrouves_;  // per previous finding
  // Per previous stay: held by this run, given a compared finding by it.
  std::vector<bool> presents_;
  std::vector<bool> avec_constat_;
  std::unordered_set<std::string> nouveaux_;  // the new findings seen, by key
};

}  // namespace korvane

#endif  // KORVANE_LOT_DETAIL_PRECEDENT_H_

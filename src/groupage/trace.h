// Hooks of the grouping: the transcodings, the diagnosis lookups, the GHPC
// search, the choice of the return code and the tariff-zone slices. See
// rpss/trace.h for what a trace is and what it costs.
#ifndef KORVANE_GROUPAGE_TRACE_H_
#define KORVANE_GROUPAGE_TRACE_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "rpss/trace.h"

namespace korvane {

// How a transcoding lookup ended.
enum class IssueTranscodage {
  trouve,         // the key is listed: its code
  blanc,          // the field is all blanks
  non_numerique,  // the field holds something else than digits between blanks
  absent,         // the key is not listed in the table
};

// The weighting product of one slice, as computed: the record numbers read in
// reffghad.tab and the four coefficients (empty when the record cannot be
// read; the MPA coefficient is 1.0, read from nowhere, when `code_mpa` is -1).
struct ProduitTrace {
  int indice_ponderation = 0;
  int code_mpp = 0;
  int code_mpa = 0;
  int code_ik = 0;
  std::optional<double> c_mpp;
  std::optional<double> c_mpa;
  std::optional<double> c_ik;
  std::optional<double> c_pond;
  std::optional<double> produit;  // ((c_pond x c_ik) x c_mpa) x c_mpp
};

// The threshold lookup of one product: y, and the pair of thresholds that
// holds it (lower included, upper excluded) with its zone, when one does.
struct SeuilTrace {
  double y = 0;
  bool trouve = false;
  std::uint32_t bas = 0;
  std::uint32_t haut = 0;
  int zone = 0;
};

// One slice of the sub-sequence: the interval of transint.tab that gives it
// (first day and stop day, the stop day excluded) with its weighting index,
// the days of the slice (numbered from the first day of the sequence, day 1),
// and what the result holds for it.
struct TrancheTrace {
  std::int64_t debut_intervalle = 0;
  std::int64_t fin_intervalle = 0;
  int indice_ponderation = 0;
  std::int64_t premier = 0;
  std::int64_t dernier = 0;
  int zone = 0;
  std::string_view date_debut;
  std::string_view date_fin;
  int nb_jours = 0;
};

class TraceGroupage : public TraceControles {
 public:
  // A lookup in the transcoding table `table` (1 MPP, 2 MPA, 3 IK, 4 further
  // care modes) of the field `champ`: its key when it was read, its code when
  // found.
  virtual void transcodage(int /*table*/, std::string_view /*champ*/, IssueTranscodage /*issue*/,
                           std::int64_t /*cle*/, int /*code*/) {}

  // A diagnosis looked up in diagctrl.tab: 1 listed, 0 not listed, -1 memory
  // exhausted.
  virtual void diagnostic(std::string_view /*diagnostic*/, int /*resultat*/) {}

  // The three codes that the GHPC search starts from, once the fields are
  // transcoded (-1 for a field that is not; the MPA code of a blank MPA is 1).
  // `cherche` is false when a code is -1 and hadghpec.tab is not read.
  virtual void codes_ghpc(int /*code_mpp*/, int /*code_mpa*/, int /*code_ik*/, bool /*cherche*/) {}

  // A record of hadghpec.tab with the wanted MPP and MPA codes, met by the
  // search: its IK code and its GHPC.
  virtual void ligne_du_couple(int /*code_ik*/, int /*ghpc*/) {}

  // The end of the search: the GHPC found, or 9999 with the code raised (517,
  // 524, 525), and the MPA and IK codes as the search leaves them.
  virtual void resultat_ghpc(int /*ghpc*/, int /*erreur*/, int /*code_mpa*/, int /*code_ik*/) {}

  // The choice of the return code: the smallest blocking code, 9999 when there
  // is none, and then only the smallest non-blocking one (9999 when there is
  // none, and when it is not sought because a code blocks).
  virtual void choix_code_retour(int /*bloquant*/, int /*non_bloquant*/) {}

  // The day numbers of the sub-sequence, from the first day of the sequence
  // (day 1), before it is cut into slices.
  virtual void sous_sequence(std::int64_t /*j_debut*/, std::int64_t /*j_fin*/) {}

  // The weighting product of the slice being made, then its threshold lookup
  // (none when the product could not be formed), then the slice.
  virtual void produit(const ProduitTrace& /*produit*/) {}
  virtual void seuil(const SeuilTrace& /*seuil*/) {}
  virtual void tranche(const TrancheTrace& /*tranche*/) {}

  // The intervals would give more slices than a result keeps: the later ones
  // are left out.
  virtual void tranches_limitees(int /*nb_max*/) {}
};

}  // namespace korvane

#endif  // KORVANE_GROUPAGE_TRACE_H_

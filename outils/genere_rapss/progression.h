// The progress of a long run on a terminal: one line on standard error,
// drawn over itself a few times a second and erased at the end, telling the
// records read, the share of the input, the rate and the time left.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_PROGRESSION_H_
#define KORVANE_OUTILS_GENERE_RAPSS_PROGRESSION_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lot/trace.h"

namespace korvane::commande {

// Where a run stands.
struct Avancement {
  std::int64_t nb_lus = 0;      // input lines read
  std::int64_t octets_lus = 0;  // bytes of the input consumed
  std::int64_t taille = -1;     // size of the input, -1 when unknown
  double secondes = 0;          // since the start of the run
};

// The progress line, in French, without line end. The share of the input
// and the time left appear only when the size of the input is known, the
// rate only once some time has passed.
std::string ligne_avancement(const Avancement& avancement);

// Columns that `texte` (UTF-8) takes on a terminal: one per character.
std::size_t largeur_affichee(std::string_view texte);

// Draws the progress line through `ecrit` (standard error in the command):
// at most once per PERIODE, each drawing starting with a carriage return and
// blanking what a longer previous line left; `efface` blanks the line and
// puts the cursor back at its start. The line is cut to stay within
// `colonnes` - 1 columns (0: no limit), since a line that wraps could no
// longer be drawn over. An inactive display (standard error is not a
// terminal) writes nothing at all. A listener of the run (lot/trace.h): it
// draws as the lines are read.
class AffichageAvancement final : public TraceLot {
 public:
  using Horloge = std::function<std::chrono::steady_clock::time_point()>;
  using Ecriture = std::function<void(std::string_view)>;
  static constexpr std::chrono::milliseconds PERIODE{200};

  AffichageAvancement(bool actif, Ecriture ecrit, Horloge horloge, std::size_t colonnes = 0);

  void ligne_lue(std::int64_t numero, const FluxTexteEntree& entree) override;
  // Draws for the given state when a period has passed since the last drawing
  // (and since the start, so that a short run shows nothing).
  void montre(std::int64_t nb_lus, std::int64_t octets_lus, std::int64_t taille);
  void efface();

 private:
  bool actif_;
  Ecriture ecrit_;
  Horloge horloge_;
  std::chrono::steady_clock::time_point debut_;
  std::chrono::steady_clock::time_point dernier_;
  std::size_t colonnes_;
  std::size_t largeur_ = 0;  // columns of the line on screen, 0 when none
};

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_PROGRESSION_H_

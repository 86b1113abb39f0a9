// What genere_rapss refuses before a run, so that a run that cannot go well
// truncates nothing: bounds that the run would find are not dates or leave
// no day between them, grouping tables that the grouping would refuse, and
// outputs (the page included) that could not be opened. What it found is
// said on standard error, one French line a finding, with what to do; the
// findings of `korvane-tables verifie` that the run survives are warnings.
// `--force` runs without looking, as the exported function always does.
#ifndef KORVANE_OUTILS_GENERE_RAPSS_REFUS_H_
#define KORVANE_OUTILS_GENERE_RAPSS_REFUS_H_

#include <string>
#include <string_view>
#include <vector>

#include "lot/echec_ouverture.h"
#include "lot/trace.h"

namespace korvane::commande {

// Exit codes of a refused run: bad data (a bound, a table), an output that
// cannot be created.
inline constexpr int SORTIE_DONNEES = 65;
inline constexpr int SORTIE_CREATION = 73;

// The reason of a failed opening as the terminal shows it: in UTF-8, each
// path decoded and its control characters shown by their codes.
std::string raison_pour_terminal(const EchecOuvertureFichier& echec);

// A file that an option of the command names in place of the INI file's
// setting (--detail, --html, --resume, --avant).
struct SortieImposee {
  std::string_view cle;     // the setting it takes the place of
  std::string_view option;  // the option that names it
  std::string chemin;
};

// What the command asks of the run beside its INI file.
struct DemandeTraitement {
  const char* fichier_ini = nullptr;
  const char* debut = nullptr;
  const char* fin = nullptr;
  std::vector<SortieImposee> imposees;
};

// Looks at the run before it starts and says on standard error what it
// finds. 0 when the run may go (warnings aside), else the exit code: 65 for
// a bound or a table, 73 for an output alone. An INI file that cannot be
// read is left to the run, which creates nothing then.
int refuse_avant_traitement(const DemandeTraitement& demande);

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_REFUS_H_

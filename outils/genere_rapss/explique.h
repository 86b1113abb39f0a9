// The explainer of the genere_rapss command:
//   genere_rapss --explique N [--court] [--avec CHAMP=VALEUR]... FICHIER_INI DEBUT FIN
//   genere_rapss --sejour NUMERO [--court] FICHIER_INI DEBUT FIN
// runs the batch of FICHIER_INI without writing any of its files and prints, in
// French, how input line N (or every line of the stay NUMERO) was handled: a
// summary first (verdict, return code, each finding of the line with its
// hint, GHPC, zones), then, unless --court, its fields, each control, each
// transcoding, the GHPC search, each tariff slice, the return code, the
// lines the run would write and the comparison with a carried grouping.
// With --avec, the batch runs a second time with line N's fields replaced
// (ModeTraitement::remplacement), and what changes is shown. What it prints
// comes from the library's own code, through its observer (lot/trace.h).
#ifndef KORVANE_OUTILS_GENERE_RAPSS_EXPLIQUE_H_
#define KORVANE_OUTILS_GENERE_RAPSS_EXPLIQUE_H_

#include <optional>
#include <string>

namespace korvane::commande {

// The command's message for a run of `fichier_ini` that ended with
// `resultat` (not 0), without the command's name.
using MessageEchec = std::string (*)(const char* fichier_ini, int resultat);

// Runs the explainer when the first argument asks for it, and gives the exit
// code; empty when the arguments are not the explainer's. Exit codes: the
// run's result (0 when it went through), 64 for wrong arguments, 65 when no
// line of the input is the one asked for.
std::optional<int> explique(int argc, char** argv, MessageEchec message_echec);

}  // namespace korvane::commande

#endif  // KORVANE_OUTILS_GENERE_RAPSS_EXPLIQUE_H_

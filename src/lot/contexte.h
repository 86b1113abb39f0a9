// The state of one run of the batch, and the library-wide state that lives as
// long as the library is loaded.
#ifndef KORVANE_LOT_CONTEXTE_H_
#define KORVANE_LOT_CONTEXTE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "groupage/groupage.h"
#include "groupage/resultat.h"
#include "lot/collecte_rapport.h"
#include "lot/constats.h"
#include "lot/detail.h"
#include "lot/detail_precedent.h"
#include "lot/echec_ouverture.h"
#include "lot/trace.h"
#include "plateforme/plateforme.h"
#include "rapss/comparaison.h"
#include "rpss/enreg_rpss.h"

namespace korvane {

// Size of the line buffer, terminator included: lines are read in pieces of
// at most 1999 characters.
inline constexpr std::size_t TAILLE_LIGNE = 2000;
inline constexpr std::string_view FINESS_NON_LU = "000000000";

// One line of the input handled as if it held another text: the explainer's
// "what if".
struct LigneRemplacee {
  std::int64_t numero = 0;  // 1 for the first line read
  // The text that the line is taken to hold once its last character is
  // dropped, at most TAILLE_LIGNE - 1 characters (beyond, it is cut).
  std::string texte;
};

struct ContexteTraitement {
  // Settings, named by their INI keys.
  std::string FicRPSSorig;
  std::string FicRAPSSent;
  std::string FicRAPSSsor;
  std::string FicDiff;
  std::string FicLog;
  std::string RepTab;
  std::string FicErrBloq;
  std::string FicErrNonBloq;
  std::string FicNumSejNumSeq;
  // Optional: the detail file, the HTML page and the JSON summary; empty
  // when not asked for.
  std::string FicDetail;
  std::string FicRapportHTML;
  std::string FicResume;
  // Optional input: the detail file of an earlier run, compared with this
  // one (lot/detail_precedent.h); empty when not asked for.
  std::string FicDetailPrecedent;
  // The tables directory as the INI file gives it, before RepTab is
  // normalised (the page shows the setting as it was written).
  std::string RepTab_tel_quel;
  // Set by the command (never by the exported function) for its options
  // --detail, --html, --resume and --avant: by the INI key of a setting,
  // the value that the run takes in place of the INI file's (a path opened
  // under the same rules). Kept from one run to the next.
  std::map<std::string, std::string, std::less<>> reglages_imposes;

  // Streams; absent when not open.
  std::unique_ptr<FluxTexteSortie> fic_log;
  std::unique_ptr<FluxTexteEntree> fic_entree;
  std::unique_ptr<FluxTexteSortie> fic_rapss;
  std::unique_ptr<FluxTexteSortie> fic_diff;
  std::unique_ptr<FluxTexteSortie> fic_err_bloq;
  std::unique_ptr<FluxTexteSortie> fic_err_non_bloq;
  std::unique_ptr<FluxTexteSortie> fic_num_sej;
  std::unique_ptr<FichierTable> fic_codegeog;
  std::unique_ptr<FluxTexteSortie> fic_detail;
  std::unique_ptr<FluxTexteSortie> fic_rapport_html;
  std::unique_ptr<FluxTexteSortie> fic_resume;

  // Period, 8 characters DDMMYYYY each.
  std::array<char, 8> date_debut_periode{};
  std::array<char, 8> date_fin_periode{};

  // Counters, in 64 bits so that no run of any length wraps them.
  std::int64_t nb_lus = 0;
  std::int64_t nb_ignores = 0;
  std::int64_t nb_err_bloquantes = 0;
  std::int64_t nb_err_non_bloquantes = 0;
  std::int64_t nb_hors_periode = 0;
  std::int64_t nb_h02 = 0;
  std::int64_t nb_h12 = 0;
  std::int64_t nb_rapss_ecrits = 0;
  CompteursComparaison comparaison;

  // Stay numbering and the FINESS captures of the report.
  std::int64_t num_sequentiel = 0;
  std::array<char, 20> num_sejour_precedent{};
  bool premier_sejour = true;
  // 9 characters and a terminator; a capture cut at a line end is shorter.
  std::array<char, LONGUEUR_FINESS + 1> finess_juridique_lu{};
  std::array<char, LONGUEUR_FINESS + 1> finess_etablissement_lu{};

  // The line buffer, never cleared between lines, and the carried grouping of
  // the last line of a grouped kind.
  std::array<char, TAILLE_LIGNE> ligne{};
  std::array<char, champ_groupage::LONGUEUR_MAX> groupage_origine{};
  // The working copy of the record handed to the grouping (`entree.enreg`).
  std::array<char, LONGUEUR_ENREG_RPSS> enreg_a_grouper{};

  EntreeGroupage entree;

  // The grouping tables already named in the log during this run.
  std::array<bool, NB_TABLES_GROUPAGE> tables_nommees{};

  // The listeners of the run (lot/trace.h), not owned, in the order they
  // are told: the caller's (`ModeTraitement`, none for the exported
  // function), then the detail file while it is written (FicDetail set),
  // then the gathering of the page and the summary (either set).
  std::vector<TraceLot*> observateurs;
  // The findings of the run, and the run's own listeners.
  Constats constats;
  std::unique_ptr<FichierDetail> detail;
  std::unique_ptr<CollecteRapport> collecte;
  // The previous detail file, read when the run starts, and the listener
  // that compares the run with it (FicDetailPrecedent set and read).
  std::unique_ptr<DetailPrecedent> detail_precedent;
  std::unique_ptr<ComparaisonPrecedent> comparaison_precedent;
  // The comparison of the last run with its previous detail file, or why
  // there is none (FicDetailPrecedent set); kept after the run, for the
  // page, the summary and the command.
  std::optional<ComparaisonAvecPrecedent> precedent;
  // Whether the run writes no file.
  bool sans_fichiers = false;
  // Why the opening of a file of the last run failed, recorded where the
  // failure was found; empty when every file opened.
  std::optional<EchecOuvertureFichier> echec_ouverture;
  // The line handled as if it held another text (`ModeTraitement`).
  std::optional<LigneRemplacee> remplacement;
};

// Everything the library keeps while it is loaded. The result of the grouping
// is zero at load and never cleared: its classification version survives
// from one run to the next.
struct EtatBibliotheque {
  ContexteTraitement contexte;
  EtatGroupage groupage;
  ResultatGroupage resultat;
};

}  // namespace korvane

#endif  // KORVANE_LOT_CONTEXTE_H_

#include "lot/traitement.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "groupage/tables.h"
#include "lot/page_html.h"
#include "lot/resume.h"
#include "plateforme/chemins.h"
#include "plateforme/cp1252.h"
#include "rapss/code_geo.h"

namespace korvane {
namespace {

constexpr const char* SECTION_INI = "KORVANE";
constexpr const char* CLE_LOG = "FicLog";
constexpr const char* CLE_ENTREE = "FicRAPSSent";
constexpr std::string_view CLE_DETAIL = "FicDetail";
constexpr const char* CLE_DETAIL_PRECEDENT = "FicDetailPrecedent";

// Log lines of the openings that fail, each followed by the path.
constexpr std::string_view MESSAGE_ENTREE = "Erreur ouverture fichier en entree ";
constexpr std::string_view MESSAGE_RAPSS = "Erreur ouverture fichier en sortie ";
constexpr std::string_view MESSAGE_DIFF =
    "Pb d'ouverture du fichier des différences de groupage "_cp1252;
constexpr std::string_view MESSAGE_ERR_BLOQ = "Pb d'ouverture du fichier des erreurs bloquantes ";
constexpr std::string_view MESSAGE_ERR_NON_BLOQ =
    "Pb d'ouverture du fichier des erreurs non bloquantes ";
constexpr std::string_view MESSAGE_NUM_SEJ =
    "Erreur ouverture fichier de correspondance numéro de séjour <-> numéro séquentiel de séjour en sortie "_cp1252;
constexpr std::string_view MESSAGE_DETAIL = "Pb d'ouverture du fichier de détail "_cp1252;
constexpr std::string_view MESSAGE_RAPPORT_HTML = "Pb d'ouverture du fichier du rapport HTML ";
constexpr std::string_view MESSAGE_RESUME = "Pb d'ouverture du fichier de résumé "_cp1252;
// Log lines of a run stopped before its end.
constexpr std::string_view MESSAGE_INTERRUPTION_MEMOIRE =
    "Erreur : mémoire insuffisante, traitement interrompu\n"_cp1252;
constexpr std::string_view MESSAGE_INTERRUPTION =
    "Erreur : défaillance interne, traitement interrompu\n"_cp1252;
// Log lines of the files that could not be read or written in full.
constexpr std::string_view MESSAGE_LECTURE = "Erreur de lecture du fichier en entree ";
constexpr std::string_view MESSAGE_ECRITURE = "Erreur d'écriture dans le fichier "_cp1252;

// An output file of the run, beside the log. The outputs open in this order,
// after the log and the input; the end of the run checks and closes them in
// the same order. An optional output with an empty setting is not opened.
struct SortieRun {
  std::unique_ptr<FluxTexteSortie> ContexteTraitement::*flux;
  std::string ContexteTraitement::*chemin;
  const char* cle;  // its INI setting
  // The log line of its opening failure, before the path.
  std::string_view message;
  int resultat;
  // Which file it is to an observer of a run that writes no file.
  FichierSortie fichier;
  bool facultative = false;
  // Written whole at the end of the run or not at all (a document made of
  // the whole run, in UTF-8), rather than as the run goes.
  bool entiere = false;
};
constexpr SortieRun SORTIES[] = {
    {&ContexteTraitement::fic_rapss, &ContexteTraitement::FicRAPSSsor, "FicRAPSSsor", MESSAGE_RAPSS,
     RESULTAT_RAPSS, FichierSortie::rapss},
    {&ContexteTraitement::fic_diff, &ContexteTraitement::FicDiff, "FicDiff", MESSAGE_DIFF,
     RESULTAT_DIFF, FichierSortie::differences},
    {&ContexteTraitement::fic_err_bloq, &ContexteTraitement::FicErrBloq, "FicErrBloq",
     MESSAGE_ERR_BLOQ, RESULTAT_ERR_BLOQ, FichierSortie::erreurs_bloquantes},
    {&ContexteTraitement::fic_err_non_bloq, &ContexteTraitement::FicErrNonBloq, "FicErrNonBloq",
     MESSAGE_ERR_NON_BLOQ, RESULTAT_ERR_NON_BLOQ, FichierSortie::erreurs_non_bloquantes},
    {&ContexteTraitement::fic_num_sej, &ContexteTraitement::FicNumSejNumSeq, "FicNumSejNumSeq",
     MESSAGE_NUM_SEJ, RESULTAT_NUM_SEJ, FichierSortie::correspondance},
    {&ContexteTraitement::fic_detail, &ContexteTraitement::FicDetail, "FicDetail", MESSAGE_DETAIL,
     RESULTAT_DETAIL, FichierSortie::detail, true},
    {&ContexteTraitement::fic_rapport_html, &ContexteTraitement::FicRapportHTML, "FicRapportHTML",
     MESSAGE_RAPPORT_HTML, RESULTAT_RAPPORT_HTML, FichierSortie::rapport_html, true, true},
    {&ContexteTraitement::fic_resume, &ContexteTraitement::FicResume, "FicResume", MESSAGE_RESUME,
     RESULTAT_RESUME, FichierSortie::resume, true, true},
};
// The log, then the rows above: every file that a run writes, each once.
constexpr std::size_t NB_SORTIES = 1 + std::size(SORTIES);
constexpr bool chaque_fichier_une_fois() {
  bool vu[NB_SORTIES] = {};
  vu[static_cast<std::size_t>(FichierSortie::journal)] = true;
  for (const SortieRun& s : SORTIES) {
    const auto i = static_cast<std::size_t>(s.fichier);
    if (i >= NB_SORTIES || vu[i]) return false;
    vu[i] = true;
  }
  return true;
}
static_assert(chaque_fichier_une_fois(), "each FichierSortie is one row of the outputs");

}  // namespace

std::array<char, 8> borne_periode(const char* texte) {
  std::array<char, 8> borne;
  borne.fill(' ');
  if (texte != nullptr) {
    for (std::size_t i = 0; i < borne.size() && texte[i] != '\0'; ++i) borne[i] = texte[i];
  }
  return borne;
}

namespace {

// Every stream of the library, closed in the order of the run and marked
// absent. Closing flushes what is still buffered; a whole output is dropped
// unwritten, leaving its path as it was.
void ferme_flux(ContexteTraitement& c) {
  c.constats.retire_recepteurs();
  c.observateurs.clear();
  c.detail.reset();
  c.collecte.reset();
  c.comparaison_precedent.reset();
  c.detail_precedent.reset();
  if (c.fic_log) c.fic_log->ferme();
  c.fic_log.reset();
  c.fic_entree.reset();
  for (const SortieRun& s : SORTIES) {
    if (c.*s.flux && !s.entiere) (c.*s.flux)->ferme();
    (c.*s.flux).reset();
  }
  c.fic_codegeog.reset();
}

void ecrit_log(ContexteTraitement& c, std::string_view message, const std::string& chemin) {
  if (!c.fic_log) return;
  c.fic_log->ecrit(message);
  c.fic_log->ecrit(chemin);
  c.fic_log->ecrit("\n");
}

// A failed opening: recorded in the run's state, and in the log (when it is
// open) by its line, then the line of its reason.
void echec_ouverture(ContexteTraitement& c, std::string_view message, EchecOuvertureFichier echec) {
  ecrit_log(c, message, echec.chemin);
  if (c.fic_log) {
    c.fic_log->ecrit(DEBUT_RAISON);
    c.fic_log->ecrit(raison_echec_ouverture(echec));
    c.fic_log->ecrit("\n");
  }
  c.echec_ouverture = std::move(echec);
}

// The full path of `chemin`, lexically normal, to compare outputs that do
// not exist yet.
std::filesystem::path chemin_compare(const std::string& chemin) {
  return chemin_fs(chemin_absolu(chemin)).lexically_normal();
}

// The files of a run that an output may not name, since opening it would
// truncate them or shadow them: the INI file, the input, the previous detail
// file (FicDetailPrecedent, which this run's FicDetail alone may replace:
// it is read whole before), every table and codegeog.tab as the lookup of
// the tables directory finds them (the same file, or a name of the same
// directory in other letters, whether it exists yet or not), and each output
// once it is protected. Identities are taken when a file is protected;
// devices have none and are never refused.
class FichiersProteges {
 public:
  // The INI file, the input and the previous detail file of `c`, and the
  // tables of its directory, c.RepTab as the run appends names to it.
  FichiersProteges(const ContexteTraitement& c, const char* fichier_ini);
  // The protected file that `chemin`, the path of the output whose setting
  // is `cle`, names, if any.
  std::optional<FichierProtege> conflit(const std::string& chemin, std::string_view cle = {}) const;
  // Protects the existing file `chemin` (an output once it is open, whose
  // setting is `cle`) from the outputs that follow.
  void protege(const std::string& chemin, const std::string& cle);
  // Protects `chemin` as the output `cle` that a run would create: the file
  // when it exists, else its full path, which another output may not give.
  void prevoit(const std::string& chemin, const std::string& cle);

 private:
  void protege(const std::optional<IdentiteFichier>& identite, FichierProtege quoi);

  std::string repertoire_tables_;
  std::vector<std::pair<IdentiteFichier, FichierProtege>> proteges_;
  std::vector<std::pair<std::filesystem::path, FichierProtege>> prevus_;  // full, lexically normal
};

FichiersProteges::FichiersProteges(const ContexteTraitement& c, const char* fichier_ini)
    : repertoire_tables_(c.RepTab) {
  protege(identite_fichier(fichier_ini), {FichierProtege::Genre::ini, ""});
  protege(identite_fichier(c.FicRAPSSent), {FichierProtege::Genre::entree, CLE_ENTREE});
  if (!c.FicDetailPrecedent.empty()) {
    protege(identite_fichier(c.FicDetailPrecedent),
            {FichierProtege::Genre::detail_precedent, CLE_DETAIL_PRECEDENT});
  }
}

std::optional<FichierProtege> FichiersProteges::conflit(const std::string& chemin,
                                                        std::string_view cle) const {
  // A table as the lookup will find it, whether it exists yet or not: an
  // output of the same name in other letters would be taken for it by this
  // run and by every later one.
  for (std::string_view nom : TABLES_DU_REPERTOIRE) {
    if (designe_table(repertoire_tables_, std::string(nom), chemin)) {
      return FichierProtege{FichierProtege::Genre::table, std::string(nom)};
    }
  }
  if (!prevus_.empty()) {
    const std::filesystem::path complet = chemin_compare(chemin);
    for (const auto& [prevu, quoi] : prevus_) {
      if (prevu == complet) return quoi;
    }
  }
  const std::optional<IdentiteFichier> identite = identite_fichier(chemin);
  if (!identite) return std::nullopt;
  for (const auto& [p, quoi] : proteges_) {
    // The previous detail file is read whole before any output is opened:
    // this run's detail file may replace it.
    if (quoi.genre == FichierProtege::Genre::detail_precedent && cle == CLE_DETAIL) continue;
    if (p == *identite) return quoi;
  }
  return std::nullopt;
}

void FichiersProteges::protege(const std::string& chemin, const std::string& cle) {
  protege(identite_fichier(chemin), {FichierProtege::Genre::sortie, cle});
}

void FichiersProteges::prevoit(const std::string& chemin, const std::string& cle) {
  const FichierProtege quoi{FichierProtege::Genre::sortie, cle};
  if (const std::optional<IdentiteFichier> identite = identite_fichier(chemin)) {
    protege(identite, quoi);
  } else {
    prevus_.emplace_back(chemin_compare(chemin), quoi);
  }
}

void FichiersProteges::protege(const std::optional<IdentiteFichier>& identite,
                               FichierProtege quoi) {
  if (identite) proteges_.emplace_back(*identite, std::move(quoi));
}

// An output of a run that writes no file: its text goes to the listeners.
class SortieVersTrace final : public FluxTexteSortie {
 public:
  SortieVersTrace(const std::vector<TraceLot*>& observateurs, FichierSortie fichier)
      : observateurs_(observateurs), fichier_(fichier) {}
  void ecrit(std::string_view texte) override {
    for (TraceLot* observateur : observateurs_) observateur->ecriture(fichier_, texte);
  }
  void vide() override {}
  bool ferme() override { return true; }
  bool en_echec() const override { return false; }

 private:
  const std::vector<TraceLot*>& observateurs_;
  FichierSortie fichier_;
};

// A setting that fills the whole of what the profile reader gives back may
// have been cut: the file it names is not the one the INI file names.
bool peut_etre_coupe(const std::string& parametre) {
  return parametre.size() >= LONGUEUR_MAX_VALEUR_PROFIL;
}

// An output as the run opens it: its setting, the key of that setting and
// the result of its failure.
struct SortieOuverte {
  const std::string& chemin;
  const char* cle;
  int resultat;
};

// Why an output is refused before the system is asked: an empty setting, one
// that may have been cut, one that names a protected file.
std::optional<EchecOuvertureFichier> refus_sortie(const FichiersProteges& proteges,
                                                  const SortieOuverte& s) {
  EchecOuvertureFichier echec;
  echec.resultat = s.resultat;
  echec.cle = s.cle;
  echec.chemin = s.chemin;
  if (s.chemin.empty()) {
    echec.cause = CauseEchecOuverture::parametre_vide;
  } else if (peut_etre_coupe(s.chemin)) {
    echec.cause = CauseEchecOuverture::peut_etre_coupe;
  } else if (std::optional<FichierProtege> protege = proteges.conflit(s.chemin, s.cle)) {
    echec.cause = CauseEchecOuverture::fichier_du_traitement;
    echec.protege = std::move(*protege);
  } else {
    return std::nullopt;
  }
  return echec;
}

// Opens an output of the run, unless it is refused (above): it then fails
// like a file that cannot be created, and nothing of it is truncated. Its
// identity is taken once it is open, so that a file it has just created is
// protected too. On failure `echec` receives why. `entiere`: the output
// written whole or not at all, as it stands (UTF-8 and LF line ends).
std::unique_ptr<FluxTexteSortie> ouvre_sortie(const ContexteTraitement& c,
                                              FichiersProteges& proteges, const SortieOuverte& s,
                                              FichierSortie fichier,
                                              std::optional<EchecOuvertureFichier>& echec,
                                              bool entiere = false) {
  // A run that writes no file neither opens nor checks its outputs.
  if (c.sans_fichiers) return std::make_unique<SortieVersTrace>(c.observateurs, fichier);
  echec = refus_sortie(proteges, s);
  if (echec) return nullptr;
  EchecOuverture systeme;
  auto flux = entiere ? ouvre_sortie_entiere(s.chemin, FinsDeLigne::telles_quelles, &systeme)
                      : ouvre_texte_ecriture(s.chemin, &systeme);
  if (flux) {
    proteges.protege(s.chemin, s.cle);
  } else {
    echec = echec_systeme_ouverture(s.resultat, s.cle, s.chemin, systeme);
  }
  return flux;
}

constexpr Reglage REGLAGES[] = {
    {"FicRPSSorig", &ContexteTraitement::FicRPSSorig,
     "nom du fichier RPSS d'origine, cité par le rapport", false},
    {"FicRAPSSent", &ContexteTraitement::FicRAPSSent, "fichier d'entrée, lu ligne à ligne"},
    {"FicRAPSSsor", &ContexteTraitement::FicRAPSSsor, "fichier RAPSS produit"},
    {"FicDiff", &ContexteTraitement::FicDiff, "différences de groupage"},
    {"FicLog", &ContexteTraitement::FicLog, "journal et rapport d'exécution"},
    {"RepTab", &ContexteTraitement::RepTab, "répertoire des tables de référence"},
    {"FicErrBloq", &ContexteTraitement::FicErrBloq, "erreurs bloquantes"},
    {"FicErrNonBloq", &ContexteTraitement::FicErrNonBloq, "erreurs non bloquantes"},
    {"FicNumSejNumSeq", &ContexteTraitement::FicNumSejNumSeq,
     "correspondance des numéros de séjour"},
    {"FicDetail", &ContexteTraitement::FicDetail, "détail des anomalies (facultatif, ou --detail)"},
    {"FicRapportHTML", &ContexteTraitement::FicRapportHTML, "cette page (facultative, ou --html)"},
    {"FicResume", &ContexteTraitement::FicResume, "résumé JSON (facultatif, ou --resume)"},
    {"FicDetailPrecedent", &ContexteTraitement::FicDetailPrecedent,
     "détail d'un traitement précédent, comparé à celui-ci (facultatif, ou --avant)"},
};

// The settings, each from the INI file unless the caller names its value.
void lit_tous_parametres(ContexteTraitement& c, const char* fichier_ini) {
  for (const Reglage& r : REGLAGES) {
    const auto imposee = c.reglages_imposes.find(std::string_view(r.cle));
    c.*r.membre = imposee != c.reglages_imposes.end() ? imposee->second
                                                      : lit_profil(fichier_ini, SECTION_INI, r.cle);
  }
}

}  // namespace

std::span<const Reglage> reglages() {
  return REGLAGES;
}

bool lit_parametres(ContexteTraitement& c, const char* fichier_ini) {
  lit_tous_parametres(c, fichier_ini);
  c.RepTab_tel_quel = c.RepTab;
  const bool repertoire_coupe = peut_etre_coupe(c.RepTab);
  c.RepTab = normalise_repertoire(c.RepTab, separateur_repertoire());
  return repertoire_coupe;
}

std::vector<EchecOuvertureFichier> examine_sorties(const ContexteTraitement& c,
                                                   const char* fichier_ini) {
  FichiersProteges proteges(c, fichier_ini);
  std::vector<EchecOuvertureFichier> echecs;
  auto examine = [&](const SortieOuverte& s, bool fichier_regulier) {
    std::optional<EchecOuvertureFichier> echec = refus_sortie(proteges, s);
    if (!echec) {
      EchecOuverture systeme = examine_ecriture(s.chemin);
      // A FIFO or a device in the place of an output that must be a file.
      if (systeme.raison == RaisonOuverture::aucune && fichier_regulier &&
          nature_binaire("", s.chemin) == NatureChemin::autre) {
        systeme = {RaisonOuverture::pas_un_fichier, 0};
      }
      if (systeme.raison != RaisonOuverture::aucune) {
        echec = echec_systeme_ouverture(s.resultat, s.cle, s.chemin, systeme);
      }
    }
    if (echec) echecs.push_back(std::move(*echec));
    proteges.prevoit(s.chemin, s.cle);
  };
  examine({c.FicLog, CLE_LOG, RESULTAT_LOG}, false);
  for (const SortieRun& s : SORTIES) {
    if (s.facultative && (c.*s.chemin).empty()) continue;
    examine({c.*s.chemin, s.cle, s.resultat}, s.entiere);
  }
  return echecs;
}

std::size_t nb_fichiers_sortie() {
  return NB_SORTIES;
}

namespace {

// Opens the seven run files in order, then each optional output that is
// set; the result of the first failure, or 0.
int ouvre_fichiers(ContexteTraitement& c, const char* fichier_ini) {
  FichiersProteges proteges(c, fichier_ini);
  std::optional<EchecOuvertureFichier> echec;
  c.fic_log =
      ouvre_sortie(c, proteges, {c.FicLog, CLE_LOG, RESULTAT_LOG}, FichierSortie::journal, echec);
  if (!c.fic_log) {
    c.echec_ouverture = std::move(echec);
    return RESULTAT_LOG;
  }

  // The input alone may be a FIFO or a device: records piped from another
  // process, or typed.
  if (peut_etre_coupe(c.FicRAPSSent)) {
    echec.emplace();
    echec->resultat = RESULTAT_ENTREE;
    echec->cle = CLE_ENTREE;
    echec->chemin = c.FicRAPSSent;
    echec->cause = CauseEchecOuverture::peut_etre_coupe;
  } else {
    EchecOuverture systeme;
    c.fic_entree = ouvre_texte_lecture(c.FicRAPSSent, Lecture::fichier_ou_flux, &systeme);
    if (!c.fic_entree) {
      echec = echec_systeme_ouverture(RESULTAT_ENTREE, CLE_ENTREE, c.FicRAPSSent, systeme);
    }
  }
  if (!c.fic_entree) {
    echec_ouverture(c, MESSAGE_ENTREE, std::move(*echec));
    return RESULTAT_ENTREE;
  }
  for (const SortieRun& s : SORTIES) {
    if (s.facultative && (c.*s.chemin).empty()) continue;
    // A document of the whole run says nothing of a line: a run that writes
    // no file does not make it.
    if (s.entiere && c.sans_fichiers) continue;
    c.*s.flux =
        ouvre_sortie(c, proteges, {c.*s.chemin, s.cle, s.resultat}, s.fichier, echec, s.entiere);
    if (!(c.*s.flux)) {
      echec_ouverture(c, s.message, std::move(*echec));
      return s.resultat;
    }
  }
  return RESULTAT_OK;
}

void remet_a_zero(ContexteTraitement& c) {
  c.nb_lus = 0;
  c.nb_ignores = 0;
  c.nb_err_bloquantes = 0;
  c.nb_err_non_bloquantes = 0;
  c.nb_hors_periode = 0;
  c.nb_h02 = 0;
  c.nb_h12 = 0;
  c.nb_rapss_ecrits = 0;
  c.comparaison = CompteursComparaison{};
  c.num_sequentiel = 0;
  c.num_sejour_precedent.fill(' ');
  c.premier_sejour = true;
  c.finess_juridique_lu.fill('\0');
  c.finess_etablissement_lu.fill('\0');
  std::memcpy(c.finess_juridique_lu.data(), FINESS_NON_LU.data(), LONGUEUR_FINESS);
  std::memcpy(c.finess_etablissement_lu.data(), FINESS_NON_LU.data(), LONGUEUR_FINESS);
  c.ligne.fill('\0');
  c.tables_nommees.fill(false);
  c.entree.enreg = nullptr;
  c.entree.repertoire_tables = c.RepTab;
}

// The result of the run once its files are written: 0, or the code of the
// first run file that could not be read or written in full, with a log line
// for each such file while the log itself can still be written.
int verifie_fichiers(ContexteTraitement& c, bool erreur_lecture) {
  int resultat = RESULTAT_OK;
  if (erreur_lecture) {
    resultat = RESULTAT_ENTREE;
    ecrit_log(c, MESSAGE_LECTURE, c.FicRAPSSent);
  }
  for (const SortieRun& s : SORTIES) {
    if (!(c.*s.flux)) continue;
    FluxTexteSortie& flux = *(c.*s.flux);
    // A whole output is complete once it replaces its path: its closing is
    // its last write.
    if (s.entiere) {
      flux.ferme();
    } else {
      flux.vide();
    }
    if (!flux.en_echec()) continue;
    if (resultat == RESULTAT_OK) resultat = s.resultat;
    ecrit_log(c, MESSAGE_ECRITURE, c.*s.chemin);
  }
  c.fic_log->vide();
  if (c.fic_log->en_echec()) return RESULTAT_LOG;
  return resultat;
}

}  // namespace

std::string normalise_repertoire(std::string valeur, char separateur) {
  if (valeur.empty() || valeur.back() != '"') {
    if (valeur.empty() || valeur.back() != separateur) valeur += separateur;
    return valeur;
  }
  // Quoted: the separator goes inside the closing quote. A lone quote has no
  // character before it, which counts as "not a separator".
  if (valeur.size() >= 2 && valeur[valeur.size() - 2] == separateur) return valeur;
  valeur.back() = separateur;
  valeur += '"';
  return valeur;
}

namespace {

// The page and the summary of the run that has ended, into their whole
// outputs: from what the run's listener gathered, the state of the run and
// the clock (the page's time stamp).
void ecrit_documents(const EtatBibliotheque& etat, const char* fichier_ini) {
  const ContexteTraitement& c = etat.contexte;
  const DescriptionExecution execution{&etat, fichier_ini,
                                       c.fic_rapport_html ? horodatage_local() : std::nullopt};
  c.collecte->termine();
  if (c.fic_rapport_html) c.fic_rapport_html->ecrit(page_html(c.collecte->donnees(), execution));
  if (c.fic_resume) c.fic_resume->ecrit(resume_json(c.collecte->donnees(), execution));
}

// What an earlier run left in the state is forgotten: its streams are absent
// (never closed twice), its failure and its comparison gone.
void prepare_etat(ContexteTraitement& c, const ModeTraitement& mode) {
  ferme_flux(c);
  c.sans_fichiers = mode.sans_fichiers;
  c.echec_ouverture.reset();
  c.precedent.reset();
  c.remplacement = mode.remplacement;
}

// Whether the run compares its findings with a previous detail file: one is
// named, and the run writes its files (a run that writes none compares
// nothing).
bool compare_au_precedent(const ContexteTraitement& c) {
  return !c.FicDetailPrecedent.empty() && !c.sans_fichiers;
}

// The previous detail file, read whole before any output is opened (this
// run's FicDetail may replace it); why it could not be read, if it could not.
std::string lit_precedent(ContexteTraitement& c) {
  if (!compare_au_precedent(c)) return {};
  LectureDetailPrecedent lecture = lit_detail_precedent(c.FicDetailPrecedent);
  c.detail_precedent = std::move(lecture.detail);
  return std::move(lecture.raison);
}

// The run's own listeners, after the caller's: the detail file, the
// comparison with the previous detail file, the gathering of the page and the
// summary; then the run starts for the receivers of findings.
void ecoute_traitement(EtatBibliotheque& etat, const std::string& raison_precedent) {
  ContexteTraitement& c = etat.contexte;
  if (c.fic_detail) {
    c.detail = std::make_unique<FichierDetail>(*c.fic_detail);
    c.observateurs.push_back(c.detail.get());
  }
  if (c.detail_precedent) {
    c.comparaison_precedent = std::make_unique<ComparaisonPrecedent>(*c.detail_precedent);
    c.observateurs.push_back(c.comparaison_precedent.get());
  }
  if (c.fic_rapport_html || c.fic_resume) {
    c.collecte = std::make_unique<CollecteRapport>(c.detail_precedent.get());
    c.observateurs.push_back(c.collecte.get());
  }
  c.constats.ecoute(c.observateurs);
  c.constats.debut_traitement({c.RepTab, c.date_debut_periode, c.date_fin_periode,
                               c.fic_codegeog != nullptr, &etat.groupage.tables});
  if (compare_au_precedent(c) && !c.detail_precedent) {
    c.constats.detail_precedent_illisible(c.FicDetailPrecedent, raison_precedent);
  }
}

// The run's own listeners stop listening before they go; the caller's
// listeners still get what the closing writes. The comparison with the
// previous detail file stays in the state for the caller; the page and the
// summary are written.
void termine_ecoute(EtatBibliotheque& etat, const char* fichier_ini, std::string raison_precedent) {
  ContexteTraitement& c = etat.contexte;
  c.constats.retire_recepteurs();
  std::erase(c.observateurs, c.detail.get());
  c.detail.reset();
  if (compare_au_precedent(c)) {
    c.precedent =
        ComparaisonAvecPrecedent{c.FicDetailPrecedent, std::nullopt, std::move(raison_precedent)};
    if (c.comparaison_precedent) c.precedent->bilan = c.comparaison_precedent->bilan();
  }
  std::erase(c.observateurs, c.comparaison_precedent.get());
  c.comparaison_precedent.reset();
  if (c.collecte) {
    std::erase(c.observateurs, c.collecte.get());
    ecrit_documents(etat, fichier_ini);
    c.collecte.reset();
  }
  c.detail_precedent.reset();
}

// The files close in the order of the run. A file whose closing fails has
// lost its last bytes; the log is closed first, so only the code says so.
// The run's result, or else the first closing that failed.
int ferme_fichiers(EtatBibliotheque& etat, int resultat) {
  ContexteTraitement& c = etat.contexte;
  ferme_tables(etat.groupage.tables);
  int echec_fermeture = c.fic_log->ferme() ? RESULTAT_OK : RESULTAT_LOG;
  c.fic_log.reset();
  c.fic_entree.reset();
  for (const SortieRun& s : SORTIES) {
    if (!(c.*s.flux)) continue;
    if (!(c.*s.flux)->ferme() && echec_fermeture == RESULTAT_OK) echec_fermeture = s.resultat;
    (c.*s.flux).reset();
  }
  c.fic_codegeog.reset();
  c.observateurs.clear();
  return resultat != RESULTAT_OK ? resultat : echec_fermeture;
}

// The run itself; it may throw when memory runs out.
int execute_traitement(EtatBibliotheque& etat, const char* fichier_ini,
                       const char* date_debut_periode, const char* date_fin_periode,
                       const ModeTraitement& mode) {
  ContexteTraitement& c = etat.contexte;
  prepare_etat(c, mode);
  if (fichier_ini == nullptr) return RESULTAT_INI;
  EchecOuverture ini;
  if (!ouvre_texte_lecture(fichier_ini, Lecture::fichier_regulier, &ini)) {
    c.echec_ouverture = echec_systeme_ouverture(RESULTAT_INI, "", fichier_ini, ini);
    return RESULTAT_INI;
  }
  // The caller's listeners, kept until the files of the run are closed.
  c.observateurs = mode.observateurs;

  // A tables directory that may have been cut names no table: every table
  // then fails with that reason, and codegeog.tab is not looked for.
  const bool repertoire_coupe = lit_parametres(c, fichier_ini);
  c.date_debut_periode = borne_periode(date_debut_periode);
  c.date_fin_periode = borne_periode(date_fin_periode);
  std::string raison_precedent = lit_precedent(c);

  const int ouverture = ouvre_fichiers(c, fichier_ini);
  if (ouverture != RESULTAT_OK) {
    ferme_flux(c);
    return ouverture;
  }
  if (!repertoire_coupe) c.fic_codegeog = ouvre_codegeog(c.RepTab);
  remet_a_zero(c);
  c.entree.repertoire_tables_coupe = repertoire_coupe;
  ecoute_traitement(etat, raison_precedent);

  boucle_enregistrements(etat);
  rapport_execution(etat);

  termine_ecoute(etat, fichier_ini, std::move(raison_precedent));
  return ferme_fichiers(etat, verifie_fichiers(c, c.fic_entree->erreur_lecture()));
}

// A run stopped by an exception: a line in the log when it is open, then
// every table and file closed.
int interrompt(EtatBibliotheque& etat, std::string_view message) noexcept {
  ContexteTraitement& c = etat.contexte;
  try {
    if (c.fic_log) c.fic_log->ecrit(message);
  } catch (...) {
    // The log line is lost; the closing below still happens.
  }
  ferme_tables(etat.groupage.tables);
  ferme_flux(c);
  return RESULTAT_INTERROMPU;
}

}  // namespace

int lance_traitement(EtatBibliotheque& etat, const char* fichier_ini,
                     const char* date_debut_periode, const char* date_fin_periode,
                     const ModeTraitement& mode) noexcept {
  // One run at a time in the process: a second caller waits here.
  const VerrouTraitement verrou;
  // Nothing may cross the C entry point: memory refused to a standard
  // container, or any other failure thrown, ends the run with its own code.
  try {
    return execute_traitement(etat, fichier_ini, date_debut_periode, date_fin_periode, mode);
  } catch (const std::bad_alloc&) {
    return interrompt(etat, MESSAGE_INTERRUPTION_MEMOIRE);
  } catch (...) {
    return interrompt(etat, MESSAGE_INTERRUPTION);
  }
}

}  // namespace korvane

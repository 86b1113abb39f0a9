#include "lot/traitement.h"

#include <cstring>
#include <string_view>

#include "groupage/tables.h"
#include "plateforme/cp1252.h"
#include "rapss/code_geo.h"

namespace korvane {
namespace {

constexpr const char* SECTION_INI = "KORVANE";

// Log lines of the openings that fail, each followed by the path.
constexpr std::string_view MESSAGE_ENTREE = "Erreur ouverture fichier en entree ";
constexpr std::string_view MESSAGE_RAPSS = "Erreur ouverture fichier en sortie ";
constexpr std::string_view MESSAGE_DIFF =
    "Pb d'ouverture du fichier des différences de groupage "_cp1252;
constexpr std::string_view MESSAGE_ERR_BLOQ = "Pb d'ouverture du fichier des erreurs bloquantes ";
constexpr std::string_view MESSAGE_ERR_NON_BLOQ =
    "Pb d'ouverture du fichier des erreurs non bloquantes ";
constexpr std::string_view MESSAGE_DETAIL = "Pb d'ouverture du fichier de détail "_cp1252;
constexpr std::string_view MESSAGE_NUM_SEJ =
    "Erreur ouverture fichier de correspondance numéro de séjour <-> numéro séquentiel de séjour en sortie "_cp1252;
// Log lines of the files that could not be read or written in full.
constexpr std::string_view MESSAGE_LECTURE = "Erreur de lecture du fichier en entree ";
constexpr std::string_view MESSAGE_ECRITURE = "Erreur d'écriture dans le fichier "_cp1252;

// A period bound: its first 8 characters, blanks past its terminator.
std::array<char, 8> borne_periode(const char* texte) {
  std::array<char, 8> borne;
  borne.fill(' ');
  if (texte != nullptr) {
    for (std::size_t i = 0; i < borne.size() && texte[i] != '\0'; ++i) borne[i] = texte[i];
  }
  return borne;
}

// Every stream of the library, closed in the order of the run and marked
// absent. Closing flushes what is still buffered.
void ferme_flux(ContexteTraitement& c) {
  c.constats.retire_recepteurs();
  c.detail.reset();
  if (c.fic_log) c.fic_log->ferme();
  c.fic_log.reset();
  c.fic_entree.reset();
  for (auto* flux : {&c.fic_rapss, &c.fic_diff, &c.fic_err_bloq, &c.fic_err_non_bloq,
                     &c.fic_num_sej, &c.fic_detail}) {
    if (*flux) (*flux)->ferme();
    flux->reset();
  }
  c.fic_codegeog.reset();
}

void ecrit_log(ContexteTraitement& c, std::string_view message, const std::string& chemin) {
  if (!c.fic_log) return;
  c.fic_log->ecrit(message);
  c.fic_log->ecrit(chemin);
  c.fic_log->ecrit("\n");
}

// An output of a run that writes no file: its text goes to the observer.
class SortieVersTrace final : public FluxTexteSortie {
 public:
  SortieVersTrace(TraceLot* trace, FichierSortie fichier) : trace_(trace), fichier_(fichier) {}
  void ecrit(std::string_view texte) override {
    if (trace_ != nullptr) trace_->ecriture(fichier_, texte);
  }
  void vide() override {}
  bool ferme() override { return true; }
  bool en_echec() const override { return false; }

 private:
  TraceLot* trace_;
  FichierSortie fichier_;
};

// Opens an output file of the run. An output that names the input file
// itself would truncate it before it is read: it fails like a file that
// cannot be created.
std::unique_ptr<FluxTexteSortie> ouvre_sortie(const ContexteTraitement& c,
                                              const std::string& chemin, FichierSortie fichier) {
  if (c.sans_fichiers) return std::make_unique<SortieVersTrace>(c.trace, fichier);
  if (meme_fichier(chemin, c.FicRAPSSent)) return nullptr;
  return ouvre_texte_ecriture(chemin);
}

void lit_parametres(ContexteTraitement& c, const char* fichier_ini) {
  struct Parametre {
    const char* cle;
    std::string ContexteTraitement::*membre;
  };
  static constexpr Parametre PARAMETRES[] = {
      {"FicRPSSorig", &ContexteTraitement::FicRPSSorig},
      {"FicRAPSSent", &ContexteTraitement::FicRAPSSent},
      {"FicRAPSSsor", &ContexteTraitement::FicRAPSSsor},
      {"FicDiff", &ContexteTraitement::FicDiff},
      {"FicLog", &ContexteTraitement::FicLog},
      {"RepTab", &ContexteTraitement::RepTab},
      {"FicErrBloq", &ContexteTraitement::FicErrBloq},
      {"FicErrNonBloq", &ContexteTraitement::FicErrNonBloq},
      {"FicNumSejNumSeq", &ContexteTraitement::FicNumSejNumSeq},
      {"FicDetail", &ContexteTraitement::FicDetail},
  };
  for (const Parametre& p : PARAMETRES) c.*p.membre = lit_profil(fichier_ini, SECTION_INI, p.cle);
}

// The detail file, when FicDetail is set, opened after every other file of
// the run: it may name none of them, nor the INI file or a table, since
// opening it would truncate that file.
int ouvre_detail(ContexteTraitement& c, const char* fichier_ini) {
  if (c.FicDetail.empty()) return RESULTAT_OK;
  bool conflit = meme_fichier(c.FicDetail, fichier_ini);
  for (const std::string* autre : {&c.FicRAPSSent, &c.FicRAPSSsor, &c.FicDiff, &c.FicLog,
                                   &c.FicErrBloq, &c.FicErrNonBloq, &c.FicNumSejNumSeq}) {
    conflit = conflit || meme_fichier(c.FicDetail, *autre);
  }
  for (std::string_view table :
       {NOM_TRANSSTD, NOM_HADGHPEC, NOM_TRANSINT, NOM_REFFGHAD, NOM_DIAGCTRL, NOM_CODEGEOG}) {
    conflit = conflit || meme_fichier(c.FicDetail, c.RepTab + std::string(table));
  }
  if (c.sans_fichiers) {
    c.fic_detail = std::make_unique<SortieVersTrace>(c.trace, FichierSortie::detail);
    return RESULTAT_OK;
  }
  if (!conflit) c.fic_detail = ouvre_texte_ecriture(c.FicDetail);
  if (!c.fic_detail) {
    ecrit_log(c, MESSAGE_DETAIL, c.FicDetail);
    return RESULTAT_DETAIL;
  }
  return RESULTAT_OK;
}

// Opens the seven run files in order, then the detail file when it is asked
// for; the result of the first failure, or 0.
int ouvre_fichiers(ContexteTraitement& c, const char* fichier_ini) {
  c.fic_log = ouvre_sortie(c, c.FicLog, FichierSortie::journal);
  if (!c.fic_log) return RESULTAT_LOG;

  c.fic_entree = ouvre_texte_lecture(c.FicRAPSSent);
  if (!c.fic_entree) {
    ecrit_log(c, MESSAGE_ENTREE, c.FicRAPSSent);
    return RESULTAT_ENTREE;
  }
  struct Sortie {
    std::unique_ptr<FluxTexteSortie> ContexteTraitement::*flux;
    std::string ContexteTraitement::*chemin;
    std::string_view message;
    int resultat;
    FichierSortie fichier;
  };
  static constexpr Sortie SORTIES[] = {
      {&ContexteTraitement::fic_rapss, &ContexteTraitement::FicRAPSSsor, MESSAGE_RAPSS,
       RESULTAT_RAPSS, FichierSortie::rapss},
      {&ContexteTraitement::fic_diff, &ContexteTraitement::FicDiff, MESSAGE_DIFF, RESULTAT_DIFF,
       FichierSortie::differences},
      {&ContexteTraitement::fic_err_bloq, &ContexteTraitement::FicErrBloq, MESSAGE_ERR_BLOQ,
       RESULTAT_ERR_BLOQ, FichierSortie::erreurs_bloquantes},
      {&ContexteTraitement::fic_err_non_bloq, &ContexteTraitement::FicErrNonBloq,
       MESSAGE_ERR_NON_BLOQ, RESULTAT_ERR_NON_BLOQ, FichierSortie::erreurs_non_bloquantes},
      {&ContexteTraitement::fic_num_sej, &ContexteTraitement::FicNumSejNumSeq, MESSAGE_NUM_SEJ,
       RESULTAT_NUM_SEJ, FichierSortie::correspondance},
  };
  for (const Sortie& s : SORTIES) {
    c.*s.flux = ouvre_sortie(c, c.*s.chemin, s.fichier);
    if (!(c.*s.flux)) {
      ecrit_log(c, s.message, c.*s.chemin);
      return s.resultat;
    }
  }
  return ouvre_detail(c, fichier_ini);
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
  c.entree.enreg = nullptr;
  c.entree.repertoire_tables = c.RepTab;
}

// The result of the run once its files are written: 0, or the code of the
// first run file that could not be read or written in full, with a log line
// for each such file while the log itself can still be written.
int verifie_fichiers(ContexteTraitement& c, bool erreur_lecture) {
  struct Controle {
    FluxTexteSortie* flux;
    const std::string* chemin;
    int resultat;
  };
  const Controle sorties[] = {
      {c.fic_rapss.get(), &c.FicRAPSSsor, RESULTAT_RAPSS},
      {c.fic_diff.get(), &c.FicDiff, RESULTAT_DIFF},
      {c.fic_err_bloq.get(), &c.FicErrBloq, RESULTAT_ERR_BLOQ},
      {c.fic_err_non_bloq.get(), &c.FicErrNonBloq, RESULTAT_ERR_NON_BLOQ},
      {c.fic_num_sej.get(), &c.FicNumSejNumSeq, RESULTAT_NUM_SEJ},
      {c.fic_detail.get(), &c.FicDetail, RESULTAT_DETAIL},
  };
  int resultat = RESULTAT_OK;
  if (erreur_lecture) {
    resultat = RESULTAT_ENTREE;
    ecrit_log(c, MESSAGE_LECTURE, c.FicRAPSSent);
  }
  for (const Controle& s : sorties) {
    if (s.flux == nullptr) continue;
    s.flux->vide();
    if (!s.flux->en_echec()) continue;
    if (resultat == RESULTAT_OK) resultat = s.resultat;
    ecrit_log(c, MESSAGE_ECRITURE, *s.chemin);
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

int lance_traitement(EtatBibliotheque& etat, const char* fichier_ini,
                     const char* date_debut_periode, const char* date_fin_periode,
                     const ModeTraitement& mode) {
  ContexteTraitement& c = etat.contexte;
  // Streams left by an earlier run are never closed twice: they are absent.
  ferme_flux(c);
  c.trace = mode.trace;
  c.sans_fichiers = mode.sans_fichiers;

  if (fichier_ini == nullptr) return RESULTAT_INI;
  if (!ouvre_texte_lecture(fichier_ini)) return RESULTAT_INI;

  lit_parametres(c, fichier_ini);
  c.RepTab = normalise_repertoire(c.RepTab, separateur_repertoire());
  c.date_debut_periode = borne_periode(date_debut_periode);
  c.date_fin_periode = borne_periode(date_fin_periode);

  const int ouverture = ouvre_fichiers(c, fichier_ini);
  if (ouverture != RESULTAT_OK) {
    ferme_flux(c);
    return ouverture;
  }
  c.fic_codegeog = ouvre_codegeog(c.RepTab);
  remet_a_zero(c);
  if (c.fic_detail) {
    c.detail = std::make_unique<FichierDetail>(*c.fic_detail);
    c.constats.ajoute_recepteur(c.detail.get());
  }
  c.constats.debut_traitement(
      {c.RepTab, c.date_debut_periode, c.date_fin_periode, c.fic_codegeog != nullptr});

  boucle_enregistrements(etat);
  rapport_execution(etat);

  c.constats.retire_recepteurs();
  c.detail.reset();
  const int resultat = verifie_fichiers(c, c.fic_entree->erreur_lecture());
  ferme_tables(etat.groupage.tables);
  // The files close in the order of the run. A file whose closing fails has
  // lost its last bytes; the log is closed first, so only the code says so.
  int echec_fermeture = c.fic_log->ferme() ? RESULTAT_OK : RESULTAT_LOG;
  c.fic_log.reset();
  c.fic_entree.reset();
  const std::pair<std::unique_ptr<FluxTexteSortie>*, int> sorties[] = {
      {&c.fic_rapss, RESULTAT_RAPSS},       {&c.fic_diff, RESULTAT_DIFF},
      {&c.fic_err_bloq, RESULTAT_ERR_BLOQ}, {&c.fic_err_non_bloq, RESULTAT_ERR_NON_BLOQ},
      {&c.fic_num_sej, RESULTAT_NUM_SEJ},   {&c.fic_detail, RESULTAT_DETAIL},
  };
  for (const auto& [flux, code] : sorties) {
    if (!*flux) continue;
    if (!(*flux)->ferme() && echec_fermeture == RESULTAT_OK) echec_fermeture = code;
    flux->reset();
  }
  c.fic_codegeog.reset();
  return resultat != RESULTAT_OK ? resultat : echec_fermeture;
}

}  // namespace korvane

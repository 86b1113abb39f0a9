/*
 * Groups one record: it refuses unknown kinds, copies the record, opens whatever tables are still
 * closed, runs the controls, looks up the GHPC, then turns the collected errors into a return
 * code. Controls and GHPC lookup add to the same error lists in the run-wide state, so the return
 * code can be chosen only after both. A blocking code replaces the GHPC and zones with a fixed
 * blocked result; otherwise the zones are computed. Tables stay open from one record to the next,
 * and a failed opening closes them all.
 */
#include "groupage/groupage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include "groupage/ghpc.h"
#include "groupage/zones.h"
#include "plateforme/plateforme.h"
#include "rpss/controles.h"
#include "rpss/diagnostic.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

// Both the "no code" answer of plus_petit_code and the excluded upper bound of its non-blocking
// search, so 9999 itself can never be chosen as a code.
constexpr int AUCUN_CODE = 9999;
constexpr std::array<char, 3> CODE_RETOUR_NUL = {'0', '0', '0'};

// The controls read the reference tables of the run through this.
class ReferentielTables final : public ReferentielControle {
 public:
  ReferentielTables(TablesGroupage& tables, ListesErreurs& listes, TraceGroupage* trace)
      : tables_(tables), listes_(listes), trace_(trace) {}
  int transcode(int table, const char* champ) override {
    return korvane::transcode(tables_, table, champ, trace_);
  }
  int diagnostic_connu(const char* diagnostic) override {
    // Without the table the answer is 0; during a grouping the table is already open, as the
    // openings come before the controls.
    const int connu = tables_.diagctrl
                          ? korvane::diagnostic_connu(tables_.diagctrl->lecture(),
                                                      tables_.debut_diagctrl, diagnostic, listes_)
                          : 0;
    if (trace_ != nullptr) trace_->diagnostic(std::string_view(diagnostic, 8), connu);
    return connu;
  }

 private:
  TablesGroupage& tables_;
  ListesErreurs& listes_;
  TraceGroupage* trace_;
};

constexpr std::size_t LARGEUR_GHPC = 4;
constexpr std::size_t LARGEUR_CODE_RETOUR = 3;
// The GHPC needs one place more than its digits for its zero byte; the return code has no
// terminator, so three places are enough.
static_assert(std::tuple_size_v<decltype(ResultatGroupage::ghpc)> > LARGEUR_GHPC &&
              std::tuple_size_v<decltype(ResultatGroupage::code_retour)> >= LARGEUR_CODE_RETOUR);

// The openings of the five tables, in the order of the grouping.
// (their names: NOMS_TABLES_GROUPAGE, by the same rank).
struct Ouverture {
  std::unique_ptr<FichierTable> TablesGroupage::*fichier;
  int (*ouvre)(TablesGroupage&, std::string_view, RaisonEchecTable*);
};
// A rank indexes this list, the RANG_ constants and NOMS_TABLES_GROUPAGE alike; reordering one
// alone would report a failure under another table's name.
constexpr std::array<Ouverture, NB_TABLES_GROUPAGE> OUVERTURES = {{
    {&TablesGroupage::transstd, ouvre_transstd},
    {&TablesGroupage::hadghpec, ouvre_hadghpec},
    {&TablesGroupage::transint, ouvre_transint},
    {&TablesGroupage::reffghad, ouvre_reffghad},
    {&TablesGroupage::diagctrl, ouvre_diagctrl},
}};

// Opens table `rang` of the directory; its failure, if any.
std::optional<EchecTable> ouvre_une_table(TablesGroupage& t, const EntreeGroupage& entree,
                                          std::size_t rang) {
  const Ouverture& o = OUVERTURES[rang];
  // Preset for the case where no opening is tried; an opening that fails overwrites it with its
  // own reason.
  RaisonEchecTable raison = RaisonEchecTable::repertoire_coupe;
  const int code = entree.repertoire_tables_coupe ? ECHEC_OUVERTURE_TABLE
                                                  : o.ouvre(t, entree.repertoire_tables, &raison);
  if (code == OUVERTURE_REUSSIE) return std::nullopt;
  // The name is appended directly, hence the need for a directory that ends with its separator.
  return EchecTable{rang,
                    chemin_absolu(std::string(entree.repertoire_tables) +
                                  std::string(NOMS_TABLES_GROUPAGE[rang])),
                    raison};
}

// Opens, in order, each table that is absent. The first failure is recorded
// as fatal error 9, with the table and the reason in `etat.echec_table`, and
// closes every table.
bool ouvre_tables_absentes(EtatGroupage& etat, const EntreeGroupage& entree,
                           ResultatGroupage* resultat) {
  TablesGroupage& t = etat.tables;
  // After the first record every table is open.
  if (t.transstd && t.hadghpec && t.transint && t.reffghad && t.diagctrl) return true;
  for (std::size_t rang = 0; rang < OUVERTURES.size(); ++rang) {
    if (t.*OUVERTURES[rang].fichier) continue;
    std::optional<EchecTable> echec = ouvre_une_table(t, entree, rang);
    if (!echec) {
      // Copied only by the call that opens the table; later records rely on the result keeping it.
      if (rang == RANG_HADGHPEC) resultat->version_classification = t.version_classification;
      continue;
    }
    etat.echec_table = std::move(echec);
    ajoute_erreur(etat.erreurs, ERREUR_FATALE, ECHEC_OUVERTURE_TABLE);
    // A table with a short header or a bad descriptor is still held open. Left so, it would pass
    // for usable at the next record; once closed, the next record tries every opening again.
    ferme_tables(t);
    return false;
  }
  return true;
}

// Smallest code of the list within [bas, haut) (bas above 0), or 9999. The
// entries past the codes added are 0 and never count.
int plus_petit_code(const ListesErreurs& listes, int bas, int haut) {
  // With 516, 26 and 25 in the list, [1, 500) gives 25 and [500, 9999) gives 516.
  int plus_petit = AUCUN_CODE;
  const auto nb = static_cast<std::size_t>(
      std::clamp<std::int32_t>(listes.nb_erreurs_controle, 0, NB_MAX_ERREURS_CONTROLE));
  for (std::size_t i = 0; i < nb; ++i) {
    const std::int32_t code = listes.erreurs_controle[i];
    if (code >= bas && code < haut && code < plus_petit) plus_petit = code;
  }
  return plus_petit;
}

}  // namespace

std::vector<EchecTable> examine_tables(std::string_view repertoire, bool repertoire_coupe) {
  std::vector<EchecTable> echecs;
  // Tables of its own, so those of a run are untouched. Unlike a grouping, the loop goes on after
  // a failure in order to report every bad table.
  TablesGroupage tables;
  const EntreeGroupage entree{nullptr, repertoire, repertoire_coupe};
  for (std::size_t rang = 0; rang < OUVERTURES.size(); ++rang) {
    if (std::optional<EchecTable> echec = ouvre_une_table(tables, entree, rang)) {
      echecs.push_back(std::move(*echec));
    }
  }
  ferme_tables(tables);
  return echecs;
}

// Asking for code 0 gives false, since the end-of-list test comes first.
bool erreur_presente(const ResultatGroupage& resultat, int code) {
  for (std::int32_t e : resultat.erreurs_controle) {
    if (e == 0) return false;
    if (e == code) return true;
  }
  return false;
}

int groupe_rpss(EtatGroupage& etat, EntreeGroupage entree, ResultatGroupage* resultat,
                TraceGroupage* trace) {
  // Cleared before any refusal, so that a refused record doesn't show the errors of the one
  // before.
  raz_erreurs(etat.erreurs);
  etat.echec_table.reset();
  const std::string_view format(entree.enreg, FORMAT_H02.size());
  const bool accepte = format == FORMAT_H02 || format == FORMAT_HA2;
  // The record is grouped from its copy in `enreg_courant`. A kind other
  // than H02 and HA2 is refused with the fatal code of memory refused, which
  // the copy meets only through the fault-injection seam.
  if (!accepte || echec_memoire_injecte()) {
    // Nothing has been written to the result yet: it still holds the previous record's values, and
    // only the -1 tells them apart.
    ajoute_erreur(etat.erreurs, ERREUR_FATALE, code_erreur::FATALE_MEMOIRE);
    return GROUPAGE_IMPOSSIBLE;
  }
  std::memcpy(etat.enreg_courant.data(), entree.enreg, LONGUEUR_ENREG_RPSS);
  etat.enreg_courant[LONGUEUR_ENREG_RPSS] = '\0';
  const char* const enreg = etat.enreg_courant.data();
  etat.dates = DatesRpss(enreg);

  if (!ouvre_tables_absentes(etat, entree, resultat)) {
    return GROUPAGE_IMPOSSIBLE;
  }
  resultat->code_retour = CODE_RETOUR_NUL;

  ReferentielTables referentiel(etat.tables, etat.erreurs, trace);
  controle_rpss(enreg, etat.dates, referentiel, etat.erreurs, trace);

  // The lookup may change the MPA and IK codes, and the zones receive them as changed: after error
  // 517, which doesn't block, the MPA code passed on is -1.
  int code_mpp = CODE_INCONNU, code_mpa = CODE_INCONNU, code_ik = CODE_INCONNU;
  const int ghpc =
      calcule_ghpc(etat.tables, enreg, &code_mpp, &code_mpa, &code_ik, etat.erreurs, trace);
  ecrit_nombre_fixe<LARGEUR_GHPC>(resultat->ghpc.data(), ghpc);
  resultat->ghpc[LARGEUR_GHPC] = '\0';

  // A blocking code wins over any other: with 516 and 25 both recorded, the record is blocked by
  // 25.
  const int bloquant = plus_petit_code(etat.erreurs, 1, PREMIER_CODE_NON_BLOQUANT);
  if (bloquant == AUCUN_CODE) {
    calcule_zones(etat.tables, etat.dates, &resultat->nb_zones, resultat->zones.data(), code_mpp,
                  code_mpa, code_ik, trace);
    resultat->erreurs_controle = etat.erreurs.erreurs_controle;
    resultat->erreurs_fatales = etat.erreurs.erreurs_fatales;
    const int non_bloquant = plus_petit_code(etat.erreurs, PREMIER_CODE_NON_BLOQUANT, AUCUN_CODE);
    if (trace != nullptr) trace->choix_code_retour(bloquant, non_bloquant);
    if (non_bloquant == AUCUN_CODE) return 0;
    ecrit_nombre_fixe<LARGEUR_CODE_RETOUR>(resultat->code_retour.data(), non_bloquant);
    return non_bloquant;
  }

  if (trace != nullptr) trace->choix_code_retour(bloquant, AUCUN_CODE);
  // Replaces the GHPC written above, even one that was found.
  ecrit_nombre_fixe<LARGEUR_GHPC>(resultat->ghpc.data(), GHPC_ABSENT);
  ecrit_nombre_fixe<LARGEUR_CODE_RETOUR>(resultat->code_retour.data(), bloquant);
  resultat->erreurs_controle = etat.erreurs.erreurs_controle;
  resultat->erreurs_fatales = etat.erreurs.erreurs_fatales;
  // Only the first zone is rewritten; the later ones may hold an earlier record's slices, so
  // readers must stop at nb_zones.
  resultat->nb_zones = 1;
  ZoneTarifaire& zone = resultat->zones[0];
  const VueRpss r(enreg);
  zone.zone = ZONE_BLOQUEE;
  std::memcpy(zone.date_debut.data(), r.date_debut_sous_sequence().data(), zone.date_debut.size());
  std::memcpy(zone.date_fin.data(), r.date_fin_sous_sequence().data(), zone.date_fin.size());
  zone.nb_jours = 0;
  return bloquant;
}

}  // namespace korvane

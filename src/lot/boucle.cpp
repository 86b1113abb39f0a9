#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "lot/lignes_boucle.h"
#include "lot/messages.h"
#include "lot/traitement.h"
#include "rapss/rapss.h"
#include "rpss/dates.h"
#include "rpss/erreurs.h"
#include "rpss/formats.h"
#include "rpss/libelles.h"

namespace korvane {
namespace {

constexpr std::size_t LONGUEUR_MIN_LIGNE = 3;

// Copies the characters of `ligne` in `champ` into a capture, stopping at a
// zero byte (the rest of the capture is then empty), while the capture still
// reads "000000000".
void capture_finess(std::array<char, LONGUEUR_FINESS + 1>& capture, const char* ligne,
                    Champ champ) {
  if (std::string_view(capture.data(), LONGUEUR_FINESS) != FINESS_NON_LU) return;
  capture.fill('\0');
  for (std::size_t i = 0; i < champ.longueur && ligne[champ.position + i] != '\0'; ++i) {
    capture[i] = ligne[champ.position + i];
  }
}

// A line of a few pieces, gathered on the stack when it fits (the lines of
// the loop always do) and written at once.
void ecrit_morceaux(FluxTexteSortie& fichier, std::initializer_list<std::string_view> morceaux) {
  constexpr std::size_t TAILLE_PILE = 256;
  std::size_t total = 0;
  for (const std::string_view m : morceaux) total += m.size();
  if (total > TAILLE_PILE) {
    std::string ligne;
    ligne.reserve(total);
    for (const std::string_view m : morceaux) ligne += m;
    fichier.ecrit(ligne);
    return;
  }
  std::array<char, TAILLE_PILE> ligne;
  std::size_t n = 0;
  for (const std::string_view m : morceaux) {
    std::memcpy(ligne.data() + n, m.data(), m.size());
    n += m.size();
  }
  fichier.ecrit(std::string_view(ligne.data(), n));
}

// What the fields of a line of the loop are written from.
struct SourcesLigne {
  const VueRpss& enreg;
  const ResultatGroupage* resultat;  // code_retour
  std::int64_t num_sequentiel;
};

// One field of a line of the loop, at its position in `ligne`. The table
// entry is a constant: its case and its widths fold away.
template <const auto& champs, std::size_t I>
[[gnu::always_inline]] inline void remplit_champ(char* ligne, const SourcesLigne& s) {
  constexpr const ChampLigne& c = champs[I];
  char* vers = ligne + c.champ.position;
  if constexpr (c.source == SourceLigne::enregistrement) {
    std::memcpy(vers, s.enreg.debut(c.depuis), c.champ.longueur);
  } else if constexpr (c.source == SourceLigne::code_retour) {
    static_assert(c.champ.longueur <= std::tuple_size_v<decltype(s.resultat->code_retour)>);
    std::memcpy(vers, s.resultat->code_retour.data(), c.champ.longueur);
  } else {
    static_assert(c.source == SourceLigne::num_sequentiel);
    ecrit_nombre_fixe<c.champ.longueur>(vers, s.num_sequentiel);
  }
}

// The separator after the field I, when a gap follows it.
template <const auto& champs, std::size_t I>
[[gnu::always_inline]] inline void separe(char* ligne, char separateur) {
  if constexpr (I + 1 < std::size(champs)) {
    if constexpr (champs[I].champ.fin() < champs[I + 1].champ.position) {
      ligne[champs[I].champ.fin()] = separateur;
    }
  }
}

// A line of the loop from its table, every field of a known width: each
// field at its position, `separateur` between two fields, then the line end.
template <const auto& champs, std::size_t... I>
[[gnu::always_inline]] inline void ecrit_ligne(FluxTexteSortie& fichier, const SourcesLigne& s,
                                               char separateur, std::index_sequence<I...>) {
  constexpr std::size_t FIN = longueur_partie(champs);
  std::array<char, FIN + 1> ligne;
  (remplit_champ<champs, I>(ligne.data(), s), ...);
  (separe<champs, I>(ligne.data(), separateur), ...);
  ligne[FIN] = '\n';
  fichier.ecrit(std::string_view(ligne.data(), ligne.size()));
}
template <const auto& champs>
[[gnu::always_inline]] inline void ecrit_ligne(FluxTexteSortie& fichier, const SourcesLigne& s,
                                               char separateur = '\0') {
  ecrit_ligne<champs>(fichier, s, separateur, std::make_index_sequence<std::size(champs)>{});
}

// The correspondence line of a number wider than its field: the same fields,
// each as wide as its text.
[[gnu::noinline]] void ecrit_correspondance_large(FluxTexteSortie& fichier, const VueRpss& r,
                                                  std::int64_t num_sequentiel) {
  std::string ligne;
  for (const ChampLigne& champ : CHAMPS_CORRESPONDANCE) {
    if (champ.source == SourceLigne::num_sequentiel) {
      ligne += texte_nombre_court(champ.champ.longueur, num_sequentiel).vue();
    } else {
      ligne += r.champ(champ.depuis);
    }
  }
  ligne += '\n';
  fichier.ecrit(ligne);
}

// What `ecrit_correspondance` writes, in place in the loop.
[[gnu::always_inline]] inline void ecrit_ligne_correspondance(FluxTexteSortie& fichier,
                                                              const VueRpss& r,
                                                              std::int64_t num_sequentiel) {
  if (num_sequentiel < 0 || num_sequentiel > NUM_SEQUENTIEL_MAX_EN_PLACE) [[unlikely]] {
    ecrit_correspondance_large(fichier, r, num_sequentiel);
    return;
  }
  ecrit_ligne<CHAMPS_CORRESPONDANCE>(fichier, {r, nullptr, num_sequentiel});
}

// True when the stay got its number now.
bool numerote_sejour(ContexteTraitement& c, const char* ligne) {
  const VueRpss r(ligne);
  const std::string_view num_sejour = r.num_sejour();
  if (!c.premier_sejour && num_sejour == std::string_view(c.num_sejour_precedent.data(),
                                                          c.num_sejour_precedent.size())) {
    return false;
  }
  c.premier_sejour = false;
  ++c.num_sequentiel;
  std::memcpy(c.num_sejour_precedent.data(), num_sejour.data(), c.num_sejour_precedent.size());
  ecrit_ligne_correspondance(*c.fic_num_sej, r, c.num_sequentiel);
  return true;
}

// The line naming a table that cannot be used, the first time in the run
// that this table fails.
void nomme_table(ContexteTraitement& c, const EchecTable& echec) {
  if (echec.rang >= c.tables_nommees.size() || c.tables_nommees[echec.rang]) return;
  c.tables_nommees[echec.rang] = true;
  std::string ligne(DEBUT_TABLE);
  ligne += texte_raison(echec.raison);
  ligne += MILIEU_TABLE;
  ligne += echec.chemin;
  ligne += '\n';
  c.fic_log->ecrit(ligne);
}

// Tells the listener that follows a line, if any, that the line is done, on
// every way out of the loop's body.
class FinDeLigne {
 public:
  explicit FinDeLigne(TraceLot* trace) : trace_(trace) {}
  ~FinDeLigne() {
    if (trace_ != nullptr) trace_->fin_ligne();
  }
  FinDeLigne(const FinDeLigne&) = delete;
  FinDeLigne& operator=(const FinDeLigne&) = delete;

 private:
  TraceLot* trace_;
};

}  // namespace

void ecrit_correspondance(FluxTexteSortie& fichier, const VueRpss& r, std::int64_t num_sequentiel) {
  ecrit_ligne_correspondance(fichier, r, num_sequentiel);
}

void ecrit_erreur(FluxTexteSortie& fichier, const VueRpss& r, const ResultatGroupage& resultat) {
  ecrit_ligne<CHAMPS_ERREUR>(fichier, {r, &resultat, 0}, SEPARATEUR_ERREUR);
}

void ecrit_ligne_journal(ContexteTraitement& contexte, std::int64_t numero,
                         std::string_view message) {
  std::array<char, std::numeric_limits<std::int64_t>::digits10 + 2> chiffres;
  const auto fin = std::to_chars(chiffres.data(), chiffres.data() + chiffres.size(), numero).ptr;
  ecrit_morceaux(
      *contexte.fic_log,
      {DEBUT_LIGNE_JOURNAL,
       std::string_view(chiffres.data(), static_cast<std::size_t>(fin - chiffres.data())),
       MILIEU_LIGNE_JOURNAL, message, FIN_LIGNE_JOURNAL});
}

void compte_type(ContexteTraitement& contexte, int code) {
  if (code == TYPE_NON_GROUPE) ++contexte.nb_h02;
  if (code == TYPE_GROUPE) ++contexte.nb_h12;
}

int type_enregistrement(ContexteTraitement& contexte, const char* ligne, std::size_t longueur) {
  std::memset(contexte.groupage_origine.data(), ' ', champ_groupage::entete.longueur);
  int code = TYPE_NON_RECONNU;
  const GenreLigne genre =
      genre_ligne(std::string_view(ligne, std::min(longueur, FORMAT_H02.size())));
  if (genre != GenreLigne::inconnu && longueur == longueur_attendue(genre, ligne, longueur)) {
    code = genre == GenreLigne::groupe ? TYPE_GROUPE : TYPE_NON_GROUPE;
  }
  if (code != TYPE_NON_RECONNU) compte_type(contexte, code);
  if (code == TYPE_GROUPE) {
    // At most 9 zones of 21 characters: the tail fits `groupage_origine`.
    assert(longueur - champ_groupage::DEBUT_DANS_LIGNE <= contexte.groupage_origine.size());
    std::memcpy(contexte.groupage_origine.data(), ligne + champ_groupage::DEBUT_DANS_LIGNE,
                longueur - champ_groupage::DEBUT_DANS_LIGNE);
  }
  return code;
}

namespace {

// One line of the input as the loop holds it: its number (1 for the first)
// and its text once the last character is dropped.
struct LigneLue {
  std::int64_t numero;
  const char* texte;
  std::size_t longueur;
};

// A line that the loop ignores: its log line, its findings (a record that the
// grouping refused has its fatal codes), the count, and the observer told.
void rejette_ligne(EtatBibliotheque& etat, const LigneLue& l, Rejet rejet, TraceLot* trace) {
  ContexteTraitement& c = etat.contexte;
  const std::string_view message = message_rejet(rejet);
  ecrit_ligne_journal(c, l.numero, message);
  if (rejet == Rejet::groupage) {
    const EtatGroupage& g = etat.groupage;
    c.constats.groupage_refuse(l.numero, l.texte, l.longueur, g.erreurs,
                               g.echec_table ? &*g.echec_table : nullptr);
  } else {
    c.constats.ligne_rejetee(l.numero, l.texte, l.longueur, rejet, c.fic_entree.get());
  }
  ++c.nb_ignores;
  if (trace != nullptr) trace->ligne_rejetee(message);
}

// A record that the grouping gave its return code `code`: the period applied,
// its error line, its findings, its RAPSS line and the comparison.
void ecrit_enregistrement(EtatBibliotheque& etat, ContexteRapss& sortie_rapss, const LigneLue& l,
                          int code, TraceLot* trace) {
  ContexteTraitement& c = etat.contexte;
  ResultatGroupage& resultat = etat.resultat;
  const VueRpss courant(etat.groupage.enreg_courant.data());
  const char* fin_ss = courant.date_fin_sous_sequence().data();
  const bool dans_periode = date_posterieure(fin_ss, c.date_debut_periode.data()) &&
                            date_posterieure(c.date_fin_periode.data(), fin_ss);
  if (trace != nullptr) trace->periode(dans_periode);
  // What the grouping gave a record outside the period before the period
  // replaced it, for the listeners only when there are some.
  GroupageAvantPeriode avant_periode;
  if (!dans_periode) {
    if (!c.observateurs.empty()) {
      GroupageAvantPeriode& avant = avant_periode;
      std::memcpy(avant.ghpc.data(), resultat.ghpc.data(), avant.ghpc.size());
      std::memcpy(avant.code_retour.data(), resultat.code_retour.data(), avant.code_retour.size());
    }
    std::memcpy(resultat.ghpc.data(), GHPC_HORS_PERIODE.data(), GHPC_HORS_PERIODE.size());
    std::memcpy(resultat.code_retour.data(), CODE_RETOUR_HORS_PERIODE.data(),
                CODE_RETOUR_HORS_PERIODE.size());
    ecrit_ligne_journal(c, l.numero, MESSAGE_HORS_PERIODE);
    ++c.nb_hors_periode;
    code = code_erreur::HORS_PERIODE;
  }
  if (trace != nullptr) trace->code_retour(code);

  if (code >= PREMIER_CODE_NON_BLOQUANT) {
    ecrit_erreur(*c.fic_err_non_bloq, courant, resultat);
    ++c.nb_err_non_bloquantes;
  } else if (code >= 1) {
    ecrit_erreur(*c.fic_err_bloq, courant, resultat);
    ++c.nb_err_bloquantes;
  }

  c.constats.enregistrement(l.numero, courant.texte(), etat.groupage.erreurs, dans_periode);

  const CompteursComparaison avant = c.comparaison;
  ecrit_rapss(sortie_rapss, l.texte, c.num_sequentiel, trace);
  c.constats.comparaison(l.numero, courant.texte(), avant, c.comparaison, c.groupage_origine.data(),
                         resultat);
  if (!c.observateurs.empty()) {
    const IssueComparaison issue = issue_des_compteurs(avant, c.comparaison);
    const EnregistrementTraite traite{
        l.numero,
        courant.texte(),
        &resultat,
        code,
        issue,
        issue == IssueComparaison::non_compare ? nullptr : c.groupage_origine.data(),
        dans_periode ? nullptr : &avant_periode};
    for (TraceLot* observateur : c.observateurs) observateur->enregistrement_traite(traite);
  }
}

// One line read: false when the loop ends after it.
bool traite_ligne(EtatBibliotheque& etat, ContexteRapss& sortie_rapss, const LigneLue& l,
                  TraceLot* trace) {
  ContexteTraitement& c = etat.contexte;
  if (l.longueur == 0) {
    rejette_ligne(etat, l, Rejet::longueur_nulle, trace);
    return true;
  }
  if (l.longueur < LONGUEUR_MIN_LIGNE) {
    rejette_ligne(etat, l, Rejet::trop_court, trace);
    return true;
  }
  capture_finess(c.finess_juridique_lu, l.texte, champ_rpss::finess_juridique);
  capture_finess(c.finess_etablissement_lu, l.texte, champ_rpss::finess_etablissement);

  const int type = type_enregistrement(c, l.texte, l.longueur);
  if (type == TYPE_NON_RECONNU) {
    rejette_ligne(etat, l, Rejet::format, trace);
    return true;
  }
  c.constats.finess(l.numero, l.texte, c.finess_juridique_lu.data(),
                    c.finess_etablissement_lu.data());
  const bool nouveau_sejour = numerote_sejour(c, l.texte);
  if (trace != nullptr) trace->enregistrement(type, c.num_sequentiel, nouveau_sejour);

  // Memory refused for the working copy, which only the fault-injection seam
  // can make happen (the copy is a buffer of the run), ends the loop.
  if (echec_memoire_injecte()) {
    rejette_ligne(etat, l, Rejet::allocation, trace);
    return false;
  }
  // The working copy, reused for every record: the record's first 229
  // characters (a recognised line has as many), taken as kind "H02" by the
  // grouping.
  assert(l.longueur >= c.enreg_a_grouper.size());
  std::memcpy(c.enreg_a_grouper.data(), l.texte, c.enreg_a_grouper.size());
  c.enreg_a_grouper[POSITION_VARIANTE_FORMAT] = FORMAT_H02[POSITION_VARIANTE_FORMAT];
  c.entree.enreg = c.enreg_a_grouper.data();

  const int code = groupe_rpss(etat.groupage, c.entree, &etat.resultat, trace);
  if (code < 0) {
    if (trace != nullptr) trace->groupage_impossible(etat.groupage.erreurs.erreurs_fatales[0]);
    if (etat.groupage.echec_table) nomme_table(c, *etat.groupage.echec_table);
    rejette_ligne(etat, l, Rejet::groupage, trace);
    return true;
  }
  ecrit_enregistrement(etat, sortie_rapss, l, code, trace);
  return true;
}

// The length of line `numero` held in `ligne` (`longueur` characters), once
// the run's replacement of it, if any, is put in its place.
std::size_t remplace_ligne(const ContexteTraitement& c, std::int64_t numero, char* ligne,
                           std::size_t longueur) {
  if (!c.remplacement || c.remplacement->numero != numero) return longueur;
  const std::size_t n = std::min(c.remplacement->texte.size(), TAILLE_LIGNE - 1);
  std::memcpy(ligne, c.remplacement->texte.data(), n);
  ligne[n] = '\0';
  return n;
}

// Tells every listener of the line read, and asks them in turn whether they
// follow it: the one that does, or null.
TraceLot* annonce_ligne(ContexteTraitement& c, std::int64_t numero, std::string_view ligne) {
  TraceLot* suivie = nullptr;
  for (TraceLot* observateur : c.observateurs) {
    observateur->ligne_lue(numero, *c.fic_entree);
    if (suivie == nullptr && observateur->suit_ligne(numero, ligne)) suivie = observateur;
  }
  return suivie;
}

}  // namespace

void boucle_enregistrements(EtatBibliotheque& etat) {
  ContexteTraitement& c = etat.contexte;
  char* ligne = c.ligne.data();

  ContexteRapss sortie_rapss{*c.fic_rapss,
                             *c.fic_diff,
                             c.fic_codegeog.get(),
                             etat.groupage.enreg_courant.data(),
                             etat.groupage.dates,
                             etat.resultat,
                             c.groupage_origine.data(),
                             c.comparaison,
                             c.nb_rapss_ecrits};

  // Lines are told to the listeners, and one replaced, only in a run that
  // has either: a run without them tests this once a line.
  const bool lignes_vues = !c.observateurs.empty() || c.remplacement.has_value();
  while (c.fic_entree->lit_ligne(ligne, TAILLE_LIGNE)) {
    const std::int64_t numero = ++c.nb_lus;
    std::size_t longueur = strnlen(ligne, TAILLE_LIGNE);
    if (longueur > 0) ligne[--longueur] = '\0';
    TraceLot* trace = nullptr;
    if (lignes_vues) {
      longueur = remplace_ligne(c, numero, ligne, longueur);
      trace = annonce_ligne(c, numero, {ligne, longueur});
    }
    const FinDeLigne fin_de_ligne(trace);
    if (!traite_ligne(etat, sortie_rapss, {numero, ligne, longueur}, trace)) break;
  }
}

}  // namespace korvane

/*
 * Examines a run in a context of its own, reports what would spoil it on standard error and turns
 * the findings into an exit code. refuse_avant_traitement leads: it puts the imposed outputs into
 * the context, has the run examined, then passes the bounds, tables and outputs found to the
 * signale_ functions. avertit_tables makes a second, wider check of the tables whose findings
 * never change the code. Text taken from messages goes through mots and paths through
 * chemin_affiche before ecrit prints them.
 */
#include "refus.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "lot/contexte.h"
#include "lot/examen.h"
#include "lot/messages.h"
#include "plateforme/chemins.h"
#include "plateforme/plateforme.h"
#include "texte_utf8.h"
#include "verification.h"

namespace korvane::commande {
namespace {

using outil_tables::Genre;
using outil_tables::TOUS_LES_GENRES;

// Beyond this many findings of the table check, the rest are counted.
constexpr std::size_t NB_MAX_AVERTISSEMENTS_TABLES = 10;

std::string mots(std::string_view cp1252) {
  return pour_terminal(en_utf8(cp1252));
}

std::string chemin_affiche(std::string_view octets) {
  return pour_terminal(chemin_en_utf8(octets));
}

// The line is written by its length in a single call, prefix and line end included.
void ecrit(const std::string& ligne) {
  const std::string texte = "genere_rapss : " + ligne + "\n";
  std::fwrite(texte.data(), 1, texte.size(), stderr);
}

// The bound as the command was given it.
std::string nom_borne(std::string_view champ) {
  return champ == "date_debut_periode" ? "DEBUT" : "FIN";
}

// A code other than borne_invalide is taken as a period with no day inside. Both bounds are
// excluded: 01012007 to 02012007 leaves nothing, 01012007 to 03012007 leaves 2 January.
void signale_periode(const Constat& constat, const DemandeTraitement& demande) {
  if (constat.libelle->code == static_cast<int>(ConstatExecution::borne_invalide)) {
    ecrit("la borne " + nom_borne(constat.champ) + " « " + mots(constat.valeur) +
          " » n'est pas une date valide : écrivez un jour qui existe en JJMMAAAA (01012007 pour "
          "le 1er janvier 2007).");
    return;
  }
  ecrit("la période du " + pour_terminal(demande.debut) + " au " + pour_terminal(demande.fin) +
        " ne laisse aucun jour strictement entre ses bornes : aucun RPSS n'en ferait partie ; "
        "donnez une borne DEBUT au moins deux jours avant la borne FIN.");
}

// A cut directory is looked for in the first entry only, so the examination has to put it there.
// It then replaces the lines for single tables, which would share that one cause.
void signale_tables(const std::vector<EchecTable>& tables) {
  if (!tables.empty() && tables.front().raison == RaisonEchecTable::repertoire_coupe) {
    ecrit("RepTab : " + mots(texte_raison(RaisonEchecTable::repertoire_coupe)) +
          " : aucune table ne serait trouvée et aucun RPSS groupé ; raccourcissez-le.");
    return;
  }
  for (const EchecTable& t : tables) {
    ecrit("table de groupage inutilisable (" + mots(texte_raison(t.raison)) +
          ") : " + chemin_affiche(t.chemin) +
          " ; aucun RPSS ne serait groupé : remplacez-la (korvane-tables verifie dit ce qui ne va "
          "pas).");
  }
}

// What to do about an output that cannot be opened.
std::string conseil(const EchecOuvertureFichier& e, const std::string& cle) {
  // The first three causes carry their own advice and return here; only a failure reported by the
  // system goes on to the second switch, where its reason decides.
  switch (e.cause) {
    case CauseEchecOuverture::parametre_vide:
      return "donnez-lui le chemin du fichier à écrire";
    case CauseEchecOuverture::peut_etre_coupe:
      return "raccourcissez-le";
    case CauseEchecOuverture::fichier_du_traitement:
      return "donnez à " + cle + " un autre nom";
    case CauseEchecOuverture::systeme:
      break;
  }
  switch (e.systeme.raison) {
    case RaisonOuverture::repertoire_absent:
      return "créez le répertoire ou corrigez " + cle;
    case RaisonOuverture::permission:
    case RaisonOuverture::lecture_seule:
      return "choisissez un emplacement où vous pouvez écrire";
    case RaisonOuverture::verrouille:
      return "attendez la fin de l'autre traitement, ou fermez le programme qui l'a ouvert";
    case RaisonOuverture::repertoire:
    case RaisonOuverture::pas_un_fichier:
    case RaisonOuverture::fifo_sans_lecteur:
      return "donnez à " + cle + " le nom d'un fichier";
    default:
      return "corrigez " + cle;
  }
}

void signale_sortie(const EchecOuvertureFichier& e, const DemandeTraitement& demande) {
  // An output that an option gives is named by the option.
  std::string cle = e.cle;
  // The user then reads the option he typed, in the message and in the advice alike; an output
  // without a matching option keeps its INI key.
  for (const SortieImposee& s : demande.imposees) {
    if (s.cle == e.cle) cle = s.option;
  }
  // An empty setting has no path to show, so the line opens with the INI file instead.
  const std::string ce_qui_manque =
      e.cause == CauseEchecOuverture::parametre_vide
          ? chemin_affiche(demande.fichier_ini) + " : "
          : chemin_affiche(e.chemin) + " (" + cle + ") ne pourrait pas être écrit : ";
  ecrit(ce_qui_manque + raison_pour_terminal(e) + " ; " + conseil(e, cle) + ".");
}

// The findings of the table check that the run survives, as warnings; the
// tables that the run refuses, and a missing codegeog.tab, which the run
// itself says, are left out.
void avertit_tables(const ExamenTraitement& examen) {
  // Indexed both by the rank of a grouping table and by Genre, so the two must number those tables
  // alike.
  std::array<bool, std::size(TOUS_LES_GENRES)> tus{};
  for (const EchecTable& t : examen.tables) {
    if (t.rang < NB_TABLES_GROUPAGE) tus[t.rang] = true;
  }
  // Assigned after the loop, so codegeog_absent alone decides whether this table is silenced.
  tus[static_cast<std::size_t>(Genre::codegeog)] = examen.codegeog_absent;
  const auto repertoire = chemin_fs(examen.repertoire_tables);
  const outil_tables::VerificationRepertoire verification =
      outil_tables::verifie_repertoire(repertoire);
  std::size_t montres = 0;
  std::size_t autres = 0;
  for (const outil_tables::Constat& c : verification.constats) {
    const auto genre = static_cast<std::size_t>(c.fichier);
    // Tested before the limit, so a silenced finding counts neither as shown nor as left over.
    // With 13 others, 10 are printed and the closing line announces 3.
    if (tus[genre]) continue;
    if (montres == NB_MAX_AVERTISSEMENTS_TABLES) {
      ++autres;
      continue;
    }
    ++montres;
    ecrit("attention : " +
          pour_terminal(outil_tables::texte_constat(verification.chemins[genre], c)));
  }
  if (autres > 0) {
    ecrit("attention : et " + std::to_string(autres) +
          (autres > 1 ? " autres constats" : " autre constat") +
          " sur les tables, que korvane-tables verifie " +
          chemin_affiche(octets_chemin(repertoire)) + " montre.");
  }
}

}  // namespace

// The two converters are handed over so that the words and the paths inside the reason are each
// decoded in their own way.
std::string raison_pour_terminal(const EchecOuvertureFichier& echec) {
  return raison_echec_ouverture(echec, mots, chemin_affiche);
}

int refuse_avant_traitement(const DemandeTraitement& demande) {
  // Opened only to see whether it can be read; the result is not kept.
  if (!ouvre_texte_lecture(demande.fichier_ini)) return 0;
  const auto contexte = std::make_unique<ContexteTraitement>();
  // Done before the examination, which then looks at the files the options name rather than those
  // of the INI file.
  for (const SortieImposee& s : demande.imposees) {
    contexte->reglages_imposes[std::string(s.cle)] = s.chemin;
  }
  const ExamenTraitement examen =
      examine_traitement(*contexte, demande.fichier_ini, demande.debut, demande.fin);
  // A tables directory that may have been cut names another directory.
  if (examen.tables.empty() || examen.tables.front().raison != RaisonEchecTable::repertoire_coupe) {
    avertit_tables(examen);
  }
  // Blocking findings come after the warnings, and all are told before the decision, so one
  // attempt shows everything to correct.
  for (const Constat& c : examen.periode) signale_periode(c, demande);
  signale_tables(examen.tables);
  for (const EchecOuvertureFichier& e : examen.sorties) signale_sortie(e, demande);
  // Warnings have no part in this: alone, they let the run go. A bad table together with an output
  // that cannot be opened gives 65, the output alone 73.
  const bool donnees = !examen.periode.empty() || !examen.tables.empty();
  if (!donnees && examen.sorties.empty()) return 0;
  ecrit("rien n'a été lancé ni écrit ; --force lance le traitement malgré tout.");
  return donnees ? SORTIE_DONNEES : SORTIE_CREATION;
}

}  // namespace korvane::commande

/*
 * Explains on the terminal what a run does with one line, or with the lines of one stay, of the
 * input file. explique reads the request, then lance runs the whole batch without output files
 * while an Explication object listens. Its hooks fill text sections and a Bilan as the line
 * advances, suit_ligne opening that state and fin_ligne printing it and clearing the rest. With
 * --avec, a second run takes the modified line in place of the original under another Explication,
 * and the two Bilan objects are compared. Texts in Windows-1252 are turned into UTF-8 before they
 * are printed.
 */
#include "explique.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lot/trace.h"
#include "lot/traitement.h"
#include "plateforme/cp1252.h"
#include "plateforme/plateforme.h"
#include "rapss/comparaison.h"
#include "rapss/rapss.h"
#include "rpss/enreg_rpss.h"
#include "rpss/libelles.h"
#include "texte_utf8.h"

namespace korvane::commande {
namespace {

constexpr int SORTIE_USAGE = 64;
// Given both when no line matches the request and when the line found is too short for a field
// named by --avec.
constexpr int SORTIE_LIGNE_ABSENTE = 65;
// Value by which choix_code_retour is told that there is no code of a kind, as opposed to a real
// code to be labelled.
constexpr int AUCUN_CODE = 9999;

constexpr const char* USAGE =
    "usage : genere_rapss --explique N [--court] [--avec CHAMP=VALEUR]...\n"
    "                     FICHIER_INI DEBUT FIN\n"
    "        genere_rapss --sejour NUMERO [--court] FICHIER_INI DEBUT FIN\n";
constexpr std::string_view OPTION_COURT = "--court";
constexpr std::string_view OPTION_AVEC = "--avec";
// Positional arguments after N or NUMERO: FICHIER_INI, DEBUT, FIN.
constexpr std::size_t NB_ARGUMENTS_POSITIONNELS = 3;
// Significant digits of the short form of a double: the decimal value that
// the computation stands for, without the last bits of its binary error.
constexpr int CHIFFRES_FORME_COURTE = 15;

// A value as it stands in its field, blanks kept, between French quotes; a
// control byte is shown by its code (\x1B), never sent to the terminal.
std::string cite(std::string_view texte) {
  return "« " + pour_terminal(en_utf8(texte)) + " »";
}

// A double written by `ecrit` (a form of std::to_chars), with a decimal comma.
template <typename Ecrit>
std::string texte_reel(Ecrit ecrit) {
  char tampon[64];
  // std::to_chars ignores the locale and writes no terminating NUL, so the string is built from
  // the two pointers. If the buffer were too small the result would be "?" instead of a partial
  // number.
  const auto [fin, erreur] = ecrit(tampon, tampon + sizeof tampon);
  std::string texte = erreur == std::errc() ? std::string(tampon, fin) : std::string("?");
  for (char& c : texte) {
    if (c == '.') c = ',';
  }
  return texte;
}

// A double as the arithmetic gave it: its short form (15 significant
// digits, "1,21"), then, where it differs, the shortest text that reads back
// as the same double, which is what the thresholds compare ("1,21
// (exactement 1,2100000000000002 en calcul flottant)").
std::string reel(double valeur) {
  const std::string court = texte_reel([valeur](char* debut, char* fin) {
    return std::to_chars(debut, fin, valeur, std::chars_format::general, CHIFFRES_FORME_COURTE);
  });
  const std::string exact =
      texte_reel([valeur](char* debut, char* fin) { return std::to_chars(debut, fin, valeur); });
  // The two forms are compared as text. For 0.1 + 0.2 the short form is "0,3" and the exact one
  // "0,30000000000000004", so both are printed; for 1.5 both are "1,5" and a single one is enough.
  if (court == exact) return exact;
  return court + " (exactement " + exact + " en calcul flottant)";
}

// `texte` (UTF-8) followed by blanks up to `largeur` characters.
std::string complete(std::string texte, std::size_t largeur) {
  std::size_t caracteres = 0;
  for (unsigned char c : texte) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. "é" is 0xC3 0xA9:
    // the first byte counts, the second does not, so an accented text is padded by what is seen
    // and not by its size in bytes.
    if ((c & 0xC0) != 0x80) ++caracteres;
  }
  if (caracteres < largeur) texte.append(largeur - caracteres, ' ');
  return texte;
}

std::string nombre(std::int64_t valeur) {
  return std::to_string(valeur);
}

// Pads on the left with zeros: 27 gives "027" and 0 gives "000". A text that already has three
// characters or more is left as it is.
std::string trois_chiffres(int code) {
  std::string texte = std::to_string(code);
  if (texte.size() < 3) texte.insert(0, 3 - texte.size(), '0');
  return texte;
}

// The French label of a code of the control list (or 27), for the terminal;
// empty when it has none.
std::string libelle_code(int code) {
  const Libelle* libelle = libelle_controle(code);
  return libelle != nullptr ? en_utf8(libelle->texte) : std::string();
}

// A code without a label is printed alone, with no dangling dash after it.
std::string code_et_libelle(int code) {
  std::string texte = "code " + trois_chiffres(code);
  const std::string libelle = libelle_code(code);
  if (!libelle.empty()) texte += " — " + libelle;
  return texte;
}

// The fields of the record, in their order, with what they hold.
struct ChampAffiche {
  std::string_view nom;
  Champ champ;
  std::string_view description;
};

// The order of this table is the order of printing in champs(). The number in the name of a das
// starts at 1 while das_numero starts at 0, so "das (1)" goes with das_numero(0).
constexpr ChampAffiche CHAMPS_RPSS[] = {
    {"format", champ_rpss::format, "type d'enregistrement"},
    {"finess_juridique", champ_rpss::finess_juridique, "FINESS de l'entité juridique"},
    {"finess_etablissement", champ_rpss::finess_etablissement, "FINESS de l'établissement"},
    {"non_lu_21", champ_rpss::non_lu_21, "non lu"},
    {"num_sejour", champ_rpss::num_sejour, "numéro de séjour"},
    {"date_naissance", champ_rpss::date_naissance, "date de naissance"},
    {"sexe", champ_rpss::sexe, "sexe"},
    {"code_postal", champ_rpss::code_postal, "code postal de résidence"},
    {"indicateur_1_2", champ_rpss::indicateur_1_2, "indicateur (1 ou 2)"},
    {"non_lu_76", champ_rpss::non_lu_76, "non lu"},
    {"date_entree", champ_rpss::date_entree, "date d'entrée"},
    {"mode_entree", champ_rpss::mode_entree, "mode d'entrée"},
    {"provenance", champ_rpss::provenance, "provenance"},
    {"date_sortie", champ_rpss::date_sortie, "date de sortie"},
    {"mode_sortie", champ_rpss::mode_sortie, "mode de sortie"},
    {"destination", champ_rpss::destination, "destination"},
    {"num_sequence", champ_rpss::num_sequence, "numéro de séquence"},
    {"date_debut_sequence", champ_rpss::date_debut_sequence, "premier jour de la séquence"},
    {"date_fin_sequence", champ_rpss::date_fin_sequence, "dernier jour de la séquence"},
    {"mpp", champ_rpss::mpp, "mode de prise en charge principal"},
    {"mpa", champ_rpss::mpa, "mode de prise en charge associé"},
    {"codes_complementaires", champ_rpss::codes_complementaires,
     "cinq modes de prise en charge complémentaires"},
    {"indice_karnofsky", champ_rpss::indice_karnofsky, "indice de Karnofsky"},
    {"dp", champ_rpss::dp, "diagnostic principal"},
    {"das (1)", champ_rpss::das_numero(0), "diagnostic associé 1"},
    {"das (2)", champ_rpss::das_numero(1), "diagnostic associé 2"},
    {"das (3)", champ_rpss::das_numero(2), "diagnostic associé 3"},
    {"das (4)", champ_rpss::das_numero(3), "diagnostic associé 4"},
    {"das (5)", champ_rpss::das_numero(4), "diagnostic associé 5"},
    {"das (6)", champ_rpss::das_numero(5), "diagnostic associé 6"},
    {"das (7)", champ_rpss::das_numero(6), "diagnostic associé 7"},
    {"dependances", champ_rpss::dependances, "six scores de dépendance"},
    {"num_sous_sequence", champ_rpss::num_sous_sequence, "numéro de sous-séquence"},
    {"date_debut_sous_sequence", champ_rpss::date_debut_sous_sequence,
     "premier jour de la sous-séquence"},
    {"date_fin_sous_sequence", champ_rpss::date_fin_sous_sequence,
     "dernier jour de la sous-séquence"},
};

// These positions are counted from the start of the carried grouping, not from the start of the
// line. They must be read through a view placed at DEBUT_DANS_LIGNE, as champs() does, and the
// positions printed beside them are relative too.
constexpr ChampAffiche CHAMPS_GROUPAGE[] = {
    {"version_classification", champ_groupage::version_classification,
     "version de la classification"},
    {"code_retour", champ_groupage::code_retour, "code retour"},
    {"ghpc", champ_groupage::ghpc, "GHPC"},
    {"nb_zones", champ_groupage::nb_zones, "nombre de zones"},
};

std::string_view nom_table(int table) {
  switch (table) {
    case 1:
      return "table 1 (MPP)";
    case 2:
      return "table 2 (MPA)";
    case 3:
      return "table 3 (indice de Karnofsky)";
    case 4:
      return "table 4 (modes complémentaires)";
    default:
      return "table inconnue";
  }
}

// The switch has no default, which lets a compiler warn when an enumerator is added without a name
// here. The final return serves a value outside the enumerators.
std::string_view nom_fichier(FichierSortie fichier) {
  switch (fichier) {
    case FichierSortie::journal:
      return "journal (FicLog)";
    case FichierSortie::rapss:
      return "RAPSS (FicRAPSSsor)";
    case FichierSortie::differences:
      return "différences de groupage (FicDiff)";
    case FichierSortie::erreurs_bloquantes:
      return "erreurs bloquantes (FicErrBloq)";
    case FichierSortie::erreurs_non_bloquantes:
      return "erreurs non bloquantes (FicErrNonBloq)";
    case FichierSortie::correspondance:
      return "correspondance des séjours (FicNumSejNumSeq)";
    case FichierSortie::detail:
      return "détail (FicDetail)";
    case FichierSortie::rapport_html:
      return "page HTML (FicRapportHTML)";
    case FichierSortie::resume:
      return "résumé (FicResume)";
  }
  return "?";
}

// Three counter names are tested and whatever else arrives gets the last text, so a new counter
// needs its own test here.
std::string_view sens_compteur(std::string_view compteur) {
  if (compteur == "nb_groupage_identique") return "GHPC et zones identiques";
  if (compteur == "nb_ghpc_different") return "zones identiques, GHPC différent";
  if (compteur == "nb_zones_differentes") return "GHPC identique, zones différentes";
  return "GHPC et zones différents";
}

// A field given another value (--avec CHAMP=VALEUR): the value padded with
// blanks to the field's width.
struct ChampRemplace {
  ChampNomme champ;
  std::string valeur;
};

// What the user asked for.
struct Demande {
  bool par_sejour = false;
  std::int64_t ligne = 0;
  std::string sejour;  // 20 characters, blanks on the right
  bool court = false;  // the summary alone
  std::vector<ChampRemplace> avec;
  const char* fichier_ini = nullptr;
  const char* debut = nullptr;
  const char* fin = nullptr;
};

// What became of a line, for its summary and for the "what if": its
// findings (those of the detail file), and for a record grouped its return
// code, GHPC and zones.
struct Bilan {
  std::vector<Constat> constats;
  bool groupe = false;
  int code = 0;
  std::string ghpc;   // 4 characters
  std::string zones;  // in words, UTF-8
};

std::string texte_terminal(std::string_view cp1252) {
  return pour_terminal(en_utf8(cp1252));
}

// Findings without a label share the identifier "?", so codes_de and the comparison of two runs
// treat them as one code.
std::string identifiant(const Constat& c) {
  return c.libelle != nullptr ? identifiant_code(*c.libelle) : std::string("?");
}

std::string libelle_de(const Constat& c) {
  return c.libelle != nullptr ? en_utf8(c.libelle->texte) : std::string();
}

// One finding in one line, as the detail file gives it: code, nature,
// label, the field and its value, the hint.
std::string ligne_constat(const Constat& c) {
  std::string texte =
      identifiant(c) + " (" + en_utf8(texte_nature(c.nature)) + ") " + libelle_de(c);
  // The value is printed only along with the name of its field; a finding that names no field goes
  // straight from its label to its hint.
  if (!c.champ.empty()) {
    texte += " — " + texte_terminal(c.champ) + " : " + texte_terminal(c.valeur);
  }
  if (!c.explication.empty()) texte += " — " + texte_terminal(c.explication);
  return texte;
}

// What the run did with the line, in a few words.
std::string verdict(const Bilan& b) {
  if (!b.groupe) {
    // The first finding that rejects the line decides the wording: a refusal by the grouping is
    // told apart from a line that was not read as a RPSS. Findings of another nature are passed
    // over.
    for (const Constat& c : b.constats) {
      if (c.nature != NatureConstat::ligne_rejetee) continue;
      if (c.libelle != nullptr && c.libelle->code == static_cast<int>(Rejet::groupage)) {
        return "refusé par le groupage : pas de ligne RAPSS";
      }
      return "ligne ignorée : ce n'est pas un RPSS que le traitement lit";
    }
    return "ligne ignorée";
  }
  if (b.code == 0) return "groupé sans erreur";
  if (b.code == code_erreur::HORS_PERIODE) return "hors période : rien à corriger, GHPC 9999";
  if (b.code < PREMIER_CODE_NON_BLOQUANT) {
    return "bloqué par le code " + trois_chiffres(b.code) +
           " : GHPC 9999, zones tarifaires non calculées";
  }
  return "groupé, avec le code non bloquant " + trois_chiffres(b.code);
}

// Code 0 is written out here because it stands for the absence of an error and is not looked up
// among the labels.
std::string code_retour_de(const Bilan& b) {
  if (b.code == 0) return "000 (sans erreur)";
  const std::string libelle = libelle_code(b.code);
  return trois_chiffres(b.code) + (libelle.empty() ? "" : " — " + libelle);
}

// The summary of a line: what became of it, its return code, each finding
// in one line, the GHPC and the zones.
void imprime_resume(std::ostream& o, const Bilan& b) {
  o << "\nRésumé\n";
  o << "  Verdict : " << verdict(b) << "\n";
  if (b.groupe) o << "  Code retour : " << code_retour_de(b) << "\n";
  if (b.constats.empty()) {
    o << "  Constats : aucun\n";
  } else {
    o << "  Constats (ceux du fichier de détail) :\n";
    for (const Constat& c : b.constats) o << "    " << ligne_constat(c) << "\n";
  }
  if (b.groupe) {
    o << "  GHPC : " << b.ghpc << "\n";
    o << "  Zones : " << b.zones << "\n";
  }
}

// The codes of a line's findings, each once, in their order.
std::vector<const Constat*> codes_de(const Bilan& b) {
  std::vector<const Constat*> codes;
  for (const Constat& c : b.constats) {
    const bool deja = std::any_of(codes.begin(), codes.end(), [&](const Constat* autre) {
      return identifiant(*autre) == identifiant(c);
    });
    if (!deja) codes.push_back(&c);
  }
  return codes;
}

// What changes from `avant` to `apres`: the codes gone, new and remaining,
// the verdict, the return code, the GHPC and the zones.
void imprime_changements(std::ostream& o, const Bilan& avant, const Bilan& apres) {
  const std::vector<const Constat*> codes_avant = codes_de(avant);
  const std::vector<const Constat*> codes_apres = codes_de(apres);
  // Codes are matched by identifier and not by pointer, since the two lists point into two
  // different Bilan objects.
  auto parmi = [](const std::vector<const Constat*>& codes, const Constat& c) {
    return std::any_of(codes.begin(), codes.end(),
                       [&](const Constat* autre) { return identifiant(*autre) == identifiant(c); });
  };
  // Keeps the codes whose presence in the other list equals `present`. With A, B before and B, C
  // after: before against after with false gives A, gone; after against before with false gives C,
  // new; before against after with true gives B, remaining.
  auto liste = [&](std::string_view titre, const std::vector<const Constat*>& codes,
                   const std::vector<const Constat*>& autres, bool present) {
    std::string lignes;
    for (const Constat* c : codes) {
      if (parmi(autres, *c) == present)
        lignes += "    " + identifiant(*c) + " — " + libelle_de(*c) + "\n";
    }
    o << "  " << titre << (lignes.empty() ? " : aucun\n" : " :\n" + lignes);
  };
  o << "\nCe qui change\n";
  liste("Codes disparus", codes_avant, codes_apres, false);
  liste("Codes nouveaux", codes_apres, codes_avant, false);
  liste("Codes restants", codes_avant, codes_apres, true);
  // Equal texts are printed once with a note that nothing changed, others as old then new. The
  // comparison is made on the final wording, so the label of a code takes part in it.
  auto change = [&o](std::string_view quoi, const std::string& a, const std::string& b) {
    o << "  " << quoi << " : " << (a == b ? b + " (inchangé)" : a + " → " + b) << "\n";
  };
  change("Verdict", verdict(avant), verdict(apres));
  // Stands in for the values of a line not grouped. Going from ungrouped to grouped thus shows as
  // a change, and two ungrouped lines show as unchanged.
  const std::string sans = "aucun (pas de RPSS groupé)";
  change("Code retour", avant.groupe ? code_retour_de(avant) : sans,
         apres.groupe ? code_retour_de(apres) : sans);
  change("GHPC", avant.groupe ? avant.ghpc : sans, apres.groupe ? apres.ghpc : sans);
  change("Zones", avant.groupe ? avant.zones : sans, apres.groupe ? apres.zones : sans);
}

// How much of a line's explanation is printed.
enum class Impression {
  complete,  // the summary, then the detail
  resume,    // the summary alone (--court)
  aucune,    // nothing: the "what if" prints its own
};

// The observer: it follows the lines asked for, writes what each hook tells
// into the section of the explanation it belongs to, keeps the findings and
// the grouping of the line for its summary, and prints the explanation of a
// line when the line is done.
class Explication final : public TraceLot {
 public:
  // The request and the stream are kept by reference, so both must outlive the observer. The level
  // of printing is fixed for its whole life.
  Explication(const Demande& demande, std::ostream& sortie, Impression impression)
      : demande_(demande), sortie_(sortie), impression_(impression) {}

  int nb_lignes() const { return nb_lignes_; }
  // The last line followed, once done: its text (last character dropped)
  // and what became of it.
  const std::string& derniere_ligne() const { return derniere_ligne_; }
  const Bilan& dernier_bilan() const { return dernier_bilan_; }

  // Chooses the line and opens its state. A refused line leaves suivie_ false, which makes the
  // finding, grouping and file-writing hooks ignore it, and leaves the results of the last
  // followed line in place for derniere_ligne() and dernier_bilan().
  bool suit_ligne(std::int64_t numero, std::string_view ligne) override {
    suivie_ = demande_.par_sejour ? du_sejour(ligne) : numero == demande_.ligne;
    if (!suivie_) return false;
    ++nb_lignes_;
    numero_ = numero;
    // A copy is taken because the view received need not outlive the call, and because later hooks
    // read the line through c_str(), which needs a terminating NUL.
    ligne_.assign(ligne);
    s_ = Sections{};
    // Must come after the reset, which empties ecrit. One slot for each output file lets ecriture
    // index it directly by the enumerator.
    s_.ecrit.resize(nb_fichiers_sortie());
    bilan_ = Bilan{};
    return true;
  }

  // The findings of the line followed, as the detail file has them.
  ConstatsVoulus constats_voulus() const override { return ConstatsVoulus::tous; }
  // The line number is checked as well as suivie_, so that a finding about another line does not
  // end up in this summary.
  void constat(const Constat& constat) override {
    if (suivie_ && constat.numero_ligne == numero_) bilan_.constats.push_back(constat);
  }
  // Fills the half of the Bilan that exists for grouped records. It has to run before fin_ligne,
  // which copies the Bilan and clears suivie_; after that the call would be ignored. A null result
  // leaves the line marked as not grouped.
  void enregistrement_traite(const EnregistrementTraite& e) override {
    if (!suivie_ || e.numero_ligne != numero_ || e.resultat == nullptr) return;
    bilan_.groupe = true;
    bilan_.code = e.code;
    // The length is given explicitly, so the code is taken as four characters with no need for a
    // terminating NUL.
    bilan_.ghpc.assign(e.resultat->ghpc.data(), 4);
    bilan_.zones = texte_terminal(zones_calculees_en_mots(*e.resultat));
  }

  // What the line makes the run write, file by file, the files in the order
  // in which the line first writes to them.
  void ecriture(FichierSortie fichier, std::string_view texte) override {
    const auto i = static_cast<std::size_t>(fichier);
    if (!suivie_ || i >= s_.ecrit.size()) return;
    // An empty slot marks a file the line has not written to yet, so the test must precede the
    // append. If the run writes to the journal, the RAPSS, then the journal again, ordre holds
    // journal, RAPSS, and the journal slot holds both of its texts.
    if (s_.ecrit[i].empty()) s_.ordre.push_back(fichier);
    s_.ecrit[i] += texte;
  }

  void ligne_rejetee(std::string_view message) override {
    s_.issue += "  Ligne ignorée : " + en_utf8(message) + ".\n";
  }

  void enregistrement(int type, std::int64_t num_sequentiel, bool nouveau_sejour) override {
    // Must be stored before champs() is called at the end of this method, since champs() reads
    // type_ to know whether the line carries a grouping to display.
    type_ = type;
    s_.entete +=
        std::string("  Enregistrement ") +
        (type == TYPE_GROUPE ? "groupé (H12 ou HB2)" : "non groupé (H02 ou HA2)") +
        ", séjour de numéro séquentiel " + nombre(num_sequentiel) +
        (nouveau_sejour ? " (numéro donné sur cette ligne)" : " (comme la ligne d'avant)") + ".\n";
    champs();
  }

  // Goes to the section of the return code, because a fatal refusal takes the place of a return
  // code. The cause is spelled out for error 9; other numbers are printed bare.
  void groupage_impossible(int erreur_fatale) override {
    s_.code_retour += "  Le groupage refuse l'enregistrement (erreur fatale " +
                      nombre(erreur_fatale) +
                      (erreur_fatale == 9 ? " : une table de référence ne s'ouvre pas" : "") +
                      ") : pas de ligne RAPSS.\n";
  }

  // Controls.
  void controle(std::string_view nom, int code) override {
    s_.controles += "  " + std::string(nom) + " : " +
                    (code == 0 ? std::string("conforme") : code_et_libelle(code)) + "\n";
  }
  void controle_non_fait(std::string_view nom) override {
    s_.controles += "  " + std::string(nom) +
                    " : non fait (une date qu'il lit n'a pas passé son propre contrôle)\n";
  }
  void ordre_dates(std::string_view premiere, std::string_view seconde, int code,
                   bool fait) override {
    s_.controles += "  " + std::string(premiere) + " ≤ " + std::string(seconde) + " : ";
    // When the comparison was not made, `code` is not looked at: a 0 there would otherwise be
    // printed as a conforming order.
    if (!fait) {
      s_.controles += "non fait (une des deux dates n'a pas passé son propre contrôle)\n";
    } else {
      s_.controles += (code == 0 ? std::string("conforme") : code_et_libelle(code)) + "\n";
    }
  }
  void diagnostic(std::string_view diagnostic, int resultat) override {
    // Three outcomes share one integer: 1 is found, 0 is absent, and any other value means that
    // the search itself could not be done.
    s_.diagnostics += "  " + cite(diagnostic) + " : " +
                      (resultat == 1   ? "listé"
                       : resultat == 0 ? "absent de la table"
                                       : "non cherché (mémoire épuisée, erreur fatale 3)") +
                      "\n";
  }

  // Transcodings.
  void transcodage(int table, std::string_view champ, IssueTranscodage issue, std::int64_t cle,
                   int code) override {
    std::string& t = s_.transcodages;
    t += "  " + std::string(nom_table(table)) + ", champ " + cite(champ) + " : ";
    switch (issue) {
      case IssueTranscodage::trouve:
        t += "clé " + nombre(cle) + " → code " + nombre(code) + "\n";
        break;
      case IssueTranscodage::blanc:
        t += "vide, pas de code (-1)\n";
        break;
      case IssueTranscodage::non_numerique:
        t += "pas un nombre, pas de code (-1)\n";
        break;
      case IssueTranscodage::absent:
        t += "clé " + nombre(cle) + " absente de la table, pas de code (-1)\n";
        break;
    }
  }

  // GHPC.
  void codes_ghpc(int code_mpp, int code_mpa, int code_ik, bool cherche) override {
    // The codes searched are kept because resultat_ghpc gets the codes after the search, which may
    // have changed. This hook must therefore come before resultat_ghpc for the same record.
    code_ik_cherche_ = code_ik;
    code_mpp_ = code_mpp;
    code_mpa_ = code_mpa;
    s_.ghpc += "  Codes cherchés : MPP " + nombre(code_mpp) + ", MPA " + nombre(code_mpa) +
               ", IK " + nombre(code_ik) + ".\n";
    if (!cherche) {
      s_.ghpc += "  Un des trois codes vaut -1 : hadghpec.tab n'est pas lu, GHPC 9999.\n";
    }
  }
  // Rows pile up in the order of reading until resultat_ghpc prints them. fin_ligne empties the
  // list, otherwise the next followed line would show the rows of this one.
  void ligne_du_couple(int code_ik, int ghpc) override { couple_.push_back({code_ik, ghpc}); }
  // Tells the end of the search from its error number. The parameters code_mpa and code_ik are the
  // codes to be used afterwards, while code_mpa_ and code_ik_cherche_ are those that were
  // searched; mixing them up would hide the replacement that the text explains.
  void resultat_ghpc(int ghpc, int erreur, int code_mpa, int code_ik) override {
    std::string& t = s_.ghpc;
    const std::string couple = "MPP " + nombre(code_mpp_) + ", MPA " + nombre(code_mpa_);
    if (!couple_.empty()) {
      t += "  Enregistrements de hadghpec.tab pour le couple " + couple + " :";
      for (std::size_t i = 0; i < couple_.size(); ++i) {
        t += (i == 0 ? " IK " : ", IK ") + nombre(couple_[i].ik) + " (GHPC " +
             quatre_chiffres(couple_[i].ghpc) + ")";
      }
      t += ".\n";
    }
    // Four endings. 0 is an exact match. 517 means that the couple has no row, and the MPA code is
    // replaced. 524 means that the couple's IK codes are below the one searched: searching 5 among
    // 1 and 3, the text reports a lowering to 3. Any other error means that the IK is not listed
    // and is kept. The middle two print GHPC 9999 as fixed text, the last one prints the GHPC
    // received.
    if (erreur == 0) {
      t += "  Enregistrement trouvé : " + couple + ", IK " + nombre(code_ik) + " → GHPC " +
           quatre_chiffres(ghpc) + ".\n";
    } else if (erreur == 517) {
      t += "  Aucun enregistrement n'a le couple " + couple + " : " + code_et_libelle(erreur) +
           " ; le code MPA devient " + nombre(code_mpa) +
           " (coefficient MPA neutre pour les zones). GHPC 9999.\n";
    } else if (erreur == 524) {
      t += "  Tous les codes IK du couple sont inférieurs au code cherché " +
           nombre(code_ik_cherche_) + " : " + code_et_libelle(erreur) +
           " ; le code IK est abaissé à " + nombre(code_ik) +
           ", le plus haut du couple (ses coefficients servent aux zones). GHPC 9999.\n";
    } else {
      t += "  Le code IK " + nombre(code_ik_cherche_) +
           " n'est pas listé pour le couple : " + code_et_libelle(erreur) + " ; le code IK reste " +
           nombre(code_ik) + ". GHPC " + quatre_chiffres(ghpc) + ".\n";
    }
  }

  // A blocking code wins: its text is written and the method returns without mentioning a
  // non-blocking one. With 9999 for both the return code is 000; with 9999 and a real non-blocking
  // code, that code is printed.
  void choix_code_retour(int bloquant, int non_bloquant) override {
    std::string& t = s_.code_retour;
    if (bloquant != AUCUN_CODE) {
      t += "  Plus petit code bloquant : " + code_et_libelle(bloquant) +
           ".\n  L'enregistrement est bloqué : GHPC 9999, une zone 99 de 0 jour aux dates de "
           "la sous-séquence ; les zones tarifaires ne sont pas calculées.\n";
      return;
    }
    t += "  Aucun code bloquant ; ";
    if (non_bloquant == AUCUN_CODE) {
      t += "aucun code non bloquant : code retour 000.\n";
    } else {
      t += "plus petit code non bloquant : " + code_et_libelle(non_bloquant) + ".\n";
    }
  }

  // Tariff zones.
  void sous_sequence(std::int64_t j_debut, std::int64_t j_fin) override {
    // The view is made on the kept copy of the line, to quote the first day of the sequence from
    // which the day numbers are counted.
    const VueRpss r(ligne_.c_str());
    s_.zones += "  Sous-séquence : jours " + nombre(j_debut) + " à " + nombre(j_fin) +
                " de la séquence (jour 1 : date_debut_sequence " + cite(r.date_debut_sequence()) +
                ").\n";
  }
  // Held back and not printed at once, because its lines belong under the title of the slice,
  // which tranche writes. For a given slice this hook and seuil must be called before tranche.
  void produit(const ProduitTrace& p) override { produit_ = p; }
  void seuil(const SeuilTrace& s) override { seuil_ = s; }
  // Closes one slice: writes its interval and days, then the product and threshold received since
  // the previous slice, if there are any. The order of the text follows the computation, from the
  // days to the zone.
  void tranche(const TrancheTrace& t) override {
    std::string& z = s_.zones;
    ++nb_tranches_;
    z += "  Tranche " + nombre(nb_tranches_) + " :\n";
    // The upper bound of the interval is excluded, hence the minus one. With debut_intervalle 1
    // and fin_intervalle 5 the text gives days 1 to 4, stop day 5.
    z += "    intervalle de transint.tab : jours " + nombre(t.debut_intervalle) + " à " +
         nombre(t.fin_intervalle - 1) + " (jour d'arrêt " + nombre(t.fin_intervalle) +
         "), indice de pondération " + nombre(t.indice_ponderation) + "\n";
    // A slice of a single day is written with one date. The note about a capped number compares
    // the span of days with nb_jours: first day 1 and last day 10 make 10 days, so nb_jours 9 gets
    // the note and 10 does not.
    z += (t.premier == t.dernier ? "    jour " + nombre(t.premier) + ", le " + cite(t.date_debut)
                                 : "    jours " + nombre(t.premier) + " à " + nombre(t.dernier) +
                                       ", du " + cite(t.date_debut) + " au " + cite(t.date_fin)) +
         " : " + nombre(t.nb_jours) + (t.nb_jours > 1 ? " jours" : " jour") +
         (t.dernier - t.premier + 1 > t.nb_jours ? " (nombre plafonné, les dates ne le sont pas)"
                                                 : "") +
         "\n";
    if (produit_) {
      const ProduitTrace& p = *produit_;
      // A coefficient without a value is shown as unreadable; it is not replaced by 0, which would
      // look like a real coefficient.
      auto coefficient = [](const std::optional<double>& c) {
        return c ? reel(*c) : std::string("illisible");
      };
      z += "    coefficients de reffghad.tab : MPP (enregistrement " + nombre(p.code_mpp) + ") " +
           coefficient(p.c_mpp) + ", MPA " +
           (p.code_mpa == -1 ? "(code -1, neutre) "
                             : "(enregistrement " + nombre(p.code_mpa) + ") ") +
           coefficient(p.c_mpa) + ", IK (enregistrement " + nombre(p.code_ik) + ") " +
           coefficient(p.c_ik) + ", pondération (enregistrement " + nombre(p.indice_ponderation) +
           ") " + coefficient(p.c_pond) + "\n";
      // Without a product the text announces zone 0 on its own, as there is no y to compare with
      // thresholds.
      if (p.produit) {
        z += "    produit ((pondération × IK) × MPA) × MPP = " + reel(*p.produit) + "\n";
      } else {
        z += "    un coefficient est illisible : pas de produit, zone 0\n";
      }
    }
    if (seuil_) {
      const SeuilTrace& s = *seuil_;
      z += "    y = produit × 100 = " + reel(s.y) + "\n";
      // The pair of thresholds includes its lower bound and excludes the upper one: with 80 and
      // 100, a y of 80 belongs to it and a y of 100 does not. This is where the exact form given
      // by reel helps, as a y can lie a hair off a threshold.
      if (s.trouve) {
        z += "    seuils " + nombre(s.bas) + " ≤ y < " + nombre(s.haut) + " → zone " +
             deux_chiffres(s.zone) + "\n";
      } else {
        z += "    aucune paire de seuils ne contient y → zone 00\n";
      }
    }
    // Both are emptied here so that a following slice that receives neither product nor threshold
    // does not repeat those of this one.
    produit_.reset();
    seuil_.reset();
  }
  void tranches_limitees(int nb_max) override {
    s_.zones += "  Les intervalles donneraient plus de " + nombre(nb_max) +
                " tranches : les suivantes ne sont pas gardées.\n";
  }

  // The RAPSS line and the comparison.
  void code_geographique(std::string_view code_postal, std::string_view code_geo,
                         bool par_la_table) override {
    s_.rapss += "  code_geo : code_postal " + cite(code_postal) + " → " + cite(code_geo) +
                (par_la_table ? " (codegeog.tab)"
                              : " (sans codegeog.tab : deux premiers caractères et 999)") +
                "\n";
  }
  // Cuts the finished line into its parts by offset: the fixed fields, the carried zones up to
  // debut_groupage_calcule, the computed grouping, then the computed zones up to the end. The
  // number of carried zones is not needed, as it follows from the two bounds.
  void ligne_rapss(std::string_view ligne, std::size_t debut_groupage_calcule) override {
    std::string& t = s_.champs_rapss;
    // Fields are described relative to their block, so `debut` is added both for the cut and for
    // the position printed: a block at 200 and a field at 4 give position 204.
    // std::string_view::substr throws when the start lies beyond the end, so the line must reach
    // the start of each field shown.
    auto champ = [&](std::string_view nom, std::size_t debut, Champ c) {
      t += "  " + complete(std::string(nom), 30) +
           cite(ligne.substr(debut + c.position, c.longueur)) + " (position " +
           nombre(static_cast<std::int64_t>(debut + c.position)) + ")\n";
    };
    for (const ChampRapss& c : CHAMPS_RAPSS) champ(c.nom, 0, c.champ);
    // The carried zones that the line repeats, then the computed grouping and
    // its zones, laid out like the carried ones.
    auto zones = [&](std::string_view quoi, std::size_t debut, std::size_t fin) {
      int k = 0;
      // Only whole zones are shown. If a zone were 10 characters long, bounds 100 and 125 would
      // give zones at 100 and 110, and the last 5 characters would be left out.
      for (std::size_t p = debut; p + LONGUEUR_ZONE_RAPSS <= fin; p += LONGUEUR_ZONE_RAPSS) {
        ++k;
        for (const ChampRapss& c : CHAMPS_ZONE_RAPSS) {
          champ(std::string(quoi) + " " + nombre(k) + ", " + std::string(c.nom), p, c.champ);
        }
      }
    };
    zones("zone fournie", LONGUEUR_FIXE_RAPSS, debut_groupage_calcule);
    for (const ChampRapss& c : CHAMPS_QUEUE_RAPSS) champ(c.nom, debut_groupage_calcule, c.champ);
    zones("zone calculée", debut_groupage_calcule + LONGUEUR_QUEUE_RAPSS, ligne.size());
  }
  void sans_groupage_fourni() override {
    s_.comparaison += "  L'enregistrement ne porte pas de groupage : pas de comparaison.\n";
  }
  void comparaison(std::string_view champ, std::string_view fourni, std::string_view calcule,
                   bool identique) override {
    std::string nom(champ);
    // The counter advances on "zone" and is reused by "zone_nb_jours", so the number of a zone has
    // to be compared before its days. The second pair is then printed as "zone 2, numéro" and
    // "zone 2, nb_jours".
    if (champ == "zone") {
      ++zone_comparee_;
      nom = "zone " + nombre(zone_comparee_) + ", numéro";
    } else if (champ == "zone_nb_jours") {
      nom = "zone " + nombre(zone_comparee_) + ", nb_jours";
    }
    s_.comparaison += "  " + nom + " : fourni " + cite(fourni) + ", calculé " + cite(calcule) +
                      (identique ? " : identiques\n" : " : différents\n");
  }
  void issue_comparaison(std::string_view compteur, bool code_retour_different) override {
    s_.comparaison += "  Issue : " + std::string(sens_compteur(compteur)) + ", compté dans " +
                      std::string(compteur);
    // A different return code is mentioned in addition to the main counter, since it does not
    // replace the outcome on GHPC and zones.
    if (code_retour_different) s_.comparaison += " et dans nb_code_retour_different";
    s_.comparaison += compteur == "nb_groupage_identique"
                          ? " ; pas de ligne au fichier des différences.\n"
                          : " ; une ligne au fichier des différences.\n";
  }

  // The record loop.
  void periode(bool dans_periode) override {
    const VueRpss r(ligne_.c_str());
    s_.periode += "  date_fin_sous_sequence " + cite(r.date_fin_sous_sequence()) +
                  (dans_periode ? " : dans la période" : " : hors de la période") +
                  " (elle doit être strictement après " + demande_.debut +
                  " et strictement avant " + demande_.fin + ")";
    s_.periode += dans_periode ? ".\n"
                               : " ; code retour 027 et GHPC 9999, quels que soient ceux du "
                                 "groupage.\n";
  }
  // Shares its section with periode, because the final code of the record depends on the period as
  // well as on the grouping.
  void code_retour(int code) override {
    s_.periode += "  Code retour de l'enregistrement : " +
                  (code == 0 ? std::string("000 (sans erreur)") : code_et_libelle(code)) + ".\n";
  }

  // Ends the followed line. Printing comes first, while the sections are still full; then the text
  // and the Bilan are copied for use after the run. With several lines of a stay, each copy
  // overwrites the previous one. The counters, the couple rows and the held product and threshold
  // are cleared here, whereas ligne_, s_ and bilan_ are renewed by suit_ligne.
  void fin_ligne() override {
    if (impression_ != Impression::aucune) imprime();
    derniere_ligne_ = ligne_;
    dernier_bilan_ = bilan_;
    suivie_ = false;
    type_ = 0;
    nb_tranches_ = 0;
    zone_comparee_ = 0;
    couple_.clear();
    produit_.reset();
    seuil_.reset();
  }

 private:
  // One text for each part of the explanation. Hooks append in the order in which the batch calls
  // them, and imprime fixes the order in which the reader sees the parts.
  struct Sections {
    std::string entete, champs, controles, diagnostics, transcodages, ghpc, code_retour, zones,
        periode, rapss, champs_rapss, comparaison, issue;
    // Indexed by FichierSortie, one entry for each file of the outputs table.
    std::vector<std::string> ecrit;
    std::vector<FichierSortie> ordre;
  };
  struct LigneCouple {
    int ik;
    int ghpc;
  };

  // Pads a GHPC on the left to four digits, the width it has in the record: 12 gives "0012".
  static std::string quatre_chiffres(int n) {
    std::string t = std::to_string(n);
    if (t.size() < 4) t.insert(0, 4 - t.size(), '0');
    return t;
  }
  static std::string deux_chiffres(int n) {
    std::string t = std::to_string(n);
    if (t.size() < 2) t.insert(0, 2 - t.size(), '0');
    return t;
  }

  // The size is tested first, so a line that ends before the end of the field is simply not of the
  // stay. The comparison covers the full width, blanks included, which works because lit_arguments
  // pads the number asked for: "12" matches a field of "12" and 18 blanks, but not one that starts
  // with a blank.
  bool du_sejour(std::string_view ligne) const {
    return ligne.size() >= champ_rpss::num_sejour.fin() &&
           ligne.substr(champ_rpss::num_sejour.position, champ_rpss::num_sejour.longueur) ==
               demande_.sejour;
  }

  // The fields of the record, and those of the grouping it carries.
  void champs() {
    std::string& t = s_.champs;
    const VueRpss r(ligne_.c_str());
    for (const ChampAffiche& c : CHAMPS_RPSS) {
      t += "  " + ligne_champ(c, r.champ(c.champ));
    }
    // A record of the other type carries no grouping, so reading on past this point would describe
    // bytes that are not one.
    if (type_ != TYPE_GROUPE) return;
    t += "  Groupage fourni (groupage_fourni, à partir de la position " +
         nombre(champ_groupage::DEBUT_DANS_LIGNE) + ") :\n";
    // Points into ligne_, so ligne_ must not change while the view is in use. Positions in
    // champ_groupage and in its zones are counted from here.
    const char* tail = ligne_.c_str() + champ_groupage::DEBUT_DANS_LIGNE;
    const VueRpss g(tail);
    for (const ChampAffiche& c : CHAMPS_GROUPAGE) t += "    " + ligne_champ(c, g.champ(c.champ));
    // The number of zones is taken from one character of the line and converted by the library, so
    // the zones displayed follow its reading of that character. The index passed to dans_zone
    // starts at 0, the number printed at 1.
    const int n = nb_zones_fournies(tail[champ_groupage::nb_zones.position]);
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      t += "    zone " + nombre(i + 1) + " : zone " +
           cite(g.champ(champ_groupage::dans_zone(k, champ_groupage::zone))) + ", du " +
           cite(g.champ(champ_groupage::dans_zone(k, champ_groupage::zone_date_debut))) + " au " +
           cite(g.champ(champ_groupage::dans_zone(k, champ_groupage::zone_date_fin))) +
           ", nb_jours " +
           cite(g.champ(champ_groupage::dans_zone(k, champ_groupage::zone_nb_jours))) + "\n";
    }
  }

  static std::string ligne_champ(const ChampAffiche& c, std::string_view valeur) {
    return complete(std::string(c.nom), 26) + cite(valeur) + " (" + std::string(c.description) +
           ", position " + nombre(static_cast<std::int64_t>(c.champ.position)) + ", " +
           nombre(static_cast<std::int64_t>(c.champ.longueur)) +
           (c.champ.longueur > 1 ? " caractères)\n" : " caractère)\n");
  }

  // A section that received no text is skipped along with its title, so a rejected line does not
  // show a series of empty headings.
  static void section(std::ostream& o, std::string_view titre, const std::string& texte) {
    if (texte.empty()) return;
    o << "\n" << titre << "\n" << texte;
  }

  // The short form stops after the summary. In the full form the header and the rejection message
  // come first without a title, then the sections in the order of the processing, whatever the
  // order in which they were filled.
  void imprime() {
    std::ostream& o = sortie_;
    o << "\n=== Ligne " << numero_ << " du fichier d'entrée (" << ligne_.size()
      << (ligne_.size() > 1 ? " caractères" : " caractère") << " sans le dernier) ===\n";
    o << "  " << cite(ligne_) << "\n";
    imprime_resume(o, bilan_);
    if (impression_ == Impression::resume) return;
    o << "\nDétail\n";
    o << s_.entete << s_.issue;
    section(o, "Champs", s_.champs);
    section(o, "Contrôles", s_.controles);
    section(o, "Diagnostics cherchés dans diagctrl.tab", s_.diagnostics);
    section(o, "Transcodages (transstd.tab)", s_.transcodages);
    section(o, "Recherche du GHPC (hadghpec.tab)", s_.ghpc);
    section(o, "Code retour du groupage", s_.code_retour);
    section(o, "Zones tarifaires (transint.tab et reffghad.tab)", s_.zones);
    section(o, "Période", s_.periode);
    section(o, "Ligne RAPSS, champ par champ", s_.champs_rapss + s_.rapss);
    // The texts kept for each file are cut back into lines, each printed under the name of its
    // file. "a\nb\n" gives a and b: after the second break nothing remains and the loop ends.
    // "a\nb" gives the same, the last piece leaving through the npos test, without which fin + 1
    // would wrap around to 0 and the loop would not end.
    std::string lignes;
    for (const FichierSortie fichier : s_.ordre) {
      std::string_view texte = s_.ecrit[static_cast<std::size_t>(fichier)];
      while (!texte.empty()) {
        const std::size_t fin = texte.find('\n');
        const std::string_view une = texte.substr(0, fin);
        lignes += "  " + std::string(nom_fichier(fichier)) + " :\n    " + cite(une) + "\n";
        if (fin == std::string_view::npos) break;
        texte.remove_prefix(fin + 1);
      }
    }
    section(o, "Comparaison avec le groupage fourni", s_.comparaison);
    section(o, "Lignes que le traitement écrirait (aucun fichier n'est écrit)", lignes);
  }

  const Demande& demande_;
  std::ostream& sortie_;
  const Impression impression_;
  Bilan bilan_;
  // This pair survives the end of the line, for the "what if" that follows the first run; ligne_
  // and bilan_ are the working copies.
  std::string derniere_ligne_;
  Bilan dernier_bilan_;
  int nb_lignes_ = 0;
  bool suivie_ = false;
  std::int64_t numero_ = 0;
  std::string ligne_;
  int type_ = 0;
  Sections s_;
  // Written by codes_ghpc and read by resultat_ghpc. They are not cleared at the end of a line, as
  // codes_ghpc overwrites all three.
  int code_mpp_ = 0, code_mpa_ = 0, code_ik_cherche_ = 0;
  std::vector<LigneCouple> couple_;
  std::optional<ProduitTrace> produit_;
  std::optional<SeuilTrace> seuil_;
  int nb_tranches_ = 0;
  int zone_comparee_ = 0;
};

// The field named `nom` in the record layout, or null.
const ChampNomme* champ_nomme(std::string_view nom) {
  // The loop goes by reference so that the address returned is that of the table entry and not of
  // a local copy. The name must match exactly, case included.
  for (const ChampNomme& c : CHAMPS_NOMMES_RPSS) {
    if (c.nom == nom) return &c;
  }
  return nullptr;
}

std::string noms_des_champs() {
  std::string noms;
  for (const ChampNomme& c : CHAMPS_NOMMES_RPSS) {
    if (!noms.empty()) noms += ", ";
    noms += c.nom;
  }
  return noms;
}

// CHAMP=VALEUR of --avec, the value checked against the field and padded to
// its width; empty with `erreur` said when it cannot be.
std::optional<ChampRemplace> lit_avec(std::string_view texte, std::string& erreur) {
  // The first "=" separates, so the value may itself contain one. An empty name is refused, but an
  // empty value is accepted: "dp=" fills the field with blanks, which is the way to see what
  // happens without it.
  const std::size_t egal = texte.find('=');
  if (egal == std::string_view::npos || egal == 0) {
    erreur = "genere_rapss : --avec attend CHAMP=VALEUR, par exemple date_sortie=31012007.";
    return std::nullopt;
  }
  const std::string_view nom = texte.substr(0, egal);
  const std::string_view valeur = texte.substr(egal + 1);
  const ChampNomme* champ = champ_nomme(nom);
  if (champ == nullptr) {
    erreur = "genere_rapss : champ « " + pour_terminal(std::string(nom)) +
             " » inconnu ; les champs du RPSS sont : " + noms_des_champs() + ".";
    return std::nullopt;
  }
  // Bytes as the record holds them: printable ASCII is the same in
  // Windows-1252 and in the command line's encoding, whatever it is.
  for (const unsigned char c : valeur) {
    // Control bytes are refused too, which is why the messages that follow can quote the value
    // directly.
    if (c < 0x20 || c > 0x7E) {
      erreur = "genere_rapss : la valeur de " + std::string(nom) +
               " ne peut contenir que des caractères ASCII imprimables.";
      return std::nullopt;
    }
  }
  // A value that is too long is refused and not cut, since a shortened value would explain a line
  // the user did not ask for.
  if (valeur.size() > champ->champ.longueur) {
    erreur = "genere_rapss : la valeur « " + std::string(valeur) + " » compte " +
             nombre(static_cast<std::int64_t>(valeur.size())) + " caractères, le champ " +
             std::string(nom) + " n'en a que " +
             nombre(static_cast<std::int64_t>(champ->champ.longueur)) + ".";
    return std::nullopt;
  }
  ChampRemplace remplace{*champ, std::string(valeur)};
  // Shorter values are completed on the right: "ab" in a field of 5 becomes "ab" and three blanks.
  remplace.valeur.resize(champ->champ.longueur, ' ');
  return remplace;
}

// Needs argv[1] to be one of the two requests, which explique checks beforehand. On failure the
// result is empty and `erreur` holds the message, to which the caller adds the usage.
std::optional<Demande> lit_arguments(int argc, char** argv, std::string& erreur) {
  Demande d;
  d.par_sejour = std::strcmp(argv[1], "--sejour") == 0;
  const std::string nom_demande = d.par_sejour ? "NUMERO" : "N";
  if (argc < 3) {
    erreur = "genere_rapss : " + std::string(argv[1]) + " attend " + nom_demande +
             ", FICHIER_INI, DEBUT et FIN.";
    return std::nullopt;
  }
  std::vector<const char*> positionnels;
  // Starts after the number of the line or stay, so argv[2] is taken as that value whatever it
  // looks like. Options may stand before, between or after the three positional arguments.
  for (int i = 3; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == OPTION_COURT) {
      d.court = true;
    } else if (argument == OPTION_AVEC) {
      if (d.par_sejour) {
        erreur = "genere_rapss : --avec ne s'emploie qu'avec --explique N.";
        return std::nullopt;
      }
      if (i + 1 >= argc) {
        erreur = "genere_rapss : --avec attend CHAMP=VALEUR, par exemple date_sortie=31012007.";
        return std::nullopt;
      }
      // The increment consumes the argument that follows --avec, so the loop does not count it
      // among the positional ones. The bound was checked just above.
      std::optional<ChampRemplace> remplace = lit_avec(argv[++i], erreur);
      if (!remplace) return std::nullopt;
      // Two values for one field would make the result depend on their order, so the second is
      // refused.
      for (const ChampRemplace& autre : d.avec) {
        if (autre.champ.nom == remplace->champ.nom) {
          erreur = "genere_rapss : le champ " + std::string(autre.champ.nom) +
                   " est donné deux fois à --avec.";
          return std::nullopt;
        }
      }
      d.avec.push_back(std::move(*remplace));
    } else {
      positionnels.push_back(argv[i]);
    }
  }
  if (positionnels.size() != NB_ARGUMENTS_POSITIONNELS) {
    erreur = "genere_rapss : " + std::string(argv[1]) +
             " attend quatre arguments : " + nom_demande + ", FICHIER_INI, DEBUT et FIN.";
    return std::nullopt;
  }
  const std::string_view valeur = argv[2];
  if (d.par_sejour) {
    if (valeur.empty() || valeur.size() > champ_rpss::num_sejour.longueur) {
      erreur = "genere_rapss : le numéro de séjour « " + std::string(valeur) +
               " » doit compter de 1 à 20 caractères.";
      return std::nullopt;
    }
    d.sejour.assign(valeur);
    // Padded to the full width so that du_sejour can compare whole fields.
    d.sejour.resize(champ_rpss::num_sejour.longueur, ' ');
  } else {
    // std::from_chars may stop early, so the end reached is checked as well: "12a" stops at the
    // "a" and is refused. "0" and "-3" fail the test on 1, and a number too large for 64 bits
    // gives an error code.
    const auto [fin, ec] = std::from_chars(valeur.data(), valeur.data() + valeur.size(), d.ligne);
    if (ec != std::errc() || fin != valeur.data() + valeur.size() || d.ligne < 1) {
      erreur = "genere_rapss : le numéro de ligne « " + affichable(valeur) +
               " » doit être un entier positif (1 pour la première ligne).";
      return std::nullopt;
    }
  }
  d.fichier_ini = positionnels[0];
  d.debut = positionnels[1];
  d.fin = positionnels[2];
  // The value returned here is the complaint, so an empty optional means that both bounds are
  // accepted as far as their length goes.
  if (const auto longueur = erreur_longueur_bornes(d.debut, d.fin)) {
    erreur = "genere_rapss : " + *longueur;
    return std::nullopt;
  }
  return d;
}

// The text of line `ligne` with the fields of `avec` replaced; empty with
// `erreur` said when the line is too short to hold one of them.
std::optional<std::string> ligne_remplacee(const std::string& ligne, std::int64_t numero,
                                           const std::vector<ChampRemplace>& avec,
                                           std::string& erreur) {
  std::string texte = ligne;
  for (const ChampRemplace& r : avec) {
    // The line must contain the whole field. Nothing is appended to a short line, as that would
    // change its length and possibly the way the run reads it.
    if (texte.size() < r.champ.champ.fin()) {
      erreur = "genere_rapss : la ligne " + nombre(numero) + " compte " +
               nombre(static_cast<std::int64_t>(texte.size())) +
               (texte.size() > 1 ? " caractères" : " caractère") + " : le champ " +
               std::string(r.champ.nom) + " (position " +
               nombre(static_cast<std::int64_t>(r.champ.champ.position)) + ", " +
               nombre(static_cast<std::int64_t>(r.champ.champ.longueur)) +
               " caractères) n'y est pas.";
      return std::nullopt;
    }
    // The replacement has the length of what it replaces, so the positions of the other fields
    // hold and the order of the replacements does not matter.
    texte.replace(r.champ.champ.position, r.champ.champ.longueur, r.valeur);
  }
  return texte;
}

// Runs the batch of the request without writing any file, with `explication`
// listening and `remplacement`, if any, in place of its line.
int lance(const Demande& demande, Explication& explication,
          std::optional<LigneRemplacee> remplacement = std::nullopt) {
  // The library state of this run, made for it.
  const auto etat = std::make_unique<EtatBibliotheque>();
  ModeTraitement mode;
  // The address is only lent: the batch runs inside this function, and the caller's object is
  // still there when it returns.
  mode.observateurs = {&explication};
  mode.sans_fichiers = true;
  mode.remplacement = std::move(remplacement);
  return lance_traitement(*etat, demande.fichier_ini, demande.debut, demande.fin, mode);
}

// "date_sortie « 31012007 » (au lieu de « 20012007 »)" for each field replaced.
std::string champs_remplaces(const std::vector<ChampRemplace>& avec, const std::string& ligne) {
  std::string texte;
  for (const ChampRemplace& r : avec) {
    if (!texte.empty()) texte += ", ";
    // `ligne` must be the text before modification, to quote the old value. ligne_remplacee has
    // already checked that it holds these fields, so the cut stays inside it.
    texte += std::string(r.champ.nom) + " " + cite(r.valeur) + " (au lieu de " +
             cite(std::string_view(ligne).substr(r.champ.champ.position, r.champ.champ.longueur)) +
             ")";
  }
  return texte;
}

}  // namespace

// An empty result tells the caller that the arguments are not for this command. Otherwise the
// result is an exit code: 64 for a wrong request, 65 for a line or field that is not there, the
// batch's own code when a run fails, RESULTAT_OK at the end.
std::optional<int> explique(int argc, char** argv, MessageEchec message_echec) {
  if (argc < 2 ||
      (std::strcmp(argv[1], "--explique") != 0 && std::strcmp(argv[1], "--sejour") != 0)) {
    return std::nullopt;
  }
  std::string erreur;
  const std::optional<Demande> demande = lit_arguments(argc, argv, erreur);
  if (!demande) {
    std::cerr << erreur << "\n" << USAGE;
    return SORTIE_USAGE;
  }

  std::cout << "Explication "
            << (demande->par_sejour ? "des lignes du séjour « " + affichable(argv[2]) + " »"
                                    : "de la ligne " + nombre(demande->ligne))
            << " du fichier d'entrée de " << affichable(demande->fichier_ini) << ", période du "
            << affichable(demande->debut) << " au " << affichable(demande->fin)
            << ".\nLe traitement passe sur tout le fichier d'entrée sans écrire aucun de ses "
               "fichiers"
            << (demande->avec.empty() ? "" : ", puis une seconde fois avec la ligne modifiée")
            << ".\n";

  // The explanations are printed during the run itself, as each followed line ends, so part of the
  // output may already be on the terminal when an error is reported below.
  Explication explication(*demande, std::cout,
                          demande->court ? Impression::resume : Impression::complete);
  const int resultat = lance(*demande, explication);
  if (resultat != RESULTAT_OK) {
    std::cerr << "genere_rapss : " << message_echec(demande->fichier_ini, resultat) << "\n";
    return resultat;
  }
  // The batch succeeds even when no line was followed, so this is checked apart from its result.
  if (explication.nb_lignes() == 0) {
    std::cerr << "genere_rapss : "
              << (demande->par_sejour
                      ? "aucune ligne du fichier d'entrée ne porte le numéro de séjour « " +
                            affichable(argv[2]) + " »."
                      : "le fichier d'entrée compte moins de " + nombre(demande->ligne) +
                            " lignes.")
              << "\n";
    return SORTIE_LIGNE_ABSENTE;
  }
  std::cout << "\n"
            << explication.nb_lignes()
            << (explication.nb_lignes() > 1 ? " lignes expliquées.\n" : " ligne expliquée.\n");
  if (demande->avec.empty()) return RESULTAT_OK;

  // What if: the same run, the line as modified in place of the one read.
  const std::string& ligne = explication.derniere_ligne();
  const std::optional<std::string> modifiee =
      ligne_remplacee(ligne, demande->ligne, demande->avec, erreur);
  if (!modifiee) {
    std::cerr << erreur << "\n";
    return SORTIE_LIGNE_ABSENTE;
  }
  // A second observer is used so that the first Bilan stays intact for the comparison. It prints
  // nothing itself and finds the modified line by its number, which the replacement keeps.
  Explication si(*demande, std::cout, Impression::aucune);
  const int resultat_si = lance(*demande, si, LigneRemplacee{demande->ligne, *modifiee});
  if (resultat_si != RESULTAT_OK) {
    std::cerr << "genere_rapss : " << message_echec(demande->fichier_ini, resultat_si) << "\n";
    return resultat_si;
  }
  std::cout << "\n=== Ligne " << demande->ligne << " avec "
            << champs_remplaces(demande->avec, ligne) << " ===\n"
            << "  " << cite(*modifiee) << "\n";
  imprime_resume(std::cout, si.dernier_bilan());
  // The first run goes first: swapping the arguments would present the codes gone as new and turn
  // the arrows round.
  imprime_changements(std::cout, explication.dernier_bilan(), si.dernier_bilan());
  std::cout << "\nAucun fichier n'est écrit : la ligne " << demande->ligne
            << " du fichier d'entrée reste telle qu'elle est.\n";
  return RESULTAT_OK;
}

}  // namespace korvane::commande

// Fuzz target: a whole run of the batch on arbitrary input bytes, with the
// fixed tables, in a private directory. The library-wide state lives on from
// one input to the next, as in a host that runs many batches.
//
// Besides crashes, leaks and undefined behaviour, every run is checked
// against a model of the input built here from the bytes alone: the lines
// that the text mode gives (CR LF is one LF, a lone CR stays, byte 26 ends the
// input, pieces of at most 1999 characters), the kind of each line, the log
// line of each rejected one, the stay numbering; then the counters, the log,
// the RAPSS lines, the error files, the correspondence file and the
// differences file must agree with that model and with each other, and (for
// one input in four) the page and the summary be UTF-8 without a raw control
// character. The log
// texts that the model expects are its own copy, written as they read and
// turned into Windows-1252 by the _cp1252 literal.
//
// About one input in eight also makes one allocation of the run fail (which
// one is drawn from the input): the run must survive it, and the counters
// must still add up once the lines that it refused are taken into account.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commun/commun.h"
#include "explique.h"
#include "lot/detail.h"
#include "lot/traitement.h"
#include "plateforme/chemins.h"
#include "plateforme/cp1252.h"
#include "rpss/formats.h"

namespace korvane::fuzz {
namespace {

constexpr std::size_t LIMITE_PIECE = TAILLE_LIGNE - 1;  // 1999
constexpr char FIN_TEXTE = 26;
constexpr const char* DEBUT_PERIODE = "01012006";
constexpr const char* FIN_PERIODE = "01012009";

constexpr std::string_view DEBUT_LIGNE_JOURNAL = "        Enregistrement N° "_cp1252;
constexpr std::string_view MILIEU_LIGNE_JOURNAL = " du fichier d'entrée : "_cp1252;
constexpr std::string_view MESSAGE_LONGUEUR_NULLE = "RPSS de longueur nulle";
constexpr std::string_view MESSAGE_TROP_COURT =
    "RPSS avec un nombre de caractères incorrect"_cp1252;
constexpr std::string_view MESSAGE_FORMAT = "RPSS avec un format non conforme";
constexpr std::string_view MESSAGE_ALLOCATION = "Erreur : Pb d'allocation mémoire"_cp1252;
constexpr std::string_view MESSAGE_GROUPAGE = "Erreur d'implementation en groupant le RPSS";
constexpr std::string_view MESSAGE_HORS_PERIODE = "Erreur : RAPSS hors période"_cp1252;
constexpr std::string_view TIRETS =
    "---------------------------------------------------------------------------";

// ---------------------------------------------------------------------------
// The model of the input
// ---------------------------------------------------------------------------

// The pieces that the text mode gives: translation first (it happens before
// the limit is counted), then cuts after each LF and every 1999 characters.
std::vector<std::string> pieces_texte(std::string_view octets) {
  std::string texte;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    const char c = octets[i];
    if (c == FIN_TEXTE) break;
    if (c == '\r' && i + 1 < octets.size() && octets[i + 1] == '\n') continue;
    texte += c;
  }
  std::vector<std::string> pieces;
  std::string piece;
  for (const char c : texte) {
    piece += c;
    if (c == '\n' || piece.size() == LIMITE_PIECE) {
      pieces.push_back(std::move(piece));
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

enum class Sort { longueur_nulle, trop_court, non_conforme, non_groupe, groupe };

struct LigneModele {
  std::string texte;  // up to the first NUL, last character dropped
  Sort sort = Sort::longueur_nulle;
  int num_sequentiel = 0;       // for a recognised line
  bool nouveau_sejour = false;  // a correspondence line is written for it
  bool compare = false;         // carries a grouping whose first 10 characters are not blank
};

int nb_zones_portees(char compte) {
  return est_chiffre(compte) ? compte - '0' : 0;
}

std::vector<LigneModele> modele(std::string_view octets) {
  std::vector<LigneModele> lignes;
  bool premier = true;
  std::string sejour_precedent;
  int num_sequentiel = 0;
  for (const std::string& piece : pieces_texte(octets)) {
    LigneModele l;
    l.texte = piece.substr(0, piece.find('\0'));
    if (!l.texte.empty()) l.texte.pop_back();
    const std::string_view t = l.texte;
    const std::string_view format = t.substr(0, 3);
    if (t.empty()) {
      l.sort = Sort::longueur_nulle;
    } else if (t.size() < 3) {
      l.sort = Sort::trop_court;
    } else if ((format == "H02" || format == "HA2") && t.size() == LONGUEUR_ENREG_RPSS) {
      l.sort = Sort::non_groupe;
    } else if ((format == "H12" || format == "HB2") && t.size() >= LONGUEUR_MIN_GROUPE &&
               t.size() ==
                   LONGUEUR_MIN_GROUPE + champ_groupage::LONGUEUR_ZONE *
                                             static_cast<std::size_t>(nb_zones_portees(t[238]))) {
      l.sort = Sort::groupe;
      l.compare = !que_des_blancs(t.substr(LONGUEUR_ENREG_RPSS, 10));
    } else {
      l.sort = Sort::non_conforme;
    }
    if (l.sort == Sort::non_groupe || l.sort == Sort::groupe) {
      const std::string sejour(t.substr(champ_rpss::num_sejour.position, 20));
      if (premier || sejour != sejour_precedent) {
        premier = false;
        ++num_sequentiel;
        sejour_precedent = sejour;
        l.nouveau_sejour = true;
      }
      l.num_sequentiel = num_sequentiel;
    }
    lignes.push_back(std::move(l));
  }
  return lignes;
}

bool reconnue(const LigneModele& l) {
  return l.sort == Sort::non_groupe || l.sort == Sort::groupe;
}

std::string_view message_rejet(Sort sort) {
  switch (sort) {
    case Sort::longueur_nulle:
      return MESSAGE_LONGUEUR_NULLE;
    case Sort::trop_court:
      return MESSAGE_TROP_COURT;
    default:
      return MESSAGE_FORMAT;
  }
}

// ---------------------------------------------------------------------------
// Reading the outputs back
// ---------------------------------------------------------------------------

// The lines of a text file of the run: each ends with CR LF, none is left
// unended.
std::vector<std::string> lignes_sortie(const std::string& octets, std::string_view fichier) {
  std::vector<std::string> lignes;
  std::size_t debut = 0;
  while (debut < octets.size()) {
    const std::size_t fin = octets.find("\r\n", debut);
    if (fin == std::string::npos) {
      echec("every line of an output file ends with CR LF", std::string(fichier));
    }
    lignes.push_back(octets.substr(debut, fin - debut));
    debut = fin + 2;
  }
  return lignes;
}

struct LigneJournal {
  int numero = 0;
  std::string message;
};

// The log lines about records, which come before the report, and the report.
void lit_log(const std::vector<std::string>& lignes, std::vector<LigneJournal>& lignes_journal,
             std::vector<std::string>& rapport) {
  std::size_t i = 0;
  for (; i < lignes.size() && lignes[i] != TIRETS; ++i) {
    const std::string_view l = lignes[i];
    if (!l.starts_with(DEBUT_LIGNE_JOURNAL) || !l.ends_with(' ')) {
      echec("the log holds record lines, then the report", lisible(l));
    }
    std::string_view reste = l.substr(DEBUT_LIGNE_JOURNAL.size());
    const std::size_t milieu = reste.find(MILIEU_LIGNE_JOURNAL);
    if (milieu == std::string_view::npos || milieu == 0)
      echec("record line of the log", lisible(l));
    LigneJournal t;
    for (const char c : reste.substr(0, milieu)) {
      if (!est_chiffre(c)) echec("line number of a record line of the log", lisible(l));
      t.numero = t.numero * 10 + (c - '0');
    }
    reste.remove_prefix(milieu + MILIEU_LIGNE_JOURNAL.size());
    t.message = std::string(reste.substr(0, reste.size() - 1));
    lignes_journal.push_back(std::move(t));
  }
  rapport.assign(lignes.begin() + static_cast<std::ptrdiff_t>(i), lignes.end());
}

std::string compteur(long long valeur) {
  std::string texte = std::to_string(valeur);
  if (texte.size() < 7) texte.insert(0, 7 - texte.size(), ' ');
  return texte;
}

bool chiffres(std::string_view texte) {
  for (const char c : texte) {
    if (!est_chiffre(c)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

struct Installation {
  RepertoireTemporaire repertoire;
  std::string ini;
  // The same, with the page and the summary asked for too.
  std::string ini_documents;
  std::string entree;
  std::string rapss;
  std::string diff;
  std::string log;
  std::string err_bloq;
  std::string err_non_bloq;
  std::string num_sej;
  std::string detail;
  std::string page;
  std::string resume;
  EtatBibliotheque etat;

  Installation()
      : ini(repertoire.fichier("korvane.ini")),
        ini_documents(repertoire.fichier("documents.ini")),
        entree(repertoire.fichier("entree.rpss")),
        rapss(repertoire.fichier("rapss.txt")),
        diff(repertoire.fichier("differences.txt")),
        log(repertoire.fichier("korvane.log")),
        err_bloq(repertoire.fichier("erreurs_bloquantes.txt")),
        err_non_bloq(repertoire.fichier("erreurs_non_bloquantes.txt")),
        num_sej(repertoire.fichier("num_sejours.txt")),
        detail(repertoire.fichier("detail.csv")),
        page(repertoire.fichier("rapport.html")),
        resume(repertoire.fichier("resume.json")) {
    const std::string tables = repertoire.fichier("tables");
    std::filesystem::create_directory(tables);
    ecrit_tables_integrees(tables);
    const std::string reglages =
        "[KORVANE]\r\n"
        "FicRPSSorig=origine.rpss\r\n"
        "FicRAPSSent=" +
        entree +
        "\r\n"
        "FicRAPSSsor=" +
        rapss +
        "\r\n"
        "FicDiff=" +
        diff +
        "\r\n"
        "FicLog=" +
        log +
        "\r\n"
        "RepTab=" +
        tables +
        "\r\n"
        "FicErrBloq=" +
        err_bloq +
        "\r\n"
        "FicErrNonBloq=" +
        err_non_bloq +
        "\r\n"
        "FicNumSejNumSeq=" +
        num_sej +
        "\r\n"
        "FicDetail=" +
        detail + "\r\n";
    ecrit_fichier(ini, reglages);
    ecrit_fichier(ini_documents,
                  reglages + "FicRapportHTML=" + page + "\r\nFicResume=" + resume + "\r\n");
    fixe_date_du_jour("20240601");
  }
};

Installation& installation() {
  static Installation i;
  return i;
}

// Positions of the RAPSS line.
constexpr std::size_t FIXE_RAPSS = 164;
constexpr std::size_t QUEUE_CALCULEE = 10;  // version 2, code 3, GHPC 4, count 1

void verifie_ligne_rapss(const std::string& r, const LigneModele& l, bool hors_periode,
                         std::string& code_retour) {
  const std::string detail = "RAPSS line " + lisible(r) + " of input line " + lisible(l.texte);
  if (r.size() < FIXE_RAPSS + QUEUE_CALCULEE) echec("RAPSS line too short", detail);
  if (r.substr(9, 3) != "H22") echec("RAPSS kind H22", detail);
  if (r.substr(0, 9) != l.texte.substr(3, 9) || r.substr(12, 9) != l.texte.substr(12, 9)) {
    echec("RAPSS FINESS numbers are those of the record", detail);
  }
  if (r.substr(21, 5) != texte_nombre(5, l.num_sequentiel).substr(0, 5)) {
    echec("RAPSS sequential number follows the stay numbering", detail);
  }
  if (r.substr(151, 3) != l.texte.substr(0, 3)) echec("RAPSS original kind", detail);
  const std::string entete =
      l.sort == Sort::groupe ? l.texte.substr(229, 10) : std::string(10, ' ');
  if (r.substr(154, 10) != entete) echec("RAPSS carried grouping header", detail);

  const char compte = r[163];
  std::size_t portees = 0;
  if (compte != ' ') {
    portees = hors_periode ? 5 : 5 * static_cast<std::size_t>(nb_zones_portees(compte));
  }
  if (r.size() < FIXE_RAPSS + portees + QUEUE_CALCULEE ||
      (r.size() - FIXE_RAPSS - portees - QUEUE_CALCULEE) % 5 != 0) {
    echec("RAPSS line length is 174 + carried zones + 5 x computed zones", detail);
  }
  const std::size_t nb_calculees = (r.size() - FIXE_RAPSS - portees - QUEUE_CALCULEE) / 5;
  if (nb_calculees > NB_MAX_ZONES) echec("at most 10 computed zones", detail);
  const std::size_t queue = FIXE_RAPSS + portees;
  const std::string_view version = std::string_view(r).substr(queue, 2);
  if (version != "02" && version != "03") echec("RAPSS grouping version", detail);
  code_retour = r.substr(queue + 2, 3);
  const std::string ghpc = r.substr(queue + 5, 4);
  if (!chiffres(code_retour) || !chiffres(ghpc)) echec("RAPSS return code and GHPC", detail);
  if (hors_periode != (code_retour == "027")) echec("code 027 exactly outside the period", detail);
  if (hors_periode && ghpc != "9999") echec("GHPC 9999 outside the period", detail);
  if (hors_periode && compte != ' ' && r.substr(FIXE_RAPSS, 2) != "99") {
    echec("single carried zone 99 outside the period", detail);
  }
  if (r[queue + 9] != texte_nombre(1, static_cast<long long>(nb_calculees))[0]) {
    echec("RAPSS computed zone count", detail);
  }
}

struct Comparaison {
  bool zones = false;
  bool ghpc = false;
  bool code_retour = false;
};

// What the comparison must find for a compared line, from its RAPSS line.
Comparaison compare(const std::string& r, const LigneModele& l, bool hors_periode) {
  const std::string_view g = std::string_view(l.texte).substr(229);
  const char compte = g[9];
  const int portees = nb_zones_portees(compte);
  const std::size_t queue = FIXE_RAPSS + (compte == ' '  ? 0
                                          : hors_periode ? 5
                                                         : 5 * static_cast<std::size_t>(portees));
  const std::size_t nb_calculees = (r.size() - queue - QUEUE_CALCULEE) / 5;
  Comparaison c;
  c.ghpc = g.substr(5, 4) == std::string_view(r).substr(queue + 5, 4);
  c.code_retour = g.substr(2, 3) == std::string_view(r).substr(queue + 2, 3);
  c.zones = compte == r[queue + 9];
  for (std::size_t i = 0; c.zones && i < nb_calculees; ++i) {
    c.zones = i < static_cast<std::size_t>(portees) &&
              g.substr(10 + 21 * i, 2) == std::string_view(r).substr(queue + 10 + 5 * i, 2) &&
              g.substr(28 + 21 * i, 3) == std::string_view(r).substr(queue + 12 + 5 * i, 3);
  }
  return c;
}

void verifie_run(std::string_view octets, bool echec_arme) {
  Installation& inst = installation();
  const ContexteTraitement& c = inst.etat.contexte;
  const std::vector<LigneModele> lignes = modele(octets);

  std::vector<LigneJournal> lignes_journal;
  std::vector<std::string> rapport;
  lit_log(lignes_sortie(lit_fichier(inst.log), "log"), lignes_journal, rapport);
  const std::vector<std::string> rapss = lignes_sortie(lit_fichier(inst.rapss), "RAPSS");
  const std::vector<std::string> diff = lignes_sortie(lit_fichier(inst.diff), "differences");
  const std::vector<std::string> err_bloq =
      lignes_sortie(lit_fichier(inst.err_bloq), "blocking errors");
  const std::vector<std::string> err_non_bloq =
      lignes_sortie(lit_fichier(inst.err_non_bloq), "non-blocking errors");
  const std::vector<std::string> num_sej =
      lignes_sortie(lit_fichier(inst.num_sej), "correspondence");

  // Lines read: all of them, or up to the one whose working copy failed.
  std::optional<int> arret;
  for (const LigneJournal& t : lignes_journal) {
    if (t.message == MESSAGE_ALLOCATION) {
      if (arret) echec("one failed working copy ends the loop");
      arret = t.numero;
    }
  }
  if (arret) {
    verifie(echec_arme, "a working copy fails only when an allocation is made to fail");
    verifie_egal(*arret, c.nb_lus, "nb_lus counts the lines read up to the failed working copy");
    verifie(lignes_journal.back().numero == *arret,
            "nothing is logged after the failed working copy");
  } else {
    verifie_egal(static_cast<long long>(lignes.size()), c.nb_lus, "nb_lus equals the lines read");
  }

  // Each rejected line has its log line; a recognised line has at most one:
  // outside the period, grouping refused, or working copy not allocated.
  std::size_t t = 0;
  int nb_rejets = 0, nb_h02 = 0, nb_h12 = 0, nb_refus = 0, nb_hors_periode = 0;
  std::vector<bool> hors_periode(lignes.size() + 1, false);
  std::vector<bool> refusee(lignes.size() + 1, false);
  for (int numero = 1; numero <= c.nb_lus; ++numero) {
    const LigneModele& l = lignes[static_cast<std::size_t>(numero - 1)];
    const LigneJournal* ligne_journal =
        t < lignes_journal.size() && lignes_journal[t].numero == numero ? &lignes_journal[t++]
                                                                        : nullptr;
    if (t < lignes_journal.size() && lignes_journal[t].numero <= numero) {
      echec("log lines about records: one per line at most, in input order");
    }
    const std::string ligne_detail =
        "input line " + std::to_string(numero) + " " + lisible(l.texte);
    if (!reconnue(l)) {
      ++nb_rejets;
      if (ligne_journal == nullptr || ligne_journal->message != message_rejet(l.sort)) {
        echec("a rejected line is logged with the reason of its rejection", ligne_detail);
      }
      continue;
    }
    (l.sort == Sort::groupe ? nb_h12 : nb_h02)++;
    if (ligne_journal == nullptr) continue;
    if (ligne_journal->message == MESSAGE_HORS_PERIODE) {
      hors_periode[static_cast<std::size_t>(numero)] = true;
      ++nb_hors_periode;
    } else if (ligne_journal->message == MESSAGE_GROUPAGE ||
               ligne_journal->message == MESSAGE_ALLOCATION) {
      refusee[static_cast<std::size_t>(numero)] = true;
      ++nb_refus;
    } else {
      echec("log line of a recognised line",
            ligne_detail + " logged " + lisible(ligne_journal->message));
    }
  }
  verifie(t == lignes_journal.size(), "no log line about a line that was not read");
  if (!echec_arme) verifie_egal(0, nb_refus, "with sound tables and memory no record is refused");

  verifie_egal(nb_h02, c.nb_h02, "nb_h02 counts the lines of kinds H02 and HA2 of length 229");
  verifie_egal(nb_h12, c.nb_h12, "nb_h12 counts the lines of kinds H12 and HB2 of their length");
  verifie_egal(nb_rejets + nb_refus, c.nb_ignores, "nb_ignores counts rejected and refused lines");
  verifie_egal(c.nb_lus + nb_refus, c.nb_ignores + c.nb_h02 + c.nb_h12,
               "nb_ignores + nb_h02 + nb_h12 == nb_lus + lines refused after recognition");
  verifie_egal(c.nb_h02 + c.nb_h12 - nb_refus, c.nb_rapss_ecrits,
               "every record grouped without a negative result gets one RAPSS line");
  verifie_egal(c.nb_rapss_ecrits, static_cast<long long>(rapss.size()),
               "the RAPSS file has nb_rapss_ecrits lines");
  verifie_egal(nb_hors_periode, c.nb_hors_periode, "nb_hors_periode counts the lines logged so");

  // The RAPSS lines in input order, their error lines and their comparison.
  std::size_t r = 0, eb = 0, enb = 0;
  int nb_compares = 0, identiques = 0, codes_differents = 0, zones_seules = 0, ghpc_seul = 0,
      les_deux = 0;
  // RAPSS line and input line number of each differing record.
  std::vector<std::pair<std::size_t, std::size_t>> lignes_differences;
  for (int numero = 1; numero <= c.nb_lus; ++numero) {
    const auto n = static_cast<std::size_t>(numero);
    const LigneModele& l = lignes[n - 1];
    if (!reconnue(l) || refusee[n]) continue;
    if (r >= rapss.size()) break;  // already reported by the count above
    const std::string& ligne_rapss = rapss[r++];
    std::string code;
    verifie_ligne_rapss(ligne_rapss, l, hors_periode[n], code);
    const int valeur = std::stoi(code);
    if (valeur != 0) {
      const bool bloquant = valeur < PREMIER_CODE_NON_BLOQUANT;
      const std::vector<std::string>& fichier = bloquant ? err_bloq : err_non_bloq;
      std::size_t& k = bloquant ? eb : enb;
      const std::string attendue = l.texte.substr(41, 20) + ";" + l.texte.substr(105, 2) + ";" +
                                   l.texte.substr(210, 3) + ";" + code;
      if (k >= fichier.size() || fichier[k] != attendue) {
        echec("each record with a return code has its error line, in order",
              "expected " + lisible(attendue));
      }
      ++k;
    }
    if (!l.compare) continue;
    ++nb_compares;
    const Comparaison cmp = compare(ligne_rapss, l, hors_periode[n]);
    if (cmp.zones && cmp.ghpc) {
      ++identiques;
      if (!cmp.code_retour) ++codes_differents;
      continue;
    }
    (cmp.zones ? ghpc_seul : cmp.ghpc ? zones_seules : les_deux)++;
    lignes_differences.emplace_back(r - 1, n);
  }
  verifie_egal(static_cast<long long>(eb), static_cast<long long>(err_bloq.size()),
               "blocking-errors file: one line per record with a code 1..499");
  verifie_egal(static_cast<long long>(enb), static_cast<long long>(err_non_bloq.size()),
               "non-blocking-errors file: one line per record with a code of 500 or more");
  verifie_egal(c.nb_err_bloquantes, static_cast<long long>(eb),
               "nb_err_bloquantes counts the RAPSS lines with a code 1..499");
  verifie_egal(c.nb_err_non_bloquantes, static_cast<long long>(enb),
               "nb_err_non_bloquantes counts the RAPSS lines with a code of 500 or more");

  const CompteursComparaison& k = c.comparaison;
  verifie_egal(nb_compares,
               k.nb_groupage_identique + k.nb_zones_differentes + k.nb_ghpc_different +
                   k.nb_ghpc_et_zones_differents,
               "the four outcomes add up to the compared records");
  verifie_egal(identiques, k.nb_groupage_identique, "nb_groupage_identique");
  verifie_egal(codes_differents, k.nb_code_retour_different, "nb_code_retour_different");
  verifie_egal(zones_seules, k.nb_zones_differentes, "nb_zones_differentes");
  verifie_egal(ghpc_seul, k.nb_ghpc_different, "nb_ghpc_different");
  verifie_egal(les_deux, k.nb_ghpc_et_zones_differents, "nb_ghpc_et_zones_differents");

  // The differences file: one line per differing record, in order, of length
  // 26 + 5 x (carried zones + computed zones), starting with its numbering.
  verifie_egal(static_cast<long long>(lignes_differences.size()),
               static_cast<long long>(diff.size()), "one differences line per differing record");
  for (std::size_t d = 0; d < diff.size() && d < lignes_differences.size(); ++d) {
    const auto [rang, numero] = lignes_differences[d];
    const LigneModele& l = lignes[numero - 1];
    const std::string& ligne_rapss = rapss[rang];
    const std::string& ligne_diff = diff[d];
    const char compte = l.texte[238];
    const auto portees = static_cast<std::size_t>(nb_zones_portees(compte));
    const std::size_t queue = FIXE_RAPSS + (compte == ' '          ? 0
                                            : hors_periode[numero] ? 5
                                                                   : 5 * portees);
    const std::size_t nb_calculees = (ligne_rapss.size() - queue - QUEUE_CALCULEE) / 5;
    const std::string numerotation =
        ligne_rapss.substr(21, 5) + ligne_rapss.substr(55, 2) + ligne_rapss.substr(135, 3);
    if (ligne_diff.size() != 26 + 5 * (portees + nb_calculees) ||
        ligne_diff.substr(0, 10) != numerotation) {
      echec("differences line: numbering, then 16 + 5 x (carried + computed zones) characters",
            lisible(ligne_diff) + " for RAPSS line " + lisible(ligne_rapss));
    }
  }

  // The correspondence file: one line per new stay, in order.
  std::size_t s = 0;
  int dernier = 0;
  for (int numero = 1; numero <= c.nb_lus; ++numero) {
    const LigneModele& l = lignes[static_cast<std::size_t>(numero - 1)];
    if (!l.nouveau_sejour) continue;
    dernier = l.num_sequentiel;
    const std::string attendue =
        l.texte.substr(41, 20) + texte_nombre(5, l.num_sequentiel) + l.texte.substr(85, 8);
    if (s >= num_sej.size() || num_sej[s] != attendue) {
      echec("correspondence line of each new stay", "expected " + lisible(attendue));
    }
    ++s;
  }
  verifie_egal(static_cast<long long>(s), static_cast<long long>(num_sej.size()),
               "no other correspondence lines");
  verifie_egal(dernier, c.num_sequentiel, "num_sequentiel is the number of the last stay");

  // The report prints the counters the run kept.
  auto dans_rapport = [&rapport](const std::string& ligne) {
    for (const std::string& l : rapport) {
      if (l == ligne) return true;
    }
    return false;
  };
  if (rapport.size() < 2 || rapport[1].find("Rapport d'exécution"_cp1252) == std::string::npos) {
    echec("the log ends with the report");
  }
  verifie(dans_rapport(compteur(c.nb_lus) + " enregistrements lus dans le fichier : origine.rpss "),
          "report line of the lines read");
  verifie(dans_rapport(compteur(c.nb_ignores) + std::string(" enregistrements ignorés"_cp1252)) ==
              (c.nb_ignores != 0),
          "report line of the ignored lines, when there are some");
  bool ligne_rapss_vue = false;
  for (const std::string& l : rapport) {
    if (l.starts_with(compteur(c.nb_rapss_ecrits) +
                      std::string(" RAPSS  écrits  dans  le  fichier : "_cp1252))) {
      ligne_rapss_vue = true;
    }
  }
  verifie(ligne_rapss_vue, "report line of the RAPSS lines written");
}

}  // namespace
}  // namespace korvane::fuzz

namespace korvane::fuzz {
namespace {

// The detail file: one row of the layout's columns per line, whatever the
// input holds (a column with the separator or a quote is quoted, its quotes
// doubled); no control character inside a row.
void verifie_detail() {
  static const std::size_t NB_COLONNES = disposition_detail().champs.size();
  const std::vector<std::string> lignes =
      lignes_sortie(lit_fichier(installation().detail), "detail");
  if (lignes.empty()) echec("the detail file has its header");
  for (const std::string& ligne : lignes) {
    std::size_t colonnes = 1;
    bool entre_guillemets = false;
    for (char c : ligne) {
      if (static_cast<unsigned char>(c) < 0x20)
        echec("no control character in a detail row", lisible(ligne));
      if (c == '"') entre_guillemets = !entre_guillemets;
      if (c == ';' && !entre_guillemets) ++colonnes;
    }
    if (entre_guillemets || colonnes != NB_COLONNES) {
      echec("every detail row has the layout's columns", lisible(ligne));
    }
  }
}

// The page and the summary: UTF-8 whatever the input holds, no control
// character of a record raw in either (the line feeds are their own), each
// complete; the summary's count of lines read is the run's.
void verifie_documents(const ContexteTraitement& c) {
  const std::pair<const std::string*, std::string_view> documents[] = {
      {&installation().page, "</html>\n"}, {&installation().resume, "}\n"}};
  for (const auto& [chemin, fin] : documents) {
    const std::string texte = lit_fichier(*chemin);
    if (!est_utf8(texte)) echec("the page and the summary are UTF-8", *chemin);
    if (!texte.ends_with(fin)) echec("the page and the summary are whole", *chemin);
    for (std::size_t i = 0; i < texte.size(); ++i) {
      const auto octet = static_cast<unsigned char>(texte[i]);
      const bool c1 =
          octet == 0xC2 && i + 1 < texte.size() && static_cast<unsigned char>(texte[i + 1]) <= 0x9F;
      if ((octet < 0x20 && octet != '\n') || octet == 0x7F || c1) {
        echec("no raw control character in the page or the summary",
              *chemin + " at byte " + std::to_string(i));
      }
    }
  }
  const std::string lus = "\"nb_lus\": " + std::to_string(c.nb_lus) + ",\n";
  if (lit_fichier(installation().resume).find(lus) == std::string::npos) {
    echec("the summary counts the lines read", lus);
  }
}

// The explainer of the command on one line drawn from the input (or just
// past its end), with the detail file of the INI set: the rows of the detail
// file and every other file reach the explainer through the trace seam. It
// must end with 0, or 65 for a line past the end; what it prints is dropped.
void explique_une_ligne(const Installation& inst, std::string_view octets, std::uint64_t h) {
  const auto lignes = static_cast<std::size_t>(std::count(octets.begin(), octets.end(), '\n'));
  const std::string numero = std::to_string(1 + (h >> 9) % (lignes + 1));
  std::string arguments[] = {"genere_rapss", "--explique",  numero,
                             inst.ini,       DEBUT_PERIODE, FIN_PERIODE};
  char* argv[std::size(arguments)];
  for (std::size_t i = 0; i < std::size(arguments); ++i) argv[i] = arguments[i].data();
  std::ostringstream perdu;
  std::streambuf* sortie = std::cout.rdbuf(perdu.rdbuf());
  std::streambuf* erreurs = std::cerr.rdbuf(perdu.rdbuf());
  const std::optional<int> code =
      commande::explique(static_cast<int>(std::size(argv)), argv,
                         [](const char*, int) { return std::string("le traitement a échoué"); });
  std::cout.rdbuf(sortie);
  std::cerr.rdbuf(erreurs);
  verifie(code && (*code == 0 || *code == 65), "the explainer ends with 0 or 65");
}

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace korvane;
  using namespace korvane::fuzz;
  Installation& inst = installation();
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  ecrit_fichier(inst.entree, octets);

  const std::uint64_t h = empreinte(octets);
  const bool echec_arme = h % 8 == 0;
  if (echec_arme) fait_echouer_allocation(1 + static_cast<int>((h >> 3) % 48));
  // One input in four also makes the page and the summary (which halve the
  // rate of the inputs when each makes them).
  const bool documents = (h >> 13) % 4 == 0;
  const std::string& ini = documents ? inst.ini_documents : inst.ini;
  const int resultat = lance_traitement(inst.etat, ini.c_str(), DEBUT_PERIODE, FIN_PERIODE);
  fait_echouer_allocation(0);
  verifie_egal(0, resultat, "a run with every file in place returns 0");
  verifie_run(octets, echec_arme);
  verifie_detail();
  if (documents) verifie_documents(inst.etat.contexte);
  explique_une_ligne(inst, octets, h);
  return 0;
}

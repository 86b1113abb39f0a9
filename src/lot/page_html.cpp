/*
 * Builds the report of a run as one UTF-8 HTML string, from the data gathered during the run and
 * from its final context. The entry point makes a Page and asks it for the text; the section
 * methods then append to one shared string, in the order in which the reader meets them, so a
 * method must close what it opens before the next one runs. Texts of records become escaped UTF-8
 * through texte_html and paths through chemin_html, while the program's own French texts and
 * markup go in as they are. Counts appear twice, grouped by thousands for the reader and plain in
 * data attributes.
 */
#include "lot/page_html.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "genere_rapss.h"
#include "groupage/echec_table.h"
#include "lot/contexte.h"
#include "lot/detail_precedent.h"
#include "lot/messages.h"
#include "lot/traitement.h"
#include "plateforme/chemins.h"
#include "rapss/code_geo.h"
#include "rpss/erreurs.h"
#include "rpss/libelles.h"

namespace korvane {
namespace {

// The table of GHPC explains this code with a note. The sentences of the sections on codes, on the
// period and on the comparison spell out 9999 themselves, so a change here must be carried into
// them too.
constexpr std::string_view GHPC_SANS_GROUPAGE = "9999";

// Placed inside the page's head, so the page needs no separate style file. Classes such as s-ok
// set both fill and background because the same name colours a rectangle in an SVG bar and a small
// HTML square in the legend. The text must not contain a closing parenthesis directly followed by
// a double quote, which would end the raw string.
constexpr std::string_view STYLE = R"(
:root { --encre: #1b2530; --doux: #56677a; --trait: #d6dde4; --fond: #f4f6f8;
        --bloq: #b3261e; --nonbloq: #a55d00; --ok: #2e7d32; --info: #1f5fa8; --ign: #7b8794;
        --hp: #5b6f8a; --alerte-fond: #fdecea; }
* { box-sizing: border-box; }
body { font: 15px/1.45 "Segoe UI", Roboto, "DejaVu Sans", Arial, sans-serif; color: var(--encre);
       max-width: 62rem; margin: 1.5rem auto; padding: 0 1rem; }
h1 { font-size: 1.55rem; margin: 0 0 .2rem; }
h2 { font-size: 1.2rem; margin: 2rem 0 .6rem; padding-bottom: .2rem; border-bottom: 2px solid var(--trait); }
h3 { font-size: 1rem; margin: 1.2rem 0 .4rem; }
p { margin: .4rem 0; }
.sous-titre { color: var(--doux); margin: 0 0 1rem; }
.note { color: var(--doux); font-size: .85rem; }
table { border-collapse: collapse; width: 100%; margin: .3rem 0 .6rem; }
th, td { padding: .28rem .5rem; border-bottom: 1px solid var(--trait); text-align: left; vertical-align: top; }
thead th { background: var(--fond); font-weight: 600; font-size: .85rem; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
thead th.n { white-space: normal; }
td.code, span.code { font-family: "DejaVu Sans Mono", Consolas, monospace; white-space: nowrap; }
tbody.groupe > tr:first-child > td { border-bottom: none; }
tr.renvois td { padding-top: 0; }
ul.renvois { list-style: none; margin: 0; padding: 0; font-size: .8rem; color: var(--doux); }
ul.renvois li { display: inline-block; max-width: 100%; margin: 0 .8rem .1rem 0; }
ul.renvois .ligne { white-space: nowrap; }
ul.renvois.bloc li { display: block; white-space: normal; margin: .1rem 0; }
ul.renvois .valeur, ul.renvois .mots, .explication { color: var(--encre); overflow-wrap: anywhere; }
.explication { font-style: italic; }
span.sejour { font-family: "DejaVu Sans Mono", Consolas, monospace; color: var(--encre); }
.omis { font-size: .8rem; color: var(--doux); font-style: italic; margin: .1rem 0 0; }
.chiffres { display: grid; grid-template-columns: repeat(3, 1fr); gap: .5rem; margin: .6rem 0; }
.chiffre { border: 1px solid var(--trait); border-left: 4px solid var(--info); border-radius: 4px; padding: .4rem .6rem; }
.chiffre b { display: block; font-size: 1.45rem; font-variant-numeric: tabular-nums; }
.chiffre span { font-size: .82rem; color: var(--doux); }
.chiffre small { display: block; font-size: .75rem; color: var(--doux); }
.chiffre.bloq { border-left-color: var(--bloq); } .chiffre.nonbloq { border-left-color: var(--nonbloq); }
.chiffre.ok { border-left-color: var(--ok); } .chiffre.ign { border-left-color: var(--ign); }
.chiffre.hp { border-left-color: var(--hp); }
.somme { font-size: .85rem; margin: .2rem 0 .4rem; }
.alerte { border: 1px solid var(--bloq); border-left: 6px solid var(--bloq); background: var(--alerte-fond);
          border-radius: 4px; padding: .6rem .9rem; margin: 1rem 0; }
.alerte h2 { margin: 0 0 .4rem; border: none; padding: 0; color: var(--bloq); }
.alerte ul { margin: .2rem 0; padding-left: 1.2rem; }
.alerte li { margin: .3rem 0; }
.a-faire { font-weight: 600; }
svg { display: block; }
svg.barre { display: inline-block; vertical-align: middle; width: 5rem; height: .55rem; }
.legende { display: flex; flex-wrap: wrap; gap: .3rem 1.1rem; font-size: .82rem; margin: .3rem 0; padding: 0; list-style: none; }
.legende i { display: inline-block; width: .8rem; height: .8rem; margin-right: .3rem; vertical-align: -.1rem; border-radius: 2px; }
.s-bloq { fill: var(--bloq); background: var(--bloq); } .s-nonbloq { fill: var(--nonbloq); background: var(--nonbloq); }
.s-ok { fill: var(--ok); background: var(--ok); } .s-ign { fill: var(--ign); background: var(--ign); }
.s-info { fill: var(--info); background: var(--info); } .s-fond { fill: var(--fond); }
.s-hp { fill: var(--hp); background: var(--hp); }
td.libelle { width: 42%; }
table.a-corriger td.sejour { white-space: nowrap; font-weight: 600; }
table.a-corriger tbody { border-top: 2px solid var(--trait); }
table.a-corriger tbody.bloquant td.sejour { border-left: 4px solid var(--bloq); }
table.a-corriger tbody.non-bloquant td.sejour { border-left: 4px solid var(--nonbloq); }
table.a-corriger td.sejour { font-family: "DejaVu Sans Mono", Consolas, monospace; }
ul.codes { list-style: none; margin: 0; padding: 0; }
ul.codes li { margin: 0 0 .25rem; padding-left: .5rem; border-left: 3px solid var(--trait); }
ul.codes li.bloquante { border-left-color: var(--bloq); }
ul.codes li.non-bloquante { border-left-color: var(--nonbloq); }
ul.codes .detail { display: block; font-size: .82rem; color: var(--doux); }
.marque { display: inline-block; font-size: .72rem; padding: 0 .35rem; border-radius: 3px;
          background: var(--fond); color: var(--doux); border: 1px solid var(--trait); white-space: nowrap; }
.marque.nouveau { color: var(--bloq); border-color: var(--bloq); }
dl.parametres { display: grid; grid-template-columns: max-content 1fr; gap: .15rem 1rem; margin: .4rem 0; }
dl.parametres dt { font-weight: 600; } dl.parametres dd { margin: 0; overflow-wrap: break-word; min-width: 0; }
.chemin { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: .85rem; overflow-wrap: break-word; }
span.nom { white-space: nowrap; }
table.reglages td.chemin { font-size: .78rem; }
.vide { color: var(--doux); font-style: italic; }
footer { margin-top: 2rem; color: var(--doux); font-size: .8rem; border-top: 1px solid var(--trait); padding-top: .4rem; }
@media (max-width: 32rem) { .chiffres:not(.trois) { grid-template-columns: repeat(2, 1fr); } }
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 10pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  h2 { break-after: avoid; page-break-after: avoid; }
  h3, thead { break-after: avoid; }
  tr, .chiffre, tbody.groupe, .alerte { break-inside: avoid; page-break-inside: avoid; }
  .chiffres { grid-template-columns: repeat(3, 1fr); }
}
)";

// 1234567 as "1 234 567", with no-break spaces.
std::string nombre(std::int64_t valeur) {
  // The sign is set aside first, so that the grouping below counts digits alone and -123 does not
  // get a space after its sign.
  const bool negatif = valeur < 0;
  const std::string chiffres = std::to_string(negatif ? -valeur : valeur);
  std::string texte = negatif ? "−" : "";
  for (std::size_t i = 0; i < chiffres.size(); ++i) {
    // A space goes before a digit when the digits still to write, this one included, are a
    // multiple of three. For 1234567 that is at i = 1 (six left) and at i = 4 (three left). The
    // test on i keeps 123 from starting with a space.
    if (i > 0 && (chiffres.size() - i) % 3 == 0) texte += "\u00A0";
    texte += chiffres[i];
  }
  return texte;
}

// DDMMYYYY as DD/MM/YYYY; other texts as they are.
std::string date_affichee(std::string_view date) {
  // Only the length and the digits are tested, not the calendar: 32132007 is still laid out as a
  // date. A bound that fails the test, such as an empty one, is shown between quotes and escaped,
  // so the reader sees what was really given.
  const bool chiffres = date.size() == 8 && std::all_of(date.begin(), date.end(), [](char c) {
                          return c >= '0' && c <= '9';
                        });
  return chiffres ? date_lisible(date) : "« " + texte_html(date) + " »";
}

// A horizontal bar: `part` of `total` over 120 units.
std::string barre(std::int64_t part, std::int64_t total, std::string_view classe) {
  // The same 120 is written in the width and viewBox texts below, so they change together. One
  // part in four gives 120 * 1 / 4 = 30.0 units. A total of zero gives an empty bar instead of a
  // division by zero.
  constexpr double LARGEUR = 120;
  const double plein =
      total > 0 ? LARGEUR * static_cast<double>(part) / static_cast<double>(total) : 0;
  char tampon[32];
  // to_chars writes a dot whatever the locale, and SVG needs one: a decimal comma would make the
  // width attribute invalid. It adds no null at the end, which is why the text is cut at the
  // pointer it returns.
  const auto fin =
      std::to_chars(tampon, tampon + sizeof tampon, plein, std::chars_format::fixed, 1);
  const std::string largeur(tampon, fin.ptr);
  return "<svg class=\"barre\" width=\"120\" height=\"10\" viewBox=\"0 0 120 10\" "
         "aria-hidden=\"true\">"
         "<rect class=\"s-fond\" width=\"120\" height=\"10\"/><rect class=\"" +
         std::string(classe) + "\" width=\"" + largeur + "\" height=\"10\"/></svg>";
}

// UTF-8 text from outside the program (a record's bytes, a path), for the
// page: each control character, C0, DEL or C1, shown as U+FFFD; escaped.
// The bytes between two that change are copied as one run.
std::string utf8_html(std::string_view utf8) {
  std::string sortie;
  sortie.reserve(utf8.size());
  // Start of the bytes not yet copied. For a text of three bytes, a letter, an ampersand and a
  // letter, the run of one byte is copied at i = 1, the replacement follows, debut becomes 2, and
  // the append after the loop copies the last letter.
  std::size_t debut = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto octet = static_cast<unsigned char>(utf8[i]);
    std::string_view remplacant;
    // Number of input bytes that the replacement stands for.
    std::size_t longueur = 1;
    if (octet < 0x20 || octet == 0x7F) {
      remplacant = "\uFFFD";
    } else if (octet == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      // In UTF-8 the C1 controls U+0080 to U+009F are the byte C2 followed by 80 to 9F, so two
      // bytes go for one sign. C2 followed by A0, the no-break space, is outside that range and
      // stays as it is.
      remplacant = "\uFFFD";
      longueur = 2;
    } else if (octet == '&') {
      remplacant = "&amp;";
    } else if (octet == '<') {
      remplacant = "&lt;";
    } else if (octet == '>') {
      remplacant = "&gt;";
    } else if (octet == '"') {
      // Needed because the result is also put into attributes between double quotes, such as
      // data-sejour. A single quote passes unchanged, so an attribute holding such a text must
      // keep double quotes.
      remplacant = "&quot;";
    } else {
      // The byte stays in the current run: debut does not move.
      continue;
    }
    sortie.append(utf8.substr(debut, i - debut));
    sortie += remplacant;
    // Steps over the second byte of a C1 control; for a one-byte replacement it adds nothing,
    // since the loop itself moves on by one.
    i += longueur - 1;
    debut = i + 1;
  }
  sortie.append(utf8.substr(debut));
  return sortie;
}

// HTML text of a path that wraps only after a separator: each name between
// two separators is kept on one line (a hyphen or a blank inside it is no
// place to break), and a break opportunity follows each separator.
std::string coupe_aux_separateurs(std::string_view html) {
  // Expects text that is already escaped, since it adds tags that a later escaping would turn into
  // visible text. The entities written by utf8_html hold neither slash nor backslash, so a cut
  // cannot fall inside one.
  std::string sortie;
  std::size_t debut = 0;
  // After a final separator debut equals the size. That last round finds no separator and no name,
  // and leaves by the break; an empty text does the same at once.
  while (debut <= html.size()) {
    const std::size_t separateur = html.find_first_of("/\\", debut);
    const std::size_t fin = separateur == std::string_view::npos ? html.size() : separateur;
    // A leading, doubled or final separator has no name beside it, and gets no empty span. For
    // /tmp/a.ini the first round writes just the slash and the break opportunity, then come tmp
    // and a.ini, each in its span.
    if (fin > debut) {
      sortie += "<span class=\"nom\">";
      sortie.append(html.substr(debut, fin - debut));
      sortie += "</span>";
    }
    if (separateur == std::string_view::npos) break;
    sortie += html[separateur];
    sortie += "<wbr>";
    debut = separateur + 1;
  }
  return sortie;
}

// A text of the program (Windows-1252 literals aside) where a command's
// option ("--detail") is kept on one line.
std::string options_insecables(std::string_view texte) {
  // Escapes nothing, so it is meant for the program's own UTF-8 texts, not for text from a record
  // or a setting.
  std::string sortie;
  std::size_t debut = 0;
  for (std::size_t i = texte.find("--"); i != std::string_view::npos; i = texte.find("--", i)) {
    // An option is the two hyphens and the small letters a to z after them. A digit, a capital or
    // another hyphen ends it, and what follows may wrap again.
    std::size_t fin = i + 2;
    while (fin < texte.size() && texte[fin] >= 'a' && texte[fin] <= 'z') ++fin;
    sortie.append(texte.substr(debut, i - debut));
    sortie += "<span class=\"nom\">";
    sortie.append(texte.substr(i, fin - i));
    sortie += "</span>";
    // Both the copying and the search restart after the option. As fin is at least two past the
    // old i, the loop moves forward even when no letter follows the hyphens.
    debut = i = fin;
  }
  sortie.append(texte.substr(debut));
  return sortie;
}

// A path as the system's bytes (a setting, an argument), shown in the page:
// decoded once into UTF-8.
std::string chemin_html(std::string_view octets) {
  // The order matters: decoding first, because the escaping recognises controls by their UTF-8
  // bytes, and cutting last, because it adds tags.
  return coupe_aux_separateurs(utf8_html(chemin_en_utf8(octets)));
}

// The full path of a setting or an argument, shown in the page.
std::string chemin_complet_html(std::string_view octets) {
  return chemin_html(chemin_complet_normalise(octets));
}

// "Page produite par Korvane 1.4.0 le <time ...>24/12/2026 à 15:40</time>."
std::string horodatage_html(const std::optional<Horodatage>& h) {
  // Without a known time the page still gets a time element, but without the datetime attribute,
  // which would need a real value.
  if (!h) return "<time>une date inconnue</time>";
  char attribut[64];
  char texte[64];
  // The attribute takes the ISO order that HTML asks for and the text the French one: 24/12/2026 à
  // 15:40 goes with 2026-12-24T15:40. snprintf cuts at the size of the buffer instead of writing
  // past it.
  std::snprintf(attribut, sizeof attribut, "%04d-%02d-%02dT%02d:%02d", h->annee, h->mois, h->jour,
                h->heure, h->minute);
  std::snprintf(texte, sizeof texte, "%02d/%02d/%04d à %02d:%02d", h->jour, h->mois, h->annee,
                h->heure, h->minute);
  return std::string("<time datetime=\"") + attribut + "\">" + texte + "</time>";
}

// The reasons of a grouping table that cannot be used, as the finding E01
// ends its value with them ("chemin, raison").
constexpr RaisonEchecTable RAISONS_TABLE[] = {
    RaisonEchecTable::absente, RaisonEchecTable::pas_un_fichier, RaisonEchecTable::trop_courte,
    RaisonEchecTable::longueur_enreg_nulle, RaisonEchecTable::repertoire_coupe};

// A table that cannot be used, from its finding: the path and the reason.
struct TableInutilisable {
  // A view into the value of the finding, so that value must outlive this object. The callers'
  // values belong to the report's data, which stay in place while the page is built.
  std::string_view chemin;
  std::string_view raison;
  // Stays at aucune when the value ends with no known reason.
  RaisonEchecTable genre = RaisonEchecTable::aucune;
};
// Finds the reason by comparing the end of the value with the known texts, not by cutting at a
// comma, because a path may contain one. From "/a, b/x.tab, fichier trop court" it gets the path
// "/a, b/x.tab" and the last reason. The added 2 is the length of the comma and blank, and the
// strict comparison leaves at least one character for the path.
TableInutilisable table_inutilisable(std::string_view valeur) {
  for (RaisonEchecTable r : RAISONS_TABLE) {
    const std::string_view texte = texte_raison(r);
    if (valeur.size() > texte.size() + 2 && valeur.substr(valeur.size() - texte.size()) == texte &&
        valeur.substr(valeur.size() - texte.size() - 2, 2) == ", ") {
      return {valeur.substr(0, valeur.size() - texte.size() - 2), texte, r};
    }
  }
  // An unknown ending is not an error: the whole value is taken as the path. The banner then
  // leaves out the reason in brackets and gives the general advice to replace the table.
  return {valeur, {}, RaisonEchecTable::aucune};
}

// Whether a finding about the run stops the grouping of every record: a
// table that cannot be used, a period that no record can be in.
bool arrete_le_groupage(const Libelle& libelle) {
  // The family is tested first because a number alone does not identify a code; a label of another
  // family with the same number must not count as a reason to stop.
  if (libelle.famille != FamilleCode::execution) return false;
  for (ConstatExecution c : {ConstatExecution::table_inutilisable, ConstatExecution::borne_invalide,
                             ConstatExecution::periode_inversee}) {
    if (libelle.code == static_cast<int>(c)) return true;
  }
  return false;
}

// "1 séjour", "2 séjours": a count and its noun.
std::string compte(std::int64_t n, std::string_view un, std::string_view plusieurs) {
  // French keeps the singular for zero, hence n > 1 and not n != 1: 0 and 1 take the first noun, 2
  // the second.
  return nombre(n) + " " + std::string(n > 1 ? plusieurs : un);
}

// One page in the making. It keeps references to the caller's data, so they must outlive it, and
// it serves for a single call of produit.
class Page {
 public:
  // x.etat is followed without a test, so it must not be null. Members are initialised in the
  // order of their declaration: c_ has to stay declared before lus_ and groupes_, which are read
  // from it.
  Page(const DonneesRapport& d, const DescriptionExecution& x)
      : d_(d), x_(x), c_(x.etat->contexte), lus_(c_.nb_lus), groupes_(c_.nb_rapss_ecrits) {}

  // The order of the calls is the order of the page. The banner comes before the figures because
  // its text speaks of the figures below it; the links between sections go by identifier and do
  // not depend on the order.
  std::string produit() {
    // The encoding is declared ahead of the title, which holds the first accents. It must agree
    // with what is appended later: a Windows-1252 text put in without conversion would show wrong
    // characters.
    h_ += "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n";
    h_ += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    h_ += "<title>Rapport d'exécution KORVANE — " + texte_html(texte_reglage(c_.FicRPSSorig)) +
          "</title>\n<style>" + std::string(STYLE) + "</style>\n</head>\n<body>\n";
    entete();
    banniere();
    precedent();
    chiffres();
    constats_execution();
    a_corriger();
    codes(true);
    hors_periode();
    codes(false);
    rejets();
    ghpc();
    zones();
    comparaison();
    parametres();
    // KORVANE_VERSION_TEXTE is joined to its neighbours as adjacent literals, so it has to remain
    // a string literal and not become a variable.
    h_ += "<footer>Page produite par Korvane " KORVANE_VERSION_TEXTE " le " +
          horodatage_html(x_.produite_le) +
          ". Elle ne dépend d'aucun fichier ni d'aucun programme : elle s'imprime telle "
          "qu'elle s'affiche.</footer>\n</body>\n</html>\n";
    // Moves the text out instead of copying it. What is left in h_ is unspecified, so a second
    // call would not build a valid page.
    return std::move(h_);
  }

 private:
  // Returns text ready for the page, dates already escaped, so callers append it as it is. The
  // bounds are passed with their size and do not need a null at the end.
  std::string periode_html() const {
    return "du " + date_affichee({c_.date_debut_periode.data(), c_.date_debut_periode.size()}) +
           " au " + date_affichee({c_.date_fin_periode.data(), c_.date_fin_periode.size()});
  }

  void entete() {
    // The two FINESS numbers are passed by data() alone, which reads up to a null character:
    // unlike the bounds of the period, they must have one.
    h_ +=
        "<header>\n<h1>Rapport d'exécution KORVANE</h1>\n<p class=\"sous-titre\">Fichier "
        "<b>" +
        texte_html(texte_reglage(c_.FicRPSSorig)) + "</b>, période " + periode_html() +
        " (bornes exclues) · FINESS juridique <b>" + texte_html(c_.finess_juridique_lu.data()) +
        "</b> · FINESS établissement <b>" + texte_html(c_.finess_etablissement_lu.data()) +
        "</b></p>\n</header>\n";
  }

  // The findings of one label, when the run has it.
  const CompteConstat* constats_du_libelle(const Libelle& libelle) const {
    // The search goes by pointer, so callers give the label object itself and not a copy of it. A
    // null result means that the run has no such finding.
    const auto trouve = d_.constats.find(&libelle);
    return trouve == d_.constats.end() ? nullptr : &trouve->second;
  }

  // What the omitted records of a list say: where the whole list is.
  std::string ou_est_la_suite() const {
    // Begins with a comma and has no full stop because the callers place it inside a sentence that
    // they finish. The text depends on the setting: with a detail file it names its path, without
    // one it tells how to ask for it.
    if (texte_reglage(c_.FicDetail).empty()) {
      return ", que seul le fichier détail énumère : il n'a pas été demandé ; ajoutez <span "
             "class=\"nom\">--detail FICHIER</span> à la commande, ou FicDetail au fichier INI, "
             "pour l'avoir";
    }
    return ", que le fichier détail <span class=\"chemin\">" +
           chemin_complet_html(texte_reglage(c_.FicDetail)) + "</span> énumère";
  }

  // The records behind a count, each with the field, value and hint of its
  // finding; `en_mots`: the values are groupings compared in words, one
  // record a line.
  void renvois(const Regroupement& g, bool en_mots = false) {
    h_ += en_mots ? "<ul class=\"renvois bloc\">" : "<ul class=\"renvois\">";
    for (const Renvoi& r : g.renvois) {
      h_ += "<li data-sejour=\"" + texte_html(r.num_sejour) + "\" data-ligne=\"" +
            std::to_string(r.ligne) + "\">";
      // A reference with no input line, as for a finding about the run itself, shows neither stay
      // nor line number. The item still carries data-ligne with the 0.
      if (r.ligne > 0) {
        if (!r.num_sejour.empty()) {
          h_ += "<span class=\"sejour\">" + texte_html(r.num_sejour) + "</span> ";
        }
        h_ += "<span class=\"ligne\">ligne " + nombre(r.ligne) + "</span>";
      }
      // A comparison in words already reads as a sentence, so it goes without field name and
      // quotes. Otherwise the value is quoted, which makes leading and trailing blanks of a field
      // visible, with the field's name before it when there is one.
      if (en_mots && !r.valeur.empty()) {
        h_ += " <span class=\"mots\">" + texte_html(r.valeur) + "</span>";
      } else if (!r.valeur.empty()) {
        h_ += " <span class=\"valeur\">";
        if (!r.champ.empty()) h_ += texte_html(r.champ) + " : ";
        h_ += "« " + texte_html(r.valeur) + " »</span>";
      }
      if (!r.explication.empty()) {
        h_ += " <span class=\"explication\">— " + texte_html(r.explication) + "</span>";
      }
      h_ += "</li>";
    }
    h_ += "</ul>";
    // g.nombre counts every record of the finding while g.renvois holds those that were kept. With
    // 1200 counted and 50 kept, the line speaks of 1150 others; when nothing was left out there is
    // no such line.
    const std::int64_t omis = g.nombre - static_cast<std::int64_t>(g.renvois.size());
    if (omis > 0) {
      h_ += "<p class=\"omis\" data-omis=\"" + std::to_string(omis) + "\">… et " + nombre(omis) +
            " autres enregistrements" + ou_est_la_suite() + ".</p>";
    }
  }

  // At the top, when the run grouped nothing or a table could not be used:
  // what stopped it, and what to do. The findings that stop the grouping
  // come first (the tables, then the period).
  void banniere() {
    // The three steps fill one list, and their order is part of the logic: the last one looks at
    // whether the list is still empty and whether the period was already blamed. The entries are
    // HTML that each step has escaped itself, so they are written out unchanged. With no cause
    // there is no banner.
    std::vector<std::string> causes;
    causes_tables(causes);
    const bool periode = causes_periode(causes);
    causes_sans_groupage(causes, periode);
    if (causes.empty()) return;
    h_ +=
        "<section id=\"alerte\" class=\"alerte\" role=\"alert\">\n<h2>Ce traitement n'a pas pu "
        "grouper les RPSS</h2>\n<ul>";
    for (const std::string& cause : causes) h_ += "<li>" + cause + "</li>";
    h_ +=
        "</ul>\n<p class=\"note\">Les chiffres ci-dessous en découlent : ce n'est pas un "
        "traitement sans erreur.</p>\n</section>\n";
  }

  // Each table that could not be used: its name, path and reason, and what to
  // do.
  void causes_tables(std::vector<std::string>& causes) const {
    if (const CompteConstat* tables =
            constats_du_libelle(libelle_execution(ConstatExecution::table_inutilisable))) {
      for (const Renvoi& r : tables->enregistrements.renvois) {
        // The views in t point into r.valeur, which lives in the report's data, so they hold for
        // the whole round.
        const TableInutilisable t = table_inutilisable(r.valeur);
        std::string cause = "<b>La table <span class=\"code\">" + texte_html(r.champ) +
                            "</span> est inutilisable</b>";
        if (!t.raison.empty()) cause += " (" + texte_html(t.raison) + ")";
        cause += " : <span class=\"chemin\">" + chemin_html(t.chemin) +
                 "</span>. Aucun RPSS ne peut être groupé sans elle. <span "
                 "class=\"a-faire\">À faire :</span> ";
        // When the directory name was cut, replacing the table would not help, as the path used is
        // not the one that was set. The advice is then to shorten RepTab rather than to change the
        // file.
        if (t.genre == RaisonEchecTable::repertoire_coupe) {
          cause +=
              "raccourcissez le réglage RepTab du fichier INI (moins de 259 caractères), puis "
              "relancez le traitement.";
        } else {
          cause += "remplacez-la, dans le répertoire des tables <span class=\"chemin\">" +
                   chemin_complet_html(c_.RepTab) +
                   "</span> (réglage RepTab), par une table valide ; <span "
                   "class=\"code\">korvane-tables verifie</span> dit ce qui ne va pas dans ce "
                   "répertoire. Puis relancez le traitement.";
        }
        causes.push_back(std::move(cause));
      }
    }
  }

  // A bound that is not a date, or a period without a day between its bounds;
  // whether there was one.
  bool causes_periode(std::vector<std::string>& causes) const {
    // The result tells causes_sans_groupage that the period is already explained, so that the same
    // trouble is not reported a second time in other words.
    bool periode = false;
    if (const CompteConstat* bornes =
            constats_du_libelle(libelle_execution(ConstatExecution::borne_invalide))) {
      for (const Renvoi& r : bornes->enregistrements.renvois) {
        periode = true;
        // A finding that names any other field than date_debut_periode is reported as the FIN
        // bound.
        std::string cause = std::string("<b>La borne ") +
                            (r.champ == "date_debut_periode" ? "DEBUT" : "FIN") + " « " +
                            texte_html(r.valeur) + " » n'est pas une date valide</b>";
        if (!r.explication.empty()) cause += " (" + texte_html(r.explication) + ")";
        cause +=
            " : aucun RPSS ne peut être dans la période, tous sont hors période (027), sans "
            "GHPC. <span class=\"a-faire\">À faire :</span> relancez le traitement avec un jour "
            "qui existe, en JJMMAAAA (01012007 pour le 1<sup>er</sup> janvier 2007).";
        causes.push_back(std::move(cause));
      }
    }
    // Its presence is enough, for the message prints the bounds themselves. Since both are
    // excluded, 01012007 to 02012007 leaves no day, while 01012007 to 03012007 leaves 2 January;
    // this is where the advice of two days comes from.
    if (constats_du_libelle(libelle_execution(ConstatExecution::periode_inversee)) != nullptr) {
      periode = true;
      causes.push_back("<b>La période " + periode_html() +
                       " ne laisse aucun jour strictement entre ses bornes</b> : aucun RPSS ne "
                       "peut en faire partie, tous sont hors période (027), sans GHPC. <span "
                       "class=\"a-faire\">À faire :</span> relancez le traitement avec une borne "
                       "DEBUT au moins deux jours avant la borne FIN.");
    }
    return periode;
  }

  // Nothing grouped with no cause found above (an empty input, every line
  // rejected), or every record grouped out of a valid period.
  void causes_sans_groupage(std::vector<std::string>& causes, bool periode) const {
    // Speaks up only when no table and no bound has explained the lack of RAPSS. The message then
    // separates an input without lines, where the setting may name the wrong file, from an input
    // whose lines were all rejected, where the format is in doubt.
    if (causes.empty() && groupes_ == 0) {
      causes.push_back(
          lus_ == 0
              ? "<b>Le fichier d'entrée <span class=\"chemin\">" +
                    chemin_complet_html(texte_reglage(c_.FicRAPSSent)) +
                    "</span> ne contient aucune ligne</b> : rien n'a été groupé. <span "
                    "class=\"a-faire\">À faire :</span> vérifiez que le réglage FicRAPSSent "
                    "désigne le bon fichier."
              : "<b>Aucun enregistrement n'a été groupé</b> : les " + nombre(lus_) +
                    " lignes lues ont toutes été rejetées (voir « <a href=\"#rejets\">Lignes "
                    "rejetées</a> »). <span class=\"a-faire\">À faire :</span> vérifiez que le "
                    "réglage FicRAPSSent désigne un fichier de RPSS (lignes H02, HA2, H12 ou "
                    "HB2).");
    }
    // Asks for at least one grouped record, because with none the equality would hold as 0 = 0. A
    // bad bound also puts everything out of the period, but it has its own message, hence the test
    // on periode.
    if (!periode && groupes_ > 0 && c_.nb_hors_periode == groupes_) {
      causes.push_back("<b>Aucun des " + nombre(groupes_) +
                       " enregistrements groupés ne finit dans la période " + periode_html() +
                       "</b> : tous sont hors période (027), sans GHPC. <span "
                       "class=\"a-faire\">À faire :</span> vérifiez les bornes du traitement.");
    }
  }

  // What changed since the run whose detail file this one is compared with.
  void precedent() {
    // Three outcomes: without an earlier run to compare with, the section is left out; with one
    // whose file could not be read, the page says so and gives the reason; otherwise come the
    // figures and the lists.
    if (!c_.precedent) return;
    const ComparaisonAvecPrecedent& p = *c_.precedent;
    h_ += "<section id=\"precedent\">\n<h2>Depuis le traitement précédent</h2>\n";
    if (!p.bilan) {
      h_ +=
          "<p data-precedent=\"illisible\">Le fichier détail du traitement précédent <span "
          "class=\"chemin\">" +
          chemin_complet_html(p.chemin) + "</span> n'a pas pu être lu (" + texte_html(p.raison) +
          ") : ce traitement n'y est pas comparé.</p>\n</section>\n";
      return;
    }
    const BilanPrecedent& b = *p.bilan;
    h_ += "<p>Comparé au fichier détail <span class=\"chemin\">" + chemin_complet_html(p.chemin) +
          "</span>, séjour par séjour, séquence, sous-séquence et code, pour les codes bloquants, "
          "non bloquants et fatals et les lignes rejetées.</p>\n<div class=\"chiffres trois\">";
    // The text is added without escaping, so it must be one of the page's own wordings. The key
    // goes into data-precedent with the plain number beside it.
    auto carte = [&](std::string_view cle, std::string_view classe, std::int64_t valeur,
                     std::string_view texte) {
      h_ += "<div class=\"chiffre " + std::string(classe) + "\" data-precedent=\"" +
            std::string(cle) + "\" data-valeur=\"" + std::to_string(valeur) + "\"><b>" +
            nombre(valeur) + "</b><span>" + std::string(texte) + "</span></div>";
    };
    // Three wordings: for 3 the plural, for 1 the singular with the remark that its findings are
    // gone, and for 0 the bare noun, since there are no findings to speak of.
    carte("sejours_corriges", "ok", b.sejours_corriges,
          b.sejours_corriges > 1    ? "séjours corrigés : leurs constats ont disparu"
          : b.sejours_corriges == 1 ? "séjour corrigé : ses constats ont disparu"
                                    : "séjour corrigé");
    carte("constats_nouveaux", "bloq", b.constats_nouveaux,
          b.constats_nouveaux > 1 ? "nouveaux constats" : "nouveau constat");
    carte("constats_restants", "nonbloq", b.constats_restants,
          b.constats_restants > 1 ? "constats restants" : "constat restant");
    // From here the note is one sentence in pieces: each optional clause brings its own semicolon
    // in front, and the full stop comes after the last one. A new clause has to follow the same
    // pattern.
    h_ += "</div>\n<p class=\"note\">" + compte(b.constats_disparus,
                                                "constat du traitement précédent a disparu",
                                                "constats du traitement précédent ont disparu");
    // A stay that has left the input is told apart from a corrected one: its findings are gone,
    // but nothing shows that they were put right.
    if (b.sejours_absents > 0) {
      h_ +=
          " ; " +
          compte(b.sejours_absents, "séjour qui en avait n'est", "séjours qui en avaient ne sont") +
          " plus dans le fichier d'entrée (ni corrigé ni à corriger ici)";
    }
    if (b.lignes_illisibles > 0) {
      h_ += " ; " + compte(b.lignes_illisibles, "ligne du fichier précédent n'a pu être lue",
                           "lignes du fichier précédent n'ont pu être lues");
    }
    h_ +=
        ". Les constats restants et nouveaux sont dans « <a href=\"#a-corriger\">À "
        "corriger</a> », les nouveaux marqués.</p>\n";
    if (!b.liste_corriges.empty()) {
      h_ += "<h3>Séjours corrigés</h3>\n<ul class=\"renvois\" data-liste=\"corriges\">";
      for (const std::string& sejour : b.liste_corriges) {
        h_ += "<li data-sejour=\"" + texte_html(sejour) + "\"><span class=\"sejour\">" +
              texte_html(sejour) + "</span></li>";
      }
      h_ += "</ul>\n";
      omis_precedent(b.sejours_corriges, b.liste_corriges.size(), "séjours corrigés");
    }
    if (!b.liste_nouveaux.empty()) {
      h_ += "<h3>Nouveaux constats</h3>\n<ul class=\"renvois bloc\" data-liste=\"nouveaux\">";
      for (const ConstatNouveau& n : b.liste_nouveaux) {
        // n.libelle is followed without a test, so each new finding in the list must have its
        // label.
        h_ += "<li data-sejour=\"" + texte_html(n.num_sejour) + "\" data-ligne=\"" +
              std::to_string(n.ligne) + "\" data-code=\"" + identifiant_code(*n.libelle) +
              "\"><span class=\"sejour\">" + texte_html(n.num_sejour) +
              "</span> <span class=\"ligne\">ligne " + nombre(n.ligne) +
              "</span> <span class=\"code\">" + identifiant_code(*n.libelle) +
              "</span> <span class=\"mots\">" + texte_html(n.libelle->texte) + "</span></li>";
      }
      h_ += "</ul>\n";
      omis_precedent(b.constats_nouveaux, b.liste_nouveaux.size(), "nouveaux constats");
    }
    h_ += "</section>\n";
  }

  void omis_precedent(std::int64_t nombre_total, std::size_t montres, std::string_view quoi) {
    // The total comes from the counters and the other number from the list, which may be shorter.
    // 120 corrected stays with 50 listed give 70 others; equal numbers write nothing.
    const std::int64_t omis = nombre_total - static_cast<std::int64_t>(montres);
    if (omis <= 0) return;
    h_ += "<p class=\"omis\" data-omis=\"" + std::to_string(omis) + "\">… et " + nombre(omis) +
          " autres " + std::string(quoi) + ".</p>\n";
  }

  // One figure of the execution report, with its share of the records read
  // and, when given, of the records it belongs to.
  void ligne_chiffre(std::string_view cle, std::string_view libelle, std::int64_t valeur,
                     std::int64_t base, std::string_view nom_base) {
    // The label and the name of the base go in unescaped and must be the page's own texts. With
    // 300 records read and 240 grouped, a value of 12 shows 4 % of the first and 5 % of the
    // second.
    h_ += "<tr data-compteur=\"" + std::string(cle) + "\"><th>" + std::string(libelle) +
          "</th><td class=\"n\" data-valeur=\"" + std::to_string(valeur) + "\">" + nombre(valeur) +
          "</td><td class=\"n\">" + pourcentage_fr(valeur, lus_) + "</td><td class=\"n\">";
    // An empty name of the base means that there is no second share; the cells stay, empty, so
    // that the row keeps its five columns.
    if (!nom_base.empty()) h_ += pourcentage_fr(valeur, base);
    h_ += "</td><td class=\"note\">" + std::string(nom_base) + "</td></tr>\n";
  }

  // The records read, each in one part: what the cards and the bar show.
  struct Parts {
    // What is left of the grouped records once the other parts are taken out, not a counter of the
    // run.
    std::int64_t sans_erreur;
    std::int64_t non_bloquants;
    std::int64_t bloquants;     // with a blocking code, out of the period or not
    std::int64_t hors_periode;  // out of the period, without a blocking code
    std::int64_t ignores;
  };
  Parts parts() const {
    // A blocking code wins over the period, so a record with both counts once, among the blocked.
    // With 100 grouped, 8 of them blocked, 10 out of the period of which 3 are also blocked, and 5
    // with non-blocking codes, the parts are 8, 10 - 3 = 7, 5 and 100 - 8 - 7 - 5 = 80 without
    // error.
    Parts p{};
    p.non_bloquants = c_.nb_err_non_bloquantes;
    p.bloquants = d_.nb_avec_code_bloquant;
    p.hors_periode =
        std::max<std::int64_t>(0, c_.nb_hors_periode - d_.nb_hors_periode_avec_code_bloquant);
    p.ignores = c_.nb_ignores;
    // The floor of zero keeps a negative number out of the page and the bar if the counters do not
    // agree. The type is spelled out because the literal 0 is an int and max needs two arguments
    // of one type.
    p.sans_erreur =
        std::max<std::int64_t>(0, groupes_ - p.bloquants - p.hors_periode - p.non_bloquants);
    return p;
  }

  // The lines read, as one bar, and its legend: the parts add up to them.
  void barre_des_lus(const Parts& r) {
    struct Part {
      std::int64_t valeur;
      std::string_view classe;
      std::string_view texte;
    };
    // The order here is that of the rectangles, from left to right, and of the legend, so the two
    // can be read together.
    const Part parts[] = {
        {r.sans_erreur, "s-ok", "groupés sans erreur"},
        {r.non_bloquants, "s-nonbloq", "codes non bloquants seulement"},
        {r.bloquants, "s-bloq", "avec un code bloquant"},
        {r.hors_periode, "s-hp", "hors période (027) sans code bloquant"},
        {r.ignores, "s-ign", "ignorés"},
    };
    // The widths are shares of the sum of the parts and not of lus_, so the rectangles fill the
    // bar exactly.
    std::int64_t total = 0;
    for (const Part& p : parts) total += p.valeur;
    h_ +=
        "<svg width=\"100%\" height=\"22\" viewBox=\"0 0 1000 22\" preserveAspectRatio=\"none\" "
        "role=\"img\" aria-label=\"Répartition des enregistrements lus\">";
    // The position is kept unrounded and only its text is rounded, so the rounding errors do not
    // add up along the bar. Parts of 80, 5, 8 and 7 out of 100 start at 0, 800, 850 and 930.
    double x = 0;
    for (const Part& p : parts) {
      // An empty part draws nothing, and a total of zero must not reach the division. The legend
      // below still names every part with its number, zero included.
      if (total <= 0 || p.valeur <= 0) continue;
      const double l = 1000.0 * static_cast<double>(p.valeur) / static_cast<double>(total);
      h_ += "<rect class=\"" + std::string(p.classe) + "\" x=\"" + decimal(x) + "\" width=\"" +
            decimal(l) + "\" height=\"22\"/>";
      x += l;
    }
    h_ += "</svg>\n<ul class=\"legende\">";
    for (const Part& p : parts) {
      h_ += "<li><i class=\"" + std::string(p.classe) + "\"></i>" + std::string(p.texte) + " : " +
            nombre(p.valeur) + "</li>";
    }
    h_ += "</ul>\n";
  }

  void chiffres() {
    // The braces widen the first count before the addition, so the sum is made in 64 bits whatever
    // the width of the two counters.
    const std::int64_t reconnus = std::int64_t{c_.nb_h02} + c_.nb_h12;
    const Parts p = parts();
    h_ +=
        "<section id=\"chiffres\">\n<h2>Les chiffres du traitement</h2>\n<div class=\"chiffres\">";
    // An empty class leaves the card with the default border colour, and an empty detail leaves
    // out the small line. Both texts are added without escaping.
    auto carte = [&](std::string_view cle, std::string_view classe, std::int64_t valeur,
                     std::string_view texte, const std::string& detail = {}) {
      h_ += "<div class=\"chiffre " + std::string(classe) + "\" data-carte=\"" + std::string(cle) +
            "\" data-valeur=\"" + std::to_string(valeur) + "\"><b>" + nombre(valeur) +
            "</b><span>" + std::string(texte) + "</span>";
      if (!detail.empty()) h_ += "<small>" + detail + "</small>";
      h_ += "</div>";
    };
    // The records that are blocked and out of the period as well. The two cards both count them,
    // and each says so in its small line; the sum below the cards uses the parts instead, where
    // they count once.
    const std::int64_t hp_et_bloquants = d_.nb_hors_periode_avec_code_bloquant;
    // The totals, then the records with codes: two rows of three.
    carte("lus", "", lus_, "enregistrements lus");
    carte("rapss", "ok", groupes_, "RAPSS écrits");
    carte("ignores", "ign", c_.nb_ignores, "ignorés (lignes rejetées)");
    carte("bloquants", "bloq", p.bloquants, "avec un code bloquant (027 à part) : à corriger",
          hp_et_bloquants > 0 ? "dont " + nombre(hp_et_bloquants) + " hors période aussi"
                              : std::string());
    carte("non_bloquants", "nonbloq", p.non_bloquants, "avec des codes non bloquants seulement");
    carte("hors_periode", "hp", c_.nb_hors_periode, "hors période (027) : rien à corriger",
          hp_et_bloquants > 0
              ? "dont " + nombre(hp_et_bloquants) + " avec un code bloquant, comptés en rouge"
              : std::string());
    h_ += "</div>\n";
    h_ += "<p class=\"somme\" data-somme=\"" + std::to_string(lus_) +
          "\">Chaque enregistrement lu compte dans une seule part : " + nombre(p.sans_erreur) +
          " groupés sans erreur + " + nombre(p.non_bloquants) + " non bloquants + " +
          nombre(p.bloquants) + " avec un code bloquant + " + nombre(p.hors_periode) +
          " hors période sans code bloquant + " + nombre(p.ignores) + " ignorés = " + nombre(lus_) +
          " lus.</p>\n";

    // Takes the same parts as the sentence above it, so the bar and the sum agree.
    barre_des_lus(p);

    h_ +=
        "<table class=\"chiffres-rapport\">\n<thead><tr><th>Ligne du rapport "
        "d'exécution</th><th class=\"n\">Nombre</th><th class=\"n\">% des lus</th><th "
        "class=\"n\">% des concernés</th><th>concernés</th></tr></thead>\n<tbody>\n";
    const std::string groupes = "des " + nombre(groupes_) + " enregistrements groupés";
    // Recognised means in one of the two formats, H02 or H12. This is the base of the format rows
    // and of the RAPSS written, as a recognised record can still be refused by the grouping.
    const std::string reconnus_texte = "des " + nombre(reconnus) + " enregistrements reconnus";
    ligne_chiffre("nb_lus", "Enregistrements lus", lus_, lus_, "");
    ligne_chiffre("nb_ignores", "Enregistrements ignorés", c_.nb_ignores, lus_, "");
    ligne_chiffre("nb_err_bloquantes", "Enregistrements avec erreurs bloquantes",
                  c_.nb_err_bloquantes, groupes_, groupes);
    ligne_chiffre("nb_err_non_bloquantes", "Enregistrements avec erreurs non bloquantes",
                  c_.nb_err_non_bloquantes, groupes_, groupes);
    ligne_chiffre("nb_hors_periode", "Enregistrements hors période", c_.nb_hors_periode, groupes_,
                  groupes);
    ligne_chiffre("nb_h02", "Enregistrements au format H02 (non groupé)", c_.nb_h02, reconnus,
                  reconnus_texte);
    ligne_chiffre("nb_h12", "Enregistrements au format H12 (groupé)", c_.nb_h12, reconnus,
                  reconnus_texte);
    ligne_chiffre("nb_rapss_ecrits", "RAPSS écrits", groupes_, reconnus, reconnus_texte);
    h_ += "</tbody>\n</table>\n";
    // Reconciles the cards with the run log, which puts code 027 among the blocking errors. With 8
    // blocked records, 3 of them out of the period, and 10 out of the period in all, the log's
    // figure is (8 - 3) + 10 = 15.
    h_ += "<p class=\"note\">Deux pourcentages sont donnés. « % des lus » rapporte le nombre aux " +
          nombre(lus_) +
          " enregistrements lus dans le fichier d'entrée, lignes ignorées comprises : c'est ainsi "
          "que compte le rapport d'exécution du journal. « % des concernés » le rapporte aux seuls "
          "enregistrements que la ligne concerne, nommés dans la dernière colonne. Le rapport "
          "compte les enregistrements hors période parmi ceux qui ont des erreurs bloquantes : "
          "ses " +
          nombre(c_.nb_err_bloquantes) + " enregistrements avec erreurs bloquantes sont les " +
          nombre(p.bloquants - hp_et_bloquants) +
          " qui ont un code bloquant dans la période et les " + nombre(c_.nb_hors_periode) +
          " hors période. Les cartes mettent le code 027 à part.</p>\n</section>\n";
  }

  static std::string decimal(double valeur) {
    char tampon[32];
    // The same form as in barre, with a dot in any locale. The values given here stay between 0
    // and about 1000, far below the size of the buffer.
    const auto fin =
        std::to_chars(tampon, tampon + sizeof tampon, valeur, std::chars_format::fixed, 1);
    return std::string(tampon, fin.ptr);
  }

  // The findings of one nature, the most frequent first (equal counts by
  // code).
  std::vector<std::pair<const Libelle*, const CompteConstat*>> constats_de(
      std::initializer_list<NatureConstat> natures) const {
    // Holds pointers into d_.constats, not copies, so the list is valid as long as the report's
    // data are left unchanged.
    std::vector<std::pair<const Libelle*, const CompteConstat*>> liste;
    for (const auto& [libelle, compte] : d_.constats) {
      if (std::find(natures.begin(), natures.end(), compte.nature) != natures.end()) {
        liste.emplace_back(libelle, &compte);
      }
    }
    // The map is keyed by pointers, whose order says nothing to a reader and may differ from one
    // run to the next. Sorting by count, then by family and code, gives the same page for the same
    // data.
    std::sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) {
      if (a.second->enregistrements.nombre != b.second->enregistrements.nombre) {
        return a.second->enregistrements.nombre > b.second->enregistrements.nombre;
      }
      return std::pair(a.first->famille, a.first->code) <
             std::pair(b.first->famille, b.first->code);
    });
    return liste;
  }

  // Records whose return code is the code of `libelle`.
  std::int64_t retenus(const Libelle& libelle) const {
    // d_.retenus is keyed by the number alone. Without this test, a code of another family that
    // has the same number would show a count of return codes that is not its own.
    if (libelle.famille != FamilleCode::controle && libelle.famille != FamilleCode::retour) {
      return 0;
    }
    const auto r = d_.retenus.find(libelle.code);
    return r == d_.retenus.end() ? 0 : r->second;
  }

  // The rows of a table of codes: each code, its label, its count and its
  // shares, the records whose return code it is, a bar, and its records.
  void lignes_de_codes(const std::vector<std::pair<const Libelle*, const CompteConstat*>>& liste,
                       std::string_view genre, std::string_view barre_classe) {
    // Each code is a tbody of its own with two rows, which the print style keeps on one page. The
    // second row spans 1 + 6 columns to match the seven of ENTETE_CODES. A record with two codes
    // counts in both rows, so the shares may add up to more than 100 %.
    for (const auto& [libelle, compte] : liste) {
      const std::int64_t n = compte->enregistrements.nombre;
      const std::int64_t r = retenus(*libelle);
      h_ += "<tbody class=\"groupe code\" data-code=\"" + identifiant_code(*libelle) +
            "\" data-genre=\"" + std::string(genre) + "\" data-nombre=\"" + std::to_string(n) +
            "\" data-retenus=\"" + std::to_string(r) + "\">\n<tr><td class=\"code\">" +
            identifiant_code(*libelle) + "</td><td class=\"libelle\">" +
            texte_html(libelle->texte) + "</td><td class=\"n\">" + nombre(n) +
            "</td><td class=\"n\">" + pourcentage_fr(n, lus_) + "</td><td class=\"n\">" +
            pourcentage_fr(n, groupes_) + "</td><td class=\"n\">" + nombre(r) + "</td><td>" +
            barre(n, groupes_, barre_classe) +
            "</td></tr>\n<tr class=\"renvois\"><td></td><td colspan=\"6\">";
      renvois(compte->enregistrements);
      h_ += "</td></tr>\n</tbody>\n";
    }
  }

  // Opens a table that note_codes closes: the two go around lignes_de_codes, and a column added
  // here changes its rows and its colspan too.
  static constexpr std::string_view ENTETE_CODES =
      "<table class=\"codes\">\n<thead><tr><th>Code</th><th>Libellé</th><th "
      "class=\"n\">Nombre</th><th class=\"n\">% des lus</th><th class=\"n\">% des "
      "groupés</th><th class=\"n\">dont code retour</th><th></th></tr></thead>\n";

  // Ends both the table and the section, so a caller writes nothing more after it.
  void note_codes(std::string_view sous_chaque_code) {
    h_ += "</table>\n<p class=\"note\">« % des lus » : part des " + nombre(lus_) +
          " enregistrements lus, comme dans le rapport d'exécution. « % des groupés » : part "
          "des " +
          nombre(groupes_) +
          " enregistrements qui ont été contrôlés et groupés (un RAPSS écrit pour chacun). " +
          std::string(sous_chaque_code) + "</p>\n</section>\n";
  }

  void codes(bool bloquants) {
    // One method for two sections; the flag picks the nature of the findings, the identifier, the
    // wording and the colour.
    const auto liste =
        constats_de({bloquants ? NatureConstat::bloquante : NatureConstat::non_bloquante});
    const std::string id = bloquants ? "codes-bloquants" : "codes-non-bloquants";
    h_ += "<section id=\"" + id + "\">\n<h2>" +
          (bloquants ? std::string("Codes bloquants") : std::string("Codes non bloquants")) +
          "</h2>\n";
    // The early exit has to close the section itself, since note_codes is not reached.
    if (liste.empty()) {
      h_ += std::string("<p class=\"vide\">Aucun enregistrement n'a reçu de code ") +
            (bloquants ? "bloquant" : "non bloquant") + ".</p>\n</section>\n";
      return;
    }
    h_ += std::string("<p>") +
          (bloquants ? "Un code bloquant empêche le groupage de l'enregistrement : pas de GHPC "
                       "(9999), pas de zone tarifaire calculée. Le code 027 (hors période) n'en "
                       "est pas un : il a sa propre section."
                     : "Un code non bloquant signale une anomalie ; l'enregistrement est groupé.") +
          " Chaque enregistrement compte une fois par code reçu ; son code retour, celui du "
          "fichier des erreurs, est le plus petit code bloquant, sinon le plus petit non "
          "bloquant (027 pour un enregistrement hors période).</p>\n";
    h_ += ENTETE_CODES;
    lignes_de_codes(liste, bloquants ? "bloquante" : "non bloquante",
                    bloquants ? "s-bloq" : "s-nonbloq");
    note_codes(
        "Sous chaque code, les enregistrements qui l'ont reçu : numéro de séjour, ligne du "
        "fichier d'entrée, champ, valeur lue et, quand le traitement le sait, pourquoi elle ne "
        "convient pas.");
  }

  // Code 027 apart: nothing to correct.
  void hors_periode() {
    const auto liste = constats_de({NatureConstat::hors_periode});
    h_ += "<section id=\"hors-periode\">\n<h2>Hors période (027)</h2>\n";
    if (liste.empty()) {
      h_ += "<p class=\"vide\">Aucun enregistrement n'est hors de la période " + periode_html() +
            ".</p>\n</section>\n";
      return;
    }
    h_ +=
        "<p>Le code 027 n'est pas une erreur à corriger : il remplace le code retour des "
        "enregistrements dont la sous-séquence ne finit pas strictement entre les bornes de la "
        "période " +
        periode_html() +
        ". Ils n'ont pas de GHPC (9999) ; le fichier des erreurs bloquantes les reçoit et le "
        "rapport d'exécution les compte parmi les erreurs bloquantes. Ceux qui ont aussi un code "
        "bloquant sont dans « <a href=\"#a-corriger\">À corriger</a> ».</p>\n";
    h_ += ENTETE_CODES;
    // The share of return codes in these rows comes from the same count as for the other codes,
    // looked up by the number of the label.
    lignes_de_codes(liste, "hors période", "s-hp");
    note_codes(
        "Sous le code, les enregistrements hors période : numéro de séjour, ligne du fichier "
        "d'entrée et fin de la sous-séquence.");
  }

  // One stay to correct: a row per record, with every code of each.
  void sejour_a_corriger(const SejourACorriger& s) {
    // Number of rows that the cell of the stay covers: one for each record shown, plus one when
    // some were left out. Three records shown and two omitted give 4; a wrong number would shift
    // the columns of the next stay.
    const std::size_t lignes = s.enregistrements.size() + (s.enregistrements_omis > 0 ? 1 : 0);
    h_ += std::string("<tbody class=\"a-corriger ") + (s.bloquant ? "bloquant" : "non-bloquant") +
          "\" data-sejour=\"" + texte_html(s.num_sejour) + "\" data-gravite=\"" +
          (s.bloquant ? "bloquante" : "non bloquante") + "\">\n";
    bool premiere = true;
    for (const EnregistrementACorriger& e : s.enregistrements) {
      h_ += "<tr data-ligne=\"" + std::to_string(e.ligne) + "\">";
      // The stay's cell is written in the first row alone and reaches down over the others, which
      // therefore have three cells instead of four.
      if (premiere) {
        h_ += "<td class=\"sejour\" rowspan=\"" + std::to_string(lignes) + "\">" +
              (s.num_sejour.empty() ? std::string("<span class=\"vide\">sans numéro</span>")
                                    : texte_html(s.num_sejour)) +
              "</td>";
        premiere = false;
      }
      h_ += "<td class=\"n\">" + nombre(e.ligne) + "</td><td class=\"code\">" +
            texte_html(e.num_sequence) + " / " + texte_html(e.num_sous_sequence);
      if (e.hors_periode) h_ += "<br><span class=\"marque\">hors période</span>";
      h_ += "</td><td><ul class=\"codes\">";
      for (const ConstatACorriger& k : e.constats) constat_a_corriger(k);
      h_ += "</ul></td></tr>\n";
    }
    // The columns left beside the stay's cell are three, hence the colspan.
    if (s.enregistrements_omis > 0) {
      h_ += "<tr><td colspan=\"3\" class=\"omis\" data-omis=\"" +
            std::to_string(s.enregistrements_omis) + "\">… et " +
            compte(s.enregistrements_omis, "autre sous-séquence", "autres sous-séquences") +
            " de ce séjour" + ou_est_la_suite() + ".</td></tr>\n";
    }
    h_ += "</tbody>\n";
  }

  // One code of a record to correct: its label, field, value and hint.
  void constat_a_corriger(const ConstatACorriger& k) {
    // Any nature other than bloquante is shown as non-blocking. The class takes a hyphen because a
    // blank would make it two classes, while data-nature keeps the words as they are.
    const bool bloquant = k.nature == NatureConstat::bloquante;
    h_ += std::string("<li class=\"") + (bloquant ? "bloquante" : "non-bloquante") +
          "\" data-code=\"" + identifiant_code(*k.libelle) + "\" data-nature=\"" +
          (bloquant ? "bloquante" : "non bloquante") + "\"><span class=\"code\">" +
          identifiant_code(*k.libelle) + "</span> " + texte_html(k.libelle->texte);
    if (k.nouveau) h_ += " <span class=\"marque nouveau\">nouveau</span>";
    if (!k.champ.empty() || !k.explication.empty()) {
      h_ += "<span class=\"detail\">";
      // The value is shown with its field alone: a finding without a field name shows just its
      // explanation, if it has one.
      if (!k.champ.empty()) {
        h_ += texte_html(k.champ) + " : « <span class=\"valeur\">" + texte_html(k.valeur) +
              "</span> »";
      }
      if (!k.explication.empty()) {
        h_ += std::string(k.champ.empty() ? "" : " ") + "<span class=\"explication\">— " +
              texte_html(k.explication) + "</span>";
      }
      h_ += "</span>";
    }
    h_ += "</li>";
  }

  // What to correct, stay by stay: every code of every record of the stay.
  void a_corriger() {
    const ListeACorriger& l = d_.a_corriger;
    h_ += "<section id=\"a-corriger\">\n<h2>À corriger</h2>\n";
    // Taken from the counters and not from the length of the list, which may hold fewer stays than
    // there are.
    const std::int64_t total = l.nb_sejours_bloquants + l.nb_sejours_non_bloquants;
    if (total == 0) {
      h_ +=
          "<p class=\"vide\">Rien à corriger : aucun enregistrement groupé n'a reçu de code "
          "bloquant ni de code non bloquant.</p>\n</section>\n";
      return;
    }
    h_ += "<p>" + compte(l.nb_sejours_bloquants, "séjour a", "séjours ont") +
          " un code bloquant (pas de GHPC tant qu'il n'est pas corrigé) et " +
          compte(l.nb_sejours_non_bloquants, "séjour n'a", "séjours n'ont") +
          " que des codes non bloquants. Ils viennent dans cet ordre, chacun par numéro de "
          "séjour, avec chacune de ses sous-séquences (ligne du fichier d'entrée) et tous ses "
          "codes : libellé, champ, valeur trouvée et, quand le traitement le sait, pourquoi elle "
          "ne convient pas. Un séjour, ce sont les lignes qui se suivent avec le même numéro, "
          "comme les numérote le fichier de correspondance. Le code 027 n'y figure pas ; les "
          "lignes rejetées sont dans « <a href=\"#rejets\">Lignes rejetées</a> ».</p>\n";
    h_ +=
        "<table class=\"a-corriger\">\n<thead><tr><th>Séjour</th><th "
        "class=\"n\">Ligne</th><th>Séquence, sous-séquence</th><th>Codes</th></tr></thead>\n";
    // Counted while listing, to tell how many of the omitted stays have a blocking code. With 60
    // blocked and 100 other stays, and 50 listed that are all blocked, the line says 110 others,
    // of which 10 blocked.
    std::int64_t bloquants_montres = 0;
    for (const SejourACorriger& s : l.sejours) {
      if (s.bloquant) ++bloquants_montres;
      sejour_a_corriger(s);
    }
    h_ += "</table>\n";
    const std::int64_t omis = total - static_cast<std::int64_t>(l.sejours.size());
    if (omis > 0) {
      h_ += "<p class=\"omis\" data-omis=\"" + std::to_string(omis) + "\">… et " +
            compte(omis, "autre séjour", "autres séjours") + " à corriger, dont " +
            nombre(l.nb_sejours_bloquants - bloquants_montres) + " avec un code bloquant" +
            ou_est_la_suite() + ".</p>\n";
    }
    h_ += "</section>\n";
  }

  void rejets() {
    // Fatal errors join the rejected lines because both count among the ignored records and give
    // no RAPSS; data-genre keeps them apart.
    const auto liste = constats_de({NatureConstat::ligne_rejetee, NatureConstat::fatale});
    h_ += "<section id=\"rejets\">\n<h2>Lignes rejetées</h2>\n";
    if (liste.empty()) {
      h_ += "<p class=\"vide\">Aucune ligne n'a été rejetée.</p>\n</section>\n";
      return;
    }
    h_ +=
        "<p>Une ligne rejetée n'est ni contrôlée ni groupée : elle compte parmi les "
        "enregistrements ignorés du rapport et n'a pas de RAPSS. Une erreur fatale (mémoire, "
        "tables) fait refuser l'enregistrement par le groupage.</p>\n";
    // Has its own heading, because these lines were not grouped: the share of the grouped gives
    // way to the share of the ignored. There are five columns, so the row of records spans 1 + 4.
    h_ +=
        "<table class=\"codes\">\n<thead><tr><th>Code</th><th>Motif</th><th "
        "class=\"n\">Lignes</th><th class=\"n\">% des lus</th><th "
        "class=\"n\">% des ignorés</th></tr></thead>\n";
    for (const auto& [libelle, compte] : liste) {
      const std::int64_t n = compte->enregistrements.nombre;
      h_ += "<tbody class=\"groupe code\" data-code=\"" + identifiant_code(*libelle) +
            "\" data-genre=\"" + (compte->nature == NatureConstat::fatale ? "fatale" : "rejet") +
            "\" data-nombre=\"" + std::to_string(n) + "\">\n<tr><td class=\"code\">" +
            identifiant_code(*libelle) + "</td><td class=\"libelle\">" +
            texte_html(libelle->texte) + "</td><td class=\"n\">" + nombre(n) +
            "</td><td class=\"n\">" + pourcentage_fr(n, lus_) + "</td><td class=\"n\">" +
            pourcentage_fr(n, c_.nb_ignores) +
            "</td></tr>\n<tr class=\"renvois\"><td></td><td colspan=\"4\">";
      renvois(compte->enregistrements);
      h_ += "</td></tr>\n</tbody>\n";
    }
    h_ += "</table>\n<p class=\"note\">« % des lus » : part des " + nombre(lus_) +
          " lignes lues ; « % des ignorés » : part des " + nombre(c_.nb_ignores) +
          " enregistrements ignorés du rapport.</p>\n</section>\n";
  }

  // What the run found about itself: first what stops the grouping, then
  // the rest, the most frequent first.
  void constats_execution() {
    auto liste = constats_de({NatureConstat::execution});
    // The stable form keeps the order by frequency inside each of the two groups. A plain
    // partition could mix it up.
    std::stable_partition(liste.begin(), liste.end(),
                          [](const auto& e) { return arrete_le_groupage(*e.first); });
    h_ += "<section id=\"execution\">\n<h2>Constats sur le traitement</h2>\n";
    if (liste.empty()) {
      h_ +=
          "<p class=\"vide\">Rien à signaler sur les tables, la période ni les numéros "
          "FINESS.</p>\n</section>\n";
      return;
    }
    // No percentages here: these findings are about the run and not about a share of its records.
    h_ +=
        "<table class=\"codes\">\n<thead><tr><th>Code</th><th>Constat</th><th "
        "class=\"n\">Fois</th></tr></thead>\n";
    for (const auto& [libelle, compte] : liste) {
      const std::int64_t n = compte->enregistrements.nombre;
      h_ += "<tbody class=\"groupe code\" data-code=\"" + identifiant_code(*libelle) +
            "\" data-genre=\"execution\" data-nombre=\"" + std::to_string(n) + "\" data-arrete=\"" +
            (arrete_le_groupage(*libelle) ? "oui" : "non") + "\">\n<tr><td class=\"code\">" +
            identifiant_code(*libelle) + "</td><td class=\"libelle\">" +
            texte_html(libelle->texte) + "</td><td class=\"n\">" + nombre(n) +
            "</td></tr>\n<tr class=\"renvois\"><td></td><td colspan=\"2\">";
      renvois(compte->enregistrements);
      h_ += "</td></tr>\n</tbody>\n";
    }
    h_ += "</table>\n</section>\n";
  }

  void ghpc() {
    // Copied so that it can be sorted by count. The stable sort leaves codes with equal counts in
    // the order in which d_.ghpc gives them.
    std::vector<std::pair<std::string, std::int64_t>> liste(d_.ghpc.begin(), d_.ghpc.end());
    std::stable_sort(liste.begin(), liste.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    h_ += "<section id=\"ghpc\">\n<h2>Répartition des GHPC</h2>\n";
    if (liste.empty()) {
      h_ += "<p class=\"vide\">Aucun enregistrement n'a été groupé.</p>\n</section>\n";
      return;
    }
    h_ +=
        "<table class=\"ghpc\">\n<thead><tr><th>GHPC</th><th></th><th "
        "class=\"n\">Nombre</th><th class=\"n\">% des lus</th><th class=\"n\">% des "
        "groupés</th><th></th></tr></thead>\n<tbody>\n";
    for (const auto& [code, n] : liste) {
      h_ += "<tr data-ghpc=\"" + texte_html(code) + "\" data-nombre=\"" + std::to_string(n) +
            "\"><td class=\"code\">" + texte_html(code) + "</td><td class=\"note\">";
      if (code == GHPC_SANS_GROUPAGE) {
        h_ +=
            "pas de GHPC : enregistrement bloqué, hors période, ou sans ligne de la table des GHPC "
            "pour ses codes";
      }
      h_ += "</td><td class=\"n\">" + nombre(n) + "</td><td class=\"n\">" +
            pourcentage_fr(n, lus_) + "</td><td class=\"n\">" + pourcentage_fr(n, groupes_) +
            "</td><td>" + barre(n, groupes_, "s-info") + "</td></tr>\n";
    }
    h_ += "</tbody>\n</table>\n<p class=\"note\">GHPC des " + nombre(groupes_) +
          " RAPSS écrits. « % des lus » : part des " + nombre(lus_) +
          " enregistrements lus ; « % des groupés » : part des " + nombre(groupes_) +
          " enregistrements groupés.</p>\n</section>\n";
  }

  void zones() {
    std::int64_t tranches = 0;
    std::int64_t jours = 0;
    // The totals come first because each row below needs them for its shares. The rows themselves
    // keep the order of d_.zones and are not sorted by count.
    for (const auto& [zone, compte] : d_.zones) {
      tranches += compte.tranches;
      jours += compte.jours;
    }
    h_ += "<section id=\"zones\">\n<h2>Répartition des zones tarifaires</h2>\n";
    if (d_.zones.empty()) {
      h_ += "<p class=\"vide\">Aucune zone tarifaire n'a été donnée.</p>\n</section>\n";
      return;
    }
    h_ +=
        "<table class=\"zones\">\n<thead><tr><th>Zone</th><th></th><th "
        "class=\"n\">Tranches</th><th "
        "class=\"n\">% des tranches</th><th class=\"n\">Journées</th><th class=\"n\">% des "
        "journées</th><th></th></tr></thead>\n<tbody>\n";
    for (const auto& [zone, compte] : d_.zones) {
      // The visible zone has at least two digits, 3 being shown as 03 and 10 as 10, while
      // data-zone holds the plain number. A negative zone gets no zero in front.
      h_ += "<tr data-zone=\"" + std::to_string(zone) + "\" data-tranches=\"" +
            std::to_string(compte.tranches) + "\" data-jours=\"" + std::to_string(compte.jours) +
            "\"><td class=\"code\">" + (zone >= 0 && zone < 10 ? "0" : "") + std::to_string(zone) +
            "</td><td class=\"note\">";
      if (zone == ZONE_BLOQUEE) {
        h_ += "enregistrement bloqué ou hors période : pas de zone calculée";
      } else if (zone == 0) {
        h_ += "aucun seuil ne correspond au produit des coefficients";
      }
      h_ += "</td><td class=\"n\">" + nombre(compte.tranches) + "</td><td class=\"n\">" +
            pourcentage_fr(compte.tranches, tranches) + "</td><td class=\"n\">" +
            nombre(compte.jours) + "</td><td class=\"n\">" + pourcentage_fr(compte.jours, jours) +
            "</td><td>" + barre(compte.jours, jours, "s-info") + "</td></tr>\n";
    }
    h_ += "</tbody>\n</table>\n<p class=\"note\">Les " + nombre(groupes_) +
          " RAPSS écrits comptent " + nombre(tranches) + " tranches de zone tarifaire pour " +
          nombre(jours) +
          " journées. Les pourcentages sont des tranches et des journées de toutes les zones ; "
          "une sous-séquence peut être découpée en plusieurs tranches.</p>\n</section>\n";
  }

  void comparaison() {
    h_ += "<section id=\"comparaison\">\n<h2>Conformité du groupage fourni</h2>\n";
    // Without a record in the H12 format no grouping was supplied, so a table of zeros would say
    // nothing. The shares further down use the number of records compared, which is counted
    // separately.
    if (c_.nb_h12 == 0) {
      h_ += "<p class=\"vide\">Le fichier d'entrée " + texte_html(texte_reglage(c_.FicRPSSorig)) +
            " ne contient que des RPSS non groupés : il n'y a rien à comparer.</p>\n</section>\n";
      return;
    }
    const CompteursComparaison& k = c_.comparaison;
    // The position in this table is a key: the same index reads d_.periode_seule and
    // d_.comparaison, and is compared with COMPARAISON_CODE_RETOUR for the colour. Moving a row
    // here without moving the others would put records under the wrong heading. Too many rows do
    // not compile, but a missing one would leave an empty row without warning.
    const std::pair<std::int64_t, std::string_view> lignes[NB_LIGNES_COMPARAISON] = {
        {k.nb_groupage_identique, "groupés à l'identique"},
        {k.nb_code_retour_different,
         "dont le groupage est identique mais le code retour est différent"},
        {k.nb_zones_differentes,
         "dont le GHPC est identique mais les zones tarifaires sont différentes"},
        {k.nb_ghpc_different,
         "dont le GHPC est différent mais les zones tarifaires sont identiques"},
        {k.nb_ghpc_et_zones_differents, "dont le GHPC et les zones tarifaires sont différents"},
    };
    h_ +=
        "<p>Les enregistrements au format H12 portent déjà un groupage, que le traitement "
        "compare à celui qu'il calcule. " +
        nombre(d_.nb_compares) + " enregistrements ont été comparés.</p>\n";
    h_ +=
        "<table class=\"comparaison\">\n<thead><tr><th>RPSS</th><th "
        "class=\"n\">Nombre</th><th class=\"n\">% des lus</th><th class=\"n\">% des "
        "comparés</th><th></th></tr></thead>\n";
    for (std::size_t i = 0; i < NB_LIGNES_COMPARAISON; ++i) {
      const auto& [valeur, texte] = lignes[i];
      const std::int64_t seule = d_.periode_seule[i];
      h_ += "<tbody class=\"groupe issue\" data-ligne=\"" + std::to_string(i) +
            "\" data-nombre=\"" + std::to_string(valeur) + "\" data-periode-seule=\"" +
            std::to_string(seule) + "\">\n<tr><td>" + std::string(texte);
      // Part of the row's own count, not an addition to it.
      if (seule > 0) {
        h_ += "<br><span class=\"note\">dont " + nombre(seule) +
              " hors période, dont la différence ne vient que de la période</span>";
      }
      h_ += "</td><td class=\"n\">" + nombre(valeur) + "</td><td class=\"n\">" +
            pourcentage_fr(valeur, lus_) + "</td><td class=\"n\">" +
            pourcentage_fr(valeur, d_.nb_compares) + "</td><td>" +
            barre(valeur, d_.nb_compares, i <= COMPARAISON_CODE_RETOUR ? "s-ok" : "s-bloq") +
            "</td></tr>\n<tr class=\"renvois\"><td colspan=\"5\">";
      // The values are comparisons in words here, hence the true: one record a line, without field
      // name or quotes.
      renvois(d_.comparaison[i], true);
      h_ += "</td></tr>\n</tbody>\n";
    }
    h_ += "</table>\n<p class=\"note\">« % des lus » : part des " + nombre(lus_) +
          " enregistrements lus, comme dans le rapport d'exécution (leur somme ne fait pas 100 %). "
          "« % des comparés » : part des " +
          nombre(d_.nb_compares) +
          " enregistrements dont le groupage fourni a été comparé. Un enregistrement groupé à "
          "l'identique avec un autre code retour compte dans les deux premières lignes. Hors "
          "période, le GHPC calculé devient 9999 et le code retour 027 : quand le groupage "
          "fourni est celui que le groupage donnait avant, la ligne le dit, la période seule "
          "faisant la différence. Le fichier des différences donne le détail de chaque GHPC ou "
          "zone différent.</p>\n"
          "</section>\n";
  }

  // A setting: its value as the INI file (or the command) gives it, and the
  // full path of the file or directory that the run uses (`chemin`, the
  // value itself but for the tables directory, which the run normalises).
  void parametre(std::string_view cle, const std::string& valeur, std::string_view role,
                 const std::string* chemin) {
    // The role is added unescaped and must be a text of the program; the value comes from outside
    // and is escaped before it is cut at its separators.
    const std::string_view v = texte_reglage(valeur);
    h_ += "<tr data-cle=\"" + std::string(cle) + "\"><th>" + std::string(cle) + "</th><td>" +
          options_insecables(role) + "</td><td class=\"chemin\">";
    if (v.empty()) {
      h_ += "<span class=\"vide\">vide</span>";
    } else {
      h_ += coupe_aux_separateurs(texte_html(v));
    }
    h_ += "</td><td class=\"chemin\">";
    // A null pointer marks a setting that is not a path; its last cell stays empty, as it does for
    // a path that was not set.
    if (chemin != nullptr && !texte_reglage(*chemin).empty()) {
      h_ += chemin_complet_html(texte_reglage(*chemin));
    }
    h_ += "</td></tr>\n";
  }

  void parametres() {
    // Empty when no record was grouped, because the version is read from a table at the first
    // grouping. The page then says that there is none.
    const std::string version = version_classification(x_.etat->resultat);
    h_ +=
        "<section id=\"parametres\">\n<h2>Paramètres du traitement</h2>\n<dl "
        "class=\"parametres\">\n<dt>Fichier INI</dt><dd class=\"chemin\">" +
        chemin_html(x_.fichier_ini) + " (" + chemin_complet_html(x_.fichier_ini) +
        ")</dd>\n<dt>Période</dt><dd>" + periode_html() +
        " : un RPSS en fait partie quand sa sous-séquence finit strictement après la première "
        "borne et strictement avant la seconde</dd>\n<dt>Version de la classification</dt><dd "
        "data-version=\"" +
        texte_html(version) + "\">" +
        (version.empty()
             ? std::string("<span class=\"vide\">aucune (aucun enregistrement groupé)</span>")
             : texte_html(version)) +
        "</dd>\n</dl>\n";
    h_ +=
        "<h3>Réglages de la section [KORVANE]</h3>\n<table class=\"reglages\">\n<thead><tr><th>"
        "Clé</th><th>Rôle</th><th>Valeur</th><th>Chemin complet</th></tr></thead>\n<tbody>\n";
    // The list of settings drives the rows through pointers to members, so a setting added to
    // reglages() appears here without further change. RepTab is the exception: its value is shown
    // as it was given, and its full path comes from the normalised member that the run uses.
    for (const Reglage& r : reglages()) {
      const bool repertoire = r.membre == &ContexteTraitement::RepTab;
      parametre(r.cle, repertoire ? c_.RepTab_tel_quel : c_.*r.membre, r.role,
                r.chemin ? &(c_.*r.membre) : nullptr);
    }
    h_ +=
        "</tbody>\n</table>\n<p class=\"note\">Un chemin relatif est pris dans le répertoire "
        "courant de la commande ; la dernière colonne le donne en entier, celui du répertoire "
        "des tables terminé par le séparateur que le traitement lui ajoute.</p>\n";

    h_ +=
        "<h3>Tables de référence</h3>\n<table class=\"tables\">\n<thead><tr><th>Table</th><th "
        "class=\"n\">Taille (octets)</th><th>Chemin complet</th></tr></thead>\n<tbody>\n";
    // Described from the normalised directory, the one used by the run. A table without a known
    // size keeps its row, so the reader can see which one is missing and where it was looked for.
    for (const TableDecrite& t : tables_decrites(c_.RepTab)) {
      h_ += "<tr data-table=\"" + std::string(t.nom) + "\"><td class=\"code\">" +
            std::string(t.nom) + "</td><td class=\"n\">" +
            (t.taille ? nombre(static_cast<std::int64_t>(*t.taille))
                      : std::string("<span class=\"vide\">absente ou illisible</span>")) +
            "</td><td class=\"chemin\">" + chemin_complet_html(t.chemin) + "</td></tr>\n";
    }
    h_ +=
        "</tbody>\n</table>\n<p class=\"note\">La version de la classification est lue dans "
        "l'en-tête de hadghpec.tab au premier groupage.</p>\n</section>\n";
  }

  const DonneesRapport& d_;
  const DescriptionExecution& x_;
  const ContexteTraitement& c_;
  // The two bases of the percentages, fixed when the page is made: the records read, and the RAPSS
  // written, which the page takes as the number of grouped records.
  const std::int64_t lus_;
  const std::int64_t groupes_;
  // The page so far. Private methods append to it directly, except those that return a text for
  // their caller to place.
  std::string h_;
};

}  // namespace

std::string texte_html(std::string_view cp1252) {
  // Converted before it is escaped, because utf8_html looks for UTF-8 bytes. In Windows-1252 the
  // bytes C2 85 are two printable characters; read as UTF-8 they would be taken for one control
  // and replaced.
  return utf8_html(utf8_depuis_cp1252(cp1252, U'\uFFFD'));
}

std::string pourcentage_fr(std::int64_t valeur, std::int64_t base) {
  // A share of nothing has no value: an empty input gives a dash instead of a division by zero.
  if (base <= 0) return "—";
  std::string texte = pourcentage_du_rapport(valeur, base);
  // pourcentage_du_rapport can return an empty text, and the question mark keeps the cell from
  // showing a lone percent sign.
  if (texte.empty()) texte = "?";
  // The figure is the one of the run's report, changed just in its form: a decimal comma, and a
  // no-break space so that the sign does not wrap to the next line.
  std::replace(texte.begin(), texte.end(), '.', ',');
  return texte + "\u00A0%";
}

std::string page_html(const DonneesRapport& donnees, const DescriptionExecution& execution) {
  // The Page lives for this one expression, so its references need to hold no longer than the
  // call, and the text it returns owns its bytes.
  return Page(donnees, execution).produit();
}

}  // namespace korvane

/*
 * Turns the text of a table source into a TableSource and a list of errors with their line
 * numbers. Each line is cut into words, then goes to the reader its first word selects; a line
 * with no known keyword is read as a record of the table's kind. The `table` line must come first,
 * because its kind decides what the others may say. After it, a faulty line is reported and
 * reading goes on. The readers share the result, the line number and the current section.
 */
#include "lecture_source.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>

#include "codes.h"
#include "nombres.h"

namespace korvane::outil_tables {

namespace {

constexpr std::int64_t MAX_16 = 65535;
// Limit of a raw geographic code: a 4-byte codegeog record has an 8-bit suffix, which leaves 24
// bits for the code.
constexpr std::int64_t MAX_24 = 16777215;
constexpr std::int64_t MAX_32 = 4294967295;

// One word of a line. The readers need to know whether it was quoted, because a quoted "->", ":"
// or keyword is plain text and a quoted number is refused.
struct Jeton {
  std::string texte;
  bool cite = false;  // a quoted text, escapes already decoded
};

// The carriage return counts as a blank, so lines ending in CR LF read like the others. The line
// feed is not here because the text is already split on it.
bool blanc(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

int chiffre_hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Cuts a line into words. "->" and ":" are words of their own, '#' outside a
// quoted text ends the line.
bool decoupe(std::string_view ligne, std::vector<Jeton>& jetons, std::string& erreur) {
  std::size_t i = 0;
  while (i < ligne.size()) {
    const char c = ligne[i];
    if (blanc(c)) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // The quoted text is built apart from the line, since escapes make it shorter than its
      // source. It becomes a word even when empty, and '#', ':' and "->" inside it lose their
      // special meaning.
      Jeton jeton{"", true};
      ++i;
      bool fermee = false;
      while (i < ligne.size()) {
        const char d = ligne[i];
        if (d == '"') {
          fermee = true;
          ++i;
          break;
        }
        if (d == '\\') {
          if (i + 1 < ligne.size() && (ligne[i + 1] == '"' || ligne[i + 1] == '\\')) {
            jeton.texte += ligne[i + 1];
            i += 2;
            continue;
          }
          // Exactly two hexadecimal digits, in either case: \x41 gives 4 * 16 + 1 = 65, the letter
          // A. With fewer digits the escape falls through to the error below.
          if (i + 3 < ligne.size() && ligne[i + 1] == 'x' && chiffre_hexa(ligne[i + 2]) >= 0 &&
              chiffre_hexa(ligne[i + 3]) >= 0) {
            jeton.texte +=
                static_cast<char>(chiffre_hexa(ligne[i + 2]) * 16 + chiffre_hexa(ligne[i + 3]));
            i += 4;
            continue;
          }
          erreur = "échappement inconnu dans un texte entre guillemets (\\\", \\\\ ou \\xNN)";
          return false;
        }
        jeton.texte += d;
        ++i;
      }
      if (!fermee) {
        erreur = "texte entre guillemets non terminé";
        return false;
      }
      jetons.push_back(std::move(jeton));
    } else if (c == '-' && i + 1 < ligne.size() && ligne[i + 1] == '>') {
      jetons.push_back({"->", false});
      i += 2;
    } else if (c == ':') {
      jetons.push_back({":", false});
      ++i;
    } else {
      // A bare word runs up to a blank or to the start of any other kind of word, so spaces around
      // separators are optional: "12->7" gives "12", "->" and "7". A '-' ends it only when '>'
      // follows, which keeps "-5" in one piece.
      std::size_t fin = i;
      while (fin < ligne.size() && !blanc(ligne[fin]) && ligne[fin] != '#' && ligne[fin] != '"' &&
             ligne[fin] != ':' &&
             !(ligne[fin] == '-' && fin + 1 < ligne.size() && ligne[fin + 1] == '>')) {
        ++fin;
      }
      jetons.push_back({std::string(ligne.substr(i, fin - i)), false});
      i = fin;
    }
  }
  return true;
}

std::string cite(std::string_view texte) {
  return "« " + std::string(texte) + " »";
}

// Holds the state of one reading. The result is moved out at the end of `lit`, so an object serves
// for a single text.
class Lecteur {
 public:
  LectureSource lit(std::string_view texte) {
    if (texte.starts_with("\uFEFF")) texte.remove_prefix(3);  // UTF-8 byte-order mark
    std::size_t debut = 0;
    // The bound is inclusive so that an empty text, or the empty piece after a final line feed,
    // still goes through as a blank line.
    while (debut <= texte.size()) {
      const auto fin = texte.find('\n', debut);
      const auto ligne = texte.substr(debut, fin == std::string_view::npos ? fin : fin - debut);
      ++ligne_;
      // Stops here when no table kind could be established; the error is already in the result.
      if (!lit_ligne(ligne)) return std::move(resultat_);
      if (fin == std::string_view::npos) break;
      debut = fin + 1;
    }
    if (resultat_.table.ligne_table == 0) {
      erreur_ligne(0,
                   "aucune ligne « table » : la première ligne utile doit nommer la table "
                   "(par exemple « table transstd »)");
    }
    return std::move(resultat_);
  }

 private:
  TableSource& table() { return resultat_.table; }

  void erreur(std::string message) { erreur_ligne(ligne_, std::move(message)); }
  void erreur_ligne(int ligne, std::string message) {
    resultat_.erreurs.push_back({ligne, std::move(message)});
  }

  // False when the reading cannot go on.
  bool lit_ligne(std::string_view ligne) {
    std::vector<Jeton> jetons;
    std::string probleme;
    if (!decoupe(ligne, jetons, probleme)) {
      erreur(probleme);
      // Once the kind is known, a line that cannot be cut is skipped and the next ones are still
      // read. Before that, nothing can be made of them.
      return table().ligne_table != 0;
    }
    if (jetons.empty()) return true;
    // A quoted first word gives an empty keyword, so it cannot start a statement and the line is
    // treated as a record.
    const std::string& mot = jetons[0].cite ? std::string() : jetons[0].texte;
    if (table().ligne_table == 0) return lit_table(jetons);
    if (mot == "table") {
      erreur("« table » déjà donné ligne " + std::to_string(table().ligne_table));
    } else if (mot == "section") {
      lit_section(jetons);
    } else if (mot == "descripteur") {
      lit_descripteur(jetons);
    } else if (mot == "version") {
      lit_version(jetons);
    } else if (mot == "ordre") {
      lit_ordre(jetons);
    } else if (mot == "long_enreg") {
      lit_long_enreg(jetons);
    } else if (mot == "index") {
      lit_index(jetons);
    } else if (mot == "octets") {
      lit_octets(jetons);
    } else if (mot == "tronque" || mot == "complete") {
      // Both statements have the same form, so one reader fills whichever of the two fields it is
      // given.
      lit_taille(jetons, mot == "tronque" ? table().tronque : table().complete);
    } else if (mot == "brut") {
      lit_brut(jetons);
    } else {
      lit_enregistrement(jetons);
    }
    return true;
  }

  bool lit_table(const std::vector<Jeton>& jetons) {
    if (jetons.size() != 2 || jetons[0].cite || jetons[0].texte != "table" || jetons[1].cite) {
      erreur("la première ligne utile doit nommer la table, par exemple « table transstd »");
      return false;
    }
    const auto genre = genre_de_nom(jetons[1].texte);
    if (!genre) {
      erreur("type de table inconnu " + cite(jetons[1].texte) +
             " (transstd, hadghpec, transint, reffghad, diagctrl ou codegeog)");
      return false;
    }
    // The assignment replaces the whole table, so the line number has to be set after it. A
    // non-zero `ligne_table` is what tells the rest of the class that the kind is known.
    resultat_.table = table_vide(*genre);
    table().ligne_table = ligne_;
    // With a single section (hadghpec, diagctrl) there is nothing to choose, and records may
    // follow at once without a `section` line. The other container kinds keep -1 until one is
    // given.
    if (nb_sections(*genre) == 1) section_ = 0;
    return true;
  }

  // --- numbers -------------------------------------------------------------

  std::optional<std::int64_t> rapporte(const Jeton& jeton, Nombre nombre, std::int64_t min,
                                       std::int64_t max, std::string_view quoi, int decimales) {
    // The state is tested before the value, which is compared with the limits only for a number
    // that was read properly. The limits count units of the last decimal: 65535 with two decimals
    // means 655.35, and the message writes them that way. An empty result always means that the
    // error has been reported, so callers just give up.
    if (jeton.cite || nombre.etat == EtatLecture::pas_un_nombre) {
      erreur(std::string(quoi) + " : nombre attendu, trouvé " + cite(jeton.texte));
      return std::nullopt;
    }
    if (nombre.etat == EtatLecture::trop_de_decimales) {
      erreur(std::string(quoi) + " " + jeton.texte + " : au plus " + std::to_string(decimales) +
             " décimales");
      return std::nullopt;
    }
    if (nombre.etat == EtatLecture::trop_grand || nombre.valeur < min || nombre.valeur > max) {
      erreur(std::string(quoi) + " " + jeton.texte + " hors limites (" +
             ecrit_decimal(min, decimales, true) + " à " + ecrit_decimal(max, decimales, true) +
             ")");
      return std::nullopt;
    }
    return nombre.valeur;
  }

  std::optional<std::int64_t> entier(const Jeton& jeton, std::int64_t min, std::int64_t max,
                                     std::string_view quoi) {
    return rapporte(jeton, lit_entier(jeton.texte, false), min, max, quoi, 0);
  }

  // A raw value: decimal or 0x hexadecimal.
  std::optional<std::int64_t> brut(std::string_view texte, const Jeton& jeton, std::int64_t min,
                                   std::int64_t max, std::string_view quoi) {
    // `texte` is what gets converted and `jeton` what the messages quote. They differ for values
    // written with a leading '=', where the sign is cut off before conversion but still shown to
    // the user.
    return rapporte(jeton, lit_entier(texte, true), min, max, quoi, 0);
  }

  std::optional<std::int64_t> decimal(const Jeton& jeton, int decimales, std::int64_t min,
                                      std::int64_t max, std::string_view quoi) {
    return rapporte(jeton, lit_decimal(jeton.texte, decimales), min, max, quoi, decimales);
  }

  // --- statements ----------------------------------------------------------

  bool nombre_de_mots(const std::vector<Jeton>& jetons, std::size_t min, std::size_t max,
                      std::string_view forme) {
    // `min` and `max` count the keyword itself, so a statement with one argument asks for 2.
    if (jetons.size() < min || jetons.size() > max) {
      erreur("forme attendue : « " + std::string(forme) + " »");
      return false;
    }
    return true;
  }

  bool genre_parmi(std::initializer_list<Genre> genres, std::string_view quoi) {
    for (const Genre g : genres) {
      if (g == table().genre) return true;
    }
    erreur(std::string(quoi) + " n'existe pas dans une table " +
           std::string(nom_genre(table().genre)));
    return false;
  }

  // Takes a 0-based index, whereas sources and messages number sections from 1.
  void ouvre_section(int k, int ligne) {
    auto& s = table().sections[static_cast<std::size_t>(k)];
    s.ouverte = true;
    s.ligne = ligne;
    section_ = k;
  }

  void lit_section(const std::vector<Jeton>& jetons) {
    const Genre genre = table().genre;
    const int n = nb_sections(genre);
    if (n == 0) {
      erreur("une table codegeog n'a pas de sections");
      return;
    }
    if (!nombre_de_mots(jetons, 2, 3, "section NUMERO [NOM]")) return;
    int numero = 0;
    std::string_view nom;
    const auto lu = lit_entier(jetons[1].texte, false);
    // Two ways to name a section: a number, with an optional name to confirm it, or a name alone.
    // Anything that is not a readable number is taken as a name, and then no third word is
    // allowed.
    if (!jetons[1].cite && lu.etat == EtatLecture::ok) {
      if (lu.valeur < 1 || lu.valeur > n) {
        erreur("section " + jetons[1].texte + " : une table " + std::string(nom_genre(genre)) +
               " a les sections 1 à " + std::to_string(n));
        return;
      }
      numero = static_cast<int>(lu.valeur);
      if (jetons.size() == 3) nom = jetons[2].texte;
    } else {
      if (jetons.size() == 3) {
        erreur("forme attendue : « section NUMERO [NOM] »");
        return;
      }
      nom = jetons[1].texte;
    }
    // Looks the name up when one is given or when there is no number. If both are present they
    // must agree: in a transstd table "section 2 mpa" is accepted and "section 1 mpa" refused,
    // with the list of valid pairs in the message.
    if (!nom.empty() || numero == 0) {
      int par_nom = 0;
      for (int k = 1; k <= n; ++k) {
        if (nom_section(genre, k) == nom) par_nom = k;
      }
      if (par_nom == 0 || (numero != 0 && numero != par_nom)) {
        std::string noms;
        for (int k = 1; k <= n; ++k) {
          noms +=
              (k > 1 ? ", " : "") + std::to_string(k) + " " + std::string(nom_section(genre, k));
        }
        erreur("section " + cite(nom) + " inconnue dans une table " +
               std::string(nom_genre(genre)) + " (" + noms + ")");
        return;
      }
      numero = par_nom;
    }
    const auto& s = table().sections[static_cast<std::size_t>(numero - 1)];
    // A section cannot be resumed once begun, so its records come from one stretch of the source.
    // The line is 0 when the section was opened by its first record or descriptor, without a
    // `section` line, and is then left out of the message.
    if (s.ouverte) {
      erreur("section " + std::to_string(numero) + " déjà commencée" +
             (s.ligne != 0 ? " ligne " + std::to_string(s.ligne) : std::string()));
      return;
    }
    ouvre_section(numero - 1, ligne_);
  }

  // The section that receives records and descriptors, or -1 with an error.
  int section_courante(std::string_view quoi) {
    if (section_ < 0) {
      erreur(std::string(quoi) + " avant toute section : commencer par « section 1 » (ou son nom)");
      return -1;
    }
    auto& s = table().sections[static_cast<std::size_t>(section_)];
    // Marks the section as begun even without a `section` line, so that a later one for it is
    // refused.
    s.ouverte = true;
    return section_;
  }

  void lit_descripteur(const std::vector<Jeton>& jetons) {
    if (!genre_parmi(
            {Genre::transstd, Genre::hadghpec, Genre::transint, Genre::reffghad, Genre::diagctrl},
            "« descripteur »")) {
      return;
    }
    const int k = section_courante("« descripteur »");
    if (k < 0) return;
    auto& d = table().sections[static_cast<std::size_t>(k)].descripteur;
    if (d.ligne != 0) {
      erreur("descripteur de la section " + std::to_string(k + 1) + " déjà donné ligne " +
             std::to_string(d.ligne));
      return;
    }
    if (!nombre_de_mots(jetons, 2, 4, "descripteur long_enreg=N long_section=N debut_section=N")) {
      return;
    }
    // Set before the fields are read, so a descriptor with faulty fields still counts as given and
    // a second one is refused. Each field is judged on its own: a wrong one is reported and the
    // next is still read.
    d.ligne = ligne_;
    for (std::size_t i = 1; i < jetons.size(); ++i) {
      const std::string& mot = jetons[i].texte;
      const auto egal = mot.find('=');
      const std::string champ = mot.substr(0, egal);
      const std::string valeur = egal == std::string::npos ? std::string() : mot.substr(egal + 1);
      if (jetons[i].cite || egal == std::string::npos ||
          (champ != "long_enreg" && champ != "long_section" && champ != "debut_section")) {
        erreur(
            "champ de descripteur attendu (long_enreg=N, long_section=N ou debut_section=N), "
            "trouvé " +
            cite(mot));
        continue;
      }
      const bool deja = (champ == "long_enreg" && d.long_enreg) ||
                        (champ == "long_section" && d.long_section) ||
                        (champ == "debut_section" && d.debut_section);
      if (deja) {
        erreur(champ + " donné deux fois");
        continue;
      }
      // The value is wrapped in a word of its own so that a message quotes only what follows the
      // '='. The record length has 8 bits in a descriptor, the other two fields 32.
      const auto v = brut(valeur, {valeur, false}, 0, champ == "long_enreg" ? 255 : MAX_32, champ);
      if (!v) continue;
      if (champ == "long_enreg") d.long_enreg = static_cast<std::uint8_t>(*v);
      if (champ == "long_section") d.long_section = static_cast<std::uint32_t>(*v);
      if (champ == "debut_section") d.debut_section = static_cast<std::uint32_t>(*v);
    }
  }

  void lit_version(const std::vector<Jeton>& jetons) {
    if (!genre_parmi({Genre::hadghpec}, "« version »")) return;
    if (table().ligne_version != 0) {
      erreur("version déjà donnée ligne " + std::to_string(table().ligne_version));
      return;
    }
    // The quotes are required, and the size is counted in bytes after the escapes are decoded:
    // "\x31\x31" is the same version as "11".
    if (jetons.size() != 2 || !jetons[1].cite || jetons[1].texte.size() != 2) {
      erreur(
          "la version de classification s'écrit entre guillemets, deux caractères : "
          "« version \"11\" »");
      return;
    }
    table().version = {static_cast<std::uint8_t>(jetons[1].texte[0]),
                       static_cast<std::uint8_t>(jetons[1].texte[1])};
    table().ligne_version = ligne_;
  }

  void lit_ordre(const std::vector<Jeton>& jetons) {
    if (jetons.size() != 2 || jetons[1].texte != "libre") {
      erreur("forme attendue : « ordre libre »");
      return;
    }
    // Repeating the statement does no harm; the last line number is kept.
    table().ordre_libre = true;
    table().ligne_ordre_libre = ligne_;
  }

  void lit_long_enreg(const std::vector<Jeton>& jetons) {
    if (!genre_parmi({Genre::reffghad}, "« long_enreg » (hors descripteur)")) return;
    if (!nombre_de_mots(jetons, 2, 2, "long_enreg N")) return;
    if (table().ligne_long_enreg != 0) {
      erreur("long_enreg déjà donné ligne " + std::to_string(table().ligne_long_enreg));
      return;
    }
    // At least 4, the bytes a coefficient takes.
    const auto v = brut(jetons[1].texte, jetons[1], 4, 255, "longueur d'enregistrement");
    if (!v) return;
    // Looks through every section, not only the current one, because the length applies to the
    // whole table.
    for (const auto& s : table().sections) {
      if (!s.enregistrements.empty()) {
        erreur("long_enreg doit précéder les enregistrements");
        return;
      }
    }
    table().long_enreg = static_cast<std::uint8_t>(*v);
    table().ligne_long_enreg = ligne_;
  }

  void lit_index(const std::vector<Jeton>& jetons) {
    if (!genre_parmi({Genre::diagctrl, Genre::codegeog}, "« index »")) return;
    if (!nombre_de_mots(
            jetons, 3, 3,
            table().genre == Genre::diagctrl ? "index CATEGORIE N" : "index PREFIXE N")) {
      return;
    }
    int entree = -1;
    std::optional<std::int64_t> valeur;
    if (table().genre == Genre::diagctrl) {
      const auto c = numero_categorie(jetons[1].texte);
      if (!c) {
        erreur("catégorie attendue (une lettre et deux chiffres), trouvé " + cite(jetons[1].texte));
        return;
      }
      entree = *c;
      valeur = brut(jetons[2].texte, jetons[2], 0, MAX_16, "entrée d'index");
    } else {
      // "fin" names the entry after the last prefix, number 1020, which makes the 1021 entries of
      // the index. It is tested first because it is not a prefix.
      const auto p = jetons[1].texte == "fin" ? std::optional<int>(NB_PREFIXES)
                                              : numero_prefixe(jetons[1].texte);
      if (!p) {
        erreur("préfixe attendu (000 à 999, 2A0 à 2A9, 2B0 à 2B9, ou fin), trouvé " +
               cite(jetons[1].texte));
        return;
      }
      entree = *p;
      // The codegeog index is signed, hence limits that differ from those of diagctrl.
      valeur = brut(jetons[2].texte, jetons[2], -32768, 32767, "entrée d'index");
    }
    if (!valeur) return;
    // The map is keyed by entry number, so an entry given twice is caught here instead of silently
    // replacing the first.
    const auto deja = table().index.find(entree);
    if (deja != table().index.end()) {
      erreur("entrée d'index " + jetons[1].texte + " déjà donnée ligne " +
             std::to_string(deja->second.ligne));
      return;
    }
    table().index[entree] = {ligne_, static_cast<std::int32_t>(*valeur)};
  }

  // Hexadecimal bytes: "ff", "00ff", ...; false after an error.
  bool octets_hexa(const Jeton& jeton, std::vector<std::uint8_t>& octets) {
    const std::string& t = jeton.texte;
    // The whole word is checked before a byte is added, so a refused word leaves `octets` as it
    // was. Digits go in pairs, high half first: "0aff" gives 10 then 255.
    bool bon = !t.empty() && t.size() % 2 == 0;
    for (const char c : t) bon = bon && chiffre_hexa(c) >= 0;
    if (!bon) {
      erreur("octets en hexadécimal attendus (par paires de chiffres : 0a ff), trouvé " + cite(t));
      return false;
    }
    for (std::size_t i = 0; i < t.size(); i += 2) {
      octets.push_back(static_cast<std::uint8_t>(chiffre_hexa(t[i]) * 16 + chiffre_hexa(t[i + 1])));
    }
    return true;
  }

  void lit_octets(const std::vector<Jeton>& jetons) {
    if (!nombre_de_mots(jetons, 3, std::numeric_limits<std::size_t>::max(),
                        "octets POSITION VALEURS...")) {
      return;
    }
    const auto position = brut(jetons[1].texte, jetons[1], 0,
                               static_cast<std::int64_t>(TAILLE_FICHIER_MAX), "position");
    if (!position) return;
    OctetsBruts o{ligne_, static_cast<std::uint64_t>(*position), {}};
    for (std::size_t i = 2; i < jetons.size(); ++i) {
      // Quoted text and hexadecimal words may be mixed, and their bytes follow each other in the
      // order written. One bad word drops the whole statement, as the bytes after it would have no
      // sure position.
      if (jetons[i].cite) {
        o.valeurs.insert(o.valeurs.end(), jetons[i].texte.begin(), jetons[i].texte.end());
      } else if (!octets_hexa(jetons[i], o.valeurs)) {
        return;
      }
    }
    // The sum cannot overflow, since the position is already limited to 16 MiB. Bytes that end
    // exactly at the limit are accepted.
    if (o.position + o.valeurs.size() > TAILLE_FICHIER_MAX) {
      erreur("octets au-delà de la taille maximale d'un fichier (" +
             std::to_string(TAILLE_FICHIER_MAX) + ")");
      return;
    }
    table().octets.push_back(std::move(o));
  }

  void lit_taille(const std::vector<Jeton>& jetons, std::optional<Taille>& taille) {
    const std::string& mot = jetons[0].texte;
    if (!nombre_de_mots(jetons, 2, 2, mot + " N")) return;
    // Tests whether the statement was seen, not the length, so a given length of 0 also counts.
    if (taille) {
      erreur(mot + " déjà donné ligne " + std::to_string(taille->ligne));
      return;
    }
    const auto v = brut(jetons[1].texte, jetons[1], 0,
                        static_cast<std::int64_t>(TAILLE_FICHIER_MAX), "longueur");
    if (!v) return;
    taille = Taille{ligne_, static_cast<std::uint64_t>(*v)};
  }

  // Bytes in a stored record, the same total as the typed readers below produce: 2 + 2 for
  // transstd, 4 + 2 for hadghpec, 2 + 4 + 2 for transint, 4 for reffghad. The default is not
  // reached from `lit_brut`, which turns the other kinds away first.
  std::size_t taille_brut() {
    switch (table().genre) {
      case Genre::transstd:
        return 4;
      case Genre::hadghpec:
        return 6;
      case Genre::transint:
        return 8;
      case Genre::reffghad:
        return 4;
      default:
        return 0;
    }
  }

  // Relies on `section_` being valid: callers go through `section_courante` first.
  void ajoute(std::vector<std::uint8_t> octets, bool est_brut) {
    table().sections[static_cast<std::size_t>(section_)].enregistrements.push_back(
        {ligne_, est_brut, std::move(octets)});
  }

  void lit_brut(const std::vector<Jeton>& jetons) {
    if (!genre_parmi({Genre::transstd, Genre::hadghpec, Genre::transint, Genre::reffghad},
                     "« brut »")) {
      return;
    }
    if (section_courante("un enregistrement") < 0) return;
    std::vector<std::uint8_t> octets;
    for (std::size_t i = 1; i < jetons.size(); ++i) {
      if (jetons[i].cite || !octets_hexa(jetons[i], octets)) {
        // `octets_hexa` reports its own errors; only the quoted word, which never gets there,
        // needs a message here.
        if (jetons[i].cite) erreur("octets en hexadécimal attendus après « brut »");
        return;
      }
    }
    if (octets.size() != taille_brut()) {
      erreur("brut : " + std::to_string(octets.size()) + " octets, un enregistrement en a " +
             std::to_string(taille_brut()));
      return;
    }
    ajoute(std::move(octets), true);  // in reffghad, it takes the next number
  }

  // --- records -------------------------------------------------------------

  // Splits "inputs -> output"; false with an error when the arrow is missing.
  bool fleche(const std::vector<Jeton>& jetons, std::size_t entrees, std::string_view forme) {
    // The inputs, the arrow and a single output make `entrees` + 2 words. After a true result,
    // callers can index the inputs from 0 and the output at `entrees` + 1 without another check.
    if (jetons.size() != entrees + 2 || jetons[entrees].texte != "->" || jetons[entrees].cite) {
      erreur("enregistrement attendu sous la forme « " + std::string(forme) + " »");
      return false;
    }
    return true;
  }

  void lit_enregistrement(const std::vector<Jeton>& jetons) {
    switch (table().genre) {
      case Genre::transstd:
        return lit_transstd(jetons);
      case Genre::hadghpec:
        return lit_hadghpec(jetons);
      case Genre::transint:
        return lit_transint(jetons);
      case Genre::reffghad:
        return lit_reffghad(jetons);
      case Genre::diagctrl:
        return lit_diagctrl(jetons);
      case Genre::codegeog:
        return lit_codegeog(jetons);
    }
  }

  void lit_transstd(const std::vector<Jeton>& jetons) {
    if (section_courante("un enregistrement") < 0) return;
    if (!fleche(jetons, 1, "CODE_RPSS -> CODE_TRANSCODE")) return;
    // Both fields are read before either is tested, so a line with two mistakes reports both. The
    // record readers below do the same.
    const auto cle = entier(jetons[0], 0, MAX_16, "clé");
    const auto code = entier(jetons[2], 0, MAX_16, "code transcodé");
    if (!cle || !code) return;
    std::vector<std::uint8_t> o;
    pose_be16(o, static_cast<std::uint16_t>(*cle));
    pose_be16(o, static_cast<std::uint16_t>(*code));
    ajoute(std::move(o), false);
  }

  void lit_hadghpec(const std::vector<Jeton>& jetons) {
    if (section_courante("un enregistrement") < 0) return;
    std::optional<std::int64_t> cle;
    std::optional<std::int64_t> ghpc;
    // A first word starting with '=' gives the whole 32-bit key as a raw number, which can express
    // keys that three codes cannot.
    if (jetons.size() == 3 && !jetons[0].cite && jetons[0].texte.starts_with("=")) {
      if (!fleche(jetons, 1, "=CLE -> GHPC")) return;
      cle = brut(std::string_view(jetons[0].texte).substr(1), jetons[0], 0, MAX_32, "clé");
      ghpc = entier(jetons[2], 0, MAX_16, "GHPC");
    } else {
      if (!fleche(jetons, 3, "MPP MPA IK -> GHPC")) return;
      const auto mpp = entier(jetons[0], 0, 999, "code MPP");
      const auto mpa = entier(jetons[1], 0, 999, "code MPA");
      const auto ik = entier(jetons[2], 0, 999, "code IK");
      ghpc = entier(jetons[4], 0, MAX_16, "GHPC");
      // Each code takes three decimal digits of the key: 12, 3 and 45 give 12 * 1000000 + 3 * 1000
      // + 45 = 12003045. The largest, 999999999, fits in 32 bits. If one code is wrong the key
      // stays empty and the line is dropped.
      if (mpp && mpa && ik) cle = *mpp * 1'000'000 + *mpa * 1000 + *ik;
    }
    if (!cle || !ghpc) return;
    std::vector<std::uint8_t> o;
    pose_be32(o, static_cast<std::uint32_t>(*cle));
    pose_be16(o, static_cast<std::uint16_t>(*ghpc));
    ajoute(std::move(o), false);
  }

  void lit_transint(const std::vector<Jeton>& jetons) {
    const int k = section_courante("un enregistrement");
    if (k < 0) return;
    std::optional<std::int64_t> bas;
    std::optional<std::int64_t> haut;
    std::optional<std::int64_t> valeur;
    // The two sections share one layout and the same limits, and differ only in the wording of the
    // messages. The low bound has 16 bits, so with two decimals it stops at 655.35, while the high
    // bound has 32. The two bounds are not compared here.
    if (k == 0) {
      if (!fleche(jetons, 2, "PREMIER_JOUR JOUR_ARRET -> INDICE")) return;
      bas = decimal(jetons[0], 2, 0, MAX_16, "premier jour");
      haut = decimal(jetons[1], 2, 0, MAX_32, "jour d'arrêt");
      valeur = entier(jetons[3], 0, MAX_16, "indice de pondération");
    } else {
      if (!fleche(jetons, 2, "SEUIL_BAS SEUIL_HAUT -> ZONE")) return;
      bas = decimal(jetons[0], 2, 0, MAX_16, "seuil bas");
      haut = decimal(jetons[1], 2, 0, MAX_32, "seuil haut");
      valeur = entier(jetons[3], 0, MAX_16, "zone");
    }
    if (!bas || !haut || !valeur) return;
    std::vector<std::uint8_t> o;
    pose_be16(o, static_cast<std::uint16_t>(*bas));
    pose_be32(o, static_cast<std::uint32_t>(*haut));
    pose_be16(o, static_cast<std::uint16_t>(*valeur));
    ajoute(std::move(o), false);
  }

  void lit_reffghad(const std::vector<Jeton>& jetons) {
    const int k = section_courante("un enregistrement");
    if (k < 0) return;
    if (!fleche(jetons, 1, "NUMERO -> COEFFICIENT")) return;
    // The number is not stored: a record's place in its section stands for it, so the source must
    // give the numbers in sequence. After two records, `brut` ones included, the next must be 3. A
    // refused line adds no record, and the same number is expected again.
    const auto attendu = static_cast<std::int64_t>(
        table().sections[static_cast<std::size_t>(k)].enregistrements.size() + 1);
    const auto numero = entier(jetons[0], 1, std::numeric_limits<std::int32_t>::max(), "numéro");
    const auto coefficient = decimal(jetons[2], 4, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max(), "coefficient");
    if (!numero || !coefficient) return;
    if (*numero != attendu) {
      erreur("numéro " + std::to_string(*numero) + " : le numéro suivant de la section " +
             std::to_string(k + 1) + " est " + std::to_string(attendu) +
             " (les numéros partent de 1 et se suivent)");
      return;
    }
    std::vector<std::uint8_t> o;
    // Coefficients may be negative; the conversion keeps their 32-bit two's complement pattern.
    pose_be32(o, static_cast<std::uint32_t>(*coefficient));
    ajoute(std::move(o), false);
  }

  // Keys of diagctrl are filed under their category and not among the section's records. The
  // section is opened here because this kind's record reader does not call `section_courante`.
  // Duplicates are kept, each with its line.
  void ajoute_cle(int categorie, std::uint16_t cle) {
    table().sections[0].ouverte = true;
    table().categories[static_cast<std::size_t>(categorie)].push_back({ligne_, cle});
  }

  std::optional<std::uint16_t> extension(std::string_view texte) {
    const auto cle = cle_extension(texte);
    if (!cle) {
      erreur("extension " + cite(texte) +
             " invalide : trois caractères au plus, chiffre, + ou _ (blanc) aux deux premières "
             "places, chiffre ou _ à la troisième");
    }
    return cle;
  }

  void lit_diagctrl(const std::vector<Jeton>& jetons) {
    // First form, a category followed by its extensions. The colon is a word of its own after
    // cutting, so "A00:" and "A00 :" read alike.
    if (jetons.size() >= 2 && jetons[1].texte == ":" && !jetons[1].cite) {
      const auto categorie = jetons[0].cite ? std::nullopt : numero_categorie(jetons[0].texte);
      if (!categorie) {
        erreur("catégorie attendue avant « : » (une lettre et deux chiffres), trouvé " +
               cite(jetons[0].texte));
        return;
      }
      if (jetons.size() == 2) {
        erreur("extensions attendues après « " + jetons[0].texte +
               ": » (- pour la catégorie seule)");
        return;
      }
      for (std::size_t i = 2; i < jetons.size(); ++i) {
        const std::string& t = jetons[i].texte;
        // Stays empty after an error, and then only this extension is skipped; the others on the
        // line are still added. "-" gives key 0, the category alone, and '=' a raw 16-bit key.
        std::optional<std::int64_t> cle;
        if (jetons[i].cite) {
          erreur("extension attendue, trouvé un texte entre guillemets");
        } else if (t == "-") {
          cle = 0;
        } else if (t.starts_with("=")) {
          cle = brut(std::string_view(t).substr(1), jetons[i], 0, MAX_16, "clé");
        } else if (const auto c = extension(t)) {
          cle = *c;
        }
        if (cle) ajoute_cle(*categorie, static_cast<std::uint16_t>(*cle));
      }
      return;
    }
    // Second form, a list of full codes. The first three characters are the category and at most
    // three more the extension, hence the limit of 6: "A001" is category A00 with extension "1". A
    // wrong code does not stop the rest of the line.
    for (const auto& jeton : jetons) {
      const std::string& t = jeton.texte;
      const auto categorie =
          jeton.cite || t.size() < 3 ? std::nullopt : numero_categorie(t.substr(0, 3));
      if (!categorie || t.size() > 6) {
        erreur(
            "code de diagnostic attendu (A00, A001, C50+, ...) ou « CATEGORIE: EXTENSIONS », "
            "trouvé " +
            cite(t));
        continue;
      }
      if (const auto cle = extension(std::string_view(t).substr(3))) ajoute_cle(*categorie, *cle);
    }
  }

  void lit_codegeog(const std::vector<Jeton>& jetons) {
    if (!fleche(jetons, 1, "CODE_POSTAL -> CODE_GEOGRAPHIQUE")) return;
    const std::string& postal = jetons[0].texte;
    std::optional<int> prefixe;
    std::optional<std::int64_t> suffixe;
    // With a slash, the suffix is a number up to 255, the full range of its byte; the
    // five-character form below only reaches 99.
    const auto barre = postal.find('/');
    if (barre != std::string::npos) {
      prefixe = numero_prefixe(postal.substr(0, barre));
      if (prefixe) {
        suffixe =
            brut(postal.substr(barre + 1), {postal.substr(barre + 1), false}, 0, 255, "suffixe");
      }
    } else if (postal.size() == 5) {
      prefixe = numero_prefixe(postal.substr(0, 3));
      const bool chiffres =
          postal[3] >= '0' && postal[3] <= '9' && postal[4] >= '0' && postal[4] <= '9';
      // 75001 gives prefix 750 and suffix 0 * 10 + 1 = 1; 2A004 gives prefix 2A0 and suffix 4.
      if (prefixe && chiffres) suffixe = (postal[3] - '0') * 10 + (postal[4] - '0');
      if (prefixe && !chiffres) {
        erreur("code postal " + cite(postal) + " : le suffixe est fait de deux chiffres");
      }
    }
    // Covers a wrong prefix and a wrong length alike. A wrong suffix has had its own message
    // above, so it is not reported twice.
    if (!prefixe) {
      erreur(
          "code postal attendu (cinq caractères : 75001, 2A004 ; ou PREFIXE/SUFFIXE : "
          "750/01), trouvé " +
          cite(postal));
    }
    // Read even when the postal code was refused, so that both sides of the arrow are checked in
    // one run.
    std::optional<std::int64_t> code;
    const std::string& geo = jetons[2].texte;
    if (geo.starts_with("=")) {
      code = brut(std::string_view(geo).substr(1), jetons[2], 0, MAX_24, "code géographique");
    } else if (const auto v = encode_code_geo(geo)) {
      code = *v;
    } else {
      erreur("code géographique " + cite(geo) +
             " invalide : cinq symboles, un chiffre, puis 0-9 A-H J, puis 0-9 C, puis deux fois "
             "0-9 A (ou =N)");
    }
    if (!prefixe || !suffixe || !code) return;
    table().prefixes[static_cast<std::size_t>(*prefixe)].push_back(
        {ligne_, static_cast<std::uint8_t>(*suffixe), static_cast<std::uint32_t>(*code)});
  }

  LectureSource resultat_;
  // Incremented before each line is read, so the first line is 1, and 0 is free to mean "no line".
  int ligne_ = 0;
  // 0-based index of the section that receives records, -1 while none is chosen.
  int section_ = -1;
};

}  // namespace

LectureSource lit_source(std::string_view texte) {
  // A new reader for each call, so nothing carries over from one source to the next.
  return Lecteur().lit(texte);
}

}  // namespace korvane::outil_tables

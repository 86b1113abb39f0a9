/*
 * Turns the bytes of a table file into a TableSource, then into source text. lit_table reads
 * records and index entries, has a draft built from them, and keeps as explicit statements
 * whatever the draft does not reproduce: index entries, descriptor fields, bytes, length.
 * ecrit_source writes that model out section by section. vide chains the two, then reads its own
 * text back and rebuilds the file to learn whether the dump is faithful. The order matters in
 * lit_table: the draft is compared with the file once the records, overrides and ordering flag are
 * in place.
 */
#include "vidage.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "codes.h"
#include "construction.h"
#include "lecture_source.h"
#include "nombres.h"

#ifndef KORVANE_TABLES_VERSION
// Fallback when the build defines no version. The macro must expand to a string literal, since
// version_outil returns it as a string_view and the dump's first line quotes it.
#define KORVANE_TABLES_VERSION "0"
#endif

namespace korvane::outil_tables {

namespace {

// The file as read, with zeros beyond its end.
class Fichier {
 public:
  explicit Fichier(std::span<const std::uint8_t> octets) : octets_(octets) {}

  // The result has the requested length even when the range runs past the end, so callers can
  // index it without checking. The buffer is allocated for the full length, so callers bound it
  // beforehand.
  std::vector<std::uint8_t> lit(std::uint64_t position, std::uint64_t longueur) const {
    std::vector<std::uint8_t> resultat(static_cast<std::size_t>(longueur), 0);
    for (std::uint64_t i = 0; i < longueur; ++i) {
      if (position + i < octets_.size()) {
        resultat[static_cast<std::size_t>(i)] = octets_[static_cast<std::size_t>(position + i)];
      }
    }
    return resultat;
  }
  std::uint16_t be16(std::uint64_t position) const { return lit_be16(lit(position, 2)); }
  std::uint32_t be32(std::uint64_t position) const { return lit_be32(lit(position, 4)); }
  std::uint64_t taille() const { return octets_.size(); }

 private:
  // A view, not a copy: the caller's bytes must outlive this object.
  std::span<const std::uint8_t> octets_;
};

// Values exactly as found in the file, plausible or not. They are compared with the normal layout
// at the end of lit_conteneur.
struct Descripteur {
  std::uint8_t long_enreg = 0;
  std::uint32_t long_section = 0;
  std::uint32_t debut_section = 0;
};

Descripteur lit_descripteur(const Fichier& f, int k) {
  const std::uint64_t base = TAILLE_ENTETE + TAILLE_DESCRIPTEUR * static_cast<std::uint64_t>(k);
  return {f.lit(base + POSITION_LONG_ENREG, 1)[0], f.be32(base + POSITION_LONG_SECTION),
          f.be32(base + POSITION_DEBUT_SECTION)};
}

// Records read as the grouping counts them (section length / record length,
// the length taken as signed), but only those that start inside the file.
std::uint64_t nb_lisibles(const Fichier& f, std::uint32_t long_section, std::uint64_t diviseur,
                          std::uint64_t debut, std::uint64_t pas) {
  // Must stay ahead of both divisions: reffghad passes 0 here when its record length is under 4, a
  // case where `pas` can be 0 as well.
  if (diviseur == 0) return 0;
  // A length with the top bit set becomes negative and gives no record: 0xFFFFFFFF reads as -1.
  const auto signe = static_cast<std::int64_t>(static_cast<std::int32_t>(long_section));
  if (signe <= 0) return 0;
  const auto compte = static_cast<std::uint64_t>(signe) / diviseur;
  if (debut >= f.taille()) return 0;
  // Rounded up so that a record cut by the end of the file still counts; lit fills its missing
  // bytes with zeros. With 100 bytes, a start at 90 and a step of 8, (10 + 7) / 8 gives 2 records,
  // at 90 and 98.
  return std::min(compte, (f.taille() - debut + pas - 1) / pas);
}

// Fills the records or categories first, then the descriptor overrides, because dispositions is
// given the whole table to work out the normal layout.
void lit_conteneur(const Fichier& f, TableSource& t) {
  const int n = nb_sections(t.genre);
  if (t.genre == Genre::hadghpec) {
    const auto v = f.lit(POSITION_VERSION, 2);
    t.version = std::array<std::uint8_t, 2>{v[0], v[1]};
  }
  std::vector<Descripteur> descripteurs;
  for (int k = 0; k < n; ++k) descripteurs.push_back(lit_descripteur(f, k));

  const std::uint64_t long_reffghad = descripteurs.back().long_enreg;
  if (t.genre == Genre::reffghad) {
    // The model's record length is kept at 4 or more, the size of the coefficient read from each
    // record. A smaller length in the file yields no records and survives as a descriptor
    // override.
    t.long_enreg = static_cast<std::uint8_t>(long_reffghad >= 4 ? long_reffghad : 4);
  }
  for (int k = 0; k < n && t.genre != Genre::diagctrl; ++k) {
    const auto& d = descripteurs[static_cast<std::size_t>(k)];
    std::uint64_t pas = static_cast<std::uint64_t>(long_enreg_normale(t.genre));
    // Outside reffghad, the count divides by the length the file declares while the reading
    // advances by the normal length. An 80-byte section declaring 10 where 8 is normal gives 8
    // records, read 8 bytes apart.
    std::uint64_t diviseur = d.long_enreg;
    std::uint64_t longueur = pas;
    if (t.genre == Genre::reffghad) {
      pas = long_reffghad;
      diviseur = long_reffghad >= 4 ? long_reffghad : 0;
      // Just the coefficient is read. Further bytes of a longer record are left to ajoute_octets,
      // which states those that differ from the draft.
      longueur = 4;
    }
    const auto nb = nb_lisibles(f, d.long_section, diviseur, d.debut_section, pas);
    auto& enregs = t.sections[static_cast<std::size_t>(k)].enregistrements;
    for (std::uint64_t i = 0; i < nb; ++i) {
      enregs.push_back({0, false, f.lit(d.debut_section + i * pas, longueur)});
    }
  }

  if (t.genre == Genre::diagctrl) {
    // Keys are attached to categories along the running maximum of the index;
    // the entries that differ from it are stated explicitly.
    // Keys past the end of the file are not listed: the entries that reach
    // them stay explicit.
    const std::uint64_t debut = descripteurs[0].debut_section;
    const std::uint64_t premiere_cle = debut + TAILLE_INDEX_CATEGORIES;
    // Rounded up: 5 bytes after the index count as 3 keys, the last one completed with a zero
    // byte.
    const auto nb_cles_lisibles = static_cast<std::int64_t>(
        f.taille() > premiere_cle ? (f.taille() - premiere_cle + 1) / 2 : 0);
    std::int64_t maximum = 0;
    for (int c = 0; c < NB_CATEGORIES; ++c) {
      const std::int64_t e = f.be16(debut + 2 * static_cast<std::uint64_t>(c));
      const std::int64_t debut_cles = maximum;
      // Entries 3, 2, 5 with enough keys give keys 0 to 2 to the first category, none to the
      // second, and 3 and 4 to the third. The maximum stays at 3 on the second entry, so its 2 is
      // recorded as explicit.
      maximum = std::max(maximum, std::min(e, nb_cles_lisibles));
      for (std::int64_t j = debut_cles; j < maximum; ++j) {
        const auto cle =
            f.be16(debut + TAILLE_INDEX_CATEGORIES + 2 * static_cast<std::uint64_t>(j));
        t.categories[static_cast<std::size_t>(c)].push_back({0, cle});
      }
      if (e != maximum) t.index[c] = {0, static_cast<std::int32_t>(e)};
    }
  }

  for (int k = 0; k < n; ++k) {
    const auto d = dispositions(t)[static_cast<std::size_t>(k)].normale;
    const auto& lu = descripteurs[static_cast<std::size_t>(k)];
    auto& s = t.sections[static_cast<std::size_t>(k)].descripteur;
    // A field equal to the normal value stays unset, so the text mentions a descriptor only where
    // the file departs from the normal layout.
    if (lu.long_enreg != d.long_enreg) s.long_enreg = lu.long_enreg;
    if (lu.long_section != d.long_section) s.long_section = lu.long_section;
    if (lu.debut_section != d.debut_section) s.debut_section = lu.debut_section;
  }
}

void lit_codegeog(const Fichier& f, TableSource& t) {
  // Records attached to prefixes along the running maximum of the index, up
  // to the end of the file; the entries that differ are stated explicitly.
  const auto nb_lisibles = static_cast<std::int64_t>(
      f.taille() > POSITION_ENREGS_GEO
          ? (f.taille() - POSITION_ENREGS_GEO + TAILLE_ENREG_GEO - 1) / TAILLE_ENREG_GEO
          : 0);
  std::int64_t maximum = 0;
  std::vector<std::int64_t> bornes;
  for (int p = 0; p < NB_ENTREES_INDEX_GEO; ++p) {
    // Read as signed, unlike the diagctrl index: 0xFFFF is -1, which cannot raise the maximum and
    // is therefore stated explicitly.
    const auto e = static_cast<std::int64_t>(
        static_cast<std::int16_t>(f.be16(POSITION_INDEX_GEO + 2 * static_cast<std::uint64_t>(p))));
    // The first entry does not move the maximum, so prefix 0 starts at record 0. Entries 1, 3, 3
    // give bounds 0, 3, 3: prefix 0 takes records 0 to 2, prefix 1 none, and the leading 1 becomes
    // explicit.
    if (p > 0) maximum = std::max(maximum, std::min(e, nb_lisibles));
    bornes.push_back(maximum);
    if (e != maximum) t.index[p] = {0, static_cast<std::int32_t>(e)};
  }
  for (int p = 0; p < NB_PREFIXES; ++p) {
    // Needs one more bound than there are prefixes. The bounds never decrease, so a record goes to
    // at most one prefix; equal bounds leave the prefix empty.
    for (std::int64_t r = bornes[static_cast<std::size_t>(p)];
         r < bornes[static_cast<std::size_t>(p) + 1]; ++r) {
      const auto o =
          f.lit(POSITION_ENREGS_GEO + TAILLE_ENREG_GEO * static_cast<std::uint64_t>(r), 4);
      t.prefixes[static_cast<std::size_t>(p)].push_back(
          {0, o[0], lit_be24(std::span(o).subspan(1))});
    }
  }
}

// Runs of bytes where the file differs from `ebauche`, close runs merged.
void ajoute_octets(const Fichier& f, const Ebauche& e, TableSource& t) {
  const std::uint64_t n = f.taille();
  const auto fichier = f.lit(0, n);
  auto differe = [&](std::uint64_t i) {
    // Past the end of the draft the expected byte is zero, so zero padding in a longer file
    // produces no statement; its length is carried by `complete`.
    const std::uint8_t construit = i < e.octets.size() ? e.octets[static_cast<std::size_t>(i)] : 0;
    return fichier[static_cast<std::size_t>(i)] != construit;
  };
  constexpr std::uint64_t ECART = 8;
  constexpr std::size_t PAR_LIGNE = 16;
  std::uint64_t i = 0;
  while (i < n) {
    if (!differe(i)) {
      ++i;
      continue;
    }
    std::uint64_t fin = i + 1;
    std::uint64_t j = fin;
    // `fin` is one past the last differing byte, and the scan gives up after 8 equal bytes.
    // Differences at 10 and 18 share a run, with 7 equal bytes between them; differences at 10 and
    // 19 make two.
    while (j < n && j - fin < ECART) {
      if (differe(j)) fin = j + 1;
      ++j;
    }
    // Long runs are split into statements of at most 16 bytes: a run of 20 gives one of 16 and one
    // of 4.
    for (std::uint64_t debut = i; debut < fin; debut += PAR_LIGNE) {
      const std::uint64_t bout = std::min<std::uint64_t>(fin, debut + PAR_LIGNE);
      t.octets.push_back(
          {0, debut,
           std::vector<std::uint8_t>(fichier.begin() + static_cast<std::ptrdiff_t>(debut),
                                     fichier.begin() + static_cast<std::ptrdiff_t>(bout))});
    }
    i = fin;
  }
}

// --- text -------------------------------------------------------------------

std::string hexa(std::uint8_t o) {
  static constexpr char CHIFFRES[] = "0123456789abcdef";
  return {CHIFFRES[o >> 4], CHIFFRES[o & 0xF]};
}

// Bytes outside printable ASCII become \x and two hex digits, while quotes and backslashes are
// escaped, so the text keeps the exact bytes.
std::string texte_cite(std::span<const std::uint8_t> octets) {
  std::string t = "\"";
  for (const std::uint8_t o : octets) {
    if (o == '"' || o == '\\') {
      t += '\\';
      t += static_cast<char>(o);
    } else if (o >= 0x20 && o < 0x7F) {
      t += static_cast<char>(o);
    } else {
      t += "\\x" + hexa(o);
    }
  }
  return t + "\"";
}

// Pads but never cuts: 7 on 3 digits gives 007, while 1234 stays 1234.
std::string zero_gauche(std::uint64_t v, int largeur) {
  std::string t = std::to_string(v);
  if (static_cast<int>(t.size()) < largeur)
    t.insert(0, static_cast<std::size_t>(largeur) - t.size(), '0');
  return t;
}

std::string texte_enregistrement(const TableSource& t, int k, const Enregistrement& e) {
  const std::span<const std::uint8_t> o = e.octets;
  switch (t.genre) {
    case Genre::transstd:
      return zero_gauche(lit_be16(o), largeur_code_transstd(k + 1)) + " -> " +
             std::to_string(lit_be16(o.subspan(2)));
    case Genre::hadghpec: {
      const auto cle = lit_be32(o);
      const auto ghpc = zero_gauche(lit_be16(o.subspan(4)), 4);
      // The key packs three groups of three decimal digits: 12003045 is written 012 003 045. From
      // 1000000000 on, the first group would need a fourth digit, so the raw number is written
      // after "=".
      if (cle >= 1'000'000'000u) return "=" + std::to_string(cle) + " -> " + ghpc;
      return zero_gauche(cle / 1'000'000, 3) + " " + zero_gauche(cle / 1000 % 1000, 3) + " " +
             zero_gauche(cle % 1000, 3) + " -> " + ghpc;
    }
    case Genre::transint: {
      const bool jours = k == 0;
      return ecrit_decimal(lit_be16(o), 2, jours) + " " +
             ecrit_decimal(lit_be32(o.subspan(2)), 2, jours) + " -> " +
             std::to_string(lit_be16(o.subspan(6)));
    }
    case Genre::reffghad:
      return "";  // numbered by the caller
    default:
      return "";
  }
}

void ecrit_descripteur(const SurchargeDescripteur& d, std::string& texte) {
  if (!d.long_enreg && !d.long_section && !d.debut_section) return;
  texte += "descripteur";
  if (d.long_enreg) texte += " long_enreg=" + std::to_string(*d.long_enreg);
  if (d.long_section) texte += " long_section=" + std::to_string(*d.long_section);
  if (d.debut_section) texte += " debut_section=" + std::to_string(*d.debut_section);
  texte += "\n";
}

// `k` counts from 0 here, whereas nom_section takes numbers from 1; k == 2 is thus the third
// section.
const char* entete_section(Genre genre, int k) {
  switch (genre) {
    case Genre::transstd:
      return k == 2 ? "# code RPSS -> code transcodé (IK)\n" : "# code RPSS -> code transcodé\n";
    case Genre::transint:
      return k == 0 ? "# premier jour, jour d'arrêt (exclu) -> indice de pondération\n"
                    : "# seuil bas (inclus), seuil haut (exclu) -> zone\n";
    case Genre::reffghad:
      return "# numéro -> coefficient\n";
    case Genre::hadghpec:
      return "# MPP MPA IK -> GHPC\n";
    default:
      return "";
  }
}

void ecrit_sections(const TableSource& t, std::string& texte) {
  const int n = nb_sections(t.genre);
  for (int k = 0; k < n; ++k) {
    const auto& s = t.sections[static_cast<std::size_t>(k)];
    // A table with a single section gets no section line, just a blank one. diagctrl passes
    // through here too, for its descriptor; its keys are written by ecrit_diagctrl.
    if (n > 1) {
      texte += "\nsection " + std::to_string(k + 1) + " " +
               std::string(nom_section(t.genre, k + 1)) + "\n";
    } else {
      texte += "\n";
    }
    ecrit_descripteur(s.descripteur, texte);
    if (!s.enregistrements.empty()) texte += entete_section(t.genre, k);
    std::uint64_t numero = 0;
    for (const auto& e : s.enregistrements) {
      ++numero;
      if (t.genre == Genre::reffghad) {
        // The number is not stored in the record: it is its rank in the section, from 1. The
        // coefficient is taken as signed.
        texte += std::to_string(numero) + " -> " +
                 ecrit_decimal(static_cast<std::int32_t>(lit_be32(e.octets)), 4, false) + "\n";
      } else {
        texte += texte_enregistrement(t, k, e) + "\n";
      }
    }
  }
}

void ecrit_diagctrl(const TableSource& t, std::string& texte) {
  constexpr std::size_t PAR_LIGNE = 16;
  bool premier = true;
  for (std::size_t c = 0; c < t.categories.size(); ++c) {
    const auto& cles = t.categories[c];
    // The category name is repeated on each line of 16 keys: 40 keys give lines of 16, 16 and 8. A
    // category without keys gets no line.
    for (std::size_t i = 0; i < cles.size(); i += PAR_LIGNE) {
      if (premier) {
        texte += "# catégorie: extensions (- : la catégorie seule, _ : un blanc)\n";
        premier = false;
      }
      texte += nom_categorie(static_cast<int>(c)) + ":";
      for (std::size_t j = i; j < std::min(cles.size(), i + PAR_LIGNE); ++j) {
        const auto cle = cles[j].cle;
        const auto ext = extension_de_cle(cle);
        // A key above the range of extensions is written as a raw number after "=", so its value
        // is not lost.
        texte += " " + (cle > CLE_EXTENSION_MAX ? "=" + std::to_string(cle)
                        : ext.empty()           ? std::string("-")
                                                : ext);
      }
      texte += "\n";
    }
  }
}

void ecrit_codegeog(const TableSource& t, std::string& texte) {
  bool premier = true;
  for (std::size_t p = 0; p < t.prefixes.size(); ++p) {
    for (const auto& e : t.prefixes[p]) {
      if (premier) {
        texte += "\n# code postal -> code géographique\n";
        premier = false;
      }
      const std::string prefixe = nom_prefixe(static_cast<int>(p));
      // The suffix is a whole byte. Up to 99 it completes the postal code on two digits, 5
      // becoming 05; beyond that, a slash and the plain number keep it distinct.
      texte += e.suffixe <= 99 ? prefixe + zero_gauche(e.suffixe, 2)
                               : prefixe + "/" + std::to_string(e.suffixe);
      const auto code = decode_code_geo(e.code);
      // A code that cannot be decoded keeps its numeric value after "=".
      texte += " -> " + (code ? *code : "=" + std::to_string(e.code)) + "\n";
    }
  }
}

void ecrit_index(const TableSource& t, std::string& texte) {
  if (t.index.empty()) return;
  texte += "\n# entrées d'index qui diffèrent de celles que donnent les enregistrements\n";
  for (const auto& [entree, valeur] : t.index) {
    std::string nom;
    if (t.genre == Genre::diagctrl) {
      nom = nom_categorie(entree);
    } else {
      // The geographic index has an entry after the last prefix, closing its records; it has no
      // prefix name, hence "fin".
      nom = entree == NB_PREFIXES ? "fin" : nom_prefixe(entree);
    }
    texte += "index " + nom + " " + std::to_string(valeur.valeur);
    if (t.genre == Genre::codegeog) texte += "  # entrée " + std::to_string(entree);
    texte += "\n";
  }
}

void ecrit_octets(const TableSource& t, std::string& texte) {
  if (!t.octets.empty()) {
    texte += "\n# octets qui diffèrent d'une construction normale\n";
  }
  for (const auto& o : t.octets) {
    texte += "octets " + std::to_string(o.position);
    std::string lisible;
    for (const std::uint8_t v : o.valeurs) {
      texte += " " + hexa(v);
      // The readable form goes in the trailing comment, with a dot for unprintable bytes; the hex
      // values carry the data.
      lisible += (v >= 0x20 && v < 0x7F) ? static_cast<char>(v) : '.';
    }
    texte += "  # " + lisible + "\n";
  }
}

}  // namespace

TableSource lit_table(Genre genre, std::span<const std::uint8_t> fichier) {
  const Fichier f(fichier);
  TableSource t = table_vide(genre);
  if (genre == Genre::codegeog) {
    lit_codegeog(f, t);
  } else {
    lit_conteneur(f, t);
  }
  // Set before the draft is built, so that ebauche receives the table with its ordering flag.
  if (!verifie_ordre(t).empty()) t.ordre_libre = true;

  const Ebauche e = ebauche(t, f.taille());
  // At most one of the two is set. A draft of 120 bytes for a file of 100 gives `tronque` 100; a
  // draft of 80 gives `complete` 100.
  if (e.taille > f.taille()) t.tronque = Taille{0, f.taille()};
  if (e.taille < f.taille()) t.complete = Taille{0, f.taille()};
  ajoute_octets(f, e, t);
  return t;
}

std::string ecrit_source(const TableSource& t, std::string_view origine) {
  std::string nom(origine);
  for (char& c : nom) {
    // A line break in the name would end the comment line and let the rest pass for source text.
    // The unsigned cast keeps UTF-8 bytes, negative where char is signed, from being replaced.
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  std::string texte = "# " + nom + " : table " + std::string(nom_genre(t.genre)) +
                      ", relue par korvane-tables " + std::string(version_outil()) + "\n";
  texte += "table " + std::string(nom_genre(t.genre)) + "\n";
  if (t.genre == Genre::hadghpec && t.version) texte += "version " + texte_cite(*t.version) + "\n";
  if (t.genre == Genre::reffghad && t.long_enreg != 4) {
    texte += "long_enreg " + std::to_string(t.long_enreg) + "\n";
  }
  if (t.ordre_libre) texte += "ordre libre  # enregistrements hors d'ordre ou répétés\n";
  if (t.genre == Genre::diagctrl) {
    ecrit_sections(t, texte);
    ecrit_diagctrl(t, texte);
  } else if (t.genre == Genre::codegeog) {
    ecrit_codegeog(t, texte);
  } else {
    ecrit_sections(t, texte);
  }
  ecrit_index(t, texte);
  ecrit_octets(t, texte);
  if (t.tronque) {
    texte += "\ntronque " + std::to_string(t.tronque->octets) + "  # longueur du fichier\n";
  }
  if (t.complete) {
    texte += "\ncomplete " + std::to_string(t.complete->octets) + "  # longueur du fichier\n";
  }
  return texte;
}

// The text is returned even when the round trip fails; `fidele` tells the caller whether it can
// stand in for the file.
Vidage vide(Genre genre, std::span<const std::uint8_t> fichier, std::string_view origine) {
  Vidage v;
  v.texte = ecrit_source(lit_table(genre, fichier), origine);
  const auto relu = lit_source(v.texte);
  if (relu.erreurs.empty() && relu.table.genre == genre) {
    const auto c = construit(relu.table);
    v.fidele = c.erreurs.empty() &&
               std::equal(c.octets.begin(), c.octets.end(), fichier.begin(), fichier.end());
  }
  return v;
}

std::string_view version_outil() {
  return KORVANE_TABLES_VERSION;
}

}  // namespace korvane::outil_tables

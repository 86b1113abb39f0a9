/*
 * Turns a table description into the bytes of its binary file, or into a list of errors. construit
 * checks the record order unless that is lifted, checks the table as a whole, draws it into an
 * Image, then applies complete, octets and tronque in that order; it gives bytes only if no step
 * reported an error. ebauche draws the same way but leaves out the order check and those three
 * statements. Both rely on dispositions and index_effectif, which overlay the values forced by the
 * source on the computed ones. Image and the drawing functions report into the same error list.
 */
#include "construction.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>

#include "codes.h"
#include "nombres.h"

namespace korvane::outil_tables {

namespace {

constexpr std::uint64_t MAX_32 = std::numeric_limits<std::uint32_t>::max();

std::string section_texte(int k) {
  return "la section " + std::to_string(k);
}

// Who writes a run of bytes, for the message when two writers disagree.
struct Auteur {
  // 0 means that no source line is known; the error then takes the line of the other writer, or
  // the message leaves it out.
  int ligne = 0;
  std::string quoi;
};

// The file being built. Bytes that the grouping reads are written with their
// author, and a second write of another value is refused; bytes it does not
// read (header, padding) are left zero and may be covered. Bytes at or after
// `limite` (the `tronque` length) are dropped, so that a table placed far away
// and then cut costs nothing.
class Image {
 public:
  // `plafonne`: the length is bounded by TAILLE_FICHIER_MAX rather than cut at `limite`.
  Image(std::uint64_t limite, bool plafonne, std::vector<Erreur>& erreurs)
      : limite_(limite), plafonne_(plafonne), erreurs_(erreurs) {}

  // Writes byte by byte and keeps the first value on a conflict. Two writers that agree on a byte
  // are accepted, and the first remains its author. A refused extension writes nothing at all.
  void ecrit(std::uint64_t position, std::span<const std::uint8_t> valeurs, const Auteur& auteur) {
    if (!etend(position + valeurs.size(), auteur.ligne)) return;
    int numero = 0;
    bool signale = false;
    for (std::size_t i = 0; i < valeurs.size(); ++i) {
      const std::uint64_t p = position + i;
      // The length already counts these bytes through etend; only their storage is skipped.
      if (p >= limite_) break;
      const auto q = static_cast<std::size_t>(p);
      if (auteurs_[q] != 0 && octets_[q] != valeurs[i]) {
        // One error per call is enough: a section laid over another would otherwise give one
        // message for each differing byte.
        if (!signale) {
          const Auteur& premier = liste_auteurs_[static_cast<std::size_t>(auteurs_[q] - 1)];
          std::string message = auteur.quoi + " écrit l'octet " + std::to_string(p) +
                                " autrement que " + premier.quoi;
          if (premier.ligne != 0) message += " (ligne " + std::to_string(premier.ligne) + ")";
          erreurs_.push_back({auteur.ligne != 0 ? auteur.ligne : premier.ligne, message});
          signale = true;
        }
        continue;
      }
      // The author is recorded at the first byte it really sets, so a call that only repeats
      // existing bytes adds no entry to the list.
      if (numero == 0) {
        liste_auteurs_.push_back(auteur);
        numero = static_cast<int>(liste_auteurs_.size());
      }
      octets_[q] = valeurs[i];
      auteurs_[q] = numero;
    }
  }

  // Grows the file to `fin` bytes (zeros); false, with an error, past the maximum.
  bool etend(std::uint64_t fin, int ligne) {
    // Past the limit there are two behaviours. When capped, the request is refused and reported
    // once for the whole image. Otherwise the length still grows, but storage stops at limite_:
    // with a limit of 50, a request for 80 leaves taille_ at 80 and 50 bytes stored.
    if (fin > limite_ && plafonne_) {
      if (!trop_grand_) {
        erreurs_.push_back({ligne, "le fichier construit dépasserait " +
                                       std::to_string(TAILLE_FICHIER_MAX) + " octets (octet " +
                                       std::to_string(fin - 1) + ")"});
        trop_grand_ = true;
      }
      return false;
    }
    // The length never shrinks, so asking for an end already covered changes nothing.
    taille_ = std::max(taille_, fin);
    const std::uint64_t present = std::min(taille_, limite_);
    if (present > octets_.size()) {
      octets_.resize(static_cast<std::size_t>(present), 0);
      auteurs_.resize(static_cast<std::size_t>(present), 0);
    }
    return true;
  }

  // Bytes of an `octets` statement: written over whatever is there.
  void recouvre(std::uint64_t position, std::span<const std::uint8_t> valeurs, int ligne) {
    if (!etend(position + valeurs.size(), ligne)) return;
    for (std::size_t i = 0; i < valeurs.size() && position + i < limite_; ++i) {
      // The authors are left untouched, so no conflict is detected here. These writes must
      // therefore come after all calls to ecrit, which would take a byte without an author as free
      // and replace it.
      octets_[static_cast<std::size_t>(position + i)] = valeurs[i];
    }
  }

  std::uint64_t taille() const { return taille_; }

  // Cuts or pads with zeros to the requested length, then moves the buffer out. The image must not
  // be written to afterwards, since auteurs_ would no longer match octets_.
  std::vector<std::uint8_t> octets(std::uint64_t taille) {
    octets_.resize(static_cast<std::size_t>(taille), 0);
    return std::move(octets_);
  }

 private:
  std::uint64_t limite_;
  bool plafonne_;
  std::vector<Erreur>& erreurs_;
  std::vector<std::uint8_t> octets_;
  // Runs parallel to octets_: 0 for a byte that ecrit has not set, otherwise the rank of its
  // author in liste_auteurs_, counted from 1.
  std::vector<int> auteurs_;
  std::vector<Auteur> liste_auteurs_;
  // Logical length, which may exceed limite_ when the image is not capped; octets_ then holds only
  // the part below the limit.
  std::uint64_t taille_ = 0;
  bool trop_grand_ = false;
};

// Keeps the low 16 bits without any check, so callers must have bounded the value; be32 does
// likewise with 32 bits.
std::vector<std::uint8_t> be16(std::uint64_t v) {
  std::vector<std::uint8_t> o;
  pose_be16(o, static_cast<std::uint16_t>(v));
  return o;
}

std::vector<std::uint8_t> be32(std::uint64_t v) {
  std::vector<std::uint8_t> o;
  pose_be32(o, static_cast<std::uint32_t>(v));
  return o;
}

// Distance between two records as they are laid out. It does not follow a record length forced in
// a descriptor, which changes only what the descriptor says.
std::uint64_t pas_enregistrements(const TableSource& table) {
  switch (table.genre) {
    case Genre::reffghad:
      return table.long_enreg;
    case Genre::diagctrl:
      return 2;
    default:
      return static_cast<std::uint64_t>(long_enreg_normale(table.genre));
  }
}

std::uint64_t nb_cles(const TableSource& table) {
  std::uint64_t n = 0;
  for (const auto& categorie : table.categories) n += categorie.size();
  return n;
}

int ligne_section(const Section& section) {
  return section.descripteur.ligne != 0 ? section.descripteur.ligne : section.ligne;
}

// Works in two passes: all the descriptors first, then the contents at the start positions that
// these descriptors announce. Sections forced to overlap are caught by ecrit where their bytes
// differ.
void ecrit_conteneur(const TableSource& table, Image& image, std::vector<Erreur>& erreurs) {
  const int n = nb_sections(table.genre);
  // Reserves the header and all descriptors as zeros, so that they exist even where nothing is
  // written into them.
  image.etend(TAILLE_ENTETE + TAILLE_DESCRIPTEUR * static_cast<std::uint64_t>(n), 0);
  if (table.genre == Genre::hadghpec && table.version) {
    image.ecrit(POSITION_VERSION, *table.version,
                {table.ligne_version, "la version de classification"});
  }
  const auto dispo = dispositions(table);
  for (int k = 0; k < n; ++k) {
    const auto& section = table.sections[static_cast<std::size_t>(k)];
    const auto& d = dispo[static_cast<std::size_t>(k)].effective;
    const int ligne = ligne_section(section);
    if (d.long_section > MAX_32) {
      erreurs.push_back({ligne, section_texte(k + 1) + " mesure " + std::to_string(d.long_section) +
                                    " octets, au-delà de ce qu'un descripteur peut dire (" +
                                    std::to_string(MAX_32) + ")"});
    }
    if (d.debut_section > MAX_32) {
      erreurs.push_back({ligne, section_texte(k + 1) + " commencerait à l'octet " +
                                    std::to_string(d.debut_section) +
                                    ", au-delà de ce qu'un descripteur peut dire (" +
                                    std::to_string(MAX_32) + ")"});
    }
    const Auteur auteur{ligne, "le descripteur de " + section_texte(k + 1)};
    const std::uint64_t base = TAILLE_ENTETE + TAILLE_DESCRIPTEUR * static_cast<std::uint64_t>(k);
    const std::uint8_t long_enreg = static_cast<std::uint8_t>(d.long_enreg);
    image.ecrit(base + POSITION_LONG_ENREG, std::span(&long_enreg, 1), auteur);
    image.ecrit(base + POSITION_LONG_SECTION, be32(d.long_section), auteur);
    image.ecrit(base + POSITION_DEBUT_SECTION, be32(d.debut_section), auteur);
  }
  // The image reports into this same list, so a conflict or an excessive size stops here as well
  // as a value too large for its field. No content is placed from a descriptor that was refused.
  if (!erreurs.empty()) return;

  for (int k = 0; k < n; ++k) {
    const auto& section = table.sections[static_cast<std::size_t>(k)];
    const auto& d = dispo[static_cast<std::size_t>(k)];
    const std::uint64_t debut = d.effective.debut_section;
    if (table.genre == Genre::diagctrl) {
      const auto index = index_effectif(table);
      for (int c = 0; c < NB_CATEGORIES; ++c) {
        // An entry given explicitly is blamed on its own line, a computed one on the line of the
        // table.
        const auto explicite = table.index.find(c);
        const Auteur auteur =
            explicite != table.index.end()
                ? Auteur{explicite->second.ligne, "l'entrée " + nom_categorie(c) + " de l'index"}
                : Auteur{table.ligne_table, "l'index des catégories"};
        image.ecrit(debut + 2 * static_cast<std::uint64_t>(c),
                    be16(static_cast<std::uint64_t>(index[static_cast<std::size_t>(c)])), auteur);
      }
      // Runs on across categories: the keys form one packed list after the index, in category
      // order, and the cumulative counts of the index cut it into categories.
      std::uint64_t j = 0;
      for (const auto& categorie : table.categories) {
        for (const auto& cle : categorie) {
          image.ecrit(debut + TAILLE_INDEX_CATEGORIES + 2 * j, be16(cle.cle),
                      {cle.ligne, "une clé de diagnostic"});
          ++j;
        }
      }
      continue;
    }
    const Auteur auteur{0, "un enregistrement de " + section_texte(k + 1)};
    for (std::uint64_t i = 0; i < section.enregistrements.size(); ++i) {
      const auto& enreg = section.enregistrements[static_cast<std::size_t>(i)];
      const std::uint64_t position = debut + i * d.pas;
      image.ecrit(position, enreg.octets, {enreg.ligne, auteur.quoi});
      // The record may hold fewer bytes than the step. This reserves the rest as zeros, which
      // matters for the last record, as no later one would extend the file.
      if (table.genre == Genre::reffghad) image.etend(position + d.pas, enreg.ligne);
    }
  }
}

void ecrit_codegeog(const TableSource& table, Image& image) {
  image.etend(POSITION_INDEX_GEO, 0);
  const auto index = index_effectif(table);
  for (int p = 0; p < NB_ENTREES_INDEX_GEO; ++p) {
    const auto explicite = table.index.find(p);
    const Auteur auteur = explicite != table.index.end()
                              ? Auteur{explicite->second.ligne, "une entrée explicite de l'index"}
                              : Auteur{table.ligne_table, "l'index des préfixes"};
    // The entry is the cumulative count modulo 65536: a count of 70000 is stored as 4464.
    const auto valeur = static_cast<std::uint16_t>(index[static_cast<std::size_t>(p)] & 0xFFFF);
    image.ecrit(POSITION_INDEX_GEO + 2 * static_cast<std::uint64_t>(p), be16(valeur), auteur);
  }
  // Counts across prefixes, so that each record lands at the rank which index_normal assumes for
  // it.
  std::uint64_t r = 0;
  for (const auto& prefixe : table.prefixes) {
    for (const auto& enreg : prefixe) {
      // The braces make a list of one byte, the suffix; parentheses would make that many zero
      // bytes instead. The three bytes of the code follow.
      std::vector<std::uint8_t> octets{enreg.suffixe};
      pose_be24(octets, enreg.code);
      image.ecrit(POSITION_ENREGS_GEO + TAILLE_ENREG_GEO * r, octets,
                  {enreg.ligne, "un enregistrement"});
      ++r;
    }
  }
}

// Shows the key as three groups of three decimal digits without leading zeros: 12034005 becomes
// "12 34 5". From one billion up the first group would need a fourth digit, so the plain number is
// shown after '='.
std::string cle_hadghpec(std::uint32_t cle) {
  if (cle >= 1'000'000'000u) return "=" + std::to_string(cle);
  return std::to_string(cle / 1'000'000) + " " + std::to_string(cle / 1000 % 1000) + " " +
         std::to_string(cle % 1000);
}

// Prefix number 770 with suffix 8 gives "75008". A suffix above 99 does not fit in two digits and
// is shown apart, as in "750/120".
std::string code_postal(int prefixe, std::uint8_t suffixe) {
  if (suffixe > 99) return nom_prefixe(prefixe) + "/" + std::to_string(suffixe);
  return nom_prefixe(prefixe) + static_cast<char>('0' + suffixe / 10) +
         static_cast<char>('0' + suffixe % 10);
}

std::string jours(std::uint32_t centiemes) {
  return ecrit_decimal(centiemes, 2, true);
}

std::string apres(int ligne) {
  return " (ligne " + std::to_string(ligne) + ")";
}

// Not a std::string: nothing of the tool may allocate before main (the
// command that links the table check included).
constexpr const char* LEVEE = " ; « ordre libre » lève cette vérification";

// Compares each record with the one before it in the same section, and adds at most one error per
// record. The fields are read at fixed places, so a record that is not brut must hold at least 2,
// 4 or 6 bytes for transstd, hadghpec and transint.
void verifie_section(const TableSource& table, int k, std::vector<Erreur>& erreurs) {
  const auto& enregs = table.sections[static_cast<std::size_t>(k)].enregistrements;
  const Enregistrement* precedent = nullptr;
  for (const auto& e : enregs) {
    // Such a record is neither checked nor remembered: the next one is compared with the last
    // record before it that was not brut.
    if (e.brut) continue;
    const std::span<const std::uint8_t> o = e.octets;
    if (table.genre == Genre::transstd && precedent) {
      const auto cle = lit_be16(o);
      const auto avant = lit_be16(precedent->octets);
      // Equal keys are refused too, so this also finds duplicates.
      if (cle <= avant) {
        erreurs.push_back({e.ligne, "la clé " + std::to_string(cle) + " suit la clé " +
                                        std::to_string(avant) + apres(precedent->ligne) +
                                        " : les clés d'une section doivent croître strictement" +
                                        LEVEE});
      }
    } else if (table.genre == Genre::hadghpec && precedent) {
      const auto cle = lit_be32(o);
      const auto avant = lit_be32(precedent->octets);
      if (cle <= avant) {
        erreurs.push_back({e.ligne, "la clé " + cle_hadghpec(cle) + " suit la clé " +
                                        cle_hadghpec(avant) + apres(precedent->ligne) +
                                        " : les clés doivent croître strictement (MPP, puis "
                                        "MPA, puis IK)" +
                                        LEVEE});
      }
    } else if (table.genre == Genre::transint) {
      // A record starts with a 16-bit lower bound followed by a 32-bit upper bound, both in
      // hundredths.
      const std::uint32_t bas = lit_be16(o);
      const std::uint32_t haut = lit_be32(o.subspan(2));
      if (k == 0) {
        if (haut <= bas) {
          erreurs.push_back({e.ligne, "l'intervalle s'arrête au jour " + jours(haut) +
                                          ", pas après son premier jour " + jours(bas) + LEVEE});
        } else if (precedent && bas != lit_be32(std::span(precedent->octets).subspan(2))) {
          // The intervals of the first section must touch exactly: after one that ends at 150, the
          // next has to start at 150, with neither gap nor overlap.
          erreurs.push_back(
              {e.ligne, "l'intervalle commence au jour " + jours(bas) + " mais le précédent" +
                            apres(precedent->ligne) + " s'arrête au jour " +
                            jours(lit_be32(std::span(precedent->octets).subspan(2))) +
                            " : chaque intervalle commence où le précédent s'arrête" + LEVEE});
        }
      } else {
        if (haut <= bas) {
          erreurs.push_back({e.ligne, "le seuil haut " + ecrit_decimal(haut, 2, false) +
                                          " n'est pas au-dessus du seuil bas " +
                                          ecrit_decimal(bas, 2, false) + LEVEE});
        } else if (precedent && bas < lit_be32(std::span(precedent->octets).subspan(2))) {
          // In the other sections a gap is allowed and only an overlap is refused: after an upper
          // threshold of 150, a lower one of 150 or 200 passes and 149 does not.
          erreurs.push_back(
              {e.ligne,
               "le seuil bas " + ecrit_decimal(bas, 2, false) + " est sous le seuil haut " +
                   ecrit_decimal(lit_be32(std::span(precedent->octets).subspan(2)), 2, false) +
                   " de la paire précédente" + apres(precedent->ligne) +
                   " : les paires doivent croître sans se chevaucher" + LEVEE});
        }
      }
    }
    // Updated even after an error, so the next record is compared with its direct neighbour and
    // not with the last correct one.
    precedent = &e;
  }
}

}  // namespace

// Computes for each section the normal descriptor and the effective one, where the source's values
// replace the normal ones field by field. Both are kept so that a caller can tell them apart.
std::vector<DispositionSection> dispositions(const TableSource& table) {
  std::vector<DispositionSection> resultat;
  const int n = nb_sections(table.genre);
  std::uint64_t suivant = TAILLE_ENTETE + TAILLE_DESCRIPTEUR * static_cast<std::uint64_t>(n);
  for (int k = 0; k < n; ++k) {
    const auto& section = table.sections[static_cast<std::size_t>(k)];
    DispositionSection d;
    d.pas = pas_enregistrements(table);
    if (table.genre == Genre::diagctrl) {
      d.nb_enregistrements = nb_cles(table);
      d.taille_contenu = TAILLE_INDEX_CATEGORIES + 2 * d.nb_enregistrements;
    } else {
      d.nb_enregistrements = section.enregistrements.size();
      d.taille_contenu = d.nb_enregistrements * d.pas;
    }
    d.normale.long_enreg = table.genre == Genre::reffghad
                               ? table.long_enreg
                               : static_cast<std::uint64_t>(long_enreg_normale(table.genre));
    d.normale.long_section = d.taille_contenu;
    d.normale.debut_section = suivant;
    const auto& s = section.descripteur;
    d.effective.long_enreg = s.long_enreg ? *s.long_enreg : d.normale.long_enreg;
    d.effective.long_section = s.long_section ? *s.long_section : d.normale.long_section;
    d.effective.debut_section = s.debut_section ? *s.debut_section : d.normale.debut_section;
    // The next section follows the effective start and the real content, not the announced length.
    // A section forced to 4096 with 10 records of 5 bytes puts the next at 4146 by default,
    // whatever its long_section says.
    suivant = d.effective.debut_section + d.taille_contenu;
    resultat.push_back(d);
  }
  return resultat;
}

// The two kinds count differently. For diagctrl an entry includes its own category, so it marks
// the end; for codegeog it counts what comes before the prefix, so it marks the start, and a final
// entry holds the total. Sizes 2, 0, 3 give 2, 2, 5 in the first case and 0, 2, 2, 5 in the
// second. Other kinds get an empty index.
std::vector<std::int64_t> index_normal(const TableSource& table) {
  std::vector<std::int64_t> index;
  std::int64_t cumul = 0;
  if (table.genre == Genre::diagctrl) {
    for (const auto& categorie : table.categories) {
      cumul += static_cast<std::int64_t>(categorie.size());
      index.push_back(cumul);
    }
  } else if (table.genre == Genre::codegeog) {
    for (const auto& prefixe : table.prefixes) {
      index.push_back(cumul);
      cumul += static_cast<std::int64_t>(prefixe.size());
    }
    index.push_back(cumul);
  }
  return index;
}

// A forced entry replaces that one value only; the following entries keep their computed counts.
// Entries outside the index are ignored.
std::vector<std::int64_t> index_effectif(const TableSource& table) {
  auto index = index_normal(table);
  for (const auto& [entree, valeur] : table.index) {
    if (entree >= 0 && static_cast<std::size_t>(entree) < index.size()) {
      index[static_cast<std::size_t>(entree)] = valeur.valeur;
    }
  }
  return index;
}

// Gathers all the faults that « ordre libre » lifts: keys or intervals out of order, and duplicate
// codes. construit skips the call when the table asks for it.
std::vector<Erreur> verifie_ordre(const TableSource& table) {
  std::vector<Erreur> erreurs;
  switch (table.genre) {
    case Genre::transstd:
    case Genre::hadghpec:
    case Genre::transint:
      for (int k = 0; k < nb_sections(table.genre); ++k) verifie_section(table, k, erreurs);
      break;
    case Genre::reffghad:
      break;
    case Genre::diagctrl: {
      // Line of the first occurrence of each key in the current category.
      std::vector<int> premiere(65536, 0);
      for (std::size_t c = 0; c < table.categories.size(); ++c) {
        const auto& cles = table.categories[c];
        for (const auto& cle : cles) {
          int& ligne = premiere[cle.cle];
          if (ligne != 0) {
            erreurs.push_back({cle.ligne, "le code " + nom_categorie(static_cast<int>(c)) +
                                              extension_de_cle(cle.cle) + " est déjà donné" +
                                              apres(ligne) + LEVEE});
          } else {
            // -1 marks a key seen without a known line, since 0 means not seen yet.
            ligne = cle.ligne != 0 ? cle.ligne : -1;
          }
        }
        // Clears only the entries this category touched, which avoids refilling 65536 of them for
        // each category. Without it, the same extension in two categories would pass for a
        // duplicate.
        for (const auto& cle : cles) premiere[cle.cle] = 0;
      }
      break;
    }
    case Genre::codegeog:
      for (std::size_t p = 0; p < table.prefixes.size(); ++p) {
        // Fresh for each prefix, with one slot per possible suffix byte: the same suffix under two
        // prefixes is two different postal codes.
        std::array<int, 256> premiere{};
        for (const auto& e : table.prefixes[p]) {
          int& ligne = premiere[e.suffixe];
          if (ligne != 0) {
            erreurs.push_back({e.ligne, "le code postal " +
                                            code_postal(static_cast<int>(p), e.suffixe) +
                                            " est déjà donné" + apres(ligne) + LEVEE});
          } else {
            ligne = e.ligne != 0 ? e.ligne : -1;
          }
        }
      }
      break;
  }
  return erreurs;
}

namespace {

// Checks that hold whatever the order of the records, so « ordre libre » does not lift them. Both
// construit and ebauche stop on them before drawing.
std::vector<Erreur> verifie_table(const TableSource& table) {
  std::vector<Erreur> erreurs;
  if (table.genre == Genre::hadghpec && !table.version) {
    erreurs.push_back({table.ligne_table,
                       "version de classification manquante (par exemple « version \"11\" »)"});
  }
  if (table.tronque && table.complete) {
    // The error is placed on the later of the two statements, the one that made the pair
    // contradictory.
    erreurs.push_back({std::max(table.tronque->ligne, table.complete->ligne),
                       "« tronque » et « complete » ne peuvent pas être donnés ensemble"});
  }
  // The last index entry is the total number of keys and is written on 16 bits; 65536 would be
  // stored as 0.
  if (table.genre == Genre::diagctrl && nb_cles(table) > 65535) {
    erreurs.push_back({table.ligne_table, std::to_string(nb_cles(table)) +
                                              " clés : l'index ne peut en compter que 65535"});
  }
  if (table.genre == Genre::codegeog) {
    std::uint64_t n = 0;
    for (const auto& p : table.prefixes) n += p.size();
    if (n > static_cast<std::uint64_t>(NB_MAX_ENREGS_GEO)) {
      erreurs.push_back({table.ligne_table,
                         std::to_string(n) + " enregistrements : l'index ne peut en compter que " +
                             std::to_string(NB_MAX_ENREGS_GEO)});
    }
  }
  return erreurs;
}

void dessine(const TableSource& table, Image& image, std::vector<Erreur>& erreurs) {
  if (table.genre == Genre::codegeog) {
    ecrit_codegeog(table, image);
  } else {
    ecrit_conteneur(table, image, erreurs);
  }
}

}  // namespace

// Gives the full length the table would have, but at most the first limite bytes of it. The image
// is not capped, so a table that goes past the limit is cut without an error. Errors found while
// drawing come back beside whatever was drawn.
Ebauche ebauche(const TableSource& table, std::uint64_t limite) {
  Ebauche resultat;
  resultat.erreurs = verifie_table(table);
  if (!resultat.erreurs.empty()) return resultat;
  Image image(limite, false, resultat.erreurs);
  dessine(table, image, resultat.erreurs);
  resultat.taille = image.taille();
  resultat.octets = image.octets(std::min(limite, image.taille()));
  return resultat;
}

Construction construit(const TableSource& table) {
  Construction resultat;
  auto& erreurs = resultat.erreurs;
  // This assignment replaces the list, so it has to come before the loop that appends to it. Both
  // kinds of error are then reported together.
  if (!table.ordre_libre) erreurs = verifie_ordre(table);
  for (auto& e : verifie_table(table)) erreurs.push_back(std::move(e));
  if (!erreurs.empty()) return resultat;

  // With tronque, whatever lies past the cut is dropped quietly; without it, the maximum file size
  // applies and going past it is an error.
  const std::uint64_t limite = table.tronque ? table.tronque->octets : TAILLE_FICHIER_MAX;
  Image image(limite, !table.tronque, erreurs);
  dessine(table, image, erreurs);
  if (!erreurs.empty()) return resultat;

  if (table.complete) {
    // Compared before the octets statements can lengthen the file. If 100 bytes are drawn,
    // complete 200 followed by two bytes placed at 250 gives 252 bytes; in the opposite order,
    // complete would be refused. A length equal to the current one is accepted and adds nothing.
    if (table.complete->octets < image.taille()) {
      erreurs.push_back({table.complete->ligne, "complete " +
                                                    std::to_string(table.complete->octets) +
                                                    " : le fichier construit mesure déjà " +
                                                    std::to_string(image.taille()) + " octets"});
    } else {
      image.etend(table.complete->octets, table.complete->ligne);
    }
  }
  for (const auto& o : table.octets) {
    // Checked here because recouvre would drop the bytes past the limit without a word. Without
    // tronque, such bytes lengthen the file, up to the maximum.
    if (table.tronque && o.position + o.valeurs.size() > table.tronque->octets) {
      erreurs.push_back({o.ligne, "octets au-delà de la longueur donnée par « tronque » (" +
                                      std::to_string(table.tronque->octets) + ")"});
      continue;
    }
    image.recouvre(o.position, o.valeurs, o.ligne);
  }
  // Read after the octets statements, which may have lengthened the file. It counts the bytes
  // dropped at the limit too, so the test below can tell a real cut from a file that is too short.
  std::uint64_t taille = image.taille();
  if (table.tronque) {
    if (table.tronque->octets > taille) {
      erreurs.push_back({table.tronque->ligne, "tronque " + std::to_string(table.tronque->octets) +
                                                   " : le fichier construit ne mesure que " +
                                                   std::to_string(taille) +
                                                   " octets (« complete » l'allonge)"});
    }
    taille = table.tronque->octets;
  }
  // Also catches the size errors that etend reported during complete and octets; resultat.octets
  // then stays empty.
  if (!erreurs.empty()) return resultat;
  resultat.octets = image.octets(taille);
  return resultat;
}

}  // namespace korvane::outil_tables

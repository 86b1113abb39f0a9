/*
 * Checks the six reference tables for values that the batch's lookups would miss, misread or turn
 * into zone 00. A directory is resolved to files, whose bytes go through one check per table;
 * these report into a shared Constats and leave what they read in a shared Lu. Once all the tables
 * are read, the checks between files use Lu to find codes without a coefficient and products
 * outside the thresholds. Lu's flags say which tables could be read, so a missing table silences
 * the comparisons that need it instead of producing false findings.
 */
#include "verification.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include "codes.h"
#include "construction.h"
#include "fichiers.h"
#include "nombres.h"
#include "table_source.h"
#include "vidage.h"

#include "plateforme/chemins.h"

namespace korvane::outil_tables {

namespace {

namespace fs = std::filesystem;

// Beyond this many findings in one file (a file of garbage), the rest are
// only counted.
constexpr std::uint64_t NB_MAX_CONSTATS_PAR_FICHIER = 100;

// Sections, 0-based.
constexpr int SECTION_INTERVALLES = 0;
constexpr int SECTION_SEUILS = 1;
// Sections of reffghad.tab. The first three bear the same numbers as the transstd sections whose
// codes select them, and the checks between the files rely on this by using one k for both.
constexpr int SECTION_COEF_MPP = 0;
constexpr int SECTION_COEF_MPA = 1;
constexpr int SECTION_COEF_IK = 2;
constexpr int SECTION_COEF_PONDERATION = 3;
constexpr int SECTION_RESERVE = 4;
constexpr int NB_SECTIONS_CODES = 3;  // transstd sections whose codes select coefficients

// What the lookups and the output lines make of the values.
constexpr std::uint64_t TAILLE_COEFFICIENT = 4;
// A stored 3100 is day 31; an integer division by this gives the whole day.
constexpr std::uint32_t CENTIEMES_PAR_JOUR = 100;
constexpr std::uint64_t NB_MAX_TRANCHES = 9;  // a slice count is written as one digit
constexpr int CODE_TRANSCODE_MAX = 999;       // three digits in a hadghpec key
constexpr std::uint32_t CLE_HADGHPEC_MAX = 999'999'999;
constexpr int GHPC_ABSENT = 9999;    // the GHPC of a record without one
constexpr int ZONE_MAX = 99;         // two digits on the output lines
constexpr int CODE_MPA_BLANCHE = 1;  // the code a blank MPA is searched with
constexpr int SUFFIXE_MAX = 99;      // two digits of a postal code
constexpr double DIX_MILLIEME = 0.0001;
constexpr double CENT = 100.0;

// Prefix numbers of the postal codes that begin with 96 and 99: never looked up.
constexpr int PREFIXE_96 = 960 + 20;
constexpr int PREFIXE_99 = 990 + 20;

// Used as an index into arrays of six, so the values of Genre have to stay within 0 to 5.
std::size_t rang(Genre genre) {
  return static_cast<std::size_t>(genre);
}

// French takes the plural from 2 on: "0 octet", "1 octet", "2 octets".
std::string n_texte(std::uint64_t n, std::string_view singulier, std::string_view pluriel) {
  return std::to_string(n) + " " + std::string(n > 1 ? pluriel : singulier);
}

std::string octets_texte(std::uint64_t n) {
  return n_texte(n, "octet", "octets");
}

// Sections and records are counted from 0 in the code and from 1 in the messages, so the
// conversion belongs here and in lieu_enreg, not in the callers.
std::string lieu_section(Genre genre, int k) {
  return "section " + std::to_string(k + 1) + " (" + std::string(nom_section(genre, k + 1)) + ")";
}

std::string lieu_enreg(Genre genre, int k, std::uint64_t i) {
  return lieu_section(genre, k) + ", enregistrement " + std::to_string(i + 1);
}

std::string lieu_descripteur(Genre genre, int k) {
  return "descripteur de la " + lieu_section(genre, k);
}

// 7 at width 3 gives "007"; a number that is already wider is left whole.
std::string zero_gauche(std::uint64_t v, std::size_t largeur) {
  std::string t = std::to_string(v);
  if (t.size() < largeur) t.insert(0, largeur - t.size(), '0');
  return t;
}

// Stored hundredths as the sources write them: days "31", thresholds "1.21".
std::string jour(std::uint32_t centiemes) {
  return ecrit_decimal(centiemes, 2, true);
}
std::string seuil(std::uint32_t centiemes) {
  return ecrit_decimal(centiemes, 2, false);
}

// The shortest text that reads back as the same double.
std::string reel(double v) {
  char tampon[64];
  // The buffer is not terminated by to_chars, hence the string built from its two ends.
  const auto [fin, erreur] = std::to_chars(tampon, tampon + sizeof tampon, v);
  return erreur == std::errc() ? std::string(tampon, fin) : std::string("?");
}

// The key is nine decimal digits, three per code: 12003004 is shown as "12 3 4".
std::string cle_hadghpec(std::uint32_t cle) {
  return std::to_string(cle / 1'000'000) + " " + std::to_string(cle / 1000 % 1000) + " " +
         std::to_string(cle % 1000);
}

// Collects the findings in the order they are made. Each file has its own quota, so one ruined
// table cannot crowd out what is said about the others.
class Constats {
 public:
  void probleme(Genre genre, std::string lieu, std::string message) {
    ajoute(Gravite::probleme, genre, std::move(lieu), std::move(message));
  }
  void avertissement(Genre genre, std::string lieu, std::string message) {
    ajoute(Gravite::avertissement, genre, std::move(lieu), std::move(message));
  }

  // Callable on an rvalue alone, since it moves the list out and leaves the object spent. A file
  // with 250 findings ends with a line for the 150 not shown. That line is a problem if any hidden
  // finding was one, so a count of problems made from the list cannot wrongly come to zero.
  std::vector<Constat> termine() && {
    for (const Genre genre : TOUS_LES_GENRES) {
      const auto& tus = tus_[rang(genre)];
      if (tus.total == 0) continue;
      liste_.push_back(
          {tus.problemes > 0 ? Gravite::probleme : Gravite::avertissement, genre, "",
           "et " + n_texte(tus.total, "autre constat", "autres constats") + " dans ce fichier, " +
               (tus.total > 1 ? "qui ne sont pas détaillés" : "qui n'est pas détaillé")});
    }
    return std::move(liste_);
  }

 private:
  struct Tus {
    std::uint64_t total = 0;
    std::uint64_t problemes = 0;
  };

  void ajoute(Gravite gravite, Genre genre, std::string lieu, std::string message) {
    // The count goes up before the test: the 100th finding is still listed and the 101st is the
    // first to be only counted.
    if (++nb_[rang(genre)] > NB_MAX_CONSTATS_PAR_FICHIER) {
      ++tus_[rang(genre)].total;
      if (gravite == Gravite::probleme) ++tus_[rang(genre)].problemes;
      return;
    }
    liste_.push_back({gravite, genre, std::move(lieu), std::move(message)});
  }

  std::vector<Constat> liste_;
  std::array<std::uint64_t, 6> nb_{};
  std::array<Tus, 6> tus_{};
};

// --- containers ---------------------------------------------------------------

// A container file as the lookups see it: the source the dump reads from it,
// its descriptors, and for each section the number of records they read in
// full (diagctrl: 0, its section is checked through its index).
struct Conteneur {
  bool utilisable = false;  // the batch would open it, and its records can be checked
  TableSource table;
  std::vector<ValeursDescripteur> descripteurs;
  // Upper limit for each loop over the records of a section: an index below it has a record whose
  // bytes are all in the file.
  std::vector<std::uint64_t> nb_complets;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> etendues;  // announced bytes [debut, fin)
};

// Does not check its indexes: i has to be below nb_complets[k]. The span points into `c`, which
// must outlive it.
std::span<const std::uint8_t> octets_enreg(const Conteneur& c, int k, std::uint64_t i) {
  return c.table.sections[static_cast<std::size_t>(k)]
      .enregistrements[static_cast<std::size_t>(i)]
      .octets;
}

// Compares each pair of sections once and reports it on the later one. Extents [100, 300) and
// [250, 400) share bytes 250 to 299.
void verifie_chevauchements(const Conteneur& c, Genre genre, Constats& constats) {
  for (std::size_t j = 0; j < c.etendues.size(); ++j) {
    for (std::size_t k = 0; k < j; ++k) {
      const auto [debut_j, fin_j] = c.etendues[j];
      const auto [debut_k, fin_k] = c.etendues[k];
      // Sections without readable extent keep {0, 0} and cannot overlap anything.
      if (debut_j >= fin_j || debut_k >= fin_k) continue;
      const auto debut = std::max(debut_j, debut_k);
      const auto fin = std::min(fin_j, fin_k);
      if (debut < fin) {
        constats.probleme(genre, lieu_descripteur(genre, static_cast<int>(j)),
                          "la section recouvre la " + lieu_section(genre, static_cast<int>(k)) +
                              " (octets " + std::to_string(debut) + " à " +
                              std::to_string(fin - 1) + ") : les mêmes octets y seraient lus " +
                              "comme deux tables");
      }
    }
  }
}

// Turns the bytes of a container into records and checks its descriptors on the way. When it
// returns with `utilisable` false, the records must not be used: the file is too short for its
// descriptors, or a record length makes the batch refuse it or leaves no room for a coefficient.
Conteneur lit_conteneur(Genre genre, std::span<const std::uint8_t> octets, Constats& constats) {
  Conteneur c;
  const int n = nb_sections(genre);
  const std::uint64_t taille = octets.size();
  const std::uint64_t fin_descripteurs =
      TAILLE_ENTETE + TAILLE_DESCRIPTEUR * static_cast<std::uint64_t>(n);
  if (taille < fin_descripteurs) {
    constats.probleme(genre, "",
                      "le fichier ne mesure que " + octets_texte(taille) +
                          ", moins que son en-tête et " +
                          n_texte(n, "descripteur", "descripteurs") + " (" +
                          octets_texte(fin_descripteurs) + ") : le lot refuse de l'ouvrir");
    return c;
  }
  c.table = lit_table(genre, octets);
  for (const auto& d : dispositions(c.table)) c.descripteurs.push_back(d.effective);
  c.utilisable = true;
  c.nb_complets.assign(static_cast<std::size_t>(n), 0);
  c.etendues.assign(static_cast<std::size_t>(n), {0, 0});
  // The section of diagctrl is not a list of equal records; verifie_diagctrl goes through its
  // index instead, so its record count stays 0.
  if (genre == Genre::diagctrl) return c;

  // One length, taken from the last descriptor, serves all the sections of reffghad, whatever the
  // other descriptors say.
  const std::uint64_t long_reffghad = c.descripteurs.back().long_enreg;
  for (int k = 0; k < n; ++k) {
    const auto& d = c.descripteurs[static_cast<std::size_t>(k)];
    const std::string lieu = lieu_descripteur(genre, k);
    // Spacing of the records, the divisor of the count, and the bytes read of each.
    std::uint64_t pas = static_cast<std::uint64_t>(long_enreg_normale(genre));
    // The count comes from the declared length but the spacing from the normal one. If the normal
    // length is 4 and the descriptor says 6, a section of 240 bytes counts as 40 records read 4
    // bytes apart.
    std::uint64_t diviseur = d.long_enreg;
    std::uint64_t lus = pas;
    if (genre == Genre::reffghad) {
      // Here the spacing is also the divisor, and may be longer than the 4 bytes read of each
      // record; the rest is padding.
      pas = diviseur = long_reffghad;
      lus = TAILLE_COEFFICIENT;
      if (k == SECTION_RESERVE) {
        if (long_reffghad < TAILLE_COEFFICIENT) {
          constats.probleme(genre, lieu,
                            "longueur d'enregistrement " + std::to_string(long_reffghad) +
                                " : le lot prend celle du cinquième descripteur pour les cinq " +
                                "sections, or un coefficient occupe 4 octets");
          c.utilisable = false;
        }
        continue;  // the reserve section is not read
      }
      if (d.long_enreg != long_reffghad) {
        constats.avertissement(genre, lieu,
                               "longueur d'enregistrement " + std::to_string(d.long_enreg) +
                                   " : le lot lit pourtant les cinq sections avec celle du " +
                                   "cinquième descripteur (" + std::to_string(long_reffghad) + ")");
      }
      // Leaves before the division below, which a length of 0 would break. The finding itself is
      // made once, when the loop reaches the reserve section.
      if (long_reffghad < TAILLE_COEFFICIENT) continue;
    } else if (d.long_enreg == 0) {
      constats.probleme(genre, lieu,
                        "longueur d'enregistrement 0 : le lot refuse d'ouvrir la table");
      // Skipping the section here also keeps the 0 from being used as a divisor.
      c.utilisable = false;
      continue;
    } else if (d.long_enreg != pas) {
      constats.probleme(genre, lieu,
                        "longueur d'enregistrement " + std::to_string(d.long_enreg) +
                            " : les recherches lisent des enregistrements de " + octets_texte(pas) +
                            " mais en comptent la longueur de section divisée par " +
                            std::to_string(d.long_enreg));
    }
    // The batch takes the length as signed 32-bit: a stored 4294967292 is read as -4. Widening to
    // 64 bits afterwards keeps the arithmetic below from overflowing.
    const auto longueur = static_cast<std::int64_t>(static_cast<std::int32_t>(d.long_section));
    if (longueur < 0) {
      constats.probleme(genre, lieu,
                        "longueur de section " + std::to_string(d.long_section) +
                            ", négative pour le lot (" + std::to_string(longueur) +
                            ") : la section est lue vide");
      continue;
    }
    const auto compte = static_cast<std::uint64_t>(longueur) / diviseur;
    if (static_cast<std::uint64_t>(longueur) % diviseur != 0) {
      constats.probleme(genre, lieu,
                        "la longueur de section " + std::to_string(longueur) +
                            " n'est pas un multiple de la longueur d'enregistrement " +
                            std::to_string(diviseur) + " : les " +
                            octets_texte(static_cast<std::uint64_t>(longueur) % diviseur) +
                            " de la fin sont ignorés");
    }
    // An empty section may start anywhere: its position is not checked and its extent stays {0,
    // 0}.
    if (compte == 0) continue;
    const std::uint64_t debut = d.debut_section;
    // End of the last bytes read, which may come before the end of the extent: 3 records spaced by
    // 8 with 4 bytes read end at debut + 20, not debut + 24. A file that lacks just the final
    // padding is therefore accepted.
    const std::uint64_t fin = debut + (compte - 1) * pas + lus;
    c.etendues[static_cast<std::size_t>(k)] = {debut, debut + compte * pas};
    if (debut < fin_descripteurs) {
      constats.probleme(genre, lieu,
                        "la section commence à l'octet " + std::to_string(debut) +
                            ", dans l'en-tête ou les descripteurs (octets 0 à " +
                            std::to_string(fin_descripteurs - 1) + ")");
    }
    std::uint64_t complets = compte;
    if (fin > taille) {
      // Number of whole records before the end of the file. With 100 bytes, a start at 80 and
      // records of 8, it is (100 - 80 - 8) / 8 + 1 = 2: bytes 80 to 87 and 88 to 95. The
      // comparison comes first because the unsigned subtraction would wrap around if not even one
      // record fitted.
      complets = debut + lus <= taille ? (taille - debut - lus) / pas + 1 : 0;
      constats.probleme(
          genre, lieu,
          "la section annonce " + n_texte(compte, "enregistrement", "enregistrements") +
              " jusqu'à l'octet " + std::to_string(fin - 1) + ", mais le fichier ne mesure que " +
              octets_texte(taille) + " : " +
              (complets == 0 ? std::string("aucun n'est lisible")
               : complets == 1
                   ? std::string("seul le premier est lisible")
                   : "seuls les " + std::to_string(complets) + " premiers sont lisibles"));
    }
    // Also held to the number of records lit_table produced, so that octets_enreg cannot be asked
    // for one that is not there.
    c.nb_complets[static_cast<std::size_t>(k)] = std::min<std::uint64_t>(
        complets, c.table.sections[static_cast<std::size_t>(k)].enregistrements.size());
  }
  // The reserve section of reffghad.tab is not read: it has no extent here.
  verifie_chevauchements(c, genre, constats);
  return c;
}

// --- what the files give ------------------------------------------------------

// A code given by a transstd record that the lookup can reach.
struct Code {
  std::uint64_t enreg = 0;
  int cle = 0;
  int code = 0;
};

// A (MPP, MPA) pair of hadghpec.tab: its highest IK code, the code a record
// above it gets (error 524), and the records that give them.
struct Couple {
  std::uint64_t premier_enreg = 0;
  std::uint64_t enreg_ik_max = 0;
  // Starts below any code, which marks a pair that has no IK yet.
  int ik_max = -1;
};

struct Intervalle {
  std::uint64_t enreg = 0;
  std::uint32_t debut = 0;  // hundredths of days
  std::uint32_t fin = 0;
  int indice = 0;
};

struct Seuils {
  std::uint64_t enreg = 0;
  std::uint32_t bas = 0;
  std::uint32_t haut = 0;
};

// What the single-file checks leave for the checks between files. A flag is set after its table
// has been gone through; while it is false, the members that go with it are empty and say nothing
// about the table.
struct Lu {
  bool transstd = false;
  std::array<std::vector<Code>, NB_SECTIONS_CODES> codes;
  std::array<std::vector<bool>, NB_SECTIONS_CODES> donnes;  // by code: given by a record

  // Answers false for a negative code, and for any code while the section has given none and its
  // vector is still empty.
  bool donne(int k, int code) const {
    const auto& d = donnes[static_cast<std::size_t>(k)];
    return code >= 0 && static_cast<std::size_t>(code) < d.size() &&
           d[static_cast<std::size_t>(code)];
  }
  bool hadghpec = false;
  std::map<std::pair<int, int>, Couple> couples;
  bool transint = false;
  std::vector<Intervalle> intervalles;
  std::vector<Seuils> seuils;
  bool reffghad = false;
  std::array<std::vector<std::int32_t>, 4> coefficients;
  // Kept with the record length and file size so that sans_coefficient can work out which bytes a
  // number past the end of a section would reach.
  std::array<std::uint64_t, 4> debuts_coefficients{};
  std::uint64_t long_enreg_coefficients = 0;
  std::uint64_t taille_reffghad = 0;
};

// Pads the key to the width its section uses, so that a message shows the code with its leading
// zeros.
std::string code_rpss(int k, int cle) {
  return zero_gauche(static_cast<std::uint64_t>(cle),
                     static_cast<std::size_t>(largeur_code_transstd(k + 1)));
}

// Checks that the keys of each section rise strictly, and records in `lu` the codes of the records
// that a search can reach.
void verifie_transstd(const Conteneur& c, Constats& constats, Lu& lu) {
  constexpr Genre G = Genre::transstd;
  for (int k = 0; k < nb_sections(G); ++k) {
    int cle_max = -1;
    std::uint64_t enreg_max = 0;
    for (std::uint64_t i = 0; i < c.nb_complets[static_cast<std::size_t>(k)]; ++i) {
      const auto o = octets_enreg(c, k, i);
      const int cle = lit_be16(o);
      const int code = lit_be16(o.subspan(2));
      // Compared with the highest key so far, not with the previous record. For keys 5, 9, 7, 8,
      // 10, both 7 and 8 are reported against 9, and 10 is accepted. The unreachable records are
      // skipped, so their codes do not enter the checks between files.
      if (cle <= cle_max) {
        constats.probleme(
            G, lieu_enreg(G, k, i),
            cle == cle_max
                ? "la clé " + code_rpss(k, cle) + " est déjà celle de l'enregistrement " +
                      std::to_string(enreg_max + 1) + " : seule la première est trouvée"
                : "la clé " + code_rpss(k, cle) + " vient après la clé " + code_rpss(k, cle_max) +
                      " (enregistrement " + std::to_string(enreg_max + 1) +
                      ") : la recherche s'arrête à la première clé plus grande que celle " +
                      "qu'elle cherche, celle-ci n'est jamais trouvée");
        continue;
      }
      cle_max = cle;
      enreg_max = i;
      // The sections after the first three have their key order checked, but their codes select no
      // coefficient and are not collected.
      if (k >= NB_SECTIONS_CODES) continue;
      if (code > CODE_TRANSCODE_MAX) {
        constats.probleme(G, lieu_enreg(G, k, i),
                          "le code transcodé " + std::to_string(code) +
                              " dépasse 999 : les clés de hadghpec.tab n'ont que trois " +
                              "chiffres par code, aucun GHPC ne peut être trouvé");
      }
      lu.codes[static_cast<std::size_t>(k)].push_back({i, cle, code});
      auto& donnes = lu.donnes[static_cast<std::size_t>(k)];
      // Large enough for any 16-bit code, so the next line needs no range check. After the first
      // record of the section the call changes nothing.
      donnes.resize(std::size_t{1} << 16, false);
      donnes[static_cast<std::size_t>(code)] = true;
    }
  }
}

// Checks the version, the key order and the GHPC numbers, and gathers for each (MPP, MPA) pair its
// highest IK code.
void verifie_hadghpec(const Conteneur& c, Constats& constats, Lu& lu) {
  constexpr Genre G = Genre::hadghpec;
  if (c.table.version) {
    for (const std::uint8_t o : *c.table.version) {
      if (o < 0x20 || o == 0x7F) {
        constats.probleme(G, "en-tête",
                          "la version de classification (octets 8 et 9) contient l'octet " +
                              std::to_string(o) + ", qui n'est pas un caractère");
        // One finding is enough, even if both bytes are wrong.
        break;
      }
    }
  }
  // Signed and 64-bit, so that -1 lies below key 0 and the full unsigned 32-bit range still fits.
  std::int64_t cle_max = -1;
  std::uint64_t enreg_max = 0;
  for (std::uint64_t i = 0; i < c.nb_complets[0]; ++i) {
    const auto o = octets_enreg(c, 0, i);
    const std::uint32_t cle = lit_be32(o);
    const int ghpc = lit_be16(o.subspan(4));
    const std::string lieu = lieu_enreg(G, 0, i);
    if (cle > CLE_HADGHPEC_MAX) {
      constats.probleme(G, lieu,
                        "la clé " + std::to_string(cle) +
                            " a plus de neuf chiffres : elle ne se lit pas comme MPP, MPA et IK");
      // A key that does not split into three codes takes no part in the order check and creates no
      // pair.
      continue;
    }
    if (static_cast<std::int64_t>(cle) <= cle_max) {
      const auto avant = static_cast<std::uint32_t>(cle_max);
      constats.probleme(
          G, lieu,
          cle == avant
              ? "la clé " + cle_hadghpec(cle) + " est déjà celle de l'enregistrement " +
                    std::to_string(enreg_max + 1) + " : seule la première est trouvée"
              : "la clé " + cle_hadghpec(cle) + " vient après la clé " + cle_hadghpec(avant) +
                    " (enregistrement " + std::to_string(enreg_max + 1) +
                    ") : la recherche suppose les clés croissantes, par MPP, puis " +
                    "MPA, puis IK");
    } else {
      // Moves forward for a key in order only. Unlike in verifie_transstd, a misplaced record is
      // not dropped: its GHPC is still checked and its pair still counted.
      cle_max = cle;
      enreg_max = i;
    }
    if (ghpc > GHPC_ABSENT) {
      constats.probleme(G, lieu,
                        "le GHPC " + std::to_string(ghpc) +
                            " ne tient pas dans les quatre chiffres des lignes de sortie");
    } else if (ghpc == GHPC_ABSENT) {
      constats.probleme(G, lieu, "le GHPC 9999 est celui qui dit qu'aucun GHPC n'a été trouvé");
    }
    // Key 12003004 splits into MPP 12, MPA 3 and IK 4.
    const int mpp = static_cast<int>(cle / 1'000'000);
    const int mpa = static_cast<int>(cle / 1000 % 1000);
    const int ik = static_cast<int>(cle % 1000);
    // The first record of a pair creates the entry and fixes premier_enreg; the later ones can
    // move the maximum. IK codes 1, 4, 2 leave ik_max at 4. With >=, a repeated highest code is
    // credited to its last record.
    const auto [place, nouveau] = lu.couples.try_emplace({mpp, mpa}, Couple{i, i, ik});
    if (!nouveau && ik >= place->second.ik_max) {
      place->second.ik_max = ik;
      place->second.enreg_ik_max = i;
    }
  }
}

// Checks that the day intervals follow one another without gap or overlap from day 1, then does
// the same for the threshold pairs. Both lists are kept in `lu`, faulty entries included.
void verifie_transint(const Conteneur& c, Constats& constats, Lu& lu) {
  constexpr Genre G = Genre::transint;
  const auto nb_intervalles = c.nb_complets[SECTION_INTERVALLES];
  if (nb_intervalles == 0) {
    constats.probleme(G, lieu_section(G, SECTION_INTERVALLES),
                      "aucun intervalle : aucun séjour ne reçoit de tranche tarifaire");
  } else if (nb_intervalles > NB_MAX_TRANCHES) {
    // The limit is on the whole list, because a long enough stay crosses all the intervals and
    // gets one slice from each.
    constats.probleme(
        G, lieu_section(G, SECTION_INTERVALLES),
        std::to_string(nb_intervalles) + " intervalles : un séjour qui les traverse tous aurait " +
            std::to_string(nb_intervalles) + " tranches, or le groupage n'en garde que " +
            std::to_string(NB_MAX_TRANCHES));
  }
  for (std::uint64_t i = 0; i < nb_intervalles; ++i) {
    const auto o = octets_enreg(c, SECTION_INTERVALLES, i);
    const Intervalle v{i, lit_be16(o), lit_be32(o.subspan(2)), lit_be16(o.subspan(6))};
    // Hundredths are cut down to whole days and the end is excluded: 100 to 3100 gives first day 1
    // and stop 31, so days 1 to 30.
    const std::uint32_t premier = v.debut / CENTIEMES_PAR_JOUR;
    const std::uint32_t arret = v.fin / CENTIEMES_PAR_JOUR;
    const std::string lieu = lieu_enreg(G, SECTION_INTERVALLES, i);
    // Tested on whole days, not on the stored values: 150 to 199 is not empty in hundredths, but
    // both ends fall on day 1.
    if (arret <= premier) {
      constats.probleme(G, lieu,
                        "l'intervalle du jour " + jour(v.debut) + " au jour " + jour(v.fin) +
                            " (exclu) ne couvre aucun jour entier : il doit s'arrêter au moins " +
                            "un jour après son premier jour");
    }
    // Days of a sequence are numbered from 1, so a first interval that starts at 0 or 1 leaves no
    // day out.
    if (i == 0 && premier > 1) {
      constats.probleme(G, lieu,
                        "le premier intervalle commence au jour " + std::to_string(premier) +
                            " : les jours 1 à " + std::to_string(premier - 1) +
                            " d'une séquence ne reçoivent aucune tranche");
    }
    if (i > 0) {
      // There is a previous entry for each i > 0, because the loop stores each interval whether or
      // not it has faults.
      const auto& avant = lu.intervalles.back();
      const std::uint32_t arret_avant = avant.fin / CENTIEMES_PAR_JOUR;
      const std::string debut_message = "l'intervalle commence au jour " + std::to_string(premier) +
                                        " mais le précédent " + "(enregistrement " +
                                        std::to_string(avant.enreg + 1) + ") s'arrête au jour " +
                                        std::to_string(arret_avant);
      // If the previous interval stops at 31 and this one starts at 33, days 31 and 32 get no
      // slice.
      if (premier > arret_avant) {
        constats.probleme(G, lieu,
                          debut_message + " : les jours " + std::to_string(arret_avant) + " à " +
                              std::to_string(premier - 1) + " ne reçoivent aucune tranche");
      } else if (premier < arret_avant) {
        constats.probleme(G, lieu,
                          debut_message + " : chaque intervalle doit commencer où le " +
                              "précédent s'arrête, sans quoi des jours reçoivent deux tranches");
      }
    }
    lu.intervalles.push_back(v);
  }

  const auto nb_seuils = c.nb_complets[SECTION_SEUILS];
  if (nb_seuils == 0) {
    constats.probleme(G, lieu_section(G, SECTION_SEUILS),
                      "aucune paire de seuils : toutes les tranches auraient la zone 00");
  }
  for (std::uint64_t i = 0; i < nb_seuils; ++i) {
    const auto o = octets_enreg(c, SECTION_SEUILS, i);
    // Unlike days, thresholds are compared in their stored hundredths, without rounding.
    const Seuils s{i, lit_be16(o), lit_be32(o.subspan(2))};
    const int zone = lit_be16(o.subspan(6));
    const std::string lieu = lieu_enreg(G, SECTION_SEUILS, i);
    if (s.haut <= s.bas) {
      constats.probleme(G, lieu,
                        "le seuil haut " + seuil(s.haut) + " n'est pas au-dessus du seuil bas " +
                            seuil(s.bas) + " : aucun produit ne tombe dans cette paire");
    }
    if (i > 0) {
      const auto& avant = lu.seuils.back();
      const std::string precedente =
          "la précédente (enregistrement " + std::to_string(avant.enreg + 1) + ")";
      // A pair holds the values from its low threshold up to, but not including, its high one, so
      // neighbours have to share the value: after a high of 121, a low of 125 leaves 1.21 to 1.24
      // without a zone, and a low of 120 overlaps.
      if (s.bas > avant.haut) {
        constats.probleme(G, lieu,
                          "la paire commence à " + seuil(s.bas) + " mais " + precedente +
                              " s'arrête à " + seuil(avant.haut) + " : les produits de " +
                              seuil(avant.haut) + " à " + seuil(s.bas) +
                              " (exclu) n'ont pas de zone (zone 00)");
      } else if (s.bas < avant.haut) {
        constats.probleme(G, lieu,
                          "la paire commence à " + seuil(s.bas) + ", sous le seuil haut " +
                              seuil(avant.haut) + " de " + precedente +
                              " : les paires doivent se suivre sans se chevaucher (la " +
                              "première qui contient le produit l'emporte)");
      }
    }
    if (zone > ZONE_MAX) {
      constats.probleme(G, lieu,
                        "la zone " + std::to_string(zone) +
                            " ne tient pas dans les deux chiffres des lignes de sortie");
    }
    // Stored even when faulty: the comparison with the previous pair needs it, and
    // verifie_couverture takes the first and last pairs of this list.
    lu.seuils.push_back(s);
  }
}

// Copies the coefficients in record order, so that record number n is found at index n - 1. The
// loop stops before the reserve section.
void lit_coefficients(const Conteneur& c, std::uint64_t taille, Lu& lu) {
  lu.long_enreg_coefficients = c.descripteurs.back().long_enreg;
  lu.taille_reffghad = taille;
  for (int k = 0; k <= SECTION_COEF_PONDERATION; ++k) {
    lu.debuts_coefficients[static_cast<std::size_t>(k)] =
        c.descripteurs[static_cast<std::size_t>(k)].debut_section;
    auto& coefficients = lu.coefficients[static_cast<std::size_t>(k)];
    for (std::uint64_t i = 0; i < c.nb_complets[static_cast<std::size_t>(k)]; ++i) {
      // The four bytes are reinterpreted as a signed number, so a coefficient can be negative.
      coefficients.push_back(static_cast<std::int32_t>(lit_be32(octets_enreg(c, k, i))));
    }
  }
}

// Checks the category index first, then the keys it delimits. The lengths in the descriptor play
// no part here.
void verifie_diagctrl(const Conteneur& c, std::uint64_t taille, Constats& constats) {
  constexpr Genre G = Genre::diagctrl;
  const std::uint64_t debut = c.descripteurs[0].debut_section;
  const std::uint64_t fin_descripteurs = TAILLE_ENTETE + TAILLE_DESCRIPTEUR;
  if (debut < fin_descripteurs) {
    constats.probleme(G, lieu_descripteur(G, 0),
                      "la section commence à l'octet " + std::to_string(debut) +
                          ", dans l'en-tête ou le descripteur (octets 0 à " +
                          std::to_string(fin_descripteurs - 1) + ")");
  }
  // Without a complete index nothing after it can be located, so the check ends here.
  if (debut + TAILLE_INDEX_CATEGORIES > taille) {
    constats.probleme(G, lieu_descripteur(G, 0),
                      "l'index des catégories (octets " + std::to_string(debut) + " à " +
                          std::to_string(debut + TAILLE_INDEX_CATEGORIES - 1) +
                          ") dépasse la fin du fichier (" + octets_texte(taille) + ")");
    return;
  }
  const auto index = index_effectif(c.table);
  std::int64_t precedente = 0;
  std::int64_t maximum = 0;
  // Entry `cat` is the number of the key where the category ends, and the entry before it is where
  // it begins; the first begins at 0. Entries 3, 5 give keys 0 to 2 to the first category and 3 to
  // 4 to the second. Equal entries make an empty category, which is allowed.
  for (int cat = 0; cat < NB_CATEGORIES; ++cat) {
    const std::int64_t e = index[static_cast<std::size_t>(cat)];
    if (e < precedente) {
      constats.probleme(G, lieu_section(G, 0) + ", catégorie " + nom_categorie(cat),
                        "l'index des catégories décroît : la catégorie finirait à la clé " +
                            std::to_string(e) + ", avant de commencer (clé " +
                            std::to_string(precedente) + ")");
    }
    // Updated after a decrease as well, since the next category really does begin at this entry.
    precedente = e;
    // The largest entry, not the last: in an index that decreases, the furthest key may be
    // announced in the middle.
    maximum = std::max(maximum, e);
  }
  // Each key takes 2 bytes after the index, so 10 keys end 20 bytes past it.
  const std::uint64_t fin_cles =
      debut + TAILLE_INDEX_CATEGORIES + 2 * static_cast<std::uint64_t>(maximum);
  if (fin_cles > taille) {
    constats.probleme(G, lieu_section(G, 0),
                      "l'index annonce " +
                          n_texte(static_cast<std::uint64_t>(maximum), "clé", "clés") +
                          ", qui finiraient à l'octet " + std::to_string(fin_cles - 1) +
                          ", mais le fichier ne mesure que " + octets_texte(taille));
  }
  for (std::size_t cat = 0; cat < c.table.categories.size(); ++cat) {
    const auto& cles = c.table.categories[cat];
    const std::string categorie = nom_categorie(static_cast<int>(cat));
    // Remembers the first position of each key within the category, so that each repetition is
    // reported against that first one.
    std::map<std::uint16_t, std::size_t> vues;
    for (std::size_t j = 0; j < cles.size(); ++j) {
      const auto cle = cles[j].cle;
      const std::string lieu =
          lieu_section(G, 0) + ", catégorie " + categorie + ", clé " + std::to_string(j + 1);
      if (cle > CLE_EXTENSION_MAX) {
        constats.probleme(G, lieu,
                          "la clé " + std::to_string(cle) +
                              " ne vient d'aucun code (0 à 1583) : elle n'est jamais trouvée");
        // Leaves before extension_de_cle, which is thus called with keys up to CLE_EXTENSION_MAX.
        continue;
      }
      const auto [place, nouvelle] = vues.try_emplace(cle, j);
      if (!nouvelle) {
        constats.avertissement(G, lieu,
                               "le code " + categorie + extension_de_cle(cle) +
                                   " est déjà donné (clé " + std::to_string(place->second + 1) +
                                   ") : la répétition ne sert à rien");
      }
    }
  }
}

// Names both index entries because a prefix begins at entry p and ends at entry p + 1; a fault in
// its extent may come from either.
std::string lieu_prefixe(int p) {
  return "préfixe " + nom_prefixe(p) + " (entrées " + std::to_string(p) + " et " +
         std::to_string(p + 1) + " de l'index)";
}

// Works on the raw bytes, without lit_conteneur: this table has its index and records at fixed
// positions and no section descriptors to check.
void verifie_codegeog(std::span<const std::uint8_t> octets, Constats& constats) {
  constexpr Genre G = Genre::codegeog;
  const std::uint64_t taille = octets.size();
  if (taille < POSITION_ENREGS_GEO) {
    constats.probleme(G, "",
                      "le fichier ne mesure que " + octets_texte(taille) +
                          " : l'index des préfixes va jusqu'à l'octet " +
                          std::to_string(POSITION_ENREGS_GEO - 1));
    return;
  }
  const TableSource t = lit_table(G, octets);
  const auto index = index_effectif(t);
  std::int64_t maximum = 0;
  // An entry is where its prefix begins and where the previous one ends, so a decrease at entry p
  // is reported on prefix p - 1. This differs from diagctrl, whose entries are ends. An entry
  // after the last prefix closes it.
  for (int p = 0; p < NB_ENTREES_INDEX_GEO; ++p) {
    const std::int64_t e = index[static_cast<std::size_t>(p)];
    if (e < 0) {
      constats.probleme(G,
                        "index, entrée " + std::to_string(p) +
                            (p < NB_PREFIXES ? " (préfixe " + nom_prefixe(p) + ")" : " (fin)"),
                        "l'entrée vaut " + std::to_string(e) +
                            " : un numéro d'enregistrement ne peut pas être négatif");
    } else if (p > 0 && e < index[static_cast<std::size_t>(p) - 1]) {
      constats.probleme(G, lieu_prefixe(p - 1),
                        "l'index décroît : le préfixe finirait à l'enregistrement " +
                            std::to_string(e) + ", avant de commencer (enregistrement " +
                            std::to_string(index[static_cast<std::size_t>(p) - 1]) + ")");
    }
    // Starts at 0, so negative entries have no effect on it and the conversion to unsigned below
    // keeps its value.
    maximum = std::max(maximum, e);
  }
  const std::uint64_t fin =
      POSITION_ENREGS_GEO + TAILLE_ENREG_GEO * static_cast<std::uint64_t>(maximum);
  if (fin > taille) {
    constats.probleme(
        G, "index",
        "l'index annonce " +
            n_texte(static_cast<std::uint64_t>(maximum), "enregistrement", "enregistrements") +
            ", qui finiraient à l'octet " + std::to_string(fin - 1) +
            ", mais le fichier ne mesure que " + octets_texte(taille));
  }
  // Numbers the records from 1 across all the prefixes, which leaves 0 free in `vus` to mean that
  // a suffix has not been seen.
  std::uint64_t r = 0;
  for (int p = 0; p < NB_PREFIXES; ++p) {
    const auto& enregs = t.prefixes[static_cast<std::size_t>(p)];
    // Dividing by 10 takes in the ten prefixes of each group: 980 to 989 for 96, and 1010 to 1019
    // for 99.
    if (!enregs.empty() && (p / 10 == PREFIXE_96 / 10 || p / 10 == PREFIXE_99 / 10)) {
      constats.avertissement(
          G, "préfixe " + nom_prefixe(p),
          "les codes postaux qui commencent par 96 ou 99 ne sont jamais " +
              std::string("cherchés dans la table : ") +
              n_texte(enregs.size(), "enregistrement ne sert", "enregistrements ne servent") +
              " à rien");
    }
    // Reset for each prefix, since the same suffix under another prefix is another postal code.
    // Its 256 places cover any 8-bit suffix.
    std::array<std::uint64_t, 256> vus{};
    for (const auto& e : enregs) {
      ++r;
      std::string code_postal = nom_prefixe(p);
      // Suffix 5 is appended as "05"; one above 99 cannot be part of a postal code and is set
      // apart, as "/120".
      code_postal +=
          e.suffixe <= SUFFIXE_MAX ? zero_gauche(e.suffixe, 2) : "/" + std::to_string(e.suffixe);
      const std::string lieu =
          "enregistrement " + std::to_string(r) + " (code postal " + code_postal + ")";
      if (e.suffixe > SUFFIXE_MAX) {
        constats.probleme(G, lieu,
                          "le suffixe " + std::to_string(e.suffixe) +
                              " ne vient d'aucun code postal (00 à 99) : l'enregistrement " +
                              "n'est jamais trouvé");
      } else if (vus[e.suffixe] != 0) {
        constats.probleme(G, lieu,
                          "le code postal " + code_postal + " est déjà donné (enregistrement " +
                              std::to_string(vus[e.suffixe]) + ") : seul le premier est trouvé");
      } else {
        vus[e.suffixe] = r;
      }
      if (!decode_code_geo(e.code)) {
        constats.probleme(G, lieu,
                          "la valeur " + std::to_string(e.code) +
                              " ne se lit pas comme un code géographique (son premier chiffre " +
                              "irait au-delà de 9)");
      }
    }
  }
}

// --- between the files ----------------------------------------------------------

std::optional<std::int32_t> coefficient(const Lu& lu, int section, int numero) {
  // Records are numbered from 1: number 1 is c[0], while 0 and numbers past the end give nullopt.
  // In a truncated section the vector holds the readable records, so the lost ones count as
  // missing too.
  const auto& c = lu.coefficients[static_cast<std::size_t>(section)];
  if (numero < 1 || static_cast<std::size_t>(numero) > c.size()) return std::nullopt;
  return c[static_cast<std::size_t>(numero) - 1];
}

// Why record `numero` of a reffghad section is missing, and what the batch
// does instead: a record that the file cannot give leaves the slice without a
// product (zone 00); one that lies in the file past its section gives it the
// bytes found there.
std::string sans_coefficient(const Lu& lu, int section, int numero, std::string_view tranches) {
  const std::string nom = "la " + lieu_section(Genre::reffghad, section) + " de reffghad.tab";
  if (numero < 1) {
    return "les enregistrements de " + nom + " sont numérotés à partir de 1 ; " +
           std::string(tranches) + " auraient la zone 00";
  }
  const auto n = lu.coefficients[static_cast<std::size_t>(section)].size();
  std::string texte = n == 0 ? nom + " est vide" : nom + " n'en compte que " + std::to_string(n);
  // The address the lookup would compute without regard to the section's end: with a start at 100
  // and records of 4, number 12 lies at 100 + 11 * 4 = 144. Numbers below 1 have already returned,
  // so the subtraction does not wrap.
  const std::uint64_t position =
      lu.debuts_coefficients[static_cast<std::size_t>(section)] +
      (static_cast<std::uint64_t>(numero) - 1) * lu.long_enreg_coefficients;
  // All four bytes have to be in the file for something to be read there.
  if (position + TAILLE_COEFFICIENT <= lu.taille_reffghad) {
    return texte + " ; le lot lirait à sa place les octets " + std::to_string(position) + " à " +
           std::to_string(position + TAILLE_COEFFICIENT - 1) + " du fichier, hors de la section";
  }
  return texte + " ; " + std::string(tranches) + " auraient la zone 00";
}

// Looks for codes and indices that select no coefficient. To be called when reffghad.tab has been
// read: without it the coefficient lists are empty and each code would be reported.
void verifie_coefficients(const Lu& lu, Constats& constats) {
  static constexpr const char* NOMS_CODES[] = {"MPP", "MPA", "IK"};
  if (lu.transstd) {
    for (int k = 0; k < NB_SECTIONS_CODES; ++k) {
      // The same k names the section that gives the code and the section that holds its
      // coefficient.
      for (const auto& c : lu.codes[static_cast<std::size_t>(k)]) {
        if (coefficient(lu, k, c.code)) continue;
        constats.probleme(Genre::transstd, lieu_enreg(Genre::transstd, k, c.enreg),
                          "le code " + std::string(NOMS_CODES[k]) + " transcodé " +
                              std::to_string(c.code) + " (code RPSS " + code_rpss(k, c.cle) +
                              ") n'a pas de coefficient : " +
                              sans_coefficient(lu, k, c.code, "les tranches de ces séjours"));
      }
    }
  }
  if (lu.transint) {
    for (const auto& v : lu.intervalles) {
      if (coefficient(lu, SECTION_COEF_PONDERATION, v.indice)) continue;
      constats.probleme(
          Genre::transint, lieu_enreg(Genre::transint, SECTION_INTERVALLES, v.enreg),
          "l'intervalle du jour " + jour(v.debut) + " au jour " + jour(v.fin) +
              " (exclu) a l'indice de pondération " + std::to_string(v.indice) +
              ", qui n'a pas de coefficient : " +
              sans_coefficient(lu, SECTION_COEF_PONDERATION, v.indice, "ses tranches"));
    }
  }
  // What follows concerns codes that arise in the GHPC search, and needs both the transcoded codes
  // and the pairs.
  if (!lu.transstd || !lu.hadghpec) return;
  // The codes the GHPC search gives besides the transcoded ones: 1 for a blank
  // MPA, and for error 524 the highest IK code of the pair.
  int ik_transcode_max = -1;
  // If this does not exceed a pair's highest IK, no transcoded code lies above the pair and the
  // replacement of error 524 cannot occur for it.
  for (const auto& c : lu.codes[SECTION_COEF_IK])
    ik_transcode_max = std::max(ik_transcode_max, c.code);
  bool mpa_blanche_signalee = false;
  for (const auto& [cle, couple] : lu.couples) {
    const auto [mpp, mpa] = cle;
    // No transcoded MPP leads to this pair, so the search cannot find it.
    if (!lu.donne(SECTION_COEF_MPP, mpp)) continue;
    const std::string nom_couple = "MPP " + std::to_string(mpp) + ", MPA " + std::to_string(mpa);
    // Reported on the first pair concerned and not again, since the cause is the same for all. If
    // a transstd record gives MPA 1, the first loop of this function has already reported the
    // missing coefficient.
    if (mpa == CODE_MPA_BLANCHE && !lu.donne(SECTION_COEF_MPA, mpa) && !mpa_blanche_signalee &&
        !coefficient(lu, SECTION_COEF_MPA, mpa)) {
      mpa_blanche_signalee = true;
      constats.probleme(Genre::hadghpec, lieu_enreg(Genre::hadghpec, 0, couple.premier_enreg),
                        "une MPA blanche est cherchée avec le code 1, que ce couple (" +
                            nom_couple + ") trouve, mais le code MPA 1 n'a pas de coefficient : " +
                            sans_coefficient(lu, SECTION_COEF_MPA, mpa, "leurs tranches"));
    }
    // MPA 1 stays reachable without a transstd record, through a blank MPA.
    if (!lu.donne(SECTION_COEF_MPA, mpa) && mpa != CODE_MPA_BLANCHE) continue;
    // With a pair that stops at IK 3 and transcoded codes up to 5, codes 4 and 5 take the
    // coefficient of 3. A code 3 given by transstd is left out here, because the first loop has
    // already checked it.
    if (couple.ik_max < ik_transcode_max && !lu.donne(SECTION_COEF_IK, couple.ik_max) &&
        !coefficient(lu, SECTION_COEF_IK, couple.ik_max)) {
      constats.probleme(Genre::hadghpec, lieu_enreg(Genre::hadghpec, 0, couple.enreg_ik_max),
                        "un code IK au-dessus de " + std::to_string(couple.ik_max) +
                            " prend, pour le couple " + nom_couple + ", le code " +
                            std::to_string(couple.ik_max) +
                            " (erreur 524), qui n'a pas de coefficient : " +
                            sans_coefficient(lu, SECTION_COEF_IK, couple.ik_max, "leurs tranches"));
    }
  }
}

// A coefficient and the code that selects it (-1: the neutral MPA coefficient).
struct Facteur {
  double valeur = 0;
  int code = 0;
};

// Smallest and largest coefficient of a set, each with the code it came from so that a message can
// name it. While `vide` is true, min and max mean nothing.
struct Bornes {
  bool vide = true;
  Facteur min, max;
  void ajoute(Facteur f) {
    // The strict comparisons keep the first code met when two have the same coefficient.
    if (vide || f.valeur < min.valeur) min = f;
    if (vide || f.valeur > max.valeur) max = f;
    vide = false;
  }
  void reunit(const Bornes& b) {
    // An empty set must not be merged: its default factors of 0 would pass for real coefficients.
    if (!b.vide) {
      ajoute(b.min);
      ajoute(b.max);
    }
  }
};

struct Produit {
  double produit = 0;
  double y = 0;
  int mpp = 0, mpa = 0, ik = 0, indice = 0;
};

double valeur_coefficient(std::int32_t n) {
  // 12500 gives about 1.25. Dividing by 10000 instead could differ in the last bit and move a
  // product across a threshold that the batch does not see crossed.
  return n * DIX_MILLIEME;
}

// Smallest and largest y = product x 100 that the tables can give. The product
// is computed as the batch computes it: each coefficient n x 0.0001, then
// ((pond x ik) x mpa) x mpp, then x 100. Rounded multiplication is monotone in
// each factor, so the extremes over sets of coefficients are reached at the
// extremes of each set.
struct Etendue {
  bool vide = true;
  Produit min, max;

  void ajoute(const Bornes& mpp, const Bornes& mpa, const Bornes& ik, const Bornes& pond) {
    // If one factor has no possible value, no product exists and the extent must not change.
    if (mpp.vide || mpa.vide || ik.vide || pond.vide) return;
    // All 16 combinations are tried, not just all the minima and all the maxima: coefficients are
    // signed, and with a negative one the smallest product may come from the largest value of
    // another factor.
    for (const Facteur& f_mpp : {mpp.min, mpp.max}) {
      for (const Facteur& f_mpa : {mpa.min, mpa.max}) {
        for (const Facteur& f_ik : {ik.min, ik.max}) {
          for (const Facteur& f_pond : {pond.min, pond.max}) {
            // The order of the multiplications matters, since floating-point products are rounded
            // at each step and are not associative.
            const double pond_ik = f_pond.valeur * f_ik.valeur;
            const double avec_mpa = pond_ik * f_mpa.valeur;
            const double produit = avec_mpa * f_mpp.valeur;
            const Produit p{produit,    produit * CENT, f_mpp.code,
                            f_mpa.code, f_ik.code,      f_pond.code};
            if (vide || p.y < min.y) min = p;
            if (vide || p.y > max.y) max = p;
            vide = false;
          }
        }
      }
    }
  }
};

std::string texte_produit(const Produit& p) {
  return reel(p.produit) + " (y = " + reel(p.y) + " ; MPP " + std::to_string(p.mpp) + ", " +
         (p.mpa < 0 ? std::string("MPA de coefficient neutre") : "MPA " + std::to_string(p.mpa)) +
         ", IK " + std::to_string(p.ik) + ", indice de pondération " + std::to_string(p.indice) +
         ")";
}

// Computes the smallest and largest product the tables can give and checks that they lie within
// the thresholds. hadghpec.tab is optional here: without it, only the products with the neutral
// MPA coefficient are considered.
void verifie_couverture(const Lu& lu, Constats& constats) {
  if (!lu.transstd || !lu.transint || !lu.reffghad || lu.seuils.empty()) return;
  auto bornes_codes = [&](int k) {
    Bornes b;
    for (const auto& c : lu.codes[static_cast<std::size_t>(k)]) {
      // Codes without a coefficient give no product and are left out; verifie_coefficients reports
      // them.
      if (const auto n = coefficient(lu, k, c.code)) b.ajoute({valeur_coefficient(*n), c.code});
    }
    return b;
  };
  const Bornes mpp = bornes_codes(SECTION_COEF_MPP);
  const Bornes ik = bornes_codes(SECTION_COEF_IK);
  Bornes pond;
  for (const auto& v : lu.intervalles) {
    if (const auto n = coefficient(lu, SECTION_COEF_PONDERATION, v.indice)) {
      pond.ajoute({valeur_coefficient(*n), v.indice});
    }
  }
  Bornes neutre;
  neutre.ajoute({1.0, -1});

  // An unknown MPA, or a pair that hadghpec.tab does not list: the neutral
  // MPA coefficient with any transcoded MPP and IK code.
  Etendue etendue;
  etendue.ajoute(mpp, neutre, ik, pond);

  // A pair found: its MPA coefficient, with the IK codes at or below the
  // pair's highest, and that highest one for the codes above it (error 524).
  if (lu.hadghpec) {
    // Sorted by code below, so that the codes a pair accepts form the beginning of the list.
    std::vector<std::pair<int, double>> iks;
    for (const auto& c : lu.codes[SECTION_COEF_IK]) {
      if (const auto n = coefficient(lu, SECTION_COEF_IK, c.code)) {
        iks.emplace_back(c.code, valeur_coefficient(*n));
      }
    }
    std::sort(iks.begin(), iks.end());
    std::vector<Bornes> jusqua;  // bounds of iks[0..i]
    for (const auto& [code, valeur] : iks) {
      // Each entry extends the bounds of the one before, so the bounds for a pair come from one
      // binary search instead of a new pass over the codes.
      Bornes b = jusqua.empty() ? Bornes{} : jusqua.back();
      b.ajoute({valeur, code});
      jusqua.push_back(b);
    }
    for (const auto& [cle, couple] : lu.couples) {
      const auto [code_mpp, code_mpa] = cle;
      // These two tests skip the pairs that no transcoded MPP and MPA can reach; MPA 1 passes
      // because a blank MPA is searched with it.
      if (!lu.donne(SECTION_COEF_MPP, code_mpp)) continue;
      if (!lu.donne(SECTION_COEF_MPA, code_mpa) && code_mpa != CODE_MPA_BLANCHE) continue;
      const auto c_mpp = coefficient(lu, SECTION_COEF_MPP, code_mpp);
      const auto c_mpa = coefficient(lu, SECTION_COEF_MPA, code_mpa);
      if (!c_mpp || !c_mpa) continue;
      Bornes b_mpp, b_mpa, b_ik;
      b_mpp.ajoute({valeur_coefficient(*c_mpp), code_mpp});
      b_mpa.ajoute({valeur_coefficient(*c_mpa), code_mpa});
      const auto fin = std::upper_bound(iks.begin(), iks.end(), couple.ik_max,
                                        [](int code, const auto& e) { return code < e.first; });
      // Number of entries whose code is at or below the pair's highest. With codes 1, 2, 4 and
      // ik_max 2, n is 2: jusqua[1] covers 1 and 2, and code 4 remains above.
      const auto n = static_cast<std::size_t>(fin - iks.begin());
      if (n > 0) b_ik.reunit(jusqua[n - 1]);
      // Some code lies above the pair and will take the coefficient of ik_max. That coefficient
      // may not be in the list yet, when no transstd record gives ik_max itself.
      if (n < iks.size()) {
        if (const auto c_ik = coefficient(lu, SECTION_COEF_IK, couple.ik_max)) {
          b_ik.ajoute({valeur_coefficient(*c_ik), couple.ik_max});
        }
      }
      etendue.ajoute(b_mpp, b_mpa, b_ik, pond);
    }
  }
  if (etendue.vide) return;

  // Only the outer limits are compared here; gaps between two pairs are reported by
  // verifie_transint.
  const Seuils& premiere = lu.seuils.front();
  const Seuils& derniere = lu.seuils.back();
  const std::string lieu = lieu_section(Genre::transint, SECTION_SEUILS);
  // y and the stored thresholds are both in hundredths, so they compare directly. The low
  // threshold is included and the high one is not: with a last high of 121, a y of 121 is already
  // outside.
  if (!(static_cast<double>(premiere.bas) <= etendue.min.y)) {
    constats.probleme(
        Genre::transint, lieu,
        "le plus petit produit que les tables peuvent donner, " + texte_produit(etendue.min) +
            ", est sous le premier seuil bas, " + seuil(premiere.bas) + " (enregistrement " +
            std::to_string(premiere.enreg + 1) + ") : ces tranches auraient la zone 00");
  }
  if (!(static_cast<double>(derniere.haut) > etendue.max.y)) {
    constats.probleme(Genre::transint, lieu,
                      "le plus grand produit que les tables peuvent donner, " +
                          texte_produit(etendue.max) + ", n'est pas sous le dernier seuil haut, " +
                          seuil(derniere.haut) + " (enregistrement " +
                          std::to_string(derniere.enreg + 1) +
                          ") : ces tranches auraient la zone 00");
  }
}

}  // namespace

// Checks whatever tables are given; an absent one is passed over without a finding, because the
// caller accounts for it.
std::vector<Constat> verifie_contenus(const ContenusTables& contenus) {
  Constats constats;
  Lu lu;
  for (const Genre genre : TOUS_LES_GENRES) {
    const auto& contenu = contenus[rang(genre)];
    if (!contenu) continue;
    if (genre == Genre::codegeog) {
      verifie_codegeog(*contenu, constats);
      continue;
    }
    const Conteneur c = lit_conteneur(genre, *contenu, constats);
    // The flag of this table stays false, so the checks between files do not draw conclusions from
    // its records.
    if (!c.utilisable) continue;
    switch (genre) {
      case Genre::transstd:
        verifie_transstd(c, constats, lu);
        lu.transstd = true;
        break;
      case Genre::hadghpec:
        verifie_hadghpec(c, constats, lu);
        lu.hadghpec = true;
        break;
      case Genre::transint:
        verifie_transint(c, constats, lu);
        lu.transint = true;
        break;
      case Genre::reffghad:
        lit_coefficients(c, contenu->size(), lu);
        lu.reffghad = true;
        break;
      case Genre::diagctrl:
        verifie_diagctrl(c, contenu->size(), constats);
        break;
      // Handled before the switch; listed so that the switch names each kind.
      case Genre::codegeog:
        break;
    }
  }
  // Has to wait for the end of the loop, since it compares tables that are read in different
  // turns. verifie_couverture tests its own conditions.
  if (lu.reffghad) verifie_coefficients(lu, constats);
  verifie_couverture(lu, constats);
  return std::move(constats).termine();
}

namespace {

// The file the batch opens for `nom`: that name, or when no file has it, the
// first in byte order of the names that equal it without regard to ASCII
// case (the batch finds tables so on POSIX, as a Windows file system does).
std::optional<fs::path> chemin_de_table(const fs::path& repertoire, const std::string& nom) {
  std::error_code ec;
  const fs::path exact = repertoire / nom;
  // The exact name wins before the directory is listed, even when other spellings stand beside it.
  if (fs::exists(exact, ec)) return exact;
  auto minuscules = [](std::string texte) {
    for (char& c : texte) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return texte;
  };
  std::vector<std::string> noms;
  // The error_code forms end the loop on a directory that cannot be read, instead of throwing; the
  // names found up to then are still used.
  for (fs::directory_iterator i(repertoire, ec); !ec && i != fs::directory_iterator();
       i.increment(ec)) {
    const std::string candidat = octets_chemin(i->path().filename());
    // Only the candidate is converted, so `nom` has to be in lower case already.
    if (minuscules(candidat) == nom && i->is_regular_file(ec)) noms.push_back(candidat);
  }
  if (noms.empty()) return std::nullopt;
  // A directory is listed in no fixed order; sorting makes the choice repeatable. "TRANSSTD.TAB"
  // comes before "Transstd.tab", as 'R' is below 'r' in bytes.
  std::sort(noms.begin(), noms.end());
  return repertoire / noms.front();
}

}  // namespace

// Loads the tables that can be found and read, runs the checks on them, and puts the absences and
// read failures in front of the findings.
VerificationRepertoire verifie_repertoire(const fs::path& repertoire) {
  VerificationRepertoire resultat;
  ContenusTables contenus;
  std::vector<Constat> absences;
  for (const Genre genre : TOUS_LES_GENRES) {
    const std::string nom = nom_fichier(genre);
    const auto chemin = chemin_de_table(repertoire, nom);
    // Filled in for an absent table too, with the expected name, so that its message has a path to
    // show.
    resultat.chemins[rang(genre)] = chemin ? *chemin : repertoire / nom;
    if (!chemin) {
      // A warning alone does not make the verification fail, which suits the one table the batch
      // can do without.
      if (genre == Genre::codegeog) {
        absences.push_back({Gravite::avertissement, genre, "",
                            "fichier absent : le lot le tolère, mais le code géographique de "
                            "chaque ligne RAPSS sera alors les deux premiers caractères du code "
                            "postal suivis de 999"});
      } else {
        absences.push_back({Gravite::probleme, genre, "",
                            "fichier absent : le lot ne peut grouper aucun enregistrement"});
      }
      continue;
    }
    auto lu = lit_fichier(*chemin);
    if (!lu.lu) {
      absences.push_back({Gravite::probleme, genre, "", lu.erreur});
      continue;
    }
    contenus[rang(genre)] = std::move(lu.octets);
  }
  resultat.constats = verifie_contenus(contenus);
  // Inserted after the checks, so these messages do not count towards the limit per file that
  // Constats applies.
  resultat.constats.insert(resultat.constats.begin(), absences.begin(), absences.end());
  return resultat;
}

// Gives "path: avertissement : place : message"; a problem has no word for its severity, and an
// empty place is left out.
std::string texte_constat(const fs::path& fichier, const Constat& c) {
  std::string texte = chemin_en_utf8(octets_chemin(fichier)) + ": ";
  if (c.gravite == Gravite::avertissement) texte += "avertissement : ";
  if (!c.lieu.empty()) texte += c.lieu + " : ";
  return texte + c.message;
}

// Prints each finding and then a one-line summary, and returns the outcome that the command turns
// into an exit code. The existence of the directory is tested first, as otherwise six absent
// tables would be reported for one mistyped path.
IssueVerification verifie_et_signale(const fs::path& repertoire) {
  auto ecrit = [](std::FILE* flux, const std::string& texte) {
    std::fwrite(texte.data(), 1, texte.size(), flux);
  };
  std::error_code ec;
  if (!fs::is_directory(repertoire, ec)) {
    ecrit(stderr, chemin_en_utf8(octets_chemin(repertoire)) + ": répertoire introuvable\n");
    return IssueVerification::repertoire_absent;
  }
  const auto verification = verifie_repertoire(repertoire);
  std::uint64_t problemes = 0;
  std::uint64_t avertissements = 0;
  for (const auto& c : verification.constats) {
    // The conditional yields one of the two counters itself, not a copy, so the increment acts on
    // it.
    ++(c.gravite == Gravite::probleme ? problemes : avertissements);
    ecrit(stderr, texte_constat(verification.chemins[rang(c.fichier)], c) + "\n");
  }
  std::string bilan = chemin_en_utf8(octets_chemin(repertoire)) + " : ";
  bilan += problemes == 0 ? std::string("tables cohérentes")
                          : n_texte(problemes, "problème", "problèmes");
  if (avertissements > 0)
    bilan += ", " + n_texte(avertissements, "avertissement", "avertissements");
  // The summary goes to stdout when there is no problem, even with warnings, and to stderr with
  // the findings otherwise.
  ecrit(problemes == 0 ? stdout : stderr, bilan + "\n");
  std::fflush(stdout);
  return problemes == 0 ? IssueVerification::tables_saines : IssueVerification::problemes;
}

}  // namespace korvane::outil_tables

// Fuzz target: the openings of the reference tables and every lookup in them,
// on arbitrary table bytes.
//
// Input: byte 0 chooses the table (its value modulo 6: transstd, hadghpec,
// transint, reffghad, diagctrl, codegeog) and, by its next bit, whether the
// file is stored under its name in capitals (found then by the
// case-insensitive match); bytes 1 to 24 give lookup keys; the rest is the
// table file. The other five tables are the fixed ones, so that every lookup
// runs its whole path with one table replaced.
//
// Checked: what each opening keeps agrees with the header and descriptors
// read independently here; every lookup stays within its range, and what it
// finds is really in the file; the grouping refuses a record exactly when an
// opening fails, and otherwise fills a well-formed result.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commun/commun.h"
#include "groupage/ghpc.h"
#include "groupage/groupage.h"
#include "groupage/tables.h"
#include "groupage/zones.h"
#include "rapss/code_geo.h"
#include "rpss/diagnostic.h"
#include "rpss/formats.h"

namespace korvane::fuzz {
namespace {

// The order is shared: the selector byte modulo 6, the results of the five openings and octets_de
// all index by this rank, so moving a name means moving the constants below and the list of
// openings too.
constexpr std::string_view NOMS[] = {"transstd.tab", "hadghpec.tab", "transint.tab",
                                     "reffghad.tab", "diagctrl.tab", "codegeog.tab"};
// Their rank in NOMS; codegeog.tab comes last and is not a grouping table.
constexpr std::size_t TRANSSTD = 0, HADGHPEC = 1, TRANSINT = 2, REFFGHAD = 3, DIAGCTRL = 4;
// 3 + 2 + 2 + 2 + 2 + 8 + 5 bytes, in the order in which lit_cles cuts them; a new key must
// enlarge this sum, and it then shifts the table file within the input.
constexpr std::size_t TAILLE_CLES = 24;

// The lookup keys of the input.
struct Cles {
  // Tried as it stands in the transcodings; groupe also puts its first two characters in the MPP
  // field of a record and the whole in the Karnofsky field.
  std::string champ;             // 3 characters: a code to transcode
  int mpp = 0, mpa = 0, ik = 0;  // codes as transcoding gives them, 0..65535
  int indice = 0;                // weighting index, 0..65535
  std::string diagnostic;        // 8 characters
  std::string code_postal;       // 5 characters
  // Taken from the same two bytes as indice, divided by 100, hence 0 to 655.35: bytes 0x00 0x96
  // give index 150 and product 1.5.
  double produit = 0;            // a weighting product
};

// Reads up to byte 23 without testing the size, so the caller must pass at least TAILLE_CLES
// bytes. It pads a short input with blanks; a number made of padding alone is then 0x2020, that is
// 8224.
Cles lit_cles(std::string_view o) {
  auto u8 = [&o](std::size_t i) { return static_cast<unsigned char>(o[i]); };
  auto u16 = [&](std::size_t i) { return (u8(i) << 8) | u8(i + 1); };
  Cles c;
  c.champ = std::string(o.substr(0, 3));
  c.mpp = u16(3);
  c.mpa = u16(5);
  c.ik = u16(7);
  c.indice = u16(9);
  c.diagnostic = std::string(o.substr(11, 8));
  c.code_postal = std::string(o.substr(19, 5));
  c.produit = static_cast<double>(u16(9)) / 100.0;
  return c;
}

// ---------------------------------------------------------------------------
// The container read independently
// ---------------------------------------------------------------------------

struct Descripteur {
  unsigned long_enreg = 0;
  // Signed on purpose of the comparison: a length with its top bit set is negative and gives a
  // count of zero or less, hence a section in which contient visits no record.
  std::int32_t long_section = 0;
  std::uint32_t debut = 0;
};

// The caller guarantees that bytes p and p + 1 exist. The casts to unsigned char keep a byte such
// as 0x80 from being sign-extended and spilling over the upper byte.
std::uint32_t be16(std::string_view o, std::size_t p) {
  return (std::uint32_t{static_cast<unsigned char>(o[p])} << 8) |
         static_cast<unsigned char>(o[p + 1]);
}
std::uint32_t be32(std::string_view o, std::size_t p) {
  return (be16(o, p) << 16) | be16(o, p + 2);
}

// Descriptor k (0-based) when the file holds it.
std::optional<Descripteur> descripteur(std::string_view o, std::size_t k) {
  // A 32-byte header comes first, then descriptors of 32 bytes each: descriptor 0 fills bytes 32
  // to 63 and descriptor 4 bytes 160 to 191. Within one, the record length is at offset 20, the
  // section length at 21 and the start at 25, the last two unaligned, hence the reading byte by
  // byte.
  const std::size_t debut = 32 + 32 * k;
  if (o.size() < debut + 32) return std::nullopt;
  Descripteur d;
  d.long_enreg = static_cast<unsigned char>(o[debut + 20]);
  d.long_section = static_cast<std::int32_t>(be32(o, debut + 21));
  d.debut = be32(o, debut + 25);
  return d;
}

// Expected result of the opening of a table with counted sections, and the
// sections it keeps when it succeeds.
int ouverture_attendue(std::string_view o, std::size_t nb_sections,
                       std::vector<Section>& sections) {
  // On a failure the vector may already hold the first sections; it has a meaning only when
  // OUVERTURE_REUSSIE is returned.
  if (o.size() < 32) return ECHEC_OUVERTURE_TABLE;
  for (std::size_t k = 0; k < nb_sections; ++k) {
    const std::optional<Descripteur> d = descripteur(o, k);
    // A null record length must be refused before the division below, which would otherwise divide
    // by zero.
    if (!d || d->long_enreg == 0) return ECHEC_OUVERTURE_TABLE;
    // The division is signed and truncates toward zero: 10 bytes of 4-byte records count as 2, the
    // incomplete third one being ignored. The cast of the divisor matters, since an unsigned one
    // would turn a negative section length into a huge count.
    sections.push_back({d->debut, d->long_section / static_cast<std::int32_t>(d->long_enreg)});
  }
  return OUVERTURE_REUSSIE;
}

// gardees must point to at least as many sections as attendues holds; a lone section is passed by
// its address, as an array of one.
void verifie_sections(const Section* gardees, const std::vector<Section>& attendues,
                      std::string_view table) {
  for (std::size_t k = 0; k < attendues.size(); ++k) {
    if (gardees[k].debut != attendues[k].debut || gardees[k].nb_enreg != attendues[k].nb_enreg) {
      echec("an opening keeps the start and record count of each section", table);
    }
  }
}

// Checks the opening of the replaced table against the bytes.
void verifie_ouverture(std::size_t table, std::string_view o, const TablesGroupage& t,
                       int resultat) {
  // Filled by ouverture_attendue as a side effect of computing the expected result, and compared
  // only when the real opening returned 0.
  std::vector<Section> sections;
  switch (table) {
    case TRANSSTD:
      verifie_egal(ouverture_attendue(o, 4, sections), resultat, "opening of transstd.tab");
      if (resultat == 0) verifie_sections(t.sections_transstd.data(), sections, "transstd.tab");
      break;
    case HADGHPEC:
      verifie_egal(ouverture_attendue(o, 1, sections), resultat, "opening of hadghpec.tab");
      if (resultat == 0) {
        verifie_sections(&t.section_hadghpec, sections, "hadghpec.tab");
        // Bytes 8 and 9 can be read without another test: an opening that succeeds implies at
        // least 64 bytes, the header and one descriptor.
        verifie(t.version_classification[0] == o[8] && t.version_classification[1] == o[9],
                "the classification version is bytes 8 and 9 of the hadghpec.tab header");
      }
      break;
    case TRANSINT:
      verifie_egal(ouverture_attendue(o, 2, sections), resultat, "opening of transint.tab");
      if (resultat == 0) verifie_sections(t.sections_transint.data(), sections, "transint.tab");
      break;
    case REFFGHAD: {
      // Never refused for its values: only a file too short for its five
      // descriptors fails.
      const bool complet = o.size() >= 32 + 5 * 32;
      // 192 bytes. Unlike the tables with counted sections, a null record length is accepted here;
      // each record number then falls on the start of its section, which coefficient reproduces.
      verifie_egal(complet ? 0 : ECHEC_OUVERTURE_TABLE, resultat, "opening of reffghad.tab");
      if (complet) {
        for (std::size_t k = 0; k < 5; ++k) {
          verifie(t.debuts_reffghad[k] == descripteur(o, k)->debut,
                  "reffghad.tab keeps the start of each section");
        }
        verifie(t.long_enreg_reffghad == descripteur(o, 4)->long_enreg,
                "reffghad.tab reads its records at the length of the fifth descriptor");
      }
      break;
    }
    case DIAGCTRL: {
      // The header and a single descriptor, of which only the start is compared.
      const bool complet = o.size() >= 64;
      verifie_egal(complet ? 0 : ECHEC_OUVERTURE_TABLE, resultat, "opening of diagctrl.tab");
      if (complet) verifie(t.debut_diagctrl == descripteur(o, 0)->debut, "diagctrl.tab start");
      break;
    }
    // codegeog.tab is not opened into TablesGroupage, so it has nothing to compare here; its
    // opening is checked where the lookups of geographic codes are run.
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

// True when section `s` of `o` has a record of `taille` bytes with `cle` in
// its first bytes and `valeur` after them.
bool contient(std::string_view o, const Section& s, std::size_t taille, std::uint32_t cle,
              std::size_t octets_cle, std::uint32_t valeur) {
  // A count can reach 2^31 / 1 whatever the file size, but the walk ends at the first record that
  // leaves the file, since later ones lie further on. When a key occurs several times, one record
  // with the wanted value is enough: which duplicate a lookup should prefer is not judged.
  for (std::int64_t i = 0; i < s.nb_enreg; ++i) {
    // Computed on 64 bits: a start near 4 GiB plus the offset of a record would wrap on 32 bits
    // and come back inside the file.
    const std::int64_t p = s.debut + i * static_cast<std::int64_t>(taille);
    // This one test covers the key and the value because taille is octets_cle + 2 in both uses: 4
    // bytes for transstd.tab, 6 for hadghpec.tab.
    if (p < 0 || static_cast<std::uint64_t>(p) + taille > o.size()) return false;
    const auto q = static_cast<std::size_t>(p);
    const std::uint32_t k = octets_cle == 2 ? be16(o, q) : be32(o, q);
    if (k == cle && be16(o, q + octets_cle) == valeur) return true;
  }
  return false;
}

// Tries each field on each table and asks for a proof of what is found. An empty transstd means
// that the table is closed, so that there are no bytes to prove it with.
void cherche_transcodages(TablesGroupage& t, std::string_view transstd, const Cles& cles) {
  static const char* const CHAMPS[] = {"01 ", "02 ", "05 ", "99 ", "   ", "0A ", "1  ",
                                       "010", "040", "050", "999", "000", "-1 ", "+5 "};
  std::vector<std::string> champs(std::begin(CHAMPS), std::end(CHAMPS));
  champs.push_back(cles.champ);
  // Tables 0 and 5 lie just outside the valid range, and must answer CODE_INCONNU for every field.
  for (int table = 0; table <= 5; ++table) {
    for (const std::string& champ : champs) {
      const int code = transcode(t, table, champ.c_str());
      if (code == CODE_INCONNU) continue;
      if (code < 0 || code > 0xFFFF) echec("a transcoded code is 16-bit", lisible(champ));
      if (table < TABLE_MPP || table > TABLE_CODES_COMPLEMENTAIRES) echec("tables 1 to 4 only");
      // The field always has 3 characters but only the Karnofsky table uses them all: "010" is key
      // 10 there and key 1, from "01", in the others.
      const std::size_t largeur = table == TABLE_IK ? 3 : 2;
      std::string_view chiffres = std::string_view(champ).substr(0, largeur);
      while (!chiffres.empty() && chiffres.front() == ' ') chiffres.remove_prefix(1);
      while (!chiffres.empty() && chiffres.back() == ' ') chiffres.remove_suffix(1);
      // Rejects a code obtained from a blank field, from a sign as in "-1 " or from a letter as in
      // "0A ", which a lenient number reading might have let through.
      if (chiffres.empty() || !que_des_chiffres(chiffres)) {
        echec("only a code of digits, blanks around it aside, is transcoded", lisible(champ));
      }
      const auto cle =
          static_cast<std::uint32_t>(lit_entier(std::string_view(champ).substr(0, largeur)));
      if (!transstd.empty() &&
          !contient(transstd, t.sections_transstd[static_cast<std::size_t>(table - 1)], 4, cle, 2,
                    static_cast<std::uint32_t>(code))) {
        echec("a transcoded code is a record of its section", lisible(champ));
      }
    }
  }
}

// Checks both outcomes of cherche_ghpc. The absence of a control error, not the returned value,
// tells a GHPC found from one not found, because 9999 could also be read from a table.
void cherche_ghpcs(TablesGroupage& t, std::string_view hadghpec, const Cles& cles) {
  struct Codes {
    int mpp, mpa, ik;
  };
  // The input's codes are tried whole, then modulo 1000, so that each one fits its three decimal
  // digits of the key and a record can be hit more easily.
  const Codes codes[] = {{1, 1, 4},
                         {5, 1, 4},
                         {5, 2, 4},
                         {5, 2, 9},
                         {5, 2, 1},
                         {2, 1, 4},
                         {9, 9, 9},
                         {0, 0, 0},
                         {cles.mpp, cles.mpa, cles.ik},
                         {cles.mpp % 1000, cles.mpa % 1000, cles.ik % 1000}};
  for (const Codes& c : codes) {
    ListesErreurs listes;
    // Copies, because cherche_ghpc receives their addresses and may change them; the originals
    // serve to build the key and to see what changed.
    int mpa = c.mpa, ik = c.ik;
    const int ghpc = cherche_ghpc(t, c.mpp, &mpa, &ik, listes);
    if (listes.nb_erreurs_controle == 0) {
      if (ghpc < 0 || ghpc > 0xFFFF) echec("a GHPC found is 16-bit");
      // Three decimal digits per code: 5, 2, 9 give 5002009. Larger codes wrap modulo 2^32, which
      // unsigned arithmetic defines: 65535 x 1000000 already exceeds 32 bits, whereas the codes
      // reduced modulo 1000 reach 999999999 at most.
      const auto cle = static_cast<std::uint32_t>(c.mpp) * 1'000'000u +
                       static_cast<std::uint32_t>(c.mpa) * 1'000u +
                       static_cast<std::uint32_t>(c.ik);
      if (!hadghpec.empty() &&
          !contient(hadghpec, t.section_hadghpec, 6, cle, 4, static_cast<std::uint32_t>(ghpc))) {
        echec("a GHPC found is a record of hadghpec.tab");
      }
      verifie(mpa == c.mpa && ik == c.ik, "a GHPC found leaves the codes as they were");
      continue;
    }
    verifie_egal(1, listes.nb_erreurs_controle, "a GHPC not found gives one error");
    verifie_egal(GHPC_ABSENT, ghpc, "a GHPC not found is 9999");
    const int e = listes.erreurs_controle[0];
    verifie(e == code_erreur::COUPLE_MPP_MPA_INCONNU || e == code_erreur::IK_SUPERIEUR_AU_COUPLE ||
                e == code_erreur::IK_NON_LISTE,
            "a GHPC not found gives 517, 524 or 525");
    if (e == code_erreur::COUPLE_MPP_MPA_INCONNU) verifie(mpa == -1, "517 sets the MPA code to -1");
    if (e == code_erreur::IK_SUPERIEUR_AU_COUPLE) verifie(ik <= c.ik, "524 lowers the IK code");
  }
}

// Record numbers start at 1, so number 0 has no coefficient. The value is a signed 32-bit count of
// ten-thousandths at the start of the record: 12500 stands for 1.25. Only those 4 bytes must lie
// in the file, whatever the record length.
std::optional<double> coefficient(std::string_view o, const TablesGroupage& t, std::size_t s,
                                  int numero) {
  if (numero < 1) return std::nullopt;
  const std::int64_t p = t.debuts_reffghad[s] + (std::int64_t{numero} - 1) * t.long_enreg_reffghad;
  if (p < 0 || static_cast<std::uint64_t>(p) + 4 > o.size()) return std::nullopt;
  return static_cast<std::int32_t>(be32(o, static_cast<std::size_t>(p))) * 0.0001;
}

void cherche_zones(TablesGroupage& t, std::string_view reffghad, const Cles& cles) {
  // Weighting products, checked against the coefficients read here.
  const int indices[] = {0, 1, 2, 3, cles.indice, 65535};
  for (const int indice : indices) {
    for (const int mpa : {-1, 1, cles.mpa}) {
      const std::optional<double> p =
          produit_ponderation(t, indice, cles.mpp % 8, mpa, cles.ik % 8);
      // The absence of a product is accepted without a check; only a product that is returned must
      // be explained by four readable coefficients.
      if (!p) continue;
      // Each coefficient is below 214749 in magnitude, so four of them multiply to less than
      // 2.2e21, far from overflow whatever the bytes.
      if (!std::isfinite(*p)) echec("a weighting product is finite");
      if (reffghad.empty()) continue;
      const std::optional<double> c_pond = coefficient(reffghad, t, 3, indice);
      const std::optional<double> c_ik = coefficient(reffghad, t, 2, cles.ik % 8);
      // An MPA code of -1 means no MPA: its factor is a neutral 1.0, and no record is read for it.
      const std::optional<double> c_mpa =
          mpa == -1 ? std::optional<double>(1.0) : coefficient(reffghad, t, 1, mpa);
      const std::optional<double> c_mpp = coefficient(reffghad, t, 0, cles.mpp % 8);
      if (!c_pond || !c_ik || !c_mpa || !c_mpp)
        echec("a weighting product reads four coefficients");
      // The parentheses matter: floating-point multiplication is not associative, and the result
      // is compared for exact equality. For the same reason coefficient multiplies by 0.0001 and
      // does not divide by 10000, which can round differently.
      const double attendu = ((*c_pond * *c_ik) * *c_mpa) * *c_mpp;
      if (attendu != *p) echec("the weighting product is ((pond x ik) x mpa) x mpp");
    }
  }
  // Besides ordinary values, a negative product, one too large for an integer, infinity and NAN,
  // which fails every ordered comparison, must still lead to a zone within range.
  const double produits[] = {0.0,   0.5,  0.99,  1.0, 1.2,      1.5,         5.99,
                             600.0, -1.0, 1e300, NAN, INFINITY, cles.produit};
  for (const double p : produits) {
    const int zone = cherche_zone(t, p);
    if (zone < 0 || zone > 0xFFFF) echec("a tariff zone is 16-bit");
  }

  // Zones of records whose sub-sequence lies at several places of the sequence.
  struct Dates {
    const char *debut_seq, *debut_ss, *fin_ss;
  };
  // Among them are a one-day sub-sequence, one that starts seven years into its sequence, one that
  // ends in 9999, and two that start before their own sequence (the fifth and the last).
  const Dates dates[] = {{"01012007", "01012007", "31012007"}, {"01012007", "15012007", "20032007"},
                         {"01012007", "01012007", "01012007"}, {"01012000", "01022007", "28022007"},
                         {"31012007", "01012007", "31012007"}, {"01012007", "01012007", "31129999"},
                         {"01022007", "15012007", "20022007"}};
  for (const Dates& d : dates) {
    Enregistrement e;
    e.met(champ_rpss::date_debut_sequence, d.debut_seq)
        .met(champ_rpss::date_debut_sous_sequence, d.debut_ss)
        .met(champ_rpss::date_fin_sous_sequence, d.fin_ss);
    // An impossible starting value: if calcule_zones left the count unset, the range test below
    // would see -7 and not a plausible 0.
    std::int32_t nb_zones = -7;
    std::array<ZoneTarifaire, NB_MAX_ZONES> zones{};
    // The remainder minus 1 gives an MPA code from -1 to 2, which brings in the case without MPA;
    // the other two codes stay within 0 to 7.
    calcule_zones(t, DatesRpss(e.c_str()), &nb_zones, zones.data(), cles.mpp % 8, cles.mpa % 4 - 1,
                  cles.ik % 8);
    if (nb_zones < 0 || nb_zones > NB_MAX_TRANCHES) echec("0 to 9 tariff-zone slices");
    for (std::int32_t i = 0; i < nb_zones; ++i) {
      const ZoneTarifaire& z = zones[static_cast<std::size_t>(i)];
      if (z.nb_jours > NB_JOURS_MAX) echec("a slice has at most 999 days");
      if (z.zone < 0 || z.zone > 0xFFFF) echec("a slice's zone is 16-bit");
    }
  }
}

void cherche_diagnostics(TablesGroupage& t, const Cles& cles) {
  // The caller drops the table when its opening failed, and there is then no file to read from.
  if (!t.diagctrl) return;
  // Eight characters each, padded with blanks. "@" and "[" are the ASCII neighbours of "A" and
  // "Z", so they probe both ends of a test for a capital letter.
  static const char* const DIAGNOSTICS[] = {
      "C500    ", "C50     ", "C50+    ", "C501    ", "Z51+    ", "Z511    ", "C78     ",
      "A00     ", "Z99+++  ", "c500    ", "        ", "@00     ", "[99     ", "C5      "};
  std::vector<std::string> diagnostics(std::begin(DIAGNOSTICS), std::end(DIAGNOSTICS));
  diagnostics.push_back(cles.diagnostic);
  for (const std::string& d : diagnostics) {
    ListesErreurs listes;
    // The start can be any 32-bit value taken from the file, even far past its end; the answer
    // must still be 0 or 1, with no fatal error.
    const int connu = diagnostic_connu(t.diagctrl->lecture(), t.debut_diagctrl, d.c_str(), listes);
    if (connu != 0 && connu != 1) echec("a diagnosis is listed or not", lisible(d));
    verifie_egal(0, listes.nb_erreurs_fatales, "a diagnosis lookup records no fatal error");
  }
}

void cherche_codes_geo(FichierBinaire& fichier, const Cles& cles) {
  static const char* const CODES[] = {"75012", "69003", "75001", "2A004", "2B200", "2a004",
                                      "97400", "99100", "99115", "99999", "96123", "7501 ",
                                      "00000", "29200", "30000", "99   ", "2C004"};
  std::vector<std::string> codes(std::begin(CODES), std::end(CODES));
  codes.push_back(cles.code_postal);
  for (const std::string& p : codes) {
    char resultat[LONGUEUR_CODE_GEO];
    // Refilled for each code, so that a byte which code_geographique leaves unwritten shows as
    // \x01 and does not pass thanks to the previous answer.
    std::memset(resultat, '\x01', sizeof resultat);
    code_geographique(fichier, p.c_str(), resultat);
    // The size is given explicitly, the five characters having no terminator.
    const std::string_view r(resultat, sizeof resultat);
    // For "75012" the fallback is "75999": the first two characters kept, then 999. A foreign
    // code, on the next line, is one in 99 that comes back unchanged, such as "99100".
    const bool repli = r.substr(0, 2) == std::string_view(p).substr(0, 2) && r.substr(2) == "999";
    const bool etranger = p.starts_with("99") && r == p;
    if (r != "99999" && !repli && !etranger && !dans_alphabets(r)) {
      echec("a geographic code is 99999, the fallback, a foreign code or a decoded code",
            lisible(p) + " gave " + lisible(r));
    }
    if (!code_postal_valide(p) && r != "99999") echec("an invalid postal code gives 99999", p);
  }
}

// The grouping of a few records through its own lazy openings.
void groupe(const std::string& repertoire, bool ouverture_echoue, const Cles& cles) {
  // Kept from one input to the next, as a long run would keep it; this is why the tables must be
  // closed before returning.
  static EtatGroupage etat;
  static ResultatGroupage resultat;
  std::vector<Enregistrement> enregs(4);
  enregs[1].met(champ_rpss::mpa, "02").met(champ_rpss::date_fin_sous_sequence, "20032007");
  enregs[2].met(champ_rpss::mpp, "  ").met(champ_rpss::dp, "Z51+");
  enregs[3]
      .met(champ_rpss::mpp, std::string_view(cles.champ).substr(0, 2))
      .met(champ_rpss::indice_karnofsky, cles.champ)
      .met(champ_rpss::dp, cles.diagnostic)
      .met(champ_rpss::code_postal, cles.code_postal);
  for (const Enregistrement& e : enregs) {
    const int code = groupe_rpss(etat, EntreeGroupage{e.c_str(), repertoire}, &resultat);
    if (ouverture_echoue) {
      verifie_egal(GROUPAGE_IMPOSSIBLE, code, "a table that does not open refuses the record");
      verifie(etat.erreurs.erreurs_fatales[0] == code_erreur::FATALE_TABLE,
              "a table that does not open is fatal error 9");
      // With everything closed, the next record of the loop has to attempt the openings again, and
      // must be refused in the same way.
      verifie(!etat.tables.transstd && !etat.tables.hadghpec && !etat.tables.transint &&
                  !etat.tables.reffghad && !etat.tables.diagctrl,
              "a failed opening closes every table");
      continue;
    }
    if (code < 0) echec("with tables that open, every H02 record is grouped");
    const std::string_view code_retour(resultat.code_retour.data(), 3);
    const std::string_view ghpc(resultat.ghpc.data(), 4);
    if (!que_des_chiffres(code_retour) || !que_des_chiffres(ghpc) || resultat.ghpc[4] != '\0') {
      echec("a result has a 3-digit return code and a 4-digit GHPC");
    }
    verifie_egal(code, lit_entier(code_retour), "the return code is the result of the grouping");
    // Codes from 1 up to the first non-blocking one stop the grouping and fix the result entirely;
    // 0 and the codes from that bound on leave a computed grouping, for which only the number of
    // zones is bounded.
    if (code >= 1 && code < PREMIER_CODE_NON_BLOQUANT) {
      verifie(ghpc == "9999" && resultat.nb_zones == 1 && resultat.zones[0].zone == ZONE_BLOQUEE &&
                  resultat.zones[0].nb_jours == 0,
              "a blocked record has GHPC 9999 and the one zone 99 of 0 days");
    } else if (resultat.nb_zones < 0 || resultat.nb_zones > NB_MAX_TRANCHES) {
      echec("a grouped record has 0 to 9 zones");
    }
  }
  // Otherwise the next input, which puts another file in the directory, would be grouped with the
  // tables still open from this one.
  ferme_tables(etat.tables);
}

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace korvane;
  using namespace korvane::fuzz;
  static RepertoireTemporaire repertoire;
  // Runs once per process and writes the complete set of tables. Each input then starts from that
  // set, changes one file and puts it back before returning.
  static const std::string tables = [] {
    const std::string r = repertoire.fichier("tables");
    std::filesystem::create_directory(r);
    ecrit_tables_integrees(r);
    return r;
  }();
  static const std::string avec_separateur = tables + "/";

  if (taille == 0) return 0;
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  // Unsigned, so that a byte from 0x80 up does not give a negative remainder and an index outside
  // NOMS.
  const auto selecteur = static_cast<unsigned char>(octets[0]);
  const std::size_t table = selecteur % 6;
  // Bytes 0 to 5 keep the ordinary names, 6 to 11 use capitals, 12 to 17 the ordinary names again:
  // byte 9 is reffghad.tab (9 modulo 6 is 3) stored in capitals (9 / 6 is 1).
  const bool capitales = (selecteur / 6) % 2 == 1;
  std::string brut_cles(octets.substr(1, TAILLE_CLES));
  brut_cles.resize(TAILLE_CLES, ' ');
  const Cles cles = lit_cles(brut_cles);
  // An input of 25 bytes or less leaves nothing for the table, which is then written as an empty
  // file.
  const std::string_view fichier = taille > 1 + TAILLE_CLES ? octets.substr(1 + TAILLE_CLES) : "";

  // The replaced table, under its name or in capitals.
  const std::string nom(NOMS[table]);
  std::string nom_stocke = nom;
  if (capitales) {
    for (char& c : nom_stocke) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // The fixed table must go first: left in place, it would be found under its exact name and the
    // replacement in capitals would never be read.
    std::filesystem::remove(tables + "/" + nom);
  }
  ecrit_fichier(tables + "/" + nom_stocke, fichier);

  TablesGroupage t;
  // Listed by rank in NOMS, since the loop below compares k with the chosen table. Each opening
  // also fills its own part of t.
  const int resultats[] = {ouvre_transstd(t, avec_separateur), ouvre_hadghpec(t, avec_separateur),
                           ouvre_transint(t, avec_separateur), ouvre_reffghad(t, avec_separateur),
                           ouvre_diagctrl(t, avec_separateur)};
  // Becomes true only through the replaced table, as the others are required to open; it stays
  // false when codegeog.tab is the one replaced. groupe uses it to know whether records must be
  // refused.
  bool une_echoue = false;
  for (std::size_t k = 0; k < 5; ++k) {
    if (k == table) {
      verifie_ouverture(table, fichier, t, resultats[k]);
    } else {
      verifie_egal(0, resultats[k], "the fixed tables open");
    }
    une_echoue = une_echoue || resultats[k] != 0;
  }
  // After a failed opening the caller closes the table: the lookups find it
  // absent.
  if (resultats[TRANSSTD] != 0) t.transstd.reset();
  if (resultats[HADGHPEC] != 0) t.hadghpec.reset();
  if (resultats[TRANSINT] != 0) t.transint.reset();
  if (resultats[REFFGHAD] != 0) t.reffghad.reset();
  if (resultats[DIAGCTRL] != 0) t.diagctrl.reset();

  // The bytes that the opened file really holds: the input for the replaced table, the built-in
  // copy for the others.
  auto octets_de = [&](std::size_t k) { return k == table ? fichier : table_integree(NOMS[k]); };
  cherche_transcodages(t, t.transstd ? octets_de(TRANSSTD) : "", cles);
  cherche_ghpcs(t, t.hadghpec ? octets_de(HADGHPEC) : "", cles);
  cherche_zones(t, t.reffghad ? octets_de(REFFGHAD) : "", cles);
  cherche_diagnostics(t, cles);
  {
    // The inner block closes this file before the directory is changed again.
    std::unique_ptr<FichierBinaire> codegeog = ouvre_codegeog(avec_separateur);
    verifie(codegeog != nullptr, "codegeog.tab opens whatever it holds");
    cherche_codes_geo(*codegeog, cles);
  }
  for (int k = 1; k <= 9; ++k) {
    Enregistrement e;
    ListesErreurs listes;
    int mpp = 0, mpa = 0, ik = 0;
    // MPP codes "01" to "09", with a blank MPA for 3, 6 and 9, so that calcule_ghpc runs with and
    // without that field.
    e.met(champ_rpss::mpp, texte_nombre(2, k)).met(champ_rpss::mpa, k % 3 == 0 ? "  " : "02");
    const int ghpc = calcule_ghpc(t, e.c_str(), &mpp, &mpa, &ik, listes);
    if (ghpc != GHPC_ABSENT && (ghpc < 0 || ghpc > 0xFFFF)) echec("a GHPC is 16-bit or 9999");
  }
  // Releases the files opened here; groupe then works only with those that it opens itself.
  t = TablesGroupage{};
  groupe(avec_separateur, une_echoue, cles);

  // Back to the fixed table for the next input.
  std::filesystem::remove(tables + "/" + nom_stocke);
  ecrit_fichier(tables + "/" + nom, table_integree(nom));
  return 0;
}

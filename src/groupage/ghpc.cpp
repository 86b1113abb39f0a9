#include "groupage/ghpc.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "plateforme/binaire.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::string_view MOTIF_CODE_2 = "99";
constexpr std::string_view MOTIF_CODE_3 = "999";
constexpr std::uint32_t FACTEUR_MPP = 1'000'000;
constexpr std::uint32_t FACTEUR_MPA = 1'000;

// The transcoding of a field of digits through the index prepared at
// opening, inline for the three codes of every record: what transcode
// answers for it. Null when another case applies (a blank or other
// character, an index not prepared), which transcode then takes.
template <int TABLE>
[[gnu::always_inline]] inline std::optional<int> transcode_chiffres(const TablesGroupage& tables,
                                                                    const char* champ,
                                                                    TraceGroupage* trace) {
  static_assert(TABLE >= TABLE_MPP && TABLE <= TABLE_CODES_COMPLEMENTAIRES);
  constexpr std::size_t LONGUEUR = TABLE == TABLE_IK ? MOTIF_CODE_3.size() : MOTIF_CODE_2.size();
  if (!tables.transstd) return std::nullopt;
  std::uint32_t cle = 0;
  for (std::size_t i = 0; i < LONGUEUR; ++i) {
    const auto chiffre = static_cast<std::uint32_t>(static_cast<unsigned char>(champ[i]) - '0');
    if (chiffre > 9) return std::nullopt;
    cle = cle * 10 + chiffre;
  }
  const TranscodageIndexe& index = tables.transcodages[TABLE - 1];
  if (!index.pret) return std::nullopt;
  const int code = index.codes[cle];
  if (trace != nullptr) {
    trace->transcodage(TABLE, std::string_view(champ, LONGUEUR),
                       code == CODE_INCONNU ? IssueTranscodage::absent : IssueTranscodage::trouve,
                       cle, code);
  }
  return code;
}

template <int TABLE>
[[gnu::always_inline]] inline int transcode_en_ligne(TablesGroupage& tables, const char* champ,
                                                     TraceGroupage* trace) {
  const std::optional<int> code = transcode_chiffres<TABLE>(tables, champ, trace);
  return code ? *code : transcode(tables, TABLE, champ, trace);
}

}  // namespace

int transcode(TablesGroupage& tables, int table, const char* champ, TraceGroupage* trace) {
  if (table < TABLE_MPP || table > TABLE_CODES_COMPLEMENTAIRES || !tables.transstd)
    return CODE_INCONNU;
  const std::string_view motif = table == TABLE_IK ? MOTIF_CODE_3 : MOTIF_CODE_2;
  const std::string_view texte(champ, motif.size());
  auto issue = [&](IssueTranscodage i, std::int64_t cle_lue, int code) {
    if (trace != nullptr) trace->transcodage(table, texte, i, cle_lue, code);
    return code;
  };
  std::uint32_t cle = 0;
  bool chiffres = true;
  for (const char c : texte) {
    chiffres = chiffres && est_chiffre(c);
    cle = cle * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (!chiffres) {
    // Blanks around the digits, or another character.
    if (que_des_blancs(texte)) return issue(IssueTranscodage::blanc, -1, CODE_INCONNU);
    if (controle_format(champ, motif, MODE_SANS_BLANCS, 0) == FORMAT_NON_CONFORME) {
      return issue(IssueTranscodage::non_numerique, -1, CODE_INCONNU);
    }
    cle = static_cast<std::uint32_t>(lit_entier(texte));
  }
  const TranscodageIndexe& index = tables.transcodages[static_cast<std::size_t>(table - 1)];
  if (index.pret && cle < NB_CLES_TRANSCODAGE) {
    const int code = index.codes[cle];
    return issue(code == CODE_INCONNU ? IssueTranscodage::absent : IssueTranscodage::trouve, cle,
                 code);
  }

  ParcoursSection parcours(*tables.transstd,
                           tables.sections_transstd[static_cast<std::size_t>(table - 1)],
                           TAILLE_ENREG_TRANSCODAGE);
  while (const unsigned char* enreg = parcours.suivant()) {
    const std::uint32_t cle_lue = lit_be16(enreg);
    if (cle_lue == cle) {
      return issue(IssueTranscodage::trouve, cle, static_cast<int>(lit_be16(enreg + 2)));
    }
    if (cle_lue > cle) break;
  }
  return issue(IssueTranscodage::absent, cle, CODE_INCONNU);
}

int calcule_ghpc(TablesGroupage& tables, const char* enreg, int* code_mpp, int* code_mpa,
                 int* code_ik, ListesErreurs& listes, TraceGroupage* trace) {
  const VueRpss r(enreg);
  *code_mpa = transcode_en_ligne<TABLE_MPA>(tables, r.mpa().data(), trace);
  if (*code_mpa == CODE_INCONNU) {
    if (que_des_blancs(r.mpa())) *code_mpa = CODE_MPA_BLANC;
    ajoute_erreur(listes, ERREUR_CONTROLE, code_erreur::MPA_INCONNU);
  }
  *code_mpp = transcode_en_ligne<TABLE_MPP>(tables, r.mpp().data(), trace);
  if (*code_mpp == CODE_INCONNU) ajoute_erreur(listes, ERREUR_CONTROLE, code_erreur::MPP_INCONNU);
  *code_ik = transcode_en_ligne<TABLE_IK>(tables, r.indice_karnofsky().data(), trace);
  if (*code_ik == CODE_INCONNU) ajoute_erreur(listes, ERREUR_CONTROLE, code_erreur::IK_INCONNU);

  const bool cherche =
      *code_mpp != CODE_INCONNU && *code_ik != CODE_INCONNU && *code_mpa != CODE_INCONNU;
  if (trace != nullptr) trace->codes_ghpc(*code_mpp, *code_mpa, *code_ik, cherche);
  if (!cherche) return GHPC_ABSENT;
  return cherche_ghpc(tables, *code_mpp, code_mpa, code_ik, listes, trace);
}

namespace {

// What a lookup of the pair (MPP, MPA) found: the GHPC of the wanted IK code,
// or how the IK codes listed for the pair stand against it.
struct IssueCouple {
  int ghpc = -1;  // -1 when the IK code is not listed for the pair
  bool couple_trouve = false;
  bool tous_inferieurs = true;
  int dernier_ik_inferieur = 0;
};

// The scan, record after record in file order, stopping as soon as the order
// of the keys shows that the pair cannot come later.
IssueCouple parcourt_couple(FichierTable& hadghpec, const Section& section, int code_mpp,
                            int code_mpa, int code_ik, TraceGroupage* trace) {
  IssueCouple issue;
  issue.dernier_ik_inferieur = code_ik;
  ParcoursSection parcours(hadghpec, section, TAILLE_ENREG_GHPC);
  while (const unsigned char* enreg = parcours.suivant()) {
    const std::uint32_t cle = lit_be32(enreg);
    // A ten-digit key is no valid entry: it sorts after every valid key.
    if (cle > CLE_COMBINEE_MAX) break;
    const int mpp = static_cast<int>(cle / FACTEUR_MPP);
    const int mpa = static_cast<int>(cle / FACTEUR_MPA % 1000);
    const int ik = static_cast<int>(cle % 1000);
    if (mpp == code_mpp && mpa == code_mpa) {
      issue.couple_trouve = true;
      if (trace != nullptr) trace->ligne_du_couple(ik, static_cast<int>(lit_be16(enreg + 4)));
      if (ik == code_ik) {
        issue.ghpc = static_cast<int>(lit_be16(enreg + 4));
        return issue;
      }
      if (ik < code_ik) {
        issue.dernier_ik_inferieur = ik;
      } else {
        issue.tous_inferieurs = false;
      }
    }
    if (mpp > code_mpp || (mpp == code_mpp && mpa > code_mpa)) break;
  }
  return issue;
}

std::uint64_t cle_de(std::span<const unsigned char> enregs, std::size_t k) {
  return lit_be32(enregs.data() + k * TAILLE_ENREG_GHPC);
}

// Index of the first record from `depuis` on whose combined key is `cle` or
// more, every record before `depuis` having a smaller key and every record
// from `jusqu_a` on a key of `cle` or more (at most the record count). The
// halving keeps [premier, premier + n) around the answer without a branch on
// the keys.
std::size_t premier_entre(std::span<const unsigned char> enregs, std::uint64_t cle,
                          std::size_t depuis, std::size_t jusqu_a) {
  std::size_t premier = depuis;
  std::size_t n = jusqu_a - depuis;
  while (n > 1) {
    const std::size_t moitie = n / 2;
    if (cle_de(enregs, premier + moitie - 1) < cle) premier += moitie;
    n -= moitie;
  }
  if (n == 1 && cle_de(enregs, premier) < cle) ++premier;
  return premier;
}

std::size_t premier_a_partir_de(std::span<const unsigned char> enregs, std::uint64_t cle,
                                std::size_t depuis = 0) {
  return premier_entre(enregs, cle, depuis, enregs.size() / TAILLE_ENREG_GHPC);
}

// The same, walking first: a pair lists a few IK codes, so the answer is
// mostly a few records on; past PAS_MAX records, the halving.
std::size_t premier_apres_marche(std::span<const unsigned char> enregs, std::uint64_t cle,
                                 std::size_t depuis) {
  constexpr std::size_t PAS_MAX = 32;
  const std::size_t nb = enregs.size() / TAILLE_ENREG_GHPC;
  for (std::size_t k = depuis; k < nb; ++k) {
    if (cle_de(enregs, k) >= cle) return k;
    if (k - depuis == PAS_MAX) return premier_a_partir_de(enregs, cle, k + 1);
  }
  return nb;
}

// The same answer from records whose keys never decrease. The scan then reads
// the records below the pair, the pair's records in IK order, and stops at the
// first key above the pair (ten-digit keys come last and are never reached):
// the pair is the range of keys [pair x 1000, pair x 1000 + 1000), the wanted
// IK code the first of the range at or above it.
IssueCouple cherche_couple(const TablesGroupage& tables, int code_mpp, int code_mpa, int code_ik,
                           TraceGroupage* trace) {
  const std::span<const unsigned char> enregs = tables.ghpc_ordonnes;
  IssueCouple issue;
  issue.dernier_ik_inferieur = code_ik;
  constexpr int CODE_MAX = 999;
  // A code of more than three digits, or below 0, is never that of a record.
  if (code_mpp < 0 || code_mpp > CODE_MAX || code_mpa < 0 || code_mpa > CODE_MAX) return issue;
  const std::uint64_t base =
      std::uint64_t(code_mpp) * FACTEUR_MPP + std::uint64_t(code_mpa) * FACTEUR_MPA;
  auto ik_de = [&enregs](std::size_t k) {
    return static_cast<int>(cle_de(enregs, k) % FACTEUR_MPA);
  };
  auto ghpc_de = [&enregs](std::size_t k) {
    return static_cast<int>(lit_be16(enregs.data() + k * TAILLE_ENREG_GHPC + 4));
  };
  const std::size_t nb = enregs.size() / TAILLE_ENREG_GHPC;
  // Among the records of the MPP code.
  const auto m = static_cast<std::size_t>(code_mpp);
  const std::size_t debut =
      premier_entre(enregs, base, tables.debuts_mpp[m], tables.debuts_mpp[m + 1]);
  // The first record of the pair at or above the IK code: the pair's end for
  // a code above every IK, its start for one below.
  const std::uint64_t cible =
      base + static_cast<std::uint64_t>(std::clamp(code_ik, 0, static_cast<int>(FACTEUR_MPA)));
  const std::size_t position = premier_apres_marche(enregs, cible, debut);
  // A key of the pair's range, as the code is one of three digits.
  const bool trouve = code_ik >= 0 && code_ik <= CODE_MAX && position < nb &&
                      cle_de(enregs, position) == base + static_cast<std::uint64_t>(code_ik);
  if (trouve && trace == nullptr) {
    // The usual case: the end of the pair is not needed.
    issue.couple_trouve = true;
    issue.ghpc = ghpc_de(position);
    return issue;
  }
  const std::size_t fin = premier_apres_marche(enregs, base + FACTEUR_MPA, position);
  if (debut == fin) return issue;
  issue.couple_trouve = true;
  if (trace != nullptr) {
    for (std::size_t k = debut; k < fin; ++k) trace->ligne_du_couple(ik_de(k), ghpc_de(k));
  }
  if (trouve) {
    issue.ghpc = ghpc_de(position);
  } else if (position == fin) {
    issue.dernier_ik_inferieur = ik_de(fin - 1);
  } else {
    issue.tous_inferieurs = false;
  }
  return issue;
}

}  // namespace

int cherche_ghpc(TablesGroupage& tables, int code_mpp, int* code_mpa, int* code_ik,
                 ListesErreurs& listes, TraceGroupage* trace) {
  IssueCouple issue;
  issue.dernier_ik_inferieur = *code_ik;
  if (tables.hadghpec && tables.ghpc_indexe) {
    issue = cherche_couple(tables, code_mpp, *code_mpa, *code_ik, trace);
  } else if (tables.hadghpec) {
    issue = parcourt_couple(*tables.hadghpec, tables.section_hadghpec, code_mpp, *code_mpa,
                            *code_ik, trace);
  }
  if (issue.ghpc >= 0) {
    if (trace != nullptr) trace->resultat_ghpc(issue.ghpc, 0, *code_mpa, *code_ik);
    return issue.ghpc;
  }

  int erreur = code_erreur::IK_NON_LISTE;
  if (!issue.couple_trouve) {
    *code_mpa = CODE_INCONNU;
    erreur = code_erreur::COUPLE_MPP_MPA_INCONNU;
  } else if (issue.tous_inferieurs) {
    *code_ik = issue.dernier_ik_inferieur;
    erreur = code_erreur::IK_SUPERIEUR_AU_COUPLE;
  }
  ajoute_erreur(listes, ERREUR_CONTROLE, erreur);
  if (trace != nullptr) trace->resultat_ghpc(GHPC_ABSENT, erreur, *code_mpa, *code_ik);
  return GHPC_ABSENT;
}

}  // namespace korvane

#include "groupage/ghpc.h"

#include <string_view>

#include "plateforme/binaire.h"
#include "rpss/enreg_rpss.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

constexpr std::size_t TAILLE_ENREG_TRANSCODAGE = 4;
constexpr std::size_t TAILLE_ENREG_GHPC = 6;
constexpr std::string_view MOTIF_CODE_2 = "99";
constexpr std::string_view MOTIF_CODE_3 = "999";
constexpr std::uint32_t FACTEUR_MPP = 1'000'000;
constexpr std::uint32_t FACTEUR_MPA = 1'000;

}  // namespace

int transcode(TablesGroupage& tables, int table, const char* champ, TraceGroupage* trace) {
  if (table < TABLE_MPP || table > TABLE_COMPLEMENTAIRE || !tables.transstd) return CODE_INCONNU;
  const std::string_view motif = table == TABLE_IK ? MOTIF_CODE_3 : MOTIF_CODE_2;
  const std::string_view texte(champ, motif.size());
  auto issue = [&](IssueTranscodage i, std::int64_t cle, int code) {
    if (trace != nullptr) trace->transcodage(table, texte, i, cle, code);
    return code;
  };
  if (que_des_blancs(texte)) return issue(IssueTranscodage::blanc, -1, CODE_INCONNU);
  if (controle_format(champ, motif, MODE_SANS_BLANCS, 0) == FORMAT_NON_CONFORME) {
    return issue(IssueTranscodage::non_numerique, -1, CODE_INCONNU);
  }
  const auto cle = static_cast<std::uint32_t>(lit_entier(texte));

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
  *code_mpa = transcode(tables, TABLE_MPA, r.mpa().data(), trace);
  if (*code_mpa == CODE_INCONNU) {
    if (que_des_blancs(r.mpa())) *code_mpa = CODE_MPA_BLANC;
    ajoute_erreur(listes, ERREUR_CONTROLE, code_erreur::MPA_INCONNU);
  }
  *code_mpp = transcode(tables, TABLE_MPP, r.mpp().data(), trace);
  if (*code_mpp == CODE_INCONNU) ajoute_erreur(listes, ERREUR_CONTROLE, code_erreur::MPP_INCONNU);
  *code_ik = transcode(tables, TABLE_IK, r.indice_karnofsky().data(), trace);
  if (*code_ik == CODE_INCONNU) ajoute_erreur(listes, ERREUR_CONTROLE, code_erreur::IK_INCONNU);

  const bool cherche =
      *code_mpp != CODE_INCONNU && *code_ik != CODE_INCONNU && *code_mpa != CODE_INCONNU;
  if (trace != nullptr) trace->codes_ghpc(*code_mpp, *code_mpa, *code_ik, cherche);
  if (!cherche) return GHPC_ABSENT;
  return cherche_ghpc(tables, *code_mpp, code_mpa, code_ik, listes, trace);
}

int cherche_ghpc(TablesGroupage& tables, int code_mpp, int* code_mpa, int* code_ik,
                 ListesErreurs& listes, TraceGroupage* trace) {
  bool couple_trouve = false;
  bool tous_inferieurs = true;
  int dernier_ik_inferieur = *code_ik;

  if (tables.hadghpec) {
    ParcoursSection parcours(*tables.hadghpec, tables.section_hadghpec, TAILLE_ENREG_GHPC);
    while (const unsigned char* enreg = parcours.suivant()) {
      const std::uint32_t cle = lit_be32(enreg);
      // A ten-digit key is no valid entry: it sorts after every valid key.
      if (cle > CLE_COMBINEE_MAX) break;
      const int mpp = static_cast<int>(cle / FACTEUR_MPP);
      const int mpa = static_cast<int>(cle / FACTEUR_MPA % 1000);
      const int ik = static_cast<int>(cle % 1000);
      if (mpp == code_mpp && mpa == *code_mpa) {
        couple_trouve = true;
        const auto ghpc = static_cast<int>(lit_be16(enreg + 4));
        if (trace != nullptr) trace->ligne_du_couple(ik, ghpc);
        if (ik == *code_ik) {
          if (trace != nullptr) trace->resultat_ghpc(ghpc, 0, *code_mpa, *code_ik);
          return ghpc;
        }
        if (ik < *code_ik) {
          dernier_ik_inferieur = ik;
        } else {
          tous_inferieurs = false;
        }
      }
      if (mpp > code_mpp || (mpp == code_mpp && mpa > *code_mpa)) break;
    }
  }

  int erreur = code_erreur::IK_NON_LISTE;
  if (!couple_trouve) {
    *code_mpa = CODE_INCONNU;
    erreur = code_erreur::COUPLE_MPP_MPA_INCONNU;
  } else if (tous_inferieurs) {
    *code_ik = dernier_ik_inferieur;
    erreur = code_erreur::IK_SUPERIEUR_AU_COUPLE;
  }
  ajoute_erreur(listes, ERREUR_CONTROLE, erreur);
  if (trace != nullptr) trace->resultat_ghpc(GHPC_ABSENT, erreur, *code_mpa, *code_ik);
  return GHPC_ABSENT;
}

}  // namespace korvane

// Error codes of one record and the two lists that collect them.
//
// Codes 1 to 499 block the record (no real GHPC, no computed tariff zones);
// codes of 500 and above do not. Failures of the system itself (memory, table
// files) go to the separate fatal list and make the grouping refuse the record.
#ifndef KORVANE_RPSS_ERREURS_H_
#define KORVANE_RPSS_ERREURS_H_

#include <array>
#include <cstdint>

namespace korvane {

inline constexpr int NB_MAX_ERREURS_CONTROLE = 100;
inline constexpr int NB_MAX_ERREURS_FATALES = 20;

// Kinds of `ajoute_erreur`.
inline constexpr int ERREUR_FATALE = 0;
inline constexpr int ERREUR_CONTROLE = 2;

// Blocking codes are below this value.
inline constexpr int PREMIER_CODE_NON_BLOQUANT = 500;

namespace code_erreur {
// Blocking control codes.
inline constexpr int NUM_SEJOUR_ABSENT = 1;
inline constexpr int DATE_NAISSANCE = 2;
inline constexpr int AGE_INCOHERENT = 3;
inline constexpr int DATE_ENTREE = 4;
inline constexpr int ENTREE_APRES_DEBUT_SEQUENCE = 5;
inline constexpr int ENTREE_APRES_DEBUT_SOUS_SEQUENCE = 6;
inline constexpr int DATE_DEBUT_SEQUENCE = 7;
inline constexpr int DEBUT_SEQUENCE_APRES_DEBUT_SOUS_SEQUENCE = 9;
inline constexpr int DEBUT_SEQUENCE_APRES_SORTIE = 10;
inline constexpr int DEBUT_SEQUENCE_APRES_FIN_SEQUENCE = 11;
inline constexpr int DEBUT_SEQUENCE_APRES_FIN_SOUS_SEQUENCE = 12;
inline constexpr int DATE_DEBUT_SOUS_SEQUENCE = 13;
inline constexpr int DEBUT_SOUS_SEQUENCE_APRES_SORTIE = 16;
inline constexpr int DEBUT_SOUS_SEQUENCE_APRES_FIN_SEQUENCE = 17;
inline constexpr int DEBUT_SOUS_SEQUENCE_APRES_FIN_SOUS_SEQUENCE = 18;
inline constexpr int DATE_FIN_SOUS_SEQUENCE = 19;
inline constexpr int FIN_SOUS_SEQUENCE_APRES_SORTIE = 23;
inline constexpr int FIN_SOUS_SEQUENCE_APRES_FIN_SEQUENCE = 24;
inline constexpr int MPP_INCONNU = 25;
inline constexpr int IK_INCONNU = 26;
inline constexpr int HORS_PERIODE = 27;  // return code only, set by the record loop
// Non-blocking control codes.
inline constexpr int ENTREE_FUTURE = 500;
inline constexpr int SORTIE_FUTURE = 501;
inline constexpr int FINESS_JURIDIQUE = 502;
inline constexpr int FINESS_ETABLISSEMENT = 503;
inline constexpr int SEXE = 504;
inline constexpr int ENTREE_AVANT_1985 = 505;
inline constexpr int MODE_ENTREE = 506;
inline constexpr int PROVENANCE = 507;
inline constexpr int DATE_SORTIE = 508;
inline constexpr int FIN_SEQUENCE_APRES_SORTIE = 510;
inline constexpr int MODE_SORTIE = 512;
inline constexpr int DESTINATION = 513;
inline constexpr int CODE_POSTAL = 514;
inline constexpr int DP = 515;
inline constexpr int MPA_INCONNU = 516;
inline constexpr int COUPLE_MPP_MPA_INCONNU = 517;
inline constexpr int PREMIERE_DEPENDANCE = 518;  // 518 to 523, one per score
inline constexpr int IK_SUPERIEUR_AU_COUPLE = 524;
inline constexpr int IK_NON_LISTE = 525;
inline constexpr int INDICATEUR_1_2 = 526;
inline constexpr int CODES_COMPLEMENTAIRES = 527;
inline constexpr int DAS = 528;
// Fatal codes (fatal list only; they share values with control codes).
inline constexpr int FATALE_MEMOIRE = 3;  // also a kind that the grouping refuses
inline constexpr int FATALE_TABLE = 9;
}  // namespace code_erreur

// The codes of the record being grouped, in the order raised; free entries 0.
// Entries are written by ajoute_erreur only, which keeps them so.
struct ListesErreurs {
  std::array<std::int32_t, NB_MAX_ERREURS_CONTROLE> erreurs_controle{};
  int nb_erreurs_controle = 0;
  std::array<std::int32_t, NB_MAX_ERREURS_FATALES> erreurs_fatales{};
  int nb_erreurs_fatales = 0;
  // Codes that found both lists full. No reader looks for them; they are
  // counted here rather than written past the lists.
  int nb_erreurs_perdues = 0;
};

// Empties both lists.
void raz_erreurs(ListesErreurs& listes);

// Records `code`. A control code goes to `erreurs_controle` while it has room
// and is passed on to `erreurs_fatales` when it is full; any other kind goes to
// `erreurs_fatales`. A code that finds the fatal list full is not recorded and
// only counted in `nb_erreurs_perdues`.
void ajoute_erreur(ListesErreurs& listes, int type, int code);

}  // namespace korvane

#endif  // KORVANE_RPSS_ERREURS_H_

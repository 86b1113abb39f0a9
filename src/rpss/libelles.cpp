/*
 * Ties each code, within its family, to its French label and to the record fields it concerns, and
 * answers lookups on that table. The field constants and the `code` helpers build the table as a
 * compile-time constant, so it is ready before any run-time code and never changes. The lookups by
 * number pick a family and go through one linear search, `cherche`, which returns a pointer into
 * the table: callers receive views of static data and own nothing. `identifiant_code` goes the
 * other way, from a table entry to the short text that shows its code. No order of calls is
 * needed.
 */
#include "rpss/libelles.h"

#include <algorithm>

#include "plateforme/cp1252.h"
#include "rpss/erreurs.h"
#include "rpss/formats.h"

namespace korvane {
namespace {

namespace c = code_erreur;
namespace r = champ_rpss;
using F = FamilleCode;

// These constants share names with the numbers of `code_erreur`: `SEXE` alone is the field,
// `c::SEXE` is the code raised about it. A row of the table often uses both, so the `c::` prefix
// carries meaning. They must stay above `LIBELLES`, whose constant initialiser reads them.
constexpr ChampNomme NUM_SEJOUR = champ_rpss_nomme("num_sejour");
constexpr ChampNomme FINESS_JURIDIQUE = champ_rpss_nomme("finess_juridique");
constexpr ChampNomme FINESS_ETABLISSEMENT = champ_rpss_nomme("finess_etablissement");
constexpr ChampNomme DATE_NAISSANCE = champ_rpss_nomme("date_naissance");
constexpr ChampNomme SEXE = champ_rpss_nomme("sexe");
constexpr ChampNomme CODE_POSTAL = champ_rpss_nomme("code_postal");
constexpr ChampNomme INDICATEUR = champ_rpss_nomme("indicateur_1_2");
constexpr ChampNomme DATE_ENTREE = champ_rpss_nomme("date_entree");
constexpr ChampNomme MODE_ENTREE = champ_rpss_nomme("mode_entree");
constexpr ChampNomme PROVENANCE = champ_rpss_nomme("provenance");
constexpr ChampNomme DATE_SORTIE = champ_rpss_nomme("date_sortie");
constexpr ChampNomme MODE_SORTIE = champ_rpss_nomme("mode_sortie");
constexpr ChampNomme DESTINATION = champ_rpss_nomme("destination");
constexpr ChampNomme DEBUT_SEQUENCE = champ_rpss_nomme("date_debut_sequence");
constexpr ChampNomme FIN_SEQUENCE = champ_rpss_nomme("date_fin_sequence");
constexpr ChampNomme MPP = champ_rpss_nomme("mpp");
constexpr ChampNomme MPA = champ_rpss_nomme("mpa");
constexpr ChampNomme CODES_COMPLEMENTAIRES = champ_rpss_nomme("codes_complementaires");
// The constant is shorter than the name looked up: the string, not the identifier, selects the
// field. The same holds for `INDICATEUR` and for the four sequence and sub-sequence dates.
constexpr ChampNomme IK = champ_rpss_nomme("indice_karnofsky");
constexpr ChampNomme DP = champ_rpss_nomme("dp");
// Its label reports that one associated diagnosis is wrong without saying which, so this single
// entry serves them all.
constexpr ChampNomme DAS = champ_rpss_nomme("das");
constexpr ChampNomme DEBUT_SOUS_SEQUENCE = champ_rpss_nomme("date_debut_sous_sequence");
constexpr ChampNomme FIN_SOUS_SEQUENCE = champ_rpss_nomme("date_fin_sous_sequence");

// `k` counts from 0 while the labels and `nom` count from 1. In a row of the table three numbers
// must stay in step: code `PREMIERE_DEPENDANCE + 5` goes with `dependance(5, ...)`, whose name
// says "score 6", and with the text "n° 6". Nothing checks this agreement. `nom` is a view, and
// the rows pass string literals, whose characters last as long as the program.
constexpr ChampNomme dependance(std::size_t k, std::string_view nom) {
  return {nom, r::dependance_numero(k)};
}

// The braces fill `Libelle` by position, so reordering the members of that struct means changing
// the four overloads too. This one serves the fatal, rejection and run rows, which concern no
// field: the array of fields is left at its defaults and the count is 0.
constexpr Libelle code(F famille, int numero, std::string_view texte) {
  return {famille, numero, texte, {}, 0};
}
// The count that ends the braces must equal the number of fields given, since the array always has
// `NB_MAX_CHAMPS_LIBELLE` slots. Here slot 0 holds `a` and slots 1 and 2 hold default values, so a
// reader of `champs` has to stop at `nb_champs`.
constexpr Libelle code(F famille, int numero, std::string_view texte, ChampNomme a) {
  return {famille, numero, texte, {a}, 1};
}
// The order of the arguments is kept in `champs`, so it is part of the data: the row for
// `c::PROVENANCE` gives `MODE_ENTREE` first, then `PROVENANCE`.
constexpr Libelle code(F famille, int numero, std::string_view texte, ChampNomme a, ChampNomme b) {
  return {famille, numero, texte, {a, b}, 2};
}
// Three fields is the limit set by `NB_MAX_CHAMPS_LIBELLE`: a fourth would need that constant
// raised as well as a new overload. The last parameter is called `d` because `c` is already the
// alias of `code_erreur` here.
constexpr Libelle code(F famille, int numero, std::string_view texte, ChampNomme a, ChampNomme b,
                       ChampNomme d) {
  return {famille, numero, texte, {a, b, d}, 3};
}

// The searches do not rely on the order of the rows, but `tous_les_libelles` exposes it as it
// stands, so moving a row changes what its readers see. A pair of family and number should appear
// once: with a duplicate, `cherche` would only ever return the first. Each value of `Rejet` and of
// `ConstatExecution` needs its row, because their lookups return a reference.
constexpr Libelle LIBELLES[] = {
    // Blocking control codes.
    code(F::controle, c::NUM_SEJOUR_ABSENT, "Numéro de séjour absent : le renseigner"_cp1252,
         NUM_SEJOUR),
    code(F::controle, c::DATE_NAISSANCE,
         "Date de naissance mal formée ou qui n'existe pas (JJMMAAAA attendu)"_cp1252,
         DATE_NAISSANCE),
    code(
        F::controle, c::AGE_INCOHERENT,
        "Âge incohérent : naissance après l'entrée, ou plus de 120 ans entre l'année de naissance et l'année d'entrée"_cp1252,
        DATE_NAISSANCE, DATE_ENTREE),
    code(F::controle, c::DATE_ENTREE,
         "Date d'entrée mal formée ou qui n'existe pas (JJMMAAAA attendu)"_cp1252, DATE_ENTREE),
    code(F::controle, c::ENTREE_APRES_DEBUT_SEQUENCE,
         "Date d'entrée postérieure au début de la séquence"_cp1252, DATE_ENTREE, DEBUT_SEQUENCE),
    code(F::controle, c::ENTREE_APRES_DEBUT_SOUS_SEQUENCE,
         "Date d'entrée postérieure au début de la sous-séquence"_cp1252, DATE_ENTREE,
         DEBUT_SOUS_SEQUENCE),
    code(F::controle, c::DATE_DEBUT_SEQUENCE,
         "Date de début de séquence mal formée ou qui n'existe pas (JJMMAAAA attendu)"_cp1252,
         DEBUT_SEQUENCE),
    code(F::controle, c::DEBUT_SEQUENCE_APRES_DEBUT_SOUS_SEQUENCE,
         "Début de la séquence postérieur au début de la sous-séquence"_cp1252, DEBUT_SEQUENCE,
         DEBUT_SOUS_SEQUENCE),
    code(F::controle, c::DEBUT_SEQUENCE_APRES_SORTIE,
         "Début de la séquence postérieur à la date de sortie"_cp1252, DEBUT_SEQUENCE, DATE_SORTIE),
    code(F::controle, c::DEBUT_SEQUENCE_APRES_FIN_SEQUENCE,
         "Début de la séquence postérieur à sa fin"_cp1252, DEBUT_SEQUENCE, FIN_SEQUENCE),
    code(F::controle, c::DEBUT_SEQUENCE_APRES_FIN_SOUS_SEQUENCE,
         "Début de la séquence postérieur à la fin de la sous-séquence"_cp1252, DEBUT_SEQUENCE,
         FIN_SOUS_SEQUENCE),
    code(F::controle, c::DATE_DEBUT_SOUS_SEQUENCE,
         "Date de début de sous-séquence mal formée ou qui n'existe pas (JJMMAAAA attendu)"_cp1252,
         DEBUT_SOUS_SEQUENCE),
    code(F::controle, c::DEBUT_SOUS_SEQUENCE_APRES_SORTIE,
         "Début de la sous-séquence postérieur à la date de sortie"_cp1252, DEBUT_SOUS_SEQUENCE,
         DATE_SORTIE),
    code(F::controle, c::DEBUT_SOUS_SEQUENCE_APRES_FIN_SEQUENCE,
         "Début de la sous-séquence postérieur à la fin de la séquence"_cp1252, DEBUT_SOUS_SEQUENCE,
         FIN_SEQUENCE),
    code(F::controle, c::DEBUT_SOUS_SEQUENCE_APRES_FIN_SOUS_SEQUENCE,
         "Début de la sous-séquence postérieur à sa fin"_cp1252, DEBUT_SOUS_SEQUENCE,
         FIN_SOUS_SEQUENCE),
    code(F::controle, c::DATE_FIN_SOUS_SEQUENCE,
         "Date de fin de sous-séquence mal formée ou qui n'existe pas (JJMMAAAA attendu)"_cp1252,
         FIN_SOUS_SEQUENCE),
    code(F::controle, c::FIN_SOUS_SEQUENCE_APRES_SORTIE,
         "Fin de la sous-séquence postérieure à la date de sortie"_cp1252, FIN_SOUS_SEQUENCE,
         DATE_SORTIE),
    code(F::controle, c::FIN_SOUS_SEQUENCE_APRES_FIN_SEQUENCE,
         "Fin de la sous-séquence postérieure à la fin de la séquence"_cp1252, FIN_SOUS_SEQUENCE,
         FIN_SEQUENCE),
    code(
        F::controle, c::MPP_INCONNU,
        "Mode de prise en charge principal absent ou inconnu de la table de transcodage : pas de GHPC"_cp1252,
        MPP),
    code(F::controle, c::IK_INCONNU,
         "Indice de Karnofsky absent ou inconnu de la table de transcodage : pas de GHPC"_cp1252,
         IK),
    // The return code that the loop sets.
    code(
        F::retour, c::HORS_PERIODE,
        "Hors période : la sous-séquence ne finit pas dans la période traitée, rien à corriger"_cp1252,
        FIN_SOUS_SEQUENCE),
    // Non-blocking control codes.
    code(F::controle, c::ENTREE_FUTURE, "Date d'entrée postérieure à la date du jour"_cp1252,
         DATE_ENTREE),
    code(F::controle, c::SORTIE_FUTURE, "Date de sortie postérieure à la date du jour"_cp1252,
         DATE_SORTIE),
    code(
        F::controle, c::FINESS_JURIDIQUE,
        "FINESS de l'entité juridique mal formé (9 caractères : un chiffre, un chiffre ou une lettre, 7 chiffres)"_cp1252,
        FINESS_JURIDIQUE),
    code(
        F::controle, c::FINESS_ETABLISSEMENT,
        "FINESS de l'établissement mal formé (9 caractères : un chiffre, un chiffre ou une lettre, 7 chiffres)"_cp1252,
        FINESS_ETABLISSEMENT),
    code(F::controle, c::SEXE, "Sexe ni 1 ni 2"_cp1252, SEXE),
    code(F::controle, c::ENTREE_AVANT_1985, "Date d'entrée en 1984 ou avant"_cp1252, DATE_ENTREE),
    code(F::controle, c::MODE_ENTREE, "Mode d'entrée absent ou autre que 6, 7 ou 8"_cp1252,
         MODE_ENTREE),
    code(
        F::controle, c::PROVENANCE,
        "Provenance non admise avec ce mode d'entrée (mode 6 ou 7 : provenance 1, 2, 3, 4 ou 6, mode 8 : provenance blanche, 7 ou 8)"_cp1252,
        MODE_ENTREE, PROVENANCE),
    code(
        F::controle, c::DATE_SORTIE,
        "Date de sortie ni blanche ni valide (JJMMAAAA attendu, ou blanc si le séjour continue)"_cp1252,
        DATE_SORTIE),
    code(F::controle, c::FIN_SEQUENCE_APRES_SORTIE,
         "Fin de la séquence postérieure à la date de sortie"_cp1252, FIN_SEQUENCE, DATE_SORTIE),
    code(F::controle, c::MODE_SORTIE, "Mode de sortie ni blanc ni compris entre 6 et 9"_cp1252,
         MODE_SORTIE),
    code(
        F::controle, c::DESTINATION,
        "Destination donnée sans mode de sortie, ou non admise avec ce mode de sortie (mode 6 ou 7 : 1, 2, 3, 4 ou 6, mode 8 : 7 ou 8, mode 9 : aucune)"_cp1252,
        MODE_SORTIE, DESTINATION),
    code(F::controle, c::CODE_POSTAL, "Code postal autre que cinq chiffres"_cp1252, CODE_POSTAL),
    code(
        F::controle, c::DP,
        "Diagnostic principal absent, mal formé ou absent de la liste des diagnostics (diagctrl.tab)"_cp1252,
        DP),
    code(F::controle, c::MPA_INCONNU,
         "Mode de prise en charge associé absent ou inconnu de la table de transcodage"_cp1252,
         MPA),
    code(F::controle, c::COUPLE_MPP_MPA_INCONNU,
         "Aucun GHPC pour ce couple de modes de prise en charge principal et associé"_cp1252, MPP,
         MPA),
    code(F::controle, c::PREMIERE_DEPENDANCE,
         "Score de dépendance n° 1 autre que 1, 2, 3 ou 4"_cp1252,
         dependance(0, "dependances (score 1)")),
    code(F::controle, c::PREMIERE_DEPENDANCE + 1,
         "Score de dépendance n° 2 autre que 1, 2, 3 ou 4"_cp1252,
         dependance(1, "dependances (score 2)")),
    code(F::controle, c::PREMIERE_DEPENDANCE + 2,
         "Score de dépendance n° 3 autre que 1, 2, 3 ou 4"_cp1252,
         dependance(2, "dependances (score 3)")),
    code(F::controle, c::PREMIERE_DEPENDANCE + 3,
         "Score de dépendance n° 4 autre que 1, 2, 3 ou 4"_cp1252,
         dependance(3, "dependances (score 4)")),
    code(F::controle, c::PREMIERE_DEPENDANCE + 4,
         "Score de dépendance n° 5 autre que 1, 2, 3 ou 4"_cp1252,
         dependance(4, "dependances (score 5)")),
    code(F::controle, c::PREMIERE_DEPENDANCE + 5,
         "Score de dépendance n° 6 autre que 1, 2, 3 ou 4"_cp1252,
         dependance(5, "dependances (score 6)")),
    code(
        F::controle, c::IK_SUPERIEUR_AU_COUPLE,
        "Indice de Karnofsky supérieur à tous ceux que la table prévoit pour ce couple de modes de prise en charge : pas de GHPC"_cp1252,
        MPP, MPA, IK),
    code(
        F::controle, c::IK_NON_LISTE,
        "Indice de Karnofsky non prévu par la table pour ce couple de modes de prise en charge : pas de GHPC"_cp1252,
        MPP, MPA, IK),
    code(F::controle, c::INDICATEUR_1_2, "Indicateur ni 1 ni 2"_cp1252, INDICATEUR),
    code(F::controle, c::CODES_COMPLEMENTAIRES,
         "Un mode de prise en charge complémentaire est inconnu de la table de transcodage"_cp1252,
         CODES_COMPLEMENTAIRES),
    code(
        F::controle, c::DAS,
        "Un diagnostic associé est mal formé ou absent de la liste des diagnostics (diagctrl.tab)"_cp1252,
        DAS),
    // Fatal codes: the record is not grouped.
    code(F::fatale, c::FATALE_MEMOIRE,
         "Mémoire insuffisante, ou type d'enregistrement que le groupage n'accepte pas"_cp1252),
    code(
        F::fatale, c::FATALE_TABLE,
        "Table de référence impossible à ouvrir ou inutilisable : vérifier RepTab et les tables"_cp1252),
    // Rejected lines.
    code(F::rejet, static_cast<int>(Rejet::longueur_nulle), "Ligne vide : ignorée"_cp1252),
    code(F::rejet, static_cast<int>(Rejet::trop_court),
         "Ligne d'un ou deux caractères : ignorée"_cp1252),
    code(
        F::rejet, static_cast<int>(Rejet::format),
        "Type ou longueur de ligne non reconnus : ignorée (H02 ou HA2 de 229 caractères, H12 ou HB2 de 239 caractères plus 21 par zone)"_cp1252),
    code(F::rejet, static_cast<int>(Rejet::allocation),
         "Mémoire insuffisante : la lecture s'arrête à cette ligne"_cp1252),
    code(F::rejet, static_cast<int>(Rejet::groupage),
         "Le groupage a refusé l'enregistrement (voir l'erreur fatale qui suit) : ignoré"_cp1252),
    // Findings about the run.
    code(F::execution, static_cast<int>(ConstatExecution::table_inutilisable),
         "Table de référence impossible à ouvrir ou inutilisable : aucun RPSS n'est groupé"_cp1252),
    code(F::execution, static_cast<int>(ConstatExecution::codegeog_absent),
         "Table codegeog.tab absente : chaque code géographique prend sa valeur de repli"_cp1252),
    code(F::execution, static_cast<int>(ConstatExecution::borne_invalide),
         "Borne de la période qui n'est pas une date valide (JJMMAAAA attendu)"_cp1252),
    code(
        F::execution, static_cast<int>(ConstatExecution::periode_inversee),
        "Période vide ou inversée : aucune fin de sous-séquence ne peut être strictement entre ses bornes"_cp1252),
    code(F::execution, static_cast<int>(ConstatExecution::second_finess),
         "Un autre numéro FINESS que celui du rapport dans le fichier d'entrée"_cp1252),
    code(F::execution, static_cast<int>(ConstatExecution::ghpc_different),
         "GHPC différent de celui fourni, zones tarifaires identiques"_cp1252),
    code(F::execution, static_cast<int>(ConstatExecution::zones_differentes),
         "Zones tarifaires différentes de celles fournies, GHPC identique"_cp1252),
    code(F::execution, static_cast<int>(ConstatExecution::ghpc_et_zones_differents),
         "GHPC et zones tarifaires différents de ceux fournis"_cp1252),
    code(F::execution, static_cast<int>(ConstatExecution::code_retour_different),
         "Groupage identique à celui fourni mais code retour différent"_cp1252),
    code(
        F::execution, static_cast<int>(ConstatExecution::detail_precedent_illisible),
        "Fichier détail du traitement précédent illisible : ce traitement n'y est pas comparé"_cp1252),
};

// Scans the whole table until the first match, which is cheap for a few dozen rows. The pointer
// returned stays valid for the life of the program and must not be freed.
const Libelle* cherche(F famille, int numero) {
  // The loop variable has to be a reference: its address is returned, and a copy would be gone
  // once the function ends.
  for (const Libelle& l : LIBELLES) {
    // The number alone is ambiguous: 3 is both `Rejet::format` and
    // `ConstatExecution::borne_invalide`, so the family is compared too.
    if (l.famille == famille && l.code == numero) return &l;
  }
  return nullptr;
}

}  // namespace

// The span takes its length from the array, so a row added to the table is included with no count
// to update. Nothing is copied.
std::span<const Libelle> tous_les_libelles() {
  return LIBELLES;
}

const Libelle* libelle_controle(int numero) {
  // The out-of-period code is filed under `retour`, not `controle`, so it is sent to its own
  // family here. Callers can thus pass a record's control code or this one without telling them
  // apart.
  if (numero == code_erreur::HORS_PERIODE) return cherche(F::retour, numero);
  return cherche(F::controle, numero);
}

// Searches the fatal family only, so a number that is also a control code still gets its fatal
// label. The result is null for a number with no row, and the caller has to test it.
const Libelle* libelle_fatal(int numero) {
  return cherche(F::fatale, numero);
}

const Libelle& libelle_rejet(Rejet rejet) {
  // Dereferenced without a test, which relies on the table having a row for every enumerator. A
  // new value of `Rejet` must get its row in the same change.
  return *cherche(F::rejet, static_cast<int>(rejet));
}

const Libelle& libelle_execution(ConstatExecution constat) {
  // Same condition as for `Rejet`: the ten findings each have a row, and an eleventh would need
  // one before being passed here.
  return *cherche(F::execution, static_cast<int>(constat));
}

// The letter keeps rejections and findings apart, but control, return and fatal codes share the
// plain three-digit form. Control code 3 and fatal code 3 both give "003", so this text alone does
// not identify a row.
std::string identifiant_code(const Libelle& libelle) {
  // The letter, then the digits appended: "R" + text would go through
  // std::string's insert, which GCC 12 flags under -Wrestrict once inlined
  // (a false positive of -O2 and above).
  const auto lettre_et_chiffres = [&](char lettre) {
    // Count first, then character: this makes a string of one `lettre`. Swapping the arguments
    // would still compile and give a long run of the character of value 1.
    std::string texte(1, lettre);
    // The width is a minimum, not a cut: 3 gives "03" and 10 gives "10", while a number of 100 or
    // more would lengthen the identifier.
    texte += texte_nombre(2, libelle.code);
    return texte;
  };
  switch (libelle.famille) {
    case F::rejet:
      return lettre_et_chiffres('R');
    case F::execution:
      return lettre_et_chiffres('E');
    // Covers `controle`, `retour` and `fatale`. A family added to `FamilleCode` would also land
    // here and get three digits without a letter, unless it is given its own case.
    default:
      return texte_nombre(3, libelle.code);
  }
}

}  // namespace korvane

/* An example host of the Korvane library: runs one batch, as a care
 * application does, says by its name how the batch ended, and where the
 * run's HTML page and JSON summary are when its INI file asks for them.
 *
 *   hote FICHIER_INI DEBUT FIN
 *
 * FICHIER_INI names the files of the batch in its section [KORVANE]; DEBUT
 * and FIN (DDMMYYYY) bound the period. With FicRapportHTML and FicResume in
 * that section, the library also writes the run report as one HTML page (to
 * show the technician in a window of the host) and a JSON summary (for the
 * host's own figures: docs/resume.schema.json gives its keys). The host
 * prints the version of the header it was built with and the result's name,
 * then, after a run that went through, the path of each of the two files
 * that the INI file sets, and exits with the result.
 *
 * Building it against an installed Korvane:
 *   Linux, CMake    cmake -S . -B build [-DCMAKE_PREFIX_PATH=PREFIX]
 *                   cmake --build build          (CMakeLists.txt beside this)
 *   Linux           cc hote.c $(pkg-config --cflags --libs korvane)
 *   Windows, MinGW  from the archive's root:
 *                   gcc -I. exemple\hote\hote.c cdecl\korvane.lib
 *                   gcc -DKORVANE_STDCALL -I. exemple\hote\hote.c stdcall\korvane.lib
 *                   (the program then runs with that folder's korvane.dll)
 */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "genere_rapss.h"

/* The name that genere_rapss.h gives a result. The switch names every value
 * of the enumeration: a compiler that warns about a missing case (-Wall)
 * tells when a new version of the header adds one. */
static const char* nom_resultat(int resultat) {
  switch ((enum korvane_resultat)resultat) {
    case KORVANE_OK:
      return "KORVANE_OK";
    case KORVANE_ECHEC_JOURNAL:
      return "KORVANE_ECHEC_JOURNAL";
    case KORVANE_ECHEC_ENTREE:
      return "KORVANE_ECHEC_ENTREE";
    case KORVANE_ECHEC_RAPSS:
      return "KORVANE_ECHEC_RAPSS";
    case KORVANE_ECHEC_DIFFERENCES:
      return "KORVANE_ECHEC_DIFFERENCES";
    case KORVANE_ECHEC_ERREURS_BLOQUANTES:
      return "KORVANE_ECHEC_ERREURS_BLOQUANTES";
    case KORVANE_ECHEC_ERREURS_NON_BLOQUANTES:
      return "KORVANE_ECHEC_ERREURS_NON_BLOQUANTES";
    case KORVANE_ECHEC_INI:
      return "KORVANE_ECHEC_INI";
    case KORVANE_ECHEC_CORRESPONDANCE:
      return "KORVANE_ECHEC_CORRESPONDANCE";
    case KORVANE_INTERROMPU:
      return "KORVANE_INTERROMPU";
    case KORVANE_ECHEC_DETAIL:
      return "KORVANE_ECHEC_DETAIL";
    case KORVANE_ECHEC_RAPPORT_HTML:
      return "KORVANE_ECHEC_RAPPORT_HTML";
    case KORVANE_ECHEC_RESUME:
      return "KORVANE_ECHEC_RESUME";
  }
  return "inconnu";
}

/* Whether the `n` characters at `texte` are `mot`, whatever their case. */
static int est_mot(const char* texte, size_t n, const char* mot) {
  size_t i;
  if (strlen(mot) != n) return 0;
  for (i = 0; i < n; ++i) {
    if (tolower((unsigned char)texte[i]) != tolower((unsigned char)mot[i])) return 0;
  }
  return 1;
}

/* The value of `cle` in section [KORVANE] of the INI file, into `valeur`
 * (`taille` bytes); empty when the file, the section or the key is missing.
 * Enough for the INI files of this example: section and key whatever their
 * case, blanks around them and around the value dropped, lines beginning
 * with ';' skipped. A host on Windows may ask GetPrivateProfileStringA, as
 * the library does there. */
static void lit_reglage(const char* fichier_ini, const char* cle, char* valeur, size_t taille) {
  char ligne[1024];
  int dans_section = 0;
  FILE* ini = fopen(fichier_ini, "r");
  valeur[0] = '\0';
  if (ini == NULL) return;
  while (fgets(ligne, sizeof ligne, ini) != NULL) {
    char* debut = ligne;
    char* fin = ligne + strlen(ligne);
    char* egal;
    char* fin_cle;
    while (isspace((unsigned char)*debut)) ++debut;
    while (fin > debut && isspace((unsigned char)fin[-1])) --fin;
    *fin = '\0';
    if (*debut == '[') {
      dans_section =
          fin > debut && fin[-1] == ']' && est_mot(debut + 1, (size_t)(fin - debut) - 2, "KORVANE");
      continue;
    }
    egal = strchr(debut, '=');
    if (!dans_section || *debut == ';' || egal == NULL) continue;
    fin_cle = egal;
    while (fin_cle > debut && isspace((unsigned char)fin_cle[-1])) --fin_cle;
    if (!est_mot(debut, (size_t)(fin_cle - debut), cle)) continue;
    ++egal;
    while (isspace((unsigned char)*egal)) ++egal;
    if (strlen(egal) < taille) strcpy(valeur, egal);
    break;
  }
  fclose(ini);
}

int main(int argc, char** argv) {
  static const char* const DOCUMENTS[] = {"FicRapportHTML", "FicResume"};
  char chemin[1024];
  size_t i;
  int resultat;
  if (argc != 4) {
    fputs("usage : hote FICHIER_INI DEBUT FIN\n", stderr);
    return 64;
  }
  resultat = genere_rapss(argv[1], argv[2], argv[3]);
  printf("Korvane %d.%d.%d : %s (%d)\n", KORVANE_VERSION_MAJEURE, KORVANE_VERSION_MINEURE,
         KORVANE_VERSION_CORRECTIVE, nom_resultat(resultat), resultat);
  for (i = 0; resultat == KORVANE_OK && i < sizeof DOCUMENTS / sizeof DOCUMENTS[0]; ++i) {
    lit_reglage(argv[1], DOCUMENTS[i], chemin, sizeof chemin);
    if (chemin[0] != '\0') printf("%s : %s\n", DOCUMENTS[i], chemin);
  }
  return resultat;
}

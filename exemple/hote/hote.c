/* An example host of the Korvane library: runs one batch, as a care
 * application does, and says by its name how the batch ended.
 *
 *   hote FICHIER_INI DEBUT FIN
 *
 * FICHIER_INI names the files of the batch in its section [KORVANE]; DEBUT
 * and FIN (DDMMYYYY) bound the period. The host prints the version of the
 * header it was built with and the result's name, and exits with the result.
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
#include <stdio.h>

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
  }
  return "inconnu";
}

int main(int argc, char** argv) {
  int resultat;
  if (argc != 4) {
    fputs("usage : hote FICHIER_INI DEBUT FIN\n", stderr);
    return 64;
  }
  resultat = genere_rapss(argv[1], argv[2], argv[3]);
  printf("Korvane %d.%d.%d : %s (%d)\n", KORVANE_VERSION_MAJEURE, KORVANE_VERSION_MINEURE,
         KORVANE_VERSION_CORRECTIVE, nom_resultat(resultat), resultat);
  return resultat;
}

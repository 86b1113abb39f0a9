/* The smallest host of the library: one call of genere_rapss, nothing else,
 * so that the figures of a run are those of the library in its host's
 * process and not those of the genere_rapss command (which also prints the
 * report it reads back from the log).
 *
 *   hote FICHIER_INI DEBUT FIN    exits with the result of genere_rapss
 */
#include <stdio.h>

#include "genere_rapss.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fputs("usage : hote FICHIER_INI DEBUT FIN\n", stderr);
    return 64;
  }
  return genere_rapss(argv[1], argv[2], argv[3]);
}

/* The I/O floor of a run: what any batch over the same input must at least
 * do. The input is read line by line in pieces of at most 1999 characters,
 * as the batch reads it, and every line is written back, without its line
 * end, followed by CR LF to an output file that is flushed after each line,
 * as the batch flushes its RAPSS file after each line. Nothing else.
 *
 *   plancher ENTREE SORTIE    exits with 0, or 1 when a file fails
 *
 * Plain C and binary streams, so that the same program measures the floor on
 * Linux and, built with MinGW, on Windows.
 */
#include <stdio.h>
#include <string.h>

enum { TAILLE_LIGNE = 2000, TAILLE_TAMPON = 64 * 1024 };

static char tampon_entree[TAILLE_TAMPON];
static char tampon_sortie[TAILLE_TAMPON];
static char ligne[TAILLE_LIGNE];

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage : plancher ENTREE SORTIE\n", stderr);
    return 64;
  }
  FILE* entree = fopen(argv[1], "rb");
  FILE* sortie = fopen(argv[2], "wb");
  if (entree == NULL || sortie == NULL) return 1;
  setvbuf(entree, tampon_entree, _IOFBF, sizeof tampon_entree);
  setvbuf(sortie, tampon_sortie, _IOFBF, sizeof tampon_sortie);
  while (fgets(ligne, sizeof ligne, entree) != NULL) {
    size_t n = strlen(ligne);
    while (n > 0 && (ligne[n - 1] == '\n' || ligne[n - 1] == '\r')) --n;
    if (fwrite(ligne, 1, n, sortie) != n || fwrite("\r\n", 1, 2, sortie) != 2 ||
        fflush(sortie) != 0) {
      return 1;
    }
  }
  const int erreur = ferror(entree);
  fclose(entree);
  return fclose(sortie) == 0 && erreur == 0 ? 0 : 1;
}

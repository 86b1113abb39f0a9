// Test host linked against korvane.dll's import library, as a C or C++ host
// built with genere_rapss.h is: it checks that the import library of each
// calling convention resolves genere_rapss to the DLL's undecorated name.
// The genere_rapss command does not show it any more, since it runs the
// batch from the library's internal targets.
//
//   hote_lie FICHIER_INI DEBUT FIN
//
// Exit code: the result of genere_rapss, or 64 (usage).
#include <cstdio>

#include "genere_rapss.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage : hote_lie FICHIER_INI DEBUT FIN\n", stderr);
    return 64;
  }
  const int resultat = genere_rapss(argv[1], argv[2], argv[3]);
  std::printf("genere_rapss : %d\n", resultat);
  return resultat;
}

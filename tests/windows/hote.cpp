// Test host: loads korvane.dll the way a host application does (LoadLibraryA,
// then GetProcAddress of "genere_rapss"), runs one or more batches with the
// INI file and the period given on the command line, prints the result and
// exits with it.
//
//   hote [OPTIONS] FICHIER_INI DEBUT FIN
//
//   --repete N        calls genere_rapss N times in the same process; every
//                     call must give the same result (the output files are
//                     those of the last call)
//   --pile-decalee N  calls with the stack pointer N bytes (0 to 15) off the
//                     16-byte alignment that GCC keeps, as hosts built by
//                     other compilers may (they align the stack on 4 bytes)
//   --mode-binaire    sets the C runtime's default file mode to binary
//                     before the call, as some hosts do: the library must
//                     still write and read its text files in text mode
//   --locale NOM      sets the C runtime's locale (setlocale LC_ALL) before
//                     the call; the files written must not depend on it
//
// Every call goes through a small assembly routine that also measures how
// many bytes of arguments the function left on the stack: 12 for the C
// calling convention, 0 for __stdcall. The host is compiled with the
// convention of the build (KORVANE_STDCALL), and a DLL that does not follow
// it is reported instead of corrupting the stack.
//
// Exit code: the result of genere_rapss (0 to 8), or 64 (usage), 69 (the DLL
// cannot be loaded or has no genere_rapss), 70 (wrong calling convention),
// 71 (the results of repeated calls differ), 72 (an option could not be
// put into effect).
#include <windows.h>

#include <fcntl.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int SORTIE_USAGE = 64;
constexpr int SORTIE_DLL = 69;
constexpr int SORTIE_CONVENTION = 70;
constexpr int SORTIE_REPETITION = 71;
constexpr int SORTIE_OPTION = 72;

// Bytes of arguments that the caller finds still on the stack after the call.
#if defined(KORVANE_STDCALL)
constexpr unsigned OCTETS_LAISSES_ATTENDUS = 0;
constexpr const char* CONVENTION = "__stdcall";
#else
constexpr unsigned OCTETS_LAISSES_ATTENDUS = 12;
constexpr const char* CONVENTION = "__cdecl";
#endif

}  // namespace

extern "C" {

// appel_mesure(fonction, a, b, c, decalage, &laisses) pushes c, b and a and
// calls `fonction` with the stack pointer first aligned on 16 bytes, then
// moved down by `decalage` bytes. It gives the function's result in eax and
// stores in `laisses` the number of argument bytes the function left on the
// stack. The stack pointer is restored whatever the function popped.
int appel_mesure(FARPROC fonction, const char* a, const char* b, const char* c, unsigned decalage,
                 unsigned* laisses);

asm(R"(
    .text
    .globl _appel_mesure
    .def _appel_mesure; .scl 2; .type 32; .endef
_appel_mesure:
    pushl %ebp
    movl  %esp, %ebp
    pushl %esi
    pushl %edi
    movl  %esp, %esi
    andl  $-16, %esp
    subl  $4, %esp
    subl  24(%ebp), %esp
    movl  %esp, %edi
    pushl 20(%ebp)
    pushl 16(%ebp)
    pushl 12(%ebp)
    call  *8(%ebp)
    movl  %edi, %ecx
    subl  %esp, %ecx
    movl  28(%ebp), %edx
    movl  %ecx, (%edx)
    movl  %esi, %esp
    popl  %edi
    popl  %esi
    popl  %ebp
    ret
)");

}  // extern "C"

namespace {

struct Options {
  int repete = 1;
  unsigned pile_decalee = 0;
  bool mode_binaire = false;
  const char* locale = nullptr;
  const char* ini = nullptr;
  const char* debut = nullptr;
  const char* fin = nullptr;
};

bool entier(const char* texte, long min, long max, long& valeur) {
  char* fin = nullptr;
  valeur = std::strtol(texte, &fin, 10);
  return fin != texte && *fin == '\0' && valeur >= min && valeur <= max;
}

bool lit_options(int argc, char** argv, Options& o) {
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    long valeur = 0;
    if (std::strcmp(argv[i], "--repete") == 0 && i + 1 < argc &&
        entier(argv[i + 1], 1, 100, valeur)) {
      o.repete = static_cast<int>(valeur);
      ++i;
    } else if (std::strcmp(argv[i], "--pile-decalee") == 0 && i + 1 < argc &&
               entier(argv[i + 1], 0, 15, valeur)) {
      o.pile_decalee = static_cast<unsigned>(valeur);
      ++i;
    } else if (std::strcmp(argv[i], "--mode-binaire") == 0) {
      o.mode_binaire = true;
    } else if (std::strcmp(argv[i], "--locale") == 0 && i + 1 < argc) {
      o.locale = argv[++i];
    } else {
      return false;
    }
  }
  if (argc - i != 3) return false;
  o.ini = argv[i];
  o.debut = argv[i + 1];
  o.fin = argv[i + 2];
  return true;
}

// True when a file opened without a mode letter is now written without CR:
// the default mode really is binary for this process's C runtime, which the
// DLL shares.
bool mode_binaire_en_vigueur() {
  char dossier[MAX_PATH + 1];
  char chemin[MAX_PATH + 1];
  if (GetTempPathA(sizeof dossier, dossier) == 0 ||
      GetTempFileNameA(dossier, "kvh", 0, chemin) == 0) {
    return false;
  }
  bool binaire = false;
  if (std::FILE* f = std::fopen(chemin, "w")) {
    std::fputs("\n", f);
    binaire = std::ftell(f) == 1;
    std::fclose(f);
  }
  DeleteFileA(chemin);
  return binaire;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!lit_options(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage : hote [--repete N] [--pile-decalee N] [--mode-binaire] [--locale NOM] "
                 "FICHIER_INI DEBUT FIN\n");
    return SORTIE_USAGE;
  }

  HMODULE dll = LoadLibraryA("korvane.dll");
  if (dll == nullptr) {
    std::fprintf(stderr, "hote : korvane.dll ne se charge pas (erreur %lu)\n", GetLastError());
    return SORTIE_DLL;
  }
  FARPROC fonction = GetProcAddress(dll, "genere_rapss");
  if (fonction == nullptr) {
    std::fprintf(stderr, "hote : korvane.dll n'exporte pas genere_rapss\n");
    return SORTIE_DLL;
  }

  if (o.mode_binaire) {
    _fmode = _O_BINARY;
    if (!mode_binaire_en_vigueur()) {
      std::fprintf(stderr, "hote : le mode binaire par defaut n'a pas pris effet\n");
      return SORTIE_OPTION;
    }
  }
  if (o.locale != nullptr && std::setlocale(LC_ALL, o.locale) == nullptr) {
    std::fprintf(stderr, "hote : locale %s inconnue\n", o.locale);
    return SORTIE_OPTION;
  }

  int premier = 0;
  for (int n = 0; n < o.repete; ++n) {
    unsigned laisses = 0;
    const int resultat = appel_mesure(fonction, o.ini, o.debut, o.fin, o.pile_decalee, &laisses);
    if (laisses != OCTETS_LAISSES_ATTENDUS) {
      std::fprintf(stderr,
                   "hote : genere_rapss a laisse %u octets d'arguments sur la pile, %u attendus "
                   "en %s\n",
                   laisses, OCTETS_LAISSES_ATTENDUS, CONVENTION);
      return SORTIE_CONVENTION;
    }
    if (n == 0) {
      premier = resultat;
    } else if (resultat != premier) {
      std::fprintf(stderr, "hote : appel %d : resultat %d, le premier avait donne %d\n", n + 1,
                   resultat, premier);
      return SORTIE_REPETITION;
    }
  }
  std::printf("genere_rapss = %d\n", premier);
  FreeLibrary(dll);
  return premier;
}

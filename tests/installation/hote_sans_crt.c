/* A host linked by Microsoft's linker (lld-link stands in for link.exe) with
 * no C runtime: it proves that korvane.lib resolves genere_rapss for that
 * toolchain, in the calling convention the header gives (KORVANE_STDCALL).
 * It runs the example installation from the current directory and exits with
 * the result. */
#include "genere_rapss.h"

int mainCRTStartup(void) {
  return genere_rapss("exemple/korvane.ini", "01122006", "01012008");
}

// Loaded before the C++ library into a command under test (LD_PRELOAD): the
// global operator new of the process counts the allocations and throws
// std::bad_alloc at the one whose rank KORVANE_ECHEC_NEW gives (1 for the
// first), then creates the file KORVANE_ECHEC_TEMOIN to say that it did.
// Every form is replaced, so that blocks are always given and taken back by
// the same pair.
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

long rang_restant = -1;  // -1: not read yet

void* alloue_pour_new(std::size_t taille) {
  if (rang_restant < 0) {
    const char* rang = std::getenv("KORVANE_ECHEC_NEW");
    rang_restant = rang != nullptr ? std::atol(rang) : 0;
  }
  if (rang_restant > 0 && --rang_restant == 0) {
    if (const char* temoin = std::getenv("KORVANE_ECHEC_TEMOIN")) {
      if (std::FILE* f = std::fopen(temoin, "w")) std::fclose(f);
    }
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(taille == 0 ? 1 : taille)) return p;
  throw std::bad_alloc();
}

}  // namespace

#include "formes_new.h"

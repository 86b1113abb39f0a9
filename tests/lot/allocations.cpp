// The global allocation functions of the test program: malloc and free, with
// the seam of allocations.h. Every form is replaced (formes_new.h).
#include "allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> rang_echec{0};
std::atomic<bool> echec_survenu{false};
std::atomic<std::size_t> plus_grande{0};

void* alloue_pour_new(std::size_t taille) {
  std::size_t vue = plus_grande.load();
  while (taille > vue && !plus_grande.compare_exchange_weak(vue, taille)) {
  }
  if (rang_echec.load() > 0 && --rang_echec == 0) {
    echec_survenu = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(taille == 0 ? 1 : taille)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace korvane::test {

void fait_echouer_new(long rang) {
  rang_echec = rang > 0 ? rang : 0;
  echec_survenu = false;
}

bool new_a_echoue() {
  return echec_survenu.load();
}

std::size_t plus_grande_allocation() {
  return plus_grande.exchange(0);
}

}  // namespace korvane::test

#include "formes_new.h"

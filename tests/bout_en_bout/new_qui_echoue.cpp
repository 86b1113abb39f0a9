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

void* alloue(std::size_t taille) {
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

void* operator new(std::size_t taille) {
  return alloue(taille);
}
void* operator new[](std::size_t taille) {
  return alloue(taille);
}
void* operator new(std::size_t taille, const std::nothrow_t&) noexcept {
  try {
    return alloue(taille);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t taille, const std::nothrow_t&) noexcept {
  try {
    return alloue(taille);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

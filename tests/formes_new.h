// The replaced global allocation functions of a test program, every form of
// them, so that blocks are always given and taken back by the same pair (also
// under AddressSanitizer): each new calls `alloue_pour_new`, which throws
// std::bad_alloc when it refuses, and each delete frees with std::free.
//
// Included in exactly one source file of a program, after that file has
// defined `alloue_pour_new` (malloc, and whatever failure the test wants).
#ifndef KORVANE_TESTS_FORMES_NEW_H_
#define KORVANE_TESTS_FORMES_NEW_H_

#include <cstddef>
#include <cstdlib>
#include <new>

void* operator new(std::size_t taille) {
  return alloue_pour_new(taille);
}
void* operator new[](std::size_t taille) {
  return alloue_pour_new(taille);
}
void* operator new(std::size_t taille, const std::nothrow_t&) noexcept {
  try {
    return alloue_pour_new(taille);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t taille, const std::nothrow_t&) noexcept {
  try {
    return alloue_pour_new(taille);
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

#endif  // KORVANE_TESTS_FORMES_NEW_H_

// Test seam of korvane_lot_test: the global operator new of the test program
// counts the allocations, can make one of them throw std::bad_alloc, and
// keeps the size of the largest block asked for.
#ifndef KORVANE_TESTS_LOT_ALLOCATIONS_H_
#define KORVANE_TESTS_LOT_ALLOCATIONS_H_

#include <cstddef>

namespace korvane::test {

// The `rang`-th allocation from now on (1 for the next one) throws
// std::bad_alloc, whatever form of new asked for it (a nothrow new then gives
// null); 0 cancels.
void fait_echouer_new(long rang);

// True when the armed failure has happened since the last call of
// fait_echouer_new.
bool new_a_echoue();

// The largest block asked for since the last call, which starts a new count.
std::size_t plus_grande_allocation();

}  // namespace korvane::test

#endif  // KORVANE_TESTS_LOT_ALLOCATIONS_H_

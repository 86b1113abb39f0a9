#!/usr/bin/env bash
# Builds and runs every test twice: a normal build (build/) and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-san/).
set -euo pipefail
cd "$(dirname "$0")/.."
source outils/generateur.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build $(generateur build) -DKORVANE_TESTS=ON -DKORVANE_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

cmake -S . -B build-san $(generateur build-san) -DKORVANE_TESTS=ON -DKORVANE_WERROR=ON -DKORVANE_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-san -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san -j "$jobs" --output-on-failure

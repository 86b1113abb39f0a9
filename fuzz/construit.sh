#!/usr/bin/env bash
# Configures and builds the fuzz targets into build-fuzz/ with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer). Clang and its
# runtime come from the Debian packages clang-14 and libclang-rt-14-dev, which
# are installed when missing.
#
#   fuzz/construit.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# A clang able to link a libFuzzer program, or nothing.
clang_fuzzer() {
  local essai cxx
  essai=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' \
    >"$essai/essai.cpp"
  for cxx in "${CXX:-}" clang++ clang++-14; do
    [ -n "$cxx" ] && command -v "$cxx" >/dev/null || continue
    if "$cxx" -std=c++20 -fsanitize=fuzzer,address,undefined "$essai/essai.cpp" \
      -o "$essai/essai" >/dev/null 2>&1; then
      rm -rf "$essai"
      command -v "$cxx"
      return 0
    fi
  done
  rm -rf "$essai"
  return 1
}

if ! cxx=$(clang_fuzzer); then
  echo "construit.sh: clang with libFuzzer missing, installing clang-14 and libclang-rt-14-dev" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang-14 libclang-rt-14-dev >/dev/null
  cxx=$(clang_fuzzer) || { echo "construit.sh: clang cannot link a libFuzzer program" >&2; exit 1; }
fi

source outils/generateur.sh
# shellcheck disable=SC2046 # the generator option is one word or none
cmake -S fuzz -B build-fuzz $(generateur build-fuzz) -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)"

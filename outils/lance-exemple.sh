#!/usr/bin/env bash
# Builds the project, builds the example tables from their sources, and runs
# the batch on the example installation (exemple/): the report is shown, the
# output files are in exemple/sortie/.
set -euo pipefail
cd "$(dirname "$0")/.."
# Ninja when the machine has it, the default generator otherwise; an existing
# build tree keeps the generator it was made with.
generateur() { [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null && echo "-GNinja" || true; }
cmake -S . -B build $(generateur build) -DKORVANE_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
./build/bin/korvane-tables build -d exemple/tables exemple/tables/*.txt
mkdir -p exemple/sortie
./build/bin/genere_rapss exemple/korvane.ini 01122006 01012008

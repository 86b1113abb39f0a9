#!/usr/bin/env bash
# Builds the project, builds the example tables from their sources, and runs
# the batch on the example installation (exemple/): the report is shown, the
# output files are in exemple/sortie/.
set -euo pipefail
cd "$(dirname "$0")/.."
source outils/generateur.sh
# shellcheck disable=SC2046 # the generator option is one word or none
cmake -S . -B build $(generateur build) -DKORVANE_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
./build/bin/korvane-tables build -d exemple/tables exemple/tables/*.txt
./build/bin/korvane-tables verifie exemple/tables
mkdir -p exemple/sortie
./build/bin/genere_rapss exemple/korvane.ini 01122006 01012008

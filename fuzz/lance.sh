#!/usr/bin/env bash
# Builds the fuzz targets, replays every regression input and seed, then runs
# each target for SECONDES seconds (default 60) on a copy of its seed corpus,
# the four targets side by side. Exits non-zero on any finding: a crash, a
# leak, undefined behaviour, a broken invariant, a timeout or too much memory.
#
#   fuzz/lance.sh [SECONDES]
#
# Work files go to build-fuzz/travail/: the corpus copies, the logs of the
# runs (journal-<target>.txt) and what a finding leaves (trouvailles/<target>/).
# A finding is turned into a regression case by copying its input to
# fuzz/regressions/<target>/ once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
secondes=${1:-60}
case "$secondes" in '' | *[!0-9]*) echo "usage: fuzz/lance.sh [SECONDES]" >&2; exit 64 ;; esac

cibles=(lot tables profil rapss)
# Longest input of each target: several records and a line past 1999
# characters for the batch, a table of a few KB, the RAPSS layout.
declare -A longueur_max=([lot]=8192 [tables]=8192 [profil]=2048 [rapss]=600)

./fuzz/construit.sh >/dev/null
bin=build-fuzz/bin
travail=build-fuzz/travail
rm -rf "$travail"
mkdir -p "$travail/tmp"
# The targets make their private directories here.
export TMPDIR="$PWD/$travail/tmp"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
options=(-rss_limit_mb=2048 -timeout=10 -print_final_stats=1)

echec=0

# 1. Regressions and seeds: each input run once.
for cible in "${cibles[@]}"; do
  entrees=()
  for dossier in "fuzz/regressions/$cible" "fuzz/corpus/$cible"; do
    [ -d "$dossier" ] || continue
    while IFS= read -r -d '' f; do entrees+=("$f"); done \
      < <(find "$dossier" -type f ! -name '*.md' -print0 | sort -z)
  done
  [ "${#entrees[@]}" -gt 0 ] || continue
  if ! "$bin/fuzz_$cible" "${options[@]}" "${entrees[@]}" >"$travail/rejeu-$cible.txt" 2>&1; then
    echo "lance.sh: $cible: an input of fuzz/regressions or fuzz/corpus fails" >&2
    tail -n 40 "$travail/rejeu-$cible.txt" >&2
    echec=1
  else
    echo "$cible: ${#entrees[@]} regression and seed inputs replayed"
  fi
done
[ "$echec" -eq 0 ] || exit 1

# 2. Fuzzing, the four targets at once.
[ "$secondes" -gt 0 ] || exit 0
declare -A pids
for cible in "${cibles[@]}"; do
  mkdir -p "$travail/corpus/$cible" "$travail/trouvailles/$cible"
  cp -r "fuzz/corpus/$cible/." "$travail/corpus/$cible/"
  "$bin/fuzz_$cible" "${options[@]}" -max_total_time="$secondes" \
    -max_len="${longueur_max[$cible]}" -artifact_prefix="$travail/trouvailles/$cible/" \
    "$travail/corpus/$cible" >"$travail/journal-$cible.txt" 2>&1 &
  pids[$cible]=$!
done
for cible in "${cibles[@]}"; do
  if wait "${pids[$cible]}"; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$travail/journal-$cible.txt")
    echo "$cible: ${secondes} s, ${execs:-?} inputs, no finding"
  else
    echo "lance.sh: $cible: finding, see $travail/journal-$cible.txt" >&2
    tail -n 60 "$travail/journal-$cible.txt" >&2
    ls "$travail/trouvailles/$cible" >&2 || true
    echec=1
  fi
done
exit "$echec"

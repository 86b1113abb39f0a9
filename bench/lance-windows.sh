#!/usr/bin/env bash
# The Windows DLL against the I/O floor built for Windows, both under Wine:
# for information only, Wine's file layer being neither Windows' nor Linux's.
# The test host of the Windows build (build-windows/bin/hote.exe, made by
# tests/windows/lance.sh) runs the batch; bench/plancher.c built with MinGW
# is the floor. Each size is run REPETITIONS times (default 3), the two
# programs one after the other, and the medians and their ratio are printed.
#
#   bench/lance-windows.sh [TAILLE...]    default: 100000
#
# The inputs and tables are those of bench/lance.sh (build-bench/), which
# must have run for these sizes first.
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$PWD
repetitions=${REPETITIONS:-3}
tailles=("$@")
[ "${#tailles[@]}" -gt 0 ] || tailles=(100000)
travail=build-bench
hote=build-windows/bin/hote.exe
[ -f "$hote" ] || { echo "lance-windows.sh: $hote is missing (tests/windows/lance.sh builds it)" >&2; exit 1; }
i686-w64-mingw32-gcc -std=c11 -O2 -Wall -Wextra -Werror -msse2 -mfpmath=sse bench/plancher.c \
  -o "$travail/plancher.exe"

export WINEPREFIX=${KORVANE_WINEPREFIX:-$racine/build-windows/wine} WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# Wine paths of Linux files: the Z: drive.
chemin_wine() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
mediane() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
duree() { # COMMAND...: wall seconds
  local debut fin
  debut=$(date +%s%N)
  "$@" >/dev/null
  fin=$(date +%s%N)
  awk -v d="$debut" -v f="$fin" 'BEGIN { printf "%.3f", (f - d) / 1e9 }'
}

wineserver -p 60 >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
printf '%-10s %10s %10s %7s\n' lines dll_s floor_s ratio
for n in "${tailles[@]}"; do
  entree="$racine/$travail/entree-$n.rpss"
  [ -f "$entree" ] || { echo "lance-windows.sh: $entree is missing (run bench/lance.sh $n)" >&2; exit 1; }
  sortie="$racine/$travail/sortie-windows-$n"
  mkdir -p "$sortie"
  ini="$sortie/korvane.ini"
  {
    echo "[KORVANE]"
    echo "FicRPSSorig=entree-$n.rpss"
    echo "FicRAPSSent=$(chemin_wine "$entree")"
    for cle in FicRAPSSsor:rapss FicDiff:differences FicLog:korvane FicErrBloq:erreurs_bloquantes \
      FicErrNonBloq:erreurs_non_bloquantes FicNumSejNumSeq:num_sejours; do
      echo "${cle%%:*}=$(chemin_wine "$sortie/${cle#*:}.txt")"
    done
    echo "RepTab=$(chemin_wine "$racine/$travail/tables")"
  } >"$ini"
  dll=() plancher=()
  for ((r = 1; r <= repetitions; r++)); do
    dll+=("$(duree wine "$hote" "$(chemin_wine "$ini")" 01012006 01012009)")
    plancher+=("$(duree wine "$travail/plancher.exe" "$(chemin_wine "$entree")" \
      "$(chemin_wine "$sortie/plancher.txt")")")
  done
  if ! cmp -s "$sortie/rapss.txt" "$travail/sortie-$n/rapss.txt"; then
    echo "lance-windows.sh: the RAPSS file of the DLL differs from the Linux run's" >&2
    exit 1
  fi
  m=$(printf '%s\n' "${dll[@]}" | mediane)
  p=$(printf '%s\n' "${plancher[@]}" | mediane)
  printf '%-10d %10.3f %10.3f %7.2f\n' "$n" "$m" "$p" "$(awk -v m="$m" -v p="$p" 'BEGIN { print m / p }')"
done

#!/usr/bin/env bash
# Long runs: the batch on generated inputs of increasing size over tables of a
# realistic size, with the wall time of each run (a monotonic clock read
# around it) and its peak resident memory as /usr/bin/time -v measures it.
# Each size is run REPETITIONS times (default 3) by three programs, one after
# the other within each repetition, so that a drift of the machine touches
# them alike:
#   hote          bench/hote.c, a host that calls genere_rapss once and does
#                 nothing else: the figures of the library in its host;
#   plancher      bench/plancher.c, the I/O floor: the input read line by line
#                 as the batch reads it, every line written with CR LF to a
#                 file flushed after each line, and nothing else;
#   genere_rapss  the command (build-bench/projet/bin/genere_rapss), which
#                 after the run also reads the log back to print the report.
# The medians are printed with the time per line read, the floor's median and
# the ratio of each program's median to it.
# A benchmark, not a test: nothing is judged here, and ctest does not run it.
#
#   bench/lance.sh [TAILLE...]        default: 10000 100000 1000000
#   REPETITIONS=5 bench/lance.sh 10000 1000000 2000000
#
# Everything it makes goes to build-bench/: the table sources and tables, the
# inputs (entree-N.rpss, kept for the next call), the outputs of the last run
# of each size and the table of figures (resultats.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$PWD
repetitions=${REPETITIONS:-3}
tailles=("$@")
[ "${#tailles[@]}" -gt 0 ] || tailles=(10000 100000 1000000)
for n in "${tailles[@]}"; do
  case "$n" in '' | *[!0-9]*) echo "usage: bench/lance.sh [TAILLE...]" >&2; exit 64 ;; esac
done
[ -x /usr/bin/time ] || { echo "lance.sh: /usr/bin/time is needed (Debian package time)" >&2; exit 1; }

travail=build-bench
mkdir -p "$travail"

# The library and its two commands as the release packages build them (type
# Release), in a build folder of the bench's own; the host and the floor
# beside them.
projet="$travail/projet"
source outils/generateur.sh
# shellcheck disable=SC2046 # the generator option is one word or none
cmake -S . -B "$projet" $(generateur "$projet") -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF \
  >/dev/null
cmake --build "$projet" --target korvane genere_rapss korvane-tables >/dev/null
cc -std=c11 -O2 -Wall -Wextra -Werror -Iinclude -I"$projet/include" bench/hote.c -L"$projet/lib" -lkorvane \
  -Wl,-rpath,"$racine/$projet/lib" -o "$travail/hote"
cc -std=c11 -O2 -Wall -Wextra -Werror bench/plancher.c -o "$travail/plancher"

# Tables of a realistic size, made up.
python3 bench/genere_tables.py "$travail/tables"
"$projet"/bin/korvane-tables build -d "$travail/tables" "$travail"/tables/*.txt

mediane() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

resultats="$travail/resultats.txt"
{
  echo "# $(date -u +%Y-%m-%d) $(nproc) processors, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
  printf '%-13s %10s %12s %10s %10s %7s %14s %12s\n' program lines input_bytes wall_s floor_s ratio \
    peak_rss_kib us_per_line
} | tee "$resultats"

programmes=(hote plancher genere_rapss)
for n in "${tailles[@]}"; do
  entree="$racine/$travail/entree-$n.rpss"
  if [ ! -f "$entree" ]; then
    python3 bench/genere_entree.py -n "$n" -o "$entree.tmp" --genere-rapss "$projet"/bin/genere_rapss \
      --tables "$travail/tables"
    mv "$entree.tmp" "$entree"
  fi
  sortie="$racine/$travail/sortie-$n"
  mkdir -p "$sortie"
  ini="$sortie/korvane.ini"
  cat >"$ini" <<FIN_INI
[KORVANE]
FicRPSSorig=entree-$n.rpss
FicRAPSSent=$entree
FicRAPSSsor=$sortie/rapss.txt
FicDiff=$sortie/differences.txt
FicLog=$sortie/korvane.log
RepTab=$racine/$travail/tables
FicErrBloq=$sortie/erreurs_bloquantes.txt
FicErrNonBloq=$sortie/erreurs_non_bloquantes.txt
FicNumSejNumSeq=$sortie/num_sejours.txt
FIN_INI
  declare -A murs=() pics=()
  for ((r = 1; r <= repetitions; r++)); do
    for programme in "${programmes[@]}"; do
      case "$programme" in
        hote) commande=("$travail/hote" "$ini" 01012006 01012009) ;;
        plancher) commande=("$travail/plancher" "$entree" "$sortie/plancher.txt") ;;
        *) commande=("$projet"/bin/genere_rapss "$ini" 01012006 01012009) ;;
      esac
      mesure="$sortie/time-$programme-$r.txt"
      code=0
      debut=$(date +%s%N)
      /usr/bin/time -v -o "$mesure" "${commande[@]}" >/dev/null || code=$?
      fin=$(date +%s%N)
      if [ "$code" -ne 0 ]; then
        echo "lance.sh: $programme on $n lines returned $code" >&2
        exit 1
      fi
      murs[$programme]+="$(awk -v d="$debut" -v f="$fin" 'BEGIN { printf "%.3f", (f - d) / 1e9 }') "
      pics[$programme]+="$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$mesure") "
    done
  done
  # The run read every line and wrote a RAPSS line for each one it did not ignore.
  lus=$(iconv -f cp1252 -t utf-8 "$sortie/korvane.log" |
    sed -n 's/^ *\([0-9]*\) enregistrements lus dans.*/\1/p')
  ignores=$(iconv -f cp1252 -t utf-8 "$sortie/korvane.log" |
    sed -n 's/^ *\([0-9]*\) enregistrements ignorés.*/\1/p')
  lignes_rapss=$(wc -l <"$sortie/rapss.txt")
  if [ "$lus" != "$n" ] || [ "$lignes_rapss" -ne $((n - ${ignores:-0})) ]; then
    echo "lance.sh: $n lines: $lus read, $lignes_rapss RAPSS lines, ${ignores:-0} ignored" >&2
    exit 1
  fi
  # shellcheck disable=SC2086 # the lists are words
  plancher=$(printf '%s\n' ${murs[plancher]} | mediane)
  for programme in "${programmes[@]}"; do
    # shellcheck disable=SC2086
    mur=$(printf '%s\n' ${murs[$programme]} | mediane)
    # shellcheck disable=SC2086
    pic=$(printf '%s\n' ${pics[$programme]} | mediane)
    printf '%-13s %10d %12d %10.3f %10.3f %7.2f %14d %12.2f\n' "$programme" "$n" \
      "$(stat -c %s "$entree")" "$mur" "$plancher" \
      "$(awk -v m="$mur" -v p="$plancher" 'BEGIN { print (p > 0 ? m / p : 0) }')" "$pic" \
      "$(awk -v m="$mur" -v n="$n" 'BEGIN { print m * 1e6 / n }')" | tee -a "$resultats"
  done
  unset murs pics
done

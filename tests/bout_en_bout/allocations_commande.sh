#!/usr/bin/env bash
# Each allocation of genere_rapss fails in turn, one per run, over the
# example with a detail file, the HTML page and the JSON summary: no run may
# die of it (an uncaught exception aborts). The run gives 0 when the failure
# was caught somewhere that could do without the block, 9 when it stopped
# the batch (the library's own code, the page and the summary included), or
# 71 with « mémoire insuffisante » when it hit the command itself. The last
# run, where no allocation fails any more, gives 0 and the same files as a
# run without failure (the summary among them; the page, whose time stamp
# may differ, beside them).
#
# Every allocation of the run itself is failed in turn with --force, which
# leaves out the command's look before the run; that look (the table check
# alone reads each record of each table into its own block) is then failed
# at one allocation in PAS_EXAMEN, from the first, so that the whole stays
# within seconds: it ends with 71 or goes on to the run.
#
# Usage: allocations_commande.sh GENERE_RAPSS KORVANE_TABLES BIBLIOTHEQUE_NEW RACINE
set -uo pipefail
commande=$1 tables=$2 new=$3 racine=$4
travail=$(mktemp -d "${TMPDIR:-/tmp}/korvane-allocations.XXXXXX")
trap 'rm -rf "$travail"' EXIT
cd "$travail" || exit 1
mkdir -p exemple/tables
cp "$racine"/exemple/korvane.ini "$racine"/exemple/entree.rpss exemple/
"$tables" build -d exemple/tables "$racine"/exemple/tables/*.txt >/dev/null || exit 1
printf 'FicDetail=exemple/sortie/detail.csv\r\n' >>exemple/korvane.ini
ln -s exemple/sortie sortie
PAS_EXAMEN=97
lance() { # RANG [OPTION]: the exit code of one run whose RANG-th allocation fails
  rm -rf exemple/sortie temoin page.html && mkdir exemple/sortie
  KORVANE_ECHEC_NEW=$1 KORVANE_ECHEC_TEMOIN=temoin LD_PRELOAD=$new \
    timeout 60 "$commande" ${2:-} --html page.html --resume exemple/sortie/resume.json \
    exemple/korvane.ini 01122006 01012008 >console.txt 2>erreurs.txt
}
lance 0
[[ $? == 0 ]] || { echo "the run without failure ends with $?"; cat erreurs.txt; exit 1; }
cp -r exemple/sortie reference
echecs=0 rang=0 runs=0
for option in --force ""; do
  rang=0 pas=1
  [[ -z $option ]] && pas=$PAS_EXAMEN
  while :; do
    rang=$((rang + pas)) runs=$((runs + 1))
    lance "$rang" "$option"
    code=$?
    if [[ ! -e temoin ]]; then
      # No allocation failed: the end of the count.
      [[ $code == 0 ]] && diff -r reference exemple/sortie >/dev/null ||
        { echo "rank $rang $option: without failure, code $code or other files"; echecs=$((echecs + 1)); }
      break
    fi
    case $code in
      0 | 9) ;;
      71) grep -q 'mémoire insuffisante' erreurs.txt ||
        { echo "rank $rang: 71 without its message"; echecs=$((echecs + 1)); } ;;
      *)
        echo "rank $rang $option: exit code $code"
        sed -n '1,5p' erreurs.txt
        echecs=$((echecs + 1))
        ;;
    esac
    ((echecs < 10)) || break
  done
done
echo "$runs runs, $echecs failed"
printf 'allocations: %d passed, %d failed\n' "$((runs - echecs))" "$echecs"
((echecs == 0))

#!/usr/bin/env bash
# The Windows build, checked and run under Wine:
#
#   1. builds the 32-bit DLL, the command, the test host and the unit tests in
#      build-windows/ (C calling convention), and the DLL, the command and the
#      host again in build-windows-stdcall/ (KORVANE_STDCALL=ON);
#   2. checks with objdump that each DLL exports the single name genere_rapss
#      and that the DLL and the programs import system DLLs only;
#   3. runs the example installation and every end-to-end case of
#      tests/bout_en_bout/cas/ through the test host (and the command), in
#      both conventions, and compares every output file, byte for byte, with
#      the Linux build's and with the expected files;
#   4. gives both builds INI files whose run files cannot be opened, or name
#      another file of the run, and compares the result codes (7, 1 to 6, 8,
#      12) and the files left behind;
#   5. runs the unit tests under Wine, but for those listed in
#      tests/windows/exclusions-wine.txt.
#
# Usage: tests/windows/lance.sh   (from anywhere; exits non-zero on any
# failure). The Linux reference build is taken from $KORVANE_BUILD_LINUX
# (default build/), and its two commands are built there when missing.
# Run tests/windows/installe.sh first on a new machine; it is called here too
# and does nothing when everything is installed.
set -uo pipefail

racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$racine"
jobs=$(nproc 2>/dev/null || echo 2)
linux=$racine/${KORVANE_BUILD_LINUX:-build}
win=$racine/build-windows
win_std=$racine/build-windows-stdcall
wine_sh=$racine/tests/windows/wine.sh
export WINEPREFIX=${KORVANE_WINEPREFIX:-$win/wine} WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# Period of the example installation (the one its README command uses).
EXEMPLE_DEBUT=01122006
EXEMPLE_FIN=01012008

journal=$win/journal
travail=$(mktemp -d "${TMPDIR:-/tmp}/korvane-windows.XXXXXX")
reussis=0
echecs=0
liste_echecs=()

fin() {
  # The Wine server of our prefix only: it would linger a few seconds.
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$travail"
}
trap fin EXIT

section() {
  printf '\n== %s\n' "$1"
}

trace_de() { # NOM: the journal file of a check
  printf '%s/%s.log' "$journal" "$(printf '%s' "$1" | tr -c 'A-Za-z0-9_.-' '_')"
}

# verifie NOM COMMANDE...: runs one check, its output kept in the journal and
# shown when it fails.
verifie() {
  local nom=$1
  shift
  local trace
  trace=$(trace_de "$nom")
  if "$@" >"$trace" 2>&1; then
    reussis=$((reussis + 1))
    printf '  ok     %s\n' "$nom"
    return 0
  else
    echecs=$((echecs + 1))
    liste_echecs+=("$nom")
    printf '  ÉCHEC  %s\n' "$nom"
    sed -n '1,60p' "$trace" | sed 's/^/         | /'
    return 1
  fi
}

# Aborts the script: nothing else can be checked.
arret() {
  printf 'lance.sh : %s\n' "$1" >&2
  printf '\nwindows: %d passed, %d failed\n' "$reussis" "$((echecs + 1))"
  exit 1
}

# memes_fichiers REF OBTENU: the two directories hold the same file names
# with the same bytes.
memes_fichiers() {
  local ref=$1 obtenu=$2 f
  diff <(cd "$ref" && find . -type f | sort) <(cd "$obtenu" && find . -type f | sort) ||
    { echo "the two directories do not hold the same files ($ref, $obtenu)"; return 1; }
  while IFS= read -r f; do
    cmp "$ref/$f" "$obtenu/$f" || return 1
  done < <(cd "$ref" && find . -type f | sort)
}

# ------------------------------------------------------------------------
section "Installation"
mkdir -p "$journal"
bash "$racine/tests/windows/installe.sh" "$WINEPREFIX" || arret "installation impossible"

# ------------------------------------------------------------------------
section "Construction"
debut=$SECONDS
# The checks below read the build trees through ninja: Ninja is needed here.
command -v ninja >/dev/null || arret "ninja manquant (paquet ninja-build)"
source "$racine/outils/generateur.sh"

if [[ ! -x $linux/bin/genere_rapss || ! -x $linux/bin/korvane-tables ]]; then
  if [[ ! -f $linux/CMakeCache.txt ]]; then
    cmake -S . -B "$linux" $(generateur "$linux") >"$journal/configure-linux.log" 2>&1 ||
      arret "configuration Linux impossible (voir $journal/configure-linux.log)"
  fi
  cmake --build "$linux" -j "$jobs" --target genere_rapss korvane-tables >"$journal/build-linux.log" 2>&1 ||
    arret "construction Linux impossible (voir $journal/build-linux.log)"
fi

configure_windows() { # DOSSIER OPTIONS...
  local dossier=$1
  shift
  # shellcheck disable=SC2046 # the generator option is one word or none
  cmake -S . -B "$dossier" $(generateur "$dossier") -DKORVANE_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/toolchain-mingw-i686.cmake" "$@"
}

# Programs of the unit tests: every test executable of the tree, but those
# that are excluded whole.
exclusions=$racine/tests/windows/exclusions-wine.txt
exclu_entier() { # PROGRAMME
  awk -v p="$1" '$1 == p && $2 == "-" { trouve = 1 } END { exit !trouve }' "$exclusions"
}

verifie "configuration build-windows (cdecl)" configure_windows "$win" -DKORVANE_TESTS=ON -DKORVANE_STDCALL=OFF
verifie "configuration build-windows-stdcall" configure_windows "$win_std" -DKORVANE_TESTS=OFF -DKORVANE_STDCALL=ON
((echecs == 0)) || arret "configuration impossible"

verifie "construction build-windows" cmake --build "$win" -j "$jobs" --target korvane genere_rapss \
  korvane-tables hote hote_lie
verifie "construction build-windows-stdcall" cmake --build "$win_std" -j "$jobs" --target korvane \
  genere_rapss hote hote_lie
((echecs == 0)) || arret "construction impossible"

programmes_tests=()
while IFS= read -r cible; do
  nom=$(basename "$cible" .exe)
  case $nom in
    genere_rapss | korvane-tables | hote | hote_lie) continue ;;
  esac
  exclu_entier "$nom" || programmes_tests+=("$nom")
done < <(ninja -C "$win" -t targets all | sed -n 's#^\(bin/[^:]*\.exe\): .*#\1#p' | sort -u)

# The test programs all at once, going on after a failure; then each one
# counts on its own, and only those built are run.
cmake --build "$win" -j "$jobs" --target "${programmes_tests[@]}" -- -k 0 >"$journal/build-tests.log" 2>&1
programme_construit() { # PROGRAMME
  if ninja -C "$win" -n "bin/$1.exe" | grep -q '^ninja: no work to do'; then return 0; fi
  grep -A12 -E "^FAILED: (.*CMakeFiles/$1\.dir/|bin/$1\.exe)" "$journal/build-tests.log" | sed -n '1,50p'
  echo "(a program that cannot be built for Windows goes into tests/windows/exclusions-wine.txt)"
  return 1
}
construits=()
for programme in "${programmes_tests[@]}"; do
  verifie "construction $programme" programme_construit "$programme" && construits+=("$programme")
done
programmes_tests=("${construits[@]}")
printf '  (%d s)\n' $((SECONDS - debut))

# ------------------------------------------------------------------------
section "Exports, imports et calcul flottant (objdump)"
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)

# DLLs that every Windows system has: nothing else may be imported.
DLL_SYSTEME='^(kernel32|msvcrt|ntdll|user32|advapi32|shell32|ole32|oleaut32|ws2_32|bcrypt|rpcrt4)\.dll$'

exports() { # DLL: its exported names, one a line
  "$objdump" -p "$1" | awk '/^\[Ordinal\/Name Pointer\] Table/ { t = 1; next }
    t && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next } t && NF == 0 { t = 0 }'
}
imports() { # MODULE: its imported DLLs, one a line
  "$objdump" -p "$1" | awk '/DLL Name:/ { print $3 }'
}

export_unique() { # DLL
  local noms
  noms=$(exports "$1")
  echo "exports: ${noms:-(none)}"
  [[ $noms == genere_rapss ]]
}
imports_systeme() { # MODULE [DLL_PERMISE...]: system DLLs only, plus those named
  local module=$1 dll ok=0
  shift
  for dll in $(imports "$module"); do
    local permise=0 autre
    for autre in "$@"; do [[ ${dll,,} == "${autre,,}" ]] && permise=1; done
    if ((permise)) || [[ ${dll,,} =~ $DLL_SYSTEME ]]; then
      echo "import: $dll"
    else
      echo "import not allowed: $dll"
      ok=1
    fi
  done
  return $ok
}
decoration_absente() { # DLL: no decorated stdcall name exported
  ! exports "$1" | grep -q '@'
}
importe_genere_rapss() { # PROGRAMME: imports genere_rapss from korvane.dll by name
  "$objdump" -p "$1" | awk '/DLL Name:/ { d = $3 } d == "korvane.dll" && $NF == "genere_rapss" { t = 1 }
    END { exit !t }'
}

# The library computes in SSE2 doubles: every compile command of the DLL
# asks for it without contraction, and its code holds no x87 arithmetic
# (whose extended precision would move tariff-zone products across their
# thresholds).
options_flottantes() { # ARBRE
  local commandes manque=0 option
  commandes=$(ninja -C "$1" -t commands bin/korvane.dll | grep -E ' -c ')
  echo "$(printf '%s\n' "$commandes" | wc -l) compile commands"
  for option in -msse2 -mfpmath=sse -ffp-contract=off; do
    if printf '%s\n' "$commandes" | grep -v -q -e " $option"; then
      echo "a compile command lacks $option"
      manque=1
    fi
  done
  return $manque
}
sans_x87() { # ARBRE
  local x87
  x87=$("$objdump" -d --no-show-raw-insn "$1"/lib/libkorvane_{plateforme,rpss,groupage,rapss,lot}.a \
    "$1"/src/lot/CMakeFiles/korvane.dir/*.obj |
    grep -E '^ +[0-9a-f]+:[[:space:]]+f(add|sub|mul|div|iadd|isub|imul|idiv|com|ucom|icom)[a-z]*[[:space:]]' || true)
  [[ -z $x87 ]] || { printf '%s\n' "$x87" | sed -n '1,20p'; return 1; }
}

for variante in cdecl stdcall; do
  arbre=$win
  [[ $variante == stdcall ]] && arbre=$win_std
  verifie "$variante : SSE2 sans contraction dans chaque compilation" options_flottantes "$arbre"
  verifie "$variante : aucune arithmétique x87 dans la bibliothèque" sans_x87 "$arbre"
  verifie "$variante : korvane.dll exporte seulement genere_rapss" export_unique "$arbre/bin/korvane.dll"
  verifie "$variante : korvane.dll sans nom décoré exporté" decoration_absente "$arbre/bin/korvane.dll"
  verifie "$variante : korvane.dll n'importe que des DLL système" imports_systeme "$arbre/bin/korvane.dll"
  verifie "$variante : genere_rapss.exe n'importe que le système" \
    imports_systeme "$arbre/bin/genere_rapss.exe"
  verifie "$variante : hote_lie.exe n'importe que korvane.dll et le système" \
    imports_systeme "$arbre/bin/hote_lie.exe" korvane.dll
  verifie "$variante : hote_lie.exe importe genere_rapss par son nom" \
    importe_genere_rapss "$arbre/bin/hote_lie.exe"
  verifie "$variante : hote.exe n'importe que le système" imports_systeme "$arbre/bin/hote.exe"
done
verifie "korvane-tables.exe n'importe que le système" imports_systeme "$win/bin/korvane-tables.exe"

# ------------------------------------------------------------------------
section "Exemple sous Wine"
debut=$SECONDS

# execute_linux DOSSIER RC_FICHIER INI DEBUT FIN / execute_windows DOSSIER
# RC_FICHIER PROGRAMME [OPTIONS] INI DEBUT FIN: one batch from DOSSIER, its
# console in DOSSIER/console.txt, its exit code in RC_FICHIER.
execute_linux() {
  local dossier=$1 rc_fichier=$2 rc=0
  shift 2
  (cd "$dossier" && "$linux/bin/genere_rapss" "$@") >"$dossier/console.txt" 2>&1 || rc=$?
  echo "$rc" >"$rc_fichier"
}
execute_windows() {
  local dossier=$1 rc_fichier=$2 rc=0
  shift 2
  (cd "$dossier" && "$wine_sh" "$@") >"$dossier/console.txt" 2>&1 || rc=$?
  echo "$rc" >"$rc_fichier"
}

# compare_run NOM_REF DOSSIER_REF DOSSIER: same exit code and same output files.
compare_run() {
  local ref=$1 obtenu=$2
  local rc_ref rc
  rc_ref=$(cat "$ref.rc") rc=$(cat "$obtenu.rc")
  echo "exit code: Linux $rc_ref, Windows $rc"
  [[ $rc == "$rc_ref" ]] || { sed -n '1,30p' "$obtenu/console.txt"; return 1; }
  memes_fichiers "$ref/sortie" "$obtenu/sortie"
}

tables_exemple=$travail/tables-exemple
mkdir -p "$tables_exemple"
"$linux/bin/korvane-tables" build -d "$tables_exemple" exemple/tables/*.txt >"$journal/tables-exemple.log" 2>&1 ||
  arret "tables de l'exemple impossibles à construire (voir $journal/tables-exemple.log)"

prepare_exemple() { # DOSSIER: the example laid out as under the project root
  mkdir -p "$1/exemple/tables" "$1/exemple/sortie"
  cp exemple/korvane.ini exemple/entree.rpss "$1/exemple/"
  cp "$tables_exemple"/*.tab "$1/exemple/tables/"
  ln -s exemple/sortie "$1/sortie"
}

# The Windows table builder gives the same bytes as the Linux one.
tables_windows() {
  local d=$travail/tables-exemple-windows s f
  mkdir -p "$d"
  local sources=()
  for s in exemple/tables/*.txt; do sources+=("$s"); done
  "$wine_sh" "$win/bin/korvane-tables.exe" build -d "$(winepath -w "$d" 2>/dev/null)" "${sources[@]}" || return 1
  for f in "$tables_exemple"/*.tab; do cmp "$f" "$d/$(basename "$f")" || return 1; done
  echo "$(ls "$d" | wc -l) tables identical"
}
verifie "korvane-tables.exe construit les mêmes tables que sous Linux" tables_windows

ref=$travail/exemple-linux
prepare_exemple "$ref"
execute_linux "$ref" "$ref.rc" exemple/korvane.ini $EXEMPLE_DEBUT $EXEMPLE_FIN
verifie "exemple : la référence Linux se termine par 0" test "$(cat "$ref.rc")" = 0

HOSTILE=(--repete 2 --pile-decalee 4 --mode-binaire --locale French_France.1252)
n=0
for variante in cdecl stdcall; do
  arbre=$win
  [[ $variante == stdcall ]] && arbre=$win_std
  for forme in commande hote hote-hostile hote-lie; do
    n=$((n + 1))
    d=$travail/exemple-$n
    prepare_exemple "$d"
    case $forme in
      commande) prog=("$arbre/bin/genere_rapss.exe") ;;
      hote) prog=("$arbre/bin/hote.exe") ;;
      hote-hostile) prog=("$arbre/bin/hote.exe" "${HOSTILE[@]}") ;;
      hote-lie) prog=("$arbre/bin/hote_lie.exe") ;;
    esac
    execute_windows "$d" "$d.rc" "${prog[@]}" exemple/korvane.ini $EXEMPLE_DEBUT $EXEMPLE_FIN
    verifie "exemple, $variante, $forme : identique à Linux" compare_run "$ref" "$d"
  done
done
printf '  (%d s)\n' $((SECONDS - debut))

# ------------------------------------------------------------------------
section "Cas de bout en bout sous Wine"
debut=$SECONDS
cas_dir=$racine/tests/bout_en_bout/cas

prepare_cas() { # CAS DOSSIER
  local cas=$1 dossier=$2 sources=$racine/tests/bout_en_bout/tables
  mkdir -p "$dossier"
  cp -r "$cas"/. "$dossier"/
  rm -rf "$dossier/attendu"
  [[ -d $cas/tables ]] && sources=$cas/tables
  rm -rf "$dossier/tables"
  mkdir -p "$dossier/tables" "$dossier/sortie"
  "$linux/bin/korvane-tables" build -d "$dossier/tables" "$sources"/*.txt >/dev/null
}

# attendus CAS DOSSIER: the expected result and every expected file.
attendus() {
  local cas=$1 obtenu=$2 f nom compares=0
  local rc_attendu rc
  rc_attendu=$(tr -d ' \r\n' <"$cas/attendu/resultat") rc=$(cat "$obtenu.rc")
  echo "exit code: expected $rc_attendu, Windows $rc"
  [[ $rc == "$rc_attendu" ]] || { sed -n '1,30p' "$obtenu/console.txt"; return 1; }
  for f in "$cas"/attendu/*; do
    nom=$(basename "$f")
    [[ $nom == resultat ]] && continue
    cmp "$f" "$obtenu/sortie/$nom" || return 1
    compares=$((compares + 1))
  done
  echo "$compares expected files identical"
  ((compares > 0))
}

if compgen -G "$cas_dir/*/korvane.ini" >/dev/null; then
  for cas in "$cas_dir"/*/; do
    cas=${cas%/}
    nom=$(basename "$cas")
    [[ -f $cas/korvane.ini && -f $cas/periode ]] || continue
    read -r p_debut p_fin <"$cas/periode"
    ref=$travail/cas-$nom-linux
    prepare_cas "$cas" "$ref" || { verifie "cas $nom : tables" false; continue; }
    execute_linux "$ref" "$ref.rc" korvane.ini "$p_debut" "$p_fin"
    for variante in cdecl stdcall; do
      arbre=$win
      [[ $variante == stdcall ]] && arbre=$win_std
      d=$travail/cas-$nom-$variante
      prepare_cas "$cas" "$d"
      execute_windows "$d" "$d.rc" "$arbre/bin/hote.exe" korvane.ini "$p_debut" "$p_fin"
      verifie "cas $nom, $variante : fichiers attendus" attendus "$cas" "$d"
      verifie "cas $nom, $variante : identique à Linux" compare_run "$ref" "$d"
    done
  done
else
  echo "  (aucun cas dans tests/bout_en_bout/cas/)"
fi
printf '  (%d s)\n' $((SECONDS - debut))

# ------------------------------------------------------------------------
section "Fichiers impossibles à ouvrir"
debut=$SECONDS

tables_cas=$travail/tables-cas
mkdir -p "$tables_cas"
"$linux/bin/korvane-tables" build -d "$tables_cas" "$racine"/tests/bout_en_bout/tables/*.txt \
  >"$journal/tables-cas.log" 2>&1 || arret "tables communes impossibles à construire"

# ini_ouverture DOSSIER CLE VALEUR: a complete INI file in which CLE takes
# VALEUR (a file that cannot be opened); CLE "-" leaves out the section.
ini_ouverture() {
  local dossier=$1 cle=$2 valeur=$3
  mkdir -p "$dossier/sortie" "$dossier/tables"
  cp "$tables_cas"/*.tab "$dossier/tables/"
  cp exemple/entree.rpss "$dossier/entree.rpss"
  {
    if [[ $cle == - ]]; then
      printf '[AUTRE]\r\n'
    else
      printf '[KORVANE]\r\n'
    fi
    local k v
    for k in FicRPSSorig FicRAPSSent FicRAPSSsor FicDiff FicLog RepTab FicErrBloq FicErrNonBloq \
      FicNumSejNumSeq; do
      case $k in
        FicRPSSorig) v=origine.rpss ;;
        FicRAPSSent) v=entree.rpss ;;
        RepTab) v=tables ;;
        FicRAPSSsor) v=sortie/rapss.txt ;;
        FicDiff) v=sortie/differences.txt ;;
        FicLog) v=sortie/korvane.log ;;
        FicErrBloq) v=sortie/erreurs_bloquantes.txt ;;
        FicErrNonBloq) v=sortie/erreurs_non_bloquantes.txt ;;
        FicNumSejNumSeq) v=sortie/num_sejours.txt ;;
      esac
      [[ $k == "$cle" ]] && v=$valeur
      printf '%s=%s\r\n' "$k" "$v"
    done
    # An optional output, set only to be refused.
    case $cle in
      FicDetail | FicRapportHTML | FicResume) printf '%s=%s\r\n' "$cle" "$valeur" ;;
    esac
  } >"$dossier/korvane.ini"
}

# sans_repertoire DOSSIER CHEMIN: the log of DOSSIER with CHEMIN, the current
# directory of its run, written <REP>: the reason of a failed opening names
# it after a relative path, and the two runs have their own.
sans_repertoire() {
  [[ -f $1/sortie/korvane.log ]] || return 0
  REP="$2" perl -pi -e 's/\Q$ENV{REP}\E/<REP>/g' "$1/sortie/korvane.log"
}

# ouverture NOM CODE INI CLE VALEUR: both builds give CODE and leave the same
# files behind, the log's reason lines included. The Linux command runs with
# --force, as a host runs: without, it would refuse before the run.
ouverture() {
  local nom=$1 code=$2 ini=$3 cle=$4 valeur=$5
  local l=$travail/ouverture-$nom-linux w=$travail/ouverture-$nom-windows
  ini_ouverture "$l" "$cle" "$valeur"
  ini_ouverture "$w" "$cle" "$valeur"
  execute_linux "$l" "$l.rc" --force "$ini" 01012000 01012030
  execute_windows "$w" "$w.rc" "$win/bin/hote.exe" "$ini" 01012000 01012030
  sans_repertoire "$l" "$(cd "$l" && pwd -P)"
  sans_repertoire "$w" "$(winepath -w "$w" 2>/dev/null)"
  verifie "ouverture $nom : code $code sous Linux" test "$(cat "$l.rc")" = "$code"
  verifie "ouverture $nom : code $code sous Wine, fichiers identiques" compare_run "$l" "$w"
}

ouverture ini-absent 7 absent.ini - -
ouverture sans-section 1 korvane.ini - -
ouverture FicLog 1 korvane.ini FicLog absent/korvane.log
ouverture FicRAPSSent 2 korvane.ini FicRAPSSent absent.rpss
ouverture FicRAPSSent-repertoire 2 korvane.ini FicRAPSSent tables
ouverture FicRAPSSsor 3 korvane.ini FicRAPSSsor absent/rapss.txt
ouverture FicDiff 4 korvane.ini FicDiff absent/differences.txt
ouverture FicDiff-vide 4 korvane.ini FicDiff ""
ouverture FicErrBloq 5 korvane.ini FicErrBloq absent/erreurs_bloquantes.txt
ouverture FicErrNonBloq 6 korvane.ini FicErrNonBloq absent/erreurs_non_bloquantes.txt
ouverture FicNumSejNumSeq 8 korvane.ini FicNumSejNumSeq absent/num_sejours.txt
# Outputs that name another file of the run are refused before anything is
# truncated.
ouverture FicDiff-ini 4 korvane.ini FicDiff korvane.ini
ouverture FicDiff-table 4 korvane.ini FicDiff tables/hadghpec.tab
ouverture FicErrNonBloq-FicErrBloq 6 korvane.ini FicErrNonBloq sortie/erreurs_bloquantes.txt
ouverture FicRAPSSsor-FicLog 3 korvane.ini FicRAPSSsor sortie/korvane.log

# The command refuses before the run what would fail, with the reason that
# the Windows system gives: nothing is created.
refus_windows() { # NOM CLE VALEUR RAISON
  local d=$travail/refus-$1 rc=0
  ini_ouverture "$d" "$2" "$3"
  (cd "$d" && "$wine_sh" "$win/bin/genere_rapss.exe" korvane.ini 01012000 01012030) \
    >"$d/console.txt" 2>"$d/erreurs.txt" || rc=$?
  cat "$d/erreurs.txt"
  echo "exit code $rc, expected 73"
  [[ $rc == 73 ]] && [[ -z $(ls -A "$d/sortie") ]] && grep -q -F "$4" "$d/erreurs.txt"
}
verifie "genere_rapss.exe refuse un répertoire absent" \
  refus_windows repertoire FicDiff absent/differences.txt "le répertoire « absent » n'existe pas (chemin relatif, pris depuis le répertoire courant Z:"
verifie "genere_rapss.exe refuse un répertoire à la place d'un fichier" \
  refus_windows dossier FicErrBloq tables "c'est un répertoire, pas un fichier"
verifie "genere_rapss.exe refuse la sortie qui écraserait une table" \
  refus_windows table FicDiff tables/hadghpec.tab "écraserait la table hadghpec.tab"

# The summary, written whole, under the same rules (the page's code differs
# between the library, 11, and the command, 73: the unit tests under Wine
# check it).
ouverture FicResume 12 korvane.ini FicResume absent/resume.json
ouverture FicResume-entree 12 korvane.ini FicResume entree.rpss
ouverture FicResume-table 12 korvane.ini FicResume tables/HADGHPEC.TAB
printf '  (%d s)\n' $((SECONDS - debut))

# ------------------------------------------------------------------------
section "Chemins accentués sous Wine"
debut=$SECONDS
# Both commands in a folder named with an accent, given on the command line
# (the ANSI code page of the arguments) and in the INI file (Windows-1252):
# every path opens, and the page names the folder once decoded.
accents="$travail/Données HAD 2026"
mkdir -p "$accents/tables" "$accents/sortie" "$accents/sources"
cp exemple/tables/*.txt "$accents/sources/"
cp exemple/entree.rpss "$accents/"
accents_w=$(winepath -w "$accents" 2>/dev/null)

accents_build() {
  local sources=() s f
  for s in "$accents"/sources/*.txt; do sources+=("$accents_w\\sources\\$(basename "$s")"); done
  "$wine_sh" "$win/bin/korvane-tables.exe" build -d "$accents_w\\tables" "${sources[@]}" || return 1
  for f in "$tables_exemple"/*.tab; do cmp "$f" "$accents/tables/$(basename "$f")" || return 1; done
}
accents_verifie() {
  "$wine_sh" "$win/bin/korvane-tables.exe" verifie "$accents_w\\tables"
}
accents_dump() {
  "$wine_sh" "$win/bin/korvane-tables.exe" dump "$accents_w\\tables\\hadghpec.tab" | tr -d '\r' >"$travail/dump-windows.txt" || return 1
  # The first line names the table read; the rest is the same.
  "$linux/bin/korvane-tables" dump "$tables_exemple/hadghpec.tab" | tail -n +2 |
    diff - <(tail -n +2 "$travail/dump-windows.txt") || return 1
  grep -q 'Données HAD 2026' "$travail/dump-windows.txt"
}
accents_lot() {
  # The settings in Windows-1252, one of them naming the folder in full.
  printf '[KORVANE]\r\nFicRPSSorig=entree.rpss\r\nFicRAPSSent=entree.rpss\r\nFicRAPSSsor=sortie\\rapss.txt\r\nFicDiff=sortie\\différences.txt\r\nFicLog=sortie\\korvane.log\r\nRepTab=%s\\tables\r\nFicErrBloq=sortie\\erreurs_bloquantes.txt\r\nFicErrNonBloq=sortie\\erreurs_non_bloquantes.txt\r\nFicNumSejNumSeq=sortie\\num_sejours.txt\r\n' \
    "$accents_w" | iconv -f UTF-8 -t CP1252 >"$accents/korvane.ini" || return 1
  (cd "$accents" && "$wine_sh" "$win/bin/genere_rapss.exe" --html rapport.html korvane.ini \
    $EXEMPLE_DEBUT $EXEMPLE_FIN) >"$travail/accents-console.txt" 2>&1 || { cat "$travail/accents-console.txt"; return 1; }
  cmp "$travail/exemple-linux/sortie/rapss.txt" "$accents/sortie/rapss.txt" || return 1
  cmp "$travail/exemple-linux/sortie/differences.txt" "$accents/sortie/différences.txt" || return 1
  grep -q 'Données HAD 2026' "$accents/rapport.html" || { echo "the page does not name the folder"; return 1; }
  grep -q 'différences.txt' "$accents/rapport.html" || { echo "the page does not name FicDiff"; return 1; }
  ! grep -q 'Ã' "$accents/rapport.html" || { echo "a path decoded twice"; return 1; }
  grep -q 'Données HAD 2026' "$travail/accents-console.txt" || { cat "$travail/accents-console.txt"; return 1; }
}
verifie "korvane-tables.exe build dans « Données HAD 2026 »" accents_build
verifie "korvane-tables.exe verifie « Données HAD 2026\\tables » : 0" accents_verifie
verifie "korvane-tables.exe dump dans « Données HAD 2026 »" accents_dump
verifie "genere_rapss.exe et sa page dans « Données HAD 2026 »" accents_lot
printf '  (%d s)\n' $((SECONDS - debut))

# ------------------------------------------------------------------------
section "Fichier INI enregistré en UTF-8"
debut=$SECONDS

# encodage NOM CODAGE CLE VALEUR CODE AVERTIT: genere_rapss.exe on an INI
# file in which CLE is VALEUR (the folder "Données" holds the input and the
# tables too), written in CODAGE (UTF-8, or CP1252 as it is read); exit code
# CODE, and the warning that the INI file looks like UTF-8 when AVERTIT is 1.
encodage() {
  local nom=$1 codage=$2 cle=$3 valeur=$4 code=$5 avertit=$6 d=$travail/encodage-$1 rc=0 k v
  mkdir -p "$d/sortie" "$d/tables" "$d/Données/tables"
  cp "$tables_cas"/*.tab "$d/tables/"
  cp "$tables_cas"/*.tab "$d/Données/tables/"
  cp exemple/entree.rpss "$d/entree.rpss"
  cp exemple/entree.rpss "$d/Données/entree.rpss"
  for k in FicRPSSorig FicRAPSSent FicRAPSSsor FicDiff FicLog RepTab FicErrBloq FicErrNonBloq \
    FicNumSejNumSeq; do
    case $k in
      FicRPSSorig) v=origine.rpss ;;
      FicRAPSSent) v=entree.rpss ;;
      RepTab) v=tables ;;
      *) v=sortie/$k.txt ;;
    esac
    [[ $k == "$cle" ]] && v=$valeur
    printf '%s=%s\r\n' "$k" "$v"
  done | { printf '[KORVANE]\r\n'; iconv -f UTF-8 -t "$codage"; } >"$d/korvane.ini"
  (cd "$d" && "$wine_sh" "$win/bin/genere_rapss.exe" korvane.ini 01012000 01012030) \
    >"$d/console.txt" 2>"$d/erreurs.txt" || rc=$?
  cat "$d/erreurs.txt"
  echo "exit code $rc, expected $code"
  [[ $rc == "$code" ]] &&
    [[ $(tr -d '\r' <"$d/erreurs.txt" |
      grep -c '^genere_rapss : attention : korvane.ini semble enregistré en UTF-8,$') == "$avertit" ]]
}
verifie "INI en UTF-8, entrée accentuée : code 2 et avertissement" \
  encodage entree UTF-8 FicRAPSSent Données/entree.rpss 2 1
verifie "INI en UTF-8, tables accentuées : tables refusées (65) et avertissement" \
  encodage tables UTF-8 RepTab Données/tables 65 1
verifie "INI en Windows-1252, entrée accentuée : code 0 sans avertissement" \
  encodage cp1252 CP1252 FicRAPSSent Données/entree.rpss 0 0
verifie "INI en ASCII refusé (73) : sans avertissement" \
  encodage ascii UTF-8 FicErrBloq absent/erreurs.txt 73 0
printf '  (%d s)\n' $((SECONDS - debut))

# ------------------------------------------------------------------------
section "Tests unitaires sous Wine"
debut=$SECONDS
export KORVANE_BIN KORVANE_SOURCE
KORVANE_BIN=$(winepath -w "$win/bin" 2>/dev/null)
KORVANE_SOURCE=$(winepath -w "$racine" 2>/dev/null)

# Excluded tests of one program, as a GoogleTest negative filter.
filtre_exclusions() { # PROGRAMME
  awk -v p="$1" '$1 == p && $2 != "-" { m = m (m == "" ? "" : ":") $2 } END { print m }' "$exclusions"
}

# One program, all its tests in one Wine process.
tests_unitaires() { # PROGRAMME
  local programme=$1 filtre args=(--gtest_brief=1)
  filtre=$(filtre_exclusions "$programme")
  [[ -n $filtre ]] && args+=("--gtest_filter=-$filtre")
  local d=$travail/unitaires-$programme
  mkdir -p "$d"
  (cd "$d" && "$wine_sh" "$win/bin/$programme.exe" "${args[@]}")
}

for programme in "${programmes_tests[@]}"; do
  verifie "tests unitaires $programme" tests_unitaires "$programme"
  grep -h -E '^\[  (PASSED|FAILED|SKIPPED) ' "$(trace_de "tests unitaires $programme")" |
    grep -v ' ms)$' | sed 's/^/         /'
done
while read -r programme motif raison; do
  [[ -z $programme || $programme == \#* ]] && continue
  printf '  exclu  %s %s : %s\n' "$programme" "$motif" "$raison"
done <"$exclusions"
printf '  (%d s)\n' $((SECONDS - debut))

# ------------------------------------------------------------------------
printf '\n'
if ((echecs > 0)); then
  printf 'Échecs :\n'
  printf '  %s\n' "${liste_echecs[@]}"
  printf '(détails dans %s)\n' "$journal"
fi
printf 'windows: %d passed, %d failed\n' "$reussis" "$echecs"
((echecs == 0))

#!/usr/bin/env bash
# The release as its users get it, built from the presets and checked:
#
#   1. Linux: the release preset is built (warnings as errors) and installed
#      into a scratch prefix; the installed commands, an outside CMake project
#      using find_package(korvane) and a C program built with pkg-config each
#      run the example installation and write the same files; the same outside
#      project with Korvane as a subproject gets korvane::korvane, no tests and
#      no build type put in its cache;
#   2. the .deb (cpack --preset release): its contents (dpkg-deb -c) and
#      dependencies, and the example run by the command extracted with dpkg -x;
#   3. Windows: the windows-release-stdcall and windows-release presets and
#      the .zip (cpack --preset windows-release): its contents, each DLL's
#      version resource, stripped modules; then under Wine, from the archive,
#      each DLL through the test host, each genere_rapss.exe, and hosts linked
#      against each korvane.lib by MinGW and by lld-link (Microsoft's linker's
#      stand-in), every run writing the same files as on Linux.
#
# Usage: tests/installation/lance.sh (from anywhere; exits non-zero on any
# failure). Needs what tests/windows/installe.sh installs, plus dpkg-dev,
# pkg-config, clang-14 and lld-14; the Wine prefix is the one of
# tests/windows/lance.sh. Work files go to build-installation/.
set -uo pipefail

racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$racine"
jobs=$(nproc 2>/dev/null || echo 2)
travail=$racine/build-installation
journal=$travail/journal
wine_sh=$racine/tests/windows/wine.sh
export WINEPREFIX=${KORVANE_WINEPREFIX:-$racine/build-windows/wine} WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
version=$(sed -n 's/^project(korvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
EXEMPLE=(exemple/korvane.ini 01122006 01012008)

rm -rf "$travail"
mkdir -p "$journal"
reussis=0
echecs=0
liste_echecs=()
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

section() { printf '\n== %s\n' "$1"; }

# verifie NOM COMMANDE...: one check, its output kept in the journal and shown
# when it fails.
verifie() {
  local nom=$1 trace
  shift
  trace=$journal/$(printf '%s' "$nom" | tr -c 'A-Za-z0-9_.-' '_').log
  if "$@" >"$trace" 2>&1; then
    reussis=$((reussis + 1))
    printf '  ok     %s\n' "$nom"
  else
    echecs=$((echecs + 1))
    liste_echecs+=("$nom")
    printf '  ÉCHEC  %s\n' "$nom"
    sed -n '1,40p' "$trace" | sed 's/^/         | /'
    return 1
  fi
}

arret() {
  printf 'installation : %s\n' "$1" >&2
  printf '\ninstallation: %d passed, %d failed\n' "$reussis" "$((echecs + 1))"
  exit 1
}

# exemple DOSSIER: the example installation laid out in DOSSIER, with the
# tables built by the installed korvane-tables.
exemple() {
  mkdir -p "$1/exemple/tables" "$1/exemple/sortie"
  cp exemple/korvane.ini exemple/entree.rpss "$1/exemple/"
  cp "$travail/tables"/*.tab "$1/exemple/tables/"
}

# execute DOSSIER PROGRAMME...: the example run from DOSSIER, exit code 0.
execute() {
  local dossier=$1
  shift
  (cd "$dossier" && "$@" "${EXEMPLE[@]}")
}

# memes_sorties DOSSIER: same output files, byte for byte, as the reference.
memes_sorties() {
  diff -r "$travail/reference/exemple/sortie" "$1/exemple/sortie"
}

# un_run NOM DOSSIER PROGRAMME...: runs the example, then compares.
un_run() {
  local nom=$1 dossier=$2
  shift 2
  exemple "$dossier"
  verifie "$nom : exemple, code 0" execute "$dossier" "$@" &&
    verifie "$nom : mêmes fichiers que la référence" memes_sorties "$dossier"
}

# ------------------------------------------------------------------------
section "Linux : construction Release et installation"
prefixe=$travail/prefixe
verifie "configuration (preset release)" cmake --preset release || arret "configuration impossible"
verifie "construction (preset release)" cmake --build --preset release -j "$jobs" ||
  arret "construction impossible"
verifie "installation dans $prefixe" cmake --install build-release --prefix "$prefixe" ||
  arret "installation impossible"

installe() { # the installed tree holds what it must
  local f
  for f in lib/libkorvane.so.1 include/genere_rapss.h bin/genere_rapss bin/korvane-tables \
    lib/cmake/korvane/korvane-config.cmake lib/cmake/korvane/korvane-config-version.cmake \
    lib/cmake/korvane/korvanetargets.cmake lib/pkgconfig/korvane.pc \
    share/man/man1/genere_rapss.1 share/man/man1/korvane-tables.1 share/doc/korvane/LICENSE; do
    [[ -e $prefixe/$f ]] || { echo "missing: $f"; return 1; }
  done
  # The command holds the batch itself (it observes the run): it needs no
  # libkorvane.
  readelf -d "$prefixe/lib/libkorvane.so.1" | grep -F '[libkorvane.so.1]' &&
    ! readelf -d "$prefixe/bin/genere_rapss" | grep -F 'NEEDED' | grep -qF 'libkorvane'
}
verifie "installation : fichiers, SONAME, commande autonome" installe
verifie "genere_rapss --version donne $version" \
  bash -c "[[ \$('$prefixe/bin/genere_rapss' --version) == 'genere_rapss (Korvane) $version' ]]"

mkdir -p "$travail/tables"
"$prefixe/bin/korvane-tables" build -d "$travail/tables" exemple/tables/*.txt >"$journal/tables.log" 2>&1 ||
  arret "tables de l'exemple impossibles à construire"
exemple "$travail/reference"
verifie "commande installée : exemple, code 0" execute "$travail/reference" "$prefixe/bin/genere_rapss" ||
  arret "pas de référence"

section "Linux : projets qui utilisent Korvane"
consommateur=$racine/tests/installation/consommateur
verifie "find_package(korvane) : configuration et construction" bash -c "
  cmake -S '$consommateur' -B '$travail/find_package' -DCMAKE_PREFIX_PATH='$prefixe' &&
  cmake --build '$travail/find_package'"
un_run "find_package(korvane)" "$travail/run-find_package" "$travail/find_package/hote"

pkg_config() {
  local drapeaux
  drapeaux=$(PKG_CONFIG_PATH=$prefixe/lib/pkgconfig pkg-config --cflags --libs korvane) || return 1
  echo "pkg-config: $drapeaux"
  # shellcheck disable=SC2086 # the flags are words
  cc -std=c11 -Wall -Wextra -Werror bench/hote.c $drapeaux -Wl,-rpath,"$prefixe/lib" \
    -o "$travail/hote_pkg_config"
}
verifie "pkg-config --cflags --libs korvane : construction" pkg_config
un_run "pkg-config" "$travail/run-pkg_config" "$travail/hote_pkg_config"

sous_projet() {
  cmake -S "$consommateur" -B "$travail/sous_projet" -DKORVANE_SOURCES="$racine" &&
    cmake --build "$travail/sous_projet" -j "$jobs" || return 1
  if grep -E '^CMAKE_BUILD_TYPE:[A-Z]+=.+' "$travail/sous_projet/CMakeCache.txt"; then
    echo "a build type was put in the parent's cache"
    return 1
  fi
  if [[ -d $travail/sous_projet/korvane/tests ]]; then
    echo "the tests were configured in a parent project"
    return 1
  fi
}
verifie "add_subdirectory : korvane::korvane, sans tests ni type de construction imposé" sous_projet
un_run "add_subdirectory" "$travail/run-sous_projet" "$travail/sous_projet/hote"

# ------------------------------------------------------------------------
section "Paquet Debian"
verifie "cpack --preset release" cpack --preset release || arret "pas de paquet Debian"
deb=$(ls build-release/korvane_"$version"_*.deb 2>/dev/null | head -1)
contenu_deb() {
  local liste f
  liste=$(dpkg-deb -c "$deb") || return 1
  printf '%s\n' "$liste"
  for f in ./usr/bin/genere_rapss ./usr/bin/korvane-tables ./usr/share/man/man1/genere_rapss.1 \
    ./usr/share/man/man1/korvane-tables.1 ./usr/include/genere_rapss.h \
    ./usr/lib/libkorvane.so.1 ./usr/share/doc/korvane/copyright ./usr/lib/pkgconfig/korvane.pc \
    ./usr/lib/cmake/korvane/korvane-config.cmake; do
    printf '%s\n' "$liste" | awk '{ print $6 }' | grep -qxF "$f" || { echo "missing: $f"; return 1; }
  done
  dpkg-deb -f "$deb" Depends | tee /dev/stderr | grep -q 'libstdc++6'
}
verifie "dpkg-deb -c : commandes, pages de manuel, bibliothèque, en-tête ; dépendances" contenu_deb
extrait=$travail/deb
verifie "dpkg -x" dpkg -x "$deb" "$extrait"
un_run "commande extraite du paquet" "$travail/run-deb" "$extrait/usr/bin/genere_rapss"

# ------------------------------------------------------------------------
section "Windows : construction Release et archive"
for preset in windows-release-stdcall windows-release; do
  verifie "configuration ($preset)" cmake --preset "$preset" || arret "configuration impossible"
  verifie "construction ($preset)" cmake --build --preset "$preset" -j "$jobs" ||
    arret "construction impossible"
done
verifie "cpack --preset windows-release" cpack --preset windows-release || arret "pas d'archive"
zip=build-windows-release/korvane-$version-win32.zip
archive=$travail/zip/korvane-$version-win32
mkdir -p "$travail/zip"
verifie "extraction de l'archive" bash -c "cd '$travail/zip' && cmake -E tar xf '$racine/$zip'" ||
  arret "archive illisible"

contenu_zip() {
  local f
  for f in cdecl/korvane.dll cdecl/korvane.def cdecl/korvane.lib cdecl/genere_rapss.exe \
    stdcall/korvane.dll stdcall/korvane.def stdcall/korvane.lib stdcall/genere_rapss.exe \
    genere_rapss.h korvane-tables.exe LISEZMOI.txt LICENSE.txt; do
    [[ -f $archive/$f ]] || { echo "missing: $f"; return 1; }
  done
  grep -q KORVANE_STDCALL "$archive/genere_rapss.h" && grep -q 'genere_rapss@12' "$archive/stdcall/korvane.def"
}
verifie "archive : cdecl/ et stdcall/ complets, en-tête, korvane-tables.exe, LISEZMOI.txt" contenu_zip

objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
for convention in cdecl stdcall; do
  ressource() {
    local r
    r=$(python3 tests/installation/ressource.py "$archive/$1/korvane.dll") || return 1
    printf '%s\n' "$r"
    grep -qxF "FileVersion=$version" <<<"$r" && grep -qxF "ProductName=Korvane" <<<"$r" &&
      grep -q "^FileDescription=.*convention d'appel $1)\$" <<<"$r"
  }
  sans_debug() {
    local m
    for m in "$archive/$1/korvane.dll" "$archive/$1/genere_rapss.exe" "$archive/korvane-tables.exe"; do
      if "$objdump" -h "$m" | grep -E '\.debug|\.stab'; then echo "not stripped: $m"; return 1; fi
    done
  }
  verifie "$convention : ressource de version (version $version, convention)" ressource "$convention"
  verifie "$convention : modules sans informations de débogage" sans_debug "$convention"
done

section "Windows : l'archive sous Wine"
bash tests/windows/installe.sh "$WINEPREFIX" >"$journal/installe.log" 2>&1 || arret "Wine indisponible"
for convention in cdecl stdcall; do
  arbre=build-windows-release
  options=()
  [[ $convention == stdcall ]] && arbre=build-windows-release-stdcall && options=(-DKORVANE_STDCALL)
  # The archive's folder as a host ships it, with the test host beside the DLL.
  dossier=$travail/w-$convention
  cp -r "$archive/$convention" "$dossier"
  cp "$arbre/bin/hote.exe" "$dossier/"
  un_run "$convention : hôte de test avec la DLL de l'archive" "$travail/run-hote-$convention" \
    "$wine_sh" "$dossier/hote.exe"
  un_run "$convention : genere_rapss.exe de l'archive" "$travail/run-commande-$convention" \
    "$wine_sh" "$dossier/genere_rapss.exe"
  verifie "$convention : hôte lié à korvane.lib par MinGW" i686-w64-mingw32-gcc -std=c11 -Wall \
    -Wextra -Werror -static "${options[@]}" -I"$archive" bench/hote.c "$dossier/korvane.lib" \
    -o "$dossier/hote_mingw.exe" &&
    un_run "$convention : hôte MinGW" "$travail/run-mingw-$convention" "$wine_sh" "$dossier/hote_mingw.exe"
  msvc() {
    clang-14 --target=i686-pc-windows-msvc -Wall -Wextra -Werror "${options[@]}" -I"$archive" \
      -c tests/installation/hote_sans_crt.c -o "$dossier/hote_msvc.obj" &&
      lld-link-14 /nologo /nodefaultlib /entry:mainCRTStartup /subsystem:console \
        "$dossier/hote_msvc.obj" "$dossier/korvane.lib" /out:"$dossier/hote_msvc.exe"
  }
  verifie "$convention : hôte lié à korvane.lib par lld-link" msvc &&
    un_run "$convention : hôte lld-link" "$travail/run-msvc-$convention" "$wine_sh" "$dossier/hote_msvc.exe"
done

# ------------------------------------------------------------------------
printf '\n'
if ((echecs > 0)); then
  printf 'Échecs :\n'
  printf '  %s\n' "${liste_echecs[@]}"
  printf '(détails dans %s)\n' "$journal"
fi
printf 'installation: %d passed, %d failed\n' "$reussis" "$echecs"
((echecs == 0))

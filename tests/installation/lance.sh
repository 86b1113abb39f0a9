#!/usr/bin/env bash
# The release as its users get it, built from the presets and checked:
#
#   1. Linux: the release preset is built (warnings as errors) and installed
#      into a scratch prefix; the installed commands, the installed example
#      host built with its own CMakeLists.txt (find_package(korvane)) and with
#      pkg-config, each run the example installation and write the same files;
#      the example host names each result, and with FicRapportHTML and
#      FicResume in its INI file gets the page of the command's --html (but
#      for its time stamp) and the summary of its --resume, which validates
#      against the installed schema; the same host with Korvane as a
#      subproject gets korvane::korvane, no tests and no build type put in its
#      cache; the man pages name the installed docs;
#   2. the three Debian packages (cpack --preset release): lintian without an
#      error or a warning that is not overridden, their contents and
#      dependencies, the example run by the command extracted with dpkg -x;
#      then, as root, the packages installed with dpkg -i: genere_rapss
#      --version and man -w from /usr/bin, the example host built against
#      /usr and run, and the packages removed (also when a check fails);
#   3. Windows: packaging without the stdcall tree stops with one line naming
#      the preset to build; the windows-release-stdcall and windows-release
#      presets and the .zip (cpack --preset windows-release): its contents,
#      the version resource of each DLL and program, stripped modules; then
#      under Wine, from the archive, exemple\lance.bat, korvane-tables.exe
#      with a wildcard, each DLL through the test host, each
#      genere_rapss.exe, the example host built against each korvane.lib by
#      MinGW as LISEZMOI.txt says (and its page and summary, as on Linux),
#      and a host linked by lld-link (Microsoft's linker's stand-in), every
#      run writing the same files as on Linux.
#
# Usage: tests/installation/lance.sh (from anywhere; exits non-zero on any
# failure). Needs what tests/windows/installe.sh installs, plus dpkg-dev,
# pkg-config, clang-14, lld-14, lintian, man-db and python3-jsonschema; the
# Wine prefix is the
# one of tests/windows/lance.sh. Without root (nor sudo without a password)
# the dpkg -i checks are skipped, and said so. Work files go to
# build-installation/.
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
PAQUETS_DEB=(libkorvane1 libkorvane-dev korvane)

rm -rf "$travail"
mkdir -p "$journal"
reussis=0
echecs=0
liste_echecs=()
paquets_installes=0

# Root, or sudo without a password, for dpkg -i.
administrateur=()
[[ $(id -u) -eq 0 ]] || administrateur=(sudo -n)

# The packages installed by this script are removed whatever happens.
retire_paquets() {
  ((paquets_installes)) || return 0
  "${administrateur[@]}" dpkg --purge "${PAQUETS_DEB[@]}" >"$journal/dpkg-purge.log" 2>&1
  paquets_installes=0
}
fin() {
  retire_paquets
  wineserver -k >/dev/null 2>&1 || true
}
trap fin EXIT
trap 'exit 130' INT TERM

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

# page_doc PAGE DOC: the man page PAGE (.1.gz) names the docs in DOC and no
# path of the sources.
page_doc() {
  local texte
  texte=$(zcat "$1" | sed 's/\\-/-/g') || return 1
  grep -F "$2/" <<<"$texte" || { echo "$1 does not name $2"; return 1; }
  if grep -F 'docs/' <<<"$texte"; then echo "$1 names a path of the sources"; return 1; fi
}

# noms_resultats HOTE: the example host says each result by its name, and
# exits with it.
noms_resultats() {
  local hote=$1 d=$travail/noms cle valeur code nom sortie rc
  while read -r code nom cle valeur; do
    rm -rf "$d"
    exemple "$d"
    if [[ $cle == - ]]; then
      rm "$d/exemple/korvane.ini"
    elif grep -q "^$cle=" "$d/exemple/korvane.ini"; then
      sed -i "s#^$cle=.*#$cle=$valeur#" "$d/exemple/korvane.ini"
    else
      printf '%s=%s\r\n' "$cle" "$valeur" >>"$d/exemple/korvane.ini"
    fi
    rc=0
    sortie=$(cd "$d" && "$hote" "${EXEMPLE[@]}") || rc=$?
    echo "$cle=$valeur: $sortie (exit $rc)"
    [[ $rc == "$code" && $sortie == "Korvane $version : $nom ($code)" ]] || return 1
  done <<'CAS'
0 KORVANE_OK FicRPSSorig entree.rpss
7 KORVANE_ECHEC_INI - -
1 KORVANE_ECHEC_JOURNAL FicLog absent/korvane.log
2 KORVANE_ECHEC_ENTREE FicRAPSSent absent.rpss
3 KORVANE_ECHEC_RAPSS FicRAPSSsor absent/rapss.txt
4 KORVANE_ECHEC_DIFFERENCES FicDiff exemple/korvane.ini
5 KORVANE_ECHEC_ERREURS_BLOQUANTES FicErrBloq absent/erreurs_bloquantes.txt
6 KORVANE_ECHEC_ERREURS_NON_BLOQUANTES FicErrNonBloq exemple/sortie/erreurs_bloquantes.txt
8 KORVANE_ECHEC_CORRESPONDANCE FicNumSejNumSeq absent/num_sejours.txt
10 KORVANE_ECHEC_DETAIL FicDetail exemple/entree.rpss
11 KORVANE_ECHEC_RAPPORT_HTML FicRapportHTML exemple/korvane.ini
12 KORVANE_ECHEC_RESUME FicResume absent/resume.json
CAS
}

# sans_horodatage PAGE: the page without the one element that the clock
# gives (its footer's time stamp).
sans_horodatage() { sed 's#<time[^>]*>[^<]*</time>#<time></time>#' "$1"; }

# page_et_resume SCHEMA DOSSIER COMMANDE... -- HOTE...: in DOSSIER, the
# command with --html and --resume, then the example host with FicRapportHTML
# and FicResume in its INI file: the host names both, gets the same page but
# for its time stamp and the same summary, which validates against SCHEMA.
page_et_resume() {
  local schema=$1 d=$2 commande=() hote=() sortie
  shift 2
  while [[ $1 != -- ]]; do commande+=("$1"); shift; done
  shift
  hote=("$@")
  rm -rf "$d"
  exemple "$d"
  (cd "$d" && "${commande[@]}" --html exemple/sortie/rapport.html \
    --resume exemple/sortie/resume.json "${EXEMPLE[@]}") >"$d/commande.txt" 2>&1 ||
    { cat "$d/commande.txt"; return 1; }
  mv "$d/exemple/sortie/rapport.html" "$d/rapport-commande.html"
  mv "$d/exemple/sortie/resume.json" "$d/resume-commande.json"
  printf 'FicRapportHTML=exemple/sortie/rapport.html\r\nFicResume=exemple/sortie/resume.json\r\n' \
    >>"$d/exemple/korvane.ini"
  sortie=$(cd "$d" && "${hote[@]}" "${EXEMPLE[@]}" | tr -d '\r') || { echo "$sortie"; return 1; }
  echo "$sortie"
  [[ $sortie == "Korvane $version : KORVANE_OK (0)"$'\n'"FicRapportHTML : exemple/sortie/rapport.html"$'\n'"FicResume : exemple/sortie/resume.json" ]] ||
    { echo "the host does not name its page and summary"; return 1; }
  grep -q '<time datetime="' "$d/exemple/sortie/rapport.html" || { echo "no time stamp"; return 1; }
  diff <(sans_horodatage "$d/rapport-commande.html") <(sans_horodatage "$d/exemple/sortie/rapport.html") &&
    cmp "$d/resume-commande.json" "$d/exemple/sortie/resume.json" &&
    python3 -c 'import json, sys, jsonschema
schema = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.Draft202012Validator(schema).validate(json.load(open(sys.argv[2], encoding="utf-8")))
print("the summary validates against", sys.argv[1])' "$schema" "$d/exemple/sortie/resume.json"
}

# ------------------------------------------------------------------------
section "Linux : construction Release et installation"
prefixe=$travail/prefixe
verifie "configuration (preset release)" cmake --preset release || arret "configuration impossible"
verifie "construction (preset release)" cmake --build --preset release -j "$jobs" ||
  arret "construction impossible"
verifie "installation dans $prefixe" cmake --install build-release --prefix "$prefixe" ||
  arret "installation impossible"

installe() { # the installed tree holds what it must, and nothing of the packages only
  local f
  for f in lib/libkorvane.so.1 lib/libkorvane.so include/genere_rapss.h include/korvane_version.h \
    bin/genere_rapss bin/korvane-tables lib/cmake/korvane/korvane-config.cmake \
    lib/cmake/korvane/korvane-config-version.cmake lib/cmake/korvane/korvanetargets.cmake \
    lib/pkgconfig/korvane.pc share/man/man1/genere_rapss.1.gz share/man/man1/korvane-tables.1.gz \
    share/doc/korvane/LICENSE share/doc/korvane/copyright share/doc/korvane/guide-des-sorties.md \
    share/doc/korvane/resume.schema.json \
    share/doc/korvane/exemples/hote/hote.c share/doc/korvane/exemples/hote/CMakeLists.txt; do
    [[ -e $prefixe/$f ]] || { echo "missing: $f"; return 1; }
  done
  for f in share/doc/libkorvane1 share/doc/libkorvane-dev share/doc/korvane/changelog.gz \
    share/lintian; do
    [[ ! -e $prefixe/$f ]] || { echo "a file of the Debian packages only: $f"; return 1; }
  done
  # The command holds the batch itself (it observes the run): it needs no
  # libkorvane.
  readelf -d "$prefixe/lib/libkorvane.so.1" | grep -F '[libkorvane.so.1]' &&
    ! readelf -d "$prefixe/bin/genere_rapss" | grep -F 'NEEDED' | grep -qF 'libkorvane'
}
verifie "installation : fichiers, SONAME, commande autonome" installe
verifie "genere_rapss --version donne $version" \
  bash -c "[[ \$('$prefixe/bin/genere_rapss' --version) == 'genere_rapss (Korvane) $version' ]]"
for page in genere_rapss korvane-tables; do
  verifie "page de manuel $page : nomme $prefixe/share/doc/korvane/" \
    page_doc "$prefixe/share/man/man1/$page.1.gz" "$prefixe/share/doc/korvane"
done

mkdir -p "$travail/tables"
"$prefixe/bin/korvane-tables" build -d "$travail/tables" exemple/tables/*.txt >"$journal/tables.log" 2>&1 ||
  arret "tables de l'exemple impossibles à construire"
exemple "$travail/reference"
verifie "commande installée : exemple, code 0" execute "$travail/reference" "$prefixe/bin/genere_rapss" ||
  arret "pas de référence"

section "Linux : l'hôte d'exemple installé, et Korvane dans un autre projet"
exemples=$prefixe/share/doc/korvane/exemples/hote
# C hosts are built as strict C, warnings as errors.
DRAPEAUX_C=(-std=c11 -pedantic -Wall -Wextra -Werror)
verifie "hôte d'exemple, find_package(korvane) : configuration et construction" bash -c "
  cmake -S '$exemples' -B '$travail/find_package' -DCMAKE_PREFIX_PATH='$prefixe' \
    -DCMAKE_C_FLAGS='${DRAPEAUX_C[*]}' &&
  cmake --build '$travail/find_package'"
un_run "hôte d'exemple, find_package(korvane)" "$travail/run-find_package" "$travail/find_package/hote"

pkg_config() {
  local drapeaux
  drapeaux=$(PKG_CONFIG_PATH=$prefixe/lib/pkgconfig pkg-config --cflags --libs korvane) || return 1
  echo "pkg-config: $drapeaux"
  # shellcheck disable=SC2086 # the flags are words
  cc "${DRAPEAUX_C[@]}" "$exemples/hote.c" $drapeaux -Wl,-rpath,"$prefixe/lib" \
    -o "$travail/hote_pkg_config"
}
verifie "hôte d'exemple, pkg-config --cflags --libs korvane : construction" pkg_config
un_run "hôte d'exemple, pkg-config" "$travail/run-pkg_config" "$travail/hote_pkg_config"
verifie "hôte d'exemple : le nom de chaque résultat" noms_resultats "$travail/hote_pkg_config"
verifie "hôte d'exemple : la page et le résumé de la commande, le résumé conforme au schéma" \
  page_et_resume "$prefixe/share/doc/korvane/resume.schema.json" "$travail/documents" \
  "$prefixe/bin/genere_rapss" -- "$travail/hote_pkg_config"

sous_projet() {
  cmake -S tests/installation/consommateur -B "$travail/sous_projet" -DKORVANE_SOURCES="$racine" &&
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
section "Paquets Debian"
rm -f build-release/*.deb
verifie "cpack --preset release" cpack --preset release || arret "pas de paquets Debian"
debs=()
for p in "${PAQUETS_DEB[@]}"; do
  debs+=("build-release/${p}_${version}_$(dpkg --print-architecture).deb")
done
verifie "lintian : ni erreur ni avertissement" lintian --fail-on error,warning "${debs[@]}"

# contenu_deb PAQUET FICHIER...: the package holds each FICHIER (./usr/...).
contenu_deb() {
  local deb=build-release/$1_${version}_$(dpkg --print-architecture).deb liste f
  shift
  liste=$(dpkg-deb -c "$deb" | awk '{ print $6 }') || return 1
  printf '%s\n' "$liste"
  for f in "$@"; do
    grep -qxF "$f" <<<"$liste" || { echo "missing: $f"; return 1; }
  done
}
# champ PAQUET CHAMP: a field of the package's control file.
champ() { dpkg-deb -f "build-release/$1_${version}_$(dpkg --print-architecture).deb" "$2"; }

libkorvane1() {
  contenu_deb libkorvane1 ./usr/lib/libkorvane.so.1 "./usr/lib/libkorvane.so.$version" \
    ./usr/share/doc/libkorvane1/copyright ./usr/share/doc/libkorvane1/changelog.gz || return 1
  ! dpkg-deb -c "${debs[0]}" | grep -E 'usr/lib/libkorvane\.so |usr/include|usr/bin' || return 1
  champ libkorvane1 Depends | tee /dev/stderr | grep -q 'libstdc++6' &&
    dpkg-deb -I "${debs[0]}" shlibs | tee /dev/stderr | grep -qxF "libkorvane 1 libkorvane1 (>= $version)" &&
    dpkg-deb -I "${debs[0]}" triggers | grep -qxF 'activate-noawait ldconfig'
}
libkorvane_dev() {
  contenu_deb libkorvane-dev ./usr/lib/libkorvane.so ./usr/include/genere_rapss.h \
    ./usr/include/korvane_version.h ./usr/lib/pkgconfig/korvane.pc \
    ./usr/lib/cmake/korvane/korvane-config.cmake ./usr/share/doc/korvane/exemples/hote/hote.c \
    ./usr/share/doc/libkorvane-dev/copyright ./usr/share/doc/libkorvane-dev/changelog.gz || return 1
  [[ $(champ libkorvane-dev Depends) == "libkorvane1 (= $version)" ]]
}
korvane_deb() {
  contenu_deb korvane ./usr/bin/genere_rapss ./usr/bin/korvane-tables \
    ./usr/share/man/man1/genere_rapss.1.gz ./usr/share/man/man1/korvane-tables.1.gz \
    ./usr/share/doc/korvane/copyright ./usr/share/doc/korvane/changelog.gz \
    ./usr/share/doc/korvane/guide-des-sorties.md ./usr/share/doc/korvane/README.md \
    ./usr/share/doc/korvane/resume.schema.json || return 1
  ! dpkg-deb -c "${debs[2]}" | grep -E 'usr/lib|usr/include|LICENSE' || return 1
  # The commands hold the library's code: dpkg-shlibdeps finds no need of it.
  champ korvane Depends | tee /dev/stderr | grep -q 'libstdc++6' &&
    ! champ korvane Depends | grep -q libkorvane
}
verifie "libkorvane1 : bibliothèque, shlibs, déclencheur ldconfig, dépendances" libkorvane1
verifie "libkorvane-dev : en-têtes, lien .so, CMake, pkg-config, exemple ; dépend de libkorvane1" \
  libkorvane_dev
verifie "korvane : commandes, pages de manuel, documentation ; sans libkorvane1" korvane_deb
extrait=$travail/deb
verifie "dpkg -x korvane" dpkg -x "${debs[2]}" "$extrait"
for page in genere_rapss korvane-tables; do
  verifie "paquet : la page de manuel $page nomme /usr/share/doc/korvane/" \
    page_doc "$extrait/usr/share/man/man1/$page.1.gz" /usr/share/doc/korvane
done
un_run "commande extraite du paquet korvane seul" "$travail/run-deb" "$extrait/usr/bin/genere_rapss"

section "Paquets Debian installés (dpkg -i)"
if ! "${administrateur[@]}" true 2>/dev/null; then
  echo "  ignoré : dpkg -i demande root (ou sudo sans mot de passe)"
else
  absents() { # none of the packages is installed before this script installs them
    local p deja=0
    for p in "${PAQUETS_DEB[@]}"; do
      if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q ' installed$'; then
        echo "already installed: $p (dpkg --purge ${PAQUETS_DEB[*]} first)"
        deja=1
      fi
    done
    return $deja
  }
  installe_debs() {
    # Images that leave man pages and docs out of packages keep them here.
    paquets_installes=1
    "${administrateur[@]}" dpkg --path-include='/usr/share/man/*' \
      --path-include='/usr/share/doc/*' -i "${debs[@]}"
  }
  # hote_usr: the installed example host, built against the packages' /usr.
  hote_usr() {
    cmake -S /usr/share/doc/korvane/exemples/hote -B "$travail/hote_usr" \
      -DCMAKE_C_FLAGS="${DRAPEAUX_C[*]}" && cmake --build "$travail/hote_usr" || return 1
    ldd "$travail/hote_usr/hote" | tee /dev/stderr | grep -qE '=> (/usr)?/lib/libkorvane\.so\.1 '
  }
  retires() {
    local f
    for f in /usr/bin/genere_rapss /usr/lib/libkorvane.so.1 /usr/include/genere_rapss.h \
      /usr/share/man/man1/genere_rapss.1.gz /usr/share/doc/korvane; do
      [[ ! -e $f ]] || { echo "left behind: $f"; return 1; }
    done
  }
  if verifie "aucun des trois paquets n'est déjà installé" absents &&
    verifie "dpkg -i ${PAQUETS_DEB[*]}" installe_debs; then
    verifie "/usr/bin/genere_rapss --version donne $version" \
      bash -c "[[ \$(cd / && /usr/bin/genere_rapss --version) == 'genere_rapss (Korvane) $version' ]]"
    for page in genere_rapss korvane-tables; do
      verifie "man -w $page" bash -c "[[ \$(man -w $page) == /usr/share/man/man1/$page.1.gz ]]"
    done
    verifie "hôte d'exemple de /usr/share/doc/korvane/exemples, lié à /usr/lib/libkorvane.so.1" hote_usr &&
      un_run "hôte d'exemple lié aux paquets" "$travail/run-usr" "$travail/hote_usr/hote"
    verifie "dpkg --purge ${PAQUETS_DEB[*]}" retire_paquets
    verifie "rien ne reste des paquets" retires
  fi
fi

# ------------------------------------------------------------------------
section "Windows : construction Release et archive"
verifie "configuration (windows-release)" cmake --preset windows-release || arret "configuration impossible"
# Packaging the cdecl tree without a stdcall tree stops with one line that
# names the preset to build first.
sans_stdcall() {
  local sortie
  ! sortie=$(cpack --preset windows-release -D CPACK_KORVANE_ARCHIVE_STDCALL="$1" 2>&1) || return 1
  printf '%s\n' "$sortie"
  [[ $(grep -cF "No stdcall build in $1: build the preset windows-release-stdcall first" <<<"$sortie") == 1 ]]
}
verifie "cpack sans arbre stdcall : une ligne nomme le preset à construire" \
  sans_stdcall "$travail/absent"
verifie "cpack avec l'arbre cdecl pour arbre stdcall : la même ligne" \
  sans_stdcall "$racine/build-windows-release"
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
  local f s
  for f in cdecl/korvane.dll cdecl/korvane.def cdecl/korvane.lib cdecl/genere_rapss.exe \
    stdcall/korvane.dll stdcall/korvane.def stdcall/korvane.lib stdcall/genere_rapss.exe \
    genere_rapss.h korvane_version.h korvane-tables.exe LISEZMOI.txt LICENSE.txt \
    guide-des-sorties.md resume.schema.json exemple/lance.bat exemple/korvane.ini exemple/entree.rpss \
    exemple/hote/hote.c; do
    [[ -f $archive/$f ]] || { echo "missing: $f"; return 1; }
  done
  for s in exemple/tables/*.txt; do
    cmp "$s" "$archive/$s" || return 1
  done
  grep -q KORVANE_STDCALL "$archive/genere_rapss.h" &&
    grep -qxF "#define KORVANE_VERSION_TEXTE \"$version\"" "$archive/korvane_version.h" &&
    grep -q 'genere_rapss@12' "$archive/stdcall/korvane.def"
}
verifie "archive : cdecl/ et stdcall/ complets, en-têtes, korvane-tables.exe, LISEZMOI.txt, exemple/" \
  contenu_zip

# ressource MODULE DESCRIPTION: the module's version resource.
ressource() {
  local r
  r=$(python3 tests/installation/ressource.py "$archive/$1") || return 1
  printf '%s\n' "$r"
  grep -qxF "FileVersion=$version" <<<"$r" && grep -qxF "ProductVersion=$version" <<<"$r" &&
    grep -qxF "ProductName=Korvane" <<<"$r" && grep -qxF "OriginalFilename=$(basename "$1")" <<<"$r" &&
    grep -qxF "FileDescription=$2" <<<"$r"
}
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
for convention in cdecl stdcall; do
  sans_debug() {
    local m
    for m in "$archive/$1/korvane.dll" "$archive/$1/genere_rapss.exe" "$archive/korvane-tables.exe"; do
      if "$objdump" -h "$m" | grep -E '\.debug|\.stab'; then echo "not stripped: $m"; return 1; fi
    done
  }
  verifie "$convention : ressource de version de korvane.dll (version $version, convention)" \
    ressource "$convention/korvane.dll" "Korvane, génération des RAPSS (convention d'appel $convention)"
  verifie "$convention : ressource de version de genere_rapss.exe" \
    ressource "$convention/genere_rapss.exe" "Korvane, commande genere_rapss : lance un traitement des RPSS"
  verifie "$convention : modules sans informations de débogage" sans_debug "$convention"
done
verifie "ressource de version de korvane-tables.exe" ressource korvane-tables.exe \
  "Korvane, commande korvane-tables : construit, relit et vérifie les tables de référence"

section "Windows : l'archive sous Wine"
bash tests/windows/installe.sh "$WINEPREFIX" >"$journal/installe.log" 2>&1 || arret "Wine indisponible"

# The archive's example as a user runs it: exemple\lance.bat builds the
# tables with korvane-tables.exe (a wildcard), runs the batch and writes the
# page, from a copy of the extracted archive.
lance_bat() {
  local d=$travail/lance-bat f
  cp -r "$archive" "$d"
  (cd "$d" && "$wine_sh" cmd /c 'exemple\lance.bat') || return 1
  for f in "$travail/tables"/*.tab; do
    cmp "$f" "$d/exemple/tables/$(basename "$f")" || return 1
  done
  tail -c 8 "$d/exemple/sortie/rapport.html" | grep -qF '</html>' || { echo "no page"; return 1; }
  rm "$d/exemple/sortie/rapport.html"
  diff -r "$travail/reference/exemple/sortie" "$d/exemple/sortie"
}
verifie "exemple\\lance.bat : tables, traitement et page, comme sous Linux" lance_bat

# korvane-tables.exe expands a wildcard itself, as cmd leaves it.
jokers() {
  local d=$travail/jokers f
  mkdir -p "$d/tables"
  cp -r "$archive/exemple" "$d/"
  (cd "$d" && "$wine_sh" "$archive/korvane-tables.exe" build -d tables 'exemple\tables\*.txt') ||
    return 1
  for f in "$travail/tables"/*.tab; do cmp "$f" "$d/tables/$(basename "$f")" || return 1; done
  echo "$(ls "$d/tables" | wc -l) tables identical"
  # A pattern that matches nothing stays a name, which cannot be read.
  ! (cd "$d" && "$wine_sh" "$archive/korvane-tables.exe" build -d tables 'exemple\*.absent')
}
verifie "korvane-tables.exe build -d tables exemple\\tables\\*.txt" jokers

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
  # The example host, built from the archive's root as LISEZMOI.txt says.
  mingw() {
    (cd "$archive" && i686-w64-mingw32-gcc "${DRAPEAUX_C[@]}" "${options[@]}" -I. \
      exemple/hote/hote.c "$convention/korvane.lib" -o "$dossier/hote_exemple.exe") &&
      imports_hote=$("$objdump" -p "$dossier/hote_exemple.exe" | awk '/DLL Name:/ { print $3 }') &&
      echo "$imports_hote" && ! grep -viE '^(korvane|kernel32|msvcrt)\.dll$' <<<"$imports_hote"
  }
  verifie "$convention : hôte d'exemple lié à korvane.lib par MinGW" mingw &&
    un_run "$convention : hôte d'exemple MinGW" "$travail/run-mingw-$convention" "$wine_sh" \
      "$dossier/hote_exemple.exe" &&
    verifie "$convention : hôte d'exemple MinGW, la page et le résumé de genere_rapss.exe" \
      page_et_resume "$archive/resume.schema.json" "$travail/documents-$convention" \
      "$wine_sh" "$dossier/genere_rapss.exe" -- "$wine_sh" "$dossier/hote_exemple.exe"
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

#!/usr/bin/env bash
# Installs what the Windows build and its tests under Wine need, and only what
# is missing: the i386 architecture, wine and wine32, the 32-bit MinGW-w64
# compiler, GoogleTest's sources, Ninja and llvm-14 (llvm-dlltool makes the
# shipped import library). A machine that already has everything is
# left as it is (no apt-get update). Then prepares a 32-bit Wine prefix,
# headless.
#
#   tests/windows/installe.sh [PREFIXE_WINE]
#
# PREFIXE_WINE defaults to $KORVANE_WINEPREFIX, else build-windows/wine under
# the project root (the place tests/windows/lance.sh uses).
set -euo pipefail

racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
prefixe=${1:-${KORVANE_WINEPREFIX:-$racine/build-windows/wine}}
export DEBIAN_FRONTEND=noninteractive

paquets=(wine wine32:i386 g++-mingw-w64-i686 mingw-w64-i686-dev googletest ninja-build llvm-14)

installe() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

manquants=()
for p in "${paquets[@]}"; do
  installe "$p" || manquants+=("$p")
done
architecture_manquante=0
dpkg --print-foreign-architectures | grep -qx i386 || architecture_manquante=1

if ((architecture_manquante || ${#manquants[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  if ((architecture_manquante)); then
    echo "installe.sh: ajout de l'architecture i386"
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  echo "installe.sh: installation de ${manquants[*]:-(aucun paquet)}"
  "${sudo[@]}" apt-get update -qq
  # Recommends would bring fonts, sound and desktop pieces the tests never use.
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}" >/dev/null
else
  echo "installe.sh: tout est déjà installé"
fi

# A 32-bit prefix of our own: no display, no sound, no Mono or Gecko prompts.
export WINEPREFIX=$prefixe WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "installe.sh: préparation du préfixe Wine $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  debut=$SECONDS
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait >/dev/null 2>&1 || true
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "installe.sh: le préfixe Wine n'a pas pu être préparé" >&2
    exit 1
  fi
  echo "installe.sh: préfixe prêt en $((SECONDS - debut)) s"
else
  echo "installe.sh: préfixe Wine déjà prêt ($WINEPREFIX)"
fi

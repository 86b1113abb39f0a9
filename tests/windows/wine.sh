#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in the tests' 32-bit prefix,
# with its console output turned back to LF line ends (the Windows console
# writes CR LF, which tools reading the output, such as GoogleTest's test
# discovery, do not expect). The exit code is the program's.
#
#   tests/windows/wine.sh PROGRAMME.exe [ARGUMENTS...]
set -o pipefail
racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-${KORVANE_WINEPREFIX:-$racine/build-windows/wine}}
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
unset DISPLAY WAYLAND_DISPLAY
wine "$@" | tr -d '\r'

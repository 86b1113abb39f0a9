#!/usr/bin/env bash
# Installs Chromium (Debian package chromium) when no chromium is on the PATH:
# the test of the HTML run report loads the page in a real browser, headless.
# A machine that already has it is left as it is (no apt-get update).
set -euo pipefail

if command -v chromium >/dev/null || command -v chromium-browser >/dev/null; then
  echo "installe.sh: chromium est déjà installé"
  exit 0
fi
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
echo "installe.sh: installation de chromium"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq chromium >/dev/null
command -v chromium >/dev/null

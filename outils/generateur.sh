# Sourced by the scripts that configure a build tree (bash):
#
#   source outils/generateur.sh
#   cmake -S . -B build $(generateur build) ...
#
# generateur DOSSIER prints the generator option for a new build tree: -GNinja
# when the machine has Ninja, nothing otherwise (CMake's default generator).
# An existing build tree keeps the generator it was made with, so nothing is
# printed for it.
generateur() {
  if [[ ! -f $1/CMakeCache.txt ]] && command -v ninja >/dev/null; then
    echo "-GNinja"
  fi
}

#!/usr/bin/env bash
# Installs the Debian packages that the named tasks need, through sudo when not run as root.
# Only missing packages are installed; nothing happens when all are present.
# Usage: scripts/install-deps.sh [play] [test] [package] [fuzz]   (no task: all of them)
set -euo pipefail

# What configures, builds and starts the game (the build looks for the test and benchmark libraries too).
play=(
  g++ cmake ninja-build pkg-config make python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev zlib1g-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
)
# The suite's windowed tests and the checks of the installed files.
test=(xvfb xauth libgl1-mesa-dri libegl-mesa0 time desktop-file-utils appstream groff-base)
# The Debian package: its build flags, its dependencies and its check.
package=(dpkg-dev lintian)
fuzz=(clang libclang-rt-14-dev)

tasks=("$@")
if [ ${#tasks[@]} -eq 0 ]; then
  tasks=(play test package fuzz)
fi
packages=("${play[@]}")
for task in "${tasks[@]}"; do
  case "$task" in
    play) ;;
    test) packages+=("${test[@]}") ;;
    package) packages+=("${package[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    *)
      echo "install-deps: no task '$task' (play, test, package, fuzz)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "Missing packages (${missing[*]}) and neither root nor sudo to install them: as root, run" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
# Through env, because sudo drops the caller's environment.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"

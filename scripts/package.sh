#!/usr/bin/env bash
# `make package`: the Debian packages snowlane (the binary, in /usr/games) and snowlane-data (the scene, pictures
# and sounds) of a release build in build-package, built with Debian's hardening flags (fortified functions, stack
# protector, full RELRO with immediate binding), then checked with lintian, which must report no error and no
# warning.
# Usage: scripts/package.sh [cmake options...]   e.g. -DSNOWLANE_MAINTAINER="Name <address>" -DSNOWLANE_HOMEPAGE=URL
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-package
jobs=${JOBS:-$(nproc)}

# Debian's own flags for its packages, as dpkg-buildflags gives them; the desktop development build keeps its own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNOWLANE_BENCH=OFF -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@"
cmake --build "$dir" -j "$jobs" --target snowlane snowlane_icons snowlane_sounds snowlane_docs
rm -f "$dir"/snowlane*.deb
(cd "$dir" && cpack)
debs=("$dir"/snowlane*.deb)
lintian --pedantic --fail-on error,warning "${debs[@]}"
echo "packages: ${debs[*]}"

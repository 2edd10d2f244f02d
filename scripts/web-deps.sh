#!/usr/bin/env bash
# Builds the libraries the browser build links (zlib, libpng, freetype, SDL2, SDL2_image, SDL2_ttf,
# SDL2_mixer) from Debian's own source packages with emscripten, once, into a prefix outside the
# build tree. The prefix is keyed by the source versions, the compiler and the build recipes below,
# so a second `make web` (or CI on the same machine) finds it and rebuilds nothing.
#
# Usage: scripts/web-deps.sh [--print-prefix]
#   Prints the prefix on its last line of output (alone with --print-prefix, once it exists).
# Environment: SNOWLANE_WEB_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/snowlane-web),
#   JOBS (default: nproc).
set -euo pipefail

cache_root=${SNOWLANE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/snowlane-web}
jobs=${JOBS:-$(nproc)}
quiet=0
[ "${1:-}" = "--print-prefix" ] && quiet=1
say() { [ "$quiet" = 1 ] && echo "$*" >&2 || echo "$*"; }

# Emscripten's compiler runs its JS tools under node, which must find Debian's acorn; without it every
# CMake check fails quietly and the libraries come out broken.
export NODE_PATH=/usr/share/nodejs

sources=(zlib libpng1.6 freetype libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  fi
fi

# apt holds a lock while another apt runs (another build on this machine): wait for it instead of failing.
apt_retry() {
  local i
  for i in $(seq 1 60); do
    if DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=120 "$@"; then
      return 0
    fi
    say "apt-get $1 failed (lock held?), retrying in 5 s"
    sleep 5
  done
  return 1
}

install_tools() {
  # vorbis-tools and python3-fonttools make the page's small sounds and fonts.
  local want=(emscripten dpkg-dev cmake make python3 nodejs vorbis-tools python3-fonttools)
  local missing=() p
  for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # A node of another origin (not Debian's nodejs package) is fine for emscripten.
  if command -v node >/dev/null 2>&1; then
    missing=("${missing[@]/nodejs/}")
  fi
  local rest=()
  for p in "${missing[@]}"; do [ -n "$p" ] && rest+=("$p"); done
  [ ${#rest[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ] && [ ${#as_root[@]} -eq 0 ]; then
    echo "web-deps: missing ${rest[*]} and no root rights to install them" >&2
    exit 1
  fi
  say "Installing ${rest[*]}"
  apt_retry update -qq
  apt_retry install -y -qq "${rest[@]}"
}

# apt-get source needs a deb-src entry for the archive the machine already uses; a separate file is
# the simple way (a private source list would drop the machine's binary package lists).
ensure_deb_src() {
  if apt-cache showsrc --only-source libsdl2-mixer 2>/dev/null | grep -q '^Version:'; then
    return 0
  fi
  local uri
  uri=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -m1 'debian$' || true)
  [ -n "$uri" ] || uri=$(grep -hs '^deb ' /etc/apt/sources.list | awk '$3 ~ /^bookworm$/ {print $2; exit}' || true)
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  say "Adding deb-src for bookworm main from $uri"
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$uri" |
    "${as_root[@]}" tee /etc/apt/sources.list.d/snowlane-web-src.sources >/dev/null
  apt_retry update -qq
}

src_version() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

# ---- Recipes. Their text is part of the cache key: changing a flag rebuilds the libraries. ----
cmake_lib() { # dir name, then extra cmake flags
  local dir=$1; shift
  emcmake cmake -S "$dir" -B "$dir/build-em" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="-O2" "$@"
  cmake --build "$dir/build-em" -j "$lib_jobs"
  cmake --install "$dir/build-em"
}
build_zlib() { # its CMake always adds a shared library, its configure does not
  (cd "$1" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$lib_jobs" install)
}
build_libpng1_6() {
  cmake_lib "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DZLIB_LIBRARY="$prefix/lib/libz.a"
}
build_freetype() { # on the zlib built here: its own copy's symbols would clash with it in the game's link
  cmake_lib "$1" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
}
build_libsdl2() { # no threads: the page runs on one thread and needs no special server headers
  cmake_lib "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}
sdl_addon() {
  cmake_lib "$@" -DSDL2_DIR="$prefix/lib/cmake/SDL2"
}
build_libsdl2_image() {
  sdl_addon "$1" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
    -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_JPG_SAVE=OFF -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
}
build_libsdl2_ttf() {
  sdl_addon "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
}
build_libsdl2_mixer() { # WAV and Ogg Vorbis (through the bundled single-file decoder), nothing else
  sdl_addon "$1" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF
}
recipes() { declare -f cmake_lib build_zlib build_libpng1_6 build_freetype build_libsdl2 sdl_addon \
  build_libsdl2_image build_libsdl2_ttf build_libsdl2_mixer; }
# ---- end of recipes ----

install_tools
ensure_deb_src

versions=""
for s in "${sources[@]}"; do versions+="$s=$(src_version "$s") "; done
emcc_version=$(emcc --version 2>/dev/null | head -1)
key=$( { echo "$versions"; echo "$emcc_version"; recipes; } | sha256sum | cut -c1-16)
prefix="$cache_root/$key"

cached() {
  if [ -f "$prefix/.complete" ]; then
    [ "$quiet" = 1 ] && echo "$prefix" || echo "web-deps: cached in $prefix"
    exit 0
  fi
}
cached
# Two builds at once (another work tree, CI) build the prefix once: the second waits, then finds it.
mkdir -p "$cache_root"
exec 9>"$cache_root/$key.lock"
if ! flock -n 9; then
  say "web-deps: another build of $prefix is under way; waiting for it"
  flock 9
fi
cached

say "web-deps: building ${versions}with $emcc_version into $prefix"
start=$(date +%s)
work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
logs="$work/logs"
mkdir -p "$logs"

fetch() { # downloads and unpacks one source package, Debian's patches applied
  local s=$1 v
  v=$(src_version "$s")
  mkdir -p "$work/$s"
  (cd "$work/$s" && apt-get source --download-only -qq "$s=$v" >/dev/null &&
    dpkg-source -x ./*.dsc src >/dev/null)
}
for s in "${sources[@]}"; do fetch "$s" & done
wait

# Builds run in parallel where the dependencies allow; each gets a share of the cores.
lib_jobs=$(( jobs / 3 > 0 ? jobs / 3 : 1 ))
run() { # source package: builds it, log in $logs
  local s=$1 fn
  fn="build_${s//[-.]/_}"
  if ! "$fn" "$work/$s/src" >"$logs/$s.log" 2>&1; then
    echo "web-deps: $s failed; the end of $logs/$s.log:" >&2
    tail -30 "$logs/$s.log" >&2
    return 1
  fi
  say "web-deps: $s built ($(( $(date +%s) - start )) s)"
}
waitall() { local p ok=0; for p in "$@"; do wait "$p" || ok=1; done; return $ok; }

# SDL2's configure step is the long pole (every check is a full link through node): start it first.
run libsdl2 & sdl=$!
run zlib
run libpng1.6 & png=$!
run freetype & ft=$!
waitall $sdl $png $ft
run libsdl2-image & a=$!
run libsdl2-ttf & b=$!
run libsdl2-mixer & c=$!
waitall $a $b $c

# The static installs name their CMake targets *-static; the game's build imports the .a files by path.
for f in libSDL2.a libSDL2main.a libSDL2_image.a libSDL2_ttf.a libSDL2_mixer.a libpng16.a libz.a libfreetype.a; do
  [ -f "$prefix/lib/$f" ] || { echo "web-deps: $prefix/lib/$f is missing after the build" >&2; exit 1; }
done
elapsed=$(( $(date +%s) - start ))
printf '%s\n%s\nbuilt in %s s with %s jobs\n' "$versions" "$emcc_version" "$elapsed" "$jobs" >"$prefix/.complete"
rm -rf "$work"
say "web-deps: done in $elapsed s"
[ "$quiet" = 1 ] && echo "$prefix" || echo "web-deps: cached in $prefix"

#!/usr/bin/env bash
# Measures the windowed game's drawing under a virtual X display (Xvfb), once with the GPU renderer (on a machine
# without a GPU that is OpenGL on a software rasteriser) and once with SDL's software renderer, vsync off.
#
# Usage: bench/render_bench.sh [BUILD_DIR] [SECONDS]
#   BUILD_DIR  the build folder holding snowlane (default: build)
#   SECONDS    seconds of game time to run each time (default: 30; with vsync off a frame takes a few
#              milliseconds, so this is thousands of frames: the title, the story and runs of the bot)
#
# For each renderer it prints: the average, median and 99th-percentile frame time and the frames per second
# (the game's own --fps-report), the time from start to the first frame on screen (the loading screen) and to the
# game's first frame (everything loaded), the peak resident memory and the CPU time (/usr/bin/time -v).
# With --autoplay available the bot plays runs; otherwise the title screen is measured.
# Needs: xvfb-run, xauth and GNU time (/usr/bin/time).
set -euo pipefail

build="${1:-build}"
seconds="${2:-30}"
game="$build/snowlane"
if [ ! -x "$game" ]; then
  echo "render_bench: $game not found; build first (make build BUILD=$build)" >&2
  exit 1
fi
for tool in xvfb-run /usr/bin/time; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "render_bench: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

scene_args=()
what="title screen"
if "$game" --help | grep -q -- '--autoplay'; then
  scene_args+=(--autoplay)
  what="bot playing (--autoplay)"
fi

work="$(mktemp -d -t snowlane-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

echo "Snowlane render benchmark: $seconds s of game time, vsync off, Xvfb 1280x1400x24, $what, $(nproc) CPUs"
printf '%-10s %-10s %7s %8s %8s %8s %8s %9s %10s %8s %7s\n' \
  renderer sdl_name frames avg_ms p50_ms p99_ms fps first_ms loaded_ms peak_MB cpu_s
for renderer in gpu software; do
  out="$work/$renderer.out"
  err="$work/$renderer.time"
  if ! SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1400x24" \
      /usr/bin/time -v -o "$err" \
      "$game" --renderer "$renderer" --no-vsync --fps-report --seconds "$seconds" \
      --data-dir "$work/data-$renderer" "${scene_args[@]}" >"$out" 2>"$work/$renderer.log"; then
    echo "render_bench: the $renderer run failed:" >&2
    cat "$work/$renderer.log" >&2
    continue
  fi
  report="$(grep '^fps-report:' "$out" || true)"
  field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$report"; }
  rss_kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$err")"
  user="$(sed -n 's/.*User time (seconds): //p' "$err")"
  sys="$(sed -n 's/.*System time (seconds): //p' "$err")"
  printf '%-10s %-10s %7s %8s %8s %8s %8s %9s %10s %8.1f %7.2f\n' \
    "$renderer" "$(field renderer)" "$(field frames)" \
    "$(field avg_ms)" "$(field p50_ms)" "$(field p99_ms)" "$(field fps)" \
    "$(field first_present_ms)" "$(field first_game_frame_ms)" \
    "$(awk -v k="$rss_kb" 'BEGIN { print k / 1024 }')" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')"
done

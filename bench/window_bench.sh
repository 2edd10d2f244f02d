#!/usr/bin/env bash
# The windowed game measured as a player runs it: each run starts the game under a private virtual X display
# (Xvfb) with a fixed window size and vsync off; the bot taps through the title and the story and plays until it
# has steered a run for RUN_FRAMES frames. Then one headless hour of bot play.
#
# Usage: bench/window_bench.sh [BUILD_DIR...]     (default: build)
#   Several build folders are measured one after the other in the same pass, so that their figures compare.
# Environment:
#   RUN_FRAMES  frames of a run under way to measure (default 600)
#   SIZES       window sizes (default "360x640 720x1280 1080x1920")
#   CPUS        a CPU list for taskset, e.g. "0,1" to measure as on a two-core machine (default: every CPU)
#   HEADLESS_SECONDS  game time of the headless run (default 3600)
#
# Columns: the renderer asked for ("default" is the game's own choice) and the one SDL gave, the window size,
# the peak resident memory, start to the first frame on screen (the loading screen) and to the title's first
# frame, the average and 99th-percentile frame of the run the bot steers, and the CPU time of the whole process.
# Needs: xvfb-run, xauth, GNU time (/usr/bin/time); scripts/install-deps.sh installs them.
set -euo pipefail

builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
run_frames="${RUN_FRAMES:-600}"
sizes="${SIZES:-360x640 720x1280 1080x1920}"
headless_seconds="${HEADLESS_SECONDS:-3600}"
pin=()
if [ -n "${CPUS:-}" ]; then
  pin=(taskset -c "$CPUS")
fi

for tool in xvfb-run xauth /usr/bin/time; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "window_bench: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
for b in "${builds[@]}"; do
  if [ ! -x "$b/snowlane" ]; then
    echo "window_bench: $b/snowlane not found; build first (make build BUILD=$b)" >&2
    exit 1
  fi
  if ! "$b/snowlane" --help | grep -q -- '--run-frames'; then
    echo "window_bench: $b/snowlane has no --run-frames, so its run frames cannot be told apart" >&2
    exit 1
  fi
done

work="$(mktemp -d -t snowlane-window-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

cpus="$(nproc)"
[ -z "${CPUS:-}" ] || cpus="$CPUS (pinned)"
echo "Snowlane window benchmark: $run_frames run frames, vsync off, bot playing, CPUs: $cpus"
printf '%-15s %-9s %-9s %-10s %8s %9s %9s %10s %10s %7s\n' \
  build asked sdl_name window peak_MB loading_ms title_ms run_avg_ms run_p99_ms cpu_s

# One windowed run: LABEL RENDERER SIZE COMMAND...
measure() {
  local build="$1" renderer="$2" size="$3"
  shift 3
  local w="${size%x*}" h="${size#*x}"
  local tag="$work/${build//\//_}-$renderer-$size"
  # The screen is a little larger than the window, so that nothing of it is clipped.
  if ! SDL_AUDIODRIVER=dummy "${pin[@]}" xvfb-run -a -s "-screen 0 $((w + 64))x$((h + 64))x24" \
      /usr/bin/time -v -o "$tag.time" "$@" >"$tag.out" 2>"$tag.log"; then
    echo "window_bench: $build, $renderer at $size failed:" >&2
    tail -n 20 "$tag.log" >&2
    return 0
  fi
  local report
  report="$(grep '^fps-report:' "$tag.out" || true)"
  field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$report"; }
  local rss_kb user sys
  rss_kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tag.time")"
  user="$(sed -n 's/.*User time (seconds): //p' "$tag.time")"
  sys="$(sed -n 's/.*System time (seconds): //p' "$tag.time")"
  printf '%-15s %-9s %-9s %-10s %8.1f %9s %9s %10s %10s %7.2f\n' \
    "$build" "$renderer" "$(field renderer)" "$size" "$(awk -v k="$rss_kb" 'BEGIN { print k / 1024 }')" \
    "$(field first_present_ms)" "$(field title_ms)" "$(field run_avg_ms)" "$(field run_p99_ms)" \
    "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')"
}

# A game run: BUILD RENDERER(default|software|gpu) SIZE
measure_game() {
  local build="$1" renderer="$2" size="$3"
  local args=(--autoplay --no-vsync --fps-report --window "$size" --run-frames "$run_frames"
    --data-dir "$work/${build//\//_}-$renderer-$size.data")
  [ "$renderer" = default ] || args+=(--renderer "$renderer")
  measure "$build" "$renderer" "$size" "$build/snowlane" "${args[@]}"
}

bare="${builds[-1]}/snowlane_bare_loop"
if [ -x "$bare" ]; then
  for size in $sizes; do
    measure "bare SDL2 loop" software "$size" "$bare" "$size" "$run_frames"
  done
fi
for b in "${builds[@]}"; do
  measure_game "$b" default 720x1280
  for renderer in software gpu; do
    for size in $sizes; do
      measure_game "$b" "$renderer" "$size"
    done
  done
done

# The headless run's preferences go to memory where there is a tmpfs: its figure is the game's speed, not the
# disk's (every save is synced to disk).
shm_data=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm_data="$(mktemp -d -p /dev/shm snowlane-bench.XXXXXX)"
  trap 'rm -rf "$work" "$shm_data"' EXIT
fi
echo
echo "Headless: $headless_seconds s of game time with the bot playing${shm_data:+ (preferences on /dev/shm)}"
printf '%-15s %8s %8s %8s\n' build wall_s cpu_s peak_MB
for b in "${builds[@]}"; do
  tag="$work/${b//\//_}-headless"
  data="${shm_data:-$work}/${b//\//_}-headless.data"
  if ! "${pin[@]}" /usr/bin/time -f '%e %U %S %M' -o "$tag.time" "$b/snowlane" --headless --autoplay \
      --seconds "$headless_seconds" --data-dir "$data" >"$tag.out" 2>"$tag.log"; then
    echo "window_bench: the headless run of $b failed:" >&2
    tail -n 20 "$tag.log" >&2
    continue
  fi
  read -r wall user sys rss_kb <"$tag.time"
  printf '%-15s %8s %8.2f %8.1f\n' "$b" "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" \
    "$(awk -v k="$rss_kb" 'BEGIN { print k / 1024 }')"
done

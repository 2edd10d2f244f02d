#!/usr/bin/env bash
# The windowed game measured as a player runs it: each run starts the game under a private virtual X display
# (Xvfb) with a fixed window size and vsync off; the bot taps through the title and the story and plays until it
# has steered a run for RUN_FRAMES frames. Then the session: the game paced at 60 Hz as a player has it, the bot
# playing run after run for SESSION_SECONDS, counting the frames after the title's first one that took longer than
# 16.7 ms and 33 ms and where they fell (the close-up, a frame that waited on pictures being decoded, or the screen
# on top). Then one headless hour of bot play. Every windowed run has the heap counter
# (build/libsnowlane_malloc_counter.so) preloaded where it is built: the allocations per run frame count every
# malloc of the game's thread, in the game, SDL and Xlib alike.
#
# Usage: bench/window_bench.sh [BUILD_DIR...]     (default: build)
#   Several build folders are measured one after the other in the same pass, so that their figures compare.
# Environment:
#   RUN_FRAMES  frames of a run under way to measure (default 600)
#   SIZES       window sizes (default "360x640 720x1280 1080x1920")
#   CPUS        a CPU list for taskset, e.g. "0,1" to measure as on a two-core machine (default: every CPU)
#   HEADLESS_SECONDS  game time of the headless run (default 3600)
#   SESSION_SECONDS   game time of each paced session (default 600; 0 leaves the sessions out)
#   SESSION_SIZES     window sizes of the sessions (default "720x1280 1080x1920"); each also runs on CPUs 0 and 1
#   SESSION_PARALLEL  1 runs every session of the pass at once (they are paced, so mostly idle; default 0)
#
# Columns: the renderer asked for ("default" is the game's own choice) and the one SDL gave, the window size,
# the peak resident memory, start to the first frame on screen (the loading screen) and to the title's first
# frame, the average and 99th-percentile frame of the run the bot steers, the CPU time of the whole process, the
# heap allocations per run frame and how many run frames allocated at all (the others are the steady frames).
# Needs: xvfb-run, xauth, GNU time (/usr/bin/time); scripts/install-deps.sh installs them.
set -euo pipefail

builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
run_frames="${RUN_FRAMES:-600}"
sizes="${SIZES:-360x640 720x1280 1080x1920}"
headless_seconds="${HEADLESS_SECONDS:-3600}"
session_seconds="${SESSION_SECONDS:-600}"
session_sizes="${SESSION_SIZES:-720x1280 1080x1920}"
session_parallel="${SESSION_PARALLEL:-0}"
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
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-15s %-9s %-9s %-10s %8s %9s %9s %10s %10s %7s %12s %13s\n' \
  build asked sdl_name window peak_MB loading_ms title_ms run_avg_ms run_p99_ms cpu_s allocs/frame frames_alloc

# The heap counter built beside a game: preloaded into its runs.
counter_of() {
  local lib="$1/libsnowlane_malloc_counter.so"
  [ -f "$lib" ] && echo "$(cd "$(dirname "$lib")" && pwd)/$(basename "$lib")"
  return 0
}

# One windowed run under its own virtual display: TAG SIZE PRELOAD COMMAND... (the pinning in `pin`)
run_windowed() {
  local tag="$1" size="$2" preload="$3"
  shift 3
  local w="${size%x*}" h="${size#*x}"
  # The screen is a little larger than the window, so that nothing of it is clipped.
  SDL_AUDIODRIVER=dummy "${pin[@]}" xvfb-run -a -s "-screen 0 $((w + 64))x$((h + 64))x24" \
    env ${preload:+LD_PRELOAD="$preload"} /usr/bin/time -v -o "$tag.time" "$@" >"$tag.out" 2>"$tag.log"
}

# One windowed run: LABEL RENDERER SIZE PRELOAD COMMAND...
measure() {
  local build="$1" renderer="$2" size="$3" preload="$4"
  shift 4
  local tag="$work/${build//\//_}-$renderer-$size"
  if ! run_windowed "$tag" "$size" "$preload" "$@"; then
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
  local allocs allocating
  allocs="$(sed -n 's/.* allocs_per_run_frame=\([^ ]*\).*/\1/p' "$tag.out")"
  allocating="$(sed -n 's/.* run_frames_allocating=\([^ ]*\).*/\1/p' "$tag.out")"
  printf '%-15s %-9s %-9s %-10s %8.1f %9s %9s %10s %10s %7.2f %12s %13s\n' \
    "$build" "$renderer" "$(field renderer)" "$size" "$(awk -v k="$rss_kb" 'BEGIN { print k / 1024 }')" \
    "$(field first_present_ms)" "$(field title_ms)" "$(field run_avg_ms)" "$(field run_p99_ms)" \
    "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "${allocs:--}" "${allocating:--}"
}

# A game run: BUILD RENDERER(default|software|gpu) SIZE
measure_game() {
  local build="$1" renderer="$2" size="$3"
  local args=(--autoplay --no-vsync --fps-report --window "$size" --run-frames "$run_frames"
    --data-dir "$work/${build//\//_}-$renderer-$size.data")
  [ "$renderer" = default ] || args+=(--renderer "$renderer")
  measure "$build" "$renderer" "$size" "$(counter_of "$build")" "$build/snowlane" "${args[@]}"
}

bare="${builds[-1]}/snowlane_bare_loop"
if [ -x "$bare" ]; then
  for size in $sizes; do
    measure "bare SDL2 loop" software "$size" "$(counter_of "${builds[-1]}")" "$bare" "$size" "$run_frames"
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

# The paced sessions: BUILD SIZE CPUS(empty: every CPU) TAG
session() {
  local build="$1" size="$2" cpus="$3" tag="$4"
  local pin=()
  [ -z "$cpus" ] || pin=(taskset -c "$cpus")
  run_windowed "$tag" "$size" "$(counter_of "$build")" "$build/snowlane" --autoplay --fps-report --window "$size" \
    --renderer software --seconds "$session_seconds" --data-dir "$tag.data" || echo failed >"$tag.failed"
}
if [ "$session_seconds" != 0 ]; then
  echo
  echo "Sessions: $session_seconds s of game time each, paced at 60 Hz, software renderer, the bot playing" \
    "(load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)$([ "$session_parallel" = 1 ] && echo '; all at once'))"
  tags=()
  labels=()
  for b in "${builds[@]}"; do
    for size in $session_sizes; do
      for cpus in "" "0,1"; do
        tag="$work/${b//\//_}-session-$size-${cpus:-all}"
        tags+=("$tag")
        labels+=("$(printf '%-15s %-10s %-5s' "$b" "$size" "${cpus:-all}")")
        if [ "$session_parallel" = 1 ]; then
          session "$b" "$size" "$cpus" "$tag" &
        else
          session "$b" "$size" "$cpus" "$tag"
        fi
      done
    done
  done
  wait
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%-15s %-10s %-5s %8s %8s %9s %9s %9s %12s  %s\n' build window cpus peak_MB frames over_16ms over_33ms \
    worst_ms allocs/frame "where (over 16.7 / over 33 ms)"
  for i in "${!tags[@]}"; do
    tag="${tags[$i]}"
    if [ -f "$tag.failed" ]; then
      echo "${labels[$i]} failed:"
      tail -n 20 "$tag.log"
      continue
    fi
    slow="$(grep '^fps-report-slow:' "$tag.out" || true)"
    sfield() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$slow"; }
    rss_kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tag.time")"
    allocs="$(sed -n 's/.* allocs_per_run_frame=\([^ ]*\).*/\1/p' "$tag.out")"
    printf '%s %8.1f %8s %9s %9s %9s %12s  %s\n' "${labels[$i]}" \
      "$(awk -v k="$rss_kb" 'BEGIN { print k / 1024 }')" "$(sfield frames_after_title)" "$(sfield over_16ms)" \
      "$(sfield over_33ms)" "$(sfield worst_ms)" "${allocs:--}" "$(sed -n 's/.*where: *//p' <<<"$slow")"
  done
fi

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

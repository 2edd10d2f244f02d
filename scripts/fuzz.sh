#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for SECONDS (default 300), all at once, each
# seeded from the game's own files and the reproducers in fuzz/seeds. Fails when any target finds a crash, a hang or
# a memory blow-up; what it found is kept in build-fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
# CI sets both, so that a landing replays one fixed stretch of fuzzing and passes or fails the same way every time;
# by hand, leave them unset to explore afresh for the whole time.
fuzz_seed=${FUZZ_SEED:-}
fuzz_runs=${FUZZ_RUNS:-}
jobs=${JOBS:-$(nproc)}
dir=build-fuzz


cmake -S . -B "$dir" -G Ninja -DSNOWLANE_FUZZ=ON -DSNOWLANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j "$jobs" --target fuzz_targets

# A fixed stretch starts from the seeds alone: what earlier runs added to the corpus would change its path.
if [ -n "$fuzz_seed" ]; then
  rm -rf "$dir/corpus"
fi

seed() { # target, then folders and files whose contents seed it
  local target=$1
  shift
  mkdir -p "$dir/corpus/$target"
  for from in "$@"; do
    if [ -d "$from" ]; then
      find "$from" -maxdepth 1 -type f -exec cp -n {} "$dir/corpus/$target/" \;
    elif [ -f "$from" ]; then
      cp -n "$from" "$dir/corpus/$target/"
    fi
  done
}
seed scene_loader_fuzz assets/scene.json assets/scene fuzz/seeds/scene
seed scene_render_fuzz assets/scene.json assets/scene fuzz/seeds/scene
seed prefs_fuzz fuzz/seeds/prefs
seed script_fuzz fuzz/seeds/script
seed svg_fuzz assets/sprites fuzz/seeds/svg
seed gl_cache_fuzz fuzz/seeds/glcache
seed leaderboard_fuzz fuzz/seeds/leaderboard
seed recorder_fuzz fuzz/seeds/recorder
seed loading_scene_fuzz assets/loading.json fuzz/seeds/loading

mkdir -p "$dir/artifacts" "$dir/logs"
declare -A dict=([scene_loader_fuzz]=fuzz/scene.dict [scene_render_fuzz]=fuzz/scene.dict [svg_fuzz]=fuzz/svg.dict
  [loading_scene_fuzz]=fuzz/scene.dict)
pids=()
targets=(scene_loader_fuzz scene_render_fuzz prefs_fuzz script_fuzz svg_fuzz gl_cache_fuzz leaderboard_fuzz
  recorder_fuzz loading_scene_fuzz)
for t in "${targets[@]}"; do
  args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1
    -artifact_prefix="$dir/artifacts/$t-")
  if [ -n "$fuzz_seed" ]; then
    args+=(-seed="$fuzz_seed")
  fi
  if [ -n "$fuzz_runs" ]; then
    args+=(-runs="$fuzz_runs")
  fi
  # SDL_image's SVG parser leaks a few bytes on some malformed files; that is no crash, hang or blow-up.
  if [ "$t" = svg_fuzz ]; then
    args+=(-detect_leaks=0)
  fi
  if [ -n "${dict[$t]:-}" ]; then
    args+=(-dict="${dict[$t]}")
  fi
  leaks=1
  if [ "$t" = svg_fuzz ]; then
    leaks=0
  fi
  ASAN_OPTIONS="detect_leaks=$leaks" "$dir/$t" "${args[@]}" "$dir/corpus/$t" >"$dir/logs/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $t: $runs runs, nothing found"
  else
    echo "fuzz: $t FOUND A PROBLEM (see $dir/logs/$t.log and $dir/artifacts):"
    grep -E "ERROR|SUMMARY|Test unit written" "$dir/logs/$t.log" | head -5 || true
    failed=1
  fi
done
exit $failed

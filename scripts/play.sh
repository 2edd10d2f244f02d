#!/usr/bin/env bash
# `make play`: the game in a window; on a machine without a display, a short headless run and its trace summary.
# Usage: scripts/play.sh [BUILD_DIR] [game options...]
set -euo pipefail
build="${1:-build}"
if [ $# -gt 0 ]; then
  shift
fi
game="$build/snowlane"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running '$game --headless' for 20 s of game time instead."
trace="$(mktemp -t snowlane-trace.XXXXXX.jsonl)"
data="$(mktemp -d -t snowlane-data.XXXXXX)"
trap 'rm -rf "$data"' EXIT
"$game" --headless --seconds 20 --data-dir "$data" --trace "$trace" "$@"
echo "Trace summary ($trace):"
grep -o '"ev":"[a-z]*"' "$trace" | sort | uniq -c | sed 's/"ev":/  /'

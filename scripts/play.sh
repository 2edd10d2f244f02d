#!/usr/bin/env bash
# `make play`: the game in a window; on a machine without a display, a short headless run and its trace summary.
set -euo pipefail
build="${1:-build}"
game="$build/snowlane"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game"
fi

echo "No display found: running the game headless for 20 seconds instead (see: $game --headless --help)."
trace="$(mktemp -t snowlane-trace.XXXXXX.jsonl)"
data="$(mktemp -d -t snowlane-data.XXXXXX)"
"$game" --headless --seconds 20 --data-dir "$data" --trace "$trace"
echo "Trace summary ($trace):"
grep -o '"ev":"[a-z]*"' "$trace" | sort | uniq -c | sed 's/"ev":/  /'

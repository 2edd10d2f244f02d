#!/usr/bin/env bash
# `make play`: the game in a window; on a machine without a display, the bot plays headless for 20 s and the
# summary says what happened.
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

echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): the bot plays '$game --headless' for 20 s of game time."
trace="$(mktemp -t snowlane-trace.XXXXXX.jsonl)"
data="$(mktemp -d -t snowlane-data.XXXXXX)"
trap 'rm -rf "$data"' EXIT
# A fresh data folder, so that the player's own coins and best distance are neither shown nor changed.
"$game" --headless --autoplay --seconds 20 --data-dir "$data" --trace "$trace" "$@"
echo "The trace holds every event of the session, one JSON object a line; with a window, 'make play' opens the game."

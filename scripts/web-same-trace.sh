#!/usr/bin/env bash
# The browser build plays the same game as the desktop: the same script and seed give the same trace, byte for
# byte. Runs tests/web/session.txt (the store with a purchase, the title, the intro and a run) headless in both
# builds, each with a data folder of its own in a temporary folder, and compares the traces.
#
# Usage: scripts/web-same-trace.sh [DESKTOP_BUILD] [WEB_BUILD]   (default: build build-web)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
desktop=${1:-build}/snowlane
web=${2:-build-web}/snowlane_node.js
for f in "$desktop" "$web"; do
  [ -f "$f" ] || { echo "web-same-trace: $f is missing (make build, make web)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --no-ad-fill: an interstitial would cover the title's buttons at random; the ad requests still go in the trace.
args=(--headless --no-ad-fill --assets "$root/assets" --script "$root/tests/web/session.txt")
failed=0
for seed in 1 7; do
  "$desktop" "${args[@]}" --seed "$seed" --data-dir "$work/desktop-$seed" --trace "$work/desktop-$seed.jsonl" \
    >"$work/desktop-$seed.out" 2>&1
  # This node cannot fetch a local file for the runtime; it reads the .wasm from disk without fetch.
  node --no-experimental-fetch "$web" "${args[@]}" --seed "$seed" --data-dir "$work/web-$seed" \
    --trace "$work/web-$seed.jsonl" >"$work/web-$seed.out" 2>&1
  lines=$(wc -l <"$work/desktop-$seed.jsonl")
  if ! grep -q '"ev":"nav","op":"push","stack":\["StartScene","Cinimatics","MainMenuScene"\]' \
      "$work/desktop-$seed.jsonl"; then
    echo "web-same-trace: seed $seed: the desktop run never reached a run; the session script is stale" >&2
    failed=1
  elif cmp -s "$work/desktop-$seed.jsonl" "$work/web-$seed.jsonl"; then
    echo "web-same-trace: seed $seed: the same $lines trace lines"
  else
    echo "web-same-trace: seed $seed: the traces differ:" >&2
    diff "$work/desktop-$seed.jsonl" "$work/web-$seed.jsonl" | head -20 >&2 || true
    failed=1
  fi
done
exit $failed

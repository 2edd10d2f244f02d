#!/usr/bin/env bash
# Draws the AppStream screenshots with the game's offscreen renderer: the title, a run and the store, at the
# virtual screen's 720 x 1280, from a fixed seed and a fresh data folder, with no advertisement filled (an ad
# would hide the screen it stands for). The metainfo names them under SNOWLANE_HOMEPAGE/screenshots.
# Usage: scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]   (default: build, packaging/screenshots)
set -euo pipefail
build="${1:-build}"
out="${2:-$(dirname "$0")/../packaging/screenshots}"
tmp="$(mktemp -d -t snowlane-shots.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
out="$(cd "$out" && pwd)"

cat >"$tmp/shots.txt" <<SCRIPT
3 shot $tmp/title.png
3.5 click Root/TitleScreen/StoreButton
5 shot $tmp/store.png
5.5 click Root/StoreScreen/BackButton
6.5 click Root/TitleScreen/PlayButton
8 click Root/CinematicScreen/skipButton
9 key tap Left
13 key tap Right
16 shot $tmp/run.png
16.5 quit
SCRIPT

log="$("$build/snowlane" --headless --render --no-ad-fill --seed 7 --data-dir "$tmp/data" --script "$tmp/shots.txt" 2>&1)"
if grep -q '^\[error\]' <<<"$log"; then
  echo "screenshots: the game reported an error:" >&2
  echo "$log" >&2
  exit 1
fi
for name in title store run; do
  if [ ! -s "$tmp/$name.png" ]; then
    echo "screenshots: $name.png was not drawn" >&2
    echo "$log" >&2
    exit 1
  fi
  mv "$tmp/$name.png" "$out/$name.png"
  chmod 644 "$out/$name.png"
done
echo "screenshots: title.png, store.png and run.png in $out"

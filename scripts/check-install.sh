#!/usr/bin/env bash
# Installs a build into a temporary prefix, moves the prefix (the game must find its files from its own place,
# not from the build), checks what a desktop expects of the installed files and starts the installed game
# headless for a few seconds.
# Usage: scripts/check-install.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
tmp="$(mktemp -d -t snowlane-install.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/staged" >/dev/null
mv "$tmp/staged" "$tmp/prefix"
prefix="$tmp/prefix"
id=org.snowlane.snowlane

for f in bin/snowlane share/snowlane/scene.json share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png share/man/man6/snowlane.6.gz share/snowlane/icon.svg \
         share/doc/snowlane/copyright share/doc/snowlane/changelog.gz; do
  if [ ! -f "$prefix/$f" ]; then
    echo "check-install: $f is not installed" >&2
    exit 1
  fi
done
if ! compgen -G "$prefix/share/snowlane/sounds/*.wav" >/dev/null || ! compgen -G "$prefix/share/snowlane/sprites/*.svg" >/dev/null; then
  echo "check-install: the sounds or the sprites are not installed" >&2
  exit 1
fi
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null
zcat "$prefix/share/man/man6/snowlane.6.gz" | groff -man -Tutf8 -ww -z

"$prefix/bin/snowlane" --version
out="$("$prefix/bin/snowlane" --headless --autoplay --seconds 5 --verbose --data-dir "$tmp/data" 2>&1)"
if ! grep -qF "] assets: $prefix/share/snowlane" <<<"$out"; then
  echo "check-install: the installed game did not take its assets from $prefix/share/snowlane:" >&2
  echo "$out" >&2
  exit 1
fi
echo "check-install: the installed game ran: $(tail -n 1 <<<"$out")"

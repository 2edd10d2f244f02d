#!/usr/bin/env bash
# scripts/install-deps.sh as root, as a user with sudo and as a user without it, against stand-ins for id, sudo,
# dpkg-query and apt-get: what it runs, through what, and with which environment. The stand-in sudo clears the
# environment as the real one does.
# Usage: tests/scripts/install_deps_test.sh SCRIPT
set -euo pipefail
script="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
tmp="$(mktemp -d -t snowlane-deps-test.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
bin="$tmp/bin"
mkdir -p "$bin"
for tool in bash grep env cat; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
cat >"$bin/id" <<'STUB'
#!/bin/sh
echo "$FAKE_UID"
STUB
# Every package is installed but those named in FAKE_MISSING.
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
for p in $FAKE_MISSING; do
  [ "$p" = "$3" ] && exit 1
done
printf 'install ok installed'
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $* frontend=${DEBIAN_FRONTEND:-unset} via=${VIA_SUDO:-direct}" >>"$LOG"
STUB
cat >"$bin/sudo" <<'STUB'
#!/bin/sh
exec env -i PATH="$PATH" LOG="$LOG" VIA_SUDO=sudo "$@"
STUB
chmod +x "$bin"/id "$bin"/dpkg-query "$bin"/apt-get "$bin"/sudo

failures=0
passed=0
check() { # name, expected status, expected log (or "-" for none), then the script's arguments
  local name=$1 want_status=$2 want_log=$3
  shift 3
  : >"$tmp/log"
  local status=0
  LOG="$tmp/log" PATH="$bin" "$bin/bash" "$script" "$@" >"$tmp/out" 2>&1 || status=$?
  local log
  log="$(cat "$tmp/log")"
  if [ "$status" != "$want_status" ] || { [ "$want_log" = "-" ] && [ -n "$log" ]; } ||
    { [ "$want_log" != "-" ] && [ "$log" != "$want_log" ]; }; then
    echo "FAIL $name: status $status (wanted $want_status)"
    echo "  apt-get calls: ${log:-none}"
    echo "  wanted:        $want_log"
    sed 's/^/  output: /' "$tmp/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
    passed=$((passed + 1))
  fi
}

export FAKE_MISSING="make lintian"
FAKE_UID=0 check "root installs directly" 0 "apt-get update -qq frontend=noninteractive via=direct
apt-get install -y -qq make lintian frontend=noninteractive via=direct" play package
FAKE_UID=1000 check "a user installs through sudo, non-interactively" 0 "apt-get update -qq frontend=noninteractive via=sudo
apt-get install -y -qq make lintian frontend=noninteractive via=sudo" play package
FAKE_UID=1000 check "only the task's packages" 0 "apt-get update -qq frontend=noninteractive via=sudo
apt-get install -y -qq make frontend=noninteractive via=sudo" play
FAKE_UID=0 check "an unknown task is refused" 2 - play tests
FAKE_MISSING="" FAKE_UID=1000 check "nothing missing runs nothing" 0 -
rm "$bin/sudo"
FAKE_UID=1000 check "a user without sudo is told what to run as root" 1 - play
if grep -q "apt-get install make" "$tmp/out"; then
  echo "ok   the message without sudo names the command"
  passed=$((passed + 1))
else
  echo "FAIL the message without sudo names the command: $(cat "$tmp/out")"
  failures=$((failures + 1))
fi
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]

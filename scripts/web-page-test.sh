#!/usr/bin/env bash
# The browser build's page test (tests/web/page.test.mjs) in Debian's headless Chromium, driven by puppeteer-core
# from npm, which downloads no browser. Installs chromium and npm when they are missing, and the test's npm
# packages as the lock file pins them. The test serves the page itself on 127.0.0.1.
#
# Usage: scripts/web-page-test.sh [WEB_BUILD]   (default: build-web)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
web=$(cd "${1:-build-web}" && pwd)

missing=()
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  echo "web-page-test: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
fi

cd "$root/tests/web"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
SNOWLANE_WEB_DIR="$web" CHROMIUM="$(command -v chromium)" npm test --silent

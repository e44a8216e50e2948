#!/usr/bin/env bash
# Installs what the browser build needs: Debian's emscripten, chromium, the tools that turn
# Debian's source packages into the browser libraries, a deb-src entry so `apt-get source`
# can serve them, and the pinned browser driver from the npm registry.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PKGS=(emscripten node-acorn chromium dpkg-dev tcl gzip python3 curl)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The source entry mirrors the machine's own binary entries.
SRC_LIST=/etc/apt/sources.list.d/chomp-deb-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$SRC_LIST" >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/chomp-deb-src.list >/dev/null
  fi
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  $SUDO apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages for the browser build: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The browser driver, pinned in package-lock.json, installed beside its script.
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi

#!/usr/bin/env bash
# Installs what the build, the tests and the browser build need, only when something is
# missing: one `apt-get update`, then one `apt-get install` of the missing Debian packages
# (through sudo when not root), then the browser test's pinned driver from the npm registry.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PKGS=(build-essential cmake pkg-config git
      libsqlite3-dev libbullet-dev libsdl2-dev libsdl2-mixer-dev libglm-dev
      nlohmann-json3-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev
      fonts-dejavu-core libgl1-mesa-dri
      # text: shaping, directions and clusters, fallback fonts for every script and emoji
      libharfbuzz-dev libfreetype-dev libfontconfig-dev libicu-dev
      fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji libgl-dev libegl1 libegl-mesa0
      clang libclang-rt-14-dev  # fuzz/run: libFuzzer (its seeds need python3)
      # the browser build: Debian's emscripten, chromium for its test, and what turns
      # Debian's source packages into the browser's libraries
      emscripten node-acorn chromium dpkg-dev tcl gzip curl
      openssl  # ./play --web --https: the certificate made on the machine
      python3-fonttools  # the browser build: the part of the game's font the page draws
      # tools/balance_report.py and tools/kill_campaign.py
      python3 python3-matplotlib)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The browser's libraries come from `apt-get source`: a deb-src entry mirroring the
# machine's own binary entries.
need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/chomp-deb-src.sources >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/chomp-deb-src.list >/dev/null
  fi
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  $SUDO apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
# The browser test's driver, pinned in tools/web/package-lock.json, installed beside it.
if [ ! -d "$here/tools/web/node_modules/playwright-core" ]; then
  (cd "$here/tools/web" && npm ci --no-audit --no-fund --loglevel=error)
fi

#!/usr/bin/env bash
# Builds the browser version into build-web/ (or $WEB_BUILD_DIR): the libraries' cache first
# (once per machine), then the game. Prints nothing but errors and the folder of the site it
# built (OUT/site: what a web host serves).
#   CHOMP_WEB_JOBS   parallel jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/../.."
./deps.sh >&2
LIBS=$(./tools/web/libs.sh)
OUT=${WEB_BUILD_DIR:-build-web}
export NODE_PATH=/usr/share/nodejs
if [ ! -f "$OUT/CMakeCache.txt" ] || ! grep -q "^CHOMP_WEB_LIBS:.*=$LIBS\$" "$OUT/CMakeCache.txt"; then
  mkdir -p "$OUT"
  emcmake cmake -S . -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DCHOMP_WEB_LIBS="$LIBS" >"$OUT/configure.log" 2>&1 ||
    { cat "$OUT/configure.log" >&2; exit 1; }
fi
cmake --build "$OUT" -j"${CHOMP_WEB_JOBS:-$(nproc)}" --target chomp >&2
echo "$OUT/site"

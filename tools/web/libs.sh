#!/usr/bin/env bash
# Builds the libraries of the browser build once, from Debian's source packages, into a cache
# outside the clone keyed by their versions, and prints the cache folder. Later builds on the
# same machine reuse it. Needs what tools/web/deps.sh installs.
#   CHOMP_WEB_JOBS   parallel jobs (default: every core)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
JOBS=${CHOMP_WEB_JOBS:-$(nproc)}
src_version() { apt-get source --print-uris "$1" 2>/dev/null | awk '/\.dsc /{sub(/\.dsc$/,"",$2); print $2}'; }
pkg_version() { dpkg-query -W -f='${Version}' "$1"; }

SDL=$(src_version libsdl2) MIXER=$(src_version libsdl2-mixer)
BULLET=$(src_version bullet) SQLITE=$(src_version sqlite3)
for v in "$SDL" "$MIXER" "$BULLET" "$SQLITE"; do
  [ -n "$v" ] || { echo "libs.sh: apt-get source serves no such package (is there a deb-src entry?)" >&2; exit 1; }
done
HEADERS="json-$(pkg_version nlohmann-json3-dev) glm-$(pkg_version libglm-dev) stb-$(pkg_version libstb-dev)"
EMCC=$(pkg_version emscripten)
# The recipe is part of the key: a change to this script builds a new cache.
RECIPE=$(sha256sum "$0" | cut -c1-10)
KEY=$(printf '%s_' "$SDL" "$MIXER" "$BULLET" "$SQLITE" "emscripten-$EMCC" "$RECIPE" | tr -c 'A-Za-z0-9._+\n-' '_')
KEY=${KEY%_}
ROOT=${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/chomp-web
OUT=$ROOT/$KEY
if [ -f "$OUT/done" ]; then echo "$OUT"; exit 0; fi

mkdir -p "$ROOT"
exec 9>"$ROOT/.lock"
flock 9
if [ -f "$OUT/done" ]; then echo "$OUT"; exit 0; fi
start=$(date +%s)
WORK=$(mktemp -d "$ROOT/.build.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
STAGE=$WORK/out
mkdir -p "$STAGE/include" "$STAGE/lib"
log() { echo "libs.sh: $*" >&2; }
log "building the browser libraries into $OUT ($JOBS jobs)"
cd "$WORK"
apt-get source -q libsdl2 libsdl2-mixer bullet sqlite3 >"$WORK/source.log" 2>&1 ||
  { cat "$WORK/source.log" >&2; exit 1; }
export NODE_PATH=/usr/share/nodejs
# Build everything out of the source tree so the downloaded tree stays as Debian ships it.
quiet() { "$@" >"$WORK/step.log" 2>&1 || { tail -40 "$WORK/step.log" >&2; exit 1; }; }

log "SDL2 ($SDL)"
quiet emcmake cmake -S libsdl2-[0-9]*/ -B sdl-build -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$STAGE" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
quiet cmake --build sdl-build -j"$JOBS" --target install

log "SDL2_mixer, WAV only ($MIXER)"
quiet emcmake cmake -S libsdl2-mixer-[0-9]*/ -B mixer-build -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$STAGE" -DCMAKE_PREFIX_PATH="$STAGE" -DSDL2_DIR="$STAGE/lib/cmake/SDL2" \
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
quiet cmake --build mixer-build -j"$JOBS" --target install

log "Bullet, from its unity sources ($BULLET)"
b=$(ls -d bullet-[0-9]*/)
mkdir -p bullet-build
for u in btLinearMathAll btBulletCollisionAll btBulletDynamicsAll; do
  em++ -O2 -DNDEBUG -I"$b/src" -c "$b/src/$u.cpp" -o "bullet-build/$u.o" &
done
wait
emar rcs "$STAGE/lib/libBullet.a" bullet-build/*.o
mkdir -p "$STAGE/include/bullet"
(cd "$b/src" && find . -name '*.h' -exec cp --parents {} "$STAGE/include/bullet/" \;)

log "SQLite amalgamation ($SQLITE)"
s=$(ls -d sqlite3-[0-9]*/)
mkdir -p sqlite-build
(cd sqlite-build && quiet "../$s/configure" --disable-tcl && quiet make sqlite3.c)
cp sqlite-build/sqlite3.h "$STAGE/include/"
emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
  -c sqlite-build/sqlite3.c -o sqlite-build/sqlite3.o
emar rcs "$STAGE/lib/libsqlite3.a" sqlite-build/sqlite3.o

log "header-only libraries ($HEADERS)"
copy_pkg_headers() {  # package, folder under /usr/include to copy
  dpkg -L "$1" | grep "^/usr/include/$2/" | while read -r f; do
    [ -f "$f" ] && install -D -m644 "$f" "$STAGE/include/${f#/usr/include/}"
  done
}
copy_pkg_headers nlohmann-json3-dev nlohmann
copy_pkg_headers libglm-dev glm
copy_pkg_headers libstb-dev stb

echo "$KEY" >"$STAGE/done"
rm -rf "$OUT"
mv "$STAGE" "$OUT"
log "done in $(( $(date +%s) - start )) s"
echo "$OUT"

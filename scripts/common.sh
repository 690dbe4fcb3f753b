# Shared by the run and test scripts: build directories and a private X server.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 4)}"

# Compiles go through ccache where it is installed; paths below the root are
# hashed relative to it and the build folder is left out of the hash, so
# clones in other folders share the cache.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# build DIR [cmake options...]: configure and build the whole tree in DIR
# (only the targets in $TARGETS when it is set).
build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$dir" -j "$JOBS" ${TARGETS:+--target $TARGETS}
}

XVFB_PID=""
XVFB_NUMBER_FILE=""
# start_xvfb: a fresh Xvfb with one 1280x480 screen; sets DISPLAY. Xvfb
# picks a free display number itself and writes it to fd 3, so servers
# started side by side never race for one. It never resets: by default the
# server starts over when its last client leaves, and a test's next program
# run that connects meanwhile finds no display.
start_xvfb() {
  XVFB_NUMBER_FILE="$(mktemp)"
  Xvfb -displayfd 3 -noreset -screen 0 1280x480x24 -nolisten tcp 3>"$XVFB_NUMBER_FILE" >/dev/null 2>&1 &
  XVFB_PID=$!
  local i
  for i in $(seq 1 600); do
    if grep -q '^[0-9][0-9]*$' "$XVFB_NUMBER_FILE" 2>/dev/null; then
      export DISPLAY=":$(head -n1 "$XVFB_NUMBER_FILE")"
      return 0
    fi
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
    sleep 0.05
  done
  echo "could not start Xvfb" >&2
  return 1
}
stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_NUMBER_FILE" ]; then rm -f "$XVFB_NUMBER_FILE"; fi
}

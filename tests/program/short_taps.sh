#!/usr/bin/env bash
# Runs the test menu (-t) again and again with taps of TEST shorter than the
# I/O thread's polling period, each run in a fresh copy of the data root;
# every run must end with status 0.
#   tests/program/short_taps.sh [BUILD_DIR] [RUNS]
# Needs a display (see scripts/common.sh: start_xvfb).
set -u
BUILD="${1:-build}"
RUNS="${2:-50}"
EXE="$BUILD/dino"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dino_taps_XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
SCRIPTS=("30 tap test" "1 tap test" $'30 press test\n30 release test')
failures=0
for script in "${SCRIPTS[@]}"; do
  printf '%s\n' "$script" > "$WORK/script.txt"
  for i in $(seq 1 "$RUNS"); do
    root="$WORK/run"
    rm -rf "$root" && mkdir -p "$root" && cp -r "$BUILD/data_root" "$root/data_root"
    timeout 120 "$EXE" -t --data-root "$root/data_root/" --input-script "$WORK/script.txt" > "$WORK/out.txt" 2>&1
    rc=$?
    if [ "$rc" -ne 0 ]; then
      failures=$((failures + 1))
      echo "run $i of [${script//$'\n'/; }]: status $rc"
      tail -5 "$WORK/out.txt"
    fi
  done
  echo "[${script//$'\n'/; }]: $RUNS runs done"
done
echo "failures: $failures"
[ "$failures" -eq 0 ]

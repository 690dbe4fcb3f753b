#!/usr/bin/env bash
# Runs a whole-program test executable in a mount namespace of its own, with
# a private /tmp/rykoboot (the boot marker's folder) and a private Xvfb, so
# that the whole-program tests can run side by side.
set -euo pipefail
if [ "${DINO_OWN_NAMESPACE:-}" != 1 ]; then
  exec unshare -m env DINO_OWN_NAMESPACE=1 "$0" "$@"
fi
mkdir -p /tmp/rykoboot
mount -t tmpfs none /tmp/rykoboot

# Xvfb picks a free display number itself and writes it to fd 3.
number_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x480x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 1 600); do
  if grep -q '^[0-9][0-9]*$' "$number_file" 2>/dev/null; then break; fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then echo "own_display: Xvfb did not start" >&2; exit 1; fi
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$number_file")"
export LIBGL_ALWAYS_SOFTWARE=1
# Many tests render side by side: one rasteriser thread each.
export LP_NUM_THREADS="${LP_NUM_THREADS:-1}"
"$@"

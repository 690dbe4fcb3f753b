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

. "$(dirname "$0")/../../scripts/common.sh"
trap stop_xvfb EXIT
start_xvfb
export LIBGL_ALWAYS_SOFTWARE=1
# No rasteriser thread (the caller may ask for some): llvmpipe then signals
# its fences on the drawing thread, clear of its fence race, and many tests
# render side by side.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
"$@"

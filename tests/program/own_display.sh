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
# Many tests render side by side: one rasteriser thread each.
export LP_NUM_THREADS="${LP_NUM_THREADS:-1}"
"$@"

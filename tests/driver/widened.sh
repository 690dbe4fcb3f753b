#!/usr/bin/env bash
# Runs a test executable with the GL driver's signals held open
# (fence_widen, the first argument) and one rasteriser thread. The shader
# cache is off: its writer thread would be counted as scenes handed over.
set -euo pipefail
widen="$1"
shift
export LD_PRELOAD="$widen${LD_PRELOAD:+:$LD_PRELOAD}"
export LP_NUM_THREADS=1
export MESA_SHADER_CACHE_DISABLE=true
# The sanitizer runtime of those builds is not first in a preloaded list.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0"
exec "$@"

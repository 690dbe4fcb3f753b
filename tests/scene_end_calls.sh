#!/usr/bin/env bash
# Fails when the program's code makes a GL call that ends the driver's scene
# outside render/scene_fence.cpp (the calls that hold each ended scene's
# fence) and the places below, each with its reason. Comments are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
calls='gl(Flush|Finish|BindFramebuffer|CopyTexSubImage2D|BlitFramebuffer|ReadPixels|TexSubImage2D|TextureBarrier|TextureBarrierNV)(EXT)?'
# path:call -- why it may be made raw there
allowed=(
  # After the frame's held flush nothing is left to end: it only waits.
  "framework/frame.cpp:glFinish"
  # The barrier's entry is looked up by name; it is called only through
  # SceneFenceTextureBarrier.
  "render/region_copy.cpp:glTextureBarrier"
  "render/region_copy.cpp:glTextureBarrierNV"
)
status=0
while IFS=: read -r file line text; do
  code="${text%%//*}"
  for call in $(grep -oE "\\b$calls\\b" <<<"$code" || true); do
    ok=0
    for a in "${allowed[@]}"; do [ "$a" = "$file:$call" ] && ok=1; done
    if [ "$ok" = 0 ]; then
      echo "$file:$line: $call ends the driver's scene outside render/scene_fence.cpp: use its held form"
      status=1
    fi
  done
done < <(grep -rnE "\\b$calls\\b" --include=*.cpp --include=*.h --include=*.c \
           framework render renderlib effect screen cabinet sound platform enemy |
         grep -vE '^render/scene_fence\.(cpp|h):')
[ "$status" = 0 ] && echo "scene_end_calls: every scene-ending GL call goes through the held forms"
exit $status

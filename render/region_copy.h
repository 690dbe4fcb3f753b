// Reading a region of the render target while drawing into the same target.
// Sampling the texture a framebuffer renders to is undefined unless the
// writes before are made visible: by default the source region is copied
// into a scratch texture first (well defined everywhere); the texture
// barrier is the other way, selectable where the GL offers it.
#pragma once
#include <cstdint>

enum RegionReadMode {
  kRegionReadBarrier = 0,  // glTextureBarrier, then the target's own texture
  kRegionReadScratch = 1,  // the region copied into a scratch texture first
};

// Checks the GL once (on the first read, or here) for the texture barrier.
void InitRegionRead();
// Forces a mode (benchmark and tests); the barrier without GL support falls
// back to the scratch copy.
void SetRegionReadMode(RegionReadMode mode);
RegionReadMode GetRegionReadMode();
// Makes the source region of the bound target safe to sample and returns
// the texture to sample it from (same coordinates as the target's).
// A source whose rectangle nothing has drawn over since its last copy is
// not copied again.
uint32_t BeginRegionRead(int source_row);
void EndRegionRead();
// A row is about to be drawn into (SetViewport tells): copies that overlap
// it are out of date.
void RegionDrawn(int row);
// Every copy out of date (a new frame, or drawing that bypasses the rows).
void ForgetRegionReads();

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
// The same for a draw that samples only the rectangle x, y, width, height
// (target pixels) of the source row: only that part (and the filter's
// one-texel border) is made current.
uint32_t BeginRegionReadPart(int source_row, int32_t x, int32_t y, int32_t width, int32_t height);

// As BeginRegionReadPart of source_row, but the part's pixels come from the
// row `from` of the same size, at the same place within it: the texture then
// shows source_row as it was when `from` was copied from it. The scratch copy
// only (0, nothing done, with the barrier or rows of other sizes).
uint32_t BeginRegionReadFrom(int source_row, int from, int32_t x, int32_t y, int32_t width, int32_t height);
void EndRegionRead();
// Copies the source row's rectangle onto the destination row's in the bound
// render target pixel for pixel, as a blit at full strength draws it, with
// no scratch copy and no draw. False (nothing done) when the rectangles
// differ in size or the render target is not bound.
bool CopyTargetRegion(int destination, int source);
// A row is about to be drawn into (SetViewport tells): copies that overlap
// it are out of date.
void RegionDrawn(int row);
// Every copy out of date (a new frame, or drawing that bypasses the rows).
void ForgetRegionReads();

#define GL_GLEXT_PROTOTYPES 1
#include "render/region_copy.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "render/render_init.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"

namespace {
typedef void (*TextureBarrierFn)();

struct Box {
  int32_t x0, y0, x1, y1;
};

struct RegionRead {
  bool checked;
  TextureBarrierFn barrier;
  RegionReadMode mode;
  uint32_t scratch;
  // Per row, the part of its copied rectangle where the scratch texture may
  // differ from the target (empty: all current). Each copy waits for the
  // rasteriser and moves pixels, so a read copies only this part: a source
  // read twice with nothing drawn over it in between is copied once, and a
  // source whose filter border was drawn over copies only that strip.
  Box stale[kViewportRows];
};
// The scratch copy is the default: on this machine's Mesa (llvmpipe) a blit
// after glTextureBarrier still read a region as it was before the previous
// draw into it (a translucent model showed at full strength), while the copy
// reads what was drawn. The barrier stays selectable for the benchmark.
RegionRead g_read = {false, nullptr, kRegionReadScratch, 0, {}};

bool Empty(const Box& b) { return b.x0 >= b.x1 || b.y0 >= b.y1; }

Box Intersect(const Box& a, const Box& b) {
  Box c = {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1};
  return c;
}

// The smallest box holding both (an empty one adds nothing).
Box Union(const Box& a, const Box& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  Box c = {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
  return c;
}

bool Inside(const Box& inner, const Box& outer) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

Box RowBox(int row) {
  const ViewportRect& r = kViewportTable[row];
  Box b = {static_cast<int32_t>(r.x), static_cast<int32_t>(r.y), static_cast<int32_t>(r.x + r.width),
           static_cast<int32_t>(r.y + r.height)};
  return b;
}

bool HasExtension(const char* name) {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && strcmp(e, name) == 0) return true;
  }
  return false;
}

void Check() {
  if (g_read.checked) return;
  g_read.checked = true;
  ForgetRegionReads();  // nothing copied yet
  if (HasExtension("GL_ARB_texture_barrier"))
    g_read.barrier = reinterpret_cast<TextureBarrierFn>(glutGetProcAddress("glTextureBarrier"));
  else if (HasExtension("GL_NV_texture_barrier"))
    g_read.barrier = reinterpret_cast<TextureBarrierFn>(glutGetProcAddress("glTextureBarrierNV"));
  if (!g_read.barrier) printf("InitRegionRead: no texture barrier on this GL\n");
}

// The bilinear filter reads one texel past the rectangle's edge.
Box Grown(Box b) {
  b.x0 -= 1;
  b.y0 -= 1;
  b.x1 += 1;
  b.y1 += 1;
  if (b.x0 < 0) b.x0 = 0;
  if (b.y0 < 0) b.y0 = 0;
  if (b.x1 > kRenderTargetSize) b.x1 = kRenderTargetSize;
  if (b.y1 > kRenderTargetSize) b.y1 = kRenderTargetSize;
  return b;
}

Box CopiedBox(int row) { return Grown(RowBox(row)); }

uint32_t Scratch() {
  if (g_read.scratch) return g_read.scratch;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // The target's own format: the copy is then a plain copy of the rows, with
  // no conversion of each pixel.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kRenderTargetSize, kRenderTargetSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  g_read.scratch = t;
  return t;
}
}  // namespace

void InitRegionRead() { Check(); }

void SetRegionReadMode(RegionReadMode mode) {
  Check();
  g_read.mode = mode == kRegionReadBarrier && g_read.barrier ? kRegionReadBarrier : kRegionReadScratch;
}

RegionReadMode GetRegionReadMode() {
  Check();
  return g_read.mode;
}

uint32_t BeginRegionRead(int source_row) {
  if (source_row < 0 || source_row >= kViewportRows) return BeginRegionReadPart(source_row, 0, 0, 0, 0);
  const ViewportRect& r = kViewportTable[source_row];
  return BeginRegionReadPart(source_row, static_cast<int32_t>(r.x), static_cast<int32_t>(r.y),
                             static_cast<int32_t>(r.width), static_cast<int32_t>(r.height));
}

uint32_t BeginRegionReadPart(int source_row, int32_t x, int32_t y, int32_t width, int32_t height) {
  Check();
  const RenderTarget* target = GetRenderTarget();
  if (g_read.mode == kRegionReadBarrier) {
    SceneFenceTextureBarrier(g_read.barrier);
    return target->colour;
  }
  if (source_row < 0 || source_row >= kViewportRows) return target->colour;
  glBindTexture(GL_TEXTURE_2D, Scratch());
  Box& stale = g_read.stale[source_row];
  const Box read = Intersect(Grown(Box{x, y, x + width, y + height}), CopiedBox(source_row));
  const Box b = Intersect(stale, read);
  if (!Empty(b)) {
    SceneFenceCopyTexSubImage2D(GL_TEXTURE_2D, 0, b.x0, b.y0, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    // What lies outside the part read stays stale (the box is kept whole).
    if (Inside(stale, read)) stale = Box{0, 0, 0, 0};
  }
  return g_read.scratch;
}

uint32_t BeginRegionReadFrom(int source_row, int from, int32_t x, int32_t y, int32_t width, int32_t height) {
  Check();
  if (g_read.mode != kRegionReadScratch || source_row < 0 || source_row >= kViewportRows || from < 0 ||
      from >= kViewportRows)
    return 0;
  const Box s = RowBox(source_row), f = RowBox(from);
  if (s.x1 - s.x0 != f.x1 - f.x0 || s.y1 - s.y0 != f.y1 - f.y0) return 0;
  const int32_t dx = f.x0 - s.x0, dy = f.y0 - s.y0;
  // The filter's border stays inside both rows' copied rectangles.
  Box b = Intersect(Grown(Box{x, y, x + width, y + height}), CopiedBox(source_row));
  const Box in_from = Intersect(Box{b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy}, CopiedBox(from));
  b = Box{in_from.x0 - dx, in_from.y0 - dy, in_from.x1 - dx, in_from.y1 - dy};
  glBindTexture(GL_TEXTURE_2D, Scratch());
  if (!Empty(b)) {
    SceneFenceCopyTexSubImage2D(GL_TEXTURE_2D, 0, b.x0, b.y0, b.x0 + dx, b.y0 + dy, b.x1 - b.x0, b.y1 - b.y0);
    // The scratch texture no longer holds the target there.
    for (int n = 0; n < kViewportRows; ++n) {
      const Box hit = Intersect(b, CopiedBox(n));
      if (!Empty(hit)) g_read.stale[n] = Union(g_read.stale[n], hit);
    }
  }
  return g_read.scratch;
}

void EndRegionRead() {}

bool CopyTargetRegion(int destination, int source) {
  if (destination < 0 || destination >= kViewportRows || source < 0 || source >= kViewportRows) return false;
  const Box d = RowBox(destination), s = RowBox(source);
  if (d.x1 - d.x0 != s.x1 - s.x0 || d.y1 - d.y0 != s.y1 - s.y0) return false;
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  if (static_cast<uint32_t>(bound) != GetRenderTarget()->framebuffer) return false;
  RegionDrawn(destination);
  // Same target, rectangles apart: a plain copy of the rows, no draw.
  SceneFenceBlitFramebuffer(s.x0, s.y0, s.x1, s.y1, d.x0, d.y0, d.x1, d.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  return true;
}

void RegionDrawn(int row) {
  if (row < 0 || row >= kViewportRows) return;
  // The draw stays inside the row's own rectangle.
  const Box d = RowBox(row);
  for (int n = 0; n < kViewportRows; ++n) {
    const Box hit = Intersect(d, CopiedBox(n));
    if (!Empty(hit)) g_read.stale[n] = Union(g_read.stale[n], hit);
  }
}

void ForgetRegionReads() {
  for (int n = 0; n < kViewportRows; ++n) g_read.stale[n] = CopiedBox(n);
}

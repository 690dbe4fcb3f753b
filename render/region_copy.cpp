#define GL_GLEXT_PROTOTYPES 1
#include "render/region_copy.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "render/render_init.h"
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
  // Rectangles of the scratch texture that still hold what the target holds
  // there; each copy waits for the rasteriser, so a source read twice with
  // nothing drawn over it in between is copied once.
  bool current[kViewportRows];
};
// The scratch copy is the default: on this machine's Mesa (llvmpipe) a blit
// after glTextureBarrier still read a region as it was before the previous
// draw into it (a translucent model showed at full strength), while the copy
// reads what was drawn. The barrier stays selectable for the benchmark.
RegionRead g_read = {false, nullptr, kRegionReadScratch, 0, {}};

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
  if (HasExtension("GL_ARB_texture_barrier"))
    g_read.barrier = reinterpret_cast<TextureBarrierFn>(glutGetProcAddress("glTextureBarrier"));
  else if (HasExtension("GL_NV_texture_barrier"))
    g_read.barrier = reinterpret_cast<TextureBarrierFn>(glutGetProcAddress("glTextureBarrierNV"));
  if (!g_read.barrier) printf("InitRegionRead: no texture barrier on this GL\n");
}

// The bilinear filter reads one texel past the rectangle's edge.
Box CopiedBox(int row) {
  const ViewportRect& r = kViewportTable[row];
  Box b = {static_cast<int32_t>(r.x) - 1, static_cast<int32_t>(r.y) - 1, static_cast<int32_t>(r.x + r.width) + 1,
           static_cast<int32_t>(r.y + r.height) + 1};
  if (b.x0 < 0) b.x0 = 0;
  if (b.y0 < 0) b.y0 = 0;
  if (b.x1 > kRenderTargetSize) b.x1 = kRenderTargetSize;
  if (b.y1 > kRenderTargetSize) b.y1 = kRenderTargetSize;
  return b;
}

uint32_t Scratch() {
  if (g_read.scratch) return g_read.scratch;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // The target's own format: the copy is then a plain copy of the rows, with
  // no conversion of each pixel.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kRenderTargetSize, kRenderTargetSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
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
  Check();
  const RenderTarget* target = GetRenderTarget();
  if (g_read.mode == kRegionReadBarrier) {
    g_read.barrier();
    return target->colour;
  }
  if (source_row < 0 || source_row >= kViewportRows) return target->colour;
  glBindTexture(GL_TEXTURE_2D, Scratch());
  if (!g_read.current[source_row]) {
    const Box b = CopiedBox(source_row);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, b.x0, b.y0, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    g_read.current[source_row] = true;
  }
  return g_read.scratch;
}

void EndRegionRead() {}

void RegionDrawn(int row) {
  if (row < 0 || row >= kViewportRows) return;
  // The draw stays inside the row's own rectangle.
  const ViewportRect& r = kViewportTable[row];
  const Box d = {static_cast<int32_t>(r.x), static_cast<int32_t>(r.y), static_cast<int32_t>(r.x + r.width),
                 static_cast<int32_t>(r.y + r.height)};
  for (int n = 0; n < kViewportRows; ++n) {
    if (!g_read.current[n]) continue;
    const Box c = CopiedBox(n);
    if (c.x0 < d.x1 && d.x0 < c.x1 && c.y0 < d.y1 && d.y0 < c.y1) g_read.current[n] = false;
  }
}

void ForgetRegionReads() {
  for (bool& c : g_read.current) c = false;
}

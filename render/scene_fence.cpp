#define GL_GLEXT_PROTOTYPES 1
#include "render/scene_fence.h"

#include <GL/glext.h>

#include <cstdio>
#include <cstring>

namespace {
// A played frame ends a few dozen scenes; the rasteriser is a frame or two
// behind at most, so this many are held before the oldest is waited for.
constexpr uint32_t kSceneFencesHeld = 256;

// One ended scene: `keeper` holds its fence until a later fence reads done;
// `probe` is the one asked (the GL lets go of a sync's fence once it has
// read it done, so the keeper is never asked).
struct HeldFence {
  GLsync keeper;
  GLsync probe;
};

struct SceneFenceWork {
  bool checked;
  bool holds;
  uint32_t count;  // held, oldest first
  uint32_t draws;  // noted since the last held end
  bool written;    // a copy, a blit or a framebuffer bind since the last sampling end
  HeldFence held[kSceneFencesHeld];
};
SceneFenceWork gSceneFence = {false, false, 0, 0, false, {}};

bool Done(GLsync probe) {
  GLint status = GL_UNSIGNALED;
  glGetSynciv(probe, GL_SYNC_STATUS, 1, nullptr, &status);
  return status == GL_SIGNALED;
}

void Release(uint32_t n) {
  SceneFenceWork& w = gSceneFence;
  for (uint32_t i = 0; i < n; ++i) {
    glDeleteSync(w.held[i].keeper);
    glDeleteSync(w.held[i].probe);
  }
  memmove(w.held, w.held + n, (w.count - n) * sizeof w.held[0]);
  w.count -= n;
}

// Ends the current scene (a fence sync flushes) and holds its fence; lets go
// of every fence older than the newest one that reads done.
void Hold() {
  if (!SceneFenceHolds()) return;
  SceneFenceWork& w = gSceneFence;
  w.draws = 0;
  if (w.count == kSceneFencesHeld) {
    glClientWaitSync(w.held[1].probe, 0, GL_TIMEOUT_IGNORED);
    Release(1);
  }
  HeldFence& h = w.held[w.count++];
  h.keeper = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  h.probe = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // The fences read done in the order the scenes ended.
  uint32_t newest = 0;
  while (newest + 1 < w.count && Done(w.held[newest + 1].probe)) ++newest;
  if (newest > 0) Release(newest);
}
}  // namespace

bool SceneFenceHolds() {
  SceneFenceWork& w = gSceneFence;
  if (!w.checked) {
    w.checked = true;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w.holds = renderer != nullptr && strstr(renderer, "llvmpipe") != nullptr;
    if (w.holds)
      printf("SceneFence: llvmpipe frees a scene's fence while its rasteriser thread may still signal it; "
             "each ended scene's fence is held until a later one is done\n");
  }
  return w.holds;
}

void SceneFenceFlush() {
  glFlush();
  Hold();
}

void SceneFenceBindFramebuffer(GLenum target, GLuint framebuffer) {
  glBindFramebuffer(target, framebuffer);
  Hold();
  gSceneFence.written = true;
}

void SceneFenceCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                 GLsizei width, GLsizei height) {
  Hold();
  glCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
  Hold();
  gSceneFence.written = true;
}

void SceneFenceBlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                               GLint dy1, GLbitfield mask, GLenum filter) {
  Hold();
  glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
  Hold();
  gSceneFence.written = true;
}

void SceneFenceTextureBarrier(void (*barrier)()) {
  barrier();
  Hold();
  gSceneFence.written = true;
}

void SceneFenceReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                          void* pixels) {
  Hold();
  glReadPixels(x, y, width, height, format, type, pixels);
}

void SceneFenceNoteDraw() {
  if (!SceneFenceHolds()) return;
  SceneFenceWork& w = gSceneFence;
  if (++w.draws >= kSceneFenceDrawsPerScene) SceneFenceFlush();
}

void SceneFenceBeforeSampling() {
  SceneFenceWork& w = gSceneFence;
  if (!w.written) return;
  w.written = false;
  SceneFenceFlush();
}

uint32_t SceneFenceHeldCount() { return gSceneFence.count; }
uint32_t SceneFenceDrawsSinceEnd() { return gSceneFence.draws; }

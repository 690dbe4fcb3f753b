#define GL_GLEXT_PROTOTYPES 1
#include "render/scene_render.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cabinet/meters.h"
#include "framework/bitset.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/draw2d.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/scene_fence.h"
#include "render/shadow.h"
#include "render/region_copy.h"
#include "render/render_init.h"
#include "render/text_overlay.h"
#include "renderlib/gl/zv_light.h"
#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_math.h"

const ViewportRect kViewportTable[kViewportRows] = {
    {0, 0, 640, 480},      {640, 0, 640, 480},     {0, 512, 1024, 512},   {1024, 512, 512, 256},
    {1024, 768, 512, 256}, {0, 1024, 1024, 512},   {1024, 1024, 640, 480}, {1280, 0, 160, 120},
};

namespace {
constexpr float kTargetSize = 2048.0f;
constexpr float kDefaultNear = 0.01f, kDefaultFar = 10000.0f;
constexpr int kBlurInset = 32;

struct SceneRenderState {
  uint32_t bg[2];
  uint32_t fade[2];
  int flash;
  float lowResMix;
  // The blur's reduced copy of the last frame is still to be drawn: the
  // frozen picture holds that frame's monitor 0 as the copy would have read
  // it, so it is drawn from there only in a frame that reads it.
  bool reducedFromFrozen;
  DrawLayerList layers[kDrawLayers];
};

SceneRenderState g_render = {{0x000000FFu, 0x000000FFu}, {0, 0}, 0, 1.0f, false, {}};

bool KnownType(uint32_t type) {
  return type == kZvCameraRoll || type == kZvCameraUpVector || type == kZvCameraUpTarget ||
         type == kZvCameraRotation;
}

bool Known(const CameraRecord* c) { return c && KnownType(c->type); }

void LoadPerspective(zvAngle fov, float aspect, float near, float far) {
  ModelManager* mm = GetModelManager();
  zvMatPerspective(&mm->projection, fov, aspect, near, far);
  zvSetProjectionMatrix(&mm->projection, 0);
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void ApplySceneLights(const SceneLighting* l, uint8_t world) {
  const float* ambient = world ? l->worldAmbient : l->objectAmbient;
  const SceneLight* lights = world ? l->world : l->object;
  zvSetAmbientLight(ambient[0], ambient[1], ambient[2]);
  for (uint32_t slot = 0; slot < 2; ++slot) {
    zvVec dir = {lights[slot].direction[0], lights[slot].direction[1], lights[slot].direction[2]};
    zvVecNormalize(&dir, &dir);
    const float d[3] = {dir.x, dir.y, dir.z};
    zvLightDesc desc;
    zvMakeParallelLight(&desc, lights[slot].colour, 2.0f, d);
    zvSetLight(slot, &desc, 1);
    zvSetLightEnable(slot, 1);
  }
  zvSetLightMatrix(&GetModelManager()->view);
  zvApplyLights();
}

namespace {

// View, projection and world lights of a known camera, as SetCamera makes them.
void RefreshCamera(const CameraRecord* c) {
  ModelManager* mm = GetModelManager();
  zvAngle fov;
  float aspect;
  if (!GetCameraView(&fov, &aspect, &mm->view, c)) return;
  mm->fov = static_cast<uint32_t>(fov);
  mm->aspect = aspect;
  LoadPerspective(fov, aspect, c->data.near, c->data.far);
  ApplySceneLights(&mm->lighting, true);
}

void BuildLayerLists() {
  ClearDrawLayers();
  for (uint32_t g = 0; g < kTaskGroupCount; ++g) {
    const TaskGroup* group = GetTaskGroup(g);
    if (!group) continue;
    for (uint32_t i = 0; i < group->count; ++i) {
      TaskObject* o = TaskGroupObject(g, i);
      if (o && o->active && o->visible && o->draw) DrawLayerAppend(o);
    }
  }
  ReportDrawLayerDrops();
}

void DrawLayer(int n) {
  const DrawLayerList& l = g_render.layers[n];
  for (uint32_t i = 0; i < l.count; ++i) l.objects[i]->draw(l.objects[i]);
}

void MeteredLayer(int n) {
  RenderMeterStart(n);
  DrawLayer(n);
  RenderMeterStop(n);
}

void DepthOff() {
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
}

// Sampling for the bound texture. A region drawn at its own size samples
// texel centres, where the linear filter gives the nearest texel: the
// nearest filter draws the same pixels at less cost.
void SetTextureFilter(GLint filter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

bool SameSize(int a, int b) {
  return kViewportTable[a].width == kViewportTable[b].width && kViewportTable[a].height == kViewportTable[b].height;
}

void TexturedQuad(float s0, float t0, float s1, float t1, float x, float y, float z) {
  SceneFenceBeforeSampling();
  SceneFenceNoteDraw();
  glBegin(GL_QUADS);
  glTexCoord2f(s0, t1);
  glVertex3f(x, y, z);
  glTexCoord2f(s1, t1);
  glVertex3f(x + 640.0f, y, z);
  glTexCoord2f(s1, t0);
  glVertex3f(x + 640.0f, y + 480.0f, z);
  glTexCoord2f(s0, t0);
  glVertex3f(x, y + 480.0f, z);
  glEnd();
}

// The reduced copy of monitor 0 for the next frame's blur; from_frozen reads
// monitor 0 as the frozen picture kept it, at monitor 0's own coordinates.
// first_row_only draws just the copy's first row (its pixels as the whole
// copy draws them): the border the reduced scene's filter reads.
void BlurFeedback(bool from_frozen, bool first_row_only) {
  Begin2D();
  DepthOff();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  const ViewportRect& r = kViewportTable[kViewMonitor0];
  const int32_t x = static_cast<int32_t>(r.x) + kBlurInset, y = static_cast<int32_t>(r.y) + kBlurInset,
                w = static_cast<int32_t>(r.width) - 2 * kBlurInset, h = static_cast<int32_t>(r.height) - 2 * kBlurInset;
  uint32_t texture = from_frozen ? BeginRegionReadFrom(kViewMonitor0, kViewFrozen, x, y, w, h) : 0;
  if (!texture) texture = BeginRegionReadPart(kViewMonitor0, x, y, w, h);
  glBindTexture(GL_TEXTURE_2D, texture);
  SetViewport(kViewBlurReduced);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_BLEND);  // drawn at full strength: the blend would give the source
  const ViewportRect& b = kViewportTable[kViewBlurReduced];
  if (first_row_only) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(b.x), static_cast<GLint>(b.y), static_cast<GLsizei>(b.width), 1);
  }
  glUseProgram(GetTexelCopyProgram());
  TexturedQuad((r.x + kBlurInset) / kTargetSize, (r.y + kBlurInset) / kTargetSize,
               (r.x + r.width - kBlurInset) / kTargetSize, (r.y + r.height - kBlurInset) / kTargetSize, 0.0f, 0.0f,
               1.0f);
  glUseProgram(0);
  if (first_row_only) glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  EndRegionRead();
  SetCameraProjection();
}

void ScreenFlash() {
  uint32_t* bits = gGameWork.SettingsBits;
  if (g_render.flash == 0) {
    BitSetOff(bits, kSettingBlurRequest);
    return;
  }
  if (g_render.flash % 3 != 0) FillViewport(kViewMonitor0, 0xFF000080u, 1.0f);
  g_render.flash -= BitSetTest(bits, kSetting30Fps) ? 2 : 1;
  if (g_render.flash < 0) g_render.flash = 0;
  BitSetOn(bits, kSettingBlurRequest);
}

// The overlays draw in one steady run: their hundreds of sprites, shapes
// and glyphs switch texturing only where the texture changes.
void Overlays() {
  Begin2DSteadyTexturing();
  if (FadeGetState(0) == kFadeInScreen0) {
    FillViewport(kViewMonitor1, g_render.fade[1], 0.0f);
    BlitTargetRegion(kViewMonitor0, kViewFrozen, static_cast<float>(g_render.fade[0] & 0xFFu) / 255.0f);
    DrawLayer(8);
    DrawCreditQueue();
    DrawLayer(9);
    DrawTextBuffer(1);
  } else {
    DrawLayer(8);
    DrawCreditQueue();
    DrawLayer(9);
    DrawTextBuffer(1);
    FillViewport(kViewMonitor1, g_render.fade[1], 0.0f);
    FillViewport(kViewMonitor0, g_render.fade[0], 0.0f);
  }
  End2DSteadyTexturing();
}

void TranslucentDraw(ModelInstance* i) {
  BlitTargetRegion(kViewUnderModel, kViewScene, 1.0f);
  SetViewport(kViewScene);
  const int fog = ApplyInstanceFog(i);
  DrawModelPasses(i, GetInstanceModel(i), GetInstanceWork(i), kPassOpaque | kPassPunch | kPassTranslucent);
  EndInstanceFog(fog);
  BlitTargetRegion(kViewScene, kViewUnderModel, 1.0f - i->alpha);
}

void DrainTranslucent(int list) {
  const InstanceQueue* q = GetTranslucentList(list);
  for (uint32_t n = 0; n < q->count; ++n)
    if (q->items[n]->alpha > 0.0f) TranslucentDraw(q->items[n]);
}

void SecondPass() {
  InstanceQueue* q = GetSecondPassList();
  for (uint32_t n = 0; n < q->count; ++n) {
    ModelInstance* i = q->items[n];
    SetViewport(kViewScene);
    const int fog = ApplyInstanceFog(i);
    DrawModelPasses(i, GetInstanceModel(i), GetInstanceWork(i), kPassTranslucent);
    EndInstanceFog(fog);
  }
  q->count = 0;
}

void DepthOfField() {
  const ModelManager* mm = GetModelManager();
  // The reduced scene's filter border above it is the blur copy's first row.
  if (g_render.reducedFromFrozen) BlurFeedback(true, true);
  BlitTargetRegion(kViewDofReduced, kViewScene, 1.0f);
  const float far = mm->dofFarDepth, near = mm->translucentSplitDepth, step = (far - near) * 0.25f;
  float depth[kDepthOfFieldLayers];
  for (int k = 0; k < kDepthOfFieldLayers; ++k) depth[k] = ViewDistanceToDepth(-(far - step * k));
  LayDepthOfField(depth);
}

void CopyToWindow() {
  const RenderTarget* t = GetRenderTarget();
  Begin2D();
  SceneFenceBindFramebuffer(GL_READ_FRAMEBUFFER, t->framebuffer);
  SceneFenceBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, 640, 480);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, t->colour);
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  DepthOff();
  glDisable(GL_BLEND);
  CopyTargetToScreen(0, kViewMonitor0);
  CopyTargetToScreen(1, BitSetTest(gGameWork.SettingsBits, kSettingMirrorMonitor) ? kViewMonitor0 : kViewMonitor1);
  SceneFenceBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  SetCameraProjection();
}
}  // namespace

void ClearDrawLayers() {
  for (DrawLayerList& l : g_render.layers) {
    l.count = 0;
    l.dropped = 0;
  }
}

int DrawLayerAppend(TaskObject* o) {
  if (o->draw_layer >= kDrawLayers) return 0;
  DrawLayerList& l = g_render.layers[o->draw_layer];
  if (l.count >= kDrawLayerCapacity) {
    ++l.dropped;
    return 0;
  }
  l.objects[l.count++] = o;
  return 1;
}

void ReportDrawLayerDrops() {
  for (int n = 0; n < kDrawLayers; ++n) {
    if (g_render.layers[n].dropped)
      printf("SceneRender: draw layer %d full, %u objects not drawn\n", n, g_render.layers[n].dropped);
  }
}

const DrawLayerList* GetDrawLayer(int n) { return n >= 0 && n < kDrawLayers ? &g_render.layers[n] : nullptr; }

void SetViewport(int row) {
  if (row < 0 || row >= kViewportRows) return;
  RegionDrawn(row);
  const ViewportRect& r = kViewportTable[row];
  glViewport(static_cast<GLint>(r.x), static_cast<GLint>(r.y), static_cast<GLsizei>(r.width),
             static_cast<GLsizei>(r.height));
}

void DrawRegionQuad(int destination, int source, float alpha, float depth, float x, float y) {
  if (source < 0 || source >= kViewportRows) return;
  SetViewport(destination);
  const ViewportRect& r = kViewportTable[source];
  glColor4f(1.0f, 1.0f, 1.0f, alpha);
  TexturedQuad(r.x / kTargetSize, r.y / kTargetSize, (r.x + r.width) / kTargetSize, (r.y + r.height) / kTargetSize,
               x, y, depth);
}

namespace {
// A blended region quad through the texel tint program given the colour
// DrawRegionQuad gives the vertices (the fixed function's pixels, at less
// cost).
void DrawTintedRegionQuad(int destination, int source, float alpha, float depth) {
  GLint at = -1;
  const uint32_t tint = GetTexelTintProgram(&at);
  if (tint) {
    glUseProgram(tint);
    glUniform4f(at, 1.0f, 1.0f, 1.0f, alpha);
  }
  DrawRegionQuad(destination, source, alpha, depth, 0.0f, 0.0f);
  glUseProgram(0);
}

// A blit that would not change a pixel (blended at alpha 0, or into a
// region nothing shows) sets the same GL state and skips the copy and the
// quad: both cost a wait for the rasteriser and a full region of pixels.
void Blit(int destination, int source, float alpha, bool draw) {
  Begin2D();
  DepthOff();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  const bool opaque = alpha >= 1.0f;
  if (draw && opaque && CopyTargetRegion(destination, source)) {
    SetViewport(destination);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
  } else if (draw) {
    glBindTexture(GL_TEXTURE_2D, BeginRegionRead(source));
    const bool same = source >= 0 && source < kViewportRows && destination >= 0 && destination < kViewportRows &&
                      SameSize(destination, source);
    if (same) SetTextureFilter(GL_NEAREST);
    // At full strength the blend gives the source itself, and the texels
    // are drawn as they are.
    if (opaque) {
      glDisable(GL_BLEND);
      glUseProgram(GetTexelCopyProgram());
      DrawRegionQuad(destination, source, alpha, 1.0f, 0.0f, 0.0f);
      glUseProgram(0);
      glEnable(GL_BLEND);
    } else {
      DrawTintedRegionQuad(destination, source, alpha, 1.0f);
    }
    if (same) SetTextureFilter(GL_LINEAR);
    EndRegionRead();
  } else if (source >= 0 && source < kViewportRows) {
    SetViewport(destination);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
  }
  SetCameraProjection();
}
}  // namespace

void BlitTargetRegion(int destination, int source, float alpha) { Blit(destination, source, alpha, alpha > 0.0f); }

void BlitTargetRegionDepth(int destination, int source, float alpha, float depth) {
  Begin2D();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, BeginRegionRead(source));
  DrawTintedRegionQuad(destination, source, alpha, depth);
  EndRegionRead();
  glDepthMask(GL_TRUE);
  SetCameraProjection();
}

namespace {
// Depth texels no viewport row and no copy of one reaches: the layered pass
// reads its five depths there.
constexpr int32_t kLayerDepthMarkX = 1696, kLayerDepthMarkY = 0;

// One pass for the five layers (see GetLayeredDepthProgram): false, and
// nothing drawn, where it is not offered.
bool LayDepthOfFieldInOnePass(const float depth[kDepthOfFieldLayers]) {
  GLint marks = -1;
  const uint32_t program = GetLayeredDepthProgram(&marks);
  const RenderTarget* target = GetRenderTarget();
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  if (!program || GetRegionReadMode() != kRegionReadScratch || static_cast<uint32_t>(bound) != target->framebuffer)
    return false;
  // Each layer's depth as its pass's quad would meet the depth test: the
  // same quad, through the same program, written into one depth texel.
  Begin2D();
  glDisable(GL_BLEND);
  glDepthFunc(GL_ALWAYS);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glUseProgram(GetTexelTintProgram(nullptr));
  // The first pass of a run makes the driver build its depth-only program,
  // and the driver finishes all it has first: the scene so far is ended held.
  SceneFenceFlush();
  for (int k = 0; k < kDepthOfFieldLayers; ++k) {
    glViewport(kLayerDepthMarkX + k, kLayerDepthMarkY, 1, 1);
    DrawScreenQuad(depth[k]);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The reduced scene's filter border on its left is the scene's last
  // column, over which each blit lays a layer before the next blit reads it.
  // The scene's first column (the one that reads that border) and its last
  // take the five blits themselves; the pass lays the columns between.
  const ViewportRect& scene = kViewportTable[kViewScene];
  const GLint x = static_cast<GLint>(scene.x), y = static_cast<GLint>(scene.y);
  const GLsizei w = static_cast<GLsizei>(scene.width), h = static_cast<GLsizei>(scene.height);
  glEnable(GL_SCISSOR_TEST);
  for (int k = 0; k < kDepthOfFieldLayers; ++k)
    for (const GLint column : {x, x + static_cast<GLint>(w) - 1}) {
      glScissor(column, y, 1, h);
      BlitTargetRegionDepth(kViewScene, kViewDofReduced, 0.2f, depth[k]);
    }
  glScissor(x + 1, y, w - 2, h);
  // The reduced scene and the scene as they are now, in the scratch copy.
  BeginRegionRead(kViewDofReduced);
  const uint32_t texels = BeginRegionRead(kViewScene);
  SceneFenceBindFramebuffer(GL_FRAMEBUFFER, target->colour_only);
  Begin2D();
  DepthOff();
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texels);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, target->depth);
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(program);
  glUniform2i(marks, kLayerDepthMarkX, kLayerDepthMarkY);
  DrawRegionQuad(kViewScene, kViewDofReduced, 1.0f, 0.0f, 0.0f, 0.0f);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  EndRegionRead();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  SceneFenceBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
  // Left as the blits leave it.
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  SetCameraProjection();
  return true;
}
}  // namespace

void LayDepthOfField(const float depth[kDepthOfFieldLayers]) {
  if (LayDepthOfFieldInOnePass(depth)) return;
  for (int k = 0; k < kDepthOfFieldLayers; ++k) BlitTargetRegionDepth(kViewScene, kViewDofReduced, 0.2f, depth[k]);
}

void CopyTargetToScreen(int screen, int source) {
  if (source < 0 || source >= kViewportRows) return;
  int half = screen == 0 ? 1 : 0;
  if (BitSetTest(gGameWork.SettingsBits, kSettingScreensSwapped)) half = 1 - half;
  glViewport(640 * half, 0, 640, 480);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // The region's rows go to the window's half as they are, by a framebuffer
  // blit: the same pixels as a textured quad at its own size, with no draw.
  const ViewportRect& r = kViewportTable[source];
  const GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
  SceneFenceBlitFramebuffer(x, y, x + 640, y + 480, 640 * half, 0, 640 * half + 640, 480, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void FillViewport(int row, uint32_t rgba, float depth) {
  Begin2D();
  DepthOff();
  SetViewport(row);
  const float r = static_cast<float>(rgba >> 24) / 255.0f, g = static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
              b = static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, a = static_cast<float>(rgba & 0xFF) / 255.0f;
  // Blended at alpha 0 the fill changes nothing; at full alpha the blend
  // gives the colour itself, drawn at less cost without it. The flat colour
  // program fills with the colour FillRect gives the vertices.
  if ((rgba & 0xFFu) != 0) {
    GLint at = -1;
    const uint32_t flat = GetFlatColourProgram(&at);
    if (flat) {
      glUseProgram(flat);
      glUniform4f(at, r, g, b, a);
    }
    const bool opaque = (rgba & 0xFFu) == 0xFFu;
    if (opaque) glDisable(GL_BLEND);
    FillRect(0.0f, 0.0f, 640.0f, 480.0f, depth, rgba);
    if (opaque) glEnable(GL_BLEND);
    glUseProgram(0);
  } else {
    glColor4f(r, g, b, 0.0f);
  }
  SetCameraProjection();
}

void SceneRender() {
  if (!glutGet(GLUT_INIT_STATE)) return;
  const RenderTarget* target = GetRenderTarget();
  uint32_t* bits = gGameWork.SettingsBits;
  SceneFenceBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
  glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
  glDepthMask(GL_TRUE);
  // The whole target: llvmpipe clears a scissored part by drawing it, which
  // costs more than its clear of everything (bench_frame).
  glClear(GL_DEPTH_BUFFER_BIT);
  ForgetRegionReads();

  const CameraRecord* camera = GetCurrentCamera();
  if (camera && camera->type != 0) RefreshCamera(camera);
  EmptyModelQueues();
  BuildLayerLists();

  RenderMeterStart(1);
  if (BitSetTest(bits, kSettingShadowRequest)) {
    const DrawLayerList& casters = g_render.layers[3];
    ShadowPass(casters.objects, casters.count);
    // Its clears took the whole target: the reduced copy is the cleared one,
    // as it was when the copy was drawn every frame.
    g_render.reducedFromFrozen = false;
  }
  RenderMeterStop(1);
  glClear(GL_DEPTH_BUFFER_BIT);
  ForgetRegionReads();

  FillViewport(kViewScene, g_render.bg[0], 1.0f);
  FillViewport(kViewMonitor1, g_render.bg[1], 1.0f);
  DrawLayer(0);
  for (int n = 2; n <= 5; ++n) MeteredLayer(n);
  RenderMeterStart(7);
  SecondPass();
  DrainTranslucent(kTranslucentFar);
  if (BitSetTest(bits, kSettingDepthOfField)) DepthOfField();
  DrainTranslucent(kTranslucentNear);
  RenderMeterStop(7);
  MeteredLayer(6);
  DrainTranslucent(kTranslucentOverlay);

  BlitTargetRegion(kViewMonitor0, kViewScene, 1.0f);
  if (g_render.lowResMix < 0.0f) g_render.lowResMix = 0.0f;
  if (g_render.lowResMix > 1.0f) g_render.lowResMix = 1.0f;
  // The low-resolution picture shows only when it is mixed in.
  Blit(kViewLowRes, kViewScene, 1.0f, g_render.lowResMix < 1.0f);
  BlitTargetRegion(kViewMonitor0, kViewLowRes, 1.0f - g_render.lowResMix);
  if (BitSetTest(bits, kSettingBlurRequest)) {
    if (g_render.reducedFromFrozen) BlurFeedback(true, false);
    BlitTargetRegion(kViewMonitor0, kViewBlurReduced, 0.5f);
  }
  // The reduced copy is read only in the next frame: by a blur, and its
  // first row by the depth of field's filter border. When this frame's
  // monitor 0 is frozen right after, the copy waits for those reads and is
  // drawn from the frozen picture; otherwise it is drawn now.
  const bool freeze = FadeGetState(0) != kFadeInScreen0;
  g_render.reducedFromFrozen = freeze && GetRegionReadMode() == kRegionReadScratch;
  if (!g_render.reducedFromFrozen) BlurFeedback(false, false);
  if (freeze) BlitTargetRegion(kViewFrozen, kViewMonitor0, 1.0f);
  ScreenFlash();
  BitSetOff(bits, kSettingShadowRequest);
  Overlays();
  CopyToWindow();
}

void SetScreenBgColor(uint32_t rgba, uint8_t screen) {
  if (screen < 2) g_render.bg[screen] = rgba;
}
uint32_t GetScreenBgColor(uint8_t screen) { return screen < 2 ? g_render.bg[screen] : 0; }
void SetScreenFadeColor(uint32_t rgba, uint8_t screen) {
  if (screen < 2) g_render.fade[screen] = rgba;
}
uint32_t GetScreenFadeColor(uint8_t screen) { return screen < 2 ? g_render.fade[screen] : 0; }
void StartScreenFlash(int frames) { g_render.flash = frames < 0 ? 0 : frames; }
int GetScreenFlashCounter() { return g_render.flash; }
void SetLowResMixFactor(float factor) { g_render.lowResMix = factor; }
float GetLowResMixFactor() { return g_render.lowResMix; }

void SetCamera(const CameraRecord* camera) {
  GetModelManager()->camera = camera;
  if (Known(camera)) RefreshCamera(camera);
}

const CameraRecord* GetCurrentCamera() { return static_cast<const CameraRecord*>(GetModelManager()->camera); }

int GetCameraView(zvAngle* fov, float* aspect, zvMatrix* view, const CameraRecord* camera) {
  if (!Known(camera)) return 0;
  zvCamera c = {camera->type, const_cast<zvCameraData*>(&camera->data)};
  *fov = camera->data.fov;
  *aspect = camera->data.aspect;
  zvCalcViewMatrix(view, &c);
  return 1;
}

zvAngle GetCameraFov(const CameraRecord* camera) { return Known(camera) ? camera->data.fov : kDefaultCameraFov; }

int GetCameraNearFar(float* near, float* far, const CameraRecord* camera) {
  if (!Known(camera)) return 0;
  *near = camera->data.near;
  *far = camera->data.far;
  return 1;
}

void SetCameraProjection() {
  const CameraRecord* c = GetCurrentCamera();
  const ModelManager* mm = GetModelManager();
  if (Known(c)) LoadPerspective(static_cast<zvAngle>(mm->fov), mm->aspect, c->data.near, c->data.far);
  else LoadPerspective(kDefaultCameraFov, 4.0f / 3.0f, kDefaultNear, kDefaultFar);
}

float ViewDistanceToDepth(float view_z) { return (view_z + 0.01f) * 10000.0f / (view_z * 9999.99f); }

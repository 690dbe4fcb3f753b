// The scene render: the camera bookkeeping, the viewport table of the
// off-screen target, the region blits, and SceneRender, which draws both
// monitors' pictures into the target and copies them onto the window.
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_camera.h"
#include "renderlib/scene/zv_types.h"

// A camera of the game: a type code (kZvCamera*) and its data block.
struct CameraRecord {
  uint32_t type;
  zvCameraData data;
};

// Rows of the viewport table: regions of the 2048 x 2048 target in GL
// window coordinates (origin bottom left).
enum ViewportRow {
  kViewMonitor0 = 0,     // picture of monitor 0 (the game)
  kViewMonitor1 = 1,     // picture of monitor 1 (the touch-panel screen)
  kViewScene = 2,        // the 3D scene, 1024 x 512
  kViewDofReduced = 3,   // reduced scene for the depth of field
  kViewBlurReduced = 4,  // reduced monitor 0 picture kept for the next frame's blur
  kViewUnderModel = 5,   // scene under a translucent model
  kViewFrozen = 6,       // monitor 0 frozen for the cross fade
  kViewLowRes = 7,       // low-resolution scene
  kViewportRows = 8,
};
struct ViewportRect {
  float x, y, width, height;
};
extern const ViewportRect kViewportTable[kViewportRows];

constexpr zvAngle kDefaultCameraFov = 14563;  // 80 degrees

// Draws and shows one frame of both monitors.
void SceneRender();

struct TaskObject;
constexpr int kDrawLayers = 10;
constexpr uint32_t kDrawLayerCapacity = 4096;
// One layer's objects of this frame, in group and slot order.
struct DrawLayerList {
  TaskObject* objects[kDrawLayerCapacity];
  uint32_t count;
  uint32_t dropped;  // this frame
};
// The lists as SceneRender builds them at the start of a frame: emptied,
// each active, visible object with a draw function appended to the list of
// its layer (0 when the layer is out of range or its list is full: the drop
// is counted), and the drops of the frame logged once a layer.
void ClearDrawLayers();
int DrawLayerAppend(TaskObject* object);
void ReportDrawLayerDrops();
const DrawLayerList* GetDrawLayer(int n);

void SetViewport(int row);
// Viewport := destination; a 640 x 480 quad at (x, y) in 2D coordinates with
// colour (1, 1, 1, alpha) textured with the source region of the bound
// texture (the caller binds the target's colour texture).
void DrawRegionQuad(int destination, int source, float alpha, float depth, float x, float y);
// Region to region inside the target, alpha blended, without and with a
// depth test at the window depth given; the projection is rebuilt after.
void BlitTargetRegion(int destination, int source, float alpha);
void BlitTargetRegionDepth(int destination, int source, float alpha, float depth);
// The depth of field's layers over the scene region: the reduced scene at
// alpha 0.2, one layer wherever the scene lies at or beyond each window
// depth, far to near; as the five depth-tested blits lay them, in one pass
// where the GL offers it (GetLayeredDepthProgram).
constexpr int kDepthOfFieldLayers = 5;
void LayDepthOfField(const float depth[kDepthOfFieldLayers]);
// The region as the picture of monitor 0 or 1 on its window half (the
// render target bound for reading and the window for drawing, state set by
// the caller).
void CopyTargetToScreen(int screen, int source);
void FillViewport(int row, uint32_t rgba, float depth);

// Background (default 0x000000FF) and fade colour (default 0) of a screen,
// 0xRRGGBBAA; screens other than 0 and 1 are ignored.
void SetScreenBgColor(uint32_t rgba, uint8_t screen);
uint32_t GetScreenBgColor(uint8_t screen);
void SetScreenFadeColor(uint32_t rgba, uint8_t screen);
uint32_t GetScreenFadeColor(uint8_t screen);
void StartScreenFlash(int frames);
int GetScreenFlashCounter();
// How much of the low-resolution picture is mixed in: 1.0 none, 0.0 all;
// every scene load sets it back to 1.0.
void SetLowResMixFactor(float factor);
float GetLowResMixFactor();

struct SceneLighting;
// Ambient and two parallel lights from the world half (world non-zero) or
// the object half, under the current view.
void ApplySceneLights(const SceneLighting* lighting, uint8_t world);

// Makes a camera current (null: none) and applies its view, projection and
// the scene's world lights.
void SetCamera(const CameraRecord* camera);
const CameraRecord* GetCurrentCamera();
// The view of any camera without making it current: 1, or 0 and nothing
// written for null or an unknown type.
int GetCameraView(zvAngle* fov, float* aspect, zvMatrix* view, const CameraRecord* camera);
// The record's field of view; kDefaultCameraFov for null or an unknown type.
zvAngle GetCameraFov(const CameraRecord* camera);
int GetCameraNearFar(float* near, float* far, const CameraRecord* camera);
// Rebuilds the projection of the current camera; without a known camera,
// the default one (80 degrees, 4:3, near 0.01, far 10000).
void SetCameraProjection();
// Window depth of a view-space z under the default near and far.
float ViewDistanceToDepth(float view_z);

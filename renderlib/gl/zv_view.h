// The library's view block: frustum planes, viewport, the projection in
// force and the GL capabilities, and the operations that set the projection
// and the viewport. zvInitLibrary (zv_library.h) fills the screen fields and
// the capabilities; everything that culls, fogs or binds textures reads them.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

// What the GL offers, probed once by the library's start-up.
struct zvCapabilities {
  int32_t textureUnits;        // GL_MAX_TEXTURE_IMAGE_UNITS; binds at or above it are skipped
  int32_t lightMaxExponent;    // 1 with "GL_NV_light_max_exponent"
  float maxShininess;          // GL_MAX_SHININESS_NV, else 128
  int32_t halfFloat;           // "GL_NV_half_float" (recorded only)
  int32_t vertexProgram3;      // "GL_NV_vertex_program3" (recorded only)
  int32_t fragmentProgram2;    // "GL_NV_fragment_program2" (recorded only)
};

enum : int32_t {
  kZvProjectionOrtho = 1,  // any other projection type is a perspective one
};

// Side planes, in this order in zvViewState::planes.
enum { kZvPlaneTop, kZvPlaneBottom, kZvPlaneRight, kZvPlaneLeft };
// Viewport fields, in this order in zvViewState::viewport (pixels, rows
// counting downward: y0 is the top row).
enum { kZvViewX1, kZvViewX0, kZvViewY1, kZvViewY0 };

struct zvViewState {
  // Perspective: the unit normal (lateral, z) of a side plane through the
  // eye. Orthographic: (signed half extent, centre) of the side.
  float planes[4][2];
  float viewport[4];
  zvMatrix projection;  // as recorded: near at depth -1, far at 0
  float cx, cy;         // screen centre
  float width, height;  // screen size
  float far, near;      // of the frustum tests and the fog switch-off
  float viewportRel[4]; // viewport minus the centre, same field order
  int32_t projectionType;  // 0 until the first zvSetProjectionMatrix
  zvCapabilities caps;
  int32_t started;         // set by the first zvInitLibrary
};

extern zvViewState zvView;

// Records p (library depth convention) and its type, recomputes the planes
// and loads the GL copy (depth converted) into GL_PROJECTION; the matrix
// mode is left at GL_PROJECTION.
void zvSetProjectionMatrix(const zvMatrix* p, uint32_t type);
// Loads the GL copy of p only: nothing recorded, planes unchanged.
void zvLoadProjectionMatrix(const zvMatrix* p);
// The four side planes from the recorded projection and the viewport.
void zvCalcFrustumPlanes();
// r = {x0, y0, x1, y1} in pixels (y downward); planes recomputed.
void zvSetViewportRect(const float r[4]);
void zvSetNearFar(float near, float far);

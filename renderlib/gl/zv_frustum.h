// Frustum tests against the projection recorded by zvSetProjectionMatrix
// (the side planes of zvView) and zvView's near and far distances, and the
// object visibility tests built on them. m is always the tested thing's
// modelview: local space to view space, the camera looking along -z.
//
// The node test (zvCheckNodeVisible) and the radius bound
// (zvGetMatrixMaxScale) are in zv_cull.h; its clip-test table defaults to
// zvClipSphere and zvClipBox.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_motion.h"
#include "renderlib/scene/zv_object.h"

// Clip codes besides kZvClipOutside (16) and kZvClipInside (2).
enum : uint32_t {
  kZvClipNear = 4,   // crossing the near plane (maybe side planes too)
  kZvClipFar = 8,    // crossing the far plane; 12 for both
  kZvClipSides = 0,  // crossing side planes only
};

// Results of the object tests.
enum : int32_t {
  kZvObjectNotNodeMotion = -1,
  kZvObjectCrossing = 0,  // drawn
  kZvObjectOutside = 1,
  kZvObjectInside = 2,
};

uint32_t zvClipSphere(const float centre[3], float r, const zvMatrix* m);
// The box of half extents hx, hy, hz along the local axes about centre.
uint32_t zvClipBox(const float centre[3], float hx, float hy, float hz, const zvMatrix* m);
uint32_t zvClipNodeBox(const zvNode* node, const zvMatrix* m);
// Radius exactly 0 gives 0 (crossing: drawn); else the sphere with r scaled
// by zvGetMatrixMaxScale(m), or by scale.
uint32_t zvClipSphereScaled(const float centre[3], float r, const zvMatrix* m);
uint32_t zvClipSphereByScale(const float centre[3], float r, const zvMatrix* m, float scale);

// The object's bounding sphere under modelview x the root node's
// translation, rotation and offset matrix (as its flags allow; no scale).
int32_t zvCheckObjectVisible(const zvObject* obj, const zvMatrix* modelview);
// The same with the root node placed by a node motion at frame (wrapped by
// the motion; outside it, or with no motion, as zvCheckObjectVisible);
// kZvObjectNotNodeMotion for a motion without bit 0 in its kind word.
int32_t zvCheckObjectVisibleMotion(const zvObject* obj, const zvMotion* motion, float frame,
                                   const zvMatrix* modelview);
// The placing step alone: frame not wrapped, the track cursor carried on
// from the last call.
int32_t zvCheckObjectVisibleMotionAt(const zvObject* obj, const zvMotion* motion, float frame,
                                     const zvMatrix* modelview);

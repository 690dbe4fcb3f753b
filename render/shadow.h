// Blob shadows: the shadow pass of the scene render draws the casters'
// discs from above into the two shadow maps and hands the maps to the
// library as texture projections; casters draw their discs with
// DrawBlobShadow from their shadow callbacks.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct TaskObject;
struct ModelInstance;

// Only in frames with the shadow request: light view from the current
// camera, each caster's shadow callback (with a camera), copies into the
// maps; then (with or without a camera) the target cleared and both maps
// set as texture projections 0 and 1 with shadow colour 0.3.
void ShadowPass(TaskObject* const* casters, uint32_t count);
// One instance's discs (one per "_Coll" node, radius twice the node's rest
// x scale) into the current shadow target; nothing without the request.
void DrawBlobShadow(ModelInstance* instance, const zvMatrix* orientation, const float position[3]);
// The light view matrix and map m's texture matrix of the last shadow pass.
const zvMatrix* GetShadowLightView();
const zvMatrix* GetShadowTextureMatrix(int m);
// The light look-at of a camera: eye, centre and up vector (tests).
void ShadowLightLookAt(const struct CameraRecord* camera, float eye[3], float centre[3], float up[3]);

// What the per-mesh draw path shares between object drawing, material set-up
// and shader selection: the draw context record, the light values the shaders
// receive, and the texture-projection and dual-paraboloid state.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_object.h"
#include "renderlib/scene/zv_types.h"

// One global record filled by the object-draw entries before each mesh and
// handed to the material hook.
struct zvDrawContext {
  int32_t material;          // material index of the current mesh
  int32_t prevMaterial;      // of the last mesh whose hook returned non-zero; -1 at a call's start
  int32_t vertexList;        // vertex-list index of the current mesh
  int32_t prevVertexList;    // as above; -1 at a call's start
  int32_t node;              // node index of the current mesh
  int32_t mesh;              // position of the mesh in its set
  int32_t meshSet;           // position of the set in the object
  const zvMaterial* materialEntry;
  const zvVertexListEntry* vertexListEntry;  // the object's, or the skin instance's own
  const zvObject* object;
  const zvMatrix* nodeMatrices;  // null for skin instances
  uint32_t* nodeFlags;           // or null
  uint32_t pass;
  uint32_t mode;     // zvDrawMode
  uint32_t options;  // zvDrawOptions
  uint32_t setUp;    // cleared before each mesh; non-zero makes the mesh apply its full state
  uint32_t repeat;   // cleared before each mesh; a hook that sets it has the mesh drawn again
};

extern zvDrawContext zvDrawCtx;

// Light values the shader uploads read, filled by the light application in GL
// light order (at most four lights of each kind).
struct zvShaderLightValues {
  int32_t parallelCount, pointCount, spotCount;  // applied last
  float pointFallOffEnd[4];
  float pointFallOffScale[4];
  float spotFallOffEnd[4];
  float spotFallOffScale[4];
  float spotAngleScale[4];
};

extern zvShaderLightValues zvShaderLights;

// Texture-projection slots (the two shadow maps) and the dual-paraboloid
// matrix, set through the draw-state setters and read by the shader uploads.
struct zvTexProjectionSlot {
  uint32_t texture;     // GL name, 0 = none
  zvMatrix matrix;
  float shadowColor[3];
};

struct zvProjectionState {
  zvTexProjectionSlot slot[2];
  float dualParaboloid[9];  // 3x3, column-major
};

extern zvProjectionState zvProjection;

// Debug colour from a list of 32-bit words (the mesh routines own it).
void zvSetDebugColorByIndexList(const uint32_t* words, int32_t count);

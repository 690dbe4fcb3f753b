// Object drawing by pass: the pass word picks the mesh sets (opaque,
// punch-through, translucent; rigid or skinned), and for every mesh that is
// not culled the material hook runs and the mesh routines draw its lists.
// One global draw context: draws must not nest (a hook must not draw).
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/scene/zv_object.h"
#include "renderlib/scene/zv_skin.h"

// Pass-word bits.
enum : uint32_t {
  kZvPassOpaque = 0x1,
  kZvPassTranslucent = 0x2,
  kZvPassPunchThrough = 0x4,
  kZvPassKinds = 0x7,
  kZvPassRigid = 0x100,    // mesh-set flag too: drawn with its node matrix
  kZvPassSkinned = 0x200,  // mesh-set flag too: drawn with an identity modelview
  kZvPassSelectors = 0x300,
  kZvPassAll = 0x80000000,
};

enum : uint32_t {
  kZvModeDrawNothing = 0x1,
};

using zvMaterialHook = int32_t (*)(zvDrawContext* ctx);

void zvDrawObject(const zvObject* obj, const zvMatrix* nodeMatrices, uint32_t* nodeFlags, uint32_t pass,
                  uint32_t mode, uint32_t options);
void zvDrawSkinInstance(const zvSkinInstance* inst, const zvMatrix* modelview, uint32_t* nodeFlags, uint32_t pass,
                        uint32_t mode, uint32_t options);
// count instances of one object (that of insts[0]) mesh by mesh.
void zvDrawSkinInstances(const zvSkinInstance* const* insts, const zvMatrix* const* modelviews,
                         uint32_t* const* nodeFlags, uint32_t pass, uint32_t mode, uint32_t options, int32_t count);
// The whole object under one modelview (not null).
void zvDrawObjectWithMatrix(const zvObject* obj, const zvMatrix* modelview, uint32_t* nodeFlags, uint32_t pass,
                            uint32_t mode, uint32_t options);

// Null puts the library's zvSetUpMeshMaterial back.
void zvSetMaterialHook(zvMaterialHook hook);
zvMaterialHook zvGetMaterialHook();
int32_t zvCallMaterialHook(zvDrawContext* ctx);

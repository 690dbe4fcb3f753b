// The demo chain cut to one vertex, with colours and texture coordinates
// beside its positions and normals: every kind of array the set-ups and the
// skin instance copy, each tightly packed. Tests of the size checks change
// the strides of this object.
#pragma once
#include <cstdint>
#include <vector>

#include "renderlib/scene/zv_object.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

// Attribute slots of the list.
enum OneVertexSlot { kSlotPosition, kSlotNormal, kSlotColor, kSlotTexCoord, kSlotWeights, kSlotIndices };

inline ObjectDesc OneVertexChain(uint32_t objectFlags) {
  const uint32_t kFloat = 0x1406, kUByte = 0x1401;
  ObjectDesc o = DemoChainObject();
  o.flags = objectFlags;
  auto bytes = [](std::initializer_list<float> f) {
    std::vector<uint8_t> b;
    AppendBytes(b, f.begin(), f.size());
    return b;
  };
  VertexListDesc v;
  v.flags = kZvAttrPosition | kZvAttrNormal | kZvAttrColor | kZvAttrTexCoord0 | kZvAttrWeights |
            kZvAttrMatrixIndices;
  v.vertexCount = 1;
  v.Add(kZvAttrPosition, 3, kFloat, 12, bytes({1, 0, 0}));
  v.Add(kZvAttrNormal, 3, kFloat, 12, bytes({0, 1, 0}));
  v.Add(kZvAttrColor, 4, kUByte, 4, {10, 20, 30, 255});
  v.Add(kZvAttrTexCoord0, 2, kFloat, 8, bytes({0.5f, 0.25f}));
  v.Add(kZvAttrWeights, 1, kUByte, 1, {200});
  v.Add(kZvAttrMatrixIndices, 2, kUByte, 2, {0, 1});
  v.palette = {0, 1};
  o.vertexLists = {v};
  PrimListDesc p;
  p.counts = {3};
  p.starts = {0};
  const uint16_t strip[3] = {0, 0, 0};
  AppendBytes(p.indices, strip, 3);
  o.primLists = {p};
  return o;
}

// Shared by the hierarchy and matrix-path tests: in-memory node tables, the
// five-node model, the demo rig and chain with their motions, and matrix
// comparison.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_motion.h"
#include "renderlib/scene/zv_pose.h"
#include "renderlib/scene/zv_quat.h"

namespace hier {

inline zvNode Node(uint16_t parent, float tx, float ty, float tz, zvAngle ax, zvAngle ay, zvAngle az,
                   uint32_t flags = 0, int16_t palette = -1) {
  zvNode n;
  memset(&n, 0, sizeof n);
  n.flags = flags;
  n.paletteIndex = palette;
  n.parent = parent;
  n.firstChild = n.nextSibling = kZvNoNode;
  n.translation[0] = tx;
  n.translation[1] = ty;
  n.translation[2] = tz;
  n.rotation[0] = ax;
  n.rotation[1] = ay;
  n.rotation[2] = az;
  n.scale[0] = n.scale[1] = n.scale[2] = 1;
  zvMatIdentity(&n.offset);
  return n;
}

// An object holding only a node table; the child and sibling links are
// filled from the parents (children in index order).
struct Obj {
  std::vector<zvNode> nodes;
  zvObject obj;
  explicit Obj(std::vector<zvNode> n) : nodes(std::move(n)) {
    for (size_t i = 1; i < nodes.size(); ++i) {
      zvNode& p = nodes[nodes[i].parent];
      if (p.firstChild == kZvNoNode) {
        p.firstChild = static_cast<uint16_t>(i);
      } else {
        uint16_t c = p.firstChild;
        while (nodes[c].nextSibling != kZvNoNode) c = nodes[c].nextSibling;
        nodes[c].nextSibling = static_cast<uint16_t>(i);
      }
    }
    memset(&obj, 0, sizeof obj);
    obj.nodeCount = static_cast<int32_t>(nodes.size());
    obj.nodes = nodes.data();
    int32_t pal = 0;
    for (const zvNode& x : nodes) pal = x.paletteIndex + 1 > pal ? x.paletteIndex + 1 : pal;
    obj.paletteSize = pal;
  }
  Obj(const Obj&) = delete;
};

inline zvMatrix Mat(std::initializer_list<std::function<void(zvMatrix*)>> steps) {
  zvMatrix m;
  zvMatIdentity(&m);
  for (const auto& s : steps) {
    zvMatrix f;
    zvMatIdentity(&f);
    s(&f);
    zvMatMultiply(&m, &m, &f);
  }
  return m;
}

// A base matrix with rotation, uniform scale and translation.
inline zvMatrix ModelBase(float scale = 1.5f) {
  zvMatrix r, s;
  zvMatRotAxis(&r, 0.3f, 1, -0.2f, 0x1555);
  zvMatScale(&s, scale, scale, scale);
  zvMatMultiply(&r, &r, &s);
  r.m[12] = 3;
  r.m[13] = -1;
  r.m[14] = 2;
  return r;
}

inline ::testing::AssertionResult MatNear(const zvMatrix& a, const zvMatrix& b, float tol) {
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(a.m[i] - b.m[i]) <= tol))
      return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
  return ::testing::AssertionSuccess();
}

// Five nodes without constraints: mixed Euler orders, flags 0x1000 and
// 0x40000 (and 8 and the z normalise), uneven scales, offset matrices.
//   0 root (XYZ)
//   +- 1 (XZY, 0x40000, scale 2 / 1 / 0.5)
//   |  +- 2 (ZXY, 0x1000)
//   +- 3 (flag 8)
//      +- 4 (0x40000 | 0x100000, no palette entry)
inline std::vector<zvNode> FiveNodes() {
  std::vector<zvNode> n = {
      Node(kZvNoNode, 0.5f, 1, -0.25f, 0x1000, -0x800, 0x300, 0, 0),
      Node(0, 1, 0.2f, 0, 0x200, 0x900, -0x1200, 0x100 | 0x40000, 1),
      Node(1, 0.7f, 0, 0.3f, -0x700, 0x400, 0x1100, 0x400 | 0x1000, 2),
      Node(0, 0, -1, 0.5f, 0x2000, 0, 0x600, 0x8, 3),
      Node(3, 0.25f, 0.25f, 1, 0x300, 0x300, 0x300, 0x40000 | 0x100000),
  };
  n[1].scale[0] = 2;
  n[1].scale[2] = 0.5f;
  n[3].scale[1] = 1.5f;
  for (size_t i = 0; i < n.size(); ++i) {
    zvMatRotAxis(&n[i].offset, 1, 0.5f, 0.25f, static_cast<zvAngle>(0x700 * (i + 1)));
    n[i].offset.m[12] = -0.1f * i;
    n[i].offset.m[13] = 0.2f;
  }
  return n;
}

// A pose with random translations, unit rotations and scales.
inline std::vector<zvPoseNode> RandomPose(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1, 1), s(0.5f, 2);
  std::vector<zvPoseNode> p(count);
  for (zvPoseNode& x : p) {
    x.translation = {u(rng), u(rng), u(rng), 0};
    zvQuat q = {u(rng), u(rng), u(rng), u(rng)};
    zvQuatNormalize(&x.rotation, &q);
    x.scale = {s(rng), s(rng), s(rng), 0};
  }
  return p;
}

inline std::vector<uint8_t> ReadDemo(const char* rel) {
  std::string path = std::string(DINO_DEMO_ROOT) + rel;
  std::vector<uint8_t> b;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return b;
}

struct Free {
  void operator()(void* p) const { free(p); }
};

// A demo model and motion as the data set holds them.
struct Demo {
  std::unique_ptr<zvObject, Free> obj;
  std::unique_ptr<zvMotion, Free> motion;
  Demo(const char* model, const char* motionPath) {
    std::vector<uint8_t> m = ReadDemo(model), mo = ReadDemo(motionPath);
    zvObject* o = nullptr;
    zvMotion* mt = nullptr;
    EXPECT_EQ(LocateObjectChunks(&o, nullptr, m.data(), m.size(), model), 0);
    EXPECT_EQ(LocateMotionChunk(&mt, mo.data(), mo.size(), motionPath), 0);
    obj.reset(o);
    motion.reset(mt);
  }
  bool ok() const { return obj && motion; }
};

// A matrix stack with room for any test hierarchy.
struct Stack {
  zvMatrix buffer[33];
  zvMatStack st;
  Stack() { zvMatStackInit(&st, buffer, 32); }
};

inline zvVec Trans(const zvMatrix& m) { return zvVec{m.m[12], m.m[13], m.m[14]}; }

}  // namespace hier

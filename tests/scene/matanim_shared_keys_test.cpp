// Material motions evaluate through the node-motion wrap and key code: a
// sweep of frames over every parameter and value kind, motion and track
// play modes and the range-plus-one-step rule gives the same work copy,
// bit for bit, as the material code's former interpolators did (their
// results are kept here as digests). Bezier curves, whose curve parameter
// the shared solver rounds to float, agree within two float steps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_matanim.h"
#include "renderlib/scene/zv_setup.h"
#include "tests/scene/matanim_fixture.h"
#include "tools/lib/matanim_writer.h"
#include "tools/lib/object_writer.h"

namespace {

// Each sweep case is written to a motion file, read back, applied to a copy of three materials at
// 421 frames, and hashed into one number that must equal a stored constant. Sweep drives this,
// with AddCopy choosing the fields and Digest folding them in. The materials, the field order and
// the frame list are all part of the stored numbers, so changing any of them invalidates the
// table. Bezier curves skip the copy and are evaluated straight from the track, against a
// tolerance.
const uint32_t kLinear = 2, kStep = 4, kBezier = 16, kHermite = 32, kWindow = 64;
// The play modes use bits 16 to 19, clear of the key formats. kStepRule has the same value as
// kWindow, so combining the two sets a single bit.
const uint32_t kOnce = 0x10000, kClamp = 0x20000, kLoop = 0x40000, kPingPong = 0x80000, kStepRule = 0x40;
const uint32_t kMat = kZvMotionKindMaterial;

// Two kind-1 materials and one kind-2 material, two textures each.
ObjectDesc Materials() {
  ObjectDesc o;
  o.nodes = {NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0)};
  o.blends.push_back(BlendDesc());
  // Colours, values and texture numbers differ between materials, so a track applied to the wrong
  // one changes the digest.
  for (int i = 0; i < 3; ++i) {
    zvColorBlock c = ColorDesc(0.1f + 0.2f * i, 0.4f, 0.7f, 0.9f);
    c.ambient[0] = 0.05f * i;
    c.specular[0] = c.specular[1] = c.specular[2] = 0.5f + 0.1f * i;
    c.shininess = 16;
    c.colorMaterialMode = 0x3F000000u + i;
    o.colors.push_back(c);
    MaterialDesc m;
    // Kind 6 is the stored number. AddCopy passes it through zvMaterialKindOf and reads kind2 for
    // whatever does not map to 1.
    m.kind = i < 2 ? 1 : 6;
    m.value = 200 + i;
    m.color = i;
    m.blend = 0;
    for (int t = 0; t < 2; ++t) {
      if (i < 2) {
        TexEntry1Desc e;
        e.entry.coordFlags = 0x40000100;
        // Gives textures 0 and 1, then 10 and 11, while the last material has 60 and 61, so no two
        // slots start out alike.
        e.entry.texture = 10 * i + t;
        e.entry.offsetU = 0.125f * (t + 1);
        e.entry.offsetV = -0.25f;
        e.entry.envColor[0] = e.entry.envColor[3] = 0.75f;
        m.tex1.push_back(e);
      } else {
        TexEntry2Desc e;
        e.entry.role = 0x40000001;
        e.entry.texture = 60 + t;
        e.entry.offsetU = 0.5f;
        e.entry.envFactor = 0.25f;
        m.tex2.push_back(e);
      }
    }
    o.materials.push_back(m);
  }
  return o;
}

struct Base : MaterialBase {
  Base() : MaterialBase(Materials()) {}
};

using Motion = MaterialMotionFile;

// Each byte is xored in and the hash multiplied modulo 2^64, as in FNV-1a, so the order of the
// bytes matters as well as their values. The start value and multiplier are built into the stored
// digests.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the raw bytes, so 0.0 and -0.0 count as different. Taking v by reference keeps an array
  // whole, where a pointer would hash an address. Types with pointers or padding must stay out,
  // since their bytes can vary between runs.
  template <class T>
  void Add(const T& v) {
    Add(&v, sizeof v);
  }
};

// Every value material animation writes, for every material of the copy.
void AddCopy(Digest* d, const zvObject* copy) {
  for (int32_t i = 0; i < copy->materialCount; ++i) {
    const zvMaterial& m = copy->materials[i];
    if (zvMaterialKindOf(m.kind) == 1) {
      const zvMaterialKind1* r = m.kind1;
      d->Add(r->value);
      // The colour block itself is hashed, not the pointer, whose value would change from run to
      // run.
      d->Add(*r->color);
      for (int32_t t = 0; t < r->texCount; ++t) {
        const zvTexEntry1& e = r->textures[t];
        d->Add(e.coordFlags);
        d->Add(e.texture);
        d->Add(e.envColor);
        d->Add(e.offsetU);
        d->Add(e.offsetV);
      }
    } else {
      const zvMaterialKind2* r = m.kind2;
      d->Add(r->value);
      d->Add(*r->color);
      for (int32_t t = 0; t < r->texCount; ++t) {
        const zvTexEntry2& e = r->textures[t];
        d->Add(e.role);
        d->Add(e.texture);
        d->Add(e.envFactor);
        d->Add(e.offsetU);
        d->Add(e.offsetV);
      }
    }
  }
}

// The copy's digest after applying the motion at every frame of a sweep
// that runs before, through and past the motion's range (fractional frames
// included), each apply folded in.
uint64_t Sweep(const MaterialMotionDesc& desc) {
  Base b;
  Motion m(desc);
  // The load has already recorded a failure. Returning 0, which no case expects, fails the
  // comparison too instead of dereferencing null.
  if (!m.m) return 0;
  // Elements of 64 bits keep the copy aligned to 8 bytes, and the extra one covers the remainder:
  // 17 bytes become 3 elements, or 24 bytes.
  std::vector<uint64_t> block(zvCalcMaterialCopySize(b.obj, m.m) / 8 + 1);
  zvObject* copy = reinterpret_cast<zvObject*>(block.data());
  // The copy is made once and reused for the whole sweep, so anything one apply leaves behind is
  // still there for the next.
  zvCopyMaterials(copy, b.obj, m.m);
  Digest d;
  for (int k = -90; k <= 330; ++k) {
    // Frames run from -22.5 to 82.5, past the longest motion end of 60. The second term shifts two
    // of every three frames off the quarter grid, while k = 30 still lands exactly on the key at
    // 7.5 and k = 84 on the one at 21. For negative k the remainder is zero or negative, so k =
    // -89 gives about -22.324.
    const float f = k * 0.25f + (k % 3) * 0.0371f;
    zvApplyMaterialMotion(copy, b.obj, m.m, f);
    AddCopy(&d, copy);
  }
  return d.h;
}

MaterialMotionDesc MotionOf(uint32_t flags, float start, float end, std::vector<MaterialTrackDesc> tracks) {
  MaterialMotionDesc d;
  d.flags = flags;
  d.start = start;
  d.end = end;
  d.tracks = std::move(tracks);
  return d;
}

// A key is frame, value, incoming slope and outgoing slope: four floats, hence the stride of 16
// given to the tracks.
std::vector<uint8_t> HermiteKeys(std::initializer_list<std::array<float, 4>> keys) {
  std::vector<uint8_t> out;
  for (const auto& k : keys) AppendBytes(out, k.data(), 4);
  return out;
}

// A key is frame, value, then the incoming and outgoing handles as frame and value offsets from
// the key: six floats, hence the stride of 24.
std::vector<uint8_t> BezierKeys(std::initializer_list<std::array<float, 6>> keys) {
  std::vector<uint8_t> out;
  for (const auto& k : keys) AppendBytes(out, k.data(), 6);
  return out;
}

TEST(MaterialSharedKeys, SweepsMatchTheFormerResults) {
  const auto scalarKeys = ScalarKeys({{0, 0.2f}, {7.5f, 0.9f}, {21, -0.3f}, {40, 0.6f}});
  const auto hermite = HermiteKeys({{0, 0.1f, 0, 0.05f}, {12, 0.8f, -0.02f, 0.1f}, {30, 0.3f, 0.2f, -0.1f}});
  const auto vectorKeys = VectorKeys({{0, 1, 0.5f, 0.25f}, {10, 0.2f, 0.9f, 0.4f}, {33, 0.6f, 0.1f, 1}});
  const auto pairKeys = PairKeys({{0, 0, 0}, {15, 0.75f, -0.5f}, {30, 1.5f, 0.25f}});
  // Large values expose signed or 32-bit arithmetic: halfway from 7 to 0xFFFFFFF0 is about
  // 2147483643, but a signed 32-bit difference would be -23 and give about -4.
  const auto intKeys = IntKeys({{0, 7}, {4, 0xFFFFFFF0u}, {9.5f, 3}, {25, 0x80000001u}});
  const auto idxKeys = IntKeys({{0, 1}, {3, 5}, {11, 2}, {17, 9}});
  // Track arguments after the parameter and flags are the material index, range start and end,
  // keys, key stride in bytes and, for texture parameters, the texture slot. Ranges are often
  // shorter than their keys, so wrapping happens in the middle of a segment.
  struct Case {
    const char* name;
    MaterialMotionDesc motion;
    uint64_t digest;
  } cases[] = {
      {"diffuse red, linear, loop in loop",
       MotionOf(kMat | kLoop, 0, 40, {MaterialTrack(kZvMatDiffuseR, kLinear | kLoop, 1, 0, 40, scalarKeys, 8)}),
       0x3d7f1a7caac59e16ull},
      {"diffuse green and alpha, step, ping-pong in once",
       MotionOf(kMat | kOnce, 0, 60,
                {MaterialTrack(kZvMatDiffuseG, kStep | kPingPong, 0, 5, 25, scalarKeys, 8),
                 MaterialTrack(kZvMatDiffuseA, kLinear | kClamp, 0, 0, 30, scalarKeys, 8)}),
       0x500773a894bc8cedull},
      {"diffuse and ambient triples, linear and step, clamp motion",
       MotionOf(kMat | kClamp, 0, 50,
                {MaterialTrack(kZvMatDiffuseRGB, kLinear | kLoop, 0, 0, 33, vectorKeys, 16),
                 MaterialTrack(kZvMatAmbientRGB, kStep | kPingPong, 0, 0, 33, vectorKeys, 16),
                 MaterialTrack(kZvMatSpecularRGB, kLinear | kClamp, 2, 0, 33, vectorKeys, 16)}),
       0xda7fb83985e3bacaull},
      {"ambient and specular components, Hermite, specular level multiplies",
       MotionOf(kMat | kLoop, 0, 40,
                {MaterialTrack(kZvMatAmbientG, kHermite | kLoop, 1, 0, 30, hermite, 16),
                 MaterialTrack(kZvMatSpecularB, kHermite | kLoop, 1, 0, 30, hermite, 16),
                 MaterialTrack(kZvMatSpecularLevel, kLinear | kLoop, 1, 0, 40, scalarKeys, 8),
                 MaterialTrack(kZvMatSpecularLevel, kHermite | kPingPong, 2, 0, 30, hermite, 16)}),
       0x91e295a5062b7d95ull},
      {"shininess, Hermite and linear",
       MotionOf(kMat | kLoop, 0, 40,
                {MaterialTrack(kZvMatShininess, kHermite | kLoop, 0, 0, 30, hermite, 16),
                 MaterialTrack(kZvMatShininess, kLinear | kLoop, 2, 0, 40, scalarKeys, 8)}),
       0x1e435063aac185b5ull},
      {"texture index switch, fractional frames truncated",
       MotionOf(kMat | kLoop, 0, 20,
                {MaterialTrack(kZvMatTexIndex, kStep | kLoop, 0, 0, 20, idxKeys, 8, 1),
                 MaterialTrack(kZvMatTexIndex, kStep | kPingPong, 2, 0, 20, idxKeys, 8, 0)}),
       0x6a5f2d2f85d1d0a3ull},
      {"environment colour and factor",
       MotionOf(kMat | kLoop, 0, 40,
                {MaterialTrack(kZvMatTexEnv, kLinear | kLoop, 1, 0, 40, scalarKeys, 8, 1),
                 MaterialTrack(kZvMatTexEnv, kHermite | kLoop, 2, 0, 30, hermite, 16, 0)}),
       0x42834bf33986ecd9ull},
      {"texture offsets: u, v and the pair",
       MotionOf(kMat | kPingPong, 0, 30,
                {MaterialTrack(kZvMatTexOffsetU, kLinear | kLoop, 0, 0, 30, scalarKeys, 8, 0),
                 MaterialTrack(kZvMatTexOffsetV, kStep | kLoop, 0, 0, 30, scalarKeys, 8, 1),
                 MaterialTrack(kZvMatTexOffsetUV, kLinear | kClamp, 1, 0, 30, pairKeys, 12, 1),
                 MaterialTrack(kZvMatTexOffsetUV, kStep | kLoop, 2, 0, 30, pairKeys, 12, 1)}),
       0x552d88fadd85efa9ull},
      {"material value: step, unsigned linear inside the keys, event window",
       MotionOf(kMat | kLoop, 0, 25,
                {MaterialTrack(kZvMatValue, kStep | kLoop, 0, 0, 25, intKeys, 8),
                 MaterialTrack(kZvMatValue, kLinear | kLoop, 1, 0, 25, intKeys, 8),
                 MaterialTrack(kZvMatValue, kWindow | kStepRule, 2, 0, 25, intKeys, 8)}),
       0x46fe176dd96b35d8ull},
      {"range plus one step on the motion and on a track, zero-length loop range",
       MotionOf(kMat | kStepRule, 0, 30,
                {MaterialTrack(kZvMatDiffuseB, kLinear | kStepRule, 0, 0, 21, scalarKeys, 8),
                 MaterialTrack(kZvMatAmbientR, kLinear | kLoop, 1, 8, 8, scalarKeys, 8),
                 MaterialTrack(kZvMatDiffuseR, kLinear | kPingPong, 2, 4, 4, scalarKeys, 8)}),
       0xf988def12f0f3d62ull},
      {"later tracks of one parameter overwrite, unknown ids and formats write nothing",
       MotionOf(kMat | kLoop, 0, 40,
                {MaterialTrack(kZvMatDiffuseR, kLinear | kLoop, 0, 0, 40, scalarKeys, 8),
                 MaterialTrack(kZvMatDiffuseR, kStep | kOnce, 0, 10, 20, scalarKeys, 8),
                 MaterialTrack(0x4000000, kLinear | kLoop, 0, 0, 40, scalarKeys, 8),
                 MaterialTrack(kZvMatDiffuseRGB, kHermite | kLoop, 1, 0, 40, vectorKeys, 16),
                 MaterialTrack(kZvMatSpecularG, kLinear, 1, 0, 40, scalarKeys, 8)}),
       0x94901885b18c8583ull},
  };
  for (const Case& c : cases) {
    // A digest mismatch shows only two numbers and not the frame or field that differs, so the
    // case name is needed to find it.
    SCOPED_TRACE(c.name);
    const uint64_t got = Sweep(c.motion);
    EXPECT_EQ(got, c.digest) << std::hex << "0x" << got;
  }
}

TEST(MaterialSharedKeys, BezierWithinTwoFloatSteps) {
  // Former results at these frames of a two-segment curve with uneven handles.
  const auto keys = BezierKeys({{0, 0.2f, 0, 0, 2.5f, 0.7f}, {9, 1.1f, -4, 0.3f, 1.5f, -0.4f}, {30, -0.6f, -6, 0.9f, 0, 0}});
  // The first segment is 9 frames long with handles of 2.5 and -4 rather than 3 and -3, so the
  // curve parameter is not simply frame / 9 and has to be solved for.
  Motion m(MotionOf(kMat | kLoop, 0, 30, {MaterialTrack(kZvMatDiffuseA, kBezier | kLoop, 0, 0, 30, keys, 24)}));
  ASSERT_NE(m.m, nullptr);
  // Four frames lie before the key at 9, one falls on it and must give its value of 1.1, and three
  // lie in the second segment.
  const struct {
    float frame, want;
  } former[] = {
      {0.5f, 0x1.59226cp-2f},  {2.25f, 0x1.80dcp-1f},   {4.75f, 0x1.1bbbe4p+0f},  {8.9f, 0x1.1b7b8ap+0f},
      {9.0f, 0x1.19999ap+0f},  {13.3f, 0x1.6c416p-1f}, {21.7f, 0x1.817302p-3f}, {29.9f, -0x1.2b984p-1f},
  };
  for (const auto& c : former) {
    float v = -99;
    ASSERT_EQ(zvEvalMaterialTrackScalar(&v, &m.m->tracks[0], c.frame), 1);
    // The size of one float step at the expected value, taken on the absolute value so negative
    // results work alike. Near 1.1 it is about 1.2e-7 and near 0.19 about 1.5e-8, so the tolerance
    // shrinks with the value.
    const float ulp = std::nextafter(std::fabs(c.want), INFINITY) - std::fabs(c.want);
    EXPECT_NEAR(v, c.want, 2 * ulp) << "frame " << c.frame << " got " << std::hexfloat << v;
  }
}

}  // namespace

// Skin instances and the software blend: instance layout, the decoding and
// weight rules, the variants against the general path, node-flag skipping,
// own GL buffers, and the loader's checks on skinned lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_skin.h"
#include "tests/scene/one_vertex_chain.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

const uint32_t kFloat = 0x1406, kShort = 0x1402, kByte = 0x1400, kUByte = 0x1401;

// A one-list object built by hand: separate tightly packed arrays.
struct Hand {
  // Kept as the test wrote them, so the check functions can compare copied attributes with the
  // source after the blend.
  std::vector<std::vector<uint8_t>> arrays;
  // The data pointers stay null until Finish, because the block they point into is still growing.
  std::vector<zvVertexAttrib> attrs;
  // Maps a vertex's matrix index byte to a skin matrix. Finish takes its address, so it has to be
  // filled before.
  std::vector<uint16_t> table;
  zvVertexList list{};
  zvVertexListEntry entry{};
  zvMesh mesh{};
  zvMeshSet set{};
  zvObject obj{};
  std::vector<uint8_t> data;  // the list's data block: every array, 4-aligned
  // Backing memory of inst. The list, the attributes and the instance all point into this struct's
  // own members, so a Hand can't be copied and must outlive the instance.
  std::vector<uint8_t> block;
  zvSkinInstance* inst = nullptr;

  // Sets the kind's bit in the list flags along with the attribute, which keeps the two
  // descriptions of the list in step.
  void Add(uint32_t kind, int32_t comps, uint32_t type, int32_t stride, std::vector<uint8_t> bytes) {
    arrays.push_back(std::move(bytes));
    attrs.push_back({kind, comps, type, stride, nullptr});
    list.flags |= kind;
  }
  template <class T>
  void AddValues(uint32_t kind, int32_t comps, uint32_t type, const std::vector<T>& v) {
    // The stride comes out as the element size, with no padding: three floats give 12, four shorts
    // 8, one index byte 1.
    std::vector<uint8_t> b(v.size() * sizeof(T));
    memcpy(b.data(), v.data(), b.size());
    Add(kind, comps, type, static_cast<int32_t>(comps * sizeof(T)), b);
  }
  // Ties the pointers together and builds the instance.
  void Finish(int32_t vertices, uint32_t extraFlags = 0, int32_t version = 3) {
    // Offsets and not pointers, since inserting the next array may move the block. With 24 bytes
    // of positions, 8 of colours and 2 of indices, the coordinates that follow start at 36 after
    // two bytes of padding.
    std::vector<size_t> at;
    for (const auto& a : arrays) {
      while (data.size() % 4) data.push_back(0);
      at.push_back(data.size());
      data.insert(data.end(), a.begin(), a.end());
    }
    // The block has its final size and address only now, so the pointers can be set.
    for (size_t i = 0; i < attrs.size(); ++i) attrs[i].data = data.data() + at[i];
    list.data = data.data();
    list.dataSize = static_cast<uint32_t>(data.size());
    list.flags |= extraFlags;
    list.vertexCount = vertices;
    list.attribCount = static_cast<int32_t>(attrs.size());
    list.attribs = attrs.data();
    list.paletteCount = static_cast<int32_t>(table.size());
    list.palette = table.data();
    entry = {1, &list};
    // Node 1 and not 0, so that a recorded node can be told from an empty table entry.
    mesh.node = 1;
    mesh.vertexList = 0;
    set = {0x201, 1, &mesh, 0, nullptr};
    obj.vertexListCount = 1;
    obj.vertexLists = &entry;
    obj.meshSetCount = 1;
    obj.meshSets = &set;
    obj.nodeCount = 2;
    obj.version = version;
    uint32_t size = zvCalcSkinInstanceSize(&obj, 0);
    // The block starts as 0xEE, so set-up has to write whatever the tests later read as zero or
    // null. The inst pointer is valid only while the block isn't resized.
    block.assign(size + 8, 0xEE);
    inst = reinterpret_cast<zvSkinInstance*>(block.data());
    // The measuring call and the set-up call must agree on the size. A failed ASSERT leaves only
    // this helper, not the test that called it.
    ASSERT_EQ(zvSetUpSkinInstance(inst, &obj, 0), size);
  }
  const float* Out(uint32_t kind) const {
    // Looks in the copy, not in the source list. Null means that the copy has no such attribute,
    // which one blend case relies on. The cast fits the blended kinds, which are stored as floats
    // in client memory.
    const zvVertexList* d = inst->entries[0].list;
    for (int32_t i = 0; i < d->attribCount; ++i)
      if (d->attribs[i].kind == kind) return static_cast<const float*>(d->attribs[i].data);
    return nullptr;
  }
};

zvMatrix Affine(std::mt19937& rng) {
  // Elements are column by column, m[c * 4 + r]. The diagonal lies in 1..3 and the other entries,
  // translation included, in -1..1. The bottom row is 0, 0, 0, 1, so a transformed point needs no
  // division.
  std::uniform_real_distribution<float> u(-1, 1);
  zvMatrix m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) m.m[c * 4 + r] = u(rng) + (c == r ? 2.0f : 0.0f);
  m.m[15] = 1;
  return m;
}

void ExpectVec(const float* got, const zvVec& want, float tol, const char* what) {
  SCOPED_TRACE(what);
  // A tolerance of 0 asks for equality, for the cases where a single matrix applies and no
  // weighted sum rounds.
  if (tol == 0) {
    EXPECT_EQ(got[0], want.x);
    EXPECT_EQ(got[1], want.y);
    EXPECT_EQ(got[2], want.z);
  } else {
    EXPECT_NEAR(got[0], want.x, tol);
    EXPECT_NEAR(got[1], want.y, tol);
    EXPECT_NEAR(got[2], want.z, tol);
  }
}

// Normal matrices have four floats per column. The result has no translation and is not
// normalised, and the blend is held to the same.
zvVec Dir(const float n[16], zvVec v) {
  return {n[0] * v.x + n[4] * v.y + n[8] * v.z, n[1] * v.x + n[5] * v.y + n[9] * v.z,
          n[2] * v.x + n[6] * v.y + n[10] * v.z};
}

// Goes through the library's own point transform, so its rounding is the one that the exact
// comparisons expect.
zvVec Point(const zvMatrix& m, zvVec p) {
  zvVec r;
  zvVecTransformPoint(&r, &m, &p);
  return r;
}

// Terms are added in the order given. The blend may round differently, so callers compare the
// result with a tolerance.
zvVec Mix(std::initializer_list<std::pair<float, zvVec>> terms) {
  zvVec r = {0, 0, 0};
  for (auto& t : terms) {
    r.x += t.first * t.second.x;
    r.y += t.first * t.second.y;
    r.z += t.first * t.second.z;
  }
  return r;
}

// ---------------------------------------------------------------------------

TEST(SkinInstance, LayoutOfTheDemoChain) {
  std::vector<uint8_t> file = ModelFileBytes(DemoChainObject());
  zvObject* obj = nullptr;
  ASSERT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "chain"), 0);
  const uint32_t size = zvCalcSkinInstanceSize(obj, 0);
  // 64 bytes beyond the measured size keep the 0xEE fill, and the first of them is checked after
  // set-up.
  std::vector<uint8_t> block(size + 64, 0xEE);
  zvSkinInstance* inst = reinterpret_cast<zvSkinInstance*>(block.data());
  ASSERT_EQ(zvSetUpSkinInstance(inst, obj, 0), size);
  EXPECT_EQ(inst->size, size);
  EXPECT_EQ(inst->object, obj);
  EXPECT_EQ(inst->mode, 0u);
  EXPECT_EQ(block[size], 0xEE) << "wrote past the measured size";
  ASSERT_EQ(inst->entries[0].flags, kZvSkinEntryCopy);
  const zvVertexList* d = inst->entries[0].list;
  EXPECT_EQ(zvSkinNodeTable(inst)[0], 1);  // the mesh's node
  // The copy holds vertices that are already skinned, so it needs no weights, no indices and,
  // further below, no palette.
  EXPECT_EQ(d->flags, kZvAttrPosition | kZvAttrNormal);  // weights and indices dropped
  EXPECT_EQ(d->vertexCount, 12);
  ASSERT_EQ(d->attribCount, 2);
  EXPECT_EQ(d->attribs[0].kind, kZvAttrPosition);
  EXPECT_EQ(d->attribs[1].kind, kZvAttrNormal);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(d->attribs[i].components, 3);
    EXPECT_EQ(d->attribs[i].type, kFloat);
    // Three floats, tightly packed, with each attribute in an array of its own, whatever the
    // stride in the source was.
    EXPECT_EQ(d->attribs[i].stride, 12);
  }
  EXPECT_EQ(d->paletteCount, 0);
  EXPECT_EQ(d->palette, nullptr);

  // The chain at rest with identity skin matrices gives its own vertices.
  zvMatrix palette[2];
  // The demo chain's palette has two matrices, and both have to be set because its vertices use
  // both.
  zvMatIdentity(&palette[0]);
  zvMatIdentity(&palette[1]);
  zvCalcBlendedVertices(inst, palette, 0);
  const float* src = static_cast<const float*>(obj->vertexLists[0].list->attribs[0].data);
  // 12 vertices of 3 floats. Byte weights are scaled to floats and summed, so the result may be a
  // few units in the last place off.
  for (int i = 0; i < 36; ++i) EXPECT_FLOAT_EQ(static_cast<const float*>(d->attribs[0].data)[i], src[i]);
  free(obj);
}

TEST(SkinInstance, ConstantFrameCopyAddsTheFrameAndCopiesColours) {
  Hand h;
  h.AddValues<float>(kZvAttrPosition, 3, kFloat, {1, 2, 3, 4, 5, 6});
  h.AddValues<uint8_t>(kZvAttrColor, 4, kUByte, {1, 2, 3, 4, 5, 6, 7, 8});
  h.AddValues<uint8_t>(kZvAttrMatrixIndices, 1, kUByte, {0, 0});
  h.AddValues<float>(kZvAttrTexCoord0, 2, kFloat, {0.25f, 0.5f, 0.75f, 1});
  h.table = {0};
  h.Finish(2, kZvListConstFrame | kZvListFlipTangent, 2);
  const zvVertexList* d = h.inst->entries[0].list;
  EXPECT_EQ(d->flags, kZvAttrPosition | kZvAttrColor | kZvAttrTexCoord0 | 0xC8);
  ASSERT_EQ(d->attribCount, 6);
  // The source's attributes keep their order without the matrix indices, and the three frame
  // vectors that the source lacks are added at the end.
  const uint32_t kinds[6] = {kZvAttrPosition, kZvAttrColor, kZvAttrTexCoord0, kZvAttrNormal, kZvAttrTangent,
                             kZvAttrBinormal};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d->attribs[i].kind, kinds[i]) << i;
  EXPECT_EQ(d->attribs[1].components, 4);
  EXPECT_EQ(d->attribs[1].type, kUByte);
  EXPECT_EQ(memcmp(d->attribs[1].data, h.arrays[1].data(), 8), 0);
  // The copy's attribute 2 is the source's array 3, because array 2 held the dropped indices. 16
  // bytes are two vertices of two floats.
  EXPECT_EQ(memcmp(d->attribs[2].data, h.arrays[3].data(), 16), 0);
  // Version 2: the node table is left empty.
  EXPECT_EQ(zvSkinNodeTable(h.inst)[0], 0);
}

// Blend cases on one vertex with chosen matrices.
struct BlendCase {
  const char* name;
  // Runs before Finish, so it may add arrays and replace the default palette table.
  std::function<void(Hand&)> build;
  uint32_t extraFlags;
  // Runs after the blend and gets the palette that was used. It reads the results through Out.
  std::function<void(const Hand&, const zvMatrix*)> check;
};

TEST(SkinBlend, DecodingAndWeightRules) {
  std::mt19937 rng(5);
  zvMatrix pal[3] = {Affine(rng), Affine(rng), Affine(rng)};
  float nm[3][16];
  // Made with the library's function, so the expected normals can match exactly where only one
  // matrix applies.
  for (int i = 0; i < 3; ++i) zvCalcNormalMatrix(nm[i], &pal[i]);
  const zvVec p = {0.5f, -1.25f, 2};
  const zvVec n = {0.25f, 0.5f, -0.75f};
  // The factor is rounded to float once, and a weight is then the byte times this factor. The
  // expected weights below follow the same steps.
  const float kW = static_cast<float>(1.0 / 255.0);

  const BlendCase cases[] = {
      {"one influence: M p and N n exactly",
       [&](Hand& h) {
         h.AddValues<float>(kZvAttrPosition, 3, kFloat, {p.x, p.y, p.z});
         h.AddValues<float>(kZvAttrNormal, 3, kFloat, {n.x, n.y, n.z});
         // With one influence there is no weight array at all, and the matrix counts fully.
         h.AddValues<uint8_t>(kZvAttrMatrixIndices, 1, kUByte, {1});
       },
       0,
       [&](const Hand& h, const zvMatrix*) {
         ExpectVec(h.Out(kZvAttrPosition), Point(pal[1], p), 0, "position");
         ExpectVec(h.Out(kZvAttrNormal), Dir(nm[1], n), 0, "normal");
       }},
      {"weight byte 0: the second matrix alone",
       [&](Hand& h) {
         h.AddValues<float>(kZvAttrPosition, 3, kFloat, {p.x, p.y, p.z});
         // The stored weights cover all influences but the last, which gets 1 minus their sum. A 0
         // here leaves exactly 1 for matrix 2, so the tolerance can be 0.
         h.AddValues<uint8_t>(kZvAttrWeights, 1, kUByte, {0});
         h.AddValues<uint8_t>(kZvAttrMatrixIndices, 2, kUByte, {0, 2});
       },
       0, [&](const Hand& h, const zvMatrix*) { ExpectVec(h.Out(kZvAttrPosition), Point(pal[2], p), 0, "pos"); }},
      {"weight byte 255: the first matrix",
       [&](Hand& h) {
         h.AddValues<float>(kZvAttrPosition, 3, kFloat, {p.x, p.y, p.z});
         // 255 times the rounded factor need not be exactly 1, and any remainder goes to matrix 2.
         // Hence the small tolerance.
         h.AddValues<uint8_t>(kZvAttrWeights, 1, kUByte, {255});
         h.AddValues<uint8_t>(kZvAttrMatrixIndices, 2, kUByte, {0, 2});
       },
       0, [&](const Hand& h, const zvMatrix*) { ExpectVec(h.Out(kZvAttrPosition), Point(pal[0], p), 1e-5f, "pos"); }},
      {"bytes above 255 in sum: negative last weight used",
       [&](Hand& h) {
         h.AddValues<float>(kZvAttrPosition, 3, kFloat, {p.x, p.y, p.z});
         h.AddValues<uint8_t>(kZvAttrWeights, 2, kUByte, {200, 100});
         h.AddValues<uint8_t>(kZvAttrMatrixIndices, 3, kUByte, {0, 1, 2});
       },
       0,
       [&](const Hand& h, const zvMatrix*) {
         // About 0.784 and 0.392, which leaves about -0.176 for the last matrix. The negative
         // weight is applied as it is: clamping it to 0 would make the weights sum to more than 1.
         const float w0 = 200 * kW, w1 = 100 * kW, w2 = 1 - (w0 + w1);
         EXPECT_LT(w2, 0);
         ExpectVec(h.Out(kZvAttrPosition), Mix({{w0, Point(pal[0], p)}, {w1, Point(pal[1], p)}, {w2, Point(pal[2], p)}}),
                   1e-5f, "pos");
       }},
      {"short position divided by w = 2",
       [&](Hand& h) {
         // The fourth short divides the other three: 6, -4, 10 over 2 is 3, -2, 5, exact in float.
         h.AddValues<int16_t>(kZvAttrPosition, 4, kShort, {6, -4, 10, 2});
         h.AddValues<uint8_t>(kZvAttrMatrixIndices, 1, kUByte, {0});
       },
       0, [&](const Hand& h, const zvMatrix*) { ExpectVec(h.Out(kZvAttrPosition), Point(pal[0], {3, -2, 5}), 0, "pos"); }},
      {"byte and short vectors",
       [&](Hand& h) {
         h.AddValues<float>(kZvAttrPosition, 3, kFloat, {p.x, p.y, p.z});
         h.AddValues<int8_t>(kZvAttrNormal, 3, kByte, {127, -128, 0});
         h.AddValues<int16_t>(kZvAttrTangent, 3, kShort, {32767, -32768, 0});
         h.AddValues<uint8_t>(kZvAttrMatrixIndices, 1, kUByte, {0});
       },
       0,
       [&](const Hand& h, const zvMatrix*) {
         // Signed values map as (2v + 1) / 255 or (2v + 1) / 65535. So 127 becomes 1 and -128
         // becomes -1, but 0 becomes a small positive value, about 0.0039 for a byte, and not 0.
         const float b = static_cast<float>(2.0 / 255.0), s = static_cast<float>(2.0 / 65535.0);
         const zvVec nb = {127.5f * b, -127.5f * b, 0.5f * b};
         EXPECT_NEAR(nb.x, 1, 1e-6);
         EXPECT_NEAR(nb.y, -1, 1e-6);
         EXPECT_NEAR(nb.z, 0.0039216, 1e-6);
         ExpectVec(h.Out(kZvAttrNormal), Dir(nm[0], nb), 0, "normal");
         ExpectVec(h.Out(kZvAttrTangent), Dir(nm[0], {32767.5f * s, -32767.5f * s, 0.5f * s}), 0, "tangent");
         // The binormal the source lacks is not in the copy.
         EXPECT_EQ(h.Out(kZvAttrBinormal), nullptr);
       }},
      {"bits 28 and 30: minus column 0 as tangent, column 2 as normal",
       [&](Hand& h) {
         h.AddValues<float>(kZvAttrPosition, 3, kFloat, {p.x, p.y, p.z});
         h.AddValues<uint8_t>(kZvAttrWeights, 1, kUByte, {64});
         h.AddValues<uint8_t>(kZvAttrMatrixIndices, 2, kUByte, {0, 1});
       },
       kZvListConstFrame | kZvListFlipTangent,
       [&](const Hand& h, const zvMatrix*) {
         // About 0.251 for matrix 0 and 0.749 for matrix 1.
         const float w0 = 64 * kW, w1 = 1 - w0;
         // A column of the normal matrix is what it makes of a unit axis, so the default frame
         // needs no source arrays: x is the tangent, y the binormal and z the normal. The flip
         // flag negates only the tangent.
         auto col = [&](int m, int c) { return zvVec{nm[m][c * 4], nm[m][c * 4 + 1], nm[m][c * 4 + 2]}; };
         auto neg = [](zvVec v) { return zvVec{-v.x, -v.y, -v.z}; };
         ExpectVec(h.Out(kZvAttrNormal), Mix({{w0, col(0, 2)}, {w1, col(1, 2)}}), 1e-6f, "normal");
         ExpectVec(h.Out(kZvAttrTangent), Mix({{w0, neg(col(0, 0))}, {w1, neg(col(1, 0))}}), 1e-6f, "tangent");
         ExpectVec(h.Out(kZvAttrBinormal), Mix({{w0, col(0, 1)}, {w1, col(1, 1)}}), 1e-6f, "binormal");
       }},
      {"bit 30 ignores the arrays it has",
       [&](Hand& h) {
         h.AddValues<float>(kZvAttrPosition, 3, kFloat, {p.x, p.y, p.z});
         h.AddValues<float>(kZvAttrNormal, 3, kFloat, {n.x, n.y, n.z});
         h.AddValues<uint8_t>(kZvAttrMatrixIndices, 1, kUByte, {2});
       },
       kZvListConstFrame,
       [&](const Hand& h, const zvMatrix*) {
         // The source normal n is left out: the expected value is the matrix applied to the z
         // axis.
         ExpectVec(h.Out(kZvAttrNormal), Dir(nm[2], {0, 0, 1}), 0, "normal");
         ExpectVec(h.Out(kZvAttrTangent), Dir(nm[2], {1, 0, 0}), 0, "tangent");
       }},
      {"palette table maps slots to skin matrices",
       [&](Hand& h) {
         h.AddValues<float>(kZvAttrPosition, 3, kFloat, {p.x, p.y, p.z});
         h.AddValues<uint8_t>(kZvAttrMatrixIndices, 1, kUByte, {0});
         // Index byte 0 picks entry 0 of the table, which names skin matrix 2. Using the byte
         // directly would give matrix 0.
         h.table = {2};
       },
       0, [&](const Hand& h, const zvMatrix*) { ExpectVec(h.Out(kZvAttrPosition), Point(pal[2], p), 0, "pos"); }},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    Hand h;
    // The identity table is set before build, so that a case can put its own in place. Finish then
    // takes its address, and the blend runs with no node flags.
    h.table = {0, 1, 2};
    c.build(h);
    h.Finish(1, c.extraFlags);
    zvCalcBlendedVertices(h.inst, pal, 0);
    c.check(h, pal);
  }
}

// Random lists: every layout the variants specialise, 1 to 6 influences;
// each named variant must equal the general path bit for bit.
struct Layout {
  const char* name;
  uint32_t pos, normal, tangent, binormal;  // 0 absent
  bool constFrame;
  // Called directly with the job, so it gets only layouts it handles. The last two rows use
  // zvBlendVertices, which chooses a path for mixes that none of the named variants in this table
  // takes.
  void (*variant)(const zvBlendJob*);
};

TEST(SkinBlend, VariantsEqualTheGeneralPath) {
  const Layout layouts[] = {
      {"position and normal", kFloat, kFloat, 0, 0, false, zvBlendVerticesPosNormal},
      {"position and normal, short position", kShort, kFloat, 0, 0, false, zvBlendVerticesPosNormal},
      {"constant frame", kFloat, 0, 0, 0, true, zvBlendVerticesConstFrame},
      {"constant frame, short position", kShort, 0, 0, 0, true, zvBlendVerticesConstFrame},
      {"full frame", kFloat, kFloat, kFloat, kFloat, false, zvBlendVerticesFullFrame},
      {"full frame, byte normals", kFloat, kByte, kFloat, kShort, false, zvBlendVerticesFullFrame},
      {"dispatch: tangent only", kFloat, 0, kShort, 0, false, zvBlendVertices},
      {"dispatch: normal and binormal", kShort, kByte, 0, kFloat, false, zvBlendVertices},
  };
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-3, 3);
  std::uniform_int_distribution<int> byte(0, 255), idx(0, 5);
  // A prime number, so a path that works on groups of vertices also meets a remainder.
  const int kVerts = 97;
  std::vector<zvBlendSlot> slots(6);
  for (auto& s : slots) {
    // Each slot carries its matrix together with the normal matrix derived from it. Six slots
    // match the index range 0..5 above.
    s.m = Affine(rng);
    zvCalcNormalMatrix(s.n, &s.m);
  }
  for (const Layout& l : layouts)
    for (int n = 1; n <= 6; ++n) {
      SCOPED_TRACE(std::string(l.name) + ", influences " + std::to_string(n));
      std::vector<uint8_t> arrays[6];
      // Appends one tightly packed array of kVerts vectors. The short ranges stay inside 16 bits,
      // for example -12000 to 13500 for x. A position's fourth short is 1..256, so the division
      // never meets 0. Other short vectors have only three components.
      auto vec = [&](std::vector<uint8_t>& a, uint32_t type, bool position) {
        for (int v = 0; v < kVerts; ++v) {
          if (type == kFloat) {
            for (int k = 0; k < 3; ++k) {
              float f = u(rng);
              AppendBytes(a, &f, 1);
            }
          } else if (type == kShort) {
            int16_t s[4] = {int16_t(byte(rng) * 100 - 12000), int16_t(byte(rng) * 90 - 9000),
                            int16_t(byte(rng) * 80 - 7000), int16_t(position ? 1 + byte(rng) : 0)};
            AppendBytes(a, s, position ? 4 : 3);
          } else {
            int8_t b[3] = {int8_t(byte(rng) - 128), int8_t(byte(rng) - 128), int8_t(byte(rng) - 128)};
            AppendBytes(a, b, 3);
          }
        }
      };
      // Has to agree with what vec writes for the same type, or the job would step through the
      // array wrongly.
      auto stride = [](uint32_t type, bool position) {
        return type == kFloat ? 12 : type == kShort ? (position ? 8 : 6) : 3;
      };
      zvBlendJob j{};
      j.count = kVerts;
      j.influences = n;
      j.constFrame = l.constFrame;
      j.slots = slots.data();
      vec(arrays[0], l.pos, true);
      // The pointer is taken after the array is filled, since appending could move it. The same
      // holds for the weights and indices below.
      j.pos = {arrays[0].data(), l.pos, stride(l.pos, true)};
      const uint32_t types[3] = {l.normal, l.tangent, l.binormal};
      zvBlendSource* srcs[3] = {&j.normal, &j.tangent, &j.binormal};
      for (int k = 0; k < 3; ++k)
        if (types[k]) {
          vec(arrays[1 + k], types[k], false);
          *srcs[k] = {arrays[1 + k].data(), types[k], stride(types[k], false)};
        }
      for (int v = 0; v < kVerts; ++v) {
        // Dividing by n keeps the sum of the n - 1 weights below 255, so the last weight stays
        // positive: for six influences at most 5 * 42 = 210.
        for (int k = 0; k < n - 1; ++k) arrays[4].push_back(uint8_t(byte(rng) / n));
        for (int k = 0; k < n; ++k) arrays[5].push_back(uint8_t(idx(rng)));
      }
      j.weights = {arrays[4].data(), kUByte, n - 1};
      j.indices = {arrays[5].data(), kUByte, n};
      // The destination has what a copy would have.
      const bool has[3] = {l.constFrame || l.normal != 0, l.constFrame || l.tangent != 0,
                           l.constFrame || l.binormal != 0};
      // Different fills, so a float that one path leaves unwritten differs from the other's
      // result. The buffers have four sections of 291 floats: position, normal, tangent, binormal.
      std::vector<float> a(4 * 3 * kVerts, -7.0f), b(4 * 3 * kVerts, 7.0f);
      // A null destination tells a path that the copy has no such array, so that section of the
      // buffer keeps its fill.
      auto point = [&](zvBlendJob& job, std::vector<float>& out) {
        job.dPos = out.data();
        job.dNormal = has[0] ? out.data() + 3 * kVerts : nullptr;
        job.dTangent = has[1] ? out.data() + 6 * kVerts : nullptr;
        job.dBinormal = has[2] ? out.data() + 9 * kVerts : nullptr;
      };
      // Both jobs read the same sources and differ only in where they write.
      zvBlendJob general = j;
      point(general, a);
      point(j, b);
      zvBlendVerticesGeneral(&general);
      l.variant(&j);
      // Sections without a destination are skipped, as their fills differ. Float 291 is in section
      // 1, for which has[0] decides; positions are compared for every layout.
      for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (i >= 3 * kVerts && !has[(i / (3 * kVerts)) - 1]))) {
          ADD_FAILURE() << "element " << i << ": general " << a[i] << ", variant " << b[i];
          break;
        }
      // The general path agrees with a plain double-precision sum.
      for (int v = 0; v < kVerts; v += 13) {
        // Every thirteenth vertex is worked out again from the raw bytes, with the last weight as
        // 1 minus the others. Equality with a variant alone would not show an error that both
        // share.
        double sum = 0, acc[3] = {0, 0, 0};
        float p[3];
        if (l.pos == kFloat) {
          memcpy(p, arrays[0].data() + 12 * v, 12);
        } else {
          int16_t s[4];
          memcpy(s, arrays[0].data() + 8 * v, 8);
          for (int k = 0; k < 3; ++k) p[k] = float(s[k]) / float(s[3]);
        }
        for (int k = 0; k < n; ++k) {
          // Weight rows have n - 1 bytes and index rows n, so the two arrays advance at different
          // rates.
          double w = k < n - 1 ? arrays[4][v * (n - 1) + k] / 255.0 : 1.0 - sum;
          if (k < n - 1) sum += w;
          const zvMatrix& m = slots[arrays[5][v * n + k]].m;
          for (int r = 0; r < 3; ++r)
            acc[r] += w * (m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2] + m.m[12 + r]);
        }
        // The tolerance grows with the value, because a short position with a small w gives
        // coordinates in the thousands, where float steps are larger.
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(a[3 * v + r], acc[r], 1e-3 * (1 + std::fabs(acc[r])));
      }
    }
}

// The fixed-count kernels: every row of the table against the general path
// for its own count, bit for bit, over the weight bytes' edges (a sum past 1
// leaves the last influence a negative weight; all zero leaves it all), one
// vertex and a few (the last vertex's store ends at its own three floats:
// the guard after each array stays), and no vertex at all.
TEST(SkinBlend, KernelTableMatchesTheGeneralLoop) {
  // Counts without a row give null: below one, and one past the count of the last row.
  for (int32_t n : {-1, 0, kZvBlendKernels[kZvBlendKernelCount - 1].influences + 1})
    EXPECT_EQ(nullptr, zvBlendKernelsFor(n)) << "count " << n;
  struct Kind {
    const char* name;
    bool normal, frame, constFrame;  // float sources given; the default frame
    // A pointer to member, so one loop can call each column of the table through row.*kernel.
    zvBlendKernel zvBlendKernelRow::*kernel;
  } kinds[] = {
      {"position and normal", true, false, false, &zvBlendKernelRow::posNormal},
      {"constant frame", false, false, true, &zvBlendKernelRow::constFrame},
      {"full frame", true, true, false, &zvBlendKernelRow::fullFrame},
  };
  struct Weights {
    const char* name;
    // With 255 and four influences the first three weights add up to 3 and the last becomes -2.
    // With 0 the last influence has weight 1.
    int byte;  // -1: random bytes
  } weights[] = {{"random bytes", -1}, {"all 255: the sum passes 1", 255}, {"all 0: the last takes all", 0}};
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> u(-3, 3);
  std::uniform_int_distribution<int> byte(0, 255), idx(0, 5);
  std::vector<zvBlendSlot> slots(6);
  for (auto& s : slots) {
    s.m = Affine(rng);
    zvCalcNormalMatrix(s.n, &s.m);
  }
  // A whole number that float holds exactly, so the guards can be compared with ==.
  const float kGuard = 12345.0f;
  for (int32_t r = 0; r < kZvBlendKernelCount; ++r) {
    const zvBlendKernelRow& row = kZvBlendKernels[r];
    const int n = row.influences;
    // The lookup must return this very row, so no earlier row may have the same count.
    ASSERT_EQ(&row, zvBlendKernelsFor(n));
    for (const Kind& k : kinds)
      for (const Weights& w : weights)
        for (int verts : {0, 1, 2, 7}) {
          SCOPED_TRACE(std::string(k.name) + ", influences " + std::to_string(n) + ", " + w.name + ", " +
                       std::to_string(verts) + " vertices");
          std::vector<float> src[4];  // position, normal, tangent, binormal
          // One spare float keeps each source non-empty when there are no vertices, and leaves
          // room for a load of four floats at the last vertex.
          for (int a = 0; a < 4; ++a)
            for (int v = 0; v < 3 * verts + 1; ++v) src[a].push_back(u(rng));
          std::vector<uint8_t> wgt, mix;
          for (int v = 0; v < verts; ++v) {
            for (int i = 0; i < n - 1; ++i) wgt.push_back(uint8_t(w.byte < 0 ? byte(rng) / n : w.byte));
            // Vertex 0 uses slot 5 first, so the last slot is read in each run that has a vertex.
            for (int i = 0; i < n; ++i) mix.push_back(uint8_t(i == 0 && v == 0 ? 5 : idx(rng)));
          }
          // Keeps data() usable when there are no vertices or, for the weights, only one
          // influence.
          wgt.push_back(0);
          mix.push_back(0);
          zvBlendJob j{};
          j.count = verts;
          j.influences = n;
          j.constFrame = k.constFrame;
          j.slots = slots.data();
          auto bytes = [](std::vector<float>& f) { return reinterpret_cast<const uint8_t*>(f.data()); };
          j.pos = {bytes(src[0]), kFloat, 12};
          if (k.normal) j.normal = {bytes(src[1]), kFloat, 12};
          if (k.frame) {
            j.tangent = {bytes(src[2]), kFloat, 12};
            j.binormal = {bytes(src[3]), kFloat, 12};
          }
          // With one influence the kernel gets a null weight pointer and must not read through it.
          j.weights = {n > 1 ? wgt.data() : nullptr, kUByte, n - 1};
          j.indices = {mix.data(), kUByte, n};
          // Tangent and binormal are written by the constant and the full frame kernels. The
          // normal is written by all three kinds.
          const bool all = k.frame || k.constFrame;
          // Four arrays, each followed by a guard.
          std::vector<float> a(4 * (3 * verts + 1), kGuard), b = a;
          // Each section is one float longer than its vertices need, and that last float is the
          // guard. With 2 vertices the sections start at 0, 7, 14 and 21.
          auto point = [&](zvBlendJob& job, std::vector<float>& out) {
            job.dPos = out.data();
            job.dNormal = out.data() + (3 * verts + 1);
            job.dTangent = all ? out.data() + 2 * (3 * verts + 1) : nullptr;
            job.dBinormal = all ? out.data() + 3 * (3 * verts + 1) : nullptr;
          };
          zvBlendJob general = j;
          point(general, a);
          point(j, b);
          zvBlendVerticesGeneral(&general);
          (row.*k.kernel)(&j);
          // Nothing is skipped here: both buffers start with the same fill, so guards and sections
          // without a destination must match too.
          for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i])) {
              ADD_FAILURE() << "element " << i << ": general " << a[i] << ", kernel " << b[i];
              break;
            }
          // With 2 vertices the guards are at 6, 13, 20 and 27. A store of four floats at the last
          // vertex would overwrite one.
          for (int g = 1; g <= 4; ++g) EXPECT_EQ(kGuard, b[g * (3 * verts + 1) - 1]) << "guard " << g;
          if (verts == 0) {
            for (float f : b) ASSERT_EQ(kGuard, f);
          }
        }
  }
}

TEST(SkinBlend, NodeFlagsSkipCulledLists) {
  // A version 2 instance has an empty node table, so the culled node must be found for it in
  // another way than for version 3.
  for (int32_t version : {3, 2}) {
    SCOPED_TRACE(version);
    Hand h;
    h.AddValues<float>(kZvAttrPosition, 3, kFloat, {1, 2, 3});
    h.AddValues<uint8_t>(kZvAttrMatrixIndices, 1, kUByte, {0});
    h.table = {0};
    h.Finish(1, 0, version);
    zvMatrix pal;
    zvMatScale(&pal, 2, 2, 2);
    // Indexed by node. Entry 0 is clear, so a lookup that ended at node 0 would blend the list and
    // fail.
    uint32_t flags[2] = {0, 1};  // the mesh's node 1 is culled
    zvCalcBlendedVerticesMain(h.inst, &pal, flags);
    // The block was filled with 0xEE, so this 0 also shows that set-up clears the output.
    EXPECT_EQ(h.Out(kZvAttrPosition)[0], 0.0f) << "a culled list is not blended";
    flags[1] = 0;
    zvCalcBlendedVerticesMain(h.inst, &pal, flags);
    EXPECT_EQ(h.Out(kZvAttrPosition)[0], 2.0f);
    zvMatScale(&pal, 3, 3, 3);
    zvCalcBlendedVertices(h.inst, &pal, 0);  // no flags: always blended
    // z = 3 scaled by 3. The value changes again, so this call did blend and did not keep the
    // result of the one before.
    EXPECT_EQ(h.Out(kZvAttrPosition)[2], 9.0f);
  }
}

// ---------------------------------------------------------------------------
// Own GL buffers through a recording table.

std::map<GLuint, std::vector<uint8_t>> gStore;
// Names start at 1 because 0 means no buffer in GL. gNext is not reset by the test, so names are
// not reused. gBound serves all targets alike.
GLuint gBound = 0, gNext = 1;
int gMaps = 0, gUnmaps = 0;
std::vector<GLuint> gDeleted;

TEST(SkinInstance, OwnBuffersHoldTheSameBlend) {
  gStore.clear();
  gDeleted.clear();
  gMaps = gUnmaps = 0;
  // The functions capture nothing, so their state lives in the globals above. Each call hands out
  // one name.
  zvGL.genBuffers = [](GLsizei, GLuint* n) { *n = gNext++; };
  zvGL.bindBuffer = [](GLenum, GLuint n) { gBound = n; };
  // A new store is filled with 0xCD, so bytes that neither set-up nor the blend writes will not
  // match the client copy.
  zvGL.bufferData = [](GLenum, GLsizeiptr size, const void*, GLenum) { gStore[gBound].assign(size, 0xCD); };
  // Returns the store itself, so writes through the mapping are visible at once. The pointer holds
  // until the next bufferData for that name.
  zvGL.mapBuffer = [](GLenum, GLenum) -> void* {
    gMaps++;
    return gStore[gBound].data();
  };
  zvGL.unmapBuffer = [](GLenum) -> GLboolean {
    gUnmaps++;
    return GL_TRUE;
  };
  zvGL.deleteBuffers = [](GLsizei, const GLuint* n) { gDeleted.push_back(*n); };

  Hand h;
  h.AddValues<float>(kZvAttrPosition, 3, kFloat, {1, 2, 3, -1, 0, 4});
  h.AddValues<float>(kZvAttrTexCoord0, 2, kFloat, {0.5f, 0.25f, 1, 0});
  h.AddValues<uint8_t>(kZvAttrMatrixIndices, 1, kUByte, {0, 0});
  h.table = {0};
  h.Finish(2);  // client copy for comparison
  // A second instance of the same object, in a block of exactly the measured size. The two share
  // the source list but not their output.
  std::vector<uint8_t> block(zvCalcSkinInstanceSize(&h.obj, kZvSkinOwnBuffers));
  zvSkinInstance* inst = reinterpret_cast<zvSkinInstance*>(block.data());
  ASSERT_EQ(zvSetUpSkinInstance(inst, &h.obj, kZvSkinOwnBuffers), block.size());
  EXPECT_LT(block.size(), zvCalcSkinInstanceSize(&h.obj, 0)) << "no client data area";
  ASSERT_EQ(inst->entries[0].flags, kZvSkinEntryCopy | kZvSkinEntryInBuffer);
  const zvVertexList* d = inst->entries[0].list;
  ASSERT_NE(d->buffer, 0u);
  // The list has no client data: with a buffer, the attribute pointers hold byte offsets into it.
  EXPECT_EQ(d->data, nullptr);
  zvMatrix pal;
  zvMatTrans(&pal, 10, 20, 30);
  zvCalcBlendedVertices(inst, &pal, 0);
  zvCalcBlendedVertices(h.inst, &pal, 0);
  // A mapping left open would make the buffer unusable for drawing, so the counts must be equal.
  EXPECT_EQ(gMaps, gUnmaps);
  const std::vector<uint8_t>& buf = gStore[d->buffer];
  for (int i = 0; i < d->attribCount; ++i) {
    const uint8_t* at = buf.data() + reinterpret_cast<uintptr_t>(d->attribs[i].data);
    const zvVertexAttrib& c = h.inst->entries[0].list->attribs[i];
    // Two vertices of 12 bytes for positions or 8 for coordinates. The coordinates aren't blended,
    // so this also covers what is copied unchanged.
    EXPECT_EQ(memcmp(at, c.data, 2u * (c.kind == kZvAttrPosition ? 12 : 8)), 0) << i;
  }
  // Read before the release, which may clear the list that holds it.
  const GLuint name = d->buffer;
  zvReleaseSkinInstance(inst);
  EXPECT_EQ(gDeleted, std::vector<GLuint>{name});
  // Puts the default functions back, so that later tests don't run on the recording ones.
  zvGLUseDefaults();
}

// ---------------------------------------------------------------------------
// The loader's checks on what the blend reads.

// Replaces the chain's positions by shorts; vertex zeroW (or none) gets w = 0.
void ShortPositions(ObjectDesc& o, int zeroW) {
  VertexListDesc& v = o.vertexLists[0];
  std::vector<uint8_t> shorts;
  for (int i = 0; i < v.vertexCount; ++i) {
    // x is the vertex number, and w is 1 except for the chosen vertex. Passing -1 matches no
    // vertex, which gives a valid list.
    const int16_t s[4] = {int16_t(i), 0, 0, int16_t(i == zeroW ? 0 : 1)};
    AppendBytes(shorts, s, 4);
  }
  v.attribs[0].type = 0x1402;
  v.attribs[0].components = 4;
  v.attribs[0].stride = 8;
  // The offset is the size before the shorts are appended, so this line must come before the
  // insert. The old float positions remain in the data, but the attribute no longer points at
  // them.
  v.attribs[0].offset = static_cast<uint32_t>(v.data.size());
  v.data.insert(v.data.end(), shorts.begin(), shorts.end());
}

struct LoadCase {
  const char* name;
  // Changes a fresh description before it is written to file bytes, so the reader sees the error
  // as it would in a file.
  std::function<void(ObjectDesc&)> mutate;
  // Searched for inside the printed output, so it can be a part of the line.
  const char* reason;
};

// Lists the reader refuses, as a caller could still hand them over: the
// size functions refuse them with one line and write nothing. Before these
// checks two colour and coordinate strides of 0x7FFFFFFF measured a few
// hundred bytes and zeroed 4 GB.
TEST(SkinInstance, CopiesPastTheirDataOrPast32BitsAreRefused) {
  const struct {
    const char* name;
    // The list has one vertex and 42 bytes of data, so the array size equals the stride and the
    // limit is 84: a stride of 85 is the first one refused. In the first case both strides are too
    // big, but only attribute 2, the first of them, is reported.
    std::vector<std::pair<int, int32_t>> strides;  // slot, stride
    const char* reason;
  } cases[] = {
      {"colours and coordinates of stride 0x7FFFFFFF", {{kSlotColor, 0x7FFFFFFF}, {kSlotTexCoord, 0x7FFFFFFF}},
       "vertex list 0 attribute 2: 2147483647 bytes of array, more than twice the list's 42 bytes of data"},
      {"coordinates of stride 1313164867", {{kSlotTexCoord, 1313164867}},
       "vertex list 0 attribute 3: 1313164867 bytes of array, more than twice the list's 42 bytes of data"},
      {"a stride just past twice the data", {{kSlotColor, 85}},
       "vertex list 0 attribute 2: 85 bytes of array, more than twice the list's 42 bytes of data"},
  };
  const std::vector<uint8_t> file = ModelFileBytes(OneVertexChain(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zvObject* obj = nullptr;
    // Loaded anew for each case, because the strides are changed in place. They are changed after
    // loading, as the reader would refuse them.
    ASSERT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "one.bin"), 0);
    for (const auto& st : c.strides) obj->vertexLists[0].list->attribs[st.first].stride = st.second;
    // Both modes must refuse, the one that keeps its data in the block and the one that puts it in
    // GL buffers.
    for (uint32_t mode : {0u, uint32_t(kZvSkinOwnBuffers)}) {
      SCOPED_TRACE(mode);
      testing::internal::CaptureStdout();
      EXPECT_EQ(zvCalcSkinInstanceSize(obj, mode), 0u);
      // Compares the whole output, so a second line or a repeated report fails as well.
      EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("zvCalcSkinInstanceSize: ") + c.reason + "\n");
      std::vector<uint8_t> block(256, 0xAB);
      testing::internal::CaptureStdout();
      EXPECT_EQ(zvSetUpSkinInstance(reinterpret_cast<zvSkinInstance*>(block.data()), obj, mode), 0u);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("zvSetUpSkinInstance: ") + c.reason + "\n");
      // Set-up has to check before its first write, so all 256 bytes keep their fill.
      EXPECT_EQ(block, std::vector<uint8_t>(256, 0xAB));
    }
    free(obj);
  }
  // Lists within their data whose copies together pass 32 bits: two entries
  // of one list of 3 GB of float positions. Measured only.
  zvVertexAttrib attrs[2] = {{kZvAttrPosition, 3, kFloat, 12, nullptr}, {kZvAttrMatrixIndices, 1, kUByte, 1, nullptr}};
  zvVertexList big = {};
  big.flags = kZvAttrPosition | kZvAttrMatrixIndices;
  // 2^28 vertices of 12 bytes are 3221225472 bytes, 0xC0000000, for one copy. The data pointers
  // are null, so measuring may use only the counts and strides.
  big.vertexCount = 1 << 28;
  big.attribCount = 2;
  big.attribs = attrs;
  // 12 bytes of position and 1 of index per vertex, which still fits in 32 bits. Each list is
  // therefore valid by itself, and only the sum of the copies is too large.
  big.dataSize = 13u << 28;
  // Both entries refer to the same list, yet each needs its own copy: together 6 GB. The first
  // call counts one entry, the second both.
  zvVertexListEntry entries[2] = {{1, {&big}}, {1, {&big}}};
  zvObject two = {};
  two.vertexListCount = 1;
  two.vertexLists = entries;
  EXPECT_GT(zvCalcSkinInstanceSize(&two, 0), 0xC0000000u);  // one fits
  two.vertexListCount = 2;
  testing::internal::CaptureStdout();
  EXPECT_EQ(zvCalcSkinInstanceSize(&two, 0), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "zvCalcSkinInstanceSize: the instance needs more than 4294967288 bytes\n");
}

TEST(SkinLoad, BadSkinnedListsAndTreesAreRejected) {
  const LoadCase cases[] = {
      {"index byte beyond the palette table",
       [](ObjectDesc& o) { o.vertexLists[0].palette = {0}; }, "matrix index 1 not below the palette table (1)"},
      {"palette table value at the palette size",
       [](ObjectDesc& o) { o.vertexLists[0].palette = {0, 2}; }, "index 2 not below the palette size 2"},
      {"weights without matrix indices",
       [](ObjectDesc& o) {
         VertexListDesc& v = o.vertexLists[0];
         // The indices are the last attribute of the demo chain. The flag is cleared as well, so
         // the list remains consistent and the missing indices are the only error.
         v.attribs.pop_back();
         v.flags &= ~kZvAttrMatrixIndices;
       },
       "has no unsigned-byte matrix indices"},
      {"two indices without weights",
       [](ObjectDesc& o) {
         VertexListDesc& v = o.vertexLists[0];
         // Attribute 2 holds the weights. With two indices per vertex one weight is needed, hence
         // the 1 in the message.
         v.attribs.erase(v.attribs.begin() + 2);
         v.flags &= ~kZvAttrWeights;
       },
       "lacks 1 blend weights"},
      {"short position with w = 0", [](ObjectDesc& o) { ShortPositions(o, 7); },
       "vertex 7: short position with w = 0"},
      {"a second root",
       [](ObjectDesc& o) {
         // Clearing the child link of node 1 too keeps the tree's links in agreement, so that the
         // second root is what gets reported. 65535 in the message is the value of kZvNoNode.
         o.nodes[2].parent = kZvNoNode;
         o.nodes[1].firstChild = kZvNoNode;
       },
       "node 2: parent 65535 does not come before it"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectDesc o = DemoChainObject();
    c.mutate(o);
    std::vector<uint8_t> file = ModelFileBytes(o);
    zvObject* obj = nullptr;
    testing::internal::CaptureStdout();
    // A refused object returns 1 and leaves obj null. The free below then does nothing, and only
    // matters if the load succeeds against expectation.
    EXPECT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "bad.bin"), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(obj, nullptr);
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    free(obj);
  }
  // A valid short-position list loads.
  ObjectDesc o = DemoChainObject();
  // Short positions as such are accepted, so the failure in the table above comes from the zero w
  // alone.
  ShortPositions(o, -1);
  std::vector<uint8_t> file = ModelFileBytes(o);
  zvObject* obj = nullptr;
  EXPECT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "good.bin"), 0);
  free(obj);
}

}  // namespace

namespace {

std::vector<uint8_t> ReadDemo(const char* rel) {
  std::string path = std::string(DINO_DEMO_ROOT) + rel;
  FILE* f = fopen(path.c_str(), "rb");
  std::vector<uint8_t> b;
  // A file that can't be opened gives an empty vector, which the caller tests for.
  if (!f) return b;
  // An int, because a char could not tell a byte of 255 from EOF.
  int c;
  while ((c = fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return b;
}

// The demo rig as the data set holds it: loads, skins at rest to its own
// vertices, and bends with its lower leg's skin matrix.
TEST(SkinDemo, RigFromTheDataSet) {
  std::vector<uint8_t> file = ReadDemo(kDemoRigModelPath);
  ASSERT_FALSE(file.empty());
  zvObject* rig = nullptr;
  ASSERT_EQ(LocateObjectChunks(&rig, nullptr, file.data(), file.size(), kDemoRigModelPath), 0);
  ASSERT_EQ(rig->nodeCount, 8);
  // Compared with the mask itself, so that all of its bits have to be set even if it has more than
  // one.
  EXPECT_EQ(rig->nodes[2].flags & kZvNodeTwoBone, kZvNodeTwoBone);
  EXPECT_EQ(rig->nodes[6].flags & kZvNodeAim, kZvNodeAim);
  std::vector<uint8_t> block(zvCalcSkinInstanceSize(rig, 0));
  zvSkinInstance* inst = reinterpret_cast<zvSkinInstance*>(block.data());
  ASSERT_EQ(zvSetUpSkinInstance(inst, rig, 0), block.size());
  EXPECT_EQ(zvSkinNodeTable(inst)[0], 6);  // the last mesh's node
  // One matrix for each palette entry of the rig; all of them are set before the first blend.
  zvMatrix pal[3];
  for (zvMatrix& m : pal) zvMatIdentity(&m);
  zvCalcBlendedVertices(inst, pal, 0);
  const zvVertexList* src = rig->vertexLists[0].list;
  const zvVertexList* d = inst->entries[0].list;
  ASSERT_EQ(d->attribCount, 3);  // position, normal, texture coordinates
  for (int i = 0; i < 3 * src->vertexCount; ++i)
    EXPECT_NEAR(static_cast<const float*>(d->attribs[0].data)[i], static_cast<const float*>(src->attribs[0].data)[i],
                1e-6);
  // The coordinates are copied and not blended, so they must match byte for byte at 8 bytes per
  // vertex.
  EXPECT_EQ(memcmp(d->attribs[2].data, src->attribs[2].data, 8u * src->vertexCount), 0);
  // Lower leg turned 90 degrees about z at the knee: the foot ring moves to
  // (1, 1); the knee ring stays.
  zvMatRotZ(&pal[1], 0x4000);
  // Sets the translation column, which makes the matrix T(1, 0, 0) R. Multiplied by the shift of
  // -1 below, it turns about the knee at x = 1: a foot at (2, 0) goes to (1, 0), then (0, 1), then
  // (1, 1). The order matters, as without the shift the turn would be about the origin.
  pal[1].m[12] = 1;
  zvMatrix off;
  zvMatTrans(&off, -1, 0, 0);
  zvMatMultiply(&pal[1], &pal[1], &off);
  // The blend reads the source list and not its own last output, so the second call bends the rest
  // shape and nothing adds up between calls.
  zvCalcBlendedVertices(inst, pal, 0);
  const float* out = static_cast<const float*>(d->attribs[0].data);
  float foot[3] = {0, 0, 0}, knee[3] = {0, 0, 0};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 3; ++k) {
      // Rings have four vertices: 4 to 7 for the knee and 8 to 11 for the foot. Adding a quarter
      // of each gives the centre of the ring, which does not depend on its radius.
      foot[k] += out[3 * (8 + c) + k] / 4;
      knee[k] += out[3 * (4 + c) + k] / 4;
    }
  EXPECT_NEAR(foot[0], 1, 1e-5);
  EXPECT_NEAR(foot[1], 1, 1e-5);
  EXPECT_NEAR(knee[0], 1, 1e-5);
  EXPECT_NEAR(knee[1], 0, 1e-5);
  free(rig);
}

}  // namespace

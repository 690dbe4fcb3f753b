// Object set-up through a recording GL table: measured size, flags, offsets,
// client-side skinned lists, shared blocks, buffer sizes, failures, release.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_setup.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

// Records buffer calls; buffers are byte vectors sized by bufferData.
struct Recorder {
  int calls = 0;
  GLuint next = 100;
  GLuint bound[2] = {0, 0};  // array, element
  std::map<GLuint, std::vector<uint8_t>> store;
  std::map<GLuint, GLenum> target;
  std::vector<GLuint> made, deleted;
  int failGenAt = -1;  // 0-based genBuffers call that yields no name
  bool failMap = false;
  int errorAtData = -1;  // bufferData call after which getError reports
  int gens = 0, datas = 0;
  bool pendingError = false;
};
Recorder* rec;

int Slot(GLenum t) { return t == 0x8893 ? 1 : 0; }
void GenBuffers(GLsizei n, GLuint* names) {
  rec->calls++;
  for (GLsizei i = 0; i < n; i++) {
    names[i] = (rec->gens++ == rec->failGenAt) ? 0 : rec->next++;
    if (names[i]) rec->made.push_back(names[i]);
  }
}
void BindBuffer(GLenum t, GLuint name) {
  rec->calls++;
  rec->bound[Slot(t)] = name;
  rec->target[name] = t;
}
void BufferData(GLenum t, GLsizeiptr size, const void* data, GLenum) {
  rec->calls++;
  std::vector<uint8_t>& s = rec->store[rec->bound[Slot(t)]];
  s.assign(static_cast<size_t>(size), 0xCD);
  if (data) memcpy(s.data(), data, static_cast<size_t>(size));
  if (rec->datas++ == rec->errorAtData) rec->pendingError = true;
}
void* MapBuffer(GLenum t, GLenum) {
  rec->calls++;
  return rec->failMap ? nullptr : rec->store[rec->bound[Slot(t)]].data();
}
GLboolean Unmap(GLenum) {
  rec->calls++;
  return GL_TRUE;
}
void DeleteBuffers(GLsizei n, const GLuint* names) {
  rec->calls++;
  for (GLsizei i = 0; i < n; i++) rec->deleted.push_back(names[i]);
}
GLenum GetError() {
  bool e = rec->pendingError;
  rec->pendingError = false;
  return e ? 0x0505 : 0;  // GL_OUT_OF_MEMORY
}

class SetUpTest : public testing::Test {
 protected:
  void SetUp() override {
    rec = &r;
    // Only the buffer calls are recorded; the rest of the table stays real.
    zvGLUseDefaults();
    zvGL.genBuffers = GenBuffers;
    zvGL.bindBuffer = BindBuffer;
    zvGL.bufferData = BufferData;
    zvGL.mapBuffer = MapBuffer;
    zvGL.unmapBuffer = Unmap;
    zvGL.deleteBuffers = DeleteBuffers;
    zvGL.getError = GetError;
  }
  void TearDown() override {
    for (zvObject* o : loaded) free(o);
    for (void* b : blocks) free(b);
    zvGLUseDefaults();
    rec = nullptr;
  }
  zvObject* Load(const ObjectDesc& d) {
    std::vector<uint8_t> file = ModelFileBytes(d);
    zvObject* obj = nullptr;
    EXPECT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "setup.bin"), 0);
    if (obj) loaded.push_back(obj);
    return obj;
  }
  // Measures, then sets up into a block of exactly that size.
  zvObject* SetUpCopy(const zvObject* src, uint32_t mode, uint32_t* size = nullptr) {
    int before = r.calls;
    uint32_t n = zvCalcObjectSetUpSize(src, mode);
    EXPECT_EQ(r.calls, before) << "measuring made a GL call";
    zvObject* dst = static_cast<zvObject*>(malloc(n));
    blocks.push_back(dst);
    EXPECT_EQ(zvSetUpObject(dst, src, mode), n);
    if (size) *size = n;
    return dst;
  }
  bool InBlock(const zvObject* block, uint32_t size, const void* p) {
    auto* b = reinterpret_cast<const uint8_t*>(block);
    auto* q = static_cast<const uint8_t*>(p);
    return q >= b && q < b + size;
  }
  Recorder r;
  std::vector<zvObject*> loaded;
  std::vector<void*> blocks;
};

TEST_F(SetUpTest, MeasuredSizeEqualsBytesWritten) {
  const ObjectDesc descs[] = {DemoBoxObject(), DemoChainObject()};
  for (const ObjectDesc& d : descs) {
    zvObject* src = Load(d);
    ASSERT_NE(src, nullptr);
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE(mode);
      uint32_t n = zvCalcObjectSetUpSize(src, mode);
      // Guard bytes after the measured size stay untouched.
      std::vector<uint8_t> block(n + 64, 0xAB);
      EXPECT_EQ(zvSetUpObject(reinterpret_cast<zvObject*>(block.data()), src, mode), n);
      for (size_t i = n; i < block.size(); i++) ASSERT_EQ(block[i], 0xAB) << "byte " << i;
      zvReleaseObject(reinterpret_cast<zvObject*>(block.data()));
    }
  }
}

TEST_F(SetUpTest, RigidBoxGoesIntoBuffers) {
  zvObject* src = Load(DemoBoxObject());
  uint32_t size;
  zvObject* dst = SetUpCopy(src, 1, &size);
  EXPECT_EQ(dst->flags, 0x1000080u);
  ASSERT_EQ(dst->vertexListCount, 1);
  EXPECT_EQ(dst->vertexLists[0].flags, 0x11u);
  EXPECT_EQ(dst->primLists[0].flags, 0x3u);
  EXPECT_TRUE(InBlock(dst, size, dst->vertexLists[0].list));
  const zvVertexList* v = dst->vertexLists[0].list;
  EXPECT_EQ(v->data, nullptr);  // no vertex data in the block
  ASSERT_EQ(v->attribCount, 3);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[0].data), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[1].data), 12u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[2].data), 24u);
  const zvVertexList* sv = src->vertexLists[0].list;
  const std::vector<uint8_t>& vb = r.store[v->buffer];
  ASSERT_EQ(vb.size(), sv->dataSize);
  EXPECT_EQ(memcmp(vb.data(), sv->data, sv->dataSize), 0);

  const zvPrimList* p = dst->primLists[0].list;
  ASSERT_EQ(p->stripCount, 6);
  for (int s = 0; s < 6; s++) EXPECT_EQ(reinterpret_cast<uintptr_t>(p->starts[s]), 8u * s);
  EXPECT_EQ(p->counts[5], 4);
  EXPECT_EQ(p->indices, nullptr);
  const zvPrimList* sp = src->primLists[0].list;
  EXPECT_EQ(r.target[p->buffer], 0x8893u);
  EXPECT_EQ(r.store[p->buffer].size(), sp->indexSize);
  EXPECT_EQ(memcmp(r.store[p->buffer].data(), sp->indices, sp->indexSize), 0);

  // Materials, nodes and meshes are copies inside the block.
  const zvMaterialKind1* m = dst->materials[0].kind1;
  EXPECT_EQ(dst->materials[0].kind, 1u);
  EXPECT_TRUE(InBlock(dst, size, m));
  EXPECT_TRUE(InBlock(dst, size, m->color));
  EXPECT_TRUE(InBlock(dst, size, m->textures));
  EXPECT_EQ(m->textures[0].envMode, 0x2100u);
  EXPECT_TRUE(InBlock(dst, size, dst->nodes));
  EXPECT_FLOAT_EQ(dst->nodes[0].boundRadius, src->nodes[0].boundRadius);
  EXPECT_TRUE(InBlock(dst, size, dst->meshSets[0].meshes));
  EXPECT_EQ(dst->meshSets[0].order[0], 0);

  std::set<GLuint> made(r.made.begin(), r.made.end());
  zvReleaseObject(dst);
  EXPECT_EQ(std::set<GLuint>(r.deleted.begin(), r.deleted.end()), made);
  EXPECT_EQ(r.deleted.size(), 2u);
}

TEST_F(SetUpTest, SkinnedChainStaysClientSide) {
  zvObject* src = Load(DemoChainObject());
  uint32_t size;
  zvObject* dst = SetUpCopy(src, 1, &size);
  EXPECT_EQ(dst->vertexLists[0].flags, 0x1u);  // no array buffer
  EXPECT_EQ(dst->primLists[0].flags, 0x3u);
  const zvVertexList* v = dst->vertexLists[0].list;
  const zvVertexList* s = src->vertexLists[0].list;
  EXPECT_EQ(v->buffer, 0u);
  ASSERT_EQ(v->attribCount, 4);
  EXPECT_EQ(v->data, v->attribs[0].data);  // separate arrays: the first one
  for (int a = 0; a < 4; a++) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(InBlock(dst, size, v->attribs[a].data));
    size_t bytes = static_cast<size_t>(s->vertexCount) * s->attribs[a].stride;
    EXPECT_EQ(memcmp(v->attribs[a].data, s->attribs[a].data, bytes), 0);
  }
  ASSERT_EQ(v->paletteCount, 2);
  EXPECT_TRUE(InBlock(dst, size, v->palette));
  EXPECT_EQ(v->palette[1], 1);
  zvReleaseObject(dst);
  EXPECT_EQ(r.made.size(), 1u);  // the element buffer only
  EXPECT_EQ(r.deleted, r.made);

  // Mode 0 puts the skinned list into a buffer like any other.
  r.made.clear();
  r.deleted.clear();
  zvObject* rigid = SetUpCopy(src, 0);
  EXPECT_EQ(rigid->vertexLists[0].flags, 0x11u);
  zvReleaseObject(rigid);
  EXPECT_EQ(r.made.size(), 2u);
  EXPECT_EQ(r.deleted, r.made);
}

TEST_F(SetUpTest, SeparateArraysOnlyUntilSetUp) {
  // Flag 0x40 with 0x80 as well: the data block is copied whole and the
  // descriptors keep their distances.
  ObjectDesc d = DemoChainObject();
  d.flags = 0x40 | 0x80;
  zvObject* src = Load(d);
  uint32_t size;
  zvObject* dst = SetUpCopy(src, 1, &size);
  const zvVertexList* v = dst->vertexLists[0].list;
  const zvVertexList* s = src->vertexLists[0].list;
  EXPECT_EQ(v->dataSize, s->dataSize);
  EXPECT_TRUE(InBlock(dst, size, v->data));
  for (int a = 0; a < 4; a++)
    EXPECT_EQ(static_cast<uint8_t*>(v->attribs[a].data) - static_cast<uint8_t*>(v->data),
              static_cast<uint8_t*>(s->attribs[a].data) - static_cast<uint8_t*>(s->data));
  EXPECT_EQ(memcmp(v->data, s->data, s->dataSize), 0);
}

// Positions of three shorts and colours of four bytes stored back to back:
// 30 bytes, but the arrays go to 4-byte-aligned offsets (0 and 20).
ObjectDesc PackedArrays() {
  ObjectDesc o;
  o.flags = 0x40;
  o.colors = {ColorDesc(1, 1, 1, 1)};
  o.blends = {BlendDesc()};
  MaterialDesc m;
  m.color = 0;
  m.blend = 0;
  o.materials = {m};
  VertexListDesc v;
  v.flags = kZvAttrPosition | kZvAttrColor;
  v.vertexCount = 3;
  const int16_t pos[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const uint8_t col[12] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  AppendBytes(v.data, pos, 9);
  AppendBytes(v.data, col, 12);
  v.attribs = {{kZvAttrPosition, 3, 0x1402, 6, 0}, {kZvAttrColor, 4, 0x1401, 4, 18}};
  o.vertexLists = {v};
  PrimListDesc p;
  const uint16_t idx[3] = {0, 1, 2};
  AppendBytes(p.indices, idx, 3);
  p.counts = {3};
  p.starts = {0};
  o.primLists = {p};
  o.nodes = {NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0)};
  MeshSetDesc s;
  s.meshes = {MeshDesc(0, 0, 0, 0, 0)};
  o.meshSets = {s};
  return o;
}

TEST_F(SetUpTest, SeparateArrayBufferIsSizedByTheAlignedArrays) {
  zvObject* src = Load(PackedArrays());
  ASSERT_EQ(src->vertexLists[0].list->dataSize, 30u);
  zvObject* dst = SetUpCopy(src, 1);
  const zvVertexList* v = dst->vertexLists[0].list;
  const std::vector<uint8_t>& b = r.store[v->buffer];
  ASSERT_EQ(b.size(), 32u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[0].data), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[1].data), 20u);
  EXPECT_EQ(memcmp(b.data(), src->vertexLists[0].list->data, 18), 0);
  EXPECT_EQ(memcmp(b.data() + 20, static_cast<uint8_t*>(src->vertexLists[0].list->data) + 18, 12), 0);
  zvReleaseObject(dst);
}

TEST_F(SetUpTest, EmptySeparateArrayListNeedsNoMapping) {
  ObjectDesc d = PackedArrays();
  d.vertexLists[0].vertexCount = 0;
  d.vertexLists[0].data.clear();
  d.meshSets.clear();
  zvObject* src = Load(d);
  ASSERT_NE(src, nullptr);
  r.failMap = true;  // a map call would fail the set-up
  zvObject* dst = SetUpCopy(src, 1);
  EXPECT_EQ(dst->vertexLists[0].flags, 0x11u);
  zvReleaseObject(dst);
  EXPECT_EQ(r.deleted, r.made);
}

TEST_F(SetUpTest, SharedColourBlockIsCopiedOnce) {
  ObjectDesc d = DemoBoxObject();
  d.colors.push_back(ColorDesc(0, 0, 1, 1));
  MaterialDesc second = d.materials[0];
  second.tex1.clear();
  second.color = 0;  // the first material's front block
  MaterialDesc third = second;
  third.color = 1;
  third.backColor = 0;  // again the first material's block, as a back face
  d.materials = {d.materials[0], second, third};
  zvObject* src = Load(d);
  ASSERT_EQ(src->materials[0].kind1->color, src->materials[1].kind1->color);
  uint32_t size;
  zvObject* dst = SetUpCopy(src, 1, &size);
  const zvMaterialKind1* m0 = dst->materials[0].kind1;
  const zvMaterialKind1* m1 = dst->materials[1].kind1;
  const zvMaterialKind1* m2 = dst->materials[2].kind1;
  EXPECT_TRUE(InBlock(dst, size, m0->color));
  EXPECT_EQ(m1->color, m0->color);
  EXPECT_EQ(m2->backColor, m0->color);
  EXPECT_NE(m2->color, m0->color);
  EXPECT_EQ(m0->backColor, nullptr);  // no back block, none copied
  EXPECT_EQ(m1->blend, m0->blend);

  // Two distinct blocks cost one more block than one shared.
  ObjectDesc distinct = d;
  distinct.colors.push_back(d.colors[0]);
  distinct.materials[1].color = 2;
  zvObject* src2 = Load(distinct);
  EXPECT_GT(zvCalcObjectSetUpSize(src2, 1), zvCalcObjectSetUpSize(src, 1));
  zvReleaseObject(dst);
}

TEST_F(SetUpTest, KindTwoEntriesAreWrittenAsTwoOrSix) {
  ObjectDesc d = DemoBoxObject();
  MaterialDesc k2;
  k2.kind = 3;  // bits 0 and 1: kind 2
  k2.color = 0;
  k2.blend = 0;
  TexEntry2Desc t;
  t.border = std::array<float, 4>{1, 2, 3, 4};
  k2.tex2 = {t};
  MaterialDesc k6 = k2;
  k6.kind = 7;
  k6.userProfile = 12;
  d.materials.push_back(k2);
  d.materials.push_back(k6);
  zvObject* src = Load(d);
  uint32_t size;
  zvObject* dst = SetUpCopy(src, 1, &size);
  EXPECT_EQ(dst->materials[1].kind, 2u);
  EXPECT_EQ(dst->materials[2].kind, 6u);
  EXPECT_EQ(dst->materials[2].kind2->userProfile, 12u);
  EXPECT_TRUE(InBlock(dst, size, dst->materials[1].kind2->textures[0].border));
  EXPECT_FLOAT_EQ(dst->materials[1].kind2->textures[0].border[3], 4.0f);
  EXPECT_NE(dst->materials[1].kind2->textures[0].border, dst->materials[2].kind2->textures[0].border);
  zvReleaseObject(dst);
}

TEST_F(SetUpTest, BufferFailuresDeleteWhatWasMade) {
  struct Case {
    const char* name;
    int failGenAt;
    bool failMap;
    int errorAtData;
    const char* line;
  } cases[] = {
      {"element buffer not created", 1, false, -1, "zvSetUpObject: cannot create the element buffer of list 0\n"},
      {"array buffer not created", 0, false, -1, "zvSetUpObject: cannot create the array buffer of list 0\n"},
      {"array buffer not mapped", -1, true, -1, "zvSetUpObject: cannot map the array buffer of list 0\n"},
      {"array buffer out of memory", -1, false, 0, "zvSetUpObject: cannot create the array buffer of list 0\n"},
      {"element buffer out of memory", -1, false, 1, "zvSetUpObject: cannot fill the element buffer of list 0\n"},
  };
  zvObject* src = Load(PackedArrays());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r = Recorder();
    r.failGenAt = c.failGenAt;
    r.failMap = c.failMap;
    r.errorAtData = c.errorAtData;
    uint32_t n = zvCalcObjectSetUpSize(src, 1);
    std::vector<uint8_t> block(n);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zvSetUpObject(reinterpret_cast<zvObject*>(block.data()), src, 1), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(std::set<GLuint>(r.deleted.begin(), r.deleted.end()), std::set<GLuint>(r.made.begin(), r.made.end()));
  }
}

TEST_F(SetUpTest, ClientLayoutCopiesEverythingWithoutGL) {
  ObjectDesc d = DemoBoxObject();
  d.flags = 0x10000;
  zvObject* src = Load(d);
  uint32_t size;
  zvObject* dst = SetUpCopy(src, 1, &size);
  EXPECT_EQ(r.calls, 0);
  EXPECT_EQ(dst->flags, 0x10080u);
  EXPECT_EQ(dst->vertexLists[0].flags, 1u);
  EXPECT_EQ(dst->primLists[0].flags, 1u);
  const zvPrimList* p = dst->primLists[0].list;
  EXPECT_TRUE(InBlock(dst, size, p->indices));
  EXPECT_EQ(static_cast<const uint8_t*>(p->starts[2]) - static_cast<const uint8_t*>(p->indices), 16);
  EXPECT_EQ(memcmp(p->indices, src->primLists[0].list->indices, p->indexSize), 0);
  const zvVertexList* v = dst->vertexLists[0].list;
  EXPECT_TRUE(InBlock(dst, size, v->attribs[2].data));
}

}  // namespace

namespace {

// Every single-byte change of a model file is either rejected by the reader
// or gives an object the set-up copies without touching memory it does not
// own (the ASan build checks the second half).
TEST_F(SetUpTest, EveryByteChangeIsRejectedOrSetsUpSafely) {
  const std::vector<uint8_t> files[] = {ModelFileBytes(DemoChainObject()), ModelFileBytes(PackedArrays())};
  int rejected = 0, accepted = 0;
  for (const std::vector<uint8_t>& good : files) {
    for (size_t i = 0; i < good.size(); i++) {
      for (uint8_t change : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0x80)}) {
        std::vector<uint8_t> bad = good;
        bad[i] ^= change;
        zvObject* obj = nullptr;
        testing::internal::CaptureStdout();
        int rc = LocateObjectChunks(&obj, nullptr, bad.data(), bad.size(), "flip.bin");
        std::string out = testing::internal::GetCapturedStdout();
        if (rc != 0) {
          ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "byte " << i << ": " << out;
          rejected++;
          continue;
        }
        accepted++;
        if (!obj) continue;
        uint32_t n = zvCalcObjectSetUpSize(obj, 1);
        std::vector<uint8_t> block(n);
        testing::internal::CaptureStdout();
        uint32_t written = zvSetUpObject(reinterpret_cast<zvObject*>(block.data()), obj, 1);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(written, n) << "byte " << i << ": " << log;
        zvReleaseObject(reinterpret_cast<zvObject*>(block.data()));
        free(obj);
      }
    }
  }
  EXPECT_GT(rejected, 0);
  EXPECT_GT(accepted, 0);
}

}  // namespace

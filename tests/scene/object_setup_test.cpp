// Object set-up through a recording GL table: measured size, flags, offsets,
// client-side skinned lists, shared blocks, buffer sizes, failures, release.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_setup.h"
#include "tests/scene/one_vertex_chain.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

// Records buffer calls; buffers are byte vectors sized by bufferData.
struct Recorder {
  // Counts every recorded call, so a test can show that a step made none.
  int calls = 0;
  GLuint next = 100;
  // The name bound to each target, indexed by Slot. Buffer data and mapping act on the bound name,
  // as in GL, so a wrong or missing bind shows up as contents under another name.
  GLuint bound[2] = {0, 0};  // array, element
  // Contents by buffer name. They stay here after a delete, so a deleted buffer can still be
  // inspected.
  std::map<GLuint, std::vector<uint8_t>> store;
  std::map<GLuint, GLenum> target;
  // Names in the order they were made and deleted. Deletes are recorded as they come, so a name
  // deleted twice appears twice.
  std::vector<GLuint> made, deleted;
  int failGenAt = -1;  // 0-based genBuffers call that yields no name
  bool failMap = false;
  int errorAtData = -1;  // bufferData call after which getError reports
  int gens = 0, datas = 0;
  bool pendingError = false;
};
// The GL table holds plain functions with no place for a context, so they find the recorder
// through this pointer. Tests reset the recorder by assigning to the fixture's member, which keeps
// this address valid.
Recorder* rec;

int Slot(GLenum t) { return t == 0x8893 ? 1 : 0; }
void GenBuffers(GLsizei n, GLuint* names) {
  rec->calls++;
  for (GLsizei i = 0; i < n; i++) {
    // The count goes up for a failed name too, so only that one request fails. The failed name is
    // 0, uses up no number and is not listed as made.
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
  // The 0xCD fill marks storage that was sized but never written, so bytes missed after mapping
  // are visible.
  s.assign(static_cast<size_t>(size), 0xCD);
  if (data) memcpy(s.data(), data, static_cast<size_t>(size));
  // The contents are stored even when the call is set to fail. As in GL, the failure shows only
  // when the error is read.
  if (rec->datas++ == rec->errorAtData) rec->pendingError = true;
}
void* MapBuffer(GLenum t, GLenum) {
  rec->calls++;
  // The pointer leads into the stored bytes, so writes through it change the contents directly. It
  // is valid until the buffer is sized again.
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
  // Reading the error also clears it, so one failure is reported to one caller only.
  bool e = rec->pendingError;
  rec->pendingError = false;
  return e ? 0x0505 : 0;  // GL_OUT_OF_MEMORY
}

// Loads objects from written files, sets them up against the recorded calls and frees them at the
// end. Load and SetUpCopy keep what they return in loaded and blocks, so tests must not free it
// themselves. Buffers are different: a test that wants them deleted has to call zvReleaseObject.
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
    // Objects are freed whether or not the test released their buffers. The table is put back
    // before rec is cleared, so no recording function stays reachable with a null recorder.
    for (zvObject* o : loaded) free(o);
    for (void* b : blocks) free(b);
    zvGLUseDefaults();
    rec = nullptr;
  }
  zvObject* Load(const ObjectDesc& d) {
    std::vector<uint8_t> file = ModelFileBytes(d);
    zvObject* obj = nullptr;
    EXPECT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "setup.bin"), 0);
    // A refused file fails the test but still returns, since EXPECT does not stop it. The result
    // is then null.
    if (obj) loaded.push_back(obj);
    return obj;
  }
  // Measures, then sets up into a block of exactly that size.
  zvObject* SetUpCopy(const zvObject* src, uint32_t mode, uint32_t* size = nullptr) {
    int before = r.calls;
    uint32_t n = zvCalcObjectSetUpSize(src, mode);
    EXPECT_EQ(r.calls, before) << "measuring made a GL call";
    // The block has no spare bytes, so a write past the measured size leaves the allocation, where
    // a memory checker can catch it.
    zvObject* dst = static_cast<zvObject*>(malloc(n));
    blocks.push_back(dst);
    EXPECT_EQ(zvSetUpObject(dst, src, mode), n);
    if (size) *size = n;
    return dst;
  }
  bool InBlock(const zvObject* block, uint32_t size, const void* p) {
    auto* b = reinterpret_cast<const uint8_t*>(block);
    auto* q = static_cast<const uint8_t*>(p);
    // The end is exclusive: an address just past the block is not inside it.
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
    // The values 0 to 3 cover both mode bits alone and together: 1 keeps skinned lists client-side
    // and 2 lays the arrays out one by one.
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
  // 0x11 is the present bit with the in-buffer bit of vertex lists, and the 0x3 of the primitive
  // list is the present bit with its own in-buffer bit.
  EXPECT_EQ(dst->vertexLists[0].flags, 0x11u);
  EXPECT_EQ(dst->primLists[0].flags, 0x3u);
  EXPECT_TRUE(InBlock(dst, size, dst->vertexLists[0].list));
  const zvVertexList* v = dst->vertexLists[0].list;
  EXPECT_EQ(v->data, nullptr);  // no vertex data in the block
  ASSERT_EQ(v->attribCount, 3);
  // With the list in a buffer, the data fields hold byte offsets into that buffer instead of
  // addresses: 0, 12 and 24. They must not be followed as pointers.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[0].data), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[1].data), 12u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[2].data), 24u);
  const zvVertexList* sv = src->vertexLists[0].list;
  const std::vector<uint8_t>& vb = r.store[v->buffer];
  ASSERT_EQ(vb.size(), sv->dataSize);
  EXPECT_EQ(memcmp(vb.data(), sv->data, sv->dataSize), 0);

  const zvPrimList* p = dst->primLists[0].list;
  ASSERT_EQ(p->stripCount, 6);
  // Each strip has four 16-bit indices, 8 bytes, so strip s starts at offset 8 x s and the last
  // one at 40.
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
  // Comparing sets hides duplicates, so the count shows that each of the two buffers was deleted
  // once.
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
  // The list is copied array by array, so there is no single data block and data simply names the
  // first array.
  EXPECT_EQ(v->data, v->attribs[0].data);  // separate arrays: the first one
  for (int a = 0; a < 4; a++) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(InBlock(dst, size, v->attribs[a].data));
    // An array is vertex count x stride bytes from the attribute's start, padding after the last
    // element included.
    size_t bytes = static_cast<size_t>(s->vertexCount) * s->attribs[a].stride;
    EXPECT_EQ(memcmp(v->attribs[a].data, s->attribs[a].data, bytes), 0);
  }
  ASSERT_EQ(v->paletteCount, 2);
  EXPECT_TRUE(InBlock(dst, size, v->palette));
  EXPECT_EQ(v->palette[1], 1);
  zvReleaseObject(dst);
  // One buffer for the indices and none for the vertices: the skinned list is left in client
  // memory, where its vertices can still be changed.
  EXPECT_EQ(r.made.size(), 1u);  // the element buffer only
  EXPECT_EQ(r.deleted, r.made);

  // Mode 0 puts the skinned list into a buffer like any other.
  r.made.clear();
  // Both records are cleared, so the checks below count only the buffers of the second set-up.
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
  // Both bits are set here, and the copy then keeps one data block with all arrays at their old
  // distances, unlike the array-by-array copy in the test above.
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
  // The colours start at 18, right after the nine shorts, which is not a multiple of 4. That is
  // what forces the set-up to move them.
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
  // The positions end at 18 and are rounded up to 20, and 12 colour bytes follow: 20 + 12 = 32.
  // Sizing the buffer by the 30 bytes of source data would leave the colours two bytes short.
  ASSERT_EQ(b.size(), 32u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[0].data), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v->attribs[1].data), 20u);
  EXPECT_EQ(memcmp(b.data(), src->vertexLists[0].list->data, 18), 0);
  // The source offset is 18 and the target is 20. Bytes 18 and 19 of the buffer are padding and
  // are not compared.
  EXPECT_EQ(memcmp(b.data() + 20, static_cast<uint8_t*>(src->vertexLists[0].list->data) + 18, 12), 0);
  zvReleaseObject(dst);
}

TEST_F(SetUpTest, EmptySeparateArrayListNeedsNoMapping) {
  ObjectDesc d = PackedArrays();
  d.vertexLists[0].vertexCount = 0;
  d.vertexLists[0].data.clear();
  // The list keeps its attributes but has no vertices, and with the mesh sets gone nothing draws
  // it.
  d.meshSets.clear();
  zvObject* src = Load(d);
  ASSERT_NE(src, nullptr);
  r.failMap = true;  // a map call would fail the set-up
  zvObject* dst = SetUpCopy(src, 1);
  // The buffer is still made and flagged for an empty list, so release has it to delete like any
  // other.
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
  // The sharing must already be there after reading, since the set-up can keep only what the
  // source pointers show.
  ASSERT_EQ(src->materials[0].kind1->color, src->materials[1].kind1->color);
  uint32_t size;
  zvObject* dst = SetUpCopy(src, 1, &size);
  const zvMaterialKind1* m0 = dst->materials[0].kind1;
  const zvMaterialKind1* m1 = dst->materials[1].kind1;
  const zvMaterialKind1* m2 = dst->materials[2].kind1;
  EXPECT_TRUE(InBlock(dst, size, m0->color));
  EXPECT_EQ(m1->color, m0->color);
  // The same block is recognised across roles: a front block of one material and a back block of
  // another end up as one copy.
  EXPECT_EQ(m2->backColor, m0->color);
  EXPECT_NE(m2->color, m0->color);
  EXPECT_EQ(m0->backColor, nullptr);  // no back block, none copied
  EXPECT_EQ(m1->blend, m0->blend);

  // Two distinct blocks cost one more block than one shared.
  ObjectDesc distinct = d;
  // Block 2 has the same values as block 0 but an address of its own. The larger size shows that
  // sharing goes by pointer and not by equal contents.
  distinct.colors.push_back(d.colors[0]);
  distinct.materials[1].color = 2;
  zvObject* src2 = Load(distinct);
  EXPECT_GT(zvCalcObjectSetUpSize(src2, 1), zvCalcObjectSetUpSize(src, 1));
  zvReleaseObject(dst);
}

TEST_F(SetUpTest, KindTwoEntriesAreWrittenAsTwoOrSix) {
  // A kind is read from its bits: 3 is handled as kind 2 and 7 as kind 6, and the copy stores the
  // plain number.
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
  // The two entries hold equal border values, yet each copy gets its own block, because the
  // borders were separate records in the source.
  EXPECT_NE(dst->materials[1].kind2->textures[0].border, dst->materials[2].kind2->textures[0].border);
  zvReleaseObject(dst);
}

TEST_F(SetUpTest, BufferFailuresDeleteWhatWasMade) {
  // The array buffer is made first and the element buffer second, so name request 0 and data call
  // 0 belong to the array and 1 to the elements. PackedArrays is used because its arrays are
  // written through a mapping, which the map failure needs.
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
    // Measured again after the recorder is reset. Measuring makes no GL call, so it does not use
    // up the failure that was set.
    uint32_t n = zvCalcObjectSetUpSize(src, 1);
    std::vector<uint8_t> block(n);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zvSetUpObject(reinterpret_cast<zvObject*>(block.data()), src, 1), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    // When the first name fails, both sets are empty. In the out-of-memory cases the buffer exists
    // already, so it has to be deleted although its data call failed.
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
  // The description sets only 0x10000, so the 0x80 bit comes from the set-up. The 0x1000000 bit
  // seen on the box in buffers is missing, since no buffer was made.
  EXPECT_EQ(dst->flags, 0x10080u);
  EXPECT_EQ(dst->vertexLists[0].flags, 1u);
  EXPECT_EQ(dst->primLists[0].flags, 1u);
  const zvPrimList* p = dst->primLists[0].list;
  EXPECT_TRUE(InBlock(dst, size, p->indices));
  // Strip 2 is again 2 x 8 = 16 bytes in, but here as a real address within the copied indices.
  EXPECT_EQ(static_cast<const uint8_t*>(p->starts[2]) - static_cast<const uint8_t*>(p->indices), 16);
  EXPECT_EQ(memcmp(p->indices, src->primLists[0].list->indices, p->indexSize), 0);
  const zvVertexList* v = dst->vertexLists[0].list;
  EXPECT_TRUE(InBlock(dst, size, v->attribs[2].data));
}

// What drawing a set-up object reads: per vertex list and attribute the
// element bytes of every vertex, per primitive list the indices of every
// strip, wherever they live (a recorded buffer or client memory).
struct Drawable {
  // One byte vector per attribute and one per strip, in table order. Offsets, names and addresses
  // are left out, so two objects compare equal when they draw the same data from different places.
  std::vector<std::vector<uint8_t>> attribs, strips;
  std::vector<uint32_t> entryFlags;
  bool operator==(const Drawable& o) const {
    return attribs == o.attribs && strips == o.strips && entryFlags == o.entryFlags;
  }
};

Drawable DrawableOf(const zvObject* o, Recorder& r) {
  Drawable d;
  for (int32_t i = 0; i < o->vertexListCount; i++) {
    const zvVertexListEntry& e = o->vertexLists[i];
    d.entryFlags.push_back(e.flags);
    // An entry without the present bit adds only its flags. That covers absent lists and the
    // multi-index kinds, whose union member is not a standard list.
    if (!(e.flags & kZvListPresent)) continue;
    const zvVertexList* v = e.list;
    const bool inBuffer = e.flags & kZvVertexListInBuffer;
    for (int32_t a = 0; a < v->attribCount; a++) {
      const zvVertexAttrib& at = v->attribs[a];
      // Only the element's own bytes are taken, not the whole stride, so padding between elements
      // cannot make two equal drawings differ.
      const size_t elem = size_t(zvGLTypeSize(at.type)) * at.components;
      // The same field is an offset when the list is in a buffer and an address otherwise. The
      // entry flag decides which, so a wrong flag would read from the wrong place.
      const uint8_t* base = inBuffer ? r.store[v->buffer].data() + reinterpret_cast<uintptr_t>(at.data)
                                     : static_cast<const uint8_t*>(at.data);
      std::vector<uint8_t> bytes;
      for (int32_t k = 0; k < v->vertexCount; k++)
        bytes.insert(bytes.end(), base + k * at.stride, base + k * at.stride + elem);
      d.attribs.push_back(bytes);
    }
  }
  for (int32_t i = 0; i < o->primListCount; i++) {
    const zvPrimListEntry& e = o->primLists[i];
    d.entryFlags.push_back(e.flags);
    if (!(e.flags & kZvListPresent)) continue;
    const zvPrimList* p = e.list;
    const bool inBuffer = e.flags & kZvPrimListInBuffer;
    for (int32_t k = 0; k < p->stripCount; k++) {
      const uint8_t* at = inBuffer ? r.store[p->buffer].data() + reinterpret_cast<uintptr_t>(p->starts[k])
                                   : static_cast<const uint8_t*>(p->starts[k]);
      // A strip's count is in indices, so it is multiplied by the index type's size to get bytes.
      d.strips.emplace_back(at, at + size_t(p->counts[k]) * zvGLTypeSize(p->indexType));
    }
  }
  return d;
}

TEST_F(SetUpTest, InPlaceDrawsAsTheCopy) {
  const struct {
    const char* name;
    ObjectDesc desc;
    uint32_t mode;
  } cases[] = {
      {"rigid box", DemoBoxObject(), 0},
      {"skinned chain, whole data blocks", DemoChainObject(), 0},
      {"skinned chain, array by array", DemoChainObject(), 2},
      {"separate arrays", PackedArrays(), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is loaded twice because the in-place set-up rewrites the object it is given. The
    // copy needs a source that is still as it was read.
    zvObject* copySrc = Load(c.desc);
    zvObject* obj = Load(c.desc);
    zvObject* copy = SetUpCopy(copySrc, c.mode);
    // A snapshot of the names made so far. Everything after it in the made list belongs to the
    // in-place set-up.
    const std::vector<GLuint> byCopy = r.made;
    ASSERT_TRUE(zvSetUpObjectInPlace(obj, c.mode));
    EXPECT_EQ(obj->flags, c.desc.flags | kZvObjBuffersMade);
    EXPECT_TRUE(DrawableOf(obj, r) == DrawableOf(copy, r));
    // Once the buffers hold the contents, the lists no longer point at client data, so nothing can
    // read vertices or indices through these fields.
    for (int32_t i = 0; i < obj->vertexListCount; i++) EXPECT_EQ(obj->vertexLists[i].list->data, nullptr);
    for (int32_t i = 0; i < obj->primListCount; i++) EXPECT_EQ(obj->primLists[i].list->indices, nullptr);
    // Releasing deletes what the in-place set-up made, and only that.
    std::vector<GLuint> byInPlace(r.made.begin() + byCopy.size(), r.made.end());
    r.deleted.clear();
    zvReleaseObject(obj);
    EXPECT_EQ(r.deleted, byInPlace);
    zvReleaseObject(copy);
    r = Recorder();
  }
}

TEST_F(SetUpTest, InPlaceLeavesTheClientLayoutAndFailuresAsTheyWere) {
  ObjectDesc client = DemoBoxObject();
  client.flags = kZvObjClientLayout;
  zvObject* c = Load(client);
  // The client layout draws from its own memory, so the in-place step succeeds with nothing to do.
  EXPECT_TRUE(zvSetUpObjectInPlace(c, 0));
  EXPECT_EQ(r.calls, 0);
  EXPECT_EQ(c->flags, uint32_t(kZvObjClientLayout));

  const struct {
    const char* name;
    int failGenAt;
    bool failMap;
    uint32_t mode;
    const char* line;
  } cases[] = {
      {"element buffer not created", 1, false, 0, "zvSetUpObjectInPlace: cannot create the element buffer of list 0\n"},
      {"array buffer not mapped", -1, true, 2, "zvSetUpObjectInPlace: cannot map the array buffer of list 0\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    r = Recorder();
    r.failGenAt = k.failGenAt;
    r.failMap = k.failMap;
    zvObject* obj = Load(PackedArrays());
    // The lists are changed in place, so copies by value are taken before the call. Comparing
    // through obj alone would compare the changed fields with themselves.
    const zvObject before = *obj;
    const zvVertexList list = *obj->vertexLists[0].list;
    const zvVertexAttrib attr1 = obj->vertexLists[0].list->attribs[1];
    const void* start0 = obj->primLists[0].list->starts[0];
    testing::internal::CaptureStdout();
    EXPECT_FALSE(zvSetUpObjectInPlace(obj, k.mode));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.line);
    // At least one buffer must have been made before the failure, or the next check would hold for
    // two empty lists.
    EXPECT_FALSE(r.made.empty());
    EXPECT_EQ(r.deleted, r.made);
    EXPECT_EQ(obj->flags, before.flags);
    EXPECT_EQ(obj->vertexLists[0].flags, 1u);
    EXPECT_EQ(obj->primLists[0].flags, 1u);
    EXPECT_EQ(obj->vertexLists[0].list->buffer, 0u);
    EXPECT_EQ(obj->vertexLists[0].list->data, list.data);
    // The attribute pointer must be an address again and not an offset left behind by the
    // half-done set-up, since the object can still be used as it was read.
    EXPECT_EQ(obj->vertexLists[0].list->attribs[1].data, attr1.data);
    EXPECT_EQ(obj->primLists[0].list->starts[0], start0);
    EXPECT_EQ(obj->primLists[0].list->buffer, 0u);
  }
}

// A packed copy of a set-up object: lists in buffers get buffers of their
// own with the same contents, client-side lists stay client-side.
TEST_F(SetUpTest, PackedCopyRefillsBuffersAndKeepsClientLists) {
  const struct {
    const char* name;
    ObjectDesc desc;
    uint32_t mode;
    bool clientList;
  } cases[] = {
      {"skinned chain in buffers", DemoChainObject(), 0, false},
      {"skinned chain client-side", DemoChainObject(), 1, true},
      {"arrays padded in their buffer", PackedArrays(), 1, false},  // 30 bytes of data, 32 in the buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t mode = c.mode;
    r = Recorder();
    zvObject* src = Load(c.desc);
    zvObject* first = SetUpCopy(src, mode);
    // The packed copy's buffers are those after this position in the made list, which is how the
    // checks below tell them from the first object's.
    const size_t madeBySetUp = r.made.size();
    const int before = r.calls;
    const uint32_t n = zvCalcObjectPackedSize(first);
    EXPECT_EQ(r.calls, before) << "measuring made a GL call";
    std::vector<uint8_t> block(n + 16, 0xAB);
    zvObject* packed = reinterpret_cast<zvObject*>(block.data());
    ASSERT_EQ(zvSetUpObjectPacked(packed, first), n);
    for (size_t i = n; i < block.size(); i++) ASSERT_EQ(block[i], 0xAB);
    EXPECT_EQ(packed->flags, first->flags);
    // A list in a buffer has a null data pointer in the first object, so its contents can come
    // only from that buffer.
    EXPECT_TRUE(DrawableOf(packed, r) == DrawableOf(first, r));
    const zvVertexList* v = packed->vertexLists[0].list;
    if (!c.clientList) {
      // Every buffer of the first object gets a partner: two after set-up, four after the packed
      // copy.
      EXPECT_EQ(r.made.size(), 2 * madeBySetUp);  // one new buffer per buffer
      // The whole buffer is compared, so for the padded arrays this covers all 32 bytes and not
      // just the 30 of source data.
      EXPECT_EQ(r.store[v->buffer], r.store[first->vertexLists[0].list->buffer]);
      EXPECT_NE(v->buffer, first->vertexLists[0].list->buffer);
      EXPECT_NE(packed->primLists[0].list->buffer, first->primLists[0].list->buffer);
    } else {
      EXPECT_EQ(v->buffer, 0u);  // the skinned list stays in the block
      EXPECT_TRUE(InBlock(packed, n, v->attribs[0].data));
      // Only the element buffer is made again. The skinned list's arrays are copied into the
      // block.
      EXPECT_EQ(r.made.size(), madeBySetUp + 1);
    }
    r.deleted.clear();
    zvReleaseObject(packed);
    // Releasing the packed copy must leave the first object's buffers alone, so the deleted names
    // are exactly the later part of the made list.
    EXPECT_EQ(r.deleted, std::vector<GLuint>(r.made.begin() + madeBySetUp, r.made.end()));
    zvReleaseObject(first);
  }
}

TEST_F(SetUpTest, PackedBufferFailureDeletesWhatWasMade) {
  zvObject* src = Load(DemoBoxObject());
  zvObject* first = SetUpCopy(src, 0);
  const struct {
    const char* name;
    int failGenAt;
    bool failMap;
    const char* line;
  } cases[] = {
      {"array buffer not created", 2, false, "zvSetUpObjectPacked: cannot create the array buffer of list 0\n"},
      {"element buffer not created", 3, false, "zvSetUpObjectPacked: cannot create the element buffer of list 0\n"},
      {"buffer not mapped", -1, true, "zvSetUpObjectPacked: cannot map the array buffer of list 0\n"},
  };
  // The first object's set-up used name requests 0 and 1, so 2 and 3 in the cases are the packed
  // copy's array and element buffers.
  const Recorder afterSetUp = r;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Going back to this state brings back the first object's buffer contents and the request
    // counter, which an empty recorder would lose.
    r = afterSetUp;
    r.failGenAt = c.failGenAt;
    r.failMap = c.failMap;
    std::vector<uint8_t> block(zvCalcObjectPackedSize(first));
    testing::internal::CaptureStdout();
    EXPECT_EQ(zvSetUpObjectPacked(reinterpret_cast<zvObject*>(block.data()), first), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(r.deleted, std::vector<GLuint>(r.made.begin() + afterSetUp.made.size(), r.made.end()));
  }
  // The first object's own buffers are intact in this state, and the release then works on a
  // recorder without failures set.
  r = afterSetUp;
  zvReleaseObject(first);
}

// Objects the reader refuses, as a caller could still hand them over: each
// size function refuses them with one line and writes and makes nothing.
// Before these checks the sizes were summed in 64 bits and returned in 32:
// two strides of 0x7FFFFFFF measured a few hundred bytes and wrote 4 GB.
TEST_F(SetUpTest, CopiesPastTheirDataAreRefused) {
  const struct {
    const char* name;
    uint32_t flags, mode;
    std::vector<std::pair<int, int32_t>> strides;  // slot, stride
    const char* reason;
  } cases[] = {
      {"client layout, one stride of 1313164867", 0x30000, 1, {{kSlotWeights, 1313164867}},
       "vertex list 0 attribute 4: 1313164867 bytes of array, more than twice the list's 42 bytes of data"},
      {"client layout, two strides of 0x7FFFFFFF", 0x30000, 1, {{kSlotWeights, 0x7FFFFFFF}, {kSlotIndices, 0x7FFFFFFF}},
       "vertex list 0 attribute 4: 2147483647 bytes of array, more than twice the list's 42 bytes of data"},
      {"interleaved, skinned list copied as separate arrays", 0, kZvSetUpClientSkinned | kZvSetUpSeparateArrays,
       {{kSlotColor, 0x7FFFFFFF}, {kSlotTexCoord, 0x7FFFFFFF}},
       "vertex list 0 attribute 2: 2147483647 bytes of array, more than twice the list's 42 bytes of data"},
      {"interleaved, a separate-array buffer", 0, kZvSetUpSeparateArrays, {{kSlotTexCoord, 85}},
       "vertex list 0 attribute 3: 85 bytes of array, more than twice the list's 42 bytes of data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zvObject* src = Load(OneVertexChain(c.flags));
    ASSERT_NE(src, nullptr);
    // The strides are changed after loading, because the reader would refuse a file that held
    // them.
    for (const auto& st : c.strides) src->vertexLists[0].list->attribs[st.first].stride = st.second;
    testing::internal::CaptureStdout();
    EXPECT_EQ(zvCalcObjectSetUpSize(src, c.mode), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("zvCalcObjectSetUpSize: ") + c.reason + "\n");
    // A refused measurement gives no size to allocate, so a filled block of fixed size stands
    // ready to show that the set-up writes nothing at all.
    std::vector<uint8_t> block(256, 0xAB);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zvSetUpObject(reinterpret_cast<zvObject*>(block.data()), src, c.mode), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("zvSetUpObject: ") + c.reason + "\n");
    EXPECT_EQ(block, std::vector<uint8_t>(256, 0xAB));
    EXPECT_EQ(r.calls, 0);
  }
  // A stride of twice the data still sets up.
  zvObject* src = Load(OneVertexChain(0));
  // With one vertex the array is as long as its stride, so 84 = 2 x 42 is exactly at the limit and
  // 85 in the last case above is the first length refused.
  src->vertexLists[0].list->attribs[kSlotTexCoord].stride = 84;
  uint32_t size;
  SetUpCopy(src, kZvSetUpClientSkinned | kZvSetUpSeparateArrays, &size);
  EXPECT_GT(size, 84u);
}

// Lists within their data whose copies together pass 32 bits: three entries
// of one list of 1.5 GB of positions. Measured only; nothing reads the data.
TEST_F(SetUpTest, ABlockPast32BitsIsRefused) {
  zvVertexAttrib attr = {kZvAttrPosition, 3, 0x1402, 6, nullptr};
  zvVertexList big = {};
  big.flags = kZvAttrPosition;
  // 2^28 vertices of 6 bytes are 0x60000000 bytes. Two copies make 0xC0000000, which fits in 32
  // bits, and three make 0x120000000, which does not.
  big.vertexCount = 1 << 28;
  big.attribCount = 1;
  big.attribs = &attr;
  big.dataSize = 0x60000000u;
  // All three entries point at the same list. Its arrays are counted once per entry, so a shared
  // list does not shrink the sum.
  zvVertexListEntry entries[3] = {{1, {&big}}, {1, {&big}}, {1, {&big}}};
  zvObject obj = {};
  // In the client layout the arrays go into the block itself. Without this flag the contents could
  // belong in buffers and not count towards its size.
  obj.flags = kZvObjClientLayout;
  obj.vertexListCount = 2;
  obj.vertexLists = entries;
  EXPECT_GT(zvCalcObjectPackedSize(&obj), 0x80000000u);  // two fit
  obj.vertexListCount = 3;
  testing::internal::CaptureStdout();
  EXPECT_EQ(zvCalcObjectPackedSize(&obj), 0u);
  // A null target only measures, so this asks the list step alone for the same refusal, under its
  // own name.
  EXPECT_EQ(zvSetUpVertexListsPacked(nullptr, entries, 3), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "zvCalcObjectPackedSize: the copy needs more than 4294967288 bytes\n"
            "zvSetUpVertexListsPacked: the copy needs more than 4294967288 bytes\n");
}

// Every extra list kind in a client-layout object, beside a standard pair.
ObjectDesc ExtraKinds() {
  ObjectDesc o = PackedArrays();
  o.flags = kZvObjClientLayout;
  VertexListDesc arrays;
  arrays.entryFlags = 0x10000;
  // The slot sizes are 3 x 12 = 36 and 3 x 6 = 18 bytes. The 18 is not a multiple of 4, so copies
  // that follow it need rounding.
  arrays.multi[0] = {1, 3, 12, std::vector<uint8_t>(36, 0x11)};
  arrays.multi[1] = {2, 4, 4, {}};  // no data
  arrays.multi[2] = {32, 3, 6, std::vector<uint8_t>(18, 0x22)};
  o.vertexLists.push_back(arrays);
  PrimListDesc strips, tris, mixed;
  strips.entryFlags = kZvMultiStrips;
  // Five strip elements of two indices make ten indices, the 20 bytes compared in the test below.
  strips.multi = {0, 2, 0, 0, {3, 2}, {0, 0, 1, 1, 2, 2, 0, 1, 1, 0}, {}};
  tris.entryFlags = kZvMultiTriangles;
  tris.multi = {0, 2, 3, 0, {}, {0, 1, 2, 2, 1, 0}, {}};
  mixed.entryFlags = kZvMultiMixed;
  mixed.multi = {9, 1, 3, 4, {}, {0, 1, 2}, {2, 1, 0, 1}};
  o.primLists.push_back(strips);
  o.primLists.push_back(tris);
  o.primLists.push_back(mixed);
  o.meshSets[0].meshes.push_back(MeshDesc(0, 0, 0, 1, 1));
  return o;
}

TEST_F(SetUpTest, ClientLayoutCopiesTheExtraKinds) {
  zvObject* src = Load(ExtraKinds());
  ASSERT_NE(src, nullptr);
  uint32_t size;
  zvObject* dst = SetUpCopy(src, 1, &size);
  EXPECT_EQ(r.calls, 0);
  // With nothing in buffers, the packed copy and the full set-up put the same records into the
  // block, so both measure the same size.
  EXPECT_EQ(zvCalcObjectPackedSize(src), size);
  EXPECT_EQ(dst->vertexLists[1].flags, 0x10000u);
  const zvMultiArrayList* a = dst->vertexLists[1].multi;
  ASSERT_TRUE(InBlock(dst, size, a));
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    const zvMultiArray& s = src->vertexLists[1].multi->arrays[k];
    EXPECT_EQ(a->arrays[k].kind, s.kind);
    EXPECT_EQ(a->arrays[k].b, s.b);
    // A slot may have counts and no data. The counts are copied and the pointer stays null.
    if (!s.data) {
      EXPECT_EQ(a->arrays[k].data, nullptr);
      continue;
    }
    EXPECT_TRUE(InBlock(dst, size, a->arrays[k].data));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->arrays[k].data) % 4, 0u);
    EXPECT_EQ(memcmp(a->arrays[k].data, s.data, size_t(s.a) * s.b), 0);
  }
  const zvMultiStrips* st = dst->primLists[1].strips;
  ASSERT_TRUE(InBlock(dst, size, st));
  EXPECT_EQ(st->stripCount, 2);
  EXPECT_TRUE(InBlock(dst, size, st->lengths));
  EXPECT_EQ(st->lengths[1], 2);
  EXPECT_TRUE(InBlock(dst, size, st->indices));
  EXPECT_EQ(memcmp(st->indices, src->primLists[1].strips->indices, 20), 0);
  const zvMultiPrims* t = dst->primLists[2].prims;
  EXPECT_TRUE(InBlock(dst, size, t->indices));
  EXPECT_EQ(memcmp(t->indices, src->primLists[2].prims->indices, 12), 0);
  const zvMultiMixed* m = dst->primLists[3].mixed;
  EXPECT_EQ(m->word0, 9u);
  EXPECT_TRUE(InBlock(dst, size, m->indicesC));
  EXPECT_EQ(memcmp(m->indicesC, src->primLists[3].mixed->indicesC, 8), 0);
  EXPECT_TRUE(DrawableOf(dst, r) == DrawableOf(src, r));  // the standard pair, client-side

  // The list steps on their own measure what they write, the table first.
  const uint32_t vn = zvSetUpVertexListsPacked(nullptr, src->vertexLists, src->vertexListCount);
  // Words of 64 bits keep the block aligned for the pointers in the table. The size is a multiple
  // of 8, so word vn / 8 is the first one past the copy and acts as the guard.
  std::vector<uint64_t> vb(vn / 8 + 2, 0xABABABABABABABABull);
  EXPECT_EQ(zvSetUpVertexListsPacked(vb.data(), src->vertexLists, src->vertexListCount), vn);
  EXPECT_EQ(vb[vn / 8], 0xABABABABABABABABull);
  // The table is at the very start of the block, so the block's address is also the address of
  // entry 0.
  const zvVertexListEntry* vt = reinterpret_cast<const zvVertexListEntry*>(vb.data());
  EXPECT_EQ(vt[1].multi->arrays[2].kind, 32u);
  EXPECT_EQ(memcmp(vt[1].multi->arrays[2].data, src->vertexLists[1].multi->arrays[2].data, 18), 0);
  const uint32_t pn = zvSetUpPrimListsPacked(nullptr, src->primLists, src->primListCount);
  std::vector<uint64_t> pb(pn / 8 + 1);
  EXPECT_EQ(zvSetUpPrimListsPacked(pb.data(), src->primLists, src->primListCount), pn);
  const zvPrimListEntry* pt = reinterpret_cast<const zvPrimListEntry*>(pb.data());
  EXPECT_EQ(pt[3].flags, uint32_t(kZvMultiMixed));
  EXPECT_EQ(pt[3].mixed->indices[2], 2);
  EXPECT_EQ(r.calls, 0);
}

}  // namespace

namespace {

// Every single-byte change of a model file is either rejected by the reader
// or gives an object the set-up copies without touching memory it does not
// own (the ASan build checks the second half).
TEST_F(SetUpTest, EveryByteChangeIsRejectedOrSetsUpSafely) {
  const std::vector<uint8_t> files[] = {ModelFileBytes(DemoChainObject()), ModelFileBytes(PackedArrays()),
                                        ModelFileBytes(ExtraKinds())};
  int rejected = 0, accepted = 0;
  for (const std::vector<uint8_t>& good : files) {
    for (size_t i = 0; i < good.size(); i++) {
      // The three masks flip all bits, the lowest bit and the highest bit, so a byte is tried with
      // large changes, off-by-one values and sign changes.
      for (uint8_t change : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0x80)}) {
        std::vector<uint8_t> bad = good;
        bad[i] ^= change;
        zvObject* obj = nullptr;
        testing::internal::CaptureStdout();
        int rc = LocateObjectChunks(&obj, nullptr, bad.data(), bad.size(), "flip.bin");
        std::string out = testing::internal::GetCapturedStdout();
        if (rc != 0) {
          // A refusal must print exactly one line. It also leaves no object, so the loop goes on
          // without freeing anything.
          ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "byte " << i << ": " << out;
          rejected++;
          continue;
        }
        accepted++;
        // A changed file can load without giving an object, and then there is nothing to set up.
        if (!obj) continue;
        uint32_t n = zvCalcObjectSetUpSize(obj, 1);
        // The vector has exactly the measured size, so a write past it leaves the allocation. The
        // source object is a block of its own in the same way.
        std::vector<uint8_t> block(n);
        testing::internal::CaptureStdout();
        uint32_t written = zvSetUpObject(reinterpret_cast<zvObject*>(block.data()), obj, 1);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(written, n) << "byte " << i << ": " << log;
        zvReleaseObject(reinterpret_cast<zvObject*>(block.data()));
        // Freed at once and not through Load, which would hold every accepted object until the
        // test ends and would count each refusal as a failure.
        free(obj);
      }
    }
  }
  // Both counts must be above zero, or the loop would have tested only one of the two outcomes.
  EXPECT_GT(rejected, 0);
  EXPECT_GT(accepted, 0);
}

}  // namespace

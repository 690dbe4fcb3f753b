// The object reader: file layouts field by field, the writer round trip for
// every record kind, absent pointers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_object.h"
#include "tests/scene/one_vertex_chain.h"
#include "tools/lib/object_writer.h"

namespace {

// A hand-made file: bytes written at the layout's own offsets.
struct Bytes {
  // Every byte starts at zero, so any field a test does not write reads as 0, and a pointer field
  // left alone counts as absent.
  std::vector<uint8_t> b;
  explicit Bytes(size_t n) : b(n, 0) {}
  // memcpy stores the value in the host's byte order and lets at be unaligned. Nothing checks the
  // range here, so at + 4 must stay within the size given to the constructor.
  void U32(size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }
  void U16(size_t at, uint16_t v) { memcpy(&b[at], &v, 2); }
  void F32(size_t at, float v) { memcpy(&b[at], &v, 4); }
  void Tag(size_t at, const char* t) { memcpy(&b[at], t, 4); }
};

namespace {
// 0, 1, ... n - 1 as u16 index records.
std::vector<uint16_t> Iota(uint16_t n) {
  // The vector starts with n zeros and the loop puts each index in its own slot, so Iota(18) gives
  // 0 to 17 and Iota(0) gives an empty vector.
  std::vector<uint16_t> v(n);
  for (uint16_t i = 0; i < n; i++) v[i] = i;
  return v;
}
}  // namespace

// The blocks lie back to back in the data area, each starting where the one before ends: object
// header 12 to 100, material table to 108, material record to 136, colour block to 212, blend
// state to 252, node to 396. Moving one block means changing the pointer that names it and the
// relocation entry for that pointer.
TEST(ObjectRead, HandMadeFileReadsFieldByField) {
  const size_t D = 24;  // data area start
  // The end tag sits at 396 and takes 8 bytes with its length word, which makes 404.
  const size_t kData = 404;
  // Offsets, from the data area start, of the words that hold pointers: 32 is header 12 + 20
  // (material table), 60 is 12 + 48 (nodes), 104 is the table entry's record pointer, and 116 and
  // 120 are the record's colour and blend pointers at 108 + 8 and 108 + 12.
  const std::vector<uint32_t> relocs = {32, 60, 104, 116, 120};
  // Header 24, data 404, then a relocation block of 16 bytes and one word per entry: 24 + 404 + 16
  // + 20 = 464 bytes.
  Bytes f(D + kData + 16 + 4 * relocs.size());
  f.Tag(0, "ZQIF");
  f.U32(8, 2);  // chunks
  f.U32(12, D);
  // The relocation block follows the data directly, at 428 from the file start. Its entry count is
  // at +8 and its entries begin at +16.
  f.U32(20, D + kData);
  f.U32(D + kData + 8, static_cast<uint32_t>(relocs.size()));
  for (size_t i = 0; i < relocs.size(); i++) f.U32(D + kData + 16 + 4 * i, relocs[i]);
  // Chunk.
  f.Tag(D + 0, "ZQOB");
  // The length leaves out the tag and the length word itself, so the next chunk starts at 0 + 8 +
  // 388 = 396, which is where the end tag is written.
  f.U32(D + 4, 396 - 8);
  // Pointers in the file are offsets from the data area start, not from the file start or the
  // chunk: 12 here is byte 36 of the file.
  f.U32(D + 8, 12);
  // Object header at 12.
  const size_t H = D + 12;
  f.F32(H + 0, 0.5f);
  f.F32(H + 12, 4.0f);
  f.U32(H + 16, 1);    // materials
  f.U32(H + 20, 100);  // -> material table
  f.U32(H + 40, 1);    // nodes
  f.U32(H + 44, 0xCAFE);
  f.U32(H + 48, 252);  // -> nodes
  // The palette size must cover the node's palette index: the node below uses slot 2, so three
  // slots are named.
  f.U32(H + 52, 3);    // palette size
  f.U32(H + 68, 0x80);
  f.U32(H + 72, 3);
  // The last word of the 88-byte header, read back as word76[2], since 76 + 2 x 4 = 84.
  f.U32(H + 84, 0xBEEF);
  // Material table at 100: kind bits 0 and 1 -> a kind-2 record at 108.
  f.U32(D + 100, 3);
  f.U32(D + 104, 108);
  const size_t M = D + 108;
  f.U32(M + 0, 0x105);
  f.U32(M + 4, 77);
  f.U32(M + 8, 136);   // colour block
  f.U32(M + 12, 212);  // blend state
  f.U32(M + 16, 0x401);
  // Colour block at 136.
  const size_t C = D + 136;
  f.U32(C + 0, 2);
  f.F32(C + 20, 0.25f);  // diffuse red
  f.F32(C + 48, 0.75f);  // specular alpha
  f.F32(C + 68, 32.0f);  // shininess
  f.F32(C + 72, 1.5f);   // specular level
  // Blend state at 212.
  const size_t B = D + 212;
  f.U32(B + 0, 0x9);
  f.U16(B + 4, 0x302);
  f.U16(B + 6, 0x303);
  f.F32(B + 12, 0.5f);
  f.U16(B + 28, 0x8006);
  f.U16(B + 34, 0x203);
  f.F32(B + 36, 0.125f);
  // Node at 252.
  const size_t N = D + 252;
  f.U32(N + 0, 0x180);
  f.U16(N + 4, 2);  // palette index
  // 0xFFFF in the three link fields means no node. Zero would name node 0, so these cannot be left
  // to the zero fill.
  f.U16(N + 6, 0xFFFF);
  f.U16(N + 8, 0xFFFF);
  f.U16(N + 10, 0xFFFF);
  f.F32(N + 12, 1.5f);
  f.F32(N + 16, -2.0f);
  f.F32(N + 20, 3.0f);
  // The rotation is three 32-bit integers from +24, so +28 is the y component and comes back as
  // rotation[1].
  f.U32(N + 28, 0x4000);  // rotation y
  f.F32(N + 36, 1.0f);
  // The offset matrix starts at +48 with four bytes per element, so m[12] is at 48 + 48 = 96
  // within the node.
  f.F32(N + 48 + 12 * 4, 7.0f);  // offset matrix m[12]
  f.F32(N + 124, 0.9f);
  // The same word is read back as boundHalf[0]. The three floats from +132 end at +144, the end of
  // the node record.
  f.F32(N + 132, 2.25f);  // bone length
  f.Tag(D + 396, "NEND");

  // Both results start as null, so the checks after the call can tell a result that was stored
  // from one that was left alone.
  zvObject* obj = nullptr;
  ModelTextureListDesc* tl = nullptr;
  ASSERT_EQ(LocateObjectChunks(&obj, &tl, f.b.data(), f.b.size(), "hand.bin"), 0);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(tl, nullptr);  // no texture chunk: left as it was
  EXPECT_FLOAT_EQ(obj->center[0], 0.5f);
  EXPECT_FLOAT_EQ(obj->radius, 4.0f);
  EXPECT_EQ(obj->word44, 0xCAFEu);
  EXPECT_EQ(obj->paletteSize, 3);
  EXPECT_EQ(obj->flags, 0x80u);
  EXPECT_EQ(obj->version, 3);
  EXPECT_EQ(obj->word76[2], 0xBEEFu);
  EXPECT_EQ(obj->vertexListCount, 0);
  EXPECT_EQ(obj->vertexLists, nullptr);
  EXPECT_EQ(obj->meshSets, nullptr);

  ASSERT_EQ(obj->materialCount, 1);
  EXPECT_EQ(obj->materials[0].kind, 3u);
  EXPECT_EQ(zvMaterialKindOf(obj->materials[0].kind), 2);
  const zvMaterialKind2* m = obj->materials[0].kind2;
  EXPECT_EQ(m->renderFlags, 0x105u);
  EXPECT_EQ(m->value, 77u);
  EXPECT_EQ(m->roleSet, 0x401u);
  EXPECT_EQ(m->texCount, 0);
  EXPECT_EQ(m->textures, nullptr);
  // The record ends at 136, where the colour block begins with its flags, 2. A reader that took
  // one more word for this kind would report 2 here instead of 0.
  EXPECT_EQ(m->userProfile, 0u);  // 28-byte record
  EXPECT_EQ(m->color->flags, 2u);
  EXPECT_FLOAT_EQ(m->color->diffuse[0], 0.25f);
  EXPECT_FLOAT_EQ(m->color->specularAlpha, 0.75f);
  EXPECT_FLOAT_EQ(m->color->shininess, 32.0f);
  EXPECT_FLOAT_EQ(m->color->specularLevel, 1.5f);
  EXPECT_EQ(m->blend->flags, 9u);
  EXPECT_EQ(m->blend->srcFactor, 0x302);
  EXPECT_EQ(m->blend->dstFactor, 0x303);
  EXPECT_FLOAT_EQ(m->blend->color[0], 0.5f);
  EXPECT_EQ(m->blend->equation, 0x8006);
  EXPECT_EQ(m->blend->depthFunc, 0x203);
  EXPECT_FLOAT_EQ(m->blend->alphaRef, 0.125f);

  ASSERT_EQ(obj->nodeCount, 1);
  const zvNode& n = obj->nodes[0];
  EXPECT_EQ(n.flags, 0x180u);
  EXPECT_EQ(n.paletteIndex, 2);
  EXPECT_EQ(n.parent, 0xFFFF);
  EXPECT_FLOAT_EQ(n.translation[0], 1.5f);
  EXPECT_FLOAT_EQ(n.translation[1], -2.0f);
  EXPECT_FLOAT_EQ(n.translation[2], 3.0f);
  EXPECT_EQ(n.rotation[1], 0x4000);
  EXPECT_FLOAT_EQ(n.scale[0], 1.0f);
  EXPECT_FLOAT_EQ(n.offset.m[12], 7.0f);
  EXPECT_FLOAT_EQ(n.boundRadius, 0.9f);
  EXPECT_FLOAT_EQ(n.boundHalf[0], 2.25f);
  // The caller owns the object. Its materials, nodes and other records are not released one by
  // one, so this single free is the whole clean-up.
  free(obj);
}

// Every record kind once, with absent pointers where a kind allows them.
ObjectDesc EveryKind() {
  ObjectDesc o;
  o.radius = 2;
  o.version = 2;
  o.paletteSize = 4;
  o.word64 = 0x64;
  // Materials name colour and blend blocks by their index in these vectors. Red is block 0 and
  // green is block 1, and the diffuse checks in the round trip rely on that order.
  o.colors = {ColorDesc(1, 0, 0, 1), ColorDesc(0, 1, 0, 1)};
  o.blends = {BlendDesc()};
  MaterialDesc k1;
  k1.kind = 1;
  k1.renderFlags = 0x10;
  k1.value = 5;
  k1.color = 0;
  k1.backColor = 1;
  k1.blend = 0;
  // This entry fills every optional block (combine, border, filter, lod), and the one after it
  // fills none, so the two together show that present and absent pointers are told apart within
  // one texture table.
  TexEntry1Desc t1;
  t1.entry.coordFlags = 0x10100;
  t1.entry.texture = 3;
  t1.entry.scaleU = 2;
  t1.entry.word72[1] = 0x72;
  t1.combine = zvTexCombine{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}};
  t1.border = std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f};
  t1.filter = zvTexFilter{0x2601, 0x2703, 4.0f};
  t1.lod = zvTexLod{1, 1000, -1.0f, 8.0f, 0.5f};
  TexEntry1Desc bare;  // every optional pointer absent
  bare.entry.texture = 9;
  k1.tex1 = {t1, bare};
  MaterialDesc k6;
  k6.kind = 6;
  k6.color = 1;
  k6.blend = 0;
  k6.roleSet = 0x3;
  k6.userProfile = 42;
  TexEntry2Desc t2;
  // Bit 0 and bit 29 together show that the role word comes through whole, high bits included.
  t2.entry.role = 0x1 | (1u << 29);
  t2.entry.coordSource = 0xFFFFFFFEu;
  t2.entry.envFactor = 0.5f;
  t2.lod = zvTexLod{0, 3, 0, 3, 0};
  k6.tex2 = {t2};
  MaterialDesc k2;
  k2.kind = 2;
  k2.color = 0;
  k2.blend = 0;
  k2.userProfile = 99;  // not written into a 28-byte record
  MaterialDesc none;
  none.kind = 0;
  // The order fixes the material numbers. Mesh 0 uses material 2, the kind-2 record, and the last
  // one has kind 0 and so no record at all.
  o.materials = {k1, k6, k2, none};

  VertexListDesc v;
  v.flags = kZvAttrPosition | kZvAttrColor | kZvListConstFrame;
  v.vertexCount = 3;
  // Each attribute gives kind, components, type, stride and byte offset. Three floats take bytes 0
  // to 11 and four colour bytes take 12 to 15, so both share a stride of 16.
  v.attribs = {{kZvAttrPosition, 3, 0x1406, 16, 0}, {kZvAttrColor, 4, 0x1401, 16, 12}};
  // Each pass appends one whole vertex of 12 + 4 bytes, giving 48 bytes in all. Vertex i has x = i
  // and first colour byte i, so a read at the wrong stride shows up in the value.
  for (int i = 0; i < 3; i++) {
    const float p[3] = {float(i), 0, 1};
    const uint8_t c[4] = {uint8_t(i), 2, 3, 4};
    AppendBytes(v.data, p, 3);
    AppendBytes(v.data, c, 4);
  }
  // The slots must lie below the object's palette size of 4. They are out of order on purpose of
  // the check, which expects 3 before 1.
  v.palette = {3, 1};
  VertexListDesc absent;
  absent.entryFlags = 0;
  o.vertexLists = {v, absent};

  PrimListDesc p;
  p.mode = 0x0004;
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 0};
  AppendBytes(p.indices, idx, 6);
  p.counts = {3, 3};
  // Starts are byte offsets, not index numbers: 6 skips three 16-bit indices, so the second strip
  // begins at the value 2.
  p.starts = {0, 6};
  PrimListDesc noPrim;
  noPrim.entryFlags = 0;
  // The absent list comes first, so the present one is number 1 and the meshes below name 1.
  // Entries keep their numbers even when there is nothing behind them.
  o.primLists = {noPrim, p};

  // Node 0 is the root with node 1 as its first child, and node 1 names node 2 as its sibling.
  // Both children name 0 as parent, so the links agree in both directions.
  o.nodes = {NodeDesc(kZvNoNode, 1, kZvNoNode, 0, 0, 0, 0), NodeDesc(0, kZvNoNode, 2, 1, 0, 0, 3, 0x2000),
             NodeDesc(0, kZvNoNode, kZvNoNode, 2, 0, 0)};
  MeshSetDesc s;
  s.flags = 0x102;
  // The last four arguments are matrix, material, vertex list and primitive list. Both meshes draw
  // vertex list 0 with primitive list 1, the only pair present on both sides.
  s.meshes = {MeshDesc(1, 2, 2, 0, 1), MeshDesc(0, 0, 0, 0, 1)};
  s.meshes[0].word0[3] = 0x33;
  s.order = {1, 0};
  // A set with flags but neither meshes nor order: the set itself must survive while both of its
  // pointers come back null.
  MeshSetDesc empty;
  empty.flags = 4;
  o.meshSets = {s, empty};
  return o;
}

TEST(ObjectRead, WriterRoundTripKeepsEveryRecordKind) {
  // The first texture has a file name and the second has none, so the texture list shows a string
  // pointer and a null one side by side.
  std::vector<TextureDesc> textures(2);
  textures[0].file = "wood.dds";
  textures[0].flags = 4;
  textures[0].minCode = 9;
  textures[0].paramA = 0xA;
  textures[1].flags = 1;  // no file
  std::vector<uint8_t> file = ModelFileBytes(EveryKind(), &textures);

  zvObject* obj = nullptr;
  ModelTextureListDesc* tl = nullptr;
  ASSERT_EQ(LocateObjectChunks(&obj, &tl, file.data(), file.size(), "every.bin"), 0);
  ASSERT_NE(obj, nullptr);
  ASSERT_NE(tl, nullptr);
  EXPECT_EQ(obj->version, 2);
  EXPECT_EQ(obj->word64, 0x64u);

  ASSERT_EQ(obj->materialCount, 4);
  const zvMaterialKind1* m1 = obj->materials[0].kind1;
  EXPECT_EQ(obj->materials[0].kind, 1u);
  EXPECT_EQ(m1->renderFlags, 0x10u);
  EXPECT_EQ(m1->value, 5u);
  EXPECT_FLOAT_EQ(m1->color->diffuse[0], 1.0f);
  ASSERT_NE(m1->backColor, nullptr);
  EXPECT_FLOAT_EQ(m1->backColor->diffuse[1], 1.0f);
  // EveryKind sets no field of its blend block, so this value comes from the defaults and not from
  // the description.
  EXPECT_EQ(m1->blend->equation, 0x8006);
  ASSERT_EQ(m1->texCount, 2);
  const zvTexEntry1& t1 = m1->textures[0];
  EXPECT_EQ(t1.coordFlags, 0x10100u);
  EXPECT_EQ(t1.texture, 3u);
  EXPECT_FLOAT_EQ(t1.scaleU, 2.0f);
  EXPECT_EQ(t1.word72[1], 0x72u);
  ASSERT_NE(t1.combine, nullptr);
  EXPECT_EQ(t1.combine->values[13], 14);
  ASSERT_NE(t1.border, nullptr);
  EXPECT_FLOAT_EQ(t1.border[3], 0.4f);
  ASSERT_NE(t1.filter, nullptr);
  EXPECT_EQ(t1.filter->minFilter, 0x2703);
  EXPECT_FLOAT_EQ(t1.filter->maxAnisotropy, 4.0f);
  ASSERT_NE(t1.lod, nullptr);
  EXPECT_EQ(t1.lod->maxLevel, 1000u);
  EXPECT_FLOAT_EQ(t1.lod->lodBias, 0.5f);
  // The file gives no GL name for a texture, so the reader must leave this pointer null.
  EXPECT_EQ(t1.glName, nullptr);
  const zvTexEntry1& bare = m1->textures[1];
  EXPECT_EQ(bare.texture, 9u);
  EXPECT_EQ(bare.combine, nullptr);
  EXPECT_EQ(bare.border, nullptr);
  EXPECT_EQ(bare.filter, nullptr);
  EXPECT_EQ(bare.lod, nullptr);

  EXPECT_EQ(obj->materials[1].kind, 6u);
  const zvMaterialKind2* m6 = obj->materials[1].kind2;
  EXPECT_EQ(m6->roleSet, 3u);
  EXPECT_EQ(m6->userProfile, 42u);
  EXPECT_FLOAT_EQ(m6->color->diffuse[1], 1.0f);
  // The same colour block in the file is one block in memory.
  EXPECT_EQ(m6->color, m1->backColor);
  ASSERT_EQ(m6->texCount, 1);
  EXPECT_EQ(m6->textures[0].role, 0x1u | (1u << 29));
  EXPECT_EQ(m6->textures[0].coordSource, 0xFFFFFFFEu);
  EXPECT_FLOAT_EQ(m6->textures[0].envFactor, 0.5f);
  EXPECT_EQ(m6->textures[0].border, nullptr);
  ASSERT_NE(m6->textures[0].lod, nullptr);
  EXPECT_EQ(m6->textures[0].lod->maxLevel, 3u);
  const zvMaterialKind2* m2 = obj->materials[2].kind2;
  EXPECT_EQ(m2->userProfile, 0u);
  // Materials 0 and 2 both name colour block 0, so they must point at the same block in memory.
  // The set-up copy relies on this when it copies a shared block once.
  EXPECT_EQ(m2->color, m1->color);
  EXPECT_EQ(m2->textures, nullptr);
  EXPECT_EQ(obj->materials[3].kind, 0u);
  EXPECT_EQ(obj->materials[3].record, nullptr);

  ASSERT_EQ(obj->vertexListCount, 2);
  EXPECT_EQ(obj->vertexLists[0].flags, 1u);
  const zvVertexList* v = obj->vertexLists[0].list;
  EXPECT_EQ(v->flags, kZvAttrPosition | kZvAttrColor | kZvListConstFrame);
  EXPECT_EQ(v->vertexCount, 3);
  EXPECT_EQ(v->dataSize, 48u);
  EXPECT_EQ(v->buffer, 0u);
  ASSERT_EQ(v->attribCount, 2);
  EXPECT_EQ(v->attribs[1].kind, kZvAttrColor);
  EXPECT_EQ(v->attribs[1].components, 4);
  EXPECT_EQ(v->attribs[1].type, 0x1401u);
  EXPECT_EQ(v->attribs[1].stride, 16);
  // The stored offset has become a real pointer into the list's own data, still 12 bytes from its
  // start.
  EXPECT_EQ(static_cast<uint8_t*>(v->attribs[1].data) - static_cast<uint8_t*>(v->data), 12);
  EXPECT_EQ(static_cast<uint8_t*>(v->attribs[1].data)[16], 1);  // vertex 1's red
  float x2;
  // Vertex 2 starts at 2 x 16 = 32, and its x was written as 2.
  memcpy(&x2, static_cast<uint8_t*>(v->data) + 32, 4);
  EXPECT_FLOAT_EQ(x2, 2.0f);
  ASSERT_EQ(v->paletteCount, 2);
  EXPECT_EQ(v->palette[0], 3);
  EXPECT_EQ(v->palette[1], 1);
  EXPECT_EQ(obj->vertexLists[1].flags, 0u);
  EXPECT_EQ(obj->vertexLists[1].list, nullptr);

  ASSERT_EQ(obj->primListCount, 2);
  EXPECT_EQ(obj->primLists[0].list, nullptr);
  const zvPrimList* p = obj->primLists[1].list;
  EXPECT_EQ(p->mode, 4u);
  EXPECT_EQ(p->indexType, 0x1403u);
  ASSERT_EQ(p->stripCount, 2);
  EXPECT_EQ(p->counts[1], 3);
  EXPECT_EQ(p->indexSize, 12u);
  // Six bytes between the strip and the start of the indices are three 16-bit indices, so the
  // strip's first index is the fourth value written, 2.
  EXPECT_EQ(static_cast<const uint8_t*>(p->starts[1]) - static_cast<const uint8_t*>(p->indices), 6);
  EXPECT_EQ(static_cast<const uint16_t*>(p->starts[1])[0], 2);

  ASSERT_EQ(obj->nodeCount, 3);
  EXPECT_EQ(obj->nodes[1].flags, 0x2000u);
  EXPECT_EQ(obj->nodes[1].nextSibling, 2);
  EXPECT_EQ(obj->nodes[1].paletteIndex, 3);
  EXPECT_FLOAT_EQ(obj->nodes[2].translation[0], 2.0f);

  ASSERT_EQ(obj->meshSetCount, 2);
  const zvMeshSet& s = obj->meshSets[0];
  EXPECT_EQ(s.flags, 0x102u);
  ASSERT_EQ(s.meshCount, 2);
  EXPECT_EQ(s.meshes[0].matrix, 2);
  EXPECT_EQ(s.meshes[0].material, 2);
  EXPECT_EQ(s.meshes[0].primList, 1);
  EXPECT_EQ(s.meshes[0].word0[3], 0x33u);
  ASSERT_EQ(s.orderCount, 2);
  EXPECT_EQ(s.order[0], 1);
  EXPECT_EQ(obj->meshSets[1].meshes, nullptr);
  EXPECT_EQ(obj->meshSets[1].order, nullptr);

  ASSERT_EQ(tl->count, 2);
  EXPECT_STREQ(tl->entries[0].file, "wood.dds");
  EXPECT_EQ(tl->entries[0].flags, 4);
  EXPECT_EQ(tl->entries[0].minCode, 9);
  EXPECT_EQ(tl->entries[0].paramA, 0xAu);
  EXPECT_EQ(tl->entries[1].file, nullptr);
  free(obj);
  free(tl);
}

TEST(ObjectRead, NativeRecordsOutliveTheFileBuffer) {
  std::vector<uint8_t> file = ModelFileBytes(EveryKind());
  // The texture list argument may be null when the caller does not want one, as here.
  zvObject* obj = nullptr;
  ASSERT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "every.bin"), 0);
  // Overwriting the bytes and then giving up the memory makes any pointer still aimed at the file
  // show a wrong value or touch freed memory in the checks below.
  std::fill(file.begin(), file.end(), 0xEE);
  file.clear();
  file.shrink_to_fit();
  EXPECT_FLOAT_EQ(obj->materials[0].kind1->textures[0].border[1], 0.2f);
  EXPECT_EQ(obj->primLists[1].list->counts[0], 3);
  free(obj);
}

// A table with a count of zero must come back as a null pointer and not as a failure. One node is
// all this object has.
TEST(ObjectRead, EmptyTablesAndOneNodeObjectAreValid) {
  ObjectDesc o;
  o.nodes = {NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0)};
  std::vector<uint8_t> file = ModelFileBytes(o);
  zvObject* obj = nullptr;
  ASSERT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "one.bin"), 0);
  EXPECT_EQ(obj->materialCount, 0);
  EXPECT_EQ(obj->materials, nullptr);
  EXPECT_EQ(obj->meshSetCount, 0);
  EXPECT_EQ(obj->nodeCount, 1);
  free(obj);
}

TEST(ObjectRead, NodeNameListRoundTrip) {
  NodeNameListDesc names;
  names.order = 1;
  names.entries = {{4, "Alpha"}, {2, "Gamma_Coll_Head"}};
  std::vector<uint8_t> file = NodeNameFileBytes(names);
  // The pointer starts as a non-null value that points nowhere, so the call has to store its own.
  // If the call fails, the ASSERT leaves the test before anything reads through it.
  zvNodeNameList* list = reinterpret_cast<zvNodeNameList*>(1);
  ASSERT_EQ(LocateNodeNameChunk(&list, file.data(), file.size(), "names.bin"), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->order, 1u);
  ASSERT_EQ(list->count, 2);
  // The entries come back in the order they were given, 4 before 2, and are not sorted by node.
  EXPECT_EQ(list->entries[0].node, 4);
  EXPECT_STREQ(list->entries[0].name, "Alpha");
  EXPECT_EQ(list->entries[1].node, 2);
  EXPECT_STREQ(list->entries[1].name, "Gamma_Coll_Head");
  free(list);
}

// Words of a written model file at data-area offsets.
struct Model {
  // The whole file, header included. Word takes offsets from the file start, while Get and Put add
  // the data area start that the header holds at 12, so offsets found in the data can be used with
  // them directly.
  std::vector<uint8_t> b;
  uint32_t D() const { return Word(12); }
  uint32_t Word(size_t at) const {
    uint32_t v;
    memcpy(&v, &b[at], 4);
    return v;
  }
  uint32_t Get(uint32_t off) const { return Word(D() + off); }
  void Put(uint32_t off, uint32_t v) { memcpy(&b[D() + off], &v, 4); }
  // Word 8 of the data area is the object header's offset, just as the hand-made file writes it.
  uint32_t Obj() const { return Get(8); }
  // The header holds the vertex list table's offset at +28. Entries are 8 bytes, flags then
  // pointer, so list 1 is found through the word at table + 12. The result is again an offset, not
  // an address.
  uint32_t VList(int i) const { return Get(Get(Obj() + 28) + 8 * i + 4); }
  // Attribute records are 20 bytes and their table's offset is at +12 of the list. Within a list,
  // +16 is the data size, +20 the data and +24 the palette count; within an attribute, +16 is its
  // data pointer.
  uint32_t Attr(int list, int i) const { return Get(VList(list) + 12) + 20 * i; }
};

// A skinned list without vertices (its attributes still point into its
// data) beside a drawn one, and a full 16-slot palette.
ObjectDesc EmptySkinnedList() {
  ObjectDesc o;
  o.paletteSize = 16;
  VertexListDesc rigid;
  rigid.flags = kZvAttrPosition;
  rigid.vertexCount = 1;
  const float p[3] = {1, 2, 3};
  AppendBytes(rigid.data, p, 3);
  rigid.attribs = {{kZvAttrPosition, 3, 0x1406, 12, 0}};
  VertexListDesc v;
  v.flags = kZvAttrPosition | kZvAttrWeights | kZvAttrMatrixIndices;
  // Within the 16 bytes of data the positions start at 0, the two matrix indices at 12 and the
  // weight at 14. The vertex count stays 0, so only the start of each array can be checked, not
  // its length.
  v.attribs = {{kZvAttrPosition, 3, 0x1406, 12, 0},
               {kZvAttrMatrixIndices, 2, 0x1401, 2, 12},
               {kZvAttrWeights, 1, 0x1401, 1, 14}};
  v.data.assign(16, 0);
  // Slots 0 to 15 fill the palette exactly, so both a palette size of 17 and a table of 17 slots
  // are one too many.
  for (uint16_t i = 0; i < 16; i++) v.palette.push_back(i);
  o.vertexLists = {rigid, v};
  o.nodes = {NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0, 0)};
  return o;
}

// Files that fuzzing found the reader accepting, and their neighbours: each
// is refused with one line.
TEST(ObjectRead, RefusesWhatFuzzingFound) {
  // Each change overwrites one word in a finished file and moves nothing. For example, data + 20
  // lies 4 bytes past the 16-byte block. With the data size set to 0, attribute 0 at offset 0
  // still passes and attribute 1 at 12 is the first one refused.
  const struct {
    const char* name;
    std::function<void(Model&)> mutate;
    const char* reason;
  } cases[] = {
      {"attribute before the data of a list without vertices",
       [](Model& m) { m.Put(m.Attr(1, 1) + 16, m.Get(m.VList(1) + 20) - 8); },
       "vertex list 1 attribute 1 runs outside the vertex data"},
      {"attribute past the data of a list without vertices",
       [](Model& m) { m.Put(m.Attr(1, 0) + 16, m.Get(m.VList(1) + 20) + 20); },
       "vertex list 1 attribute 0 runs outside the vertex data"},
      {"attribute beyond an empty data block (the first one at its start is fine)",
       [](Model& m) { m.Put(m.VList(1) + 16, 0); },
       "vertex list 1 attribute 1 runs outside the vertex data"},
      {"palette size with nothing behind it", [](Model& m) { m.Put(m.Obj() + 52, 0x7FFFFFFF); },
       "palette size 2147483647 but the nodes and palette tables name 16 slots"},
      {"palette size one above the named slots", [](Model& m) { m.Put(m.Obj() + 52, 17); },
       "palette size 17 but the nodes and palette tables name 16 slots"},
      {"palette table above the drawing's palette", [](Model& m) { m.Put(m.VList(1) + 24, 17); },
       "vertex list 1 has 17 palette slots, at most 16"},
  };
  const std::vector<uint8_t> good = ModelFileBytes(EmptySkinnedList());
  {
    // The unchanged file must load first, or a refusal below could have a cause other than the
    // change under test.
    zvObject* obj = nullptr;
    ASSERT_EQ(LocateObjectChunks(&obj, nullptr, good.data(), good.size(), "good.bin"), 0);
    EXPECT_EQ(obj->paletteSize, 16);
    EXPECT_EQ(obj->vertexLists[1].list->vertexCount, 0);
    EXPECT_EQ(obj->vertexLists[1].list->paletteCount, 16);
    free(obj);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so the changes do not add up.
    Model m{good};
    c.mutate(m);
    zvObject* obj = nullptr;
    testing::internal::CaptureStdout();
    int rc = LocateObjectChunks(&obj, nullptr, m.b.data(), m.b.size(), "bad.bin");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(out, std::string("LocateObjectChunks: bad.bin: ") + c.reason + "\n");
    // After a refusal obj is null and this does nothing. It matters only when a case fails because
    // the file was accepted.
    free(obj);
  }
}

// A client-layout object with every extra list kind: one array-slot vertex
// list and each primitive record shape, beside a standard list pair.
ObjectDesc ClientLayoutKinds() {
  // Built on EveryKind, so the new array list is vertex list 2 after the standard and the absent
  // one, and the new primitive lists are numbers 2 to 6. The refusal cases use these numbers.
  ObjectDesc o = EveryKind();
  o.flags = kZvObjClientLayout;
  VertexListDesc arrays;
  arrays.entryFlags = 0x20000;
  const float pos[6] = {0, 0, 0, 1, 1, 1};
  // A slot holds a elements of b bytes: here 2 x 12 = 24 bytes, which is the six floats. Slot 3
  // holds 1 x 8 bytes, and slot 2 is left empty.
  arrays.multi[0].kind = 1;
  arrays.multi[0].a = 2;
  arrays.multi[0].b = 12;
  AppendBytes(arrays.multi[0].data, pos, 6);
  arrays.multi[1] = {2, 5, 7, {}};  // counts without data
  arrays.multi[3].kind = 32;
  arrays.multi[3].a = 1;
  arrays.multi[3].b = 8;
  arrays.multi[3].data.assign(8, 0x5A);
  o.vertexLists.push_back(arrays);
  // The braces given to record fill word0, a, b, c, the strip lengths, the indices and the second
  // index array, in that order.
  auto record = [](uint32_t kind, MultiPrimDesc m) {
    PrimListDesc p;
    p.entryFlags = kind;
    p.multi = std::move(m);
    return p;
  };
  // Each strip element has a = 2 indices, so lengths 3 and 1 need (3 + 1) x 2 = 8 of them.
  o.primLists.push_back(record(kZvMultiStripsCW, {7, 2, 0, 0, {3, 1}, {0, 1, 1, 0, 0, 1, 1, 1}, {}}));
  o.primLists.push_back(record(kZvMultiStrips, {0, 1, 0, 0, {}, {}, {}}));  // no strips
  // Three indices per corner and two triangles need 3 x 2 x 3 = 18 values. The quads after it need
  // 2 x 2 x 4 = 16, and the mixed record has 1 x 3 x 3 = 9 for its triangles and 1 x 2 x 4 = 8 for
  // its quads.
  o.primLists.push_back(record(kZvMultiTriangles, {0, 3, 2, 0, {}, Iota(18), {}}));
  o.primLists.push_back(record(kZvMultiQuads, {0, 2, 2, 0, {}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4}, {}}));
  // With the run-time in-buffer bit, which reading drops.
  o.primLists.push_back(record(kZvMultiMixed | kZvPrimListInBuffer, {0, 1, 3, 2, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {4, 5, 6, 7, 8, 9, 10, 11}}));
  // Multi-index vertex list 2 must be drawn with a primitive list of the multi-index kinds, here 4
  // and 6.
  o.meshSets[0].meshes.push_back(MeshDesc(0, 0, 0, 2, 4));
  o.meshSets[0].meshes.push_back(MeshDesc(0, 0, 0, 2, 6));
  return o;
}

TEST(ObjectRead, ClientLayoutKindsRoundTrip) {
  std::vector<uint8_t> file = ModelFileBytes(ClientLayoutKinds());
  zvObject* obj = nullptr;
  ASSERT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "client.bin"), 0);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->flags, uint32_t(kZvObjClientLayout));
  ASSERT_EQ(obj->vertexListCount, 3);
  EXPECT_EQ(obj->vertexLists[0].list->vertexCount, 3);  // the standard list is unchanged
  EXPECT_EQ(obj->vertexLists[2].flags, 0x20000u);
  const zvMultiArrayList* a = obj->vertexLists[2].multi;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->arrays[0].kind, 1u);
  EXPECT_EQ(a->arrays[0].a, 2u);
  EXPECT_EQ(a->arrays[0].b, 12u);
  ASSERT_NE(a->arrays[0].data, nullptr);
  // Float 4 is the y of the second position, so both elements of the slot arrived.
  EXPECT_FLOAT_EQ(static_cast<const float*>(a->arrays[0].data)[4], 1.0f);
  EXPECT_EQ(a->arrays[1].kind, 2u);
  EXPECT_EQ(a->arrays[1].b, 7u);
  EXPECT_EQ(a->arrays[1].data, nullptr);
  EXPECT_EQ(a->arrays[2].data, nullptr);
  EXPECT_EQ(a->arrays[3].kind, 32u);
  EXPECT_EQ(static_cast<const uint8_t*>(a->arrays[3].data)[7], 0x5A);

  ASSERT_EQ(obj->primListCount, 7);
  EXPECT_EQ(obj->primLists[1].list->stripCount, 2);
  EXPECT_EQ(obj->primLists[2].flags, uint32_t(kZvMultiStripsCW));
  const zvMultiStrips* st = obj->primLists[2].strips;
  EXPECT_EQ(st->word0, 7u);
  EXPECT_EQ(st->a, 2u);
  ASSERT_EQ(st->stripCount, 2);
  EXPECT_EQ(st->lengths[0], 3);
  EXPECT_EQ(st->lengths[1], 1);
  EXPECT_EQ(st->indices[7], 1);
  const zvMultiStrips* none = obj->primLists[3].strips;
  // A record without strips is valid: the count is 0 and both pointers are null, while the record
  // itself exists.
  EXPECT_EQ(none->stripCount, 0);
  EXPECT_EQ(none->lengths, nullptr);
  EXPECT_EQ(none->indices, nullptr);
  const zvMultiPrims* tri = obj->primLists[4].prims;
  EXPECT_EQ(tri->a, 3u);
  EXPECT_EQ(tri->b, 2u);
  EXPECT_EQ(tri->indices[5], 5);
  EXPECT_EQ(obj->primLists[5].flags, uint32_t(kZvMultiQuads));
  EXPECT_EQ(obj->primLists[5].prims->indices[0], 9);
  // The record was written with the in-buffer bit as well. A freshly read object has no GL
  // buffers, so only the kind may remain.
  EXPECT_EQ(obj->primLists[6].flags, uint32_t(kZvMultiMixed));
  const zvMultiMixed* mix = obj->primLists[6].mixed;
  EXPECT_EQ(mix->b, 3u);
  EXPECT_EQ(mix->c, 2u);
  EXPECT_EQ(mix->indices[2], 3);
  EXPECT_EQ(mix->indicesC[1], 5);
  EXPECT_EQ(obj->meshSets[0].meshes[2].vertexList, 2);
  free(obj);
}

TEST(ObjectRead, RefusesBrokenClientLayoutKinds) {
  // The changes are made to the description before it is written, so the writer must pass bad
  // values through unchecked and leave the refusal to the reader.
  const struct {
    const char* name;
    std::function<void(ObjectDesc&)> change;
    const char* reason;
  } cases[] = {
      {"extra kinds without the client layout", [](ObjectDesc& o) { o.flags = 0; },
       "vertex list 2: client-layout list kind 0x20000 in an object without that layout"},
      {"array slot larger than the file", [](ObjectDesc& o) { o.vertexLists[2].multi[0].b = 0x10000; },
       "multi-index array: 2 x 65536 elements of 1 bytes run past the data area"},
      {"array slot product past 32 bits", [](ObjectDesc& o) { o.vertexLists[2].multi[1].a = 0xFFFFFFFF; },
       "multi-index array: 4294967295 x 7 elements of 1 bytes run past the data area"},
      {"triangle records without data", [](ObjectDesc& o) { o.primLists[4].multi.indices.clear(); },
       "primitive index records: 18 elements but no pointer"},
      {"unknown primitive kind", [](ObjectDesc& o) { o.primLists[3].entryFlags = 0x30000; },
       "primitive list 3: unknown client-layout list kind 0x30000"},
      {"strips longer than the file", [](ObjectDesc& o) { o.primLists[2].multi.lengths[0] = 0xFFFF; },
       "strip index records: 65536 x 2 elements of 2 bytes run past the data area"},
      {"quads of the mixed kind past the records", [](ObjectDesc& o) { o.primLists[6].multi.c = 0x40000000; },
       "quad index records"},
      {"multi-index vertex list drawn with a standard primitive list",
       [](ObjectDesc& o) { o.meshSets[0].meshes[2].primList = 1; },
       "mesh 2 of set 0: multi-index vertex list 2 with primitive list 1 of another kind"},
      {"standard vertex list drawn with a multi-index record",
       [](ObjectDesc& o) { o.meshSets[0].meshes[0].primList = 4; }, "primitive list 4 is absent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Quad numbers show why the products need more than 32 bits: 0x40000000 quads of four indices
    // make 2^32, which would come out as 0. The strip case gives 0xFFFF + 1 = 65536 elements of
    // two indices.
    ObjectDesc d = ClientLayoutKinds();
    c.change(d);
    std::vector<uint8_t> file = ModelFileBytes(d);
    zvObject* obj = nullptr;
    testing::internal::CaptureStdout();
    int rc = LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "bad.bin");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(out.rfind("LocateObjectChunks: bad.bin: ", 0), 0u) << out;
    // Only a part of the line is compared, since some reasons above give just its beginning. The
    // prefix and the single line break are checked separately.
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    free(obj);
  }
}

// Copies that take a list array by array (every list of the client layout,
// the skin's colours and coordinates, a set-up asked for separate arrays)
// take vertex count x stride from each attribute's start: strides past the
// list's data, which made those copies gigabytes long, are refused.
TEST(ObjectRead, RefusesStridesPastTheData) {
  // The list has one vertex and 42 bytes of data, so an attribute's array is as long as its
  // stride: 42 loads and 43 does not. An index stride of 3 loads in the client layout but is
  // refused with separate arrays, where that last array would end at byte 43.
  const struct {
    const char* name;
    uint32_t flags;
    std::vector<std::pair<int, int32_t>> strides;  // slot, stride
    const char* reason;                            // null: loads
  } cases[] = {
      {"client layout, tight arrays", 0x30000, {}, nullptr},
      {"interleaved, tight arrays", 0, {}, nullptr},
      {"client layout, one stride of 1313164867", 0x30000, {{kSlotWeights, 1313164867}},
       "vertex list 0 attribute 4: 1313164867 bytes per vertex, more than the list's 42 bytes of data"},
      {"client layout, two strides of 0x7FFFFFFF", 0x30000,
       {{kSlotWeights, 0x7FFFFFFF}, {kSlotIndices, 0x7FFFFFFF}},
       "vertex list 0 attribute 4: 2147483647 bytes per vertex, more than the list's 42 bytes of data"},
      {"interleaved, colours and coordinates of stride 0x7FFFFFFF", 0,
       {{kSlotColor, 0x7FFFFFFF}, {kSlotTexCoord, 0x7FFFFFFF}},
       "vertex list 0 attribute 2: 2147483647 bytes per vertex, more than the list's 42 bytes of data"},
      {"interleaved, a stride one past the data", 0, {{kSlotTexCoord, 43}},
       "vertex list 0 attribute 3: 43 bytes per vertex, more than the list's 42 bytes of data"},
      {"interleaved, a stride as long as the data", 0, {{kSlotTexCoord, 42}}, nullptr},
      {"client layout, the last vertex short of its stride", 0x10000, {{kSlotIndices, 3}}, nullptr},
      {"separate arrays, the last array one byte past the data", kZvObjSeparateArrays, {{kSlotIndices, 3}},
       "vertex list 0 attribute 5 runs outside the vertex data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectDesc d = OneVertexChain(c.flags);
    // The slot constants index the attribute table, and the number in the expected message is that
    // same slot.
    for (const auto& s : c.strides) d.vertexLists[0].attribs[s.first].stride = s.second;
    std::vector<uint8_t> file = ModelFileBytes(d);
    zvObject* obj = nullptr;
    testing::internal::CaptureStdout();
    int rc = LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "stride.bin");
    std::string out = testing::internal::GetCapturedStdout();
    // A null reason marks a file that must load. These cases keep the check from refusing strides
    // that are merely unusual.
    if (!c.reason) {
      EXPECT_EQ(rc, 0) << out;
      ASSERT_NE(obj, nullptr);
      EXPECT_EQ(obj->vertexLists[0].list->dataSize, 42u);
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(obj, nullptr);
      EXPECT_EQ(out, std::string("LocateObjectChunks: stride.bin: ") + c.reason + "\n");
    }
    free(obj);
  }
}

}  // namespace

/*
 * Serialises object, node-name and texture-list descriptions into chunks of a ChunkWriter. A
 * record goes out first with its pointer words zero, its arrays follow, and the pointers are then
 * set from the offsets those arrays received. Tables are reserved whole before the things their
 * entries point to, so entries stay adjacent and can be found by index. kNone stands for an absent
 * target throughout. The small helpers at the end build default nodes, colours, blend states and
 * meshes for callers that fill in descriptions.
 */
#include "tools/lib/object_writer.h"

#include <cstddef>
#include <cstring>

#include "render/chunk_file.h"

namespace {

const uint32_t kNone = ChunkWriter::kNone;

// Pointer to an array written now, or none for an empty one.
uint32_t PutArray(ChunkWriter& w, const void* data, size_t bytes) {
  if (bytes == 0) return kNone;
  return w.Put(data, bytes);
}

// Copies the value's bytes as they lie in memory, so T has to be a plain structure without
// pointers of its own.
template <class T>
uint32_t PutOptional(ChunkWriter& w, const std::optional<T>& v) {
  return v ? w.Put(&*v, sizeof(T)) : kNone;
}

// Offsets of the colour and blend blocks already written for one object, indexed like
// ObjectDesc::colors and blends; kNone marks a block that no material has needed yet.
struct Shared {
  std::vector<uint32_t> colors, blends;
};

// Writes a block on first use and hands out the same offset afterwards: if materials 0 and 2 both
// name colour 1, the first call puts the block and the second returns at[1]. A negative index
// means no block; any other must be below at.size().
uint32_t SharedBlock(ChunkWriter& w, std::vector<uint32_t>& at, int index, const void* data, size_t size) {
  if (index < 0) return kNone;
  if (at[index] == kNone) at[index] = w.Put(data, size);
  return at[index];
}

// Returns the offset of the material's record, or kNone for kind 0. The two record kinds differ in
// their fields and in the size of their texture entries, hence the separate branches.
uint32_t WriteMaterial(ChunkWriter& w, const ObjectDesc& o, const MaterialDesc& m, Shared& s) {
  int kind = zvMaterialKindOf(m.kind);
  if (kind == 0) return kNone;
  if (kind == 1) {
    zvFileMaterialKind1 r{};
    r.renderFlags = m.renderFlags;
    r.value = m.value;
    r.texCount = static_cast<int32_t>(m.tex1.size());
    uint32_t rec = w.PutRecord(r);
    w.SetPointer(rec + offsetof(zvFileMaterialKind1, color),
                 SharedBlock(w, s.colors, m.color, &o.colors[m.color < 0 ? 0 : m.color], sizeof(zvColorBlock)));
    w.SetPointer(rec + offsetof(zvFileMaterialKind1, backColor),
                 m.backColor < 0 ? kNone
                                 : SharedBlock(w, s.colors, m.backColor, &o.colors[m.backColor], sizeof(zvColorBlock)));
    w.SetPointer(rec + offsetof(zvFileMaterialKind1, blend),
                 SharedBlock(w, s.blends, m.blend, &o.blends[m.blend < 0 ? 0 : m.blend], sizeof(zvBlendState)));
    if (!m.tex1.empty()) {
      // The entry stride is written out as 80 here and below, and has to match the size of
      // zvFileTexEntry1, or neighbouring entries would overlap or leave gaps.
      uint32_t tex = w.Alloc(80 * m.tex1.size());
      w.SetPointer(rec + offsetof(zvFileMaterialKind1, textures), tex);
      for (size_t t = 0; t < m.tex1.size(); t++) {
        uint32_t e = tex + 80 * static_cast<uint32_t>(t);
        const TexEntry1Desc& d = m.tex1[t];
        zvFileTexEntry1 f = d.entry;
        // Whatever the description holds in these words is dropped: the four pointers are set
        // below from the optional blocks, and glName goes out as zero.
        f.combine = f.border = f.filter = f.lod = f.glName = 0;
        w.Set(e, &f, sizeof f);
        w.SetPointer(e + offsetof(zvFileTexEntry1, combine), PutOptional(w, d.combine));
        w.SetPointer(e + offsetof(zvFileTexEntry1, border), PutOptional(w, d.border));
        w.SetPointer(e + offsetof(zvFileTexEntry1, filter), PutOptional(w, d.filter));
        w.SetPointer(e + offsetof(zvFileTexEntry1, lod), PutOptional(w, d.lod));
      }
    }
    return rec;
  }
  zvFileMaterialKind2 r{};
  r.renderFlags = m.renderFlags;
  r.value = m.value;
  r.roleSet = m.roleSet;
  r.userProfile = m.userProfile;
  r.texCount = static_cast<int32_t>(m.tex2.size());
  // The last word is present only with bit 2 of kind: kind 6 writes 32 bytes, kind 2 writes 28.
  // This is why Put is used with an explicit size instead of PutRecord.
  uint32_t rec = w.Put(&r, (m.kind & 4) ? 32 : 28);
  w.SetPointer(rec + offsetof(zvFileMaterialKind2, color),
               SharedBlock(w, s.colors, m.color, &o.colors[m.color < 0 ? 0 : m.color], sizeof(zvColorBlock)));
  w.SetPointer(rec + offsetof(zvFileMaterialKind2, blend),
               SharedBlock(w, s.blends, m.blend, &o.blends[m.blend < 0 ? 0 : m.blend], sizeof(zvBlendState)));
  if (!m.tex2.empty()) {
    uint32_t tex = w.Alloc(64 * m.tex2.size());
    w.SetPointer(rec + offsetof(zvFileMaterialKind2, textures), tex);
    for (size_t t = 0; t < m.tex2.size(); t++) {
      uint32_t e = tex + 64 * static_cast<uint32_t>(t);
      const TexEntry2Desc& d = m.tex2[t];
      zvFileTexEntry2 f = d.entry;
      // Entries of this kind are 64 bytes and have no combine block, so three pointers remain to
      // be set.
      f.border = f.filter = f.lod = f.glName = 0;
      w.Set(e, &f, sizeof f);
      w.SetPointer(e + offsetof(zvFileTexEntry2, border), PutOptional(w, d.border));
      w.SetPointer(e + offsetof(zvFileTexEntry2, filter), PutOptional(w, d.filter));
      w.SetPointer(e + offsetof(zvFileTexEntry2, lod), PutOptional(w, d.lod));
    }
  }
  return rec;
}

// All attributes share a single data block; their pointers lead into it at the offsets that the
// description gives.
uint32_t WriteVertexList(ChunkWriter& w, const VertexListDesc& v) {
  zvFileVertexList h{};
  h.flags = v.flags;
  h.vertexCount = v.vertexCount;
  h.attribCount = static_cast<int32_t>(v.attribs.size());
  h.dataSize = static_cast<uint32_t>(v.data.size());
  h.paletteCount = static_cast<int32_t>(v.palette.size());
  uint32_t at = w.PutRecord(h);
  // Written ahead of the attribute table because the attribute pointers are computed from this
  // offset.
  uint32_t data = PutArray(w, v.data.data(), v.data.size());
  w.SetPointer(at + offsetof(zvFileVertexList, data), data);
  if (!v.attribs.empty()) {
    uint32_t attrs = w.Alloc(20 * v.attribs.size());
    w.SetPointer(at + offsetof(zvFileVertexList, attribs), attrs);
    for (size_t i = 0; i < v.attribs.size(); i++) {
      const AttribDesc& a = v.attribs[i];
      zvFileVertexAttrib f = {a.kind, a.components, a.type, a.stride, 0};
      uint32_t e = attrs + 20 * static_cast<uint32_t>(i);
      w.Set(e, &f, sizeof f);
      // With interleaved positions and normals at offsets 0 and 12, the pointers become data and
      // data + 12. Without data they are absent, as adding an offset to kNone would make a false
      // address.
      w.SetPointer(e + offsetof(zvFileVertexAttrib, data), data == kNone ? kNone : data + a.offset);
    }
  }
  // Palette entries are 16-bit, hence two bytes for each.
  w.SetPointer(at + offsetof(zvFileVertexList, palette), PutArray(w, v.palette.data(), 2 * v.palette.size()));
  return at;
}

// Counts and indices are copied as they are, while starts becomes an array of pointers into the
// index block. The strip count comes from counts, so starts should hold one entry for each strip.
uint32_t WritePrimList(ChunkWriter& w, const PrimListDesc& p) {
  zvFilePrimList h{};
  h.mode = p.mode;
  h.indexType = p.indexType;
  h.stripCount = static_cast<int32_t>(p.counts.size());
  h.indexSize = static_cast<uint32_t>(p.indices.size());
  uint32_t at = w.PutRecord(h);
  w.SetPointer(at + offsetof(zvFilePrimList, counts), PutArray(w, p.counts.data(), 4 * p.counts.size()));
  // Only reserved at this point: the values depend on where the indices land, which is known after
  // they are put below.
  uint32_t starts = p.starts.empty() ? kNone : w.Alloc(4 * p.starts.size());
  w.SetPointer(at + offsetof(zvFilePrimList, starts), starts);
  uint32_t idx = PutArray(w, p.indices.data(), p.indices.size());
  w.SetPointer(at + offsetof(zvFilePrimList, indices), idx);
  // Starts are byte offsets, not index numbers: a second strip after six 16-bit indices starts at
  // 12, giving idx + 12.
  for (size_t s = 0; s < p.starts.size(); s++) w.SetPointer(starts + 4 * static_cast<uint32_t>(s), idx + p.starts[s]);
  return at;
}

// Writes all four 16-byte slots even if some are unused, so a slot keeps its position; one with no
// data gets an absent pointer.
uint32_t WriteMultiArrays(ChunkWriter& w, const VertexListDesc& v) {
  zvFileMultiArray f[4];
  for (int k = 0; k < 4; k++) f[k] = {v.multi[k].kind, v.multi[k].a, v.multi[k].b, 0};
  uint32_t at = w.Put(f, sizeof f);
  for (int k = 0; k < 4; k++)
    w.SetPointer(at + 16 * k + offsetof(zvFileMultiArray, data),
                 PutArray(w, v.multi[k].data.data(), v.multi[k].data.size()));
  return at;
}

uint32_t PutU16s(ChunkWriter& w, const std::vector<uint16_t>& v) { return PutArray(w, v.data(), 2 * v.size()); }

// Chooses the record layout from the entry flags and returns its offset, or kNone when they name
// no shape. The in-buffer bit is masked only for this choice; WriteObjectChunk stores the entry
// flags with the bit intact.
uint32_t WriteMultiPrims(ChunkWriter& w, const PrimListDesc& p) {
  const MultiPrimDesc& m = p.multi;
  switch (zvMultiShapeOf(p.entryFlags & ~kZvPrimListInBuffer)) {  // the run-time bit as a file may carry it
    case kZvMultiShapeStrips: {
      zvFileMultiStrips f = {m.word0, m.a, static_cast<int32_t>(m.lengths.size()), 0, 0};
      // The third field counts lengths, not indices; the two zeros are the pointer words set
      // below.
      uint32_t at = w.PutRecord(f);
      w.SetPointer(at + offsetof(zvFileMultiStrips, lengths), PutU16s(w, m.lengths));
      w.SetPointer(at + offsetof(zvFileMultiStrips, indices), PutU16s(w, m.indices));
      return at;
    }
    case kZvMultiShapePrims: {
      zvFileMultiPrims f = {m.word0, m.a, m.b, 0};
      uint32_t at = w.PutRecord(f);
      w.SetPointer(at + offsetof(zvFileMultiPrims, indices), PutU16s(w, m.indices));
      return at;
    }
    case kZvMultiShapeMixed: {
      // The order matters: c and its pointer come after the first index pointer, so the zeros
      // stand fourth and sixth.
      zvFileMultiMixed f = {m.word0, m.a, m.b, 0, m.c, 0};
      uint32_t at = w.PutRecord(f);
      w.SetPointer(at + offsetof(zvFileMultiMixed, indices), PutU16s(w, m.indices));
      w.SetPointer(at + offsetof(zvFileMultiMixed, indicesC), PutU16s(w, m.indicesC));
      return at;
    }
    case kZvMultiShapeNone:
      break;
  }
  return kNone;
}

}  // namespace

// Writes the header, then materials, vertex lists, primitive lists, nodes and mesh sets, and
// returns the header's offset. Meshes refer to these by index, so the table order is the
// description's order.
uint32_t WriteObjectChunk(ChunkWriter& w, const ObjectDesc& o) {
  uint32_t chunk = w.BeginChunk("ZQOB");
  zvFileObject h{};
  memcpy(h.center, o.center, sizeof h.center);
  h.radius = o.radius;
  h.materialCount = static_cast<int32_t>(o.materials.size());
  h.vertexListCount = static_cast<int32_t>(o.vertexLists.size());
  h.primListCount = static_cast<int32_t>(o.primLists.size());
  h.nodeCount = static_cast<int32_t>(o.nodes.size());
  h.word44 = o.word44;
  h.paletteSize = o.paletteSize;
  h.meshSetCount = static_cast<int32_t>(o.meshSets.size());
  h.word64 = o.word64;
  h.flags = o.flags;
  h.version = o.version;
  memcpy(h.word76, o.word76, sizeof h.word76);
  uint32_t at = w.PutRecord(h);
  w.SetPayload(chunk, at);

  // Lives for this one call, as the offsets mean nothing in another object's chunk.
  Shared shared;
  shared.colors.assign(o.colors.size(), kNone);
  shared.blends.assign(o.blends.size(), kNone);
  if (!o.materials.empty()) {
    uint32_t table = w.Alloc(8 * o.materials.size());
    w.SetPointer(at + offsetof(zvFileObject, materials), table);
    for (size_t i = 0; i < o.materials.size(); i++) {
      uint32_t e = table + 8 * static_cast<uint32_t>(i);
      w.SetU32(e, o.materials[i].kind);
      // A material of kind 0 still takes its 8-byte entry, flags then an absent pointer, so the
      // ones after it keep their indices.
      w.SetPointer(e + 4, WriteMaterial(w, o, o.materials[i], shared));
    }
  }
  if (!o.vertexLists.empty()) {
    uint32_t table = w.Alloc(8 * o.vertexLists.size());
    w.SetPointer(at + offsetof(zvFileObject, vertexLists), table);
    for (size_t i = 0; i < o.vertexLists.size(); i++) {
      uint32_t e = table + 8 * static_cast<uint32_t>(i);
      w.SetU32(e, o.vertexLists[i].entryFlags);
      const VertexListDesc& v = o.vertexLists[i];
      // Bit 0 is tested first and selects the ordinary vertex list; without it the flags may
      // select the four-slot form, and anything else leaves the entry's pointer absent.
      w.SetPointer(e + 4, (v.entryFlags & 1)                 ? WriteVertexList(w, v)
                          : zvIsMultiArrayList(v.entryFlags) ? WriteMultiArrays(w, v)
                                                             : kNone);
    }
  }
  if (!o.primLists.empty()) {
    uint32_t table = w.Alloc(8 * o.primLists.size());
    w.SetPointer(at + offsetof(zvFileObject, primLists), table);
    for (size_t i = 0; i < o.primLists.size(); i++) {
      uint32_t e = table + 8 * static_cast<uint32_t>(i);
      w.SetU32(e, o.primLists[i].entryFlags);
      const PrimListDesc& p = o.primLists[i];
      w.SetPointer(e + 4, (p.entryFlags & 1) ? WritePrimList(w, p) : WriteMultiPrims(w, p));
    }
  }
  // Nodes are copied in one block, since zvNode links to parent, child and sibling by index and
  // needs no pointers set.
  w.SetPointer(at + offsetof(zvFileObject, nodes), PutArray(w, o.nodes.data(), sizeof(zvNode) * o.nodes.size()));
  if (!o.meshSets.empty()) {
    uint32_t table = w.Alloc(20 * o.meshSets.size());
    w.SetPointer(at + offsetof(zvFileObject, meshSets), table);
    for (size_t i = 0; i < o.meshSets.size(); i++) {
      const MeshSetDesc& s = o.meshSets[i];
      // Meshes and order have separate counts because nothing here forces them to be equally long.
      zvFileMeshSet f = {s.flags, static_cast<int32_t>(s.meshes.size()), 0, static_cast<int32_t>(s.order.size()), 0};
      uint32_t e = table + 20 * static_cast<uint32_t>(i);
      w.Set(e, &f, sizeof f);
      w.SetPointer(e + offsetof(zvFileMeshSet, meshes), PutArray(w, s.meshes.data(), sizeof(zvMesh) * s.meshes.size()));
      w.SetPointer(e + offsetof(zvFileMeshSet, order), PutArray(w, s.order.data(), 4 * s.order.size()));
    }
  }
  return at;
}

// Entries go out in the order given. The order field is only stored, so a caller that sets it to 1
// has to sort the entries by name beforehand.
uint32_t WriteNodeNameChunk(ChunkWriter& w, const NodeNameListDesc& names) {
  uint32_t chunk = w.BeginChunk("ZQNN");
  zvFileNodeNameList h = {names.order, static_cast<int32_t>(names.entries.size()), 0};
  uint32_t at = w.PutRecord(h);
  w.SetPayload(chunk, at);
  if (!names.entries.empty()) {
    uint32_t table = w.Alloc(8 * names.entries.size());
    w.SetPointer(at + offsetof(zvFileNodeNameList, entries), table);
    for (size_t i = 0; i < names.entries.size(); i++) {
      uint32_t e = table + 8 * static_cast<uint32_t>(i);
      w.SetU32(e, static_cast<uint32_t>(names.entries[i].first));
      w.SetPointer(e + 4, w.PutString(names.entries[i].second.c_str()));
    }
  }
  return at;
}

uint32_t WriteTextureListChunk(ChunkWriter& w, const std::vector<TextureDesc>& textures) {
  uint32_t chunk = w.BeginChunk("ZQTL");
  ModelTextureListDescFile h = {static_cast<int32_t>(textures.size()), 0};
  uint32_t at = w.PutRecord(h);
  w.SetPayload(chunk, at);
  if (!textures.empty()) {
    uint32_t table = w.Alloc(20 * textures.size());
    w.SetPointer(at + offsetof(ModelTextureListDescFile, entries), table);
    for (size_t i = 0; i < textures.size(); i++) {
      const TextureDesc& t = textures[i];
      // The first zero is the file name's pointer, set below once the string has been put.
      ModelTextureDescFile f = {0, t.flags, 0, 0, t.minCode, t.magCode, t.paramA, t.paramB};
      uint32_t e = table + 20 * static_cast<uint32_t>(i);
      w.Set(e, &f, sizeof f);
      // An empty name is written as an absent pointer, not as an empty string.
      w.SetPointer(e + offsetof(ModelTextureDescFile, file), t.file.empty() ? kNone : w.PutString(t.file.c_str()));
    }
  }
  return at;
}

// A null textures pointer leaves the texture list chunk out, while an empty vector still writes
// one with a count of 0.
std::vector<uint8_t> ModelFileBytes(const ObjectDesc& object, const std::vector<TextureDesc>* textures) {
  ChunkWriter w;
  WriteObjectChunk(w, object);
  if (textures) WriteTextureListChunk(w, *textures);
  return w.Finish();
}

std::vector<uint8_t> NodeNameFileBytes(const NodeNameListDesc& names) {
  ChunkWriter w;
  WriteNodeNameChunk(w, names);
  return w.Finish();
}

// Starts from a cleared node, so anything not set here, such as the bound radius, is zero until
// the caller fills it in. The links are node indices; PropObject passes 0xFFFF for none.
zvNode NodeDesc(uint16_t parent, uint16_t firstChild, uint16_t nextSibling, float tx, float ty, float tz,
                int16_t paletteIndex, uint32_t flags) {
  zvNode n;
  memset(&n, 0, sizeof n);
  n.flags = flags;
  n.paletteIndex = paletteIndex;
  n.parent = parent;
  n.firstChild = firstChild;
  n.nextSibling = nextSibling;
  n.translation[0] = tx;
  n.translation[1] = ty;
  n.translation[2] = tz;
  // Scale has to be one, as the zero left by memset would collapse the node's geometry.
  n.scale[0] = n.scale[1] = n.scale[2] = 1;
  // Steps of five hit elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix, which makes the
  // offset an identity.
  for (int i = 0; i < 4; i++) n.offset.m[i * 5] = 1;
  return n;
}

// Ambient is half the diffuse colour with the same alpha: (0.55, 0.35, 0.18, 1) gives an ambient
// of (0.275, 0.175, 0.09, 1). Specular and shininess are fixed for every colour made here.
zvColorBlock ColorDesc(float r, float g, float b, float a) {
  zvColorBlock c;
  memset(&c, 0, sizeof c);
  const float amb[4] = {r * 0.5f, g * 0.5f, b * 0.5f, a};
  const float dif[4] = {r, g, b, a};
  memcpy(c.ambient, amb, sizeof amb);
  memcpy(c.diffuse, dif, sizeof dif);
  c.specular[0] = c.specular[1] = c.specular[2] = 0.2f;
  c.specularAlpha = 1;
  c.emission[3] = 1;
  c.shininess = 16;
  return c;
}

// Ordinary alpha blending: a source alpha of 0.25 mixes a quarter of the source with three
// quarters of what is there, while the stored alpha is the source's own. The fields hold GL enum
// values as plain numbers.
zvBlendState BlendDesc() {
  zvBlendState b;
  memset(&b, 0, sizeof b);
  b.flags = 0x10;           // depth test
  b.srcFactor = 0x0302;     // GL_SRC_ALPHA
  b.dstFactor = 0x0303;     // GL_ONE_MINUS_SRC_ALPHA
  b.srcAlphaFactor = 1;     // GL_ONE
  b.dstAlphaFactor = 0;     // GL_ZERO
  b.equation = 0x8006;      // GL_FUNC_ADD
  b.logicOp = 0x1503;       // GL_COPY
  b.alphaFunc = 0x0204;     // GL_GREATER
  b.depthFunc = 0x0203;     // GL_LEQUAL
  // With GL_GREATER this reference value rejects only an alpha of exactly zero where the alpha
  // test is on.
  b.alphaRef = 0;
  return b;
}

// The arguments are table indices, not offsets, so they stay valid wherever the writer places the
// records. PropObject gives the node's index for matrix too.
zvMesh MeshDesc(int32_t node, int32_t matrix, int32_t material, int32_t vertexList, int32_t primList) {
  zvMesh m;
  memset(&m, 0, sizeof m);
  m.node = node;
  m.matrix = matrix;
  m.material = material;
  m.vertexList = vertexList;
  m.primList = primList;
  return m;
}

// Descriptions of objects, node-name lists and texture lists, and their
// writers into a ChunkWriter. Records without pointers use the library's own
// structures; the rest are described with plain vectors and indices, and the
// writer lays them out with pointer words and relocation entries.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "renderlib/scene/zv_object.h"
#include "tools/lib/chunk_writer.h"

struct TexEntry1Desc {
  zvFileTexEntry1 entry{};  // pointer words are filled by the writer
  std::optional<zvTexCombine> combine;
  std::optional<std::array<float, 4>> border;
  std::optional<zvTexFilter> filter;
  std::optional<zvTexLod> lod;
};

struct TexEntry2Desc {
  zvFileTexEntry2 entry{};
  std::optional<std::array<float, 4>> border;
  std::optional<zvTexFilter> filter;
  std::optional<zvTexLod> lod;
};

struct MaterialDesc {
  uint32_t kind = 1;  // entry flags: 1 kind 1, 2 kind 2, 6 kind 2 with profile, 0 absent
  uint32_t renderFlags = 0;
  uint32_t value = 0;
  uint32_t roleSet = 0;      // kind 2
  uint32_t userProfile = 0;  // kind 2 with entry bit 2
  int color = -1;            // index into ObjectDesc::colors; blocks named twice are written once
  int backColor = -1;        // kind 1, -1 none
  int blend = -1;            // index into ObjectDesc::blends
  std::vector<TexEntry1Desc> tex1;
  std::vector<TexEntry2Desc> tex2;
};

struct AttribDesc {
  uint32_t kind;
  int32_t components;
  uint32_t type;
  int32_t stride;   // bytes per vertex
  uint32_t offset;  // into the list's data
};

// One array slot of a client-layout vertex list; data (a x b bytes) is
// written when not empty, else the slot's pointer is absent.
struct MultiArrayDesc {
  uint32_t kind = 0, a = 0, b = 0;
  std::vector<uint8_t> data;
};

struct VertexListDesc {
  uint32_t entryFlags = 1;  // 0 writes an absent entry; bits in 0xFF0000 without bit 0: the slots below
  uint32_t flags = 0;       // attribute kinds present, bits 28 and 30
  int32_t vertexCount = 0;
  std::vector<AttribDesc> attribs;
  std::vector<uint8_t> data;
  std::vector<uint16_t> palette;
  std::array<MultiArrayDesc, 4> multi;

  // Appends one attribute's array to data, 4-byte aligned, with its entry.
  void Add(uint32_t kind, int32_t comps, uint32_t type, int32_t stride, const std::vector<uint8_t>& bytes) {
    while (data.size() % 4) data.push_back(0);
    attribs.push_back({kind, comps, type, stride, static_cast<uint32_t>(data.size())});
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
};

// The record of a client-layout primitive list, by the entry's kind: strips
// write {word0, a, lengths.size(), lengths, indices}, triangles and quads
// {word0, a, b, indices}, the mixed kind {word0, a, b, indices, c, indicesC}.
// Empty arrays are written as absent pointers.
struct MultiPrimDesc {
  uint32_t word0 = 0, a = 0, b = 0, c = 0;
  std::vector<uint16_t> lengths, indices, indicesC;
};

struct PrimListDesc {
  uint32_t entryFlags = 1;       // or one of the kZvMulti* kinds: the record in multi
  uint32_t mode = 0x0005;      // GL_TRIANGLE_STRIP
  uint32_t indexType = 0x1403; // GL_UNSIGNED_SHORT
  std::vector<int32_t> counts;
  std::vector<uint32_t> starts;  // byte offsets into indices
  std::vector<uint8_t> indices;
  MultiPrimDesc multi;
};

struct MeshSetDesc {
  uint32_t flags = 1;
  std::vector<zvMesh> meshes;
  std::vector<int32_t> order;
};

struct ObjectDesc {
  float center[3] = {0, 0, 0};
  float radius = 0;
  uint32_t flags = 0;
  int32_t version = 3;
  int32_t paletteSize = 0;
  uint32_t word44 = 0, word64 = 0;
  uint32_t word76[3] = {0, 0, 0};
  std::vector<zvColorBlock> colors;
  std::vector<zvBlendState> blends;
  std::vector<MaterialDesc> materials;
  std::vector<VertexListDesc> vertexLists;
  std::vector<PrimListDesc> primLists;
  std::vector<zvNode> nodes;
  std::vector<MeshSetDesc> meshSets;
};

struct NodeNameListDesc {
  uint32_t order = 0;  // 0 by node index, 1 by name
  std::vector<std::pair<int32_t, std::string>> entries;
};

struct TextureDesc {
  uint8_t flags = 0;
  std::string file;  // relative to the model file's directory; empty with flag 1
  uint16_t minCode = 1;
  uint16_t magCode = 1;
  uint32_t paramA = 0, paramB = 0;
};

// Each writes one chunk and returns its payload offset in the data area.
uint32_t WriteObjectChunk(ChunkWriter& w, const ObjectDesc& object);
uint32_t WriteNodeNameChunk(ChunkWriter& w, const NodeNameListDesc& names);
uint32_t WriteTextureListChunk(ChunkWriter& w, const std::vector<TextureDesc>& textures);

// Whole files: a model file (the object and, when given, its texture list)
// and a node-name file.
std::vector<uint8_t> ModelFileBytes(const ObjectDesc& object, const std::vector<TextureDesc>* textures = nullptr);
std::vector<uint8_t> NodeNameFileBytes(const NodeNameListDesc& names);

// Helpers for descriptions.
zvNode NodeDesc(uint16_t parent, uint16_t firstChild, uint16_t nextSibling, float tx, float ty, float tz,
                int16_t paletteIndex = -1, uint32_t flags = 0);
zvColorBlock ColorDesc(float r, float g, float b, float a);
zvBlendState BlendDesc();
zvMesh MeshDesc(int32_t node, int32_t matrix, int32_t material, int32_t vertexList, int32_t primList);
template <class T>
void AppendBytes(std::vector<uint8_t>& out, const T* values, size_t count) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(values);
  out.insert(out.end(), p, p + sizeof(T) * count);
}

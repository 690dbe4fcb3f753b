// The library's object: header, materials, vertex and primitive lists, nodes
// and mesh sets.
//
// Two sets of structures live here. The zvFile* structures are the byte
// layouts of the chunk files: little-endian, 4-byte aligned, every pointer a
// 32-bit word holding an offset from the start of the data area (named by the
// file's relocation table; 0 and not named = absent). The zv* structures are
// the native records the library works on: the same fields in the same order,
// with real pointers. Records without pointers (nodes, meshes, colour blocks,
// blend states, texture sub-blocks) are the same in both.
//
// zvReadObject and zvReadNodeNameList check a file's records against its data
// area and build native records in one block; nothing after them checks
// again.
#pragma once
#include <cstddef>
#include <cstdint>

#include "renderlib/scene/zv_types.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "file layouts are little-endian");

// ---------------------------------------------------------------------------
// Flag values.

enum : uint32_t {
  kZvObjSeparateArrays = 0x40,     // vertex data stored attribute by attribute
  kZvObjSetUp = 0x80,              // run-time: set up already
  kZvObjClientLayout = 0x10000,    // set up by the client-layout copier
  kZvObjBuffersMade = 0x1000000,   // run-time: GL buffers created

  kZvListPresent = 0x1,            // list-entry bit 0: a standard list
  kZvVertexListInBuffer = 0x10,    // run-time, vertex-list entry
  kZvPrimListInBuffer = 0x2,       // run-time, primitive-list entry
  kZvListExtraKinds = 0xFF0000,    // client-layout extra list kinds

  kZvAttrPosition = 0x1,
  kZvAttrWeights = 0x2,
  kZvAttrMatrixIndices = 0x4,
  kZvAttrNormal = 0x8,
  kZvAttrColor = 0x10,
  kZvAttrSecondaryColor = 0x20,
  kZvAttrTangent = 0x40,
  kZvAttrBinormal = 0x80,
  kZvAttrTexCoord0 = 0x100,        // .. 0x800 for sets 0 to 3

  kZvListConstFrame = 0x40000000,  // vertex-list flag bit 30
  kZvListFlipTangent = 0x10000000, // bit 28 (with bit 30)

  kZvNodeAim = 0x4000,
  kZvNodeTwoBone = 0x8000,
};

const uint16_t kZvNoNode = 0xFFFF;

// ---------------------------------------------------------------------------
// Records without pointers: one layout in files and in memory.

struct zvNode {
  uint32_t flags;
  int16_t paletteIndex;   // -1 none
  uint16_t parent;        // 0xFFFF none
  uint16_t firstChild;
  uint16_t nextSibling;
  float translation[3];
  zvAngle rotation[3];
  float scale[3];
  zvMatrix offset;        // skin matrix = world matrix x offset
  float boundCenter[3];
  float boundRadius;
  uint32_t word128;
  float boundHalf[3];     // aim and two-bone nodes: [0] is the bone length
};

struct zvMesh {
  uint32_t word0[4];
  int32_t node;
  int32_t matrix;
  int32_t material;
  int32_t vertexList;
  int32_t primList;
  uint32_t word36[3];
};

struct zvColorBlock {
  uint32_t flags;
  float ambient[4];
  float diffuse[4];
  float specular[3];
  float specularAlpha;
  float emission[4];
  float shininess;
  union {
    uint32_t colorMaterialMode;  // flag bit 0
    float specularLevel;         // flag bit 1
  };
};

struct zvBlendState {
  uint32_t flags;
  uint16_t srcFactor, dstFactor, srcAlphaFactor, dstAlphaFactor;
  float color[4];
  uint16_t equation, logicOp, alphaFunc, depthFunc;
  float alphaRef;
};

struct zvTexCombine {
  uint16_t values[14];
};

struct zvTexFilter {
  uint16_t magFilter, minFilter;
  float maxAnisotropy;
};

struct zvTexLod {
  uint32_t baseLevel, maxLevel;
  float minLod, maxLod, lodBias;
};

static_assert(sizeof(zvNode) == 144, "zvNode");
static_assert(offsetof(zvNode, translation) == 12, "zvNode translation");
static_assert(offsetof(zvNode, offset) == 48, "zvNode offset matrix");
static_assert(offsetof(zvNode, boundHalf) == 132, "zvNode bone length");
static_assert(sizeof(zvMesh) == 48 && offsetof(zvMesh, node) == 16, "zvMesh");
static_assert(sizeof(zvColorBlock) == 76 && offsetof(zvColorBlock, shininess) == 68, "zvColorBlock");
static_assert(sizeof(zvBlendState) == 40 && offsetof(zvBlendState, equation) == 28, "zvBlendState");
static_assert(sizeof(zvTexCombine) == 28, "zvTexCombine");
static_assert(sizeof(zvTexFilter) == 8, "zvTexFilter");
static_assert(sizeof(zvTexLod) == 20, "zvTexLod");

// ---------------------------------------------------------------------------
// File layouts (uint32_t pointer words).

struct zvFileObject {
  float center[3];
  float radius;
  int32_t materialCount;
  uint32_t materials;
  int32_t vertexListCount;
  uint32_t vertexLists;
  int32_t primListCount;
  uint32_t primLists;
  int32_t nodeCount;
  uint32_t word44;
  uint32_t nodes;
  int32_t paletteSize;
  int32_t meshSetCount;
  uint32_t meshSets;
  uint32_t word64;
  uint32_t flags;
  int32_t version;
  uint32_t word76[3];
};

struct zvFileListEntry {
  uint32_t flags;
  uint32_t list;
};

struct zvFileVertexList {
  uint32_t flags;
  int32_t vertexCount;
  int32_t attribCount;
  uint32_t attribs;
  uint32_t dataSize;
  uint32_t data;
  int32_t paletteCount;
  uint32_t palette;
  uint32_t buffer;
};

struct zvFileVertexAttrib {
  uint32_t kind;
  int32_t components;
  uint32_t type;
  int32_t stride;  // bytes per vertex
  uint32_t data;
};

struct zvFilePrimList {
  uint32_t mode;
  uint32_t counts;
  uint32_t indexType;
  uint32_t starts;
  int32_t stripCount;
  uint32_t indexSize;
  uint32_t indices;
  uint32_t buffer;
};

struct zvFileMeshSet {
  uint32_t flags;
  int32_t meshCount;
  uint32_t meshes;
  int32_t orderCount;
  uint32_t order;
};

struct zvFileMaterial {
  uint32_t kind;
  uint32_t record;
};

struct zvFileMaterialKind1 {
  uint32_t renderFlags;
  uint32_t value;
  uint32_t color;
  uint32_t backColor;
  uint32_t blend;
  int32_t texCount;
  uint32_t textures;
};

// 28 bytes in the file unless the material entry has bit 2; then 32.
struct zvFileMaterialKind2 {
  uint32_t renderFlags;
  uint32_t value;
  uint32_t color;
  uint32_t blend;
  uint32_t roleSet;
  int32_t texCount;
  uint32_t textures;
  uint32_t userProfile;
};

struct zvFileTexEntry1 {
  uint32_t coordFlags;
  uint32_t texture;
  uint32_t envMode;
  uint32_t combine;
  float envColor[4];
  float offsetU, offsetV, scaleU, scaleV;
  uint32_t wrapS, wrapT;
  uint32_t border;
  uint32_t filter;
  uint32_t lod;
  uint32_t glName;
  uint32_t word72[2];
};

struct zvFileTexEntry2 {
  uint32_t role;
  uint32_t texture;
  uint32_t coordSource;
  float envFactor;
  float offsetU, offsetV, scaleU, scaleV;
  uint32_t wrapS, wrapT;
  uint32_t border;
  uint32_t filter;
  uint32_t lod;
  uint32_t glName;
  uint32_t word56[2];
};

struct zvFileNodeNameList {
  uint32_t order;
  int32_t count;
  uint32_t entries;
};

struct zvFileNodeName {
  int32_t node;
  uint32_t name;
};

static_assert(sizeof(zvFileObject) == 88, "object header");
static_assert(offsetof(zvFileObject, nodes) == 48 && offsetof(zvFileObject, flags) == 68, "object header");
static_assert(sizeof(zvFileListEntry) == 8, "list entry");
static_assert(sizeof(zvFileVertexList) == 36, "vertex list");
static_assert(sizeof(zvFileVertexAttrib) == 20, "vertex attribute");
static_assert(sizeof(zvFilePrimList) == 32, "primitive list");
static_assert(sizeof(zvFileMeshSet) == 20, "mesh set");
static_assert(sizeof(zvFileMaterial) == 8, "material entry");
static_assert(sizeof(zvFileMaterialKind1) == 28, "kind-1 material");
static_assert(sizeof(zvFileMaterialKind2) == 32, "kind-2 material with profile");
static_assert(sizeof(zvFileTexEntry1) == 80 && offsetof(zvFileTexEntry1, border) == 56, "texture entry 1");
static_assert(sizeof(zvFileTexEntry2) == 64 && offsetof(zvFileTexEntry2, border) == 40, "texture entry 2");
static_assert(sizeof(zvFileNodeNameList) == 12 && sizeof(zvFileNodeName) == 8, "node names");

// ---------------------------------------------------------------------------
// Native records.

struct zvVertexAttrib {
  uint32_t kind;
  int32_t components;
  uint32_t type;
  int32_t stride;
  void* data;  // into the vertex data; after set-up into a buffer: the byte offset
};

struct zvVertexList {
  uint32_t flags;
  int32_t vertexCount;
  int32_t attribCount;
  zvVertexAttrib* attribs;
  uint32_t dataSize;
  void* data;
  int32_t paletteCount;
  uint16_t* palette;
  uint32_t buffer;  // GL array buffer, run-time
};

struct zvPrimList {
  uint32_t mode;
  int32_t* counts;
  uint32_t indexType;
  const void** starts;  // into the index data; after set-up: byte offsets
  int32_t stripCount;
  uint32_t indexSize;
  void* indices;
  uint32_t buffer;      // GL element buffer, run-time
};

struct zvVertexListEntry {
  uint32_t flags;
  zvVertexList* list;
};

struct zvPrimListEntry {
  uint32_t flags;
  zvPrimList* list;
};

struct zvMeshSet {
  uint32_t flags;
  int32_t meshCount;
  zvMesh* meshes;
  int32_t orderCount;
  int32_t* order;
};

struct zvTexEntry1 {
  uint32_t coordFlags;
  uint32_t texture;
  uint32_t envMode;
  zvTexCombine* combine;
  float envColor[4];
  float offsetU, offsetV, scaleU, scaleV;
  uint32_t wrapS, wrapT;
  float* border;  // 4 floats
  zvTexFilter* filter;
  zvTexLod* lod;
  uint32_t* glName;  // run-time: a GL name that replaces the index
  uint32_t word72[2];
};

struct zvTexEntry2 {
  uint32_t role;
  uint32_t texture;
  uint32_t coordSource;
  float envFactor;
  float offsetU, offsetV, scaleU, scaleV;
  uint32_t wrapS, wrapT;
  float* border;
  zvTexFilter* filter;
  zvTexLod* lod;
  uint32_t* glName;
  uint32_t word56[2];
};

struct zvMaterialKind1 {
  uint32_t renderFlags;
  uint32_t value;
  zvColorBlock* color;
  zvColorBlock* backColor;  // null = none
  zvBlendState* blend;
  int32_t texCount;
  zvTexEntry1* textures;
};

struct zvMaterialKind2 {
  uint32_t renderFlags;
  uint32_t value;
  zvColorBlock* color;
  zvBlendState* blend;
  uint32_t roleSet;
  int32_t texCount;
  zvTexEntry2* textures;
  uint32_t userProfile;  // 0 unless the entry has bit 2
};

struct zvMaterial {
  uint32_t kind;  // entry flags as stored (set-up copies write 1, 2 or 6)
  union {
    void* record;
    zvMaterialKind1* kind1;
    zvMaterialKind2* kind2;
  };
};

struct zvObject {
  float center[3];
  float radius;
  int32_t materialCount;
  zvMaterial* materials;
  int32_t vertexListCount;
  zvVertexListEntry* vertexLists;
  int32_t primListCount;
  zvPrimListEntry* primLists;
  int32_t nodeCount;
  uint32_t word44;
  zvNode* nodes;
  int32_t paletteSize;
  int32_t meshSetCount;
  zvMeshSet* meshSets;
  uint32_t word64;
  uint32_t flags;
  int32_t version;
  uint32_t word76[3];
};

struct zvNodeNameEntry {
  int32_t node;
  const char* name;
};

struct zvNodeNameList {
  uint32_t order;  // 0 sorted by node index, 1 by name
  int32_t count;
  zvNodeNameEntry* entries;
};

// 2 for a kind-2 record (bit 1), 1 for kind 1 (bit 0 alone), 0 absent.
inline int zvMaterialKindOf(uint32_t entryFlags) {
  return (entryFlags & 2) ? 2 : (entryFlags & 1) ? 1 : 0;
}
inline bool zvVertexListSkinned(const zvVertexList* list) { return (list->flags & 6) != 0; }

// Bytes of one component of a GL vertex type; 0 for a type the library does
// not know.
int zvGLTypeSize(uint32_t type);

// ---------------------------------------------------------------------------
// Reading records from a chunk file's data area.

// A checked chunk file: its data area and a bit per 32-bit word that the
// relocation table names. Built by the container (render/chunk_file.h).
struct zvFileData {
  const uint8_t* base;
  uint32_t size;
  const uint32_t* relocated;  // (size + 3) / 4 bits
  const char* name;           // for log lines
};

// One read of a payload: run once with out == null to check the records and
// measure the native block, then with a block of that size to build it. The
// record readers of the motion and collision formats use the same helpers.
struct zvReader {
  const zvFileData* file;
  uint8_t* out;          // native block, null while measuring
  size_t used;           // native bytes taken so far
  uint8_t* dataCopy;     // where the data area is copied (null while measuring)
  bool failed;
  char reason[160];
};

// Records the first failure; later calls keep the first reason. Returns false.
bool zvReaderFail(zvReader* r, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Checks that count elements of elemSize bytes fit at offset (aligned to
// align) inside the data area.
bool zvReaderSpan(zvReader* r, uint32_t offset, int64_t count, uint32_t elemSize, uint32_t align,
                  const char* what);
// Reads the u32 at offset (4 bytes must fit).
uint32_t zvReaderU32(zvReader* r, uint32_t offset);
// Copies size bytes at offset into out (checked; zeros on failure).
bool zvReaderCopy(zvReader* r, void* out, uint32_t offset, uint32_t size, const char* what);
// The pointer word at offset: true with *target set when it is relocated,
// false and no failure when it is 0 and not relocated (absent), false with a
// failure when it holds a value the relocation table does not name.
bool zvReaderPointer(zvReader* r, uint32_t offset, uint32_t* target, const char* what);
// A string pointer: the target must end with a NUL inside the data area.
const char* zvReaderString(zvReader* r, uint32_t offset, const char* what, bool* present);
// Native memory: size bytes, 8-aligned; null while measuring.
void* zvReaderTake(zvReader* r, size_t size);
// Address of data-area offset in the copied data area; null while measuring.
void* zvReaderLeaf(zvReader* r, uint32_t offset);

// Runs build twice (measure, then into one malloc'd block followed by a copy
// of the data area) and returns the block, or null after logging
// "<who>: <file>: <reason>". The block is freed with free().
void* zvReadPayload(const zvFileData* file, uint32_t payload, const char* who,
                    void* (*build)(zvReader* r, uint32_t payload));

// The object payload at payload offset; null (logged) when any record fails
// its checks. Run-time words (buffer names, texture-name pointers, the
// in-buffer entry bits 0x10 and 0x2) read as 0. Free with free().
zvObject* zvReadObject(const zvFileData* file, uint32_t payload, const char* who);
// True when every texture index of obj's materials is below textureCount,
// the entries of the texture list the model draws with; otherwise logs
// "<who>: ..." once and returns false (the model must not draw with it).
bool zvCheckObjectTextureIndices(const zvObject* obj, uint32_t textureCount, const char* who);
// A node-name list payload; null (logged) when it fails. Free with free().
zvNodeNameList* zvReadNodeNameList(const zvFileData* file, uint32_t payload, const char* who);

// Shared pieces of the CPU mesh paths: reading a list's data and indices
// where they live (client memory, or a GL buffer mapped for the call).
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_object.h"

// The indices of a primitive list; maps its element buffer (entry bit 1)
// for the lifetime of the object.
class zvIndexSource {
 public:
  explicit zvIndexSource(const zvPrimListEntry* entry);
  ~zvIndexSource();
  uint32_t Get(int32_t strip, int32_t k) const;
  bool ok() const { return ok_; }  // false: the buffer could not be mapped

 private:
  const zvPrimList* list_;
  const uint8_t* base_;  // mapped buffer, or null: starts are pointers
  bool mapped_, ok_;
  int size_;
};

// The data of a vertex list; with entry bit 4 its buffer is mapped and
// GL_ARRAY_BUFFER left at 0, so array pointers can be addresses.
class zvVertexSource {
 public:
  explicit zvVertexSource(const zvVertexListEntry* entry);
  ~zvVertexSource();
  // Address of attribute a's data, or null.
  const uint8_t* Data(const zvVertexAttrib* a) const;
  // The attribute of a kind, or null.
  const zvVertexAttrib* Find(uint32_t kind) const;
  const zvVertexList* list() const { return list_; }
  bool ok() const { return ok_; }  // false: the buffer could not be mapped

 private:
  const zvVertexList* list_;
  const uint8_t* base_;
  bool mapped_, ok_;
};

// One decoded vertex of a list: position, vectors (defaults where absent),
// bone slots and weights.
struct zvDecodedVertex {
  float p[3], n[3], t[3], b[3];
  int32_t bones;
  uint8_t slot[4];
  float weight[4];
};

struct zvVertexDecoder {
  const zvVertexAttrib *pos, *normal, *tangent, *binormal, *weights, *indices;
  const uint8_t *pPos, *pNormal, *pTangent, *pBinormal, *pWeights, *pIndices;
  bool flat, flip;
  explicit zvVertexDecoder(const zvVertexSource& src);
  void Decode(uint32_t v, zvDecodedVertex* out) const;
};

// Software skinning against the strongest plain glm loop over the same data
// in the same run: the demo chain and a generated 5000-vertex mesh (float
// positions and normals) with 1 to 4 influences. The reference keeps its
// mesh in 16-byte vectors (positions with w = 1, normals with w = 0,
// written the same way), its matrices as four-lane columns, and has the
// influence count fixed at compile time (one loop per count, picked once
// per blend). It must give our results (checked before the runs). Each
// reports vertices per second; the ratios (ours / reference, time per
// blend) are printed after the table.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#define GLM_FORCE_SILENT_WARNINGS
#define GLM_FORCE_INTRINSICS
#define GLM_FORCE_DEFAULT_ALIGNED_GENTYPES
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "bench/bench_ratio.h"
#include "render/chunk_file.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_skin.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

// Blends the same vertices through zvCalcBlendedVertices and through a glm loop, and compares both
// results and times. Mesh generates an object, and a Fixture loads it, sets up the skin instance
// and a random matrix palette, and copies the vertex data into glm arrays for the reference.
// MeshFor caches one Fixture per benchmark argument. main calls Difference on all five before
// timing, which also builds them ahead of the measured loops, and deletes them after the ratios
// are printed. The constant is the number of matrices in a palette.
constexpr int kSlots = 8;

ObjectDesc Mesh(int vertices, int influences) {
  // A fixed seed per influence count gives the same mesh on every run.
  std::mt19937 rng(3 + influences);
  std::uniform_real_distribution<float> u(-1, 1);
  std::uniform_int_distribution<int> byte(0, 255), slot(0, kSlots - 1);
  ObjectDesc o;
  o.flags = kZvObjSeparateArrays;
  o.paletteSize = kSlots;
  o.colors.push_back(ColorDesc(1, 1, 1, 1));
  o.blends.push_back(BlendDesc());
  MaterialDesc m;
  m.color = 0;
  m.blend = 0;
  o.materials.push_back(m);
  VertexListDesc v;
  // With one influence there is no weight to store, so the attribute is left out and the matrix
  // counts in full.
  v.flags = kZvAttrPosition | kZvAttrNormal | kZvAttrMatrixIndices | (influences > 1 ? uint32_t(kZvAttrWeights) : 0u);
  v.vertexCount = vertices;
  std::vector<uint8_t> pos, nrm, wgt, mix;
  for (int i = 0; i < vertices; ++i) {
    const float p[3] = {u(rng), u(rng), u(rng)}, n[3] = {u(rng), u(rng), u(rng)};
    AppendBytes(pos, p, 3);
    AppendBytes(nrm, n, 3);
    // Only influences - 1 weights are stored; the last is what remains of 1. The division keeps
    // that remainder positive: with four influences a byte is at most 63, so three add up to at
    // most 189 of 255.
    for (int k = 0; k < influences - 1; ++k) wgt.push_back(uint8_t(byte(rng) / influences));
    for (int k = 0; k < influences; ++k) mix.push_back(uint8_t(slot(rng)));
  }
  // Appends one attribute array and records where it starts. Padding comes before the offset is
  // taken, so each array begins on a multiple of four: after 7 bytes the next starts at 8.
  auto add = [&](uint32_t kind, int32_t comps, uint32_t type, int32_t stride, const std::vector<uint8_t>& b) {
    while (v.data.size() % 4) v.data.push_back(0);
    v.attribs.push_back({kind, comps, type, stride, static_cast<uint32_t>(v.data.size())});
    v.data.insert(v.data.end(), b.begin(), b.end());
  };
  add(kZvAttrPosition, 3, 0x1406, 12, pos);
  add(kZvAttrNormal, 3, 0x1406, 12, nrm);
  if (influences > 1) add(kZvAttrWeights, influences - 1, 0x1401, influences - 1, wgt);
  add(kZvAttrMatrixIndices, influences, 0x1401, influences, mix);
  // Each slot maps to the matrix of the same number.
  for (int s = 0; s < kSlots; ++s) v.palette.push_back(uint16_t(s));
  o.vertexLists.push_back(v);
  o.nodes.push_back(NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0));
  return o;
}

// Owns the loaded object and the memory of its skin instance. It is held by pointer, and a copy
// would free obj twice.
struct Fixture {
  zvObject* obj = nullptr;
  // 64-bit words give the instance 8-byte alignment. inst points into this block, so it must not
  // be resized once set up.
  std::vector<uint64_t> block;
  zvSkinInstance* inst = nullptr;
  zvMatrix palette[kSlots];
  // The same data for the reference.
  std::vector<glm::vec4> pos, nrm, outPos, outNrm;
  std::vector<uint8_t> wgt, mix;
  int n = 0, count = 0;
  std::vector<uint16_t> table;

  explicit Fixture(const ObjectDesc& desc) {
    std::vector<uint8_t> file = ModelFileBytes(desc);
    if (LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "bench") != 0 || !obj) abort();
    // The extra word covers the remainder of the division: 100 bytes give 12 + 1 words, or 104
    // bytes.
    block.resize(zvCalcSkinInstanceSize(obj, 0) / 8 + 1);
    inst = reinterpret_cast<zvSkinInstance*>(block.data());
    zvSetUpSkinInstance(inst, obj, 0);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-1, 1);
    for (zvMatrix& m : palette) {
      zvMatRotXYZ(&m, int(u(rng) * 30000), int(u(rng) * 30000), int(u(rng) * 30000));
      // Scaling x alone, by 0.8 to 1.2, makes normals transform differently from positions, so the
      // comparison also covers the normal matrix.
      zvMatMulScale(&m, &m, 1 + u(rng) * 0.2f, 1, 1);
      m.m[12] = u(rng);
      m.m[13] = u(rng);
      m.m[14] = u(rng);
    }
    // The reference copies the first vertex list only.
    const zvVertexList* l = obj->vertexLists[0].list;
    count = l->vertexCount;
    // Maps the matrix slots that vertices refer to onto entries of palette.
    table.assign(l->palette, l->palette + l->paletteCount);
    for (int a = 0; a < l->attribCount; ++a) {
      const zvVertexAttrib& at = l->attribs[a];
      const uint8_t* d = static_cast<const uint8_t*>(at.data);
      if (at.kind == kZvAttrPosition || at.kind == kZvAttrNormal) {
        std::vector<glm::vec4>& dst = at.kind == kZvAttrPosition ? pos : nrm;
        const float w = at.kind == kZvAttrPosition ? 1.0f : 0.0f;
        dst.resize(count);
        for (int v = 0; v < count; ++v) {
          float f[3];
          // Reads three packed floats per vertex, 12 bytes apart; memcpy makes no demand on the
          // alignment of the source.
          memcpy(f, d + 12u * v, 12);
          dst[v] = glm::vec4(f[0], f[1], f[2], w);
        }
      } else if (at.kind == kZvAttrWeights) {
        wgt.assign(d, d + static_cast<size_t>(at.stride) * count);
      } else if (at.kind == kZvAttrMatrixIndices) {
        n = at.components;
        mix.assign(d, d + static_cast<size_t>(at.stride) * count);
      }
    }
    outPos.resize(count);
    outNrm.resize(count);
  }
  // The instance needs no call of its own, since its memory belongs to block.
  ~Fixture() { free(obj); }

  // The plain loop: per-call matrix columns, then each vertex's weighted
  // sum, N influences.
  template <int N>
  void ReferenceN() {
    // Indexed by the list's slots, so the table may hold at most kSlots entries. Resolving it here
    // lets the vertex loop use its index bytes directly.
    glm::vec4 mc[kSlots][4], nc[kSlots][3];
    for (size_t s = 0; s < table.size(); ++s) {
      const glm::mat4 m = glm::make_mat4(palette[table[s]].m);
      // The inverse transpose keeps normals perpendicular to the surface under uneven scale: x
      // scaled by 1.2 divides a normal's x by 1.2. The results are not normalized.
      const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
      for (int c = 0; c < 4; ++c) mc[s][c] = m[c];
      for (int c = 0; c < 3; ++c) nc[s][c] = glm::vec4(nm[c], 0.0f);
    }
    const uint8_t* wv = wgt.data();
    const uint8_t* iv = mix.data();
    // Weights advance by N - 1 bytes and indices by N: with three influences, vertex 10 starts at
    // weight 20 and index 30.
    for (int v = 0; v < count; ++v, wv += N - 1, iv += N) {
      const glm::vec4 p = pos[v], nn = nrm[v];
      glm::vec4 op(0.0f), on(0.0f);
      float rest = 1.0f;
      for (int k = 0; k < N; ++k) {
        float w = 1.0f;
        if (N > 1) {
          // The last influence takes what the others left: bytes 51 and 102 give 0.2 and 0.4, so
          // the third gets 0.4. The weights thus add up to 1 without being stored in full.
          w = k < N - 1 ? wv[k] * (1.0f / 255) : rest;
          rest -= w;
        }
        const glm::vec4* m = mc[iv[k]];
        const glm::vec4* q = nc[iv[k]];
        // The translation column is added without a factor, because positions have w = 1.
        const glm::vec4 tp = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
        const glm::vec4 tn = q[0] * nn.x + q[1] * nn.y + q[2] * nn.z;
        if (N > 1) {
          op += tp * w;
          on += tn * w;
        } else {
          // A single influence needs neither weight nor sum, and N is a constant, so the compiler
          // can drop the other branch.
          op = tp;
          on = tn;
        }
      }
      outPos[v] = op;
      outNrm[v] = on;
    }
  }

  // n comes from the matrix index attribute; a mesh without one leaves it at 0 and aborts here.
  void Reference() {
    switch (n) {
      case 1: ReferenceN<1>(); break;
      case 2: ReferenceN<2>(); break;
      case 3: ReferenceN<3>(); break;
      case 4: ReferenceN<4>(); break;
      default: abort();
    }
  }

  // Largest difference between the reference's and our blended arrays.
  float Difference() {
    // Both sides must blend with the same palette before their arrays are compared.
    zvCalcBlendedVertices(inst, palette, 0);
    Reference();
    const zvVertexList* l = nullptr;
    // The blended arrays belong to the first entry flagged as a copy, not to the object's own list
    // that the reference read.
    for (int e = 0; e < obj->vertexListCount && !l; ++e)
      if (inst->entries[e].flags & kZvSkinEntryCopy) l = inst->entries[e].list;
    if (!l) abort();
    float worst = 0;
    for (int a = 0; a < l->attribCount; ++a) {
      const zvVertexAttrib& at = l->attribs[a];
      if (at.kind != kZvAttrPosition && at.kind != kZvAttrNormal) continue;
      const std::vector<glm::vec4>& ref = at.kind == kZvAttrPosition ? outPos : outNrm;
      // Our output is three packed floats per vertex and the reference's has four lanes, hence the
      // different indexing and only three components compared.
      const float* ours = static_cast<const float*>(at.data);
      for (int v = 0; v < count; ++v)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(ours[v * 3 + c] - ref[v][c]));
    }
    return worst;
  }
};

std::map<int, Fixture*>& Meshes() {
  static std::map<int, Fixture*> f;
  return f;
}

// f refers to the map's own slot, which starts as null, so assigning it stores the new Fixture for
// later calls. Influence count 0 selects the demo chain.
Fixture* MeshFor(int influences) {
  Fixture*& f = Meshes()[influences];
  if (!f) f = new Fixture(influences == 0 ? DemoChainObject() : Mesh(5000, influences));
  return f;
}

void BM_Skin_zv(benchmark::State& state) {
  Fixture* f = MeshFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zvCalcBlendedVertices(f->inst, f->palette, 0);
    benchmark::ClobberMemory();
  }
  // One iteration blends every vertex once, so this yields vertices per second.
  state.SetItemsProcessed(state.iterations() * f->count);
}

void BM_Skin_glm(benchmark::State& state) {
  Fixture* f = MeshFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f->Reference();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * f->count);
}

// Argument 0 is the demo chain (two influences); 1 to 4 the generated mesh.
BENCHMARK(BM_Skin_zv)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4);
BENCHMARK(BM_Skin_glm)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4);


}  // namespace

int main(int argc, char** argv) {
  // Runs before any timing, so a mismatch ends the program without printing ratios.
  for (int a = 0; a <= 4; ++a) {
    const float d = MeshFor(a)->Difference();
    if (!(d < 1e-4f)) {
      fprintf(stderr, "bench_skin: the reference blends other vertices than ours (argument %d: %g)\n", a, d);
      return 1;
    }
  }
  printf("The reference blends our vertices (to float accuracy).\n");
  RatioReporter rep;
  if (!RunBenchmarks(argc, argv, &rep)) return 1;
  const char* names[5] = {"demo chain, 2 influences", "5000 vertices, 1 influence", "5000 vertices, 2 influences",
                          "5000 vertices, 3 influences", "5000 vertices, 4 influences"};
  std::vector<BenchPair> pairs;
  // The names must match those the benchmark library forms from function and argument, such as
  // BM_Skin_zv/2.
  for (int a = 0; a <= 4; ++a)
    pairs.push_back({names[a], "BM_Skin_zv/" + std::to_string(a), "BM_Skin_glm/" + std::to_string(a)});
  PrintRatios(rep, "Ratios, ours / plain loop (below 1 is faster than the reference):", pairs);
  // The map keeps the deleted pointers, so MeshFor must not be called after this.
  for (auto& f : Meshes()) delete f.second;
  return 0;
}

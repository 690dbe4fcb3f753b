// Skin palettes from poses, as the draw path builds them every frame: the
// posed tree walk (zvCalcPoseSkinMatrices) and the flat pose loop with
// zvCalcSkinMatrices, against a plain glm loop over the same nodes and poses
// (world = parent x translate x mat4_cast(q) x scale, palette = world x
// offset) in the same run. Two models: the demo chain (3 nodes, 128
// instances per update) and a generated 64-node tree (16 instances). The
// time per instance and the ratios are printed after the table.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "bench/bench_ratio.h"
#include "render/chunk_file.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_pose.h"
#include "renderlib/scene/zv_quat.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

// A 64-node tree: every node's parent is a random earlier node, palette
// index = node index.
ObjectDesc Tree() {
  // The fixed seed makes every run draw the same random sequence, so timings from separate runs
  // are for the same tree.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1, 1);
  ObjectDesc o;
  o.paletteSize = 64;
  std::vector<std::vector<uint16_t>> kids(64);
  // Drawing the parent from 0 to i - 1 keeps every parent's index below its child's. The glm loops
  // depend on this order, since they read a parent's world matrix that must already be written in
  // the same pass.
  for (int i = 1; i < 64; ++i) kids[std::uniform_int_distribution<int>(0, i - 1)(rng)].push_back(uint16_t(i));
  for (int i = 0; i < 64; ++i) {
    zvNode n = NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, u(rng), u(rng), u(rng), int16_t(i));
    // Only the first child is linked here; the other links need nodes that have not been pushed
    // yet, because a child's index is always higher than i.
    if (!kids[i].empty()) n.firstChild = kids[i][0];
    o.nodes.push_back(n);
  }
  // Second pass, once all 64 nodes exist: with kids[0] = {1, 4}, nodes 1 and 4 get parent 0, node
  // 1 gets nextSibling 4, and node 4 keeps kZvNoNode as the end of the list.
  for (int i = 0; i < 64; ++i)
    for (size_t k = 0; k < kids[i].size(); ++k) {
      o.nodes[kids[i][k]].parent = uint16_t(i);
      if (k + 1 < kids[i].size()) o.nodes[kids[i][k]].nextSibling = kids[i][k + 1];
    }
  for (zvNode& n : o.nodes) {
    zvMatRotAxis(&n.offset, u(rng), u(rng), u(rng), 0x1234);
    n.offset.m[12] = u(rng);
  }
  return o;
}

// One model with its random poses in two forms, the library's and glm's, filled from the same
// numbers so that both sides do the same work. Per-instance data lies in flat arrays: instance i
// starts at i x nodes in the poses and at i x palette in the outputs.
struct Model {
  const char* name;
  int instances;
  zvObject* obj = nullptr;
  int32_t nodes = 0, palette = 0;
  std::vector<zvPoseNode> poses;   // instances x nodes
  std::vector<zvMatrix> bases;     // one per instance
  std::vector<zvMatrix> out;       // instances x palette
  std::vector<zvMatrix> scratch;   // node matrices of one instance
  zvMatrix stackBuf[80];
  zvMatStack stack;
  // The same data for glm.
  std::vector<glm::vec3> t, s;
  std::vector<glm::quat> q;
  std::vector<glm::mat4> offsets, gBases, gOut, gWorld;
  // parents holds -1 for a root; a negative entry in pal marks a node that writes no palette
  // matrix.
  std::vector<int> parents, pal;

  Model(const char* n, int count, const ObjectDesc& desc) : name(n), instances(count) {
    std::vector<uint8_t> file = ModelFileBytes(desc);
    // Models are built inside static initialisers that have no way to report failure, so a bad
    // load ends the process.
    if (LocateObjectChunks(&obj, nullptr, file.data(), file.size(), name) != 0 || !obj) {
      fprintf(stderr, "bench_hierarchy: %s does not load\n", name);
      exit(1);
    }
    nodes = obj->nodeCount;
    palette = obj->paletteSize;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1), sc(0.8f, 1.25f);
    poses.resize(size_t(instances) * nodes);
    for (zvPoseNode& p : poses) {
      p.translation = {u(rng), u(rng), u(rng), 0};
      zvQuat r = {u(rng), u(rng), u(rng), u(rng)};
      zvQuatNormalize(&p.rotation, &r);
      p.scale = {sc(rng), sc(rng), sc(rng), 0};
    }
    for (int i = 0; i < instances; ++i) {
      zvMatrix b;
      zvMatRotAxis(&b, 0, 1, 0, zvAngle(i * 0x321));
      // Element 12 is the x translation in the column-major layout that make_mat4 also reads, so
      // instance i stands at x = i.
      b.m[12] = float(i);
      bases.push_back(b);
      gBases.push_back(glm::make_mat4(b.m));
    }
    out.resize(size_t(instances) * palette);
    gOut.resize(out.size());
    scratch.resize(nodes);
    gWorld.resize(nodes);
    zvMatStackInit(&stack, stackBuf, 79);
    for (const zvPoseNode& p : poses) {
      t.emplace_back(p.translation.x, p.translation.y, p.translation.z);
      // glm's constructor takes w first, so the components are reordered here.
      q.emplace_back(p.rotation.w, p.rotation.x, p.rotation.y, p.rotation.z);
      s.emplace_back(p.scale.x, p.scale.y, p.scale.z);
    }
    for (int i = 0; i < nodes; ++i) {
      const zvNode& nd = obj->nodes[i];
      offsets.push_back(glm::make_mat4(nd.offset.m));
      parents.push_back(nd.parent == kZvNoNode ? -1 : nd.parent);
      pal.push_back(nd.paletteIndex);
    }
  }
};

// Built on the first call and shared afterwards; main's check makes that call, which keeps
// construction out of the timed loops.
Model& Chain() {
  static Model m("chain", 128, DemoChainObject());
  return m;
}
Model& Big() {
  static Model m("tree64", 16, Tree());
  return m;
}
// The benchmark argument selects the model, and main uses the same 0 and 1 to form the result
// names.
Model& Pick(int which) { return which == 0 ? Chain() : Big(); }

void BM_Walk_zv(benchmark::State& st) {
  Model& m = Pick(int(st.range(0)));
  for (auto _ : st) {
    // For the 64-node tree, instance 2 reads its poses from index 128.
    for (int i = 0; i < m.instances; ++i)
      zvCalcPoseSkinMatrices(&m.out[size_t(i) * m.palette], nullptr, m.obj, &m.poses[size_t(i) * m.nodes],
                             &m.bases[i], &m.stack, 0);
    // Makes the compiler treat the results as used, so the work is not optimised away.
    benchmark::DoNotOptimize(m.out.data());
    benchmark::ClobberMemory();
  }
}

void BM_FlatLoop_zv(benchmark::State& st) {
  Model& m = Pick(int(st.range(0)));
  for (auto _ : st) {
    for (int i = 0; i < m.instances; ++i) {
      // scratch holds one instance's node matrices at a time, so the skin step must follow before
      // the next instance overwrites them.
      zvCalcNodeMatricesPose(m.scratch.data(), m.obj, &m.poses[size_t(i) * m.nodes], &m.bases[i]);
      zvCalcSkinMatrices(&m.out[size_t(i) * m.palette], m.obj, m.scratch.data(), nullptr);
    }
    benchmark::DoNotOptimize(m.out.data());
    benchmark::ClobberMemory();
  }
}

void BM_Palette_glm(benchmark::State& st) {
  Model& m = Pick(int(st.range(0)));
  for (auto _ : st) {
    for (int i = 0; i < m.instances; ++i) {
      const size_t p0 = size_t(i) * m.nodes;
      for (int n = 0; n < m.nodes; ++n) {
        // A root hangs from the instance's base matrix, any other node from its parent's world
        // matrix computed earlier in this loop.
        const glm::mat4& parent = m.parents[n] < 0 ? m.gBases[i] : m.gWorld[m.parents[n]];
        glm::mat4 w = glm::translate(parent, m.t[p0 + n]) * glm::mat4_cast(m.q[p0 + n]);
        m.gWorld[n] = glm::scale(w, m.s[p0 + n]);
        // The world matrix is stored even for a node without a palette entry, because its children
        // still need it.
        if (m.pal[n] >= 0) m.gOut[size_t(i) * m.palette + m.pal[n]] = m.gWorld[n] * m.offsets[n];
      }
    }
    benchmark::DoNotOptimize(m.gOut.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Walk_zv)->Arg(0)->Arg(1);
BENCHMARK(BM_FlatLoop_zv)->Arg(0)->Arg(1);
BENCHMARK(BM_Palette_glm)->Arg(0)->Arg(1);

// The two paths agree with the reference before anything is timed.
bool Check(Model& m) {
  // Fills out with the walk's palettes; the glm loop below fills gOut from the same poses for the
  // comparison.
  for (int i = 0; i < m.instances; ++i)
    zvCalcPoseSkinMatrices(&m.out[size_t(i) * m.palette], nullptr, m.obj, &m.poses[size_t(i) * m.nodes],
                           &m.bases[i], &m.stack, 0);
  for (int i = 0; i < m.instances; ++i) {
    const size_t p0 = size_t(i) * m.nodes;
    for (int n = 0; n < m.nodes; ++n) {
      const glm::mat4& parent = m.parents[n] < 0 ? m.gBases[i] : m.gWorld[m.parents[n]];
      m.gWorld[n] = glm::scale(glm::translate(parent, m.t[p0 + n]) * glm::mat4_cast(m.q[p0 + n]), m.s[p0 + n]);
      if (m.pal[n] >= 0) m.gOut[size_t(i) * m.palette + m.pal[n]] = m.gWorld[n] * m.offsets[n];
    }
  }
  for (size_t k = 0; k < m.out.size(); ++k) {
    const float* a = m.out[k].m;
    const float* b = glm::value_ptr(m.gOut[k]);
    // The tolerance is absolute near zero and relative for large values: 0.001 is allowed around
    // 0, and 0.01 around 9.
    for (int e = 0; e < 16; ++e)
      if (std::fabs(a[e] - b[e]) > 1e-3f * (1.0f + std::fabs(b[e]))) {
        fprintf(stderr, "bench_hierarchy: %s palette %zu element %d: %g vs %g\n", m.name, k, e, a[e], b[e]);
        return false;
      }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!Check(Chain()) || !Check(Big())) return 1;
  RatioReporter rep;
  if (!RunBenchmarks(argc, argv, &rep)) return 1;
  for (int which = 0; which < 2; ++which) {
    const Model& m = Pick(which);
    const std::string arg = "/" + std::to_string(which);
    auto w = rep.cpu.find("BM_Walk_zv" + arg), f = rep.cpu.find("BM_FlatLoop_zv" + arg),
         g = rep.cpu.find("BM_Palette_glm" + arg);
    // A name filter can leave any of the three out, and then the model is skipped; the last test
    // also protects the divisions by the glm time.
    if (w == rep.cpu.end() || f == rep.cpu.end() || g == rep.cpu.end() || g->second <= 0) continue;
    std::printf("\n%s, %d nodes, %d instances per update (time unit as in the table):\n", m.name, m.nodes,
                m.instances);
    // One iteration covers all instances, so the time is divided by their count; the ratios below
    // need no such division, as both sides process the same batch.
    std::printf("  posed walk per instance            %10.2f\n", w->second / m.instances);
    std::printf("  flat loop + skin per instance      %10.2f\n", f->second / m.instances);
    std::printf("  glm reference per instance         %10.2f\n", g->second / m.instances);
    std::printf("  ratio walk / glm                   %10.3f\n", w->second / g->second);
    std::printf("  ratio flat / glm                   %10.3f\n", f->second / g->second);
  }
  return 0;
}

// Stage queries over the first demo stage's ground (about 1000 triangles):
// the screen ray through the cell grid's traversal, checked against a
// brute-force loop over every triangle and timed alone (the loop, with no
// index at all, is no fair measure of a traversal), and the ground height
// against the same question put plainly to the same index: the cell under
// the point, built here from the triangles' own cell masks as the stage's
// grid is, and a loop over its triangles. Both are checked to give the same
// heights. Counters give queries a second; the ratio of ours to the plain
// loop is printed after the table.

#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_ratio.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "tests/world/stage_collision_fixture.h"
#include "tools/lib/stage_writer.h"

namespace {

constexpr int kQueries = 256;

struct Stage {
  std::vector<zvVec> screen;  // screen points
  std::vector<zvVec> ground;  // x, z points
  zvCameraData data{};
  zvCamera camera{383, &data};
  std::vector<zvVec> far;  // the screen points' far ends, for the reference
  const CollisionTriangle* tris = nullptr;
  uint32_t count = 0;
  // The plain index: for each cell (column * 32 + row) the triangles whose
  // masks meet it, in mesh order.
  std::vector<std::vector<uint32_t>> cells;
};

Stage& TheStage() {
  static Stage s = [] {
    Stage s;
    StageMesh mesh = StageGroundMesh(kDemoStageLayouts[0]);
    StripObject o(mesh.positions, mesh.strips, mesh.colours);
    InstallGroundObject(&o.object);
    ModelManager* m = GetModelManager();
    s.tris = static_cast<const CollisionTriangle*>(m->collision[0].elements);
    s.count = m->collision[0].elementCount;
    s.cells.resize(kCollisionCells * kCollisionCells);
    for (uint32_t t = 0; t < s.count; t++)
      for (int column = 0; column < kCollisionCells; column++)
        for (int row = 0; row < kCollisionCells; row++)
          if ((s.tris[t].xCells >> column & 1) && (s.tris[t].zCells >> row & 1))
            s.cells[column * kCollisionCells + row].push_back(t);
    // The walker's eye at a start position, looking across the stage.
    s.data.fov = 0x2000;
    s.data.aspect = 640.0f / 480.0f;
    s.data.eye[0] = 0;
    s.data.eye[1] = 1.7f;
    s.data.eye[2] = -70;
    s.data.look.target[0] = 10;
    s.data.look.target[1] = -5;
    s.data.look.target[2] = 0;
    s.data.look.up[1] = 1;
    zvMatrix view, inverse;
    zvCalcViewMatrix(&view, &s.camera);
    zvMatInverse(&inverse, &view);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> sx(0, 640), sy(240, 480), xz(-110, 110);
    float t = tanf(static_cast<float>(s.data.fov / 2) * 6.283185307f / 65536.0f);
    for (int i = 0; i < kQueries; i++) {
      zvVec p = {sx(rng), sy(rng), 0};
      s.screen.push_back(p);
      zvVec c = {t * 10000 * s.data.aspect * (2 * p.x - 640) / 640, t * 10000 * (2 * p.y - 480) / -480, -10000}, w;
      zvVecTransformPoint(&w, &inverse, &c);
      s.far.push_back(w);
      s.ground.push_back({xz(rng), 0, xz(rng)});
    }
    return s;
  }();
  return s;
}

// The reference: every triangle, nearest hit kept.
int BruteRay(const Stage& s, const zvVec& from, const zvVec& to, zvVec* out) {
  zvVec end = to;
  int found = 0;
  for (uint32_t i = 0; i < s.count; i++) {
    zvVec p;
    if (RayTriangleHit(&s.tris[i], &from, &end, &p)) {
      end = p;
      found = 1;
    }
  }
  *out = end;
  return found;
}

// The cell of a coordinate, held to the grid.
int PlainCell(float v) {
  const int c = static_cast<int>(std::floor((v - kCollisionOrigin) / kCollisionCellSize));
  return c < 0 ? 0 : (c > kCollisionCells - 1 ? kCollisionCells - 1 : c);
}

// The reference for the ground height: the vertical segment against every
// triangle listed in the point's cell, nearest hit kept.
int PlainGroundHeight(const Stage& s, float x, float z, float* height) {
  zvVec from = {x, 10000, z}, end = {x, -10000, z};
  int found = 0;
  for (uint32_t i : s.cells[PlainCell(x) * kCollisionCells + PlainCell(z)]) {
    zvVec p;
    if (s.tris[i].surface != 0 && RayTriangleHit(&s.tris[i], &from, &end, &p)) {
      end = p;
      found = 1;
    }
  }
  if (found) *height = end.y;
  return found;
}

void BM_ScreenRay_grid(benchmark::State& state) {
  Stage& s = TheStage();
  for (auto _ : state)
    for (const zvVec& p : s.screen) {
      zvVec out;
      benchmark::DoNotOptimize(ScreenPointRay(&out, p.x, p.y, &s.camera, nullptr, 0xffffffffu));
    }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_GroundHeight_grid(benchmark::State& state) {
  Stage& s = TheStage();
  for (auto _ : state)
    for (const zvVec& p : s.ground) {
      float h;
      benchmark::DoNotOptimize(StageGroundHeightAny(p.x, p.z, &h, nullptr));
    }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_GroundHeight_plain(benchmark::State& state) {
  Stage& s = TheStage();
  for (auto _ : state)
    for (const zvVec& p : s.ground) {
      float h;
      benchmark::DoNotOptimize(PlainGroundHeight(s, p.x, p.z, &h));
    }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

BENCHMARK(BM_ScreenRay_grid);
BENCHMARK(BM_GroundHeight_grid);
BENCHMARK(BM_GroundHeight_plain);

// The grid answers must be the references' before their times mean anything.
bool Check() {
  Stage& s = TheStage();
  zvVec eye = {s.data.eye[0], s.data.eye[1], s.data.eye[2]};
  for (int i = 0; i < kQueries; i++) {
    zvVec a, b;
    int ca = ScreenPointRay(&a, s.screen[i].x, s.screen[i].y, &s.camera, nullptr, 0xffffffffu) == 0;
    int cb = BruteRay(s, eye, s.far[i], &b);
    if (ca != cb || (ca && std::fabs(a.y - b.y) > 1e-3f)) {
      std::printf("screen ray %d differs from the loop\n", i);
      return false;
    }
    float ha = 0, hb = 0;
    const int ga = StageGroundHeightAny(s.ground[i].x, s.ground[i].z, &ha, nullptr) == kStageHitFound;
    const int gb = PlainGroundHeight(s, s.ground[i].x, s.ground[i].z, &hb);
    if (ga != gb || (ga && ha != hb)) {
      std::printf("ground height %d differs from the plain cell loop\n", i);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!Check()) return 1;
  RatioReporter rep;
  if (!RunBenchmarks(argc, argv, &rep)) return 1;
  PrintRatios(rep, "Stage queries, ours / the same cell index looped plainly:",
              {{"ground height (one cell)", "BM_GroundHeight_grid", "BM_GroundHeight_plain"}});
  return 0;
}

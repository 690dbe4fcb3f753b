// Math library against glm in the same run: matrix product, affine inverse,
// point transform over an array and quaternion slerp. Each benchmark works
// on a batch of inputs; the ratios (ours / glm, time per batch) are printed
// after the table.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "bench/bench_ratio.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_quat.h"

namespace {

constexpr int kMats = 256;
constexpr int kPoints = 1024;
constexpr int kQuats = 256;

struct Data {
  std::vector<zvMatrix> a, b, out;
  std::vector<glm::mat4> ga, gb, gout;
  std::vector<zvVec> p, pout;
  std::vector<glm::vec3> gp, gpout;
  std::vector<zvQuat> qa, qb, qout;
  std::vector<glm::quat> gqa, gqb, gqout;
  std::vector<float> t;

  Data() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-2, 2);
    std::normal_distribution<float> n(0, 1);
    auto affine = [&] {
      zvMatrix m = {};
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) m.m[c * 4 + r] = u(rng) + (c == r ? 3.0f : 0.0f);
      m.m[15] = 1;
      return m;
    };
    for (int i = 0; i < kMats; ++i) {
      a.push_back(affine());
      b.push_back(affine());
      ga.push_back(glm::make_mat4(a.back().m));
      gb.push_back(glm::make_mat4(b.back().m));
    }
    out.resize(kMats);
    gout.resize(kMats);
    for (int i = 0; i < kPoints; ++i) {
      p.push_back(zvVec{u(rng) * 10, u(rng) * 10, u(rng) * 10});
      gp.push_back(glm::vec3(p.back().x, p.back().y, p.back().z));
    }
    pout.resize(kPoints);
    gpout.resize(kPoints);
    for (int i = 0; i < kQuats; ++i) {
      const glm::quat x = glm::normalize(glm::quat(n(rng), n(rng), n(rng), n(rng)));
      const glm::quat y = glm::normalize(glm::quat(n(rng), n(rng), n(rng), n(rng)));
      gqa.push_back(x);
      gqb.push_back(y);
      qa.push_back(zvQuat{x.x, x.y, x.z, x.w});
      qb.push_back(zvQuat{y.x, y.y, y.z, y.w});
      t.push_back(std::uniform_real_distribution<float>(0, 1)(rng));
    }
    qout.resize(kQuats);
    gqout.resize(kQuats);
  }
};

Data& D() {
  static Data d;
  return d;
}

void BM_MatMultiply_zv(benchmark::State& st) {
  Data& d = D();
  for (auto _ : st) {
    for (int i = 0; i < kMats; ++i) zvMatMultiply(&d.out[i], &d.a[i], &d.b[i]);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
}

void BM_MatMultiply_glm(benchmark::State& st) {
  Data& d = D();
  for (auto _ : st) {
    for (int i = 0; i < kMats; ++i) d.gout[i] = d.ga[i] * d.gb[i];
    benchmark::DoNotOptimize(d.gout.data());
    benchmark::ClobberMemory();
  }
}

void BM_MatInverse_zv(benchmark::State& st) {
  Data& d = D();
  for (auto _ : st) {
    for (int i = 0; i < kMats; ++i) zvMatInverse(&d.out[i], &d.a[i]);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
}

// glm's equivalent of an affine inverse.
void BM_MatInverse_glm(benchmark::State& st) {
  Data& d = D();
  for (auto _ : st) {
    for (int i = 0; i < kMats; ++i) d.gout[i] = glm::affineInverse(d.ga[i]);
    benchmark::DoNotOptimize(d.gout.data());
    benchmark::ClobberMemory();
  }
}

// glm's general 4x4 inverse, for reference.
void BM_MatInverse_glmGeneral(benchmark::State& st) {
  Data& d = D();
  for (auto _ : st) {
    for (int i = 0; i < kMats; ++i) d.gout[i] = glm::inverse(d.ga[i]);
    benchmark::DoNotOptimize(d.gout.data());
    benchmark::ClobberMemory();
  }
}

void BM_TransformPoints_zv(benchmark::State& st) {
  Data& d = D();
  const zvMatrix& m = d.a[0];
  for (auto _ : st) {
    for (int i = 0; i < kPoints; ++i) zvVecTransformPoint(&d.pout[i], &m, &d.p[i]);
    benchmark::DoNotOptimize(d.pout.data());
    benchmark::ClobberMemory();
  }
}

void BM_TransformPoints_glm(benchmark::State& st) {
  Data& d = D();
  const glm::mat4& m = d.ga[0];
  for (auto _ : st) {
    for (int i = 0; i < kPoints; ++i) d.gpout[i] = glm::vec3(m * glm::vec4(d.gp[i], 1.0f));
    benchmark::DoNotOptimize(d.gpout.data());
    benchmark::ClobberMemory();
  }
}

void BM_QuatSlerp_zv(benchmark::State& st) {
  Data& d = D();
  for (auto _ : st) {
    for (int i = 0; i < kQuats; ++i) zvQuatSlerp(&d.qout[i], &d.qa[i], &d.qb[i], d.t[i]);
    benchmark::DoNotOptimize(d.qout.data());
    benchmark::ClobberMemory();
  }
}

void BM_QuatSlerp_glm(benchmark::State& st) {
  Data& d = D();
  for (auto _ : st) {
    for (int i = 0; i < kQuats; ++i) d.gqout[i] = glm::slerp(d.gqa[i], d.gqb[i], d.t[i]);
    benchmark::DoNotOptimize(d.gqout.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_MatMultiply_zv);
BENCHMARK(BM_MatMultiply_glm);
BENCHMARK(BM_MatInverse_zv);
BENCHMARK(BM_MatInverse_glm);
BENCHMARK(BM_MatInverse_glmGeneral);
BENCHMARK(BM_TransformPoints_zv);
BENCHMARK(BM_TransformPoints_glm);
BENCHMARK(BM_QuatSlerp_zv);
BENCHMARK(BM_QuatSlerp_glm);


}  // namespace

int main(int argc, char** argv) {
  RatioReporter rep;
  if (!RunBenchmarks(argc, argv, &rep)) return 1;
  PrintRatios(rep, "Ratios, ours / glm (below 1 is faster than glm):",
              {{"zvMatMultiply / glm mat4 *", "BM_MatMultiply_zv", "BM_MatMultiply_glm"},
               {"zvMatInverse / glm::affineInverse", "BM_MatInverse_zv", "BM_MatInverse_glm"},
               {"zvMatInverse / glm::inverse", "BM_MatInverse_zv", "BM_MatInverse_glmGeneral"},
               {"zvVecTransformPoint x1024 / glm mat4 * vec4", "BM_TransformPoints_zv", "BM_TransformPoints_glm"},
               {"zvQuatSlerp / glm::slerp", "BM_QuatSlerp_zv", "BM_QuatSlerp_glm"}});
  return 0;
}

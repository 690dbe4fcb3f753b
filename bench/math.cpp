// Math library against glm in the same run: the affine product against
// glm's product of the 3x3 parts plus the moved translation (the affine
// work, no projective row), the affine inverse against glm::affineInverse,
// point transform over an array, and the two quaternion interpolations: the
// exact one (zvQuatSlerpAcos) against glm::slerp, and the fast one of the
// motion code (zvQuatSlerp) against a fast reference of no larger error:
// the series of sin(t theta) / sin(theta) in powers of (cos theta - 1), with
// its last term corrected, cut at the fewest terms that are at least as
// accurate as ours on a large sample (both errors are printed). Each
// benchmark works on a batch of inputs; the ratios (ours / reference, time
// per batch) are printed after the table.

#include <algorithm>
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

// The affine product in glm: the 3x3 parts multiplied, the translation
// moved by a's 3x3 part and a's own added, row 3 left 0, 0, 0, 1.
void BM_MatMultiply_glm(benchmark::State& st) {
  Data& d = D();
  for (auto _ : st) {
    for (int i = 0; i < kMats; ++i) {
      const glm::mat3 a(d.ga[i]), b(d.gb[i]);
      glm::mat4 r(a * b);
      r[3] = glm::vec4(a * glm::vec3(d.gb[i][3]) + glm::vec3(d.ga[i][3]), 1.0f);
      d.gout[i] = r;
    }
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

void BM_QuatSlerpAcos_zv(benchmark::State& st) {
  Data& d = D();
  for (auto _ : st) {
    for (int i = 0; i < kQuats; ++i) zvQuatSlerpAcos(&d.qout[i], &d.qa[i], &d.qb[i], d.t[i]);
    benchmark::DoNotOptimize(d.qout.data());
    benchmark::ClobberMemory();
  }
}

// The fast reference: shortest arc as ours, weights from the first N terms
// of sin(t theta) / sin(theta) = t (1 + b1 (1 + b2 (1 + ...))), b_i =
// (t^2 / (i (2i + 1)) - i / (2i + 1)) (cos theta - 1), the last term scaled
// by 1.85298109 (which makes the cut series much closer).
template <int N>
inline void SeriesSlerp(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t) {
  float x = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
  float sign = 1.0f;
  if (x < 0.0f) {
    x = -x;
    sign = -1.0f;
  }
  const float xm1 = x - 1.0f, d = 1.0f - t, t2 = t * t, d2 = d * d;
  float ct = 1.0f, cd = 1.0f;
  for (int i = N; i >= 1; --i) {
    const float k = static_cast<float>(i);
    float u = 1.0f / (k * (2.0f * k + 1.0f)), v = k / (2.0f * k + 1.0f);
    if (i == N) {
      u *= 1.85298109f;
      v *= 1.85298109f;
    }
    ct = 1.0f + (u * t2 - v) * xm1 * ct;
    cd = 1.0f + (u * d2 - v) * xm1 * cd;
  }
  const float wa = d * cd, wb = t * ct * sign;
  *dst = zvQuat{a->x * wa + b->x * wb, a->y * wa + b->y * wb, a->z * wa + b->z * wb, a->w * wa + b->w * wb};
}

typedef void (*SlerpFn)(zvQuat*, const zvQuat*, const zvQuat*, float);
const SlerpFn kSeries[] = {SeriesSlerp<1>, SeriesSlerp<2>, SeriesSlerp<3>, SeriesSlerp<4>,
                           SeriesSlerp<5>, SeriesSlerp<6>, SeriesSlerp<7>, SeriesSlerp<8>};

// Largest component error against the exact shortest-arc slerp (in double)
// over random unit pairs and weights.
double SlerpError(SlerpFn f) {
  std::mt19937 rng(11);
  std::normal_distribution<float> n(0, 1);
  std::uniform_real_distribution<float> u(0, 1);
  double worst = 0;
  for (int i = 0; i < 100000; ++i) {
    const glm::quat ga = glm::normalize(glm::quat(n(rng), n(rng), n(rng), n(rng)));
    const glm::quat gb = glm::normalize(glm::quat(n(rng), n(rng), n(rng), n(rng)));
    const zvQuat a = {ga.x, ga.y, ga.z, ga.w}, b = {gb.x, gb.y, gb.z, gb.w};
    const float t = u(rng);
    double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    const double sign = dot < 0 ? -1 : 1;
    dot = std::min(std::fabs(dot), 1.0);
    const double th = std::acos(dot), s = std::sin(th);
    const double wa = s > 1e-9 ? std::sin((1 - t) * th) / s : 1 - t, wb = (s > 1e-9 ? std::sin(t * th) / s : t) * sign;
    zvQuat r;
    f(&r, &a, &b, t);
    const float* pa = &a.x;
    const float* pb = &b.x;
    const float* pr = &r.x;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::fabs(pr[c] - (pa[c] * wa + pb[c] * wb)));
  }
  return worst;
}

// The reference's term count, and both errors.
struct SeriesChoice {
  int terms = 8;
  double ours = 0, reference = 0;
  SeriesChoice() {
    ours = SlerpError(zvQuatSlerp);
    for (int k = 1; k <= 8; ++k) {
      const double e = SlerpError(kSeries[k - 1]);
      terms = k;
      reference = e;
      if (e <= ours) break;
    }
  }
};

SeriesChoice& Series() {
  static SeriesChoice s;
  return s;
}

void BM_QuatSlerp_series(benchmark::State& st) {
  Data& d = D();
  const SlerpFn f = kSeries[Series().terms - 1];
  // Through a switch, so that the chosen member is inlined into its loop.
  auto run = [&](auto fn) {
    for (auto _ : st) {
      for (int i = 0; i < kQuats; ++i) fn(&d.qout[i], &d.qa[i], &d.qb[i], d.t[i]);
      benchmark::DoNotOptimize(d.qout.data());
      benchmark::ClobberMemory();
    }
  };
  switch (Series().terms) {
    case 1: run(SeriesSlerp<1>); break;
    case 2: run(SeriesSlerp<2>); break;
    case 3: run(SeriesSlerp<3>); break;
    case 4: run(SeriesSlerp<4>); break;
    case 5: run(SeriesSlerp<5>); break;
    case 6: run(SeriesSlerp<6>); break;
    case 7: run(SeriesSlerp<7>); break;
    default: run(f); break;
  }
}

BENCHMARK(BM_MatMultiply_zv);
BENCHMARK(BM_MatMultiply_glm);
BENCHMARK(BM_MatInverse_zv);
BENCHMARK(BM_MatInverse_glm);
BENCHMARK(BM_TransformPoints_zv);
BENCHMARK(BM_TransformPoints_glm);
BENCHMARK(BM_QuatSlerpAcos_zv);
BENCHMARK(BM_QuatSlerp_glm);
BENCHMARK(BM_QuatSlerp_zv);
BENCHMARK(BM_QuatSlerp_series);

// The glm affine product must give our products before its time means
// anything.
bool ProductsAgree() {
  Data& d = D();
  for (int i = 0; i < kMats; ++i) {
    zvMatrix m;
    zvMatMultiply(&m, &d.a[i], &d.b[i]);
    const glm::mat3 a(d.ga[i]), b(d.gb[i]);
    glm::mat4 r(a * b);
    r[3] = glm::vec4(a * glm::vec3(d.gb[i][3]) + glm::vec3(d.ga[i][3]), 1.0f);
    for (int k = 0; k < 16; ++k)
      if (!(std::fabs(m.m[k] - glm::value_ptr(r)[k]) <= 1e-4f * (1 + std::fabs(m.m[k])))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ProductsAgree()) {
    std::fprintf(stderr, "bench_math: the glm affine product differs from zvMatMultiply\n");
    return 1;
  }
  const SeriesChoice& sc = Series();
  std::printf("Fast slerp, largest component error against the exact slerp: zvQuatSlerp %.3g, "
              "series of %d terms %.3g\n",
              sc.ours, sc.terms, sc.reference);
  RatioReporter rep;
  if (!RunBenchmarks(argc, argv, &rep)) return 1;
  const std::string series = "zvQuatSlerp / series slerp, " + std::to_string(sc.terms) + " terms";
  PrintRatios(rep, "Ratios, ours / reference (below 1 is faster than the reference):",
              {{"zvMatMultiply / glm affine product", "BM_MatMultiply_zv", "BM_MatMultiply_glm"},
               {"zvMatInverse / glm::affineInverse", "BM_MatInverse_zv", "BM_MatInverse_glm"},
               {"zvVecTransformPoint x1024 / glm mat4 * vec4", "BM_TransformPoints_zv", "BM_TransformPoints_glm"},
               {"zvQuatSlerpAcos / glm::slerp", "BM_QuatSlerpAcos_zv", "BM_QuatSlerp_glm"},
               {series, "BM_QuatSlerp_zv", "BM_QuatSlerp_series"}});
  return 0;
}

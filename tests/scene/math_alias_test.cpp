// Every destination-first operation with the destination aliasing each of
// its inputs in turn, and all of them at once: the result must be bit for
// bit what a separate destination (holding the same starting value) gets.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_quat.h"

namespace {

// Tells both which member of Slot an operand uses and, through Size, how many bytes of a result
// are compared.
enum Kind { V3, V4, Q, M };

// One storage type for every operand, as large as a matrix, so the test can pass, copy and alias
// slots without knowing the operand's type.
union Slot {
  float f[16];
  zvVec v;
  zvVec4 v4;
  zvQuat q;
  zvMatrix m;
};

// Limits the comparison to the bytes of the result type. For V3 that is 12, so the fourth float of
// the slot is not compared.
size_t Size(Kind k) { return k == V3 ? 12 : k == M ? 64 : 16; }

using Run = void (*)(Slot* d, Slot* const* in);

// Only the first n entries of in are meaningful. dst must also occur among them, otherwise there
// is nothing to alias and the test stops with a failure.
struct Op {
  const char* name;
  Kind dst;
  int n;
  Kind in[4];
  Run run;
};

// The lambda captures nothing, which is what lets it convert to the plain function pointer in Run.
// Constants such as a scale factor must therefore be written in the body itself.
#define OP(name, dst, n, kinds, body) \
  {name, dst, n, kinds, [](Slot* d, Slot* const* in) { (void)in; body; }}
// Wraps the kinds in braces. The preprocessor does not group by braces, so a bare {V3, V3} would
// be split at its comma into two arguments of OP, while the parentheses of K keep it as one.
#define K(...) {__VA_ARGS__}

// An operand of another kind, like the matrix in VecTransformPoint, is passed along but not
// aliased. A new destination-first function is covered by adding one row.
const Op kOps[] = {
    // zvVec
    OP("VecAdd", V3, 2, K(V3, V3), zvVecAdd(&d->v, &in[0]->v, &in[1]->v)),
    OP("VecSub", V3, 2, K(V3, V3), zvVecSub(&d->v, &in[0]->v, &in[1]->v)),
    OP("VecScale", V3, 1, K(V3), zvVecScale(&d->v, &in[0]->v, 1.7f)),
    OP("VecAddScaled", V3, 2, K(V3, V3), zvVecAddScaled(&d->v, &in[0]->v, &in[1]->v, -0.3f)),
    OP("VecCross", V3, 2, K(V3, V3), zvVecCross(&d->v, &in[0]->v, &in[1]->v)),
    OP("VecCopy", V3, 1, K(V3), zvVecCopy(&d->v, &in[0]->v)),
    OP("VecNormalize", V3, 1, K(V3), zvVecNormalize(&d->v, &in[0]->v)),
    OP("VecTransformPoint", V3, 2, K(M, V3), zvVecTransformPoint(&d->v, &in[0]->m, &in[1]->v)),
    OP("VecTransformDir", V3, 2, K(M, V3), zvVecTransformDir(&d->v, &in[0]->m, &in[1]->v)),
    // zvVec4
    OP("Vec4Add", V4, 2, K(V4, V4), zvVec4Add(&d->v4, &in[0]->v4, &in[1]->v4)),
    OP("Vec4Sub", V4, 2, K(V4, V4), zvVec4Sub(&d->v4, &in[0]->v4, &in[1]->v4)),
    OP("Vec4Scale", V4, 1, K(V4), zvVec4Scale(&d->v4, &in[0]->v4, 1.7f)),
    OP("Vec4AddScaled", V4, 2, K(V4, V4),
       zvVec4AddScaled(&d->v4, &in[0]->v4, &in[1]->v4, -0.3f)),
    OP("Vec4Cross", V4, 2, K(V4, V4), zvVec4Cross(&d->v4, &in[0]->v4, &in[1]->v4)),
    OP("Vec4Copy", V4, 1, K(V4), zvVec4Copy(&d->v4, &in[0]->v4)),
    OP("Vec4Normalize", V4, 1, K(V4), zvVec4Normalize(&d->v4, &in[0]->v4)),
    OP("Vec4TransformPoint", V4, 2, K(M, V4),
       zvVec4TransformPoint(&d->v4, &in[0]->m, &in[1]->v4)),
    OP("Vec4TransformDir", V4, 2, K(M, V4), zvVec4TransformDir(&d->v4, &in[0]->m, &in[1]->v4)),
    // zvMatrix
    OP("MatCopy", M, 1, K(M), zvMatCopy(&d->m, &in[0]->m)),
    OP("MatMultiply", M, 2, K(M, M), zvMatMultiply(&d->m, &in[0]->m, &in[1]->m)),
    OP("MatInverse", M, 1, K(M), zvMatInverse(&d->m, &in[0]->m)),
    OP("MatInverseRigid", M, 1, K(M), zvMatInverseRigid(&d->m, &in[0]->m)),
    OP("MatTransposeRot", M, 1, K(M), zvMatTransposeRot(&d->m, &in[0]->m)),
    OP("MatMulQuat", M, 2, K(M, Q), zvMatMulQuat(&d->m, &in[0]->m, &in[1]->q)),
    OP("MatMulRotX", M, 1, K(M), zvMatMulRotX(&d->m, &in[0]->m, 0x1234)),
    OP("MatMulRotY", M, 1, K(M), zvMatMulRotY(&d->m, &in[0]->m, -0x2345)),
    OP("MatMulRotZ", M, 1, K(M), zvMatMulRotZ(&d->m, &in[0]->m, 0x9876)),
    OP("MatMulRotXSC", M, 1, K(M), zvMatMulRotXSC(&d->m, &in[0]->m, 0.6f, 0.8f)),
    OP("MatMulRotYSC", M, 1, K(M), zvMatMulRotYSC(&d->m, &in[0]->m, -0.6f, 0.8f)),
    OP("MatMulRotZSC", M, 1, K(M), zvMatMulRotZSC(&d->m, &in[0]->m, 0.28f, -0.96f)),
    OP("MatMulRotXYZ", M, 1, K(M), zvMatMulRotXYZ(&d->m, &in[0]->m, 0x1111, 0x2222, 0x3333)),
    OP("MatMulRotXZY", M, 1, K(M), zvMatMulRotXZY(&d->m, &in[0]->m, 0x1111, 0, 0x3333)),
    OP("MatMulRotZXY", M, 1, K(M), zvMatMulRotZXY(&d->m, &in[0]->m, 0, 0x2222, 0x3333)),
    OP("MatMulRotAxis", M, 1, K(M), zvMatMulRotAxis(&d->m, &in[0]->m, 1, 2, 3, 0x2000)),
    OP("MatMulScale", M, 1, K(M), zvMatMulScale(&d->m, &in[0]->m, 2, -3, 0.5f)),
    OP("MatMulTrans", M, 1, K(M), zvMatMulTrans(&d->m, &in[0]->m, 2, -3, 0.5f)),
    OP("MatPreTrans", M, 1, K(M), zvMatPreTrans(&d->m, 2, -3, 0.5f, &in[0]->m)),
    OP("MatPreScale", M, 1, K(M), zvMatPreScale(&d->m, 2, -3, 0.5f, &in[0]->m)),
    OP("MatPreProj", M, 2, K(M, M), zvMatPreProj(&d->m, &in[0]->m, &in[1]->m)),
    OP("MatArrayMul", M, 2, K(M, M), zvMatArrayMul(&d->m, &in[0]->m, &in[1]->m, 1)),
    // zvQuat
    OP("QuatCopy", Q, 1, K(Q), zvQuatCopy(&d->q, &in[0]->q)),
    OP("QuatMultiply", Q, 2, K(Q, Q), zvQuatMultiply(&d->q, &in[0]->q, &in[1]->q)),
    OP("QuatNormalize", Q, 1, K(Q), zvQuatNormalize(&d->q, &in[0]->q)),
    OP("QuatInverse", Q, 1, K(Q), zvQuatInverse(&d->q, &in[0]->q)),
    OP("QuatLog", Q, 1, K(Q), zvQuatLog(&d->q, &in[0]->q)),
    OP("QuatExp", Q, 1, K(Q), zvQuatExp(&d->q, &in[0]->q)),
    OP("QuatSquadControl", Q, 3, K(Q, Q, Q),
       zvQuatSquadControl(&d->q, &in[0]->q, &in[1]->q, &in[2]->q)),
    OP("QuatLerp", Q, 2, K(Q, Q), zvQuatLerp(&d->q, &in[0]->q, &in[1]->q, 0.3f)),
    OP("QuatSlerp", Q, 2, K(Q, Q), zvQuatSlerp(&d->q, &in[0]->q, &in[1]->q, 0.3f)),
    OP("QuatSlerpAcos", Q, 2, K(Q, Q), zvQuatSlerpAcos(&d->q, &in[0]->q, &in[1]->q, 0.3f)),
    OP("QuatSquad", Q, 4, K(Q, Q, Q, Q),
       zvQuatSquad(&d->q, &in[0]->q, &in[1]->q, &in[2]->q, &in[3]->q, 0.3f)),
};

// Random inputs: vectors with a fourth word, unit quaternions, affine
// matrices (row 3 0, 0, 0, 1, so the in-place rules that keep row 3 agree
// with a separate destination).
Slot Random(Kind k, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-3, 3);
  Slot s;
  // Fills the whole slot whatever the kind, so no operand has an uninitialised part.
  for (float& f : s.f) f = u(rng);
  if (k == Q) zvQuatNormalize(&s.q, &s.q);
  if (k == M) {
    // Elements 3, 7, 11 and 15 form row 3, as the matrix is stored column by column.
    s.m.m[3] = s.m.m[7] = s.m.m[11] = 0;
    s.m.m[15] = 1;
  }
  return s;
}

TEST(ZvAliasing, DestinationMayBeAnyInput) {
  // The fixed seed gives the same inputs on each run with the same library. Adding or moving a row
  // in kOps shifts the inputs of the rows after it.
  std::mt19937 rng(99);
  for (const Op& op : kOps) {
    int sameKind = 0, first = -1;
    for (int i = 0; i < op.n; ++i)
      if (op.in[i] == op.dst) {
        ++sameKind;
        if (first < 0) first = i;
      }
    ASSERT_GT(sameKind, 0) << op.name;
    for (int trial = 0; trial < 4; ++trial) {
      Slot inputs[4];
      for (int i = 0; i < op.n; ++i) inputs[i] = Random(op.in[i], rng);
      // k = -1: the destination is every input of its kind at once.
      for (int k = -1; k < op.n; ++k) {
        if (k >= 0 && op.in[k] != op.dst) continue;
        // With a single input of the destination's kind, aliasing all of them would repeat the
        // case where k names that input.
        if (k < 0 && sameKind < 2) continue;
        const int target = k < 0 ? first : k;
        auto aliased = [&](int i) { return op.in[i] == op.dst && (k < 0 || i == k); };
        Slot vals[4] = {};
        // Inputs that will share storage must hold one value, so both runs use the target's value
        // for them. For VecAdd with k = -1 both inputs become inputs[0], and the separate run
        // computes a + a as well.
        for (int i = 0; i < op.n; ++i) vals[i] = aliased(i) ? inputs[target] : inputs[i];

        // want starts with the target's value because an operation may leave part of its
        // destination as it was. The aliased destination starts with that value too, so the kept
        // parts agree.
        Slot sep[4] = {}, want = vals[target];
        Slot* sp[4];
        // Copies the value into a slot of its own and takes that slot's address, so in this run no
        // input overlaps the destination or another input.
        for (int i = 0; i < op.n; ++i) sp[i] = &(sep[i] = vals[i]);
        op.run(&want, sp);

        Slot same[4] = {};
        Slot* ap[4];
        for (int i = 0; i < op.n; ++i) {
          same[i] = vals[i];
          // Aliased inputs all point at the target slot, which is also passed as the destination
          // below. The others keep their own slots.
          ap[i] = aliased(i) ? &same[target] : &same[i];
        }
        op.run(&same[target], ap);
        // Compares bits rather than values, so a different rounding or even a zero with the other
        // sign counts as a failure.
        EXPECT_EQ(0, std::memcmp(&want, &same[target], Size(op.dst)))
            << op.name << " aliasing input " << k << " (-1: all), trial " << trial;
      }
    }
  }
}

}  // namespace

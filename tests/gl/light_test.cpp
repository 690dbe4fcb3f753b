// Light slots, their GL numbering and values, and the shader light values.
#include <cmath>
#include <cstring>

#include "renderlib/gl/zv_camera.h"
#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/gl/zv_light.h"
#include "renderlib/scene/zv_math.h"
#include "tests/gl/gl_context.h"

namespace {

// Follows a light from its slot record, through zvApplyLights, to the fixed-function GL lights and
// the zvShaderLights values. The fixture's helpers fill a description, store it in a slot and
// enable it, and the GL tests then call zvApplyLights before reading anything back. zvLights,
// zvShaderLights and the GL state are global and outlive a test, so set-up and tear-down reset
// them. The last test looks at the slot records alone and needs no GL context.
const float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};

class LightTest : public GlTest {
 protected:
  // A skip raised in the base SetUp only returns from that function, so the flag has to be tested
  // here before going on.
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    zvInitLights();
  }
  // The matrix is dropped before the lights are applied because zvApplyLights leaves the light
  // matrix in the modelview. A test that set one would otherwise shift the light positions of the
  // next.
  void TearDown() override {
    zvInitLights();
    zvSetLightMatrix(nullptr);
    zvApplyLights();
    glLoadIdentity();
  }
  static void Parallel(uint32_t slot, float x, float y, float z, float intensity = 1.0f) {
    zvLightDesc d;
    const float dir[3] = {x, y, z};
    zvMakeParallelLight(&d, kGrey, intensity, dir);
    zvSetLight(slot, &d, kZvLightParallel);
    zvSetLightEnable(slot, 1);
  }
  static void Point(uint32_t slot, float x, float y, float z, float start, float end) {
    zvLightDesc d;
    const float pos[3] = {x, y, z};
    zvMakePointLight(&d, kGrey, 1.0f, pos, start, end);
    zvSetLight(slot, &d, kZvLightPoint);
    zvSetLightEnable(slot, 1);
  }
  static void Spot(uint32_t slot, zvAngle inner, zvAngle outer) {
    zvLightDesc d;
    const float pos[3] = {0, 10, 0}, target[3] = {0, 0, 0};
    zvMakeSpotLight(&d, kGrey, 1.0f, pos, target, inner, outer, 2, 12);
    zvSetLight(slot, &d, kZvLightSpot);
    zvSetLightEnable(slot, 1);
  }
  // The -99 fill makes a component GL didn't write stand out. GL_SPOT_DIRECTION, for one, returns
  // three floats and leaves out[3] at -99.
  static void Get(int light, GLenum name, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = -99;
    glGetLightfv(GL_LIGHT0 + light, name, out);
  }
  static float GetOne(int light, GLenum name) {
    float v[4];
    Get(light, name, v);
    return v[0];
  }
  // Compares only as many components as the list holds, so a three-value list ignores the fourth
  // float of a Get result.
  static void ExpectVec(const float* got, std::initializer_list<float> want, float tol = 1e-6f) {
    int i = 0;
    for (float w : want) {
      EXPECT_NEAR(got[i], w, tol) << "component " << i;
      ++i;
    }
  }
  // Returns a bit mask rather than a count: GL lights 0 and 1 on gives 0x03, so a gap in the
  // numbering shows up too.
  static int EnabledLights() {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += glIsEnabled(GL_LIGHT0 + i) ? 1 << i : 0;
    return n;
  }
};

}  // namespace

TEST_F(LightTest, DefaultsLightNothing) {
  zvApplyLights();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(EnabledLights(), 0);
  EXPECT_EQ(zvShaderLights.parallelCount, 0);
  EXPECT_EQ(zvShaderLights.pointCount, 0);
  EXPECT_EQ(zvShaderLights.spotCount, 0);
  float ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  ExpectVec(ambient, {0.2f, 0.2f, 0.2f, 1.0f});
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  // Applying the lights must leave the matrix mode at modelview, where the fixture's
  // glLoadIdentity and later drawing expect it.
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(LightTest, ParallelLightAsTheGameSetsIt) {
  Parallel(0, 0, -1, 0, 2.0f);
  zvSetAmbientLight(0.1f, 0.3f, 0.4f);
  zvApplyLights();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(EnabledLights(), 1);
  float v[4];
  Get(0, GL_POSITION, v);
  // GL wants the vector towards a directional light, so the stored direction (0, -1, 0) arrives
  // negated, with w = 0 marking it as directional.
  ExpectVec(v, {0, 1, 0, 0});
  Get(0, GL_DIFFUSE, v);
  // Intensity scales the colour but not alpha: 0.5 grey times 2 gives 1, while alpha stays at 1.
  ExpectVec(v, {1, 1, 1, 1});
  Get(0, GL_SPECULAR, v);
  ExpectVec(v, {1, 1, 1, 1});
  Get(0, GL_AMBIENT, v);
  ExpectVec(v, {0, 0, 0, 1});
  EXPECT_EQ(GetOne(0, GL_SPOT_CUTOFF), 180.0f);
  EXPECT_EQ(GetOne(0, GL_CONSTANT_ATTENUATION), 1.0f);
  EXPECT_EQ(GetOne(0, GL_QUADRATIC_ATTENUATION), 0.0f);
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
  ExpectVec(v, {0.1f, 0.3f, 0.4f, 1.0f});
  EXPECT_EQ(zvShaderLights.parallelCount, 1);
}

TEST_F(LightTest, AtMostFourOfAKindAndParallelLightsFirst) {
  // Directions (1, 0, 0) to (5, 0, 0) have different lengths, and they aren't normalised, so the x
  // read back from GL tells which slot each light came from.
  for (uint32_t s = 0; s < 5; ++s) Parallel(s, static_cast<float>(s + 1), 0, 0);
  zvApplyLights();
  EXPECT_EQ(EnabledLights(), 0x0F);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(GetOne(l, GL_POSITION), -(l + 1.0f)) << "GL light " << l;
  // The fifth light is not merely passed over: zvApplyLights clears the enable flag in its slot,
  // so it stays off until enabled again.
  EXPECT_EQ(zvLights.slot[4].enabled, 0);
  EXPECT_EQ(zvShaderLights.parallelCount, 4);

  // A point light in slot 0 and a parallel light in slot 5: the parallel one
  // is GL light 0.
  zvInitLights();
  Point(0, 1, 2, 3, 2, 10);
  Parallel(5, 0, 0, -1);
  zvApplyLights();
  EXPECT_EQ(EnabledLights(), 0x03);
  float v[4];
  Get(0, GL_POSITION, v);
  ExpectVec(v, {0, 0, 1, 0});
  Get(1, GL_POSITION, v);
  ExpectVec(v, {1, 2, 3, 1});
  EXPECT_EQ(zvShaderLights.parallelCount, 1);
  EXPECT_EQ(zvShaderLights.pointCount, 1);
}

TEST_F(LightTest, PointFallOff) {
  Point(0, 0, 0, 0, 2, 10);
  Point(1, 0, 0, 0, 0, 5);
  zvApplyLights();
  EXPECT_EQ(GetOne(0, GL_CONSTANT_ATTENUATION), 1.0f);
  EXPECT_EQ(GetOne(0, GL_LINEAR_ATTENUATION), 0.0f);
  // Quadratic attenuation is one over the square of the start distance: a start of 2 gives 1 / 4 =
  // 0.25. A start of 0 would divide by zero, and light 1 shows the large finite value used in its
  // place.
  EXPECT_EQ(GetOne(0, GL_QUADRATIC_ATTENUATION), 0.25f);
  EXPECT_EQ(GetOne(1, GL_QUADRATIC_ATTENUATION), 1e12f);
  EXPECT_EQ(zvShaderLights.pointFallOffEnd[0], 10.0f);
  // The shader scale is 1 / (end - start): 1 / (10 - 2) = 0.125 here and 1 / (5 - 0) = 0.2 for the
  // second light.
  EXPECT_EQ(zvShaderLights.pointFallOffScale[0], 0.125f);
  EXPECT_EQ(zvShaderLights.pointFallOffScale[1], 0.2f);
  EXPECT_EQ(GetOne(0, GL_SPOT_CUTOFF), 180.0f);
}

TEST_F(LightTest, SpotConeAndAngleScale) {
  Spot(0, 0x1000, 0x2000);  // 22.5 and 45 degrees
  Spot(1, 0x2000, 0x2000);  // a hard-edged cone
  Spot(2, 0x2000, 0x1000);  // an inner cone wider than the outer one
  zvApplyLights();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(zvShaderLights.spotCount, 3);
  float v[4];
  Get(0, GL_SPOT_DIRECTION, v);
  // The direction is the unit vector from the position (0, 10, 0) to the target at the origin.
  ExpectVec(v, {0, -1, 0});
  Get(0, GL_POSITION, v);
  ExpectVec(v, {0, 10, 0, 1});
  // The GL cutoff comes from the outer angle. A full turn is 0x10000, so 0x2000 is 45 degrees.
  EXPECT_NEAR(GetOne(0, GL_SPOT_CUTOFF), 45.0f, 1e-4);
  EXPECT_EQ(GetOne(0, GL_SPOT_EXPONENT), 0.0f);
  EXPECT_EQ(GetOne(0, GL_QUADRATIC_ATTENUATION), 0.25f);
  // The scale is negative because the cosine falls as the angle grows: 1 / (0.7071 - 0.9239) is
  // about -4.6. Equal or swapped angles would give a zero or positive divisor, so both end at
  // -1e12.
  EXPECT_NEAR(zvShaderLights.spotAngleScale[0], 1.0f / (zvCos(0x2000) - zvCos(0x1000)), 1e-3);
  EXPECT_LT(zvShaderLights.spotAngleScale[0], 0.0f);
  EXPECT_EQ(zvShaderLights.spotAngleScale[1], -1e12f);
  EXPECT_EQ(zvShaderLights.spotAngleScale[2], -1e12f) << "cos outer - cos inner of 1e-12 or more";
  EXPECT_EQ(zvShaderLights.spotFallOffEnd[0], 12.0f);
  EXPECT_EQ(zvShaderLights.spotFallOffScale[0], 0.1f);
}

TEST_F(LightTest, UncountedTypesComeLastFromTheirPosition) {
  Parallel(0, 1, 0, 0);
  zvLightDesc d;
  const float dir[3] = {0, -1, 0};
  zvMakeParallelLight(&d, kGrey, 1.0f, dir);
  // Numbering takes the counted kinds first: slot 0 becomes GL light 0, the point light in slot 2
  // becomes light 1, and slot 1 comes last as light 2. This one is sent with its position and w =
  // 1, not as a direction.
  zvSetLight(1, &d, 0x101);  // read as parallel, but not a counted kind
  zvSetLightPosition(1, 3, 4, 5);
  zvSetLightEnable(1, 1);
  Point(2, 0, 0, 0, 1, 2);
  zvApplyLights();
  EXPECT_EQ(zvLights.slot[1].type, 0x101u);
  EXPECT_EQ(zvShaderLights.parallelCount, 1);
  float v[4];
  Get(2, GL_POSITION, v);
  ExpectVec(v, {3, 4, 5, 1});
  Get(2, GL_SPOT_DIRECTION, v);
  ExpectVec(v, {0, -1, 0});
  Get(1, GL_POSITION, v);
  ExpectVec(v, {0, 0, 0, 1});  // the point light
}

TEST_F(LightTest, SlotImageAndLightMatrix) {
  zvLightDesc d;
  const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f}, diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f};
  const float specular[4] = {0.9f, 0.8f, 0.7f, 0.6f}, position[4] = {1, 2, 3, 1}, direction[3] = {0, 0, -1};
  zvMakeLightImage(&d, ambient, diffuse, specular, position, direction, 4, 30, 2, 0.5f, 0.125f);
  zvSetLight(0, &d, kZvLightImage);
  zvSetLightEnable(0, 1);
  zvMatrix m;
  zvMatTrans(&m, 0, 0, -5);
  zvSetLightMatrix(&m);
  zvApplyLights();
  float v[4];
  Get(0, GL_AMBIENT, v);
  ExpectVec(v, {0.1f, 0.2f, 0.3f, 0.4f});
  Get(0, GL_DIFFUSE, v);
  ExpectVec(v, {0.5f, 0.6f, 0.7f, 0.8f});
  Get(0, GL_POSITION, v);  // in eye space, through the light matrix
  // GL transforms a light position by the modelview current when it is set, so z reads back as 3 -
  // 5 = -2.
  ExpectVec(v, {1, 2, -2, 1});
  EXPECT_EQ(GetOne(0, GL_SPOT_EXPONENT), 4.0f);
  EXPECT_EQ(GetOne(0, GL_SPOT_CUTOFF), 30.0f);
  EXPECT_EQ(GetOne(0, GL_CONSTANT_ATTENUATION), 2.0f);
  EXPECT_EQ(GetOne(0, GL_LINEAR_ATTENUATION), 0.5f);
  EXPECT_EQ(GetOne(0, GL_QUADRATIC_ATTENUATION), 0.125f);
  float mv[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  // The light matrix is still loaded after zvApplyLights; callers that need another modelview must
  // load it themselves.
  EXPECT_EQ(mv[14], -5.0f);
  zvSetLightMatrix(nullptr);
  EXPECT_EQ(zvLights.matrix.m[14], 0.0f);
}

// Light directions from rotation angles: (0, 0, -1) turned like a node of
// the same rotation order.
TEST(LightRotation, DirectionMatchesTheNodeRotation) {
  struct Case {
    const char* name;
    int32_t order;
    void (*rotate)(zvMatrix*, zvAngle, zvAngle, zvAngle);
  } const cases[] = {
      {"xyz", kZvOrderXYZ, zvMatRotXYZ},
      {"xzy", kZvOrderXZY, zvMatRotXZY},
      {"zxy", kZvOrderZXY, zvMatRotZXY},
  };
  // Three different non-zero angles, about 33.8, -12.7 and 47.8 degrees, make the result depend on
  // the rotation order, so a mixed-up order can't pass.
  const zvAngle ax = 0x1800, ay = -0x0900, az = 0x2200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zvInitLights();
    zvSetLightRotation(3, c.order, ax, ay, az);
    zvMatrix r;
    c.rotate(&r, ax, ay, az);
    const zvVec down = {0, 0, -1};
    zvVec want;
    zvVecTransformDir(&want, &r, &down);
    const float* got = zvLights.slot[3].direction;
    EXPECT_NEAR(got[0], want.x, 1e-5);
    EXPECT_NEAR(got[1], want.y, 1e-5);
    EXPECT_NEAR(got[2], want.z, 1e-5);
  }
  // Out-of-range slots are ignored; a record of no known kind changes only
  // the type.
  zvInitLights();
  zvSetLightRotation(8, kZvOrderXYZ, 0x4000, 0, 0);
  zvSetLightEnable(9, 1);
  zvLightDesc d;
  const float dir[3] = {1, 0, 0};
  zvMakeParallelLight(&d, kGrey, 3.0f, dir);
  zvSetLight(8, &d, kZvLightParallel);
  zvSetLight(2, &d, 0x3);
  // The type is stored even though it is unknown, but the 3.0 intensity and the x direction of the
  // record are not; the values from zvInitLights remain.
  EXPECT_EQ(zvLights.slot[2].type, 3u);
  EXPECT_EQ(zvLights.slot[2].intensity, 1.0f);
  EXPECT_EQ(zvLights.slot[2].direction[2], -1.0f);
}

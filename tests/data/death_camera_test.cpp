/*
 * Runs the death camera reader on small Lua stage files in a temporary data root and checks the
 * parameter block it fills. A test loads a stage by name, then queries the block by camera index
 * or by a value in a script row. The block and the script error outlive a test, so the fixture
 * clears both afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/death_camera.h"
#include "tests/data/mini_root.h"

namespace {

class DeathCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptErrorClearForTest();
    WriteCommonFiles(root_);
  }
  void TearDown() override {
    DieCameraRelease();
    ScriptErrorClearForTest();
  }
  TempDataRoot root_;
};

// Queries on a released block return 0 and leave the output as it was, hence the nonzero start
// values.
TEST_F(DeathCameraTest, EmptyBlockFindsNothing) {
  DieCameraRelease();
  float out[3] = {7, 8, 9};
  float angle = 5;
  EXPECT_EQ(DieScriptFindPos(out, 0), 0);
  EXPECT_EQ(DieScriptFindAngle(&angle, 0), 0);
  EXPECT_EQ(DieScriptFindValue(&angle, 0), 0);
  EXPECT_EQ(DieCameraPos(out, 0), 0);
  EXPECT_FLOAT_EQ(out[0], 7);
  EXPECT_FLOAT_EQ(angle, 5);
  SetDeathCameraFlag(1);
  EXPECT_EQ(GetDeathCameraFlag(), 1u);
}

// The -1 rows end the lists and are not counted, so each list gives 2. Positions and angles are
// found by the last column (78 gives x 11), the value by the first (4 gives 30).
TEST_F(DeathCameraTest, ReadsCameraPositionsAndScriptRows) {
  root_.Write("lua/stage/alpha/stage_param.lua",
              "die_camera_pos = { { 0, 1.0, 2.0, 3.0 }, { 0, 4.0, 5.0, 6.0 }, { -1 } }\n"
              "die_script_param = {\n"
              "  { 3, 10.0, 0.0, 20.0, 90.0, 45.0, 77 },\n"
              "  { 4, 11.0, 0.0, 21.0, 180.0, 30.0, 78 },\n"
              "  { -1 },\n}\n");
  int camera = 0;
  EXPECT_EQ(DieCameraLoad("alpha", &camera), 0);
  const DeathCameraParams* d = GetDeathCameraParams();
  EXPECT_EQ(d->camera_object, &camera);
  ASSERT_EQ(d->camera_count, 2u);
  ASSERT_EQ(d->script_count, 2u);

  float pos[3] = {0, 0, 0};
  EXPECT_EQ(DieCameraPos(pos, 1), 1);
  EXPECT_FLOAT_EQ(pos[2], 6.0f);
  EXPECT_EQ(DieCameraPos(pos, 2), 0);
  EXPECT_EQ(DieScriptFindPos(pos, 78), 1);
  EXPECT_FLOAT_EQ(pos[0], 11.0f);
  EXPECT_FLOAT_EQ(pos[2], 21.0f);
  float value = 0;
  EXPECT_EQ(DieScriptFindAngle(&value, 77), 1);
  EXPECT_FLOAT_EQ(value, 90.0f);
  EXPECT_EQ(DieScriptFindValue(&value, 4), 1);
  EXPECT_FLOAT_EQ(value, 30.0f);
  EXPECT_EQ(DieScriptFindPos(pos, 3), 0);  // 3 is an id, not a key

  DieCameraRelease();
  EXPECT_EQ(GetDeathCameraParams()->camera_count, 0u);
  EXPECT_EQ(GetDeathCameraParams()->camera_object, nullptr);
}

// The camera object is stored even when the load fails.
TEST_F(DeathCameraTest, FailedStageFileSkipsTheReads) {
  int camera = 0;
  EXPECT_EQ(DieCameraLoad("absent", &camera), 1);
  EXPECT_EQ(GetDeathCameraParams()->camera_count, 0u);
  EXPECT_EQ(GetDeathCameraParams()->camera_object, &camera);
  ASSERT_NE(ScriptErrorText(), nullptr);
  EXPECT_NE(std::string(ScriptErrorText()).find("/lua/stage/absent/stage_param.lua"),
            std::string::npos);

  // The table is set before the error is raised, yet the count stays 0: a failed run discards it.
  root_.Write("lua/stage/broken/stage_param.lua", "die_camera_pos = { { 0, 1, 2, 3 } }\nerror('x')\n");
  EXPECT_EQ(DieCameraLoad("broken", &camera), 1);
  EXPECT_EQ(GetDeathCameraParams()->camera_count, 0u);
}

}  // namespace

// The game camera: eased and rate-limited turns, shake and the unshaken
// view copy, the field of view from the walker's view angle, and the
// enemy-pool walk of the lock-on upkeep.
#include <cmath>

#include "enemy/enemy_query.h"
#include "render/angle.h"
#include "framework/player_walker.h"
#include "tests/camera/camera_fixture.h"
#include "tests/data/mini_root.h"

namespace {

// Uses EXPECT_NE because gtest's ASSERT macros only compile in functions returning void; a failed
// creation is recorded and the null still reaches the caller.
CameraObject* GameCamera() {
  CameraObject* c = CreateGameCamera();
  EXPECT_NE(c, nullptr);
  return c;
}

float Heading(const CameraObject* c) { return ObjYawDeg(&c->task); }

// Puts the look-at point 10 units from the camera by spherical coordinates: heading 0 lies along
// +x, 90 along +z, and elevation lifts y. The point is fixed from the position at the call, so a
// camera that moves later sees another heading.
void LookAtHeading(CameraObject* c, float heading, float elevation) {
  const float h = heading * 3.14159265f / 180.0f, e = elevation * 3.14159265f / 180.0f;
  c->look_at = {c->task.position.x + 10.0f * cosf(h) * cosf(e), c->task.position.y + 10.0f * sinf(e),
                c->task.position.z + 10.0f * sinf(h) * cosf(e)};
}

TEST_F(CameraTest, TurnsAccelerateByTheStepUpToTheCapThenEaseInByATenth) {
  struct Case {
    const char* name;
    float aside;
    bool reaches_cap;
  };
  // The rate grows by 0.1 a frame, so reaching 4.0 takes 40 frames and about 82 degrees. The 170
  // degree turn has 160 before the last 10 where it eases, enough for the cap; the 40 degree turn
  // has only 30 and peaks near 2.4.
  const Case cases[] = {{"40 degrees aside", 40.0f, false}, {"170 degrees aside", 170.0f, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearTaskGroup(kGroupCameras);
    CameraObject* c = GameCamera();
    const float start = Heading(c);
    LookAtHeading(c, start + k.aside, 0.0f);
    float peak = 0.0f;
    for (int frame = 1; frame <= 200; ++frame) {
      // Measured before the turn, because the eased rate is a tenth of what was left when the
      // frame began.
      const float left = AngleDiffDeg(start + k.aside, Heading(c));
      TurnTowardLookAt(c, 10.0f, 4.0f, 0.1f);
      if (frame <= 3) {
        EXPECT_NEAR(c->yaw_rate, 0.1f * frame, 1e-5f) << "frame " << frame;
      }
      if (fabsf(left) <= 10.0f) {
        EXPECT_NEAR(c->yaw_rate, 0.1f * left, 1e-3f) << "frame " << frame;
      }
      peak = fmaxf(peak, c->yaw_rate);
      EXPECT_EQ(c->pitch_rate, 0.0f);
    }
    EXPECT_LE(peak, 4.0f);
    if (k.reaches_cap) {
      EXPECT_FLOAT_EQ(peak, 4.0f);
    }
    EXPECT_NEAR(AngleDiffDeg(start + k.aside, Heading(c)), 0.0f, 0.15f);  // turns truncate to binary angles
  }
}

TEST_F(CameraTest, AYawLimitOfZeroKeepsTheHeadingWhileThePitchFollows) {
  CameraObject* c = GameCamera();
  const float start = Heading(c);
  c->yaw_limit = 0.0f;
  LookAtHeading(c, start + 30.0f, 20.0f);
  for (int frame = 0; frame < 120; ++frame) TurnTowardLookAt(c, 10.0f, 4.0f, 0.1f);
  float z[3];
  ObjGetAxisZ(&c->task, z);
  EXPECT_NEAR(AngleDiffDeg(Heading(c), start), 0.0f, 1e-3f);
  EXPECT_NEAR(VecElevationDeg(z), 20.0f, 0.15f);
}

TEST_F(CameraTest, AWeakerShakeIsIgnoredAStrongerOneRestartsAndANegativeOneStartsNothing) {
  struct Case {
    const char* name;
    float second;  // after 10 of 30 frames of strength 1: 2/3 remains
    uint16_t frames_left;
    int16_t total;
  };
  // The strength fades linearly, so 20 of 30 frames leave 0.667, and 0.6 and 0.7 lie just either
  // side. Comparing with the starting strength of 1 would wrongly ignore 0.7. An ignored call
  // leaves 20 of 30 standing; an accepted one sets both counts to 40.
  const Case cases[] = {
      {"weaker than what remains", 0.6f, 20, 30},
      {"stronger than what remains", 0.7f, 40, 40},
      {"negative", -5.0f, 20, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearTaskGroup(kGroupCameras);
    CameraObject* c = GameCamera();
    StartCameraShake(c, -1.0f, 30);
    EXPECT_EQ(c->shake_total, 0) << "a negative strength on a still camera";
    StartCameraShake(c, 1.0f, 30);
    // Each view update uses up one frame of the shake.
    for (int f = 0; f < 10; ++f) UpdateCameraView(c);
    StartCameraShake(c, k.second, 40);
    EXPECT_EQ(c->shake_frames_left, k.frames_left);
    EXPECT_EQ(c->shake_total, k.total);
  }
}

TEST_F(CameraTest, AShakeMovesTheTargetButNeverTheEyeOrTheViewCopy) {
  CameraObject* c = GameCamera();
  const zvVec eye = c->task.position;
  StartCameraShake(c, 3.0f, 60);
  // Gathered over the whole shake, since the offset may be tiny in a single frame; one axis in one
  // frame is enough.
  bool target_moved = false;
  for (int f = 0; f < 60; ++f) {
    UpdateCameraView(c);
    zvCameraData copy;
    GetGameCameraData(&copy);
    const float* d = c->record.data.eye;
    EXPECT_EQ(d[0], eye.x);
    EXPECT_EQ(d[1], eye.y);
    EXPECT_EQ(d[2], eye.z);
    float z[3];
    ObjGetAxisZ(&c->task, z);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(copy.eye[k], d[k]);
      // The unshaken target is the eye plus the unit forward axis, so it lies one unit ahead.
      EXPECT_NEAR(copy.look.target[k], d[k] + z[k], 1e-6f);
      if (fabsf(c->record.data.look.target[k] - copy.look.target[k]) > 1e-3f) target_moved = true;
    }
  }
  EXPECT_TRUE(target_moved);
}

TEST_F(CameraTest, TheFieldOfViewComesFromTheWalkersViewAngle) {
  struct Case {
    float view_angle;
    zvAngle fov;
  };
  // The expected values match three quarters of the view angle in 65535ths of a turn, truncated:
  // 80 gives 60 degrees, 10922.5, so 10922.
  const Case cases[] = {{80.0f, 10922}, {60.0f, 8191}, {0.0f, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.view_angle);
    ClearTaskGroup(kGroupCameras);
    // Set before the camera is created, as no update runs before the checks.
    CameraWalker()->view[kWalkerViewAngle] = k.view_angle;
    CameraObject* c = GameCamera();
    EXPECT_EQ(c->record.data.fov, k.fov);
    EXPECT_EQ(c->record.type, kZvCameraUpVector);
    EXPECT_EQ(c->view_angle, k.view_angle);
  }
}

TEST_F(CameraTest, TheBridgeModeStandsAtTheStagesBridgeViewAndStays) {
  CameraTestStageId() = 102;
  CameraWalkerReset();
  CameraObject* c = GameCamera();
  SetGameCameraBridgeMode();
  EXPECT_EQ(c->task.group_byte2, kCameraModeBridge);
  for (int f = 0; f < 30; ++f) UpdateGameCamera(&c->task);
  EXPECT_EQ(c->task.group_byte2, kCameraModeBridge);
  EXPECT_FLOAT_EQ(c->task.position.z, -20.0f);  // bridge_camera_pos of the bridge stage
  float z[3];
  ObjGetAxisZ(&c->task, z);
  EXPECT_NEAR(VecYawDeg(z), 90.0f, 0.1f);  // toward bridge_lookat_pos
}

// A stage with more placements than the enemy pool holds: the lock-on upkeep
// walks at most the pool.
TEST(CameraEnemyWalk, IsBoundedByThePool) {
  TempDataRoot root;
  WriteCommonFiles(root);
  std::string rows;
  for (int i = 0; i < 200; ++i) rows += PlacementRow(i, 0, 0, 0, 1, "ai_t_rex");
  WriteStage(root, "big", PlainStage(rows, 1));
  root.Write("lua/stage/stage_list.lua", "stage_list = { { 10, \"big\" }, { -1, \"\" } }\n");
  CameraTestStageId() = 10;
  StageContextBind(CameraTestStage, CameraTestPhase);
  StageDataInit();
  // Shows that all 200 placements loaded, so the 128 below comes from the walk's own bound and not
  // from a shortened stage.
  ASSERT_EQ(StageEnemyCount(), 200u);
  EXPECT_EQ(CameraEnemyWalkCount(), 128u);
  EXPECT_EQ(EnemyGetLookAt(), nullptr);
  // No fixture cleans up here, so the test itself releases the scripts and stage data and then
  // unbinds the context.
  EnemyScriptRelease();
  StageDataRelease();
  StageContextBind(nullptr, nullptr);
  ScriptErrorClearForTest();
}

}  // namespace

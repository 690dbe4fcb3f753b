// Stage part kinds: their draw fields and the scene-to-motion table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/task.h"
#include "render/model_manager.h"
#include "render/stage_parts.h"

namespace {

// Checks how stage parts pick their motion and how each kind sets up its task object. The first
// test maps a scene name and part kind to a motion name. The second runs the create functions on
// zeroed objects, then their update, in a scene without part models. The scene name is global, so
// that test empties it at the end.
TEST(StageParts, MotionNamesBySceneAndPart) {
  struct Case {
    const char* scene;
    int32_t kind;
    const char* motion;  // null: none
  };
  // The scene's number loses its leading zero, so meadow_02 becomes MEA_2. The opening scene
  // borrows the meadow's motion, and an unknown scene or the checker part has none.
  const Case cases[] = {
      {"jungle_a_01", kStagePartBase, "MOT_JU_A_1_BASE"},
      {"jungle_b_03", kStagePartSky, "MOT_JU_B_3_SKY"},
      {"meadow_02", kStagePartDistant, "MOT_MEA_2_DISTANT"},
      {"ruins_01", kStagePartSobj, "MOT_RUI_1_SOBJ"},
      {"bonus_03", kStagePartEffect, "MOT_BONUS_3_EFFECT"},
      {"opening_01", kStagePartBase, "MOT_MEA_1_BASE"},
      {"debug_room", kStagePartBase, nullptr},
      {"jungle_a_01", kStagePartChecker, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.kind));
    const char* name = StagePartMotionName(c.scene, c.kind);
    if (c.motion == nullptr) {
      EXPECT_EQ(name, nullptr);
    } else {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name, c.motion);
    }
  }
}

TEST(StageParts, SetUpsGiveLayerFogAndShadows) {
  struct Case {
    const char* name;
    TaskFunc create;
    uint32_t layer;
    uint8_t fog, shadows;
  };
  const Case cases[] = {
      {"sky", StageSkyCreate, 2, 0xff, 0},    {"distant", StageDistantCreate, 2, 1, 0},
      {"base", StageBaseCreate, 4, 0, 1},     {"objects", StageSobjCreate, 5, 0, 1},
      {"effect", StageEffectCreate, 5, 0xff, 0},
  };
  // A scene without its part models: the parts still come up, unbound.
  snprintf(GetModelManager()->sceneName, kNameBytes, "%s", "debug_room");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskObject o;
    memset(&o, 0, sizeof o);
    // A layer that no case expects, so the check below passes only if the create function sets it.
    o.draw_layer = 99;
    c.create(&o);
    EXPECT_EQ(o.visible, 1);
    EXPECT_EQ(o.draw_layer, c.layer);
    EXPECT_EQ(o.model.fog_record, c.fog);
    EXPECT_EQ(o.model.shadow_receive, c.shadows);
    EXPECT_EQ(o.update, UpdateStagePart);
    // One update with no model bound must get through.
    o.update(&o);
    ClearModelInstance(&o.model);
  }
  TaskObject o;
  memset(&o, 0, sizeof o);
  CheckerFloorCreate(&o);
  EXPECT_EQ(o.visible, 0);
  // The checker floor starts hidden and shows only after its first update.
  o.update(&o);
  EXPECT_EQ(o.visible, 1);
  GetModelManager()->sceneName[0] = 0;
}

}  // namespace

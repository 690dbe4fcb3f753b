// The demo data holds what the front-end screens and the egg stage ask for
// by name: every model and motion is in the static lists or in the lists of
// the scene set that is current when they are asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/data_root.h"
#include "render/scene_list.h"

namespace {

class FrontEndDataTest : public testing::Test {
 protected:
  void SetUp() override {
    DataRootSet(DINO_DEMO_ROOT);
    LoadSceneList();
  }
  void TearDown() override {
    FreeSceneLists();
    DataRootSet(kDefaultDataRoot);
  }
  static const SceneEntry* Scene(const char* name) {
    for (uint32_t s = 0; s < CountScenes(); ++s)
      if (strcmp(GetSceneTable()[s].name, name) == 0) return &GetSceneTable()[s];
    return nullptr;
  }
  static bool HasModel(const SceneEntry& scene, const char* name) {
    for (uint32_t i = 0; i < GetStaticModelCount(); ++i)
      if (strcmp(GetStaticModelRows()[i].name, name) == 0) return true;
    for (const StaticModelRow* r = scene.models; r->file; ++r)
      if (strcmp(r->name, name) == 0) return true;
    return false;
  }
  static bool HasMotion(const SceneEntry& scene, const char* name) {
    for (uint32_t i = 0; i < GetStaticMotionCount(); ++i)
      if (strcmp(GetStaticMotionRows()[i].name, name) == 0) return true;
    for (const StaticMotionRow* r = scene.motions; r->file; ++r)
      if (strcmp(r->name, name) == 0) return true;
    return false;
  }
};

TEST_F(FrontEndDataTest, EveryModelAndMotionAScreenNamesIsInItsScenesLists) {
  struct Need {
    const char* scene;
    const char* model;   // null: none
    const char* motion;  // null: none
  };
  const Need needs[] = {
      // The weapon select's three weapons with their turns.
      {"weapon_select", "MDL_SHOT_GUN", "MOT_SHOTGUN_SELECT"},
      {"weapon_select", "MDL_RIFLE", "MOT_RIFLE_SELECT"},
      {"weapon_select", "MDL_BOW", "MOT_BOW_SELECT"},
      // The bonus title's (and the bonus result's) models: the Oviraptor,
      // the rifle, the eggs and the rope bridge.
      {"bonus_title", "OVI", "OVI_IDLE_A"},
      {"bonus_title", "MDL_RIFLE", "MOT_RIFLE_SELECT"},
      {"bonus_title", "EGG", nullptr},
      {"bonus_title", "BRIDGE_OBJ", nullptr},
      // The eggs the egg stage sets out.
      {"bonus_01", "EGG", nullptr},
  };
  for (const Need& n : needs) {
    const SceneEntry* scene = Scene(n.scene);
    ASSERT_NE(scene, nullptr) << n.scene;
    if (n.model != nullptr) {
      EXPECT_TRUE(HasModel(*scene, n.model)) << n.scene << ": " << n.model;
    }
    if (n.motion != nullptr) {
      EXPECT_TRUE(HasMotion(*scene, n.motion)) << n.scene << ": " << n.motion;
    }
  }
}

}  // namespace

// The dinosaurs of the demo data set loaded through the scene loader: every
// model a kind binds, with the nodes its hit zones,
// events and requests name, and every motion of its motion-name table at
// the length the kind's frame tests need.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "enemy/enemy_kind_assets.h"
#include "framework/data_root.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "tools/lib/demo_art.h"
#include "renderlib/scene/zv_nodename.h"
#include "tests/enemy/enemy_stage.h"
#include "tests/model_teardown.h"

namespace {

// Loads one demo scene for the whole suite into the global model manager, then checks by name what
// was loaded against the rows of kDinoKindAssets. A kind is its index there, and kNamed must hold
// its rows in the same order. The tests share whatever scene is loaded, so one that loads another
// has to put the first back before it ends.
class DinoAssetsTest : public testing::Test {
 protected:
  // The buffer fake goes in before any scene is loaded, so that buffers made for the models land
  // in memory. A refused data root ends the setup here, with no scene loaded.
  static void SetUpTestSuite() {
    enemy_test::FakeBuffers();
    ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
    LoadSceneList();
    LoadScene(kDemoScenes[0]);
  }
  // The GL defaults come back last, so that whatever the releases free still goes to the fake that
  // made it. The data root is global too and is reset for later suites.
  static void TearDownTestSuite() {
    ReleaseScene();
    FreeLoadedModels();
    DataRootSet(kDefaultDataRoot);
    zvGLUseDefaults();
  }
  // Entries without a loaded motion are passed over, so a name that is listed but not loaded gives
  // nullptr just as an unknown name does.
  static const zvMotion* Motion(const char* name) {
    for (const MotionEntry& e : GetModelManager()->motions)
      if (e.motion != nullptr && strcmp(e.name, name) == 0) return e.motion;
    return nullptr;
  }
};

// The nodes each kind's events, requests and checks name.
const std::vector<std::vector<const char*>> kNamed = {
    {"LfinC_root", "RfinC_root", "Larm_root", "Rleg_bone1", "Lleg_bone1", "chest_root", "chest_bone2"},
    {"Lhand_bone", "Rhand_bone", "Lankle_bone", "Rankle_bone", "chest_eff", "Larm_root", "Rarm_root", "tail_bone5",
     "Lleg_bone2", "Rleg_bone2"},
    {"Lfing_bone", "Rfing_bone", "LfinA_eff", "RfinA_eff", "tri", "Lleg_bone2", "Rleg_bone2"},
    {"Pte", "neck_root"},
    {"LfinB_eff", "RfinB_eff", "chest_eff", "Lleg_root", "Rleg_root", "chest_bone2", "Lleg_bone1", "ovi", "_Egg_con"},
    {"LfinB_eff", "RfinB_eff", "chest_eff", "Lleg_root", "Rleg_root", "chest_bone2", "Lleg_bone1", "vel"},
    {"LfinB_root", "RfinB_root", "Rarm_root", "Lleg_root"},
    {"Lhand_eff", "Rhand_eff", "Lankle_eff", "Rankle_eff", "chest_eff", "Lleg_root", "Rleg_root", "tail_eff3",
     "Larm_root", "Rarm_root"},
    {"Lankle_eff1", "Rankle_eff", "Lankle_eff", "Rankle_eff1", "apa", "Larm_root", "Rarm_root", "Lankle_bone1",
     "Rankle_bone"},
    {"Lhand_eff", "Rhand_eff", "Lankle_eff", "Rankle_eff", "Larm_root", "Rarm_root"},
};

TEST_F(DinoAssetsTest, EveryModelHasTheNodesItsKindNames) {
  for (int kind = 0; kind < kEnemyKinds; kind++) {
    const DinoKindAssets& a = kDinoKindAssets[kind];
    // The model list of a kind ends at a null name.
    for (int m = 0; a.models[m] != nullptr; m++) {
      SCOPED_TRACE(a.models[m]);
      const ModelEntry* e = FindModelByName(a.models[m]);
      ASSERT_NE(e, nullptr);
      ASSERT_NE(e->object, nullptr);
      ASSERT_NE(e->nodeNames, nullptr);
      // A copy, since the waist node asked of every kind is added to it.
      std::vector<const char*> names = kNamed[kind];
      names.push_back("west_root");
      // The lookup gives a node index, and 0 is a valid one, so only a negative result means
      // missing.
      for (const char* n : names) EXPECT_GE(zvFindNodeByName(e->nodeNames, n), 0) << n;
      // Hit zones: parts, vital parts, the lock-on and view points.
      uint32_t all = 0;
      int parts = 0;
      for (int32_t n = 0; n < e->object->nodeCount; n++) {
        // The zone bits are gathered over the whole model: each required bit may sit on a
        // different node.
        all |= e->hitZones[n];
        if (e->hitZones[n] & kHitColl) {
          parts++;
          EXPECT_GT(e->object->nodes[n].boundRadius, 0.0f) << zvGetNodeName(e->nodeNames, n);
        }
      }
      for (uint32_t bit : {kHitColl, kHitVital, kHitHead, kHitNeck, kHitChest, kHitWaist, kHitLleg, kHitRleg,
                           kHitLarm, kHitRarm, kHitTail, kHitCdisp, kHitVdisp})
        EXPECT_TRUE(all & bit) << std::hex << bit;
      EXPECT_LE(parts, 32);
    }
  }
  // Armour, plates and horns where the kinds' damage rules read them.
  const struct {
    const char* model;
    uint32_t bit;
  } features[] = {{"ANKYLO", kHitHard}, {"STEGO", kHitFin}, {"TRICERA", kHitHorn}};
  for (const auto& f : features) {
    SCOPED_TRACE(f.model);
    const ModelEntry* e = FindModelByName(f.model);
    ASSERT_NE(e, nullptr);
    uint32_t all = 0;
    for (int32_t n = 0; n < e->object->nodeCount; n++) all |= e->hitZones[n];
    EXPECT_TRUE(all & f.bit);
  }
}

TEST_F(DinoAssetsTest, EveryMotionOfEveryTableIsLoadedAtItsLength) {
  for (int kind = 0; kind < kEnemyKinds; kind++) {
    const DinoKindAssets& a = kDinoKindAssets[kind];
    // The scene test below reads row motion_rows - 1, which would wrap round on an empty table.
    ASSERT_GT(a.motion_rows, 0u);
    // Starting at -1 lets number 0 pass. The numbers must then rise strictly: 0, 1, 4 passes with
    // its gap, 0, 1, 1 fails.
    int32_t last = -1;
    for (uint32_t i = 0; i < a.motion_rows; i++) {
      const DinoMotionRow& row = a.motions[i];
      SCOPED_TRACE(row.name);
      EXPECT_GT(row.number, last) << "rows in number order";
      EXPECT_LT(row.number, static_cast<int32_t>(a.table_size));
      last = row.number;
      EXPECT_EQ(strncmp(row.name, a.prefix, strlen(a.prefix)), 0);
      // Compares addresses: the lookup must give this very row, not an equal one.
      EXPECT_EQ(DinoMotionByNumber(kind, row.number), &row);
      const zvMotion* m = Motion(row.name);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->end, static_cast<float>(row.frames));
      EXPECT_GE(row.frames, 60) << "every motion outlasts a blend and a reaction";
      EXPECT_GT(m->trackCount, 0);
    }
  }
}

TEST_F(DinoAssetsTest, EveryDemoSceneLoadsEveryKind) {
  for (int i = 0; i < kDemoSceneCount; i++) {
    SCOPED_TRACE(kDemoScenes[i]);
    LoadScene(kDemoScenes[i]);
    for (int kind = 0; kind < kEnemyKinds; kind++) {
      const DinoKindAssets& a = kDinoKindAssets[kind];
      for (int m = 0; a.models[m] != nullptr; m++) EXPECT_NE(FindModelByName(a.models[m]), nullptr) << a.models[m];
      // Only the last motion of each table is looked up here; the test above goes through every
      // row, in the first scene.
      EXPECT_NE(Motion(a.motions[a.motion_rows - 1].name), nullptr) << a.motions[a.motion_rows - 1].name;
    }
  }
  // The suite's setup runs only once, so later tests need the first scene back.
  LoadScene(kDemoScenes[0]);
}

// Frames the kinds test on exact motion frames; each motion must run past them.
TEST_F(DinoAssetsTest, MotionsRunPastTheFramesTheKindsTest) {
  const struct {
    int kind;
    const char* name;
    // The highest frame tested. With 365 for STEGO_IDLE_B, end - 1 must exceed 365, so a
    // whole-frame motion needs an end of at least 367.
    int frame;
  } cases[] = {
      {0, "TREX_CHARGE_BITE", 55},        {0, "TREX_SPOT_TAIL_ATK_L", 210},  {0, "TREX_HUNTING_LEAN_OVER", 197},
      {0, "TREX_IDLE_B", 338},            {1, "STEGO_TAIL_STRIKE", 145},     {1, "STEGO_IDLE_B", 365},
      {2, "TRI_FIGHT1_A", 290},           {2, "TRI_CHARGE_BEFORE_START", 148}, {3, "PTERA_AERIAL_IDLE_PECK", 40},
      {4, "OVI_PICKUP_EGG", 100},         {4, "OVI_SCRATCH", 57},            {5, "VELOCI_SCRATCH_FIRST", 30},
      {5, "VELOCI_SHAKE", 2},             {6, "PACHYCE_IDLE_A", 300},        {7, "ANKYLO_ATK_TURN_R", 80},
      {8, "APA_ATK_FOOT_L_DOWN", 30},     {8, "APA_ATK_RAGE", 766},          {9, "PARA_SHOUT", 116},
      {9, "PARA_EAT_DURING", 283},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const zvMotion* m = Motion(c.name);
    ASSERT_NE(m, nullptr);
    // The kinds end a motion at last frame - 1.
    EXPECT_GT(m->end - 1.0f, static_cast<float>(c.frame));
  }
}

}  // namespace

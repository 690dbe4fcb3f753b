// The demo data's scene and texture lists name files that exist, and every
// stage's scene and texture list is there.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "framework/data_root.h"
#include "framework/datafile.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "render/scene_list.h"

namespace {

// Checks the demo data against the disk: the scene list is loaded from the demo root, and each
// file that its model, motion and scene rows name must exist and hold data. The stage folders and
// texture lists are checked by running their Lua files directly. The data root is process-wide
// state, so the fixture sets it before the load and, after freeing the lists, puts the default
// back for later tests. Paths in the lists are resolved against that root.
class DemoListsTest : public testing::Test {
 protected:
  void SetUp() override {
    DataRootSet(DINO_DEMO_ROOT);
    testing::internal::CaptureStdout();
    LoadSceneList();
    log_ = testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    FreeSceneLists();
    DataRootSet(kDefaultDataRoot);
  }
  // An empty file fails like a missing one. The null check returns from this helper only, so the
  // caller's loop goes on to its next row.
  static void ExpectFile(const char* path) {
    ASSERT_NE(path, nullptr);
    EXPECT_GT(DataFileSize(path), 0) << path;
  }
  // What the load printed; one test wants it empty, so a complaint from the loader is a failure.
  std::string log_;
};

// A file that does not run gives "" and no failure here; the caller's checks have to report it.
std::string Global(const std::string& file, const char* name) {
  char full[256];
  DataPath(full, sizeof full, file.c_str());
  lua_State* L = nullptr;
  if (LuaRunFile(&L, full) != 0) return "";
  char out[128] = "";
  LuaReadGlobalString(L, out, sizeof out, name);
  LuaStateClose(&L);
  return out;
}

TEST_F(DemoListsTest, EveryListedModelMotionAndCollisionFileExists) {
  EXPECT_EQ(log_, "");
  ASSERT_GT(GetStaticModelCount(), 0u);
  ASSERT_GT(GetStaticMotionCount(), 0u);
  for (uint32_t i = 0; i < GetStaticModelCount(); i++) {
    ExpectFile(GetStaticModelRows()[i].file);
    // Node names are optional: null is skipped, but a name that is given must lead to a file.
    if (GetStaticModelRows()[i].nodeNames) ExpectFile(GetStaticModelRows()[i].nodeNames);
  }
  for (uint32_t i = 0; i < GetStaticMotionCount(); i++) ExpectFile(GetStaticMotionRows()[i].file);
  ASSERT_GT(CountScenes(), 0u);
  for (uint32_t s = 0; s < CountScenes(); s++) {
    const SceneEntry& e = GetSceneTable()[s];
    SCOPED_TRACE(e.name);
    // The front-end screens' scene sets only light the models they show:
    // they hold no ground or walls, and their models may all be static.
    const std::string name = e.name;
    const bool screen =
        name == "weapon_select" || name == "stage_select" || name == "bonus_title" || name == "result";
    if (!screen) {
      // The loops below stop at the first null file, so without this check an empty model list
      // would pass.
      EXPECT_NE(e.models[0].file, nullptr);
    }
    for (const StaticModelRow* r = e.models; r->file; r++) ExpectFile(r->file);
    for (const StaticMotionRow* r = e.motions; r->file; r++) ExpectFile(r->file);
    for (const StaticMotionRow* r = e.materialMotions; r->file; r++) ExpectFile(r->file);
    if (!screen) {
      ExpectFile(e.collision[0].file);
      ExpectFile(e.collision[1].file);
    }
    EXPECT_GT(e.fog[0].end, e.fog[0].start);
  }
}

TEST_F(DemoListsTest, EveryStageHasItsSceneAndTextureList) {
  // Joined without a separator, so the root must end in a slash. opendir needs this full path,
  // while the stage files below are named relative to the data root.
  std::string stages = std::string(DINO_DEMO_ROOT) + "lua/stage";
  DIR* d = opendir(stages.c_str());
  ASSERT_NE(d, nullptr);
  int seen = 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name[0] == '.' || name.find(".lua") != std::string::npos) continue;
    SCOPED_TRACE(name);
    std::string file = "lua/stage/" + name + "/stage_param.lua";
    std::string scene = Global(file, "stage_scene"), texture = Global(file, "stage_texture");
    bool found = false;
    for (uint32_t s = 0; s < CountScenes(); s++) found |= scene == GetSceneTable()[s].name;
    EXPECT_TRUE(found) << scene;
    EXPECT_GT(DataFileSize(("lua/texture/stage/texture_list_" + texture + ".lua").c_str()), 0);
    seen++;
  }
  closedir(d);
  // Keeps an almost empty stage folder from passing: at least 11 stages must have been checked.
  EXPECT_GT(seen, 10);
}

TEST_F(DemoListsTest, EveryTextureListNamesFilesThatExist) {
  std::vector<std::string> lists = {"texture_list_static", "texture_list_game_common", "texture_list_logo",
                                    "texture_list_title", "texture_list_stage_select", "texture_list_weapon_select",
                                    "texture_list_result", "texture_list_game_end", "texture_list_bonus_title",
                                    "texture_list_rading", "texture_list_op_demo", "texture_list_name_entry",
                                    "texture_list_ranking", "texture_list_tips", "texture_list_ending",
                                    "texture_list_staff_roll"};
  for (const char* t : {"trex", "ste", "tri", "pte", "ovi", "vel", "pac", "ank", "apa", "par", "king_trex"})
    lists.push_back(std::string("start_stage/texture_target_") + t);
  for (const std::string& l : lists) {
    SCOPED_TRACE(l);
    char full[256];
    DataPath(full, sizeof full, ("lua/texture/" + l + ".lua").c_str());
    lua_State* L = nullptr;
    ASSERT_EQ(LuaRunFile(&L, full), 0);
    int rows = 0;
    // Rows are counted before the end row: with "end" at row 3 the break leaves rows at 3. The
    // cell is cleared on each pass, so text from the row before cannot hide a missing end row.
    for (int r = 0;; r++, rows++) {
      char cell[256] = "";
      LuaReadCellString(L, cell, sizeof cell, "texture_list", r, 0);
      ASSERT_NE(cell[0], '\0') << "no end row";
      if (std::string(cell) == "end") break;
      LuaReadCellString(L, cell, sizeof cell, "texture_list", r, 1);
      ExpectFile(cell);
    }
    EXPECT_GT(rows, 0);
    LuaStateClose(&L);
  }
}

}  // namespace

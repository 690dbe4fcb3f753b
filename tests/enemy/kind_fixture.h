// The kind tests' fixture: the AI fixture's stage with the demo data set's
// own models and motions of a kind loaded in place of the test rig, so that
// the kind's actions play the motions its table names at their real
// lengths. Shots, the game camera and the players come from the AI fixture.
#pragma once
#include <cctype>
#include <cstring>
#include <string>

#include "enemy/enemy_kind_assets.h"
#include "framework/data_root.h"
#include "tests/enemy/ai_fixture.h"

namespace enemy_test {

inline std::string LowerCase(const char* s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return out;
}

// The kind's models and motions of the demo data set: a model row or a
// motion of the same name (the test stage holds every kind's motions at
// their lengths) is replaced, any other is added after the loaded ones. A
// name held twice would make the motion set again by its name switch
// between the two and start over.
inline void LoadDemoKindArt(int32_t kind) {
  const std::string saved = DataRoot();
  ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
  ModelManager* m = GetModelManager();
  const DinoKindAssets& a = kDinoKindAssets[kind];
  for (const char* const* name = a.models; *name != nullptr; ++name) {
    ModelEntry* row = FindModelByName(*name);
    if (row == nullptr) {
      ASSERT_LT(m->modelCount, kMaxModels);
      row = &m->models[m->modelCount++];
    } else {
      ReleaseModel(row);
    }
    const std::string base = "model/dino/" + LowerCase(*name);
    LoadModel(row, (base + ".bin").c_str(), (base + "_node_name.bin").c_str(), *name);
    ASSERT_NE(FindModelByName(*name), nullptr) << *name;
  }
  for (uint32_t i = 0; i < a.motion_rows; ++i) {
    const char* name = a.motions[i].name;
    MotionEntry* row = nullptr;
    for (uint32_t j = 0; j < m->motionCount && row == nullptr; ++j)
      if (strcmp(m->motions[j].name, name) == 0) row = &m->motions[j];
    if (row == nullptr) {
      ASSERT_LT(m->motionCount, kMaxMotions);
      row = &m->motions[m->motionCount++];
    }
    LoadMotionEntry(row, ("motion/dino/" + LowerCase(name) + ".bin").c_str(), name, false);
    ASSERT_NE(row->motion, nullptr) << name;
  }
  DataRootSet(saved.c_str());
}

class KindTest : public AiTest {
 protected:
  // The first frame the call log holds a play of the cue, -1 none.
  static int32_t PlaysOf(int32_t cue) { return static_cast<int32_t>(SoundPlays(cue)); }
  // Runs frames until the enemy is in the action and phase, at most n.
  static bool RunUntil(EnemyWork* e, int action, int phase, int n = 2000) {
    for (int i = 0; i < n; ++i) {
      if (EnemyAction(e) == action && e->phase == phase) return true;
      Frame();
    }
    return EnemyAction(e) == action && e->phase == phase;
  }
  // The motion the enemy's model plays now.
  static std::string MotionName(const EnemyWork* e) {
    return e->motion_names != nullptr && e->motion_no >= 0 ? e->motion_names[e->motion_no] : "";
  }
};

}  // namespace enemy_test

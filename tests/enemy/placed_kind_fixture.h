// The flying and egg kinds' fixture: the AI fixture's stage with placements at a
// height, the stage kind of a bonus stage, and an action's exec run on its
// own (without the frame's motion step before it).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "enemy/enemy_hit.h"
#include "tests/enemy/ai_fixture.h"

namespace enemy_test {

class PlacedKindTest : public AiTest {
 protected:
  struct Placed {
    Row row;
    float y;
  };
  // Writes the placements (each at its height) and reads the stage.
  void PlaceAt(const std::vector<Placed>& rows, int32_t stage_kind = 0) {
    char param[64];
    snprintf(param, sizeof param, "stage_kind = %d\nstage_time_limit = 90\n", stage_kind);
    root_.Write("lua/stage/field/stage_param.lua", param);
    std::string text = "enemy_param = {\n";
    for (const Placed& p : rows) {
      const Row& r = p.row;
      char line[512];
      snprintf(line, sizeof line,
               "  { %d, %d, %d, 0, %g, %g, %g, 0, \"%s\", %d, %d, %d, %d, %g, 1000, 90, 50, 0, 100, 5, 1, 0, 30, 3, "
               "2, 0, %d },\n",
               r.id, r.spawn_type, r.kind, r.x, p.y, r.z, r.script, r.group_no, r.id, r.target_no, r.life, r.scale,
               r.appear_mode);
      text += line;
    }
    text += "}\n";
    root_.Write("lua/stage/field/enemy_param.lua", text);
    StageDataInit();
    EnemyScriptLoad("field");
  }
  // One enemy of the kind at (x, y, z), created and updated once.
  EnemyWork* Make(int32_t kind, float x, float y, float z, int32_t spawn_type = 0, int32_t stage_kind = 0) {
    ClearTaskGroup(kGroupEnemies);
    Row r = Kind(1, kind, x, z);
    r.spawn_type = spawn_type;
    PlaceAt({{r, y}}, stage_kind);
    return Spawn(0);
  }
  // The current action's exec, as the frame runs it after the motion step.
  static void Exec(EnemyWork* e) {
    const EnemyActionRow& row = e->actions->rows[EnemyAction(e)];
    if (row.exec != nullptr) row.exec(e);
  }
  // Frames until the predicate holds, at most n; the frames run.
  template <class F>
  static int FramesUntil(F done, int n) {
    for (int i = 0; i < n; ++i) {
      if (done()) return i;
      Frame();
    }
    return done() ? n : -1;
  }
  static int32_t LastFrame(const EnemyWork* e) { return GetMotionLastFrame(&e->task.model); }
  // The enemy's heading and elevation of its facing, degrees.
  static float Heading(const EnemyWork* e) { return ObjYawDeg(&e->task); }
  static float Elevation(const EnemyWork* e) {
    float f[3];
    ObjGetAxisZ(&e->task, f);
    return VecElevationDeg(f);
  }
  // Player 0's shot as the shot code leaves it; the next update applies it.
  static void Shoot(EnemyWork* e, int32_t damage, int32_t part) {
    e->hit[0] = EnemyHitSlot{1, 0, 1, part};
    EnemyDamage(e, damage, 0, 1, part);
    e->hitting_player = 0;
  }
  static void Kill(EnemyWork* e, int32_t part) {
    e->life = 1;
    Shoot(e, 10, part);
  }
};

}  // namespace enemy_test

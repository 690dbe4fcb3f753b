// The kind fixture (kind_fixture.h) for the kinds whose descriptors are
// filled at start-up: they are filled again after the AI fixture's reset,
// one kind's demo art is loaded on the first dinosaur, and player 1 may
// play so that attacks that reach him count. The sound log and the dust
// pool show what the motion events started.
#pragma once
#include <cctype>
#include <cstdio>
#include <string>

#include "enemy/enemy_hit.h"
#include "enemy/enemy_kind_assets.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_spawn.h"
#include "enemy/kind_ankylo.h"
#include "enemy/kind_apato.h"
#include "enemy/kind_pachyce.h"
#include "enemy/kind_parasauro.h"
#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "render/model_instance.h"
#include "sound/sound_log.h"
#include "tests/enemy/ai_fixture.h"
#include "tests/enemy/kind_fixture.h"

namespace enemy_test {

inline bool ReadFile(const std::string& path, std::string* out) {
  FILE* fp = fopen(path.c_str(), "rb");
  if (fp == nullptr) return false;
  out->clear();
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, fp)) > 0) out->append(chunk, n);
  fclose(fp);
  return true;
}
class KindArtTest : public KindTest {
 protected:
  // The AI fixture puts every descriptor back to its default; the kinds'
  // own come back here, as at start-up.
  void SetUp() override {
    KindTest::SetUp();
    PachyceKindDescRegister();
    AnkyloKindDescRegister();
    ApatoKindDescRegister();
    ParasauroKindDescRegister();
    HearFromOrigin();
    SoundLogClear();
  }
  void TearDown() override {
    for (PlayerRecord& p : gGameWork.player) p.flags &= ~static_cast<uint32_t>(kPlayerPlaying);
    KindTest::TearDown();
  }
  // Player 1 plays, so that attacks that reach him count.
  static void PlayerOnePlays() { gGameWork.player[0].flags |= kPlayerPlaying; }
  // Player 1 took a dinosaur's hit since the last call.
  static bool PlayerOneHit() {
    const bool hit = TestWalker()->weapons[0].hit != 0;
    TestWalker()->weapons[0].hit = 0;
    return hit;
  }

  // The kind's models and motions of the demo data set in place of the
  // stage's (kind_fixture.h); false when the demo data set lacks a file.
  static bool LoadKindArt(int32_t kind) {
    LoadDemoKindArt(kind);
    return !HasFatalFailure();
  }

  // The demo data set's AI script of the name (and the part every demo
  // script shares) as the stage's scripts.
  bool UseDemoScript(const char* name) {
    std::string text, shared;
    const std::string dir = std::string(DINO_SOURCE_DIR) + "/data/lua/enemy_AI/";
    if (!ReadFile(dir + name + ".lua", &text) || !ReadFile(dir + "demo_dinosaur.lua", &shared)) return false;
    Script(name, text);
    Script("demo_dinosaur", shared);
    return true;
  }

  // One enemy of the kind at (x, z), its art loaded once.
  EnemyWork* Dino(int32_t kind, float x = 0.0f, float z = 0.0f, const char* script = "s") {
    if (!art_loaded_) {
      art_loaded_ = true;
      EXPECT_TRUE(LoadKindArt(kind));
    }
    Row r = Kind(next_id_, kind, x, z);
    r.script = script;
    Stage({r});
    EnemyWork* e = EnemyCreate(StageEnemyRow(0));
    next_id_ += 1;
    return e;
  }

  // Runs frames until the motion's name changes or the frame budget ends;
  // the frames it took.
  int UntilMotionChanges(EnemyWork* e, int budget = 2000) {
    const std::string now = MotionName(e);
    for (int f = 1; f <= budget; ++f) {
      Frame();
      if (!e->task.active || MotionName(e) != now) return f;
    }
    return budget;
  }
  // Runs frames until the motion frame reaches frame (or the budget ends).
  void UntilFrame(EnemyWork* e, float frame, int budget = 2000) {
    for (int f = 0; f < budget && e->task.model.frame < frame; ++f) Frame();
  }
  // A node of the model with the zone bit, -1 for none.
  static int32_t PartWith(const EnemyWork* e, uint32_t zone) {
    const ModelEntry* m = GetInstanceModel(&e->task.model);
    if (m == nullptr || m->hitZones == nullptr) return -1;
    for (int32_t n = 0; n < m->object->nodeCount; ++n)
      if ((m->hitZones[n] & kHitColl) && (m->hitZones[n] & zone)) return n;
    return -1;
  }
  // Player 1's shot on the part, as the shot code leaves it for the next
  // update; Frame() applies it.
  static void Shoot(EnemyWork* e, int32_t part, int weapon) {
    EnemyDamage(e, 1, 0, weapon, part);
    e->hitting_player = 0;
    e->hit[0].part = part;
    e->hit[0].weapon = static_cast<uint8_t>(weapon);
  }
  void ShotFrame() {
    Frame();
    for (uint32_t i = 0; i < EnemyScanCount(); ++i) EnemySlot(i)->hitting_player = -1;
  }
  static int32_t LastFrame(const EnemyWork* e) { return GetMotionLastFrame(&e->task.model); }

  bool art_loaded_ = false;
  int32_t next_id_ = 1;
};

}  // namespace enemy_test

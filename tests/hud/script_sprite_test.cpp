// Script sprites, dinosaur name panels and the warning blink.
#include <gtest/gtest.h>

#include <vector>

#include "effect/script_sprite.h"
#include "enemy/enemy_work.h"
#include "tests/data/mini_root.h"
#include "tests/hud/hud_fixture.h"

namespace {

using ScriptSpriteTest = OverlayTest;

// Everything not passed in is zero. Both the life and the fade length are counted in updates.
ScriptSprite Sprite(int32_t image, uint32_t flags, int32_t frames, float fade) {
  ScriptSprite s = {};
  s.image = image;
  s.flags = flags;
  s.frames_left = frames;
  s.fade = fade;
  return s;
}

TEST_F(ScriptSpriteTest, FadesOverTheSpritesLife) {
  struct Case {
    const char* name;
    ScriptSprite sprite;
    std::vector<float> alphas;  // after each update, while the sprite is used
    int life;                   // updates until freed
  };
  // Fade in adds 1/10 per update and stops at 1. With a life of 11 and a fade of 10, the first
  // update already leaves 10 frames, the point where the fade out begins, so the sprite stays at 0
  // in the updates checked. A fade length of 0 must not be divided by: it jumps to the end value
  // at once. A life of one frame is freed in its first update, so there is no alpha to check.
  const Case cases[] = {
      {"in and out over 10 of 60", Sprite(0, kSpriteFadeInOut, 60, 10),
       {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f}, 60},
      {"fade as long as the life stays dark", Sprite(-1, kSpriteFadeInOut, 11, 10), {0.0f, 0.0f, 0.0f}, 11},
      {"fade 0 jumps in", Sprite(1, kSpriteFadeIn, 5, 0), {1.0f, 1.0f}, 5},
      {"fade 0 jumps out", Sprite(1, kSpriteFadeOut | kSpriteFadeIn, 5, 0), {0.0f}, 5},
      {"one frame", Sprite(2, kSpriteFadeIn, 1, 4), {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScriptSprites();
    ASSERT_EQ(AddScriptSprite(c.sprite), 0);
    const ScriptSprite* s = GetScriptSprite(0);
    for (size_t i = 0; i < c.alphas.size(); ++i) {
      ScriptSpriteUpdate(nullptr);
      EXPECT_NEAR(s->alpha, c.alphas[i], 1e-5f) << "update " << i + 1;
    }
    // The updates made for the alpha checks count towards the life as well.
    int updates = static_cast<int>(c.alphas.size());
    // The limit of 1000 keeps a sprite that is not freed from hanging the test.
    while (s->used && updates < 1000) {
      ScriptSpriteUpdate(nullptr);
      ++updates;
    }
    EXPECT_EQ(updates, c.life);
  }
  // The long case falls by 0.1 from the update that leaves 10 frames.
  ClearScriptSprites();
  AddScriptSprite(Sprite(0, kSpriteFadeInOut, 60, 10));
  for (int i = 0; i < 50; ++i) ScriptSpriteUpdate(nullptr);
  EXPECT_NEAR(GetScriptSprite(0)->alpha, 0.9f, 1e-5f);
}

TEST_F(ScriptSpriteTest, ImagesAreCheckedAgainstTheImageTable) {
  struct Case {
    int32_t image;
    int32_t slot;    // result
    int32_t stored;  // image kept in the slot
  };
  // The table has four images here, so 0 to 3 are valid and 4 is refused. The range from 5001
  // names the same four, stored less 5001: 5004 becomes 3. Negative values mean no table lookup
  // and are kept as they are.
  const Case cases[] = {{-1, 0, -1}, {-7, 1, -7}, {0, 2, 0},    {3, 3, 3},   {5001, 4, 0},
                        {5004, 5, 3}, {4, -1, 0}, {5000, -1, 0}, {5005, -1, 0}, {1000000, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    int32_t slot = AddScriptSprite(Sprite(c.image, kSpriteFadeIn, 60, 10));
    EXPECT_EQ(slot, c.slot);
    // A refused image returns -1, which must not be used as a slot index.
    if (slot >= 0) {
      EXPECT_EQ(GetScriptSprite(slot)->image, c.stored);
    }
  }
  // The six images accepted above took slots 0 to 5 and the refused ones took none, so this call
  // gets slot 6.
  EXPECT_EQ(ScriptSpriteMessage(1, 60, 10), 6);
  EXPECT_EQ(ScriptDrawPolySprite(10, 10, 20, 20, 0x123456u, 60, 10), 7);
  // The three colour bytes are moved up by eight bits, which leaves the low byte at 0.
  EXPECT_EQ(GetScriptSprite(7)->colour, 0x12345600u);
  EXPECT_EQ(ScriptDrawTexSprite(10, 10, 20, 20, 0, 60, 10), -1);  // all eight taken
}

TEST_F(ScriptSpriteTest, NamePanelsRunTheirCourse) {
  struct Case {
    int32_t species;
    int32_t result;
  };
  // Species outside the range are turned away with 0, both the negative one and those from 10 up,
  // before they can index a panel.
  const Case refused[] = {{-1, 0}, {10, 0}, {11, 0}, {127, 0}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.species);
    EXPECT_EQ(StartDinoNamePanel(c.species, 0, 100), c.result);
  }
  ASSERT_EQ(StartDinoNamePanel(2, 1, 10), 1);
  ASSERT_EQ(StartDinoNamePanel(5, 0, 60), 1);  // another species runs beside it
  const DinoNamePanel* p = GetNamePanel(2);
  // Ten frames were asked for, but the panel runs its main part for 40.
  EXPECT_EQ(p->duration, 40);
  // The panel lives for 70 updates: it is in use after each of the first 69 and free after the
  // last. While it runs, the same species cannot be started again.
  for (int frame = 1; frame <= 69; ++frame) {
    ScriptSpriteUpdate(nullptr);
    ASSERT_TRUE(p->used) << frame;
    ASSERT_EQ(StartDinoNamePanel(2, 0, 10), 0);
    if (frame == 14) {
      EXPECT_NEAR(p->plate.current.x, 74.0f, 1e-3f);  // slid in from the right
      EXPECT_NEAR(p->plate.current.y, 390.0f, 1e-3f);
    }
    if (frame == 40) {
      // The copy snaps to its end, and its move still has steps to run.
      EXPECT_NEAR(p->copy.current.x, -271.0f + (-271.0f - 74.0f) / 34.0f, 1e-3f);
      EXPECT_EQ(p->plate.to.a, 0.0f);         // and the plate starts to fade
    }
  }
  ScriptSpriteUpdate(nullptr);
  EXPECT_FALSE(p->used);
  // The slot keeps its last values after it is freed, so the end of the plate's fade can still be
  // read here.
  EXPECT_NEAR(p->plate.current.a, 0.0f, 1e-5f);
  EXPECT_EQ(StartDinoNamePanel(2, 0, 10), 1);
}

TEST_F(ScriptSpriteTest, WarningBlinkSpeaksOnlyWhenIdle) {
  // One placement, so that the enemy scans visit the first slot.
  root_.Write("lua/stage/normal/enemy_param.lua",
              "enemy_param = {\n" + PlacementRow(1, 0, 0, 0, 1, "ai_t_rex") + "  { END_OF_LIST },\n}\n");
  // Stage data is released and read again, because the placement file was written after the first
  // read.
  StageDataRelease();
  StageDataInit();
  gGameWork.in_game = 1;
  gGameWork.play.head.banner_done = 1;
  EnemyWork* enemy = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
  ASSERT_NE(enemy, nullptr);
  enemy->task.visible = 1;
  struct Step {
    const char* name;
    uint8_t caution;
    uint8_t end_result;
    int updates;
    int voices;  // voice 1189 so far
    uint32_t frame;
    float alpha;
  };
  // A cycle has 30 frames: alpha rises by 0.075 a frame to 0.75 at frame 10 and is back at 0 by
  // frame 29. Once begun, a cycle runs to its end even if the warning stops. The voice comes when
  // a warning finds the blink idle, so a warning that returns at frame 6 stays silent, and so does
  // the cycle that follows on directly.
  const Step steps[] = {
      {"warning starts: voice", 5, 0, 10, 1, 10, 0.75f},
      {"warning stops at frame 12", 0, 0, 2, 1, 12, 0.75f},
      {"runs on to frame 29", 0, 0, 17, 1, 29, 0.0f},
      {"back to idle", 0, 0, 1, 1, 0, 0.0f},
      {"stays idle", 0, 0, 5, 1, 0, 0.0f},
      {"warning while running", 5, 0, 3, 2, 3, 0.225f},
      {"stop mid cycle", 0, 0, 3, 2, 6, 0.45f},
      {"warning within the cycle: no voice", 5, 0, 24, 2, 0, 0.0f},
      {"cycles follow without a voice", 5, 0, 10, 2, 10, 0.75f},
  };
  int asked = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // A caution type of 5 switches the warning on and 0 switches it off; the enemy itself stays
    // alive and visible throughout.
    enemy->caution_type = s.caution;
    gGameWork.play.head.end_result = s.end_result;
    for (int i = 0; i < s.updates; ++i) {
      UpdateWarningBlink(1.0f);
      // Asked after every update, so a voice that came in the middle of a step is still counted.
      asked += TakeVoice(1189);
    }
    EXPECT_EQ(asked, s.voices);
    EXPECT_EQ(GetWarningBlink()->frame, s.frame);
    EXPECT_NEAR(GetWarningBlink()->alpha, s.alpha, 1e-5f);
  }
  // After the stage has ended a new warning blinks without the voice; half
  // the HUD alpha halves the peak.
  ResetWarningBlink();
  SoundLogClear();
  gGameWork.play.head.end_result = 2;
  // Ten updates reach the peak at frame 10: 0.75 * 0.5 = 0.375.
  for (int i = 0; i < 10; ++i) UpdateWarningBlink(0.5f);
  EXPECT_EQ(CuePlays(1189), 0);
  EXPECT_NEAR(GetWarningBlink()->alpha, 0.375f, 1e-5f);
}

}  // namespace

// World icons' pop, pulse and hide, and the effect spawners' pools.
#include <gtest/gtest.h>

#include "effect/sprite_anim.h"
#include "effect/world_icon.h"
#include "tests/hud/hud_fixture.h"

namespace {

using WorldIconTest = OverlayTest;

// The first half asks WorldIconLook for a look at a given age without touching a slot; the second
// half drives real slots through set, age and hide.
TEST_F(WorldIconTest, IconsPopPulseAndHide) {
  struct Case {
    const char* name;
    int32_t stage_kind;
    int32_t phase;
    // A hiding icon's age runs on from 30, so the fade is over at 50.
    uint32_t age;
    uint8_t hiding;
    float size, alpha;
  };
  // Size dips to 0.3 at age 15 and is whole again at 30. While hiding, alpha is (50 - age) / 20:
  // age 40 gives 0.5.
  const Case cases[] = {
      {"set", 0, kPhaseGamePlay, 0, 0, 1.0f, 1.0f},
      {"shrunk at 15", 0, kPhaseGamePlay, 15, 0, 0.3f, 1.0f},
      {"back at 30", 0, kPhaseGamePlay, 30, 0, 1.0f, 1.0f},
      {"no pulse on normal stages", 0, kPhaseGamePlay, 50, 0, 1.0f, 1.0f},
      {"pulse from 31 on kind 3", 3, kPhaseBonusStage, 55, 0, 1.0f, 0.0f},
      {"pulse back", 3, kPhaseBonusStage, 80, 0, 1.0f, 1.0f},
      {"no pulse in the bonus result", 3, kPhaseBonusResult, 55, 0, 1.0f, 1.0f},
      {"hide fades over 20", 0, kPhaseGamePlay, 40, 1, 1.0f, 0.5f},
      {"hidden at 50", 0, kPhaseGamePlay, 50, 1, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // WorldIconLook takes neither the stage kind nor the phase as an argument, so both are set in
    // the globals before each call.
    CurrentStageParams()->stage_kind = c.stage_kind;
    gGameWork.current_phase = c.phase;
    float size, alpha;
    WorldIconLook(800, c.age, c.hiding, &size, &alpha);
    EXPECT_NEAR(size, c.size, 1e-5f);
    EXPECT_NEAR(alpha, c.alpha, 1e-5f);
  }
  const float point[2] = {100, 100};
  SetWorldIcon(3, point, 1.0f, 7, 0);
  SetWorldIcon(8, point, 1.0f, 0, 0);  // no such slot
  EXPECT_EQ(GetWorldIcon(3)->sprite, 802u);
  for (int i = 0; i < 40; ++i) AgeWorldIcons();
  HideWorldIconOffset(-1);  // slot 3
  for (int i = 0; i < 5; ++i) AgeWorldIcons();
  // Hiding put slot 3's age back from 40 to 30 and five steps made it 35; a second restart would
  // show as 30 below.
  HideAllWorldIcons();  // already hiding: the fade is not restarted
  EXPECT_EQ(GetWorldIcon(3)->age, 35u);
  EXPECT_EQ(GetWorldIcon(3)->hiding, 1);
}

TEST_F(WorldIconTest, SpawnersAndTheirSpritesAreBounded) {
  ClearEffectSprites();
  // One more spawner than the pool holds; the 33rd start is dropped.
  for (int i = 0; i < 33; ++i) StartEffectSpawner(i % 2);
  EXPECT_EQ(ActiveEffectSpawners(), 32u);
  for (int f = 0; f < 9; ++f) UpdateEffectSpawners();  // frames 0 and 8 start 1 + 4 sprites each
  int active = 0;
  for (int i = 0; i < kEffectSprites; ++i) active += GetEffectSprite(i)->active != 0;
  EXPECT_EQ(active, 128);  // 160 asked for: the rest dropped
  // The count goes on from the nine updates above, so every spawner has ended after 75 in all.
  for (int f = 9; f < 75; ++f) UpdateEffectSpawners();
  EXPECT_EQ(ActiveEffectSpawners(), 0u);
}

TEST_F(WorldIconTest, TheVariantPicksTheLabelSlidingInFromItsSide) {
  struct Case {
    int kind, variant;
    uint32_t cell;
    float x_at_start, x_at_end;
  };
  // Kind 1 comes in from the right edge, 640 to 442, and kind 0 from beyond the left edge, -129 to
  // 34.
  const Case cases[] = {{1, 2, 0, 640, 442}, {0, 0, 1, -129, 34}, {0, 3, 3, -129, 34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.variant);
    ClearEffectSprites();
    StartEffectSpawnerVariant(c.kind, c.variant);
    for (int f = 0; f < 9; ++f) UpdateEffectSpawners();
    // The label is found by elimination: an active sprite whose second owner word is 0 and whose
    // cell is not 4.
    const SpriteAnimator* label = nullptr;
    for (int i = 0; i < kEffectSprites; ++i)
      if (GetEffectSprite(i)->active && GetEffectSprite(i)->desc->owner_words[1] == 0 &&
          GetEffectSprite(i)->cell != 4)
        label = GetEffectSprite(i);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->cell, c.cell);
    // A fifth of the way: 640 - 198 / 5 = 600.4 for kind 1, -129 + 163 / 5 = -96.4 for kind 0.
    EXPECT_NEAR(label->x, c.x_at_start + (c.x_at_end - c.x_at_start) / 5.0f, 1e-3f);  // one step in
    EXPECT_EQ(label->desc->owner_words[0], c.kind ? 2u : 0u);                       // mirrored on the right
  }
}

}  // namespace

// The HUD's state: fades, prompts, kill icons and counters, the ammunition
// hint and pulse, the touch-panel hint, the debug log, and setters without a
// HUD.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cabinet/touch_panel.h"
#include "effect/cut_in.h"
#include "framework/weapon.h"
#include "tests/hud/hud_fixture.h"

namespace {

using HudStateTest = OverlayTest;

// The first update still shows the start value, so a 25-frame fade needs 26 updates. With a step
// of 0.04, fade in gives 0 after update 1 and 0.96 after update 25, and update 26 lands on exactly
// 1.
TEST_F(HudStateTest, FadesFollowTheirFormulasFrameByFrame) {
  struct Case {
    const char* name;
    void (*start)(uint32_t);
    float first, step, last;  // alpha after update 1, the change per update, after update 26
  };
  const Case cases[] = {{"fade in", HudFadeIn, 0.0f, 0.04f, 1.0f}, {"fade out", HudFadeOut, 1.0f, -0.04f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskObject* o = MakeHud();
    GameHud* h = GetGameHud();
    ASSERT_NE(h, nullptr);
    c.start(25);
    for (int frame = 1; frame <= 25; ++frame) {
      o->update(o);
      ASSERT_NEAR(h->alpha, c.first + c.step * (frame - 1), 1e-5f) << "update " << frame;
    }
    // The last update is compared exactly, not within a tolerance: the alpha has to be set to its
    // end value and not merely summed up to it, and the fade state goes back to none in the same
    // update.
    o->update(o);
    EXPECT_EQ(h->alpha, c.last);
    EXPECT_EQ(h->fade_state, kHudFadeNone);
    // The HUD is deleted so that the second case begins with a new one and inherits neither alpha
    // nor fade state.
    DeleteTask(o);
  }
}

TEST_F(HudStateTest, SettersOutsideAStageDoNothing) {
  // Never made, then made and deleted: both leave no HUD behind.
  for (bool made : {false, true}) {
    SCOPED_TRACE(made ? "deleted HUD" : "no HUD");
    // Deleting the task must also clear the pointer GetGameHud returns; otherwise the setters
    // below would write into a dead HUD in the second pass.
    if (made) DeleteTask(MakeHud());
    EXPECT_EQ(GetGameHud(), nullptr);
    HudFadeIn(25);
    HudFadeOut(25);
    HudShowReloadPrompt(0);
    HudClearReloadPrompt(1);
    HudShowOutOfRounds(0);
    HudClearOutOfRounds(0);
    HudResetPlayer(0);
    HudClearKillIcons(1);
    HudHideCreditPrompt(nullptr);
    EXPECT_EQ(HudOutOfRoundsPromptDone(0), 0u);
    // The sound log is checked as well, because a setter that returns early must not have asked
    // for its voice or cue first.
    EXPECT_EQ(SoundLogCount(), 0u);
  }
}

// Follows one player's reload prompt from the held trigger through the blink to its end, then
// shows that the out-of-rounds prompt has priority over it.
TEST_F(HudStateTest, ReloadPromptSpeaksOnceAndBlinksUntilCleared) {
  Play(0);
  TaskObject* o = MakeHud();
  GameHud* h = GetGameHud();
  int asked = 0;
  for (int i = 0; i < 5; ++i) {  // trigger held on an empty gun
    // Repeated calls while the prompt is up must not restart its voice, so the five calls add up
    // to a single request.
    HudShowReloadPrompt(0);
    asked += TakeVoice(1058);
  }
  EXPECT_EQ(asked, 1);
  int32_t peak = 0;
  for (int i = 0; i < 130; ++i) {
    o->update(o);
    // The prompt has no time limit within these 130 updates: its timer stays non-zero while the
    // blink swings up to its peak of 240.
    ASSERT_NE(h->player[0].reload_timer, 0u);
    peak = h->player[0].blink_value > peak ? h->player[0].blink_value : peak;
  }
  EXPECT_EQ(peak, 240);
  // The HUD learns of the reload from the weapon flags in its next update; nobody calls
  // HudClearReloadPrompt here.
  Weapons(0)->flags = kWeaponReloaded;
  o->update(o);
  EXPECT_EQ(h->player[0].reload_timer, 0u);
  // Out of rounds holds the reload prompt back; a normal stage plays its cue.
  HudShowOutOfRounds(0);
  // This call is refused because the out-of-rounds prompt is up, so the reload timer stays at the
  // 0 the reload left.
  HudShowReloadPrompt(0);
  EXPECT_EQ(h->player[0].reload_timer, 0u);
  EXPECT_EQ(CuePlays(1057), 1);
  EXPECT_EQ(HudOutOfRoundsPromptDone(0), 0u);
  Weapons(0)->flags = 0;
  // The done query gives 0 directly after the prompt starts and 1 once it has had these 40
  // updates, so a caller can poll it to wait for the prompt.
  for (int i = 0; i < 40; ++i) o->update(o);
  EXPECT_EQ(HudOutOfRoundsPromptDone(0), 1u);
}

TEST_F(HudStateTest, KillIconsAndCounterStopAtSevenSlots) {
  Play(0);
  // Written straight into the current stage's parameters, so the limit that StageDeriveMainTarget
  // applies at the end of this test is bypassed and the HUD's own limit is what gets tested.
  CurrentStageParams()->stage_clear_main_target_kill_num = 12;  // as a file past the slots would ask
  TaskObject* o = MakeHud();
  GameHud* h = GetGameHud();
  // Twenty kills exceed both the 12 asked for and the seven slots, so the number of icons started
  // is bounded by the slots and not by the kills.
  gGameWork.player[0].play_log.main_target_count = 20;
  o->update(o);
  EXPECT_EQ(h->icons[0].started, 7u);
  // The 12 targets asked for less the 7 icons started.
  EXPECT_EQ(h->target_left, 5);
  EXPECT_EQ(h->icons[0].counter[6], 9u);  // set to 10, counted once
  struct Case {
    uint32_t slot;
    int cues;  // the slot sound, when the counter was at or below the slot
    uint8_t counter;
  };
  // The rows build on each other. Slot 0 takes the counter from 0 to 1 with a cue; the same slot
  // again finds it already past and stays silent. Slot 6 lifts it straight to 7, and slots 9 and
  // 40 lie past the seven slots, so they change nothing and play nothing.
  const Case cases[] = {{0, 1, 1}, {0, 0, 1}, {6, 1, 7}, {9, 0, 7}, {40, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // Cleared before each bump so that the count below belongs to this row alone.
    SoundLogClear();
    HudBumpKillCounter(c.slot, 0);
    EXPECT_EQ(CuePlays(1837), c.cues);
    EXPECT_EQ(GetHudStatic()->kill_counter[0], c.counter);
  }
  // The stage file's value is held to the slots when the stage is read.
  StageRecord r = {};
  r.params.stage_clear_main_target_kill_num = 12;
  StageDeriveMainTarget(&r);
  EXPECT_EQ(r.params.stage_clear_main_target_kill_num, kStageTargetSlots);
}

TEST_F(HudStateTest, AmmoHintRunsAfterEveryShotAndOnceAfterAReload) {
  Play(0);
  TaskObject* o = MakeHud();
  // A reference, so each check below reads the hint as the last update left it.
  const HudAmmoHint& hint = GetHudStatic()->ammo_hint[0];
  PlayerWeapons* w = Weapons(0);
  *GunSlot(0) = WeaponSlot{};
  GunSlot(0)->weapon = kWeaponRifle;
  GunSlot(0)->magazine_size = 12;
  GunSlot(0)->rounds_ready = GunSlot(0)->rounds_per_pump = 1;
  GunSlot(0)->ready_frames = 10;
  struct Step {
    const char* name;
    uint32_t flags;
    int32_t rounds;
    int updates;
    uint32_t stage;
    uint8_t after_reload;
  };
  // Each step starts from the state the one before left. A shot puts the hint back to stage 0,
  // even after it has run to stage 4; a reload does the same but sets after_reload, which is still
  // set when the hint has finished.
  const Step steps[] = {
      {"shot", kWeaponFired, 5, 1, 0, 0},       {"runs through", 0, 5, 34, 4, 0},
      {"next shot restarts", kWeaponFired, 4, 1, 0, 0}, {"reload to 12", kWeaponReloaded, 12, 1, 0, 1},
      {"shown once", 0, 12, 40, 4, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    GunSlot(0)->magazine = s.rounds;
    w->flags = s.flags;
    o->update(o);
    // The flag stands for an event of one frame, so it is taken down after the first update. The
    // remaining updates, counted from 1 because one is done, let the hint run on undisturbed.
    w->flags = 0;
    for (int i = 1; i < s.updates; ++i) o->update(o);
    EXPECT_EQ(hint.stage, s.stage);
    EXPECT_EQ(hint.after_reload, s.after_reload);
  }
}

// The HUD reads the weapons' own blocks: the count it shows is the current
// weapon's magazine plus reserve, and a pump or a reload slides in what the
// magazine lacked.
TEST_F(HudStateTest, TheAmmoCountAndTheRoundColumnFollowShotsPumpsAndReloads) {
  Play(0);
  TaskObject* o = MakeHud();
  const HudPlayerBlock& b = GetGameHud()->player[0];
  WeaponSlot* g = GunSlot(0);
  *g = WeaponSlot{};
  g->weapon = kWeaponShotGun;
  g->magazine_size = 6;
  // One round is ready and a pump readies one more, which is why the loop below pumps between two
  // shots.
  g->rounds_ready = g->rounds_per_pump = 1;
  g->reserve_size = g->reserve = 18;  // 6 go into the magazine
  g->ready_frames = 10;
  // Filling moves 6 of the 18 reserve rounds into the magazine, so the total starts at 6 + 12 = 18
  // and not at 24.
  FillMagazine(g);
  enum Act { kNone, kShot, kPump };
  struct Step {
    const char* name;
    Act act;
    int shots;  // shots, each followed by a pump but the last
    int32_t shown;
    uint32_t missing, sliding;
  };
  // The total drops with each shot, but rounds_missing follows at the pump: one shot leaves it at
  // 0 and the pump makes it 1. The next five shots have four pumps between them, so it reaches 5
  // although six rounds are gone. The reload then slides those 5 in and leaves 0 missing.
  const Step steps[] = {
      {"a full magazine and the reserve", kNone, 0, 18, 0, 0},
      {"one shot", kShot, 1, 17, 0, 0},
      {"a pump slides one round in", kPump, 0, 17, 1, 1},
      {"the magazine shot empty", kShot, 5, 12, 5, 1},
      {"a reload from the reserve", kPump, 0, 12, 0, 5},
      {"a shot after the reload", kShot, 1, 11, 0, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (int i = 0; i < s.shots; ++i) {
      // No pump before the first shot of a step: the gun is ready then, either from the start or
      // from the pump step before.
      if (i > 0) {
        ReloadWeapon(Weapons(0), 0);
        o->update(o);
        WeaponsFrameUpdate();
      }
      FireWeapon(Weapons(0), 0);
      // The HUD runs between the shot and WeaponsFrameUpdate, so it reads the weapon as the shot
      // left it. The pump below keeps the same order.
      o->update(o);
      WeaponsFrameUpdate();
    }
    if (s.act == kPump) {
      ReloadWeapon(Weapons(0), 0);
      o->update(o);
      EXPECT_EQ(b.rounds_sliding, s.sliding);
      WeaponsFrameUpdate();
    }
    EXPECT_EQ(OverlayAmmoTotal(0), s.shown);
    EXPECT_EQ(b.rounds_missing, s.missing);
  }
  // Two fillings of 6 leave 18 - 12 = 6 in the reserve, and the one shot after the reload leaves 5
  // in the magazine.
  EXPECT_EQ(g->magazine, 5);
  EXPECT_EQ(g->reserve, 6);
  // Without a walker the HUD shows nothing left.
  gGameWork.play.objects.walker = nullptr;
  EXPECT_EQ(OverlayAmmoTotal(0), 0);
  // The slot pointer stays usable without a walker and leads to an empty slot, so callers can read
  // it without a check of their own.
  EXPECT_EQ(OverlayCurrentSlot(0)->magazine, 0);
  // Nothing is checked after this update; it has to get through a frame without a walker.
  o->update(o);
}

// The pulse lasts ten frames. Scale goes from 1.2 at frame 0 to 0.8 at frame 5 and back by 0.08 a
// frame, so frame 7 gives 0.96. Green and blue go from half to full and back by a tenth a frame:
// at frame 7 that is 0.8 * 255 = 204, or 0xCC. Red and the low byte stay fixed.
TEST_F(HudStateTest, AmmoCountPulsesRedBelowSix) {
  struct Case {
    const char* name;
    int32_t total;
    uint32_t weapon, frame;
    float scale;
    uint32_t colour;
  };
  const Case cases[] = {
      {"six rounds stay white", 6, 1, 0, 1.0f, 0xFFFFFFEEu},
      {"five, pulse at its reddest", 5, 1, 0, 1.2000001f, 0xFF7F7FEEu},
      {"five, pulse at its whitest", 5, 1, 5, 0.8000001f, 0xFFFFFFEEu},
      {"five, on the way back", 5, 1, 7, 0.96000004f, 0xFFCCCCEEu},
      {"the launcher never pulses", 2, 3, 0, 1.0f, 0xFFFFFFEEu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float scale;
    uint32_t colour;
    HudAmmoLook(c.total, c.weapon, c.frame, 1.0f, &scale, &colour);
    EXPECT_NEAR(scale, c.scale, 1e-6f);
    EXPECT_EQ(colour, c.colour);
  }
}

TEST_F(HudStateTest, StageTimerTurnsRedAtItsThreshold) {
  struct Case {
    const char* name;
    uint32_t frames, threshold;
    bool red;
    float k;
  };
  // The threshold is compared with whole seconds: 1859 frames are still 0:30 and so red, while
  // 1860 are 0:31 and green. Within the second the growth rises by 0.1 a frame, giving 0.1 at 1859
  // and 0.5 at 1855.
  const Case cases[] = {
      {"0:31 green", 31 * 60, 30, false, 0.0f},   {"0:30 red, growing", 30 * 60 + 59, 30, true, 0.1f},
      {"grown after 5 frames", 30 * 60 + 55, 30, true, 0.5f}, {"bonus stage at 0:11", 11 * 60, 10, false, 0.0f},
      {"bonus stage at 0:10", 10 * 60, 10, true, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float k;
    uint32_t colour;
    EXPECT_EQ(HudTimerLook(c.frames, c.threshold, 1.0f, &k, &colour), c.red);
    EXPECT_NEAR(k, c.k, 1e-5f);
    EXPECT_EQ(colour >> 24, c.red ? 0xFCu : 0x40u);
    EXPECT_EQ(colour & 0xFFu, 0xFFu);
  }
}

// A hint starts 1200 frames after the reference, and each hint, touch or walk becomes the new
// reference: 5430 - 1200 = 4230, then 3030 and so on. Near the end it is dropped: a touch at 1501
// leads to a hint at 301, but one at 1500 would lead to 300 and gives none.
TEST_F(HudStateTest, TouchHintEvery1200FramesButNotNearTheEnd) {
  struct Case {
    const char* name;
    uint32_t touch_at;  // countdown frame of one touch on the map; 0 none
    bool walks;         // that frame the walker walks instead (its state 1)
    const char* hints;  // countdown frames of the cut-in starts
  };
  // Untouched, the reference is the limit plus 30 frames (5430).
  const Case cases[] = {{"untouched", 0, false, "4230 3030 1830 630 "},
                        {"touched at 1501", 1501, false, "4230 3030 1830 301 "},
                        {"touched at 1500", 1500, false, "4230 3030 1830 "},
                        {"touched at 4000", 4000, false, "4230 2800 1600 400 "},
                        {"walking at 4000", 4000, true, "4230 2800 1600 400 "}};
  GetGameSettings()[kSettingTouchPanel] = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets fresh tasks, so no reference frame or running cut-in from the case before
    // shifts its hints.
    ResetTaskSystem();
    OverlayLinksClear();
    gGameWork.stage_progress.current_stage = kNormalStage;
    gGameWork.current_phase = kPhaseGamePlay;
    TaskObject* o = MakeHud();
    TaskObject* cut_in = CreateTask(kGroupSceneTasks, 15);
    ASSERT_NE(cut_in, nullptr);
    cut_in->update(cut_in);
    GamePlayStateHead& play = gGameWork.play.head;
    play.time_running = 1;
    std::string starts;
    for (play.time_left = 90 * 60; play.time_left > 0; --play.time_left) {
      const bool now = play.time_left == c.touch_at;
      // The panel input is read-only to the game's code; the cast lets the test press it for the
      // one frame named in the case.
      const_cast<TouchInput*>(GetTouchInput())->held = now && !c.walks;
      TestWalker()->task.group_byte2 = now && c.walks ? kWalkerWalk : kWalkerWait;
      // Stopping the cut-in before every update means that one found active afterwards was started
      // in this very frame.
      CutInStop();
      o->update(o);
      if (CutInIsActive(cut_in)) {
        starts += std::to_string(play.time_left) + " ";
        EXPECT_EQ(GetCutInWork(cut_in)->key, 5u);
        EXPECT_EQ(GetCutInWork(cut_in)->length, 230u);
      }
    }
    EXPECT_EQ(starts, c.hints);
  }
}

// The log is a ring of 25 lines with a separate order list whose first entry is the newest line.
// Text of 40 characters is cut to 31, which leaves room for the terminator in a 32-byte line.
TEST_F(HudStateTest, DebugLogKeepsTwentyFiveLinesOfThirtyOneCharacters) {
  MakeHud();
  const HudDebugLog& log = GetHudStatic()->log;
  HudDebugLogAppend("0123456789012345678901234567890123456789");
  EXPECT_STREQ(log.lines[0].text, "0123456789012345678901234567890");
  for (int i = 1; i < 25; ++i) HudDebugLogAppend(("line " + std::to_string(i)).c_str());
  EXPECT_EQ(log.order[0], 24);
  EXPECT_EQ(log.order[24], 0);
  HudDebugLogAppend("twenty-sixth");
  EXPECT_STREQ(log.lines[0].text, "twenty-sixth");
  EXPECT_EQ(log.order[0], 0);
  EXPECT_EQ(log.order[1], 24);
  EXPECT_EQ(log.next, 1u);
}

}  // namespace

// The HUD's state, setters and update.
#include "effect/hud.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/settings.h"
#include "effect/cut_in.h"
#include "effect/overlay_kinds.h"
#include "effect/overlay_links.h"
#include "effect/script_sprite.h"
#include "framework/bitset.h"
#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

// Keeps the HUD's state from frame to frame: fades, prompts, sliding and spent rounds, kill icons
// and the touch hint. GameHudInit clears the task's work and the static block, stores the object
// and registers the update and draw functions. Setters that need the work fetch it through
// GetGameHud and do nothing once the stored object is no longer a live HUD. GameHudUpdate advances
// the fade and timers, and the drawing reads the results. Kill counters, target kinds, ammo hints
// and the debug log sit in the static block, outside the task's work.
const uint32_t kHudAmmoHintEnds[4] = {10, 20, 23, 30};

namespace {

enum {
  kHudKind = 4,
  kReloadPromptFrames = 60,
  kOutOfRoundsFrames = 40,
  kHintPeriod = 1200,   // frames between touch-panel hints
  kHintQuietEnd = 300,  // no hint in the last frames
  kSettingNoTouchHint = 10,
  kCueOutOfRounds = 1057,
  kVoiceReload = 1058,
  kCueKillSlot = 1837,
  kCutInTouchHint = 5,
};
const float kColumnX[2] = {12.0f, 500.0f};

TaskObject* g_hud_object;
HudStatic g_hud_static;

bool Playing(int p) { return (gGameWork.player[p].flags & kPlayerPlaying) != 0; }
bool ValidPlayer(int p) { return p == 0 || p == 1; }
// Without stage parameters the kind reads as 0, so callers take the branch for kind 0.
int32_t StageKind() {
  const StageParams* s = CurrentStageParams();
  return s ? s->stage_kind : 0;
}
int32_t ClearNumber() {
  const StageParams* s = CurrentStageParams();
  return s ? s->stage_clear_main_target_kill_num : 0;
}

// Zero is a valid line index, so empty order entries need -1.
void ClearLog(HudDebugLog* log) {
  memset(log, 0, sizeof *log);
  for (int32_t& o : log->order) o = -1;
}

// Alpha is computed before the count drops, so a fade-in of 4 frames gives 0, 0.25, 0.5, 0.75 and
// then 1 on the fifth update. A length of 0 goes straight to the end value and never reaches the
// division.
void StepFade(GameHud* h) {
  if (h->fade_state == kHudFadeIn) {
    if (h->fade_left == 0) {
      h->fade_state = kHudFadeNone;
      h->alpha = 1.0f;
    } else {
      h->alpha = static_cast<float>(h->fade_length - h->fade_left) / static_cast<float>(h->fade_length);
      h->fade_left--;
    }
  } else if (h->fade_state == kHudFadeOut) {
    if (h->fade_left == 0) {
      h->fade_state = kHudFadeNone;
      h->alpha = 0.0f;
    } else {
      h->alpha = static_cast<float>(h->fade_left) / static_cast<float>(h->fade_length);
      h->fade_left--;
    }
  }
}

void TouchHint(GameHud* h) {
  const uint8_t* settings = GetGameSettings();
  int32_t phase = gGameWork.current_phase;
  if (settings[kSettingTouchPanel] == 0 || BitSetTest(gGameWork.SettingsBits, kSettingNoTouchHint) ||
      phase == kPhaseOpeningDemo || phase == kPhasePlayDemo)
    return;
  const GamePlayStateHead& play = gGameWork.play.head;
  // The walker's second header byte is its state: 1 while it walks a route.
  if (OverlayTouchFlag() || GetWalkerState(GetPlayerWalker()) == kWalkerWalk) {
    // Touching or walking restarts the wait from the present countdown value.
    h->hint_armed = 1;
    h->hint_reference = play.time_left;
  }
  if (!play.time_running || phase == kPhaseBonusStage) return;
  const StageParams* s = CurrentStageParams();
  // A reference below the countdown, as after the initial zeroing, is restarted from the stage
  // limit: 60 seconds give 3630.
  if (h->hint_reference < play.time_left)
    h->hint_reference = static_cast<uint32_t>(s ? s->stage_time_limit : 0) * 60u + 30u;
  // A stage without a time limit leaves the reference below the countdown.
  if (h->hint_reference >= play.time_left && h->hint_reference - play.time_left >= kHintPeriod) {
    // Whole periods are taken off, so a jump in the countdown gives one hint, not several. From
    // 3630 the hints come at 2430 and 1230; at 30 the reference moves on but the quiet end
    // suppresses the hint.
    h->hint_reference -= (h->hint_reference - play.time_left) / kHintPeriod * kHintPeriod;
    if (h->hint_reference > kHintQuietEnd) CutInStart(nullptr, kCutInTouchHint, 0, 230);
  }
}

// Takes the first entry whose life is 0; with all eight in flight the new round is simply not
// shown.
void StartSpentRound(HudPlayerBlock* b, int p, uint32_t weapon) {
  for (HudSpentRound& r : b->spent) {
    if (r.life != 0) continue;
    r = HudSpentRound{};
    r.y = 316.0f;
    r.life = 60;
    r.weapon = weapon;
    r.vy = -15.0f - static_cast<float>(rand() % 3);
    r.x = kColumnX[p];
    r.vx = p == 0 ? -0.5f : 0.5f;
    return;
  }
}

// The counter runs on across stages and is not reset between them. At each end one update goes to
// raising the stage, so counter 10 is seen in stage 0 and again in stage 1. Firing wins over a
// reload in the same frame, and a reload restarts the hint only with more than 5 rounds in total.
void UpdateAmmoHint(HudAmmoHint* hint, int p, uint32_t flags) {
  if (hint->stage < 4) {
    if (hint->counter < kHudAmmoHintEnds[hint->stage]) hint->counter++;
    else hint->stage++;
  }
  if (flags & kWeaponFired) {
    *hint = HudAmmoHint{};
  } else if ((flags & kWeaponReloaded) && OverlayAmmoTotal(p) > 5) {
    *hint = HudAmmoHint{};
    hint->after_reload = 1;
  }
}

void UpdateKillIcons(GameHud* h, int p) {
  HudKillIconRecord* rec = &h->icons[p];
  uint32_t kills = gGameWork.player[p].play_log.main_target_count;
  // Starts one icon for each kill not yet shown, stopping at seven icons or when no targets are
  // left.
  while (rec->started != kills && h->target_left != 0 && rec->started < kHudKillIcons) {
    rec->counter[rec->started] = 10;
    rec->started++;
    // Both players share the clear number: with 10 to clear and 4 and 3 icons started, 3 are left.
    h->target_left = ClearNumber() - static_cast<int32_t>(h->icons[0].started + h->icons[1].started);
  }
  for (uint32_t& c : rec->counter)
    if (c > 0) c--;
}

void UpdatePlayer(GameHud* h, int p) {
  HudPlayerBlock* b = &h->player[p];
  const PlayerWeapons* weapons = OverlayPlayerWeapons(p);
  const WeaponSlot* slot = OverlayCurrentSlot(p);
  uint32_t flags = weapons->flags;
  UpdateAmmoHint(&g_hud_static.ammo_hint[p], p, flags);
  // Firing suppresses both, and a reload suppresses the pump, so at most one slide starts per
  // frame.
  bool reload = (flags & kWeaponReloaded) && !(flags & kWeaponFired);
  bool pump = (flags & kWeaponPumped) && !(flags & (kWeaponFired | kWeaponReloaded));
  if (reload || pump) {
    // Must read rounds_missing before it is overwritten below: a reload slides in the gap recorded
    // at the previous reload or pump.
    b->rounds_sliding = reload ? b->rounds_missing : static_cast<uint32_t>(slot->rounds_per_pump);
    StartSpentRound(b, p, slot->weapon);
    b->rounds_missing = static_cast<uint32_t>(slot->magazine_size - slot->magazine);
    b->reload_timer = 0;
  }
  // A round started above already moves in this frame: with vy -15 it becomes -14, and y goes from
  // 316 to 302.
  for (HudSpentRound& r : b->spent) {
    if (r.life == 0) continue;
    r.life--;
    r.angle += 10.0f;
    r.vy += 1.0f;
    r.x += r.vx;
    r.y += r.vy;
  }
  if (b->rounds_sliding != 0) {
    // Ends the slide when the weapon is ready, and also keeps a zero ready_frames out of the
    // division below.
    if (slot->ready_counter == 0 || slot->ready_frames <= 0) {
      b->rounds_sliding = 0;
      b->slide_offset = 0;
    } else {
      // Integer division drops the remainder: 2 rounds over 10 frames move 3 pixels a frame, and
      // the reset above makes up the last 2.
      b->slide_offset += static_cast<int32_t>(b->rounds_sliding * 16) / slot->ready_frames;
    }
  }
  if (b->reload_timer != 0) {
    int32_t v = b->blink_value + b->blink_step;
    // The unsigned test catches v at 0 or below and at 240 or above in one comparison. The value
    // climbs 0, 40 up to 240 and back in 12 frames, so the restart after 60 falls on a 0 and shows
    // no jump.
    if (static_cast<uint32_t>(v - 1) > 238u) b->blink_step = -b->blink_step;
    if (--b->reload_timer == 0) {
      b->reload_timer = kReloadPromptFrames;
      b->blink_value = 0;
      b->blink_step = 40;
    } else {
      b->blink_value = v;
    }
  }
  UpdateKillIcons(h, p);
}

}  // namespace

GameHud* GetGameHud() {
  TaskObject* o = g_hud_object;
  if (o == nullptr || !o->active || o->group != kGroupSceneTasks || o->kind != kHudKind) return nullptr;
  return SceneTaskWork<GameHud>(o);
}

TaskObject* GetGameHudObject() { return GetGameHud() ? g_hud_object : nullptr; }
HudStatic* GetHudStatic() { return &g_hud_static; }

void HudFadeIn(uint32_t frames) {
  GameHud* h = GetGameHud();
  if (h == nullptr) return;
  h->alpha = 0.0f;
  h->fade_state = kHudFadeIn;
  h->fade_left = h->fade_length = frames;
}

void HudFadeOut(uint32_t frames) {
  GameHud* h = GetGameHud();
  if (h == nullptr) return;
  h->alpha = 1.0f;
  h->fade_state = kHudFadeOut;
  h->fade_left = h->fade_length = frames;
}

void HudShowReloadPrompt(int player) {
  GameHud* h = GetGameHud();
  if (h == nullptr || !ValidPlayer(player)) return;
  HudPlayerBlock* b = &h->player[player];
  // A running prompt is not restarted, so the voice plays once per showing.
  if (b->reload_timer != 0 || h->oor_flag[player]) return;
  b->reload_timer = kReloadPromptFrames;
  b->blink_value = 0;
  b->blink_step = 40;
  PlayVoice(kVoiceReload);
}

void HudClearReloadPrompt(int player) {
  GameHud* h = GetGameHud();
  if (h && ValidPlayer(player)) h->player[player].reload_timer = 0;
}

void HudShowOutOfRounds(int player) {
  GameHud* h = GetGameHud();
  if (h == nullptr || !ValidPlayer(player) || h->oor_flag[player]) return;
  h->oor_timer[player] = kOutOfRoundsFrames;
  // The flag blocks a restart while it is set. In stages of kind 0 it outlasts the timer; in other
  // kinds GameHudUpdate drops it when the timer ends.
  h->oor_flag[player] = 1;
  if (StageKind() == 0) SoundPlay(kCueOutOfRounds, 1.0f);
  else h->player[player].reload_timer = 0;
}

uint32_t HudOutOfRoundsPromptDone(int player) {
  GameHud* h = GetGameHud();
  // A timer that was never started is also 0 and so counts as done.
  return h && ValidPlayer(player) && h->oor_timer[player] == 0 ? 1u : 0u;
}

void HudClearOutOfRounds(int player) {
  GameHud* h = GetGameHud();
  if (h && ValidPlayer(player)) h->oor_flag[player] = 0;
}

void HudResetPlayer(int player) {
  GameHud* h = GetGameHud();
  if (h == nullptr || !ValidPlayer(player) || !Playing(player)) return;
  HudPlayerBlock* b = &h->player[player];
  memset(b, 0, sizeof *b);
  b->column_x = kColumnX[player];
  // Marks the full magazine as sliding, so the column comes in from its offset.
  b->rounds_sliding = static_cast<uint32_t>(OverlayCurrentSlot(player)->magazine_size);
}

void HudClearKillIcons(int player) {
  GameHud* h = GetGameHud();
  if (h && ValidPlayer(player)) memset(&h->icons[player], 0, sizeof h->icons[player]);
}

void HudSetTargetKind(uint32_t kind, uint32_t sub_kind, int player) {
  if (!ValidPlayer(player)) return;
  g_hud_static.last_kind[player] = kind;
  g_hud_static.last_sub_kind[player] = sub_kind;
}

void HudResetKillCounter(int player) {
  if (ValidPlayer(player)) g_hud_static.kill_counter[player] = 0;
}

// The slot counts from 0 and the stored value is slot + 1. With 2 filled, slot 2 plays the cue and
// stores 3, while slot 1 is silent and stores 2.
void HudBumpKillCounter(uint32_t slot, int player) {
  if (!ValidPlayer(player)) return;
  if (slot >= kHudKillIcons) {
    printf("HudBumpKillCounter: slot %u, at most %d\n", slot, kHudKillIcons - 1);
    slot = kHudKillIcons - 1;
  }
  if (g_hud_static.kill_counter[player] <= slot) SoundPlay(kCueKillSlot, 1.0f);
  g_hud_static.kill_counter[player] = static_cast<uint8_t>(slot + 1);
}

void HudDebugLogAppend(const char* text) {
  HudDebugLog* log = &g_hud_static.log;
  if (log->next > kHudLogLines - 1) log->next = 0;
  HudDebugLog::Line* line = &log->lines[log->next];
  snprintf(line->text, sizeof line->text, "%s", text ? text : "");
  line->used = 1;
  // The ranges overlap, hence memmove; the oldest index falls off the end.
  memmove(&log->order[1], &log->order[0], sizeof log->order[0] * (kHudLogLines - 1));
  log->order[0] = static_cast<int32_t>(log->next);
  log->next++;
}

void HudHideCreditPrompt(TaskObject* hud) {
  if (hud == nullptr || hud != GetGameHudObject()) return;
  SceneTaskWork<GameHud>(hud)->credit_prompt = 0;
}

void GameHudInit(TaskObject* task) {
  GameHud* h = SceneTaskWork<GameHud>(task);
  memset(h, 0, sizeof *h);
  memset(&g_hud_static, 0, sizeof g_hud_static);
  for (int p = 0; p < 2; ++p)
    if (Playing(p)) h->player[p].column_x = kColumnX[p];
  h->credit_prompt = 1;
  // Has to follow the clearing of the static block, which leaves every order entry at 0.
  ClearLog(&g_hud_static.log);
  h->target_left = ClearNumber();
  task->visible = 1;
  g_hud_object = task;
  SetTaskUpdate(task, GameHudUpdate);
  SetTaskDraw(task, GameHudDraw);
}

void GameHudUpdate(TaskObject* task) {
  GameHud* h = SceneTaskWork<GameHud>(task);
  int32_t phase = gGameWork.current_phase;
  // Comes before StepFade so that a running fade still decides alpha. After a fade-out the HUD
  // stays dark only while this test fails.
  if (phase != kPhaseStageStart && phase != kPhaseBonusStageStart && phase != kPhaseOpeningDemo &&
      phase != kPhaseStaffRoll && OverlayGamePlaySubstate() == 0)
    h->alpha = 1.0f;
  h->frame++;
  StepFade(h);
  UpdateWarningBlink(h->alpha);
  TouchHint(h);
  for (int p = 0; p < 2; ++p) {
    const PlayerRecord& r = gGameWork.player[p];
    if (!Playing(p)) {
      if ((r.entry_state == 6 || r.entry_state == 0) && h->oor_flag[p]) h->oor_flag[p] = 0;
    } else {
      UpdatePlayer(h, p);
    }
    if ((r.entry_state == 3 || r.entry_state == 4) && h->oor_timer[p] != 0) {
      if (--h->oor_timer[p] == 0 && StageKind() != 0) h->oor_flag[p] = 0;
    }
  }
}

// The continue countdown and the join-in choice.
#include "effect/continue_overlay.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "cabinet/credit.h"
#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "effect/damage_overlay.h"
#include "effect/entry_links.h"
#include "effect/hud.h"
#include "effect/name_entry_overlay.h"
#include "effect/overlay_links.h"
#include "effect/cut_in.h"
#include "framework/bitset.h"
#include "framework/frame_tick.h"
#include "framework/game_work.h"
#include "framework/sequence.h"
#include "framework/stage_progress.h"
#include "framework/game_param.h"
#include "framework/task.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {
enum {
  kKindContinue = 0,
  kKindJoinIn = 1,
  kPanelTexture = 6,         // scene texture, 1024 x 512
  kLabelTexture = 4000,      // static, 128 x 64
  kWeaponPanelTexture = 3000,  // static, + weapon kind
  kCueTickPlayer0 = 1838,
  kCueMove = 1281,
  kCueDecide = 1282,
  kStageCleared = 5,
  // Marks for "ones" and "tens", not real cells: PanelCell's digits end at 11, and DrawDigits puts
  // the current digit in place of the mark.
  kCellOnes = 12,
  kCellTens = 13,
};
constexpr uint32_t kWhite = 0xFFFFFFFFu;

const SpriteAnimKey kPanelKeys[] = {{132, 90, 132, 90, 1, 1, 1, 1, 0, 0, 0xFFFFFF00u, 0xFFFFFFFFu, 10}};
const SpriteAnimKey kBandKeys[] = {{190, 124, 190, 124, 1, 1, 1, 1, 0, 0, 0xFFFFFF00u, 0xFFFFFFFFu, 5}};
// A digit drops in, holds and grows away: 80 frames.
#define DIGIT_KEYS(x, x_end, in_colour, hold_from, out_colour)                              \
  {{x, 240, x, 184, 1, 0.15f, 1, 1, 0, 0, 0xFFFFFF00u, in_colour, 10},                      \
   {x, 184, x, 184, 1, 1, 1, 1, 0, 0, hold_from, 0xFFFFFFFFu, 50},                          \
   {x, 184, x_end, 151, 1, 1, 1.2f, 1.5f, 0, 0, 0xFFFFFFFFu, out_colour, 20}}
const SpriteAnimKey kOnesKeys[] = DIGIT_KEYS(306, 304, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x8080FF00u);
// The end X differs from the start X so that the two digits drift apart as they grow: tens 218 to
// 196, ones 306 to 304.
const SpriteAnimKey kTensKeys[] = DIGIT_KEYS(218, 196, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x8080FF00u);
const SpriteAnimKey kRedOnesKeys[] = DIGIT_KEYS(306, 304, 0xFF0000FFu, 0xFF0000FFu, 0xFF000000u);
const SpriteAnimKey kRedTensKeys[] = DIGIT_KEYS(218, 196, 0xFF0000FFu, 0xFF0000FFu, 0xFF000000u);
#undef DIGIT_KEYS

#define DESC(start, keys, cell, loop) {start, keys, cell, sizeof keys / sizeof keys[0], {0, 0, 0}, 0, loop}
// Entry 0 is the panel, 1 the band, 2 to 5 the white digits and 6 to 9 the red ones. Each colour
// has a ones and tens pair for frame 0 and another for frame 60 of a two-second cycle. The same
// numbers index digit_slot, so the order can't change alone.
const SpriteAnimDesc kContinueDescs[10] = {
    DESC(10, kPanelKeys, 0, kSpriteAnimHold),  DESC(5, kBandKeys, 1, kSpriteAnimHold),
    DESC(0, kOnesKeys, kCellOnes, 0),          DESC(0, kTensKeys, kCellTens, 0),
    DESC(60, kOnesKeys, kCellOnes, 0),         DESC(60, kTensKeys, kCellTens, 0),
    DESC(0, kRedOnesKeys, kCellOnes, 0),       DESC(0, kRedTensKeys, kCellTens, 0),
    DESC(60, kRedOnesKeys, kCellOnes, 0),      DESC(60, kRedTensKeys, kCellTens, 0),
};
#undef DESC
const int kWhiteDigits[4] = {2, 3, 4, 5};
const int kRedDigits[4] = {6, 7, 8, 9};

// Panel, band, then the digits 0 to 9 of texture 6.
UVRect PanelCell(uint32_t cell) {
  if (cell == 0) return {4, 4, 376, 280};
  if (cell == 1) return {4, 288, 260, 64};
  int d = static_cast<int>(cell) - 2;
  // Two rows of five digits, 120 apart across and 136 down: digit 7 is column 2 of row 1, at 624,
  // 140.
  return {384 + 120 * (d % 5), 4 + 136 * (d / 5), 116, 132};
}

struct ContinueStatics {
  TaskObject* continue_task;
  TaskObject* join_in_task;
  SpriteAnimator animators[kContinueAnimators];
};
ContinueStatics g_continue;

TaskObject* ContinueTask() { return LiveOverlay(g_continue.continue_task, kKindContinue); }
TaskObject* JoinInTask() { return LiveOverlay(g_continue.join_in_task, kKindJoinIn); }

int Other(int p) { return p == 0 ? 1 : 0; }
uint32_t EntryState(int p) { return gGameWork.player[p].entry_state; }
bool LastStageCleared() { return CheckFinalStageEnd() && gGameWork.play.head.end_result == kStageCleared; }

void StopDigitAnimators() {
  // Starts at 2 because animators 0 and 1 hold the panel and the band, which stay active between
  // countdowns.
  for (int i = 2; i < kContinueAnimators; ++i) g_continue.animators[i].active = 0;
}

// The player leaves the game for good: the name entry, game over, or (the
// other player idle) the end of the game.
void LeaveGame(PlayerRecord* record, int p, bool end_in_any_phase) {
  // With the other player idle nobody is left to play on, so the game itself is ended. When a
  // countdown runs out this is limited to the game play phase; with CONTINUE off, end_in_any_phase
  // lifts that limit.
  if (EntryState(Other(p)) == kEntryIdle) {
    if (SubmitPlayerRanking(p)) SetPlayerEntryState(p, kEntryNameEntry);
    if (end_in_any_phase || gGameWork.current_phase == kPhaseGamePlay) {
      ActivateSlot(0);
      GamePlayEnterSubstate5();
    }
    return;
  }
  // The other player is not idle, so the game goes on and just this player moves: to the name
  // entry overlay if the ranking takes the score, else to game over.
  if (SubmitPlayerRanking(p)) {
    StartNameEntryOverlay(p);
    SetPlayerEntryState(p, kEntryNameEntry);
  } else {
    SetPlayerEntryState(p, kEntryGameOver);
    PlayerGameOverStart(record);
  }
}

void ContinueOffPath(PlayerRecord* record, int p) {
  record->game_over = 0;
  if (LastStageCleared()) {
    // The result is not used: after the last stage the player is finished whether or not the
    // ranking took the score.
    SubmitPlayerRanking(p);
    SetPlayerEntryState(p, kEntryFinished);
    return;
  }
  LeaveGame(record, p, true);
}

int CountingBlocks(const ContinueWork* w) { return (w->block[0].count != 0) + (w->block[1].count != 0); }

// Starts a new pair of digits at each full second. A pair lasts 80 frames and seconds are 60
// apart, so the old pair is still growing away while the new one drops in; hence the two sets per
// colour. Count 660 is 11 seconds, white, with 660 % 120 = 60, so entries 4 and 5 start. Count 600
// is 10 seconds, red, with remainder 0: entries 6 and 7.
void ScheduleDigits(ContinueBlock* b) {
  const int t = b->count % 120;
  const int* group = b->count / 60 <= 10 ? kRedDigits : kWhiteDigits;
  for (int k = 0; k < 4; ++k) {
    const SpriteAnimDesc* d = &kContinueDescs[group[k]];
    if (static_cast<int>(d->start_frame) != t) continue;
    for (int a = 0; a < kContinueAnimators; ++a) {
      // Takes the first free animator from a pool that both players share. With none free the
      // digit is simply not started.
      if (g_continue.animators[a].active) continue;
      b->digit_slot[group[k]] = a;
      SpriteAnimStart(&g_continue.animators[a], d);
      break;
    }
  }
}

// Puts a player who has paid back into the game and closes the countdown. What is restored depends
// on the phase: the time limit restarts in game play, and the bonus stage first pushes its own
// weapon.
void PaidContinue(PlayerRecord* record, int p, ContinueBlock* b) {
  StartPlayer(p);
  if (gGameWork.current_phase == kPhaseGamePlay) {
    RestorePlayer(p);
    HudResetPlayer(p);
    StartTimeLimit();
    VoiceStateReset(static_cast<uint8_t>(p));
    if (!BitSetTest(DebugSwitches, kDebugNoTimeLimit)) SetGamePlayFlag(1);
  } else if (gGameWork.current_phase == kPhaseBonusStage) {
    PushPlayerStatus(record, static_cast<uint8_t>(BonusWeaponForStage()));
    RestorePlayer(p);
    HudResetPlayer(p);
    VoiceStateReset(static_cast<uint8_t>(p));
  }
  b->count = 0;
  b->running = 0;
  // A reference, so the assignment below writes the game's own end_result. A result other than 0
  // or cleared means the game was already ending; that is taken back here and game play starts its
  // substates afresh.
  uint8_t& result = gGameWork.play.head.end_result;
  if (gGameWork.current_phase == kPhaseGamePlay && result != 0 && result != kStageCleared) {
    WalkerStop();
    ClearDamageOverlays();
    ActivateSlot(0);
    CutInStop();
    HudFadeIn(25);
    result = 0;
    GamePlayResetSubstate();
  }
}

// One update of one player's countdown. Above kContinueFrames the lead-in just counts down and
// takes no input. After that come, in order, the cleared last stage, a coin, a paid start, the
// skip and the normal count, and the first that returns ends the update.
void StepPlayer(ContinueWork* w, int i) {
  ContinueBlock* b = &w->block[i];
  // Done before the count changes, and for the lead-in too. A full second must pass through here,
  // or its digits would not start.
  if (b->count != 0) ScheduleDigits(b);
  if (b->count > kContinueFrames && b->count <= kContinueLeadIn) {
    b->count--;
    return;
  }
  if (b->count > kContinueLeadIn) return;
  b->shown = 1;
  PlayerRecord* record = GetPlayerRecord(i);
  const int p = record->player_number ? 1 : 0;
  // From here on the block goes by the record's player number, not the loop index.
  b = &w->block[p];
  if (b->count == 0) return;
  if (LastStageCleared()) {
    if (gGameWork.current_phase == kPhaseGamePlay) {
      b->count = 0;
      b->running = 0;
      SubmitPlayerRanking(p);
      SetPlayerEntryState(p, kEntryFinished);
      return;
    }
  } else if (w->coin_event == 1 || w->coin_event == 2) {
    // A coin gives the full time back. The digits in flight belong to the old count and are
    // stopped; a fresh pair starts on the next update that finds the count at a full second.
    b->count = kContinueFrames;
    for (int d = 2; d <= 9; ++d) {
      // Slots 0 and 1 are the panel and the band and must keep running; -1 means no animator.
      if (b->digit_slot[d] > 1) {
        g_continue.animators[b->digit_slot[d]].active = 0;
        b->digit_slot[d] = -1;
      }
    }
    return;
  }
  // Tried before the skip, so a press that buys a continue doesn't also shorten the countdown.
  if (TryCreditStart(record)) {
    PaidContinue(record, p, b);
    return;
  }
  bool skip = false;
  if ((GetGunInput(p)->pressed & (kGunTrigger | kGunStart)) && b->count < kContinueSkipBelow) {
    // Takes a second off on top of this frame's step: 300 becomes 240 and then 239. Below 60 the
    // result goes under zero and the countdown ends at once.
    b->count -= 60;
    skip = true;
  }
  const int32_t left = b->count - 1;
  if (left > 0) {
    b->count = left;
    // Ticks when the shown second changes, as from 600 to 599 (10 to 9), and on a skip, which may
    // jump over that frame.
    if (left % 60 == 59 || skip) SoundPlay(kCueTickPlayer0 + p, 1.0f);
    return;
  }
  b->count = 0;
  b->running = 0;
  SetPlayerClearTime(p, 0);
  LeaveGame(record, p, false);
}

// Watches the number of players in the game. A change while a countdown runs starts a fade:
// direction 2 when players drop out, 1 when they come in. The counter runs down while the number
// stays the same, and direction goes back to 0 when it ends.
void FadeBookkeeping(ContinueWork* w) {
  const uint32_t n = static_cast<uint32_t>(PlayersInGame());
  if (n == w->players_in_game) {
    if (w->fade_counter != 0 && --w->fade_counter == 0) w->fade_direction = 0;
    return;
  }
  if (CountingBlocks(w) != 0) {
    w->fade_direction = n < w->players_in_game ? 2 : 1;
    w->fade_counter = kContinueFadeFrames;
  }
  // Stored even when no countdown runs, so that an old change can't start a fade later.
  w->players_in_game = n;
}

void DrawPanelAnimator(const SpriteAnimator& a, float f) {
  // The overall fade f goes into the low byte of the colour, the alpha: an animator alpha of 1
  // with f = 0.5 gives 127. The other three bytes keep the animated colour.
  const uint32_t alpha = static_cast<uint32_t>(a.alpha * f * 255.0f) & 0xFF;
  const uint32_t colour = (SpriteAnimColour(&a) & 0xFFFFFF00u) | alpha;
  // The panel covers what is behind it, while the band is added as light. Normal blending is set
  // again at the end.
  glBlendFunc(GL_SRC_ALPHA, a.cell == 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
  UVRect r = PanelCell(a.cell);
  float uv[8];
  MakeQuadUV(uv, r, 1024, 512);
  DrawTexUVScaled(a.x, a.y, static_cast<float>(r.w), static_cast<float>(r.h), a.width, a.height, kPanelTexture, uv,
                  colour);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void DrawDigits(const ContinueBlock& b) {
  // Digits come from the count at drawing time, not from when the animator started, so an outgoing
  // pair shows the new second too. Count 599 gives 9: tens 0, ones 9.
  const int s = b.count / 60;
  for (int d = 2; d <= 9; ++d) {
    const int a = b.digit_slot[d];
    // A slot number outlives its animation, so the animator must still be active to be drawn.
    if (a < 0 || a >= kContinueAnimators || !g_continue.animators[a].active) continue;
    const SpriteAnimator& an = g_continue.animators[a];
    int digit = an.cell == kCellOnes ? s % 10 : an.cell == kCellTens ? s / 10 : -1;
    if (digit < 0) continue;
    UVRect r = PanelCell(static_cast<uint32_t>(2 + digit));
    float uv[8];
    MakeQuadUV(uv, r, 1024, 512);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawTexUVScaled(an.x, an.y, static_cast<float>(r.w), static_cast<float>(r.h), an.width, an.height,
                    kPanelTexture, uv, SpriteAnimColour(&an));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
}
}  // namespace

TaskObject* CreateContinueTask() {
  g_continue.continue_task = CreateOverlayTask(kKindContinue, sizeof(ContinueWork), "CreateContinueTask");
  return g_continue.continue_task;
}

void ContinueInit(TaskObject* task) {
  task->visible = 1;
  // Panel and band are started right after the clearing and take slots 0 and 1; the digit code
  // relies on finding them there.
  memset(g_continue.animators, 0, sizeof g_continue.animators);
  SpriteAnimStart(&g_continue.animators[0], &kContinueDescs[0]);
  SpriteAnimStart(&g_continue.animators[1], &kContinueDescs[1]);
  SetTaskUpdate(task, ContinueUpdate);
  SetTaskDraw(task, ContinueDraw);
}

ContinueWork* GetContinueWork() {
  TaskObject* o = ContinueTask();
  return o ? SceneTaskWork<ContinueWork>(o) : nullptr;
}

const SpriteAnimator* ContinueAnimator(int index) {
  return index >= 0 && index < kContinueAnimators ? &g_continue.animators[index] : nullptr;
}

// Called when a player's game ends: starts the countdown, or takes the CONTINUE-off path at once.
// A null record is ignored.
void EnterContinueOrGameOver(int player) {
  PlayerRecord* record = GetPlayerRecord(player);
  if (record == nullptr) return;
  record->game_end_count++;
  const int p = record->player_number ? 1 : 0;
  ContinueWork* w = GetContinueWork();
  printf("EnterContinueOrGameOver: player %d, CONTINUE %s, at frame %llu\n", p,
         GetGameSettings()[kSettingContinue] != 0 ? "on" : "off", static_cast<unsigned long long>(FrameTick()));
  // With CONTINUE on but no countdown task the player would stay in the
  // game for ever: such a game end takes the CONTINUE-off way.
  if (GetGameSettings()[kSettingContinue] == 0 || w == nullptr) {
    if (GetGameSettings()[kSettingContinue] != 0)
      printf("EnterContinueOrGameOver: no continue task, player %d ends as with CONTINUE off\n", p);
    ContinueOffPath(record, p);
    return;
  }
  SetPlayerEntryState(p, kEntryCountdown);
  w->fade_counter = 0;
  ContinueBlock* b = &w->block[p];
  b->running = 1;
  b->count = kContinueLeadIn;
  // -1 marks a digit without an animator. Slot 0 is a real one, so zeroing would not do.
  for (int32_t& s : b->digit_slot) s = -1;
  GetPlayerRecord(p)->game_over = 0;
  // This also stops the other player's digits, as the pool is shared. They come back at that
  // countdown's next full second.
  StopDigitAnimators();
  // For a sole player the fade starts here at once rather than waiting for FadeBookkeeping to see
  // the number of players change.
  if (CountingBlocks(w) == 1 && w->players_in_game == 1) {
    w->fade_direction = 2;
    w->fade_counter = kContinueFadeFrames;
  }
}

int32_t ContinueIsRunning(int player) {
  ContinueWork* w = GetContinueWork();
  return w ? w->block[player ? 1 : 0].running : -1;
}

// The counterpart of the panel's fade in ContinueDraw. In direction 2 this falls from 1 to 0 while
// the panel's factor rises from 0 to 1; halfway both are 0.5. Without a task, or with no countdown
// and at most one player, it is 1.
float ContinueDimLevel() {
  ContinueWork* w = GetContinueWork();
  if (w == nullptr) return 1.0f;
  if (CountingBlocks(w) == 0 && PlayersInGame() <= 1) return 1.0f;
  if (w->fade_direction == 2) return static_cast<float>(w->fade_counter) / kContinueFadeFrames;
  return 0.0f;
}

void ContinueUpdate(TaskObject* task) {
  ContinueWork* w = SceneTaskWork<ContinueWork>(task);
  // Taken once and kept in the work, so both players' steps see the same event.
  w->coin_event = static_cast<int32_t>(TakeCoinEventHud());
  // Stepped before StepPlayer, so an animator started in this update isn't advanced until the
  // next. FadeBookkeeping goes last because the steps can change the counts and entry states it
  // looks at.
  for (SpriteAnimator& a : g_continue.animators)
    if (a.active) SpriteAnimStep(&a);
  for (int i = 0; i < 2; ++i) StepPlayer(w, i);
  FadeBookkeeping(w);
}

void ContinueDraw(TaskObject* task) {
  ContinueWork* w = SceneTaskWork<ContinueWork>(task);
  // Idle for most of the run: leave the GL state alone then.
  if (!(w->block[0].count && w->block[0].shown) && !(w->block[1].count && w->block[1].shown)) return;
  BeginOverlay2D(0);
  const int n = PlayersInGame();
  for (int i = 0; i < 2; ++i) {
    const ContinueBlock& b = w->block[i];
    if (b.count == 0 || b.shown != 1) continue;
    // With two players in the game and no fade running, a small label and the seconds stand in for
    // the full panel. They show for 31 frames of every 60, and the credit prompt for the other 29.
    if (n == 2 && w->fade_direction == 0) {
      if (gGameWork.FrameCounter % 60 < 31) {
        const float x = i == 0 ? 13.0f : 416.0f;
        float uv[8];
        MakeQuadUV(uv, UVRect{4, 4, 120, 28}, 128, 64);
        DrawStaticTexUV(x, 14, 120, 28, kLabelTexture, uv, kWhite);
        PrintText(1, 0, static_cast<int>(x) + 172, 14, 6, kWhite, "%02d", b.count / 60);
      } else {
        ShowCreditPromptSteady(i);
      }
      continue;
    }
    float f = 1.0f;
    // Direction 1 fades the panel out as the counter falls, direction 2 fades it in, and 0 leaves
    // it at full strength. The digits are drawn without this factor.
    if (w->fade_direction == 1) f = static_cast<float>(w->fade_counter) / kContinueFadeFrames;
    if (w->fade_direction == 2) f = 1.0f - static_cast<float>(w->fade_counter) / kContinueFadeFrames;
    if (b.running == 1) {
      for (int a = 0; a < 2; ++a)
        if (g_continue.animators[a].active) DrawPanelAnimator(g_continue.animators[a], f);
      DrawDigits(b);
    }
    if (gGameWork.FrameCounter % 60 >= 31) ShowCreditPromptSteady(i);
  }
  SetCameraProjection();
}

TaskObject* CreateJoinInTask() {
  g_continue.join_in_task = CreateOverlayTask(kKindJoinIn, sizeof(JoinInWork), "CreateJoinInTask");
  return g_continue.join_in_task;
}

void JoinInInit(TaskObject* task) {
  task->visible = 1;
  SetTaskUpdate(task, JoinInUpdate);
  SetTaskDraw(task, JoinInDraw);
}

JoinInWork* GetJoinInWork() {
  TaskObject* o = JoinInTask();
  return o ? SceneTaskWork<JoinInWork>(o) : nullptr;
}

void StartJoinInChoice(int player) {
  JoinInWork* w = GetJoinInWork();
  if (w == nullptr) return;
  // Replaces the whole block, so an earlier decision is forgotten and JoinInChoiceResult goes back
  // to -1 until the new choice is made.
  w->block[player ? 1 : 0] = JoinInBlock{kJoinInFrames, 0, 1, 0};
}

// Gives -1 without a task or before a decision, then the chosen 0 to 2 until the next
// StartJoinInChoice.
int32_t JoinInChoiceResult(int player) {
  JoinInWork* w = GetJoinInWork();
  if (w == nullptr || !w->block[player ? 1 : 0].decided) return -1;
  return w->block[player ? 1 : 0].cursor;
}

void JoinInUpdate(TaskObject* task) {
  JoinInWork* w = SceneTaskWork<JoinInWork>(task);
  for (int i = 0; i < 2; ++i) {
    // The timer stands still while the player is not in the joining state.
    if (EntryState(i) != kEntryJoining) continue;
    const int p = GetPlayerRecord(i)->player_number ? 1 : 0;
    JoinInBlock& b = w->block[p];
    if (!b.started) continue;
    const GunInput* gun = GetGunInput(p);
    // A move is handled ahead of the trigger and the timeout, and doesn't use up a frame. At timer
    // 0 a move therefore still changes the choice, and the decision falls on a later update.
    if (OverlayMoveRequest(gun)) {
      b.cursor = (b.cursor + 1) % 3;
      SoundPlay(kCueMove, 1.0f);
    } else if (b.timer == 0 || (gun->pressed & kGunTrigger)) {
      // Clearing started ends both the stepping and the drawing of this block, so the choice can't
      // be made twice. On a timeout the cursor's current position counts as the choice.
      b.started = 0;
      b.decided = 1;
      SoundPlay(kCueDecide, 1.0f);
      b.timer--;
    } else {
      b.timer--;
    }
  }
}

void JoinInDraw(TaskObject* task) {
  JoinInWork* w = SceneTaskWork<JoinInWork>(task);
  if (!w->block[0].started && !w->block[1].started) return;
  BeginOverlay2D(0);
  for (int i = 0; i < 2; ++i) {
    const JoinInBlock& b = w->block[i];
    if (EntryState(i) != kEntryJoining || !b.started) continue;
    const float x = i == 0 ? 4.0f : 404.0f;
    float uv[8];
    MakeQuadUVf(uv, 0, 0, 236, 48, 256, 64);
    // The cursor picks the panel picture directly: 0 to 2 are textures 3000 to 3002.
    DrawStaticTexUV(x, 6, 236, 48, kWeaponPanelTexture + b.cursor, uv, kWhite);
  }
  SetCameraProjection();
}

// The in-game HUD of the main monitor (scene task kind 4): its state, the
// setters the play flow calls, and its once-a-frame update. The drawing is
// in hud_draw.cpp.
#pragma once
#include <cstdint>

#include "render/draw2d.h"

struct TaskObject;

enum { kHudSpentRounds = 8, kHudKillIcons = 7, kHudLogLines = 25, kHudLogText = 32 };
enum HudFadeState : uint32_t { kHudFadeNone = 0, kHudFadeIn = 1, kHudFadeOut = 2 };

struct HudSpentRound {
  float x, y, vx, vy, angle;
  uint32_t life;
  uint32_t weapon;
};

struct HudPlayerBlock {
  int32_t blink_value;    // reload prompt alpha byte, 0 to about 240
  int32_t blink_step;     // +40 or -40
  uint32_t reload_timer;  // 0 off; else counts 60 down and restarts
  uint32_t rounds_sliding;
  uint32_t rounds_missing;  // magazine minus rounds at the last reload or pump
  int32_t slide_offset;     // pixels
  float column_x;           // 12 for player 0, 500 for player 1
  uint32_t spare;
  HudSpentRound spent[kHudSpentRounds];
};

// Only the cross-fade counters are kept: the motion values that went with
// them were never drawn.
struct HudKillIconRecord {
  uint32_t counter[kHudKillIcons];  // 10 down to 0
  uint32_t started;
};

struct GameHud {
  uint32_t frame;
  HudPlayerBlock player[2];
  HudKillIconRecord icons[2];
  float alpha;  // multiplies every HUD image
  uint32_t fade_left, fade_length, fade_state;
  int32_t target_left;  // HudTargetLeftCount
  uint32_t oor_timer[2];
  uint32_t oor_flag[2];
  uint8_t hint_armed;
  uint32_t hint_reference;  // countdown frames
  uint32_t credit_prompt;   // 1: prompts of players not in the game
};

struct HudAmmoHint {
  uint32_t counter;
  uint32_t stage;  // 0 to 3 showing, 4 done
  uint8_t after_reload;
};
extern const uint32_t kHudAmmoHintEnds[4];  // cumulative frames

struct HudDebugLog {
  struct Line {
    uint32_t used;
    char text[kHudLogText];
  } lines[kHudLogLines];
  int32_t order[kHudLogLines];  // newest first, -1 none
  uint32_t next;
};

struct HudStatic {
  uint8_t kill_counter[2];  // target slots filled, 0 to 7
  uint32_t last_kind[2], last_sub_kind[2];
  HudAmmoHint ammo_hint[2];
  HudDebugLog log;
};

// The HUD of the running stage, or null outside a stage.
GameHud* GetGameHud();
TaskObject* GetGameHudObject();
HudStatic* GetHudStatic();

// Setters. Each does nothing without a HUD, so that any caller may use them
// outside a stage.
void HudFadeIn(uint32_t frames);
void HudFadeOut(uint32_t frames);
void HudShowReloadPrompt(int player);
void HudClearReloadPrompt(int player);
void HudShowOutOfRounds(int player);
// 1 when the HUD exists and the player's out-of-rounds timer ran out.
uint32_t HudOutOfRoundsPromptDone(int player);
void HudClearOutOfRounds(int player);
void HudResetPlayer(int player);
void HudClearKillIcons(int player);
void HudSetTargetKind(uint32_t kind, uint32_t sub_kind, int player);
void HudResetKillCounter(int player);
void HudBumpKillCounter(uint32_t slot, int player);
void HudDebugLogAppend(const char* text);
void HudHideCreditPrompt(TaskObject* hud);

// The ammunition count's scale and colour (alpha byte included): below 6
// rounds (not the launcher) it pulses red and between 0.8 and 1.2 every
// 10 frames.
void HudAmmoLook(int32_t total, uint32_t weapon, uint32_t frame, float alpha, float* scale, uint32_t* colour);
// The stage timer's look for a countdown in frames: false and green at half
// size above the threshold (whole seconds); else true, the pulsing red and
// the growth k (0 to 0.5 over 5 frames).
bool HudTimerLook(uint32_t frames, uint32_t threshold, float alpha, float* k, uint32_t* colour);
void DrawHudStageTimer(const GameHud* hud, uint32_t threshold);

// Where a player's weapon panel draws the upright rounds of the column (the
// cell, drawn its width by 20 from the column's x, mirrored by the flip),
// the ammo label (128 x 28 from its point) and the count's two digits
// (52 x 60 times the count's scale, centred).
struct HudAmmoPlaces {
  UVRect round;
  uint32_t round_flip;
  UVRect label;
  float label_x, label_y;
  float tens_cx, units_cx, count_cy;
};
HudAmmoPlaces HudAmmoPlacesOf(int player, uint32_t weapon);

// A cell of the HUD sheet drawn w x h from (x, y), mirrored by the flip.
struct HudPicture {
  UVRect cell;
  float x, y, w, h;
  uint32_t flip;
};
// The plates at the bottom of the screen that lie over each other, in the
// order they are drawn: the player's weapon panel under the column of
// rounds, the reload prompt, the main-target panel (normal stages) and the
// weapon's plate under the count.
struct HudPlates {
  HudPicture panel, reload_prompt, target_panel, plate;
};
HudPlates HudPlatesOf(int player, uint32_t weapon);

void GameHudUpdate(TaskObject* task);
void GameHudDraw(TaskObject* task);

// What the front-end phases and screens share: the scene-task kinds of task
// group 6, the phase log line, the fades and colours of both monitors, the
// way out of a phase, and the 2D cell drawing of the screens' sheets.
#pragma once
#include <cstdint>

#include "render/draw2d.h"

// Scene-task kinds of task group 6 (the kind table in framework/task.cpp).
enum SceneTaskId : int32_t {
  kSceneLogo = 0,
  kSceneTitle = 1,
  kSceneStageSelect = 2,
  kSceneWeaponSelect = 3,
  kSceneGameHud = 4,
  kSceneTouchMap = 5,
  kSceneStageResult = 6,
  kSceneRanking = 7,
  kSceneGameEnd = 8,
  kSceneBonusTitle = 9,
  kSceneBonusResult = 10,
  kSceneStillImage = 11,
  kSceneWeaponModel = 12,
  kSceneWeaponSelectOverlay = 13,
  kSceneTargetMarkers = 14,
  kSceneCutIn = 15,
  kSceneAttractBanner = 16,
  kSceneInterstitialModel = 17,
  kSceneTargetBriefing = 18,
  kSceneStageMapModel = 19,
  kSceneNameEntry = 20,
  kSceneEnding = 21,
  kSceneTips = 22,
  kSceneResultSprites = 23,
  kSceneScriptSprites = 24,
  kSceneStaffRoll = 25,
  kSceneFadeOverlay = 26,
};

constexpr uint32_t kOpaqueBlack = 0x000000FFu;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kFadeBlack = 0x00000000u;
constexpr uint32_t kFadeWhite = 0xFFFFFF00u;

// "Phase: <id> <name> at frame <FrameCounter>" on standard output: the phase log the whole-program
// tests read. Every phase init prints it once.
void LogPhase(const char* name);

void SetBothBgColours(uint32_t rgba);
void SetBothFadeColours(uint32_t rgba);
void FadeInBoth(int frames);
void FadeOutBoth(int frames);
// Either monitor's fade still runs.
bool EitherFadeBusy();
// The usual way out of a screen phase: task group 6 cleared and the scene
// textures freed.
void LeaveScreens();
// A new coin event (1 coin inserted, 2 credit completed) taken.
bool TakeCoin();
// The credit display of the front-end and result screens: the start prompt
// of every player who has not started (entry state 0) and the credit text,
// both on both monitors (A and B alike; D the same unless suppress is set);
// or the credit text on the main monitor alone.
void ShowIdlePlayerPromptsA();
void ShowIdlePlayerPromptsB();
void ShowIdlePlayerPromptsD(bool suppress);
void ShowCreditsScreen0();

// The 2D state of a screen's draw on one monitor (0 or 1): Begin2D, depth
// always passing without writes, the monitor's viewport, alpha blending.
void BeginScreen2D(int monitor);
void BlendAdditive();
void BlendNormal();
// The cell of a scene texture (a sheet of sheet_w x sheet_h) at (x, y) with
// the cell's size times (sx, sy), anchored top-left.
void DrawCell(int32_t texture, float sheet_w, float sheet_h, const UVRect& cell, float x, float y, float sx,
              float sy, uint32_t colour);
// The same from the static texture table.
void DrawStaticCell(int32_t texture, float sheet_w, float sheet_h, const UVRect& cell, float x, float y, float sx,
                    float sy, uint32_t colour, uint32_t flags);
// A whole scene texture over the monitor (640 x 480).
void DrawFullScreen(int32_t texture, uint32_t colour);
// Seconds left of a frame timer as the two digit cells of a sheet whose
// digit d is cell first_digit + d: the tens at (545, 33) only when not 0,
// the units at (584, 33).
void DrawTimerDigits(uint32_t frames, int32_t texture, float sheet_w, float sheet_h, const UVRect* cells,
                     int first_digit);
// 0xRRGGBB with an alpha byte from a 0..1 value (clamped).
uint32_t WithAlpha(uint32_t rgb_top, float alpha);

/*
 * Gives the screens single calls for work that otherwise takes a pair of per-monitor calls or a
 * texture-coordinate set-up. The helpers keep no state of their own; they act on the shared game
 * work, fades, scene tasks and GL state, so their effects last until something else changes them.
 */
#include "screen/front_common.h"

#include <GL/gl.h>

#include <cstdio>

#include "cabinet/credit.h"
#include "effect/overlay_links.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/task.h"
#include "render/dds_texture.h"
#include "render/scene_render.h"

void LogPhase(const char* name) {
  printf("Phase: %d %s at frame %llu\n", gGameWork.current_phase, name,
         static_cast<unsigned long long>(gGameWork.FrameCounter));
  // Flushed at once so a program reading the output through a pipe gets the line without waiting
  // for the buffer to fill.
  fflush(stdout);
}

void SetBothBgColours(uint32_t rgba) {
  SetScreenBgColor(rgba, 0);
  SetScreenBgColor(rgba, 1);
}

void SetBothFadeColours(uint32_t rgba) {
  FadeSetColor(rgba, 0);
  FadeSetColor(rgba, 1);
}

void FadeInBoth(int frames) {
  FadeIn(frames, 0);
  FadeIn(frames, 1);
}

void FadeOutBoth(int frames) {
  FadeOut(frames, 0);
  FadeOut(frames, 1);
}

bool EitherFadeBusy() { return FadeIsBusy(0) != 0 || FadeIsBusy(1) != 0; }

void LeaveScreens() {
  ClearTaskGroup(kGroupSceneTasks);
  FreeSceneTextures();
}

bool TakeCoin() {
  // The event is taken whatever its value, so a code other than 1 or 2 is consumed and still
  // reports false.
  uint32_t coin = TakeCoinEvent();
  return coin == 1 || coin == 2;
}

void ShowIdlePlayerPromptsA() {
  for (int p = 0; p < 2; ++p)
    if (gGameWork.player[p].entry_state == kEntryIdle) ShowCreditPrompt(p);
  ShowCreditText(3);
}

void ShowIdlePlayerPromptsB() { ShowIdlePlayerPromptsA(); }

void ShowIdlePlayerPromptsD(bool suppress) {
  if (!suppress) ShowIdlePlayerPromptsA();
}

void ShowCreditsScreen0() { ShowCreditText(1); }

void BeginScreen2D(int monitor) { BeginOverlay2D(monitor == 0 ? kViewMonitor0 : kViewMonitor1); }

// The picture behind is kept whole and the source is added by its alpha, so overlaps brighten. The
// mode stays set until BlendNormal or another blend call.
void BlendAdditive() { glBlendFunc(GL_SRC_ALPHA, GL_ONE); }
void BlendNormal() { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }

void DrawCell(int32_t texture, float sheet_w, float sheet_h, const UVRect& cell, float x, float y, float sx,
              float sy, uint32_t colour) {
  float uv[8];
  MakeQuadUV(uv, cell, sheet_w, sheet_h);
  DrawTexUVScaled(x, y, static_cast<float>(cell.w), static_cast<float>(cell.h), sx, sy, texture, uv, colour);
}

void DrawStaticCell(int32_t texture, float sheet_w, float sheet_h, const UVRect& cell, float x, float y, float sx,
                    float sy, uint32_t colour, uint32_t flags) {
  float uv[8];
  // The flags affect only the texture coordinates; position and size on screen stay the same.
  MakeQuadUVFlip(uv, cell, sheet_w, sheet_h, flags);
  DrawStaticTexUVScaled(x, y, static_cast<float>(cell.w), static_cast<float>(cell.h), sx, sy, texture, uv, colour);
}

void DrawFullScreen(int32_t texture, uint32_t colour) { DrawTex(0.0f, 0.0f, 640.0f, 480.0f, texture, colour); }

void DrawTimerDigits(uint32_t frames, int32_t texture, float sheet_w, float sheet_h, const UVRect* cells,
                     int first_digit) {
  // Rounds down: 754 frames show 12, and 59 frames show 0. The cap at 99 keeps the tens digit
  // within the ten digit cells.
  uint32_t seconds = frames / 60;
  if (seconds > 99) seconds = 99;
  if (seconds / 10 != 0)
    DrawCell(texture, sheet_w, sheet_h, cells[first_digit + seconds / 10], 545.0f, 33.0f, 1.0f, 1.0f, kOpaqueWhite);
  DrawCell(texture, sheet_w, sheet_h, cells[first_digit + seconds % 10], 584.0f, 33.0f, 1.0f, 1.0f, kOpaqueWhite);
}

uint32_t WithAlpha(uint32_t rgb_top, float alpha) {
  if (alpha < 0.0f) alpha = 0.0f;
  if (alpha > 1.0f) alpha = 1.0f;
  // Replaces the low byte and truncates: 0xFFFFFF00 with 0.5 gives 0xFFFFFF7F.
  return (rgb_top & 0xFFFFFF00u) | static_cast<uint32_t>(alpha * 255.0f);
}

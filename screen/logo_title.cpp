/*
 * Runs two opening screens as scene tasks. The logo is a small state machine: fade a page in, hold
 * it, fade it out, then the same for the second page, after which it reports done. The title
 * advances a frame counter that starts rows of a keyframe table on free animators, steps those
 * animators and draws them by layer on both monitors, with a credit line chosen from credit and
 * entry state. The title's animators are module-wide, so its init must clear them before the first
 * update.
 */
#include "screen/logo_title.h"

#include <cstring>

#include "cabinet/credit.h"
#include "cabinet/settings.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/task.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "screen/front_common.h"

namespace {

// ---- Logo ----

void FadeInPage(LogoScreenWork* w, uint32_t page) {
  // The hold starts together with the fade-in, so 30 of its 180 frames pass while the page is
  // still coming up.
  FadeInBoth(kLogoFadeFrames);
  w->hold = kLogoHoldFrames;
  w->page = page;
}

// The fade-out starts on the update on which the hold goes from 1 to 0.
bool HoldEnds(LogoScreenWork* w) {
  // The count is unsigned: taking 1 from 0 would wrap to 4294967295.
  if (w->hold == 0) return false;
  w->hold -= 1;
  return w->hold == 0;
}

void LogoScreenDraw(TaskObject* task) {
  const LogoScreenWork* w = SceneTaskWork<LogoScreenWork>(task);
  for (int m = 0; m < 2; ++m) {
    BeginScreen2D(m);
    DrawFullScreen(static_cast<int32_t>(w->page), kOpaqueWhite);
  }
  if (w->page == 0) {
    for (int m = 0; m < 2; ++m) {
      PrintText(1, m, 192, 408, 3, 0xFFFFFFFFu, "MAIN BD ID  %s", GetMainBoardId());
      PrintText(1, m, 192, 432, 3, 0xFFFFFFFFu, "BASE BD ID  %s", GetBaseBoardId());
    }
  }
  SetCameraProjection();
}

// ---- Title ----

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Alpha is the low byte. Half and clear stay white, so a blend between these colours changes
// opacity only.
constexpr uint32_t kHalf = 0xFFFFFF80u;
constexpr uint32_t kClear = 0xFFFFFF00u;

#define KEY(x0, y0, x1, y1, s0, s1, c0, c1, n) {x0, y0, x1, y1, s0, s0, s1, s1, 0.0f, 0.0f, c0, c1, n}
// The offsets keep the 640 x 480 cell centred while it scales: at scale 2 it is 1280 wide, and
// -320 + 640 = 320. The keys add up to 110 frames.
const SpriteAnimKey kRow0[] = {
    KEY(-320, -240, 0, 0, 2.0f, 1.0f, kWhite, kWhite, 15),
    KEY(0, 0, -32, -24, 1.0f, 1.1f, kWhite, kWhite, 5),
    KEY(-32, -24, 0, 0, 1.1f, 1.0f, kWhite, kWhite, 5),
    KEY(0, 0, 0, 0, 1.0f, 1.0f, kWhite, kWhite, 85),
};
const SpriteAnimKey kRow1[] = {
    KEY(-160, -58, 64, 0, 1.5f, 0.8f, kClear, kWhite, 15),
    KEY(64, 0, 0, -16, 0.8f, 1.0f, kWhite, kWhite, 10),
    KEY(0, -16, 0, -16, 1.0f, 1.0f, kWhite, kHalf, 25),
};
// Runs the first key of kRow1 backwards, as an echo that grows and fades out.
const SpriteAnimKey kRow2[] = {
    KEY(64, 0, -160, -58, 0.8f, 1.5f, kWhite, kClear, 10),
};
const SpriteAnimKey kRow3[] = {
    KEY(0, -16, 0, -16, 1.0f, 1.0f, kHalf, kWhite, 30),
    KEY(0, -16, 0, -16, 1.0f, 1.0f, kWhite, kHalf, 30),
};
const SpriteAnimKey kRow4[] = {
    KEY(0, 8, 0, 8, 1.0f, 1.0f, kClear, kHalf, 5),
    KEY(0, 8, 0, 8, 1.0f, 1.0f, kHalf, kClear, 5),
    KEY(0, 8, 0, 8, 1.0f, 1.0f, kClear, kWhite, 10),
    KEY(0, 8, 0, 8, 1.0f, 1.0f, kWhite, kWhite, 65),
};
#undef KEY

struct TitleState {
  SpriteAnimator animators[kTitleAnimators];
  const SpriteAnimator* draw_list[kTitleAnimators];
};
TitleState g_title;

constexpr float kTitleSheet = 1024.0f;

void TitleScreenDraw(TaskObject*) {
  for (int m = 0; m < 2; ++m) {
    BeginScreen2D(m);
    int n = 0;
    // One pass per layer gives the draw order, and slot order stands within a layer. A row on a
    // layer above 3 would not be drawn.
    for (uint32_t layer = 0; layer < 4; ++layer)
      for (const SpriteAnimator& a : g_title.animators)
        if (a.active && a.desc->layer == layer) g_title.draw_list[n++] = &a;
    for (int i = 0; i < n; ++i) {
      const SpriteAnimator* a = g_title.draw_list[i];
      const uint32_t cell = a->desc->cell < 3 ? a->desc->cell : 0;
      DrawCell(0, kTitleSheet, kTitleSheet, kTitleCells[cell], a->x, a->y, a->width, a->height,
               SpriteAnimColour(a));
    }
    SetCameraProjection();
    const PlayerRecord* p1 = GetPlayerRecord(0);
    const PlayerRecord* p2 = GetPlayerRecord(1);
    if (TitleShowsCreditStatus(gGameWork.play.head.title_byte, GetCreditStatus(),
                               static_cast<uint8_t>(p1->entry_state), static_cast<uint8_t>(p2->entry_state))) {
      // Called on the second pass only, since one call serves both monitors.
      if (m == 1) ShowCreditStatus();
    } else {
      ShowCreditText(m == 0 ? 1 : 2);
    }
  }
}

}  // namespace

// Row 1 lasts 15 + 10 + 25 = 50 frames and stops at half alpha; row 3 takes over at frame 50 in
// the same place and pulses. Row 2 starts at 15, when row 1 ends its first key. Row 4 ends its
// keys at 25 + 85 = 110, together with row 0.
const SpriteAnimDesc kTitleTimeline[kTitleRows] = {
    {0, kRow0, 0, 4, {0, 0, 0}, 0, kSpriteAnimHold},
    {0, kRow1, 1, 3, {0, 0, 0}, 0, kSpriteAnimStop},
    {15, kRow2, 1, 1, {0, 0, 0}, 0, kSpriteAnimStop},
    {50, kRow3, 1, 2, {0, 0, 0}, 0, kSpriteAnimLoop},
    {25, kRow4, 2, 4, {0, 0, 0}, 1, kSpriteAnimHold},
};

const UVRect kTitleCells[3] = {{0, 0, 640, 480}, {4, 492, 640, 168}, {4, 664, 640, 128}};

void LogoScreenInit(TaskObject* task) {
  memset(SceneTaskWork<LogoScreenWork>(task), 0, sizeof(LogoScreenWork));
  SetBothFadeColours(kFadeBlack);
  task->visible = 1;
  SetTaskUpdate(task, LogoScreenUpdate);
  SetTaskDraw(task, LogoScreenDraw);
}

void LogoScreenUpdate(TaskObject* task) {
  LogoScreenWork* w = SceneTaskWork<LogoScreenWork>(task);
  switch (w->state) {
    case 0:
      FadeInPage(w, 0);
      w->state = 1;
      break;
    case 1:
      if (!HoldEnds(w)) return;
      FadeOutBoth(kLogoFadeFrames);
      w->state = 2;
      break;
    case 2:
      // The page changes only once the fade-out is over, or the new picture would show in the
      // middle of it.
      if (EitherFadeBusy()) return;
      FadeInPage(w, 1);
      w->state = 3;
      break;
    case 3:
      if (!HoldEnds(w)) return;
      FadeOutBoth(kLogoFadeFrames);
      w->state = 4;
      break;
    default:
      if (!EitherFadeBusy()) w->done = 1;
      break;
  }
}

bool LogoScreenDone(TaskObject* task) { return task != nullptr && SceneTaskWork<LogoScreenWork>(task)->done != 0; }

void TitleScreenInit(TaskObject* task) {
  SceneTaskWork<TitleScreenWork>(task)->frame = 0;
  memset(&g_title, 0, sizeof g_title);
  SetTaskUpdate(task, TitleScreenUpdate);
  SetTaskDraw(task, TitleScreenDraw);
}

void TitleScreenUpdate(TaskObject* task) {
  TitleScreenWork* w = SceneTaskWork<TitleScreenWork>(task);
  task->visible = 1;
  for (const SpriteAnimDesc& row : kTitleTimeline) {
    // Compared before the frame advances, so the rows at 0 start on the first update.
    if (row.start_frame != w->frame) continue;
    for (SpriteAnimator& a : g_title.animators) {
      if (a.active) continue;
      SpriteAnimStart(&a, &row);
      break;
    }
  }
  // Resting at the limit, far past the last start frame of 50, keeps any row from starting again.
  if (w->frame < kTitleFrameLimit) w->frame += 1;
  for (SpriteAnimator& a : g_title.animators)
    if (a.active) SpriteAnimStep(&a);
}

const SpriteAnimator* TitleAnimator(int slot) {
  return slot >= 0 && slot < kTitleAnimators ? &g_title.animators[slot] : nullptr;
}

bool TitleShowsCreditStatus(uint8_t phase_state, int credit_status, uint8_t entry1, uint8_t entry2) {
  // For example, status 2 with entries 1 and 0 gives true, and with entries 1 and 1 false; a phase
  // state of 1 gives true whatever the rest.
  if (phase_state == 1) return true;
  if (credit_status != 2) return false;
  return !(entry1 == 1 && entry2 == 1);
}

// The in-game name entry and the game-over timer.
#include "effect/name_entry_overlay.h"

#include <cstdio>
#include <cstring>

#include "cabinet/credit.h"
#include "cabinet/gun_input.h"
#include "cabinet/ranking.h"
#include "effect/entry_links.h"
#include "effect/overlay_links.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "screen/name_word_filter.h"
#include "sound/sound_manager.h"

namespace {
enum {
  kKindNameEntry = 2,
  kKindGameOver = 3,
  kLabelTexture = 4000,  // static, 128 x 64
  kCueMove = 1281,
  kCueDecide = 1282,
  kSizeClass = 8,
  kAdvance = 24,
};
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The 88 cells in ring order; the last two are the font's delete and end
// glyphs.
const char kCells[kNameEntryCells + 1] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!@#$%^&*()-+=[];:<>,/?. 0123456789\x1A\x1B";
static_assert(sizeof kCells == kNameEntryCells + 1, "88 cells");

// cell_text gives each cell its own buffer, so a pointer from NameEntryCellText keeps its text
// after calls for other cells.
struct NameEntryStatics {
  TaskObject* name_task;
  TaskObject* game_over_task;
  char cell_text[kNameEntryCells][2];
};
NameEntryStatics g_entry;

// Needs letters below 3 and the cursor on a character; both callers check this. The third letter
// goes into name[2], name[3] ends the string, and full is set.
void StoreLetter(NameEntryRecord* r) {
  r->name[r->letters++] = kCells[r->cursor];
  if (r->letters == 3) {
    r->name[3] = 0;
    r->full = 1;
  }
}

// Falls back to the default name if the typed one is empty or NameWordFilter answers false. Timer
// 0 moves InputStep on to the hold, and done keeps it from finishing twice.
void Finish(NameEntryRecord* r, int p) {
  if (!NameWordFilter(r->name) || r->name[0] == 0) memcpy(r->name, kDefaultRankName, sizeof r->name);
  RankingSetName(r->name, p);
  SoundPlay(kCueDecide, 1.0f);
  r->timer = 0;
  r->hold = kNameEntryHold;
  r->done = 1;
}

// A press costs one tick of the timer, except on the end cell, where Finish zeroes it. Delete
// leaves full set; InputStep clears it on the next entry frame with neither a move nor the
// trigger.
void PressOnCell(NameEntryRecord* r, int p) {
  SoundPlay(kCueDecide, 1.0f);
  if (r->cursor == kNameCellDelete) {
    r->timer--;
    if (r->letters > 0) r->name[--r->letters] = 0;
    return;
  }
  if (r->cursor == kNameCellEnd) {
    Finish(r, p);
    return;
  }
  r->timer--;
  if (r->letters >= 3) return;
  StoreLetter(r);
  // After the third letter only delete and end are of use, so the cursor jumps to end; before that
  // it returns to A.
  r->cursor = r->letters == 3 ? kNameCellEnd : 0;
}

// Runs one frame of one of three phases: entry while time is left, then a single Finish, then the
// hold. Pressing start acts like the time running out. A move request wins over the trigger in the
// same frame.
void InputStep(NameEntryRecord* r, int p) {
  const GunInput* gun = GetGunInput(p);
  if (r->timer > 0 && !(gun->pressed & kGunStart)) {
    if (OverlayMoveRequest(gun)) {
      r->cursor++;
      // With a full name the cursor alternates between 86 and 87; otherwise it wraps from 87 to 0
      // through the whole ring.
      if (r->full) {
        if (r->cursor >= kNameEntryCells) r->cursor = kNameCellDelete;
      } else if (r->cursor == kNameEntryCells) {
        r->cursor = 0;
      }
      SoundPlay(kCueMove, 1.0f);
      r->timer--;
    } else if (gun->pressed & kGunTrigger) {
      PressOnCell(r, p);
    } else {
      r->timer--;
      if (r->letters < 3) r->full = 0;
    }
    return;
  }
  if (!r->done) {
    // The letter under the cursor is taken as well: with AB stored and the cursor on cell 2, the
    // name becomes ABC.
    if (r->letters < 3 && r->cursor < kNameCellDelete) StoreLetter(r);
    Finish(r, p);
    SoundPlay(kCueDecide, 1.0f);
    return;
  }
  // Reached on the update after hold has counted from 360 down to 0; clearing started then ends
  // the entry.
  if (r->hold == 0) {
    SetPlayerEntryState(p, kEntryGameOver);
    PlayerGameOverStart(GetPlayerRecord(p));
    r->started = 0;
  } else {
    r->hold--;
  }
}

// "NAME ENTRY   %02d" of the record's seconds.
int Header(const NameEntryRecord& r, char* out, size_t size) {
  return snprintf(out, size, "NAME ENTRY   %02d", r.timer / 60);
}
}  // namespace

const char* NameEntryCellText(int cell) {
  if (cell < 0 || cell >= kNameEntryCells) return "";
  g_entry.cell_text[cell][0] = kCells[cell];
  g_entry.cell_text[cell][1] = 0;
  return g_entry.cell_text[cell];
}

TaskObject* CreateNameEntryTask() {
  g_entry.name_task = CreateOverlayTask(kKindNameEntry, sizeof(NameEntryWork), "CreateNameEntryTask");
  return g_entry.name_task;
}

void NameEntryOverlayInit(TaskObject* task) {
  task->visible = 1;
  SetTaskUpdate(task, NameEntryOverlayUpdate);
  SetTaskDraw(task, NameEntryOverlayDraw);
}

NameEntryWork* GetNameEntryWork() {
  TaskObject* o = LiveOverlay(g_entry.name_task, kKindNameEntry);
  return o ? SceneTaskWork<NameEntryWork>(o) : nullptr;
}

// Zeroing the whole record keeps name terminated at any length and drops done and hold from an
// earlier entry.
void StartNameEntryOverlay(int player) {
  NameEntryWork* w = GetNameEntryWork();
  if (w == nullptr) return;
  NameEntryRecord& r = w->record[player ? 1 : 0];
  memset(&r, 0, sizeof r);
  r.timer = kNameEntryFrames;
  r.started = 1;
}

// When the timer runs out by itself, this and NameEntryIsDone both answer false until the next
// update calls Finish.
bool NameEntryIsRunning(int player) {
  NameEntryWork* w = GetNameEntryWork();
  return w && w->record[player ? 1 : 0].started && w->record[player ? 1 : 0].timer != 0;
}

bool NameEntryIsDone(int player) {
  NameEntryWork* w = GetNameEntryWork();
  return w && w->record[player ? 1 : 0].started && w->record[player ? 1 : 0].hold != 0;
}

void NameEntryOverlayUpdate(TaskObject* task) {
  NameEntryWork* w = SceneTaskWork<NameEntryWork>(task);
  for (int i = 0; i < 2; ++i) {
    if (gGameWork.player[i].entry_state != kEntryNameEntry || !w->record[i].started) continue;
    const int p = GetPlayerRecord(i)->player_number ? 1 : 0;
    InputStep(&w->record[p], p);
  }
}

int32_t FormatRankLine(const NameEntryRecord* record, int32_t* x, int32_t y, int player) {
  int32_t row = -1, table = 0;
  RankingBestPosition(player, &row, &table);
  char rank[16];
  if (row < 0) snprintf(rank, sizeof rank, "21st");
  else if (row == 0) snprintf(rank, sizeof rank, "%dst", 1);
  else if (row == 1) snprintf(rank, sizeof rank, "%dnd", 2);
  else if (row == 2) snprintf(rank, sizeof rank, "%drd", 3);
  else snprintf(rank, sizeof rank, "%dth", row + 1);
  char name[4];
  memcpy(name, record->name, 3);
  name[3] = 0;
  char line[24];
  const int n = snprintf(line, sizeof line, "%s %s", rank, name);
  *x -= static_cast<int32_t>(strlen(rank) / 2) * kAdvance;
  // The fixed step of 24 lets the caller find the end of the line from the count alone: "21st A"
  // has 6 characters, so the cursor cell is drawn 144 + 8 to the right of x.
  for (int j = 0; j < n; ++j) PrintText(1, 0, *x + 8 + kAdvance * j, y, kSizeClass, kWhite, "%c", line[j]);
  return n;
}

void NameEntryOverlayDraw(TaskObject* task) {
  NameEntryWork* w = SceneTaskWork<NameEntryWork>(task);
  const NameEntryRecord* r = w->record;
  if (!r[0].timer && !r[0].hold && !r[1].timer && !r[1].hold) return;  // idle: GL state untouched
  BeginOverlay2D(0);
  for (int i = 0; i < 2; ++i) {
    const NameEntryRecord& r = w->record[i];
    const int32_t base = i == 0 ? 140 : 500;
    char header[32];
    const int len = Header(r, header, sizeof header);
    // Finish zeroes timer as it sets hold, so a record shows either the entry line or the blinking
    // result, not both.
    if (r.timer != 0) {
      ShowPlayerMessage(0, i, header);
      int32_t x = base - 4 * len;
      const int32_t n = FormatRankLine(&r, &x, 32, i);
      if (gGameWork.FrameCounter % 20 >= 11)
        PrintText(1, 0, x + kAdvance * n + 8, 32, kSizeClass, kWhite, "%s", NameEntryCellText(r.cursor));
    }
    if (r.hold != 0) {
      int32_t x = base - 4 * len;
      if (gGameWork.FrameCounter % 100 >= 51) FormatRankLine(&r, &x, 16, i);
    }
  }
  SetCameraProjection();
}

TaskObject* CreateGameOverTimerTask() {
  g_entry.game_over_task = CreateOverlayTask(kKindGameOver, sizeof(GameOverWork), "CreateGameOverTimerTask");
  return g_entry.game_over_task;
}

void GameOverTimerInit(TaskObject* task) {
  task->visible = 0;
  SetTaskUpdate(task, GameOverTimerUpdate);
  SetTaskDraw(task, GameOverTimerDraw);
}

GameOverWork* GetGameOverWork() {
  TaskObject* o = LiveOverlay(g_entry.game_over_task, kKindGameOver);
  return o ? SceneTaskWork<GameOverWork>(o) : nullptr;
}

void StartGameOverTimer(int player) {
  GameOverWork* w = GetGameOverWork();
  if (w == nullptr) return;
  w->record[player ? 1 : 0] = GameOverRecord{1, 0, kGameOverFrames};
  g_entry.game_over_task->visible = 1;
}

int32_t GameOverTimerExpired(int player) {
  GameOverWork* w = GetGameOverWork();
  return w ? static_cast<int32_t>(w->record[player ? 1 : 0].expired) : -1;
}

// Hides the label only; running and expired keep their values for GameOverTimerExpired.
void HideGameOverTimer() {
  if (GetGameOverWork()) g_entry.game_over_task->visible = 0;
}

// Counts 360 down to 0 and sets expired on the update after that, the 361st since the start.
void GameOverTimerUpdate(TaskObject* task) {
  for (GameOverRecord& r : SceneTaskWork<GameOverWork>(task)->record) {
    if (!r.running) continue;
    if (r.frames == 0) {
      r.running = 0;
      r.expired = 1;
    } else {
      r.frames--;
    }
  }
}

void GameOverTimerDraw(TaskObject* task) {
  GameOverWork* w = SceneTaskWork<GameOverWork>(task);
  BeginOverlay2D(0);
  for (int i = 0; i < 2; ++i) {
    // The label shows in 49 of every 100 frames, and only while the count runs.
    if (!w->record[i].running || gGameWork.FrameCounter % 100 < 51) continue;
    float uv[8];
    MakeQuadUV(uv, UVRect{4, 36, 120, 28}, 128, 64);
    DrawStaticTexUV(i == 0 ? 19.0f : 505.0f, 14, 120, 28, kLabelTexture, uv, kWhite);
  }
  SetCameraProjection();
}

// The staff roll screen and phase.
#include "screen/staff_roll.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/ranking.h"
#include "effect/hud.h"
#include "effect/overlay_links.h"
#include "framework/data_root.h"
#include "enemy/enemy_spawn.h"
#include "framework/fade.h"
#include "framework/game_play.h"
#include "framework/game_random.h"
#include "framework/game_start.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "framework/player_entry.h"
#include "framework/sequence.h"
#include "framework/stage_progress.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "render/camera_script.h"
#include "render/dds_texture.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "render/text_overlay.h"
#include "render/texture_list.h"
#include "screen/opening_demo.h"
#include "screen/phases.h"
#include "screen/stage_start_camera.h"
#include "sound/sound_manager.h"

namespace {

// Shows the staff roll, as a sequence phase that owns a scene task. The phase sets the play state
// aside, sets up a stage with a scripted camera and loads the rows from a Lua file; StaffRollStart
// then sets them moving. The task's update carries rows up the screen in a small set of reusable
// slots, and once the last has left, its draw fades in white and a closing picture. The phase
// waits for that end or a start press, fades out, puts the play state back and goes on to name
// entry or the game end. The rows, slots, camera and saved state are shared through g_roll, so
// there is one roll at a time.
constexpr float kSheetSize = 1024.0f;
enum { kRollMusic12 = 10, kRollMusic13 = 12, kMasterFadeFrames = 50 };
const char kRollStage12[] = "staff_roll_01";
const char kRollStage13[] = "staff_roll_02";
const int32_t kRollSpawns[] = {3, -1};

// Rectangles on the 1024-pixel sheet, indexed by a row's kind. Entry 0 is not drawn by the roll:
// it lends its height of 28 to empty rows.
const StaffRollSprite kSprites[kStaffRollSprites] = {
    {4, 68, 504, 28},  {4, 4, 504, 28},   {4, 36, 504, 28},  {4, 100, 504, 28},
    {4, 132, 504, 28}, {4, 196, 504, 28}, {4, 228, 504, 28}, {4, 260, 504, 28},
    {4, 292, 504, 28}, {4, 356, 504, 28}, {4, 388, 504, 28}, {4, 452, 504, 28},
};

struct FontRow {
  int size_class;
  float w, h;
};
const FontRow kFonts[kStaffRollFonts] = {{2, 8.0f, 16.0f}, {6, 16.0f, 32.0f}};

// Rows and slots refer to each other: a slot points to its row and a row keeps its slot's number.
// Whoever frees the rows must clear the slots as well, or the draw would follow dead pointers.
struct StaffRollModule {
  StaffRollSlot slots[kStaffRollSlots];
  // Owned here: allocated by StaffRollLoadFile, freed by the next load or by StaffRollFree.
  StaffRollRow* rows;
  TaskObject* screen;
  CameraObject* camera;  // the roll's demo camera
  // The game's play state from before the roll, put back by StaffRollFinishGame.
  GamePlayState saved;
};
StaffRollModule g_roll;

// The remembered screen while its slot still holds it.
StaffRollScreen* Screen() {
  const TaskObject* t = g_roll.screen;
  if (!t || !t->active || t->group != kGroupSceneTasks || t->kind != kSceneTaskStaffRoll) return nullptr;
  return SceneTaskWork<StaffRollScreen>(g_roll.screen);
}

// The sprite a non-text row shows (sprite 0 for empty rows).
int RowSprite(const StaffRollRow& row) { return row.kind > 0 ? row.kind : 0; }

// Has to agree with the height StaffRollStartRow gives a slot, since the scroll speed is worked
// out from these sums.
float RowHeight(const StaffRollRow& row) {
  if (row.kind == kStaffRollText) return kFonts[row.font].h;
  return static_cast<float>(row.scale) * static_cast<float>(kSprites[RowSprite(row)].h);
}

// The roll's rows up to the first whose first field is -1; a missing or
// non-table row ends the list as well.
int CountRows(lua_State* L) {
  LuaRawGetGlobal(L, "staff_tbl");
  int n = 0;
  if (lua_istable(L, -1)) {
    for (; n < static_cast<int>(kLuaListMax); ++n) {
      // Lua counts from 1. The first pass finds how many rows to allocate; ReadRow then goes
      // through them again.
      lua_rawgeti(L, -1, n + 1);
      bool end = true;
      if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        // A first field that is not a number ends the list just as the end mark does.
        end = !lua_isnumber(L, -1) || lua_tonumber(L, -1) == kStaffRollEnd;
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
      if (end) break;
    }
  }
  lua_settop(L, 0);
  return n;
}

// Row r read and mended; `file` names the roll in the log lines.
void ReadRow(lua_State* L, int r, StaffRollRow* row, const char* file) {
  char text[256] = "";
  int32_t third = 0;
  uint32_t colour = 0;
  LuaReadCellInt(L, &row->kind, "staff_tbl", r, 0);
  LuaReadCellString(L, text, sizeof text, "staff_tbl", r, 1);
  LuaReadCellInt(L, &third, "staff_tbl", r, 2);
  LuaFieldSlot word = {&colour, kParamWord, 0};
  LuaReadCell(L, "staff_tbl", r, 3, &word);
  if (strlen(text) >= sizeof row->text) printf("StaffRollLoad: %s row %d: text cut to %d characters\n", file, r, kStaffRollTextSize - 1);
  snprintf(row->text, sizeof row->text, "%s", text);
  // The file gives the colour without alpha; the shift makes room for a full one, so 0x102030
  // becomes 0x102030FF.
  row->colour = colour << 8 | 0xFFu;
  row->slot = -1;
  if (row->kind == kStaffRollText) {
    // The third field has two meanings: the font for a text row, the scale for any other.
    row->font = third;
    if (third < 0 || third >= kStaffRollFonts) {
      printf("StaffRollLoad: %s row %d: font %d, not 0 or 1: font 0\n", file, r, third);
      row->font = 0;
    }
    return;
  }
  row->scale = third;
  if (row->kind < kStaffRollEmpty || row->kind >= kStaffRollSprites) {
    printf("StaffRollLoad: %s row %d: sprite %d out of range: an empty row\n", file, r, row->kind);
    // Mended rather than dropped, so that the row count still holds and later lookups in kSprites
    // stay in range.
    row->kind = kStaffRollEmpty;
  }
}

// Kept in the sequence slot's work bytes, which StaffRollPhase clears before the first step reads
// them.
struct PhaseWork {
  uint8_t decided;
};
PhaseWork* Work(SequenceSlot* slot) { return reinterpret_cast<PhaseWork*>(slot->work); }

}  // namespace

const StaffRollSprite& StaffRollSpriteRect(int n) { return kSprites[n >= 0 && n < kStaffRollSprites ? n : 0]; }

void StaffRollFont(int n, int* size_class, float* w, float* h) {
  const FontRow& f = kFonts[n == 1 ? 1 : 0];
  *size_class = f.size_class;
  *w = f.w;
  *h = f.h;
}

int StaffRollNumber() { return IsStageCleared(kFinalStageId) ? 2 : 1; }

// Does not make the screen current: Screen() finds it only after StaffRollLoad has stored it in
// g_roll.
TaskObject* CreateStaffRollScreen() {
  TaskObject* task = CreateTask(kGroupSceneTasks, kSceneTaskStaffRoll);
  if (!task) {
    printf("CreateStaffRollScreen: scene-task group full\n");
    return nullptr;
  }
  StaffRollScreenInit(task);
  return task;
}

void StaffRollScreenInit(TaskObject* task) {
  memset(SceneTaskWork<StaffRollScreen>(task), 0, sizeof(StaffRollScreen));
  task->visible = 1;
  SetTaskUpdate(task, StaffRollScreenUpdate);
  SetTaskDraw(task, StaffRollScreenDraw);
}

int StaffRollLoad(TaskObject* task) {
  char relative[64];
  snprintf(relative, sizeof relative, "lua/stage/staff_roll_%02d/staff_roll.lua", StaffRollNumber());
  return StaffRollLoadFile(task, relative);
}

int StaffRollLoadFile(TaskObject* task, const char* relative) {
  StaffRollScreen* w = SceneTaskWork<StaffRollScreen>(task);
  // The slots go before the rows they point into are freed, and the row pointer is cleared at
  // once, so a load that fails leaves an empty roll.
  memset(g_roll.slots, 0, sizeof g_roll.slots);
  memset(w, 0, sizeof *w);
  free(g_roll.rows);
  g_roll.rows = nullptr;
  g_roll.screen = task;
  lua_State* L = nullptr;
  int n = 0;
  if (LuaRunDataFile(&L, 0, "%s", relative) == 0) n = CountRows(L);
  if (n > 0) g_roll.rows = static_cast<StaffRollRow*>(calloc(static_cast<size_t>(n), sizeof(StaffRollRow)));
  if (n > 0 && g_roll.rows) {
    w->row_count = n;
    LuaReadGlobalFloat(L, &w->scroll_frame, "scroll_frame");
    LuaReadGlobalInt32(L, &w->scroll_pos, "scroll_pos");
    for (int r = 0; r < n; ++r) ReadRow(L, r, &g_roll.rows[r], relative);
  }
  LuaStateClose(&L);
  // Also reached when the file fails to run or the allocation fails. Marking the roll finished
  // lets the phase move on; closing_started stays 0, so no white or picture is drawn.
  if (w->row_count == 0) {
    printf("StaffRollLoad: %s has no rows: the roll closes at once\n", relative);
    w->rolled_out = w->finished = 1;
    return 0;
  }
  // The way from the first row's start at the bottom edge to the last row's exit at the top: one
  // screen height plus all the rows. With 100 rows of 32 pixels that is 3680, and a scroll_frame
  // of 1840 gives 2 pixels a frame.
  float total = 480.0f;
  for (int r = 0; r < n; ++r) total += RowHeight(g_roll.rows[r]);
  float frames = w->scroll_frame;
  // Written as a negation so that a NaN is caught too, along with zero and negative values that
  // would spoil the division.
  if (!(frames >= 1.0f)) {
    printf("StaffRollLoad: %s: scroll_frame %g counts as 1\n", relative, static_cast<double>(frames));
    frames = 1.0f;
  }
  w->speed = total / frames;
  return n;
}

void StaffRollStartRow(int r) {
  StaffRollScreen* w = Screen();
  if (!w || !g_roll.rows || r < 0 || r >= w->row_count) return;
  StaffRollRow& row = g_roll.rows[r];
  // Set before the search, so that a row which finds no slot reads as skipped in
  // StaffRollScreenUpdate.
  row.slot = -1;
  int i = 0;
  while (i < kStaffRollSlots && g_roll.slots[i].active) ++i;
  if (i == kStaffRollSlots) return;  // every slot busy: the row is skipped
  StaffRollSlot& s = g_roll.slots[i];
  memset(&s, 0, sizeof s);
  s.y = 480.0f;
  s.sprite = -1;
  if (row.kind == kStaffRollText) {
    const FontRow& f = kFonts[row.font];
    // Counts one glyph per byte: 20 characters of the 8-pixel font are 160 wide and start at x
    // 240.
    s.width = static_cast<float>(strlen(row.text)) * f.w;
    s.height = f.h;
    s.x = 320.0f - s.width / 2.0f;
  } else {
    const StaffRollSprite& sp = kSprites[RowSprite(row)];
    s.scale = static_cast<float>(row.scale);
    s.width = static_cast<float>(sp.w) * s.scale;
    s.height = static_cast<float>(sp.h) * s.scale;
    // An empty row takes a slot with a height but keeps sprite -1, so it scrolls by as a gap.
    if (row.kind > 0) {
      s.x = 320.0f - static_cast<float>(sp.w) / 2.0f;
      s.sprite = row.kind;
    }
  }
  s.active = 1;
  s.row = &row;
  row.slot = i;
}

void StaffRollStart() {
  StaffRollScreen* w = Screen();
  // Works once per load, and only after one, since an empty roll has row_count 0.
  if (!w || w->started || w->row_count == 0 || w->current_row != 0) return;
  w->started = 1;
  StaffRollStartRow(0);
}

void StaffRollScreenUpdate(TaskObject* task) {
  StaffRollScreen* w = SceneTaskWork<StaffRollScreen>(task);
  // Moves the slots before the row logic looks at them, so a row that has just cleared the top
  // edge frees its slot for a row started in this same update.
  for (StaffRollSlot& s : g_roll.slots) {
    if (!s.active) continue;
    s.y -= w->speed;
    if (s.y <= -s.height) s.active = 0;
  }
  if (!w->started || w->rolled_out || !g_roll.rows) return;
  if (w->current_row >= w->row_count - 1) {
    const StaffRollRow& last = g_roll.rows[w->row_count - 1];
    bool gone;
    // No row starts after the last one, so its slot is not reused and its final position can still
    // be read once the slot is inactive.
    if (last.slot >= 0) {
      const StaffRollSlot& s = g_roll.slots[last.slot];
      gone = s.y <= -s.height;
    } else {
      gone = true;  // skipped: done once nothing is left on the screen
      for (const StaffRollSlot& s : g_roll.slots) gone = gone && !s.active;
    }
    if (!gone) return;
    w->rolled_out = w->closing_started = 1;
    // Leaves a fade that is already under way alone, and does nothing when the sound is already
    // silent.
    if (!SoundIsMasterFading() && SoundGetMasterVolume() > 0.0f) SoundMasterFadeTo(0.0f, kMasterFadeFrames, true);
    HudHideCreditPrompt(GetGameHudObject());
    return;
  }
  const StaffRollRow& cur = g_roll.rows[w->current_row];
  bool next = cur.slot < 0;  // a skipped row hands on at once
  if (!next) {
    const StaffRollSlot& s = g_roll.slots[cur.slot];
    // The next row enters once this one is wholly on the screen: a row 32 high hands on at y 448.
    // At most one row starts per update.
    next = s.active && s.y <= 480.0f - s.height;
  }
  if (next) {
    w->current_row += 1;
    StaffRollStartRow(w->current_row);
  }
}

// Called from the draw, so the closing advances once per drawn frame. The early return holds the
// picture back until the white has had all its frames.
void StaffRollAdvanceClosing(StaffRollScreen* w) {
  if (!w->rolled_out || !w->closing_started || w->finished) return;
  if (w->white_frames < kStaffRollWhiteFrames) {
    w->white_alpha = w->white_alpha + 1.0f / 30.0f;
    if (w->white_alpha > 1.0f) w->white_alpha = 1.0f;
    ++w->white_frames;
    return;
  }
  w->picture_shown = 1;
  // Takes about 50 frames to become opaque; the picture then stays until its frame count is
  // reached, and the call after that marks the roll finished.
  w->picture_alpha += 0.02f;
  if (w->picture_alpha > 1.0f) w->picture_alpha = 1.0f;
  if (w->picture_frames < kStaffRollPictureFrames) ++w->picture_frames;
  else w->finished = 1;
}

void StaffRollScreenDraw(TaskObject* task) {
  StaffRollScreen* w = SceneTaskWork<StaffRollScreen>(task);
  BeginOverlay2D(kViewMonitor0);
  for (const StaffRollSlot& s : g_roll.slots) {
    if (!s.active || !s.row) continue;
    const StaffRollRow& row = *s.row;
    if (row.kind == kStaffRollText) {
      const FontRow& f = kFonts[row.font];
      TextEntry e;
      memset(&e, 0, sizeof e);
      e.x = s.x, e.y = s.y, e.glyph_w = f.w, e.glyph_h = f.h;
      e.screen_mask = 1;
      e.top_colour = e.bottom_colour = row.colour;
      e.size_class = static_cast<uint16_t>(f.size_class);
      glEnable(GL_TEXTURE_2D);
      DrawTextEntryDirect(&e, row.text);
      glDisable(GL_TEXTURE_2D);
      // The text pass leaves the viewport on the monitor's own half.
      SetViewport(kViewMonitor0);
    } else if (s.sprite > 0) {
      const StaffRollSprite& sp = kSprites[s.sprite];
      float uv[8];
      MakeQuadUV(uv, UVRect{sp.x, sp.y, sp.w, sp.h}, kSheetSize, kSheetSize);
      DrawTexUV(s.x, s.y, s.width, s.height, kStaffRollSpriteTexture, uv, row.colour);
    }
  }
  // Runs after the rows are drawn, so the white and then the picture cover them.
  StaffRollAdvanceClosing(w);
  if (w->rolled_out && w->closing_started) {
    // The alpha was clamped to 1, so the product stays within 255 and the mask cuts nothing off:
    // 0.5 gives 127.
    uint32_t a = static_cast<uint32_t>(w->white_alpha * 255.0f) & 0xFF;
    FillRect(0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0xFFFFFF00u | a);
    if (w->picture_shown) {
      float uv[8];
      MakeQuadUVf(uv, 0.0f, 0.0f, 640.0f, 480.0f, 640.0f, 480.0f);
      uint32_t pa = static_cast<uint32_t>(w->picture_alpha * 255.0f) & 0xFF;
      DrawTexUV(0.0f, 0.0f, 640.0f, 480.0f, kStaffRollPictureTexture, uv, 0xFFFFFF00u | pa);
    }
  }
  // Gives the camera's projection back after the 2D overlay.
  SetCameraProjection();
}

bool StaffRollFinished() {
  const StaffRollScreen* w = Screen();
  return w && w->finished;
}

// Clears the slots with the rows because they point into them, and zeroes row_count so that a late
// StaffRollStart does nothing. A second call is harmless, as the pointer is null by then.
void StaffRollFree() {
  free(g_roll.rows);
  g_roll.rows = nullptr;
  memset(g_roll.slots, 0, sizeof g_roll.slots);
  if (StaffRollScreen* w = Screen()) w->row_count = 0;
}

const StaffRollScreen* CurrentStaffRoll() { return Screen(); }
const StaffRollRow* StaffRollRows() { return g_roll.rows; }
const StaffRollSlot* StaffRollSlotAt(int i) { return i >= 0 && i < kStaffRollSlots ? &g_roll.slots[i] : nullptr; }
const GamePlayState* StaffRollSavedState() { return &g_roll.saved; }

void StaffRollPhase(SequenceSlot* slot) {
  int n = StaffRollNumber();
  // The copy must be taken before the clearing below; the roll then plays on a blank state of its
  // own.
  g_roll.saved = gGameWork.play;
  memset(&gGameWork.play, 0, sizeof gGameWork.play);
  memset(slot->work, 0, sizeof slot->work);
  // A fixed seed, so each roll begins from the same random state.
  GameRandomSeed(kStaffRollSeed);
  const char* stage_name = n == 2 ? kRollStage13 : kRollStage12;
  if (const StageRecord* stage = StageFindByName(stage_name)) gGameWork.stage_progress.current_stage = stage->id;
  else printf("StaffRollPhase: no stage %s in the stage list\n", stage_name);
  GameSetup();
  // The roll's camera goes round the stage and starts the roll from its
  // script (start_staff_roll).
  g_roll.camera = CreateDemoCamera("StaffRollPhase");
  if (CameraObject* c = g_roll.camera) {
    gGameWork.play.objects.game_camera = &c->task;
    if (PlayerWalker* w = GetPlayerWalker()) w->task.link = &c->task;
    if (CameraSetName(c, kCameraNameScript, "%slua/stage/%s/demo_camera_scr.lua", DataRoot(), stage_name))
      CameraScriptStart(c, kCameraScriptFree, kScriptStateIdle1);
  }
  // Forgets the screen of an earlier roll, in case the creation below fails.
  g_roll.screen = nullptr;
  TaskObject* task = CreateStaffRollScreen();
  if (task) StaffRollLoad(task);
  EnemySpawnGroups(kRollSpawns);
  SoundPlayOnVoice(kVoiceMusic, n == 2 ? kRollMusic13 : kRollMusic12, 1.0f);
  gGameWork.play.join_lock = 1;
  LoadTextureList("lua/texture/texture_list_staff_roll.lua");
  // Set for the length of the roll; StaffRollFinishGame clears it.
  gGameWork.SettingsBits[0] |= 1u << kSettingMirrorMonitor;
  printf("Phase: %d STAFF ROLL\n", kPhaseStaffRoll);
  fflush(stdout);
  SetSequenceStep(StaffRollPhaseFirst);
}

void StaffRollPhaseFirst(SequenceSlot*) {
  if ((gGameWork.FrameCounter & 1) == 0) return;
  FadeIn(kStaffRollFadeFrames, 0);
  FadeIn(kStaffRollFadeFrames, 1);
  SetSequenceStep(StaffRollPhaseWait);
}

// Runs in two stages. The first end or start press sets `decided` and starts the fade to black on
// both monitors; later calls go straight to StaffRollPhaseExit, so a second press cannot restart
// the fade.
void StaffRollPhaseWait(SequenceSlot* slot) {
  PhaseWork* pw = Work(slot);
  if (!StageStartSceneUpdate()) return;
  if (pw->decided) {
    StaffRollPhaseExit(slot);
    return;
  }
  if (!StaffRollFinished() && !AnyStartPressed()) return;
  pw->decided = 1;
  FadeSetColor(0x000000FFu, 0);
  FadeSetColor(0x000000FFu, 1);
  FadeOut(kStaffRollFadeFrames, 0);
  FadeOut(kStaffRollFadeFrames, 1);
}

void StaffRollPhaseExit(SequenceSlot* slot) {
  // Called again each frame by the wait step until both fades are over, so the clean-up happens
  // behind a black screen.
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  memset(slot->work, 0, sizeof slot->work);
  int counted = StaffRollFinishGame();
  FreeSceneTextures();
  // With nobody to enter a name the game goes straight to its end; otherwise the ranking rows are
  // looked up before name entry begins.
  if (counted == 0) {
    PhaseChange(GameEndPhase, kPhaseGameEnd);
  } else {
    RankingFindPlayerRows();
    PhaseChange(NameEntryPhase, kPhaseNameEntry);
  }
}

int StaffRollFinishGame() {
  gGameWork.SettingsBits[0] &= ~(1u << kSettingMirrorMonitor);
  // Comes before the clean-up of the tasks, while Screen() can still find the roll and zero its
  // row count.
  StaffRollFree();
  if (g_roll.camera != nullptr) CameraScriptClose(g_roll.camera);
  g_roll.camera = nullptr;
  GameEndCleanupAll();
  g_roll.screen = nullptr;
  // Restored only after the clean-up, which has to work on the roll's own objects and not on the
  // saved ones.
  gGameWork.play = g_roll.saved;
  // The objects of before the roll are gone: nothing may reach them.
  memset(&gGameWork.play.objects, 0, sizeof gGameWork.play.objects);
  GamePlayStateHead& head = gGameWork.play.head;
  int counted = 0;
  // Counts the players who go on to name entry. One in entry state 3 submits the score now and
  // counts if it is accepted, moving to state 5; one already marked as a candidate counts without
  // submitting again. Players without a counted stage are passed over.
  for (int p = 0; p < 2; ++p) {
    if (!head.stage_counted[p]) continue;
    PlayerRecord& r = gGameWork.player[p];
    if (r.entry_state == 3) {
      if (RankingSubmitResult(p, gGameWork.player_stats[p].total_score)) {
        ++counted;
        r.entry_state = 5;
        head.name_entry_candidate[p] = 1;
      }
    } else if (head.name_entry_candidate[p]) {
      ++counted;
    }
  }
  return counted;
}

// The cut-in player.
#include "effect/cut_in.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "cabinet/touch_panel.h"
#include "effect/continue_overlay.h"
#include "effect/hud.h"
#include "effect/overlay_links.h"
#include "framework/frame_tick.h"
#include "framework/game_work.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {
enum {
  kKindCutIn = 15,
  kCueStageFirst = 1121,
  kCueStageSecond = 1122,
  kVoiceSheet = 4,
  kCellFill = 10000,
  kCellGlowWide = 10001,
  kCellGlowNarrow = 10002,
  kCellStageDigit = 1000,
  kCellStageOnes = 1001,
  kCellFirstDigit = 22,
};

struct CutInSheet {
  uint32_t texture;
  const UVRect* cells;
  uint32_t cell_count;
  float width, height;
};

// Sheet 2: letters, badges and effects of the intros and results.
const UVRect kSheet2Cells[69] = {
    {4, 4, 248, 96},     {256, 4, 248, 96},   {508, 4, 248, 96},   {4, 104, 480, 64},    // 0-3 words
    {4, 204, 96, 112},   {104, 204, 96, 112}, {204, 204, 96, 112}, {304, 204, 96, 112},  // 4-7 S T A G
    {404, 204, 96, 112}, {504, 204, 96, 112}, {604, 204, 96, 112}, {704, 204, 96, 112},  // 8-11 E C L R
    {812, 204, 96, 96},  {912, 204, 96, 96},  {4, 320, 200, 40},   {208, 320, 200, 40},  // 12-15 glows
    {412, 320, 64, 64},  {604, 320, 120, 76}, {728, 320, 290, 40}, {486, 500, 200, 60},  // 16-19
    {690, 500, 60, 90},  {754, 500, 260, 60},                                            // 20-21
    {4, 444, 92, 96},    {100, 444, 92, 96},  {196, 444, 92, 96},  {292, 444, 92, 96},   // 22-25 digits
    {388, 444, 92, 96},  {486, 400, 90, 96},  {580, 400, 92, 96},  {676, 400, 92, 96},   // 26-29
    {772, 400, 92, 96},  {868, 400, 92, 96},                                             // 30-31
    {136, 740, 128, 128}, {268, 740, 128, 128}, {400, 740, 128, 128},                    // 32-34
    {532, 740, 60, 60},  {596, 740, 60, 60},  {660, 740, 60, 60},  {724, 740, 60, 60},   // 35-38 sparkles
    {788, 740, 60, 60},  {852, 740, 60, 60},  {916, 740, 60, 60},                        // 39-41
    {4, 740, 128, 128},  {4, 740, 128, 128},                                             // 42-43 badge
    {532, 804, 400, 96}, {136, 872, 380, 96}, {532, 904, 480, 24}, {532, 932, 480, 24},  // 44-47
    {532, 960, 60, 60},  {596, 960, 60, 60},  {660, 960, 40, 40},                        // 48-50
    {4, 872, 128, 128},                                                                  // 51 seal
    {704, 960, 60, 60},  {768, 960, 60, 60},  {832, 960, 60, 60},  {896, 960, 60, 60},   // 52-55
    {960, 960, 60, 60},  {750, 604, 120, 60}, {874, 604, 140, 60},                       // 56-58
    {4, 872, 128, 128},                                                                  // 59 seal
    {486, 668, 100, 68}, {590, 668, 100, 68}, {694, 668, 100, 68}, {798, 668, 100, 68},  // 60-63
    {902, 668, 110, 68}, {4, 604, 240, 60},   {248, 604, 234, 60},                       // 64-66
    {4, 576, 476, 24},   {4, 576, 476, 24},                                              // 67-68 band
};
// Sheet 0 (the HUD sheet): the three result banners.
const UVRect kSheet0Cells[3] = {{532, 424, 488, 84}, {532, 336, 468, 84}, {532, 184, 468, 84}};
// Sheet 4: the touch-panel banner.
const UVRect kSheet4Cells[9] = {{0, 0, 410, 132},   {0, 132, 410, 132},  {2, 464, 136, 46},
                                {140, 466, 42, 40}, {0, 264, 410, 80},   {274, 464, 146, 40},
                                {0, 344, 140, 120}, {140, 344, 140, 120}, {280, 344, 140, 120}};

const CutInSheet* SheetOf(uint32_t id) {
  static const CutInSheet kSheets[3] = {{2, kSheet2Cells, 69, 1024, 1024},
                                        {0, kSheet0Cells, 3, 1024, 512},
                                        {4, kSheet4Cells, 9, 512, 512}};
  return id == 2 ? &kSheets[0] : id == 0 ? &kSheets[1] : id == 4 ? &kSheets[2] : nullptr;
}

enum DrawKind { kDrawPlain, kDrawTurned, kDrawFill, kDrawNone };
struct CellDraw {
  DrawKind kind;
  bool additive;
  uint32_t cell;  // the sheet cell drawn
};

CutInItem g_items[kCutInItems];

TaskObject* Live(TaskObject* task) {
  return task && task->active && task->group == kGroupSceneTasks && task->kind == kKindCutIn ? task : nullptr;
}
TaskObject* Resolve(TaskObject* task) { return task ? Live(task) : StageCutInTask(); }

void LoadKey(CutInItem* it) {
  const CutInKeyframe& k = it->placement->keys[it->key_index];
  const float n = k.frames > 0.0f ? k.frames : 1.0f;
  it->x = k.x_from, it->y = k.y_from;
  it->size_x = k.size_x_from, it->size_y = k.size_y_from;
  it->red = static_cast<float>(k.colour >> 24) / 255.0f;
  it->green = static_cast<float>(k.colour >> 16 & 0xFF) / 255.0f;
  it->blue = static_cast<float>(k.colour >> 8 & 0xFF) / 255.0f;
  it->alpha = k.alpha_from, it->rotation = k.rotation_from;
  it->step_x = (k.x_from - k.x_to) / n, it->step_y = (k.y_from - k.y_to) / n;
  it->step_size_x = (k.size_x_from - k.size_x_to) / n, it->step_size_y = (k.size_y_from - k.size_y_to) / n;
  it->step_red = it->step_green = it->step_blue = 0.0f;
  it->step_alpha = (k.alpha_from - k.alpha_to) / n;
  it->step_rotation = (k.rotation_from - k.rotation_to) / n;
  it->frames_left = k.frames;
  it->key_frames = static_cast<uint32_t>(k.frames);
}

void StartPlacement(const CutInPlacement& p) {
  for (CutInItem& it : g_items) {
    if (it.active) continue;
    memset(&it, 0, sizeof it);
    it.active = 1;
    it.placement = &p;
    it.cell = p.cell;
    it.flip = p.flip;
    it.key_index = 0;
    it.sheet = p.sheet;
    it.key_count = p.key_count;
    it.layer = p.layer;
    if (p.key_count > 0 && p.keys != nullptr) LoadKey(&it);
    return;
  }
}

void PlayCue(int32_t id, uint32_t stage_number) {
  if (id < 0) return;
  const int32_t n = static_cast<int32_t>(stage_number);
  if (id == kCueStageFirst) PlayCutInVoiceP1(n);
  else if (id == kCueStageSecond) PlayCutInVoiceP2(n);
  else if ((id >> 8) == kVoiceSheet) PlayVoice(id);
  else SoundPlay(id, 1.0f);
}

void StepItem(CutInItem* it, uint32_t hold) {
  if (it->frames_left <= 0.0f) {
    if (it->key_index + 1 >= it->key_count) {
      if (!hold) it->active = 0;
      return;
    }
    it->key_index++;
    LoadKey(it);
  }
  it->frames_left -= 1.0f;
  it->x -= it->step_x, it->y -= it->step_y;
  it->size_x -= it->step_size_x, it->size_y -= it->step_size_y;
  it->red -= it->step_red, it->green -= it->step_green, it->blue -= it->step_blue;
  it->rotation -= it->step_rotation;
  it->alpha -= it->step_alpha;
}

void Step(CutInWork* w) {
  const CutInSequence* seq = nullptr;
  for (const CutInSequence& s : kCutInSequences)
    if (s.key == w->key) seq = &s;
  if (seq != nullptr) {
    const float f = static_cast<float>(w->frame);
    for (uint32_t i = 0; i < seq->placement_count; ++i)
      if (seq->placements[i].start_frame == f) StartPlacement(seq->placements[i]);
    const StageParams* stage = CurrentStageParams();
    const bool normal = stage == nullptr || stage->stage_kind == 0;
    for (uint32_t i = 0; i < seq->cue_count; ++i)
      if (seq->cues[i].frame == f) PlayCue(normal ? seq->cues[i].cue_normal : seq->cues[i].cue_other, w->stage_number);
  }
  for (CutInItem& it : g_items)
    if (it.active) StepItem(&it, w->hold);
  if ((w->flags & kCutInHold) && !(w->flags & kCutInPlain)) {
    if (w->frame == 0) HudFadeOut(30);
    if (w->frame + kCutInNearEndFrames == w->length) w->near_end = 1;
  }
  if (w->frame + 1 < w->length) {
    w->frame++;
  } else if (!w->hold) {
    w->frame = 0;
    w->active = 0;
  } else {
    w->frame = w->length;
  }
}

CellDraw DrawOf(const CutInItem& it, uint32_t stage_number) {
  static const uint8_t kAdditive2[] = {12, 13, 14, 15, 16, 18, 32, 33, 35, 36, 37, 38, 39, 40, 41,
                                       52, 53, 54, 55, 56, 57, 58, 68};
  if (it.sheet == 4) {
    if (it.cell == kCellFill) return {kDrawFill, false, 0};
    if (it.cell == kCellGlowWide) return {kDrawPlain, true, 4};
    if (it.cell == kCellGlowNarrow) return {kDrawPlain, true, 5};
    return {kDrawPlain, it.cell == 2 || it.cell == 3, it.cell};
  }
  if (it.sheet != 2) return {kDrawPlain, false, it.cell};
  if (it.cell == kCellStageDigit) {
    const uint32_t d = stage_number < 10 ? stage_number : stage_number / 10 % 10;
    return {kDrawPlain, true, kCellFirstDigit + d};
  }
  if (it.cell == kCellStageOnes)
    return stage_number >= 10 ? CellDraw{kDrawPlain, true, kCellFirstDigit + stage_number % 10}
                              : CellDraw{kDrawNone, false, 0};
  if (it.cell == 34 || it.cell == 42 || it.cell == 51) return {kDrawTurned, true, it.cell};
  if (it.cell == 43 || it.cell == 59) return {kDrawTurned, false, it.cell};
  for (uint8_t c : kAdditive2)
    if (it.cell == c) return {kDrawPlain, true, it.cell};
  return {kDrawPlain, false, it.cell};
}

uint32_t Channel(float v) {
  const float b = v * 255.0f;
  return b <= 0.0f ? 0u : b >= 255.0f ? 255u : static_cast<uint32_t>(b);
}

void DrawItem(const CutInItem& it, uint32_t stage_number) {
  CutInPicture pic;
  if (!CutInItemPicture(it, stage_number, &pic)) return;
  float alpha = it.alpha;
  if (it.sheet == 0) alpha *= ContinueDimLevel();
  const uint32_t colour = Channel(it.red) << 24 | Channel(it.green) << 16 | Channel(it.blue) << 8 | Channel(alpha);
  if (pic.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (pic.texture < 0) {
    FillRect(pic.x, pic.y, pic.w, pic.h, 1.0f, colour);
  } else {
    const CutInSheet* sheet = SheetOf(it.sheet);
    float uv[8];
    MakeQuadUVFlip(uv, pic.cell, sheet->width, sheet->height, it.flip);
    if (pic.turned)
      DrawTexRotatedUV(pic.x + pic.w / 2, pic.y + pic.h / 2, pic.w, pic.h, pic.texture, uv, it.rotation, colour);
    else
      DrawTexUVScaled(pic.x, pic.y, pic.w, pic.h, 1.0f, 1.0f, pic.texture, uv, colour);
  }
  if (pic.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Begin(TaskObject* task, int32_t key, uint32_t flags, uint32_t length) {
  CutInWork* w = GetCutInWork(task);
  memset(g_items, 0, sizeof g_items);
  memset(w, 0, sizeof *w);
  w->flags = flags;
  w->length = length;
  w->active = 1;
  if (flags & kCutInHold) {
    w->near_end = 0;
    w->hold = 1;
  }
  w->key = static_cast<uint32_t>(key);
  // The start's frame, so a run's log tells how long a cut-in showed.
  printf("CutInStart: key %d for %u frames at frame %llu\n", key, length,
         static_cast<unsigned long long>(FrameTick()));
}
}  // namespace

TaskObject* StageCutInTask() {
  const TaskGroup* g = GetTaskGroup(kGroupSceneTasks);
  for (uint32_t i = 0; g && i < g->count; ++i) {
    TaskObject* o = Live(TaskGroupObject(kGroupSceneTasks, i));
    if (o) return o;
  }
  return nullptr;
}

CutInWork* GetCutInWork(TaskObject* task) { return task ? SceneTaskWork<CutInWork>(task) : nullptr; }
const CutInItem* CutInItems() { return g_items; }

void CutInInit(TaskObject* task) {
  memset(g_items, 0, sizeof g_items);
  memset(GetCutInWork(task), 0, sizeof(CutInWork));
  task->visible = 1;
  SetTaskUpdate(task, CutInUpdate);
  SetTaskDraw(task, CutInDraw);
}

void CutInStart(TaskObject* task, int32_t key, uint32_t flags, uint32_t length) {
  task = Resolve(task);
  if (task) Begin(task, key, flags, length);
}

void CutInStartBonus(TaskObject* task, int32_t key, uint32_t flags, uint32_t length) {
  CutInStart(task, key, flags, length);
}

void CutInStartWithStage(TaskObject* task, int32_t key, uint32_t flags, uint32_t length, uint32_t stage_number) {
  task = Resolve(task);
  if (task == nullptr) return;
  Begin(task, key, flags, length);
  GetCutInWork(task)->stage_number = stage_number;
}

uint32_t CutInIsActive(TaskObject* task) {
  task = Resolve(task);
  return task ? GetCutInWork(task)->active : 0;
}

uint32_t CutInNearEnd(TaskObject* task) {
  task = Resolve(task);
  return task ? GetCutInWork(task)->near_end : 0;
}

bool CutInFrameReached(TaskObject* task, uint32_t n) {
  task = Resolve(task);
  return task && GetCutInWork(task)->frame >= n;
}

void CutInStop() {
  TaskObject* task = StageCutInTask();
  if (task) GetCutInWork(task)->active = 0;
}

void CutInUpdate(TaskObject* task) {
  CutInWork* w = GetCutInWork(task);
  if (!w->active) return;
  const TouchInput* touch = GetTouchInput();
  if (gGameWork.play.head.end_result != 0 || (touch && touch->pressed)) w->skip = 1;
  uint32_t steps = 1;
  if (w->skip && w->key == 5 && w->frame < kCutInTouchSkipFrame) steps = kCutInTouchSkipFrame - w->frame;
  for (uint32_t s = 0; s < steps && w->active; ++s) Step(w);
}

void CutInDraw(TaskObject* task) {
  CutInWork* w = GetCutInWork(task);
  if (!w->active) return;
  BeginOverlay2D(0);
  const CutInItem* order[kCutInItems];
  uint32_t n = 0;
  for (uint32_t layer = 0; layer < 4; ++layer)
    for (const CutInItem& it : g_items)
      if (it.active && it.layer == layer) order[n++] = &it;
  for (uint32_t i = 0; i < n; ++i) DrawItem(*order[i], w->stage_number);
  SetCameraProjection();
}

bool CutInItemPicture(const CutInItem& it, uint32_t stage_number, CutInPicture* out) {
  const CellDraw d = DrawOf(it, stage_number);
  if (d.kind == kDrawNone) return false;
  *out = CutInPicture{};
  out->additive = d.additive;
  if (d.kind == kDrawFill) {
    out->texture = -1;
    out->x = it.x, out->y = it.y, out->w = 432.0f * it.size_x, out->h = 132.0f * it.size_y;
    return true;
  }
  const CutInSheet* sheet = SheetOf(it.sheet);
  if (sheet == nullptr || d.cell >= sheet->cell_count) return false;
  const UVRect& r = sheet->cells[d.cell];
  out->texture = static_cast<int32_t>(sheet->texture);
  out->cell = r;
  float w = static_cast<float>(r.w), h = static_cast<float>(r.h);
  if (d.kind == kDrawTurned) {
    out->turned = true;
    // Turned about the cell's centre in whole pixels.
    const float cx = it.x + static_cast<float>(r.w / 2), cy = it.y + static_cast<float>(r.h / 2);
    out->w = w * it.size_x, out->h = h * it.size_y;
    out->x = cx - out->w / 2, out->y = cy - out->h / 2;
    return true;
  }
  if (it.flip & 4) w = static_cast<float>(r.h), h = static_cast<float>(r.w);
  out->x = it.x, out->y = it.y, out->w = w * it.size_x, out->h = h * it.size_y;
  return true;
}

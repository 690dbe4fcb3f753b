// The result screens' notices: item slots over a 64-animator pool, their
// key lists, and the draws the screens call.
#include "screen/result_items.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "framework/game_work.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/draw2d.h"
#include "screen/result_art_cells.h"

namespace {

// Runs key-framed sprite notices for the result screens. A starter binds an item slot to an idle
// animator of one shared pool, the task's update steps the running animators and releases the
// slots of those that end, and the owning screen's draw calls find the animators again through
// Running(). Starters and draws go through Work(), so without a live task they start and draw
// nothing. CreateResultSpriteItems has to come first, because its init wipes the pool and the
// slots. Grades and offered stages are kept in the task's work between the start of a notice and
// its draws.
enum { kSceneKindResultItems = 23 };

TaskObject* g_task;
// Lives outside the task, so a new task's init clears the animators of the one before. Slots hold
// indices into it, and 0 is a valid index, which is why an empty slot is -1.
SpriteAnimator g_pool[kResultItemPool];

// Key lists (position, scale as width/height, rotation, colour, frames).
constexpr uint32_t kWhite = 0xFFFFFFFFu, kClear = 0xFFFFFF00u;
// A 14-frame pop in place: 8 frames growing from 0.2 to 1.25 of the size while fading in, then 6
// settling to 1. Each key must begin with the values the one before ended on, or the sprite jumps.
#define POP_KEYS(x, y)                                                              \
  {x, y, x, y, 0.2f, 0.2f, 1.25f, 1.25f, 0, 0, kClear, kWhite, 8},                  \
  {x, y, x, y, 1.25f, 1.25f, 1.0f, 1.0f, 0, 0, kWhite, kWhite, 6}

const SpriteAnimKey kGradeKeys[] = {POP_KEYS(0.0f, 0.0f)};
// One full turn in 240 frames; 360 degrees looks the same as 0, so the loop has no seam. The
// position is zero because ResultItemsDrawShine places the rays itself and reads the animator's
// cell, rotation and colour.
const SpriteAnimKey kShineKeys[] = {
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 360, 0xFFF0A040u, 0xFFF0A040u, 240},
};
// A 120-frame pulse of the alpha from 0x20 to 0x60 and back; the second key mirrors the first so
// that the loop closes without a jump.
const SpriteAnimKey kShineGlowKeys[] = {
    {192, 8, 192, 8, 1, 1, 1, 1, 0, 0, 0xFFF0C020u, 0xFFF0C060u, 60},
    {192, 8, 192, 8, 1, 1, 1, 1, 0, 0, 0xFFF0C060u, 0xFFF0C020u, 60},
};
// The winner's tag and sign stand side by side in the winner's half, at
// three quarters size: above the stage panel and the sum counting over it
// while the versus state shows them, then, as the totals panel rises in the
// next state (60 frames after the start), below the raised totals, clear of
// the next-stage notice.
constexpr float kWinnerScale = 0.75f, kWinnerOverPanelY = 196.0f, kWinnerUnderTotalY = 344.0f;
// The first three keys last 8 + 6 + 46 = 60 frames, which is the moment the sign starts its
// 15-frame slide from y 196 to 344. A change to the pop's length has to be taken out of the 46, or
// the slide no longer meets the rise of the totals.
#define WINNER_KEYS(x)                                                                                       \
  {x, kWinnerOverPanelY, x, kWinnerOverPanelY, 0.2f, 0.2f, 0.95f, 0.95f, 0, 0, kClear, kWhite, 8},             \
  {x, kWinnerOverPanelY, x, kWinnerOverPanelY, 0.95f, 0.95f, kWinnerScale, kWinnerScale, 0, 0, kWhite, kWhite, 6}, \
  {x, kWinnerOverPanelY, x, kWinnerOverPanelY, kWinnerScale, kWinnerScale, kWinnerScale, kWinnerScale, 0, 0,   \
   kWhite, kWhite, 46},                                                                                      \
  {x, kWinnerOverPanelY, x, kWinnerUnderTotalY, kWinnerScale, kWinnerScale, kWinnerScale, kWinnerScale, 0, 0,  \
   kWhite, kWhite, 15}
const SpriteAnimKey kWinnerKeys0[] = {WINNER_KEYS(120.0f)};
const SpriteAnimKey kWinnerKeys1[] = {WINNER_KEYS(432.0f)};
// The burst behind the sign plays once with the sign's pop only: twice the
// sign's height, it would otherwise hide the stage sum under it.
const SpriteAnimKey kWinnerBurstKeys0[] = {kWinnerKeys0[0], kWinnerKeys0[1]};
// Copies the first two keys of the sign, 14 frames in all, so it has to stay below the array it
// copies from: initialisation here runs in order of definition.
const SpriteAnimKey kWinnerBurstKeys1[] = {kWinnerKeys1[0], kWinnerKeys1[1]};
const SpriteAnimKey kWinnerTagKeys0[] = {WINNER_KEYS(24.0f)};
const SpriteAnimKey kWinnerTagKeys1[] = {WINNER_KEYS(336.0f)};
#undef WINNER_KEYS
// A 40-frame colour loop. Only the colour matters, since ResultItemsDrawWinner leaves this item
// out and ResultItemsWinnerAnimator hands it to the screen.
const SpriteAnimKey kWinnerTintKeys[] = {
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0xFFFFFFFFu, 0xFFD040FFu, 20},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0xFFD040FFu, 0xFFFFFFFFu, 20},
};
const SpriteAnimKey kBonusKeys[] = {POP_KEYS(64.0f, 180.0f)};
// Swings from -90 degrees to upright while it grows. It needs the rotating draw in
// ResultItemsDraw, because DrawItemAt ignores the rotation.
const SpriteAnimKey kBonusMarkKeys[] = {
    {520, 180, 520, 180, 0.2f, 0.2f, 1, 1, -90, 0, kClear, kWhite, 12},
};
const SpriteAnimKey kBonusGlowKeys[] = {
    {192, 280, 192, 280, 1, 1, 1, 1, 0, 0, 0xFFFFFF00u, 0xFFFFFFFFu, 30},
};
// The heading and the "choose one" line side by side in the top band,
// right of the stage title: the kill lists below run from y 104, and the
// marks of their first row reach up to y 78. The plates at six tenths size
// 55 pixels above their places, so that one or two of them fit between the
// band and the raised totals panel (from y 258). The line's place is its
// key's plus the draw's (154, 108) of one or two plates.
constexpr float kNoticeTop = 44.0f, kHeadingScale = 0.52f, kLineScale = 0.65f;
// Works out as (292, -62); the draw adds (154, 108) for one or two plates, which gives (446, 46).
// For three or four plates it adds 219 instead, and the line stands at y 157.
constexpr float kLineX = 446.0f - 154.0f, kLineY = kNoticeTop + 2.0f - 108.0f;
// The same pop as POP_KEYS with each size multiplied by s: for 0.52 it runs 0.104, 0.624, 0.52.
#define NOTICE_POP_KEYS(x, y, s)                                                             \
  {x, y, x, y, 0.2f * (s), 0.2f * (s), 1.2f * (s), 1.2f * (s), 0, 0, kClear, kWhite, 8},   \
  {x, y, x, y, 1.2f * (s), 1.2f * (s), s, s, 0, 0, kWhite, kWhite, 6}
const SpriteAnimKey kNextKeys[] = {NOTICE_POP_KEYS(198.0f, kNoticeTop, kHeadingScale)};
const SpriteAnimKey kChooseKeys[] = {NOTICE_POP_KEYS(kLineX, kLineY, kLineScale)};
// After the ninth stage "final stage" stands in the line's place for a
// second, then gives way to "choose one".
const SpriteAnimKey kFinalLineKeys[] = {
    NOTICE_POP_KEYS(kLineX, kLineY, kLineScale),
    {kLineX, kLineY, kLineX, kLineY, kLineScale, kLineScale, kLineScale, kLineScale, 0, 0, kWhite, kWhite, 46},
    {kLineX, kLineY, kLineX, kLineY, kLineScale, kLineScale, kLineScale, kLineScale, 0, 0, kWhite, kClear, 8},
};
// Starts together with kFinalLineKeys. That line fades out over frames 60 to 68 and this one fades
// in over 64 to 72, so the two cross for four frames; the 64 clear frames depend on the other
// list's lengths.
const SpriteAnimKey kFinalChooseKeys[] = {
    {kLineX, kLineY, kLineX, kLineY, kLineScale, kLineScale, kLineScale, kLineScale, 0, 0, kClear, kClear, 64},
    {kLineX, kLineY, kLineX, kLineY, kLineScale, kLineScale, kLineScale, kLineScale, 0, 0, kClear, kWhite, 8},
};
#undef NOTICE_POP_KEYS
// Added to the places in kPlatePos: a single plate at (192, 212) comes to rest at (243, 157).
constexpr float kPlateScale = 0.6f, kPlateShiftX = 51.0f, kPlateShiftY = -55.0f;
// The plate rises 40 pixels into place in 12 frames while it fades in.
const SpriteAnimKey kPlateKeys[] = {
    {kPlateShiftX, kPlateShiftY + 40, kPlateShiftX, kPlateShiftY, kPlateScale, kPlateScale, kPlateScale,
     kPlateScale, 0, 0, kClear, kWhite, 12},
};
const SpriteAnimKey kCompleteKeys[] = {POP_KEYS(64.0f, 190.0f)};
const SpriteAnimKey kCompleteGlowKeys[] = {
    {64, 300, 64, 300, 1, 1, 1, 1, 0, 0, 0xFFFFFF40u, 0xFFFFFFFFu, 40},
    {64, 300, 64, 300, 1, 1, 1, 1, 0, 0, 0xFFFFFFFFu, 0xFFFFFF40u, 40},
};
#undef POP_KEYS

// The key count comes from sizeof, so `keys` must be a real array and not a pointer. The braces
// hold the owner words: the atlas first and the flip second, as DrawItemAt reads them back.
#define DESC(keys, cell, texture, flip, loop) \
  {0, keys, cell, sizeof(keys) / sizeof(keys[0]), {texture, flip, 0}, 0, loop}
const SpriteAnimDesc kShineRows[3] = {
    DESC(kShineKeys, kCellShineRays, kAtlasResult, 0, kSpriteAnimLoop),
    DESC(kShineGlowKeys, kCellShineGlow, kAtlasResult, 0, kSpriteAnimLoop),
    DESC(kShineGlowKeys, kCellShineSpark, kAtlasResult, 0, kSpriteAnimLoop),
};
// One row serves the letters and the signs of both players: ResultItemsDrawGrade replaces the cell
// and adds the position, so the row stays at the origin with the A cell.
const SpriteAnimDesc kGradeRow = DESC(kGradeKeys, kCellGradeA, kAtlasResult, 0, kSpriteAnimHold);
// First index the player, second the offset from kItemWinnerFirst. The order of the columns is
// fixed by the item numbers: column 2 must stay the tint, as it lands in item 15.
const SpriteAnimDesc kWinnerRows[2][5] = {
    {DESC(kWinnerKeys0, kCellWinner, kAtlasResult, 0, kSpriteAnimHold),
     DESC(kWinnerTagKeys0, kCellWinner1P, kAtlasResult, 0, kSpriteAnimHold),
     DESC(kWinnerTintKeys, kCellWinnerRibbon, kAtlasResult, 0, kSpriteAnimLoop),
     DESC(kWinnerBurstKeys0, kCellWinnerBurst, kAtlasResult, 0, kSpriteAnimStop),
     DESC(kWinnerKeys0, kCellWinnerRibbon, kAtlasResult, 0, kSpriteAnimHold)},
    {DESC(kWinnerKeys1, kCellWinner, kAtlasResult, 0, kSpriteAnimHold),
     DESC(kWinnerTagKeys1, kCellWinner2P, kAtlasResult, 0, kSpriteAnimHold),
     DESC(kWinnerTintKeys, kCellWinnerRibbon, kAtlasResult, 0, kSpriteAnimLoop),
     DESC(kWinnerBurstKeys1, kCellWinnerBurst, kAtlasResult, 0, kSpriteAnimStop),
     DESC(kWinnerKeys1, kCellWinnerRibbon, kAtlasResult, 0, kSpriteAnimHold)},
};
// The index is the item number. ResultItemsStartNotice starts the first three; the fourth is
// started later by ResultItemsUpdate.
const SpriteAnimDesc kBonusRows[4] = {
    DESC(kBonusKeys, kCellBonusStage, kAtlasResult, 0, kSpriteAnimHold),
    DESC(kBonusMarkKeys, kCellBonusMark, kAtlasResult, 0, kSpriteAnimHold),
    DESC(kBonusGlowKeys, kCellBonusGlow, kAtlasResult, 0, kSpriteAnimHold),
    DESC(kBonusGlowKeys, kCellBonusReady, kAtlasResult, 0, kSpriteAnimHold),
};
// Rows 0 to 2 run with each next-stage notice, while rows 3 and 4 give way to kFinalRows after the
// ninth stage. The plate row's own cell is not drawn, since DrawPlate picks its cells itself.
const SpriteAnimDesc kNextRows[5] = {
    DESC(kNextKeys, kCellNextStage, kAtlasResult, 0, kSpriteAnimHold),
    DESC(kPlateKeys, kCellPlateText, kAtlasPlates, 0, kSpriteAnimHold),
    DESC(kPlateKeys, kCellPlateTag, kAtlasPlates, 0, kSpriteAnimHold),
    DESC(kChooseKeys, kCellChoose, kAtlasResult, 0, kSpriteAnimHold),
    DESC(kChooseKeys, kCellChoose, kAtlasResult, 0, kSpriteAnimHold),
};
const SpriteAnimDesc kFinalRows[2] = {
    DESC(kFinalLineKeys, kCellFinal, kAtlasResult, 0, kSpriteAnimHold),
    DESC(kFinalChooseKeys, kCellChoose, kAtlasResult, 0, kSpriteAnimHold),
};
const SpriteAnimDesc kCompleteRows[2][2] = {
    {DESC(kCompleteKeys, kCellComplete, kAtlasResult, 0, kSpriteAnimHold),
     DESC(kCompleteGlowKeys, kCellBonusGlow, kAtlasResult, 0, kSpriteAnimLoop)},
    {DESC(kCompleteKeys, kCellAllClear, kAtlasResult, 0, kSpriteAnimHold),
     DESC(kCompleteGlowKeys, kCellBonusGlow, kAtlasResult, 0, kSpriteAnimLoop)},
};
#undef DESC

// A cleared group leaves the pointer behind: a slot that is no longer this
// task (idle, or reused by another kind) is no task.
ResultItemsWork* Work() {
  if (g_task == nullptr || !g_task->active || g_task->kind != kSceneKindResultItems) return nullptr;
  return SceneTaskWork<ResultItemsWork>(g_task);
}

// The first idle pool entry, started on the row, into the item's slot.
void StartItem(int item, const SpriteAnimDesc* desc) {
  ResultItemsWork* w = Work();
  if (w == nullptr || item < 0 || item >= kResultItemSlots) return;
  for (int i = 0; i < kResultItemPool; ++i) {
    if (g_pool[i].active) continue;
    // Clears what the entry's last run left behind before the new row starts on it.
    memset(&g_pool[i], 0, sizeof g_pool[i]);
    SpriteAnimStart(&g_pool[i], desc);
    w->slot[item] = i;
    return;
  }
  // The slot keeps its value here, so a full pool costs the new notice and nothing else.
  printf("ResultItems: animator pool full (item %d)\n", item);
}

// The gate in front of the draws: null unless the task is live, the item number is in range, its
// slot names a pool entry and that entry is active. Callers need no checks beyond the null test.
SpriteAnimator* Running(int item) {
  ResultItemsWork* w = Work();
  if (w == nullptr || item < 0 || item >= kResultItemSlots) return nullptr;
  int32_t s = w->slot[item];
  if (s < 0 || s >= kResultItemPool || !g_pool[s].active) return nullptr;
  return &g_pool[s];
}

// The common rule, moved by (dx, dy); cell overrides the animator's when
// not negative.
void DrawItemAt(const SpriteAnimator* a, float dx, float dy, int32_t cell = -1) {
  // The rotation is not applied here; items that turn are drawn with DrawTexRotatedUV by their own
  // draw.
  const SpriteAnimDesc* d = a->desc;
  const ResultCellSet* set = ResultCellSetFor(static_cast<int32_t>(d->owner_words[0]));
  uint32_t c = cell >= 0 ? static_cast<uint32_t>(cell) : a->cell;
  // An unknown atlas or a cell past its end draws nothing rather than reading outside the cell
  // table.
  if (set == nullptr || c >= set->count) return;
  const UVRect& r = set->cells[c];
  float uv[8];
  uint32_t flip = d->owner_words[1];
  MakeQuadUVFlip(uv, r, static_cast<float>(set->width), static_cast<float>(set->height), flip);
  float w = static_cast<float>(r.w), h = static_cast<float>(r.h), sx = a->width, sy = a->height;
  // A quarter turn swaps the sides and their scale factors together: a 100 x 40 cell scaled 2 x 1
  // becomes 40 x 100 scaled 1 x 2. The rows in this file all pass flip 0.
  if (flip & kUVQuarterTurn) {
    float t = w; w = h; h = t;
    t = sx; sx = sy; sy = t;
  }
  DrawTexUVScaled(a->x + dx, a->y + dy, w, h, sx, sy, ResultTextureOf(set->texture), uv, SpriteAnimColour(a));
}

void DrawItem(int item, float dx = 0, float dy = 0) {
  if (const SpriteAnimator* a = Running(item)) DrawItemAt(a, dx, dy);
}

// The blend mode is GL state that outlasts the call, so each user here switches it off again
// before drawing ordinary sprites.
void Additive(bool on) {
  if (on) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
}

// Indexed by the number of plates less one, then by the plate. Three plates stand as two above and
// one centred below; places beyond a row's count are zero and not used.
const float kPlatePos[4][4][2] = {
    {{192, 212}},
    {{36, 212}, {340, 212}},
    {{36, 104}, {340, 104}, {192, 278}},
    {{36, 104}, {340, 104}, {36, 278}, {340, 278}},
};

// Draws one plate from the shared plate animator: the picture, an additive glow, the text strip
// and five stars. Offsets inside the plate are multiplied by the animator's size, so the parts
// stay together at any scale.
void DrawPlate(const SpriteAnimator* a, int32_t position, float px, float py, int cycle) {
  float sx = a->width, sy = a->height;
  float x = px + a->x, y = py + a->y;
  int32_t id = position >= 0 && position < kStageOrderCount ? kStageOrder[position] : -1;
  uint32_t colour = SpriteAnimColour(a);
  const ResultCellSet* pics = ResultCellSetFor(kAtlasStagePictures);
  // The picture atlas follows the stage order, so the position is also the cell, except for the
  // final stage, which has its own. A position of -1 gets past neither this lookup nor the star
  // count.
  int32_t pic = id == kFinalStageId ? kCellFinalPicture : position;
  if (pics != nullptr && pic >= 0 && static_cast<uint32_t>(pic) < pics->count) {
    const UVRect& r = pics->cells[pic];
    float uv[8];
    MakeQuadUV(uv, r, static_cast<float>(pics->width), static_cast<float>(pics->height));
    DrawTexUVScaled(x + 4 * sx, y, static_cast<float>(r.w), static_cast<float>(r.h), sx, sy,
                    ResultTextureOf(pics->texture), uv, colour);
  }
  const ResultCellSet* parts = ResultCellSetFor(kAtlasPlates);
  if (parts == nullptr) return;
  auto part = [&](uint32_t cell, float cx, float cy, float scale_x, float scale_y, uint32_t c) {
    if (cell >= parts->count) return;
    const UVRect& r = parts->cells[cell];
    float uv[8];
    MakeQuadUV(uv, r, static_cast<float>(parts->width), static_cast<float>(parts->height));
    DrawTexUVScaled(cx, cy, static_cast<float>(r.w), static_cast<float>(r.h), scale_x, scale_y,
                    ResultTextureOf(parts->texture), uv, c);
  };
  Additive(true);
  if (id == kFinalStageId) {
    // The cycle counts down, so on screen t runs from 59 to 0: the glow grows from about 1.0 to
    // 1.2 of its size while its alpha falls from 250 to 0.
    int t = cycle % 60;
    float s = (1.2f - 0.2f * t / 60.0f);
    uint32_t a8 = static_cast<uint32_t>(255.0f * t / 60.0f);
    part(kCellPlateGlow, x + 6 * sx, y, sx * s, sy * s, 0xFFFFFF00u | a8);
  } else {
    int t = cycle % 120;
    // A triangle wave: t 0 gives 60, t 60 gives 0 and t 119 gives 59. The alpha therefore swings
    // between 0 and 191, twice in the 240-frame cycle. That length is a multiple of 120 and of 60,
    // so neither glow jumps at the wrap.
    int u = t <= 60 ? 60 - t : t % 60;
    uint32_t a8 = static_cast<uint32_t>(255.0f * (u / 60.0f) * 0.75f);
    part(kCellPlateHighlight, x + 8 * sx, y + 48 * sy, sx, sy, 0xFFFFFF00u | a8);
  }
  Additive(false);
  part(kCellPlateText, x + 6 * sx, y + 126 * sy, sx, sy, colour);
  const StageRecord* record = id >= 0 ? StageFindById(id) : nullptr;
  const StageParams* params = record != nullptr ? &record->params : nullptr;
  // A stage without a record shows five empty stars, and a difficulty above 5 fills all five.
  int stars = params != nullptr ? params->stage_difficulty : 0;
  if (stars > 5) stars = 5;
  for (int i = 0; i < 5; ++i) {
    // At the settled size of 0.6 the first star is 67.2 right of and 70.8 below the plate's
    // corner, and the stars are 15.6 apart.
    part(i < stars ? kCellStarFull : kCellStarEmpty, x + 6 * sx + 106 * sy + 26 * i * sx, y + 126 * sy - 8 * sy,
         sx, sy, colour);
  }
}

}  // namespace

TaskObject* GetResultSpriteItems() { return Work() ? g_task : nullptr; }
ResultItemsWork* GetResultItemsWork() { return Work(); }
const SpriteAnimator* GetResultItemsPool() { return g_pool; }

TaskObject* CreateResultSpriteItems() {
  // Cleared first, so that a failed creation leaves no current task. The init below works on its
  // argument because Work() finds nothing until g_task is set.
  g_task = nullptr;
  TaskObject* t = CreateTask(kGroupSceneTasks, kSceneKindResultItems);
  if (t == nullptr) {
    printf("CreateResultSpriteItems: scene task group full\n");
    return nullptr;
  }
  ResultSpriteItemsInit(t);
  g_task = t;
  return t;
}

void ResultSpriteItemsInit(TaskObject* task) {
  ResultItemsWork* w = SceneTaskWork<ResultItemsWork>(task);
  memset(w, 0, sizeof *w);
  memset(g_pool, 0, sizeof g_pool);
  // Zero would mean the first stage of the order here, and the first pool entry in the slots, so
  // both are set to -1 after the clearing.
  for (int32_t& o : w->offered) o = -1;
  for (int32_t& s : w->slot) s = -1;
  SetTaskUpdate(task, ResultItemsUpdate);
  SetTaskDraw(task, nullptr);
}

void ResultItemsUpdate(TaskObject* task) {
  ResultItemsWork* w = Work();
  // A task that has been replaced stops here and does not step the new task's animators.
  if (task != g_task || w == nullptr) return;
  // The count runs only while item 1 does. It passes 30 once, so item 3 starts once, on the 31st
  // update after the notice began, and is stepped in that same update.
  if (Running(kItemBonus1)) {
    if (w->item3_delay == kResultItem3Delay) StartItem(kItemBonus3, &kBonusRows[3]);
    w->item3_delay += 1;
  }
  static const int kOrder[] = {2, 3, 1, 0};
  // A true result from SpriteAnimStep means the animation is over; the slot is released so that
  // draws no longer find it.
  auto step = [&](int item) {
    SpriteAnimator* a = Running(item);
    if (a != nullptr && SpriteAnimStep(a)) w->slot[item] = -1;
  };
  for (int item : kOrder) step(item);
  // Covers items 4 to 24. An item with a higher number would start but stand still until this
  // range is widened.
  for (int item = kItemNextFrame; item <= kItemFinal24; ++item) step(item);
  // Wraps before it counts, so draws after an update see 239 down to 0 and never 240. The first
  // update after the init also gives 239.
  if (w->cycle == 0) w->cycle = kResultCycleFrames;
  w->cycle -= 1;
}

void ResultItemsStartShine() {
  for (int i = 0; i < 3; ++i) StartItem(kItemShineFirst + i, &kShineRows[i]);
}

void ResultItemsStartNotice(int kind) {
  ResultItemsWork* w = Work();
  if (w == nullptr) return;
  if (kind == 0) {
    for (int i = 0; i < 3; ++i) StartItem(kItemBonus0 + i, &kBonusRows[i]);
    // Arms the delayed start of item 3 in ResultItemsUpdate.
    w->item3_delay = 0;
    return;
  }
  uint32_t n = CountSelectableStages();
  w->offered_count = n < kResultOfferedMax ? n : static_cast<uint32_t>(kResultOfferedMax);
  for (int32_t& o : w->offered) o = -1;
  uint32_t used = 0;
  for (int i = 0; i < kStageOrderCount && used < w->offered_count; ++i) {
    // Stores the position in the stage order, not the stage id, since DrawPlate takes the picture
    // by position. The earliest selectable stages win when there are more than four.
    if (IsStageSelectable(kStageOrder[i])) w->offered[used++] = i;
  }
  // The number really found replaces the estimate, because the draw picks the layout by it and
  // reads that many entries.
  w->offered_count = used;
  StartItem(kItemNextFrame, &kNextRows[0]);
  // One animator moves all the plates: the draw repeats it at each place, so they rise and fade in
  // step.
  StartItem(kItemPlate, &kNextRows[1]);
  StartItem(kItemPlateTag, &kNextRows[2]);
  if (IsNinthStageDone()) {
    StartItem(kItemFinal23, &kFinalRows[0]);
    StartItem(kItemFinal24, &kFinalRows[1]);
  } else {
    StartItem(kItemNext7, &kNextRows[3]);
    StartItem(kItemNext8, &kNextRows[4]);
  }
}

// Grades go in threes: 0 is letter 0 with "+", 4 is letter 1 with no sign, 11 is letter 3 with
// "-". Grade 12 has a letter of its own and no sign. When it returns false the outputs are left
// unset.
bool ResultGradeCells(uint32_t grade, int* letter, int* sign) {
  if (grade >= kResultGradeCount) return false;
  *letter = grade == 12 ? 4 : static_cast<int>(grade / 3);
  *sign = grade == 12 ? -1 : grade % 3 == 0 ? 0 : grade % 3 == 2 ? 1 : -1;
  return true;
}

float ResultGradeCellWidth() { return static_cast<float>(kResultCellsMain[kCellGradeA].w); }

void ResultItemsStartGrade(float x, float y, uint32_t grade, int player) {
  ResultItemsWork* w = Work();
  int letter, sign;
  // ResultGradeCells has to be tested last but before any use of letter and sign, since it is what
  // fills them.
  if (w == nullptr || (player != 0 && player != 1) || !ResultGradeCells(grade, &letter, &sign)) return;
  w->grade_x[player] = x;
  w->grade_y[player] = y;
  w->grade[player] = static_cast<uint8_t>(grade);
  // Player 0 uses items 9 and 10, player 1 items 11 and 12. A grade without a sign leaves the
  // second one unstarted.
  StartItem(kItemGradeLetter0 + 2 * player, &kGradeRow);
  if (sign >= 0) StartItem(kItemGradeLetter0 + 2 * player + 1, &kGradeRow);
}

void ResultItemsStartWinner(int player) {
  if (player != 0 && player != 1) return;
  for (int i = 0; i < 5; ++i) StartItem(kItemWinnerFirst + i, &kWinnerRows[player][i]);
}

void ResultItemsStartComplete(int kind) {
  int k = kind ? 1 : 0;
  for (int i = 0; i < 2; ++i) StartItem(kItemCompleteFirst + i, &kCompleteRows[k][i]);
}

const SpriteAnimator* ResultItemsWinnerAnimator() { return Running(kItemWinnerTint); }
const SpriteAnimator* ResultItemAnimator(int item) { return Running(item); }

void ResultItemsDrawShine() {
  Additive(true);
  for (int i = 0; i < 3; ++i) {
    const SpriteAnimator* a = Running(kItemShineFirst + i);
    if (a == nullptr) continue;
    // A cell out of range falls back to cell 0 for the rays; the other two items go through
    // DrawItemAt, which checks for itself.
    const UVRect& r = kResultCellsMain[a->cell < kResultCellsMainCount ? a->cell : 0];
    float uv[8];
    MakeQuadUV(uv, r, kResultAtlasSize, kResultAtlasSize);
    if (i == 0) {
      DrawTexRotatedUV(320 - r.w / 2.0f, 60 - r.h / 2.0f, static_cast<float>(r.w), static_cast<float>(r.h),
                       ResultTextureOf(kAtlasResult), uv, a->rotation, SpriteAnimColour(a));
    } else {
      DrawItemAt(a, 0, 0);
    }
  }
  Additive(false);
}

void ResultItemsDrawGrade(int player) {
  ResultItemsWork* w = Work();
  if (w == nullptr || (player != 0 && player != 1)) return;
  int letter, sign;
  if (!ResultGradeCells(w->grade[player], &letter, &sign)) return;
  // The letter cells must follow kCellGradeA in order, and minus must follow plus: grade 4 draws
  // kCellGradeA + 1. A player whose grade was not started has no running animator and draws
  // nothing.
  if (const SpriteAnimator* a = Running(kItemGradeLetter0 + 2 * player))
    DrawItemAt(a, w->grade_x[player], w->grade_y[player], kCellGradeA + letter);
  if (sign < 0) return;
  if (const SpriteAnimator* a = Running(kItemGradeLetter0 + 2 * player + 1))
    DrawItemAt(a, w->grade_x[player] + 62, w->grade_y[player] - 2, kCellSignPlus + sign);
}

void ResultItemsDrawWinner() {
  // Item 15 only carries the winner's tint; the ribbon and burst go under
  // the sign.
  static const int kOrder[] = {kItemWinnerFirst + 4, kItemWinnerFirst + 3, kItemWinnerFirst, kItemWinnerFirst + 1};
  for (int item : kOrder) DrawItem(item);
}

void ResultItemsDrawComplete() {
  // The glow goes first and additively, so the sign covers it in the normal blend.
  Additive(true);
  DrawItem(kItemCompleteFirst + 1);
  Additive(false);
  DrawItem(kItemCompleteFirst);
}

void ResultItemsDraw(int notice) {
  ResultItemsWork* w = Work();
  if (w == nullptr) return;
  if (notice == 0) {
    static const int kOrder[] = {0, 1, 3, 2};
    for (int item : kOrder) {
      const SpriteAnimator* a = Running(item);
      if (a == nullptr) continue;
      const ResultCellSet* set = ResultCellSetFor(static_cast<int32_t>(a->desc->owner_words[0]));
      uint32_t cell = a->cell;
      // Items 0 and 1 take the rotating draw, which item 1 needs for its swing; items 2 and 3 have
      // no rotation in their keys.
      if (set != nullptr && item <= 1 && cell < set->count) {
        const UVRect& r = set->cells[cell];
        float uv[8];
        MakeQuadUV(uv, r, static_cast<float>(set->width), static_cast<float>(set->height));
        DrawTexRotatedUV(a->x + r.w / 2.0f, a->y + r.h / 2.0f, r.w * a->width, r.h * a->height,
                         ResultTextureOf(set->texture), uv, a->rotation, SpriteAnimColour(a));
      } else {
        DrawItemAt(a, 0, 0);
      }
    }
    return;
  }
  DrawItem(kItemNextFrame);
  float oy = w->offered_count <= 2 ? 108.0f : 219.0f;
  // Items that are not running draw nothing, so the list can name the usual line and the
  // final-stage lines together.
  for (int item : {kItemNext7, kItemNext8, kItemFinal23, kItemFinal24}) DrawItem(item, 154, oy);
  uint32_t n = w->offered_count;
  // Keeps n - 1 inside kPlatePos: 0 would wrap round, and more than four has no layout.
  if (n == 0 || n > kResultOfferedMax) return;
  for (uint32_t i = 0; i < n; ++i) {
    float px = kPlatePos[n - 1][i][0], py = kPlatePos[n - 1][i][1];
    if (const SpriteAnimator* a = Running(kItemPlate)) DrawPlate(a, w->offered[i], px, py, w->cycle);
    if (const SpriteAnimator* a = Running(kItemPlateTag)) DrawItemAt(a, px, py);
  }
}

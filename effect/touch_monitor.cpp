// The touch-panel monitor during play.
#include "effect/touch_monitor.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "effect/overlay_kinds.h"
#include "effect/overlay_links.h"
#include "effect/script_sprite.h"
#include "effect/sprite_anim.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_work.h"
#include "framework/bitset.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "render/angle.h"
#include "render/dds_texture.h"
#include "render/draw2d.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"

namespace {

enum {
  kMapTexture = 1000,
  kMapFlashTexture = 1001,
  kDotTexture = 110,
  kSheet = 100,       // 1024 x 512
  kBonusSheet = 10,   // 1024 x 128
  kNoticeSheet = 0,   // 1024 x 512
  kDebugAllMarkers = 7,
  kDebugBonusCircles = 12,
  kActionDying = 7,
  kKindPteranodon = 3,
  kSpawnHidden = 3,
  kMarkerTimer = 20,
  kFlashFrames = 40,
  kRippleLife = 30,
};

// Texture, frame count and size of each picture in the touch cursor's cycle.
const CursorRow kCursor[kCursorRows] = {{102, 15, 128, 128}, {103, 5, 128, 128}, {104, 5, 128, 128},
                                        {105, 5, 128, 128},  {106, 5, 128, 128}, {107, 5, 128, 128},
                                        {108, 5, 128, 128}};

const UVRect kWeaponCells[8] = {{672, 4, 264, 56},  {672, 64, 264, 56},  {672, 124, 264, 56}, {672, 184, 264, 56},
                                {4, 88, 264, 56},   {272, 88, 264, 56},  {4, 148, 264, 56},   {272, 148, 264, 56}};
const UVRect kSwitchFlash[2] = {{4, 216, 292, 72}, {296, 216, 292, 72}};
const UVRect kSwitchButton = {608, 308, 280, 72};
const UVRect kGunOverlay = {48, 452, 264, 56};
const UVRect kLauncherOverlay = {624, 248, 264, 56};
const UVRect kNotice = {541, 272, 478, 63};
const UVRect kBottomBar = {4, 4, 640, 80};
const UVRect kSliderBox = {648, 4, 84, 48};
const UVRect kArrow = {896, 280, 40, 72};
const UVRect kHintLabel = {960, 492, 60, 16};
const UVRect kWalkButton[2] = {{940, 4, 80, 88}, {940, 96, 80, 88}};
const UVRect kWalkGlow = {940, 188, 80, 88};
const UVRect kWalkRing = {942, 282, 77, 85};
const UVRect kTouchFlash = {968, 372, 52, 52};
const UVRect kRippleCells[2] = {{648, 56, 86, 48}, {956, 4, 64, 64}};  // following, fixed
// Picks a weapon cell by player and status: 0 to 2 for the first player, 4 to 6 for the second.
// Cells 3 and 7 are left for the other panel in kPanelDescs.
const int kWeaponCell[2][3] = {{1, 2, 0}, {5, 6, 4}};
const float kPanelX[2] = {14.0f, 362.0f};

// The bottom panels: the weapon panel and the other panel take turns every
// 30 frames with a white flash at each change.
enum { kCellWeapon = 1000, kCellFlash = 1001 };
constexpr uint32_t kPanelWhite = 0xFFFFFFFFu, kPanelBlack = 0x000000FFu, kPanelClear = 0xFFFFFF00u;
// Here width and height are factors of the 264 x 56 panel, not pixels. Moving y from 411 to 466
// while the height goes from 1 to 0 folds the panel down onto its lower edge.
constexpr SpriteAnimKey PanelKey(float x, float y0, float y1, float h0, float h1, uint32_t c0, uint32_t c1,
                                 uint32_t frames) {
  return SpriteAnimKey{x, y0, x, y1, 1.0f, h0, 1.0f, h1, 0.0f, 0.0f, c0, c1, frames};
}
// Each of the three key lists adds up to 60 frames (16 + 14 + 15 + 15), which keeps the looping
// panels and the flash in step. A key length changed in one list must be changed in the others.
// The flash list starts a white fade whenever one of the two panels begins to rise.
#define PANEL_KEYS(P, X)                                                                                  \
  const SpriteAnimKey kWeaponPanel##P[] = {PanelKey(X, 411, 466, 1, 0, kPanelWhite, kPanelBlack, 16),     \
                                           PanelKey(X, 466, 466, 0, 0, kPanelBlack, kPanelBlack, 14),     \
                                           PanelKey(X, 466, 411, 0, 1, kPanelWhite, kPanelWhite, 15),     \
                                           PanelKey(X, 411, 411, 1, 1, kPanelWhite, kPanelWhite, 15)};    \
  const SpriteAnimKey kOtherPanel##P[] = {PanelKey(X, 466, 411, 0, 1, kPanelWhite, kPanelWhite, 16),      \
                                          PanelKey(X, 411, 411, 1, 1, kPanelWhite, kPanelWhite, 14),      \
                                          PanelKey(X, 411, 466, 1, 0, kPanelWhite, kPanelBlack, 15),      \
                                          PanelKey(X, 466, 466, 0, 0, kPanelBlack, kPanelBlack, 15)};     \
  const SpriteAnimKey kPanelFlash##P[] = {PanelKey(X, 466, 411, 0, 1, kPanelWhite, kPanelClear, 16),      \
                                          PanelKey(X, 411, 411, 1, 1, kPanelClear, kPanelClear, 14),      \
                                          PanelKey(X, 466, 411, 0, 1, kPanelWhite, kPanelClear, 15),      \
                                          PanelKey(X, 411, 411, 1, 1, kPanelClear, kPanelClear, 15)};
PANEL_KEYS(0, 14)
PANEL_KEYS(1, 362)
#undef PANEL_KEYS
const SpriteAnimDesc kPanelDescs[2][3] = {
    {{0, kWeaponPanel0, kCellWeapon, 4, {0, 0, 0}, 0, kSpriteAnimLoop},
     {0, kOtherPanel0, 3, 4, {0, 0, 0}, 0, kSpriteAnimLoop},
     {0, kPanelFlash0, kCellFlash, 4, {0, 0, 0}, 0, kSpriteAnimLoop}},
    {{0, kWeaponPanel1, kCellWeapon, 4, {0, 0, 0}, 0, kSpriteAnimLoop},
     {0, kOtherPanel1, 7, 4, {0, 0, 0}, 0, kSpriteAnimLoop},
     {0, kPanelFlash1, kCellFlash, 4, {0, 0, 0}, 0, kSpriteAnimLoop}},
};

struct MapPanelAnimator {
  SpriteAnimator anim;
  uint8_t player;
};

// The monitor's state outside the task's own TouchMapWork. TouchPanelMapInit zeroes it, so idle
// animators and free slots need no further setup.
struct MonitorState {
  MapPlayerMarker player;
  MapEnemyMarker enemies[kMapEnemyMarkers];
  TouchRipple ripples[kTouchRipples];
  MapPanelAnimator panels[kMapPanelAnimators];
  // Per enemy pool slot: frames a dying enemy's marker stays after it lost
  // its map entry.
  uint32_t marker_timer[kEnemyPoolSize];
};
MonitorState g_monitor;

// Truncates and keeps the low byte, so fractions must lie within 0 to 1; 0.5 gives 127.
uint32_t Byte(float f) { return static_cast<uint32_t>(static_cast<int32_t>(f * 255.0f)) & 0xFFu; }
uint32_t White(float alpha) { return 0xFFFFFF00u | Byte(alpha); }

// Draws a pixel rectangle of a 1024 wide sheet. th is the sheet's height: the bonus sheet needs
// 128 passed, or its rows would be read at the wrong place.
void Sheet(float x, float y, float w, float h, int tex, const UVRect& r, uint32_t colour, uint32_t flip = 0,
           float th = 512.0f) {
  float uv[8];
  MakeQuadUVFlip(uv, r, 1024.0f, th, flip);
  DrawTexUV(x, y, w, h, tex, uv, colour);
}
void SheetCentred(float x, float y, float w, float h, int tex, const UVRect& r, uint32_t colour, uint32_t flip = 0,
                  float th = 512.0f) {
  float uv[8];
  MakeQuadUVFlip(uv, r, 1024.0f, th, flip);
  DrawTexUVCentered(x, y, w, h, tex, uv, colour);
}
void Additive() { glBlendFunc(GL_SRC_ALPHA, GL_ONE); }
void Normal() { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }

int32_t StageKind() {
  const StageParams* s = CurrentStageParams();
  return s ? s->stage_kind : 0;
}

bool PlayerPlaying(int p) { return (gGameWork.player[p].flags & kPlayerPlaying) != 0; }

// What the map reads of the walker beyond its fields: a touch is held
// while the walker counts its frames, and a route is drawn from the
// player's marker in touch mode 2.
bool Touching(const PlayerWalker* w) { return w->touch_frames != 0; }
bool DrawingRoute(const PlayerWalker* w) { return w->touch_mode == kTouchDrawRoute; }
// Caps the count at the array's size, so loops over the route points cannot run past the end.
uint32_t RouteCount(const PlayerWalker* w) {
  return w->route.count < kRoutePoints ? w->route.count : uint32_t{kRoutePoints};
}

// One animation step: counter up to the limit, then the next frame.
void StepFrames(uint8_t* counter, uint8_t* frame, uint8_t limit, uint8_t frames) {
  if (*counter < limit) {
    ++*counter;
    return;
  }
  *counter = 0;
  if (++*frame >= frames) *frame = 0;
}

// Chooses the player's picture set: mode 0 standing, 1 walking, 2 firing. A shot overrides the
// walker's state until its eight pictures have run; otherwise the mode changes only when the state
// does.
void UpdatePlayerMarker() {
  MapPlayerMarker& m = g_monitor.player;
  uint8_t s = GetWalkerState(OverlayWalker());
  // In the play demo the camera's state stands in for the walker's.
  if (gGameWork.current_phase == kPhasePlayDemo) s = OverlayCameraState() == 3 ? 1 : 0;
  if (FindFiringPlayer() >= 0) {
    m.mode = 2;
    // A shot during the firing animation starts it again from the first picture.
    m.frame = m.counter = 0;
  }
  if (m.mode == 2 || s == m.last_state) {
    bool walking = m.mode == 1;
    uint8_t frames = walking ? 16 : 8;
    uint8_t before = m.frame;
    StepFrames(&m.counter, &m.frame, walking ? 4 : 2, frames);
    // The wrap from the last picture to the first marks the end of the firing animation; the mode
    // then follows the walker's present state.
    if (m.mode == 2 && m.frame == 0 && before == frames - 1) m.mode = (s == 1 || s == 3) ? 1 : 0;
    return;
  }
  m.last_state = s;
  uint8_t mode = m.mode;
  // States other than 0, 1, 3 and 4 leave the mode as it was.
  if (s == 1 || s == 3) mode = 1;
  else if (s == 0 || s == 4) mode = 0;
  if (mode != m.mode) {
    m.mode = mode;
    m.frame = m.counter = 0;
  }
}

MapEnemyMarker* FindMarker(uint32_t id) {
  for (MapEnemyMarker& m : g_monitor.enemies)
    if (m.used && m.enemy_id == id) return &m;
  return nullptr;
}

// Returns the enemy's existing marker or claims a free slot for it. Null means the table is full,
// and the enemy then gets no marker this frame.
MapEnemyMarker* TakeMarker(uint32_t id, int32_t action) {
  if (MapEnemyMarker* m = FindMarker(id)) return m;
  for (MapEnemyMarker& m : g_monitor.enemies) {
    if (m.used) continue;
    memset(&m, 0, sizeof m);
    m.used = 1;
    m.enemy_id = id;
    m.action = static_cast<uint8_t>(action);
    return &m;
  }
  return nullptr;
}

bool Moving(int32_t action) { return (action >= 2 && action <= 6) || action == 9; }

// Keeps one marker record per shown enemy, matched by enemy id because sorting moves the records
// about. The timers go by scan index instead, so they stay with the enemy's slot.
void UpdateEnemyMarkers() {
  uint32_t count = OverlayEnemyScanCount();
  for (uint32_t i = 0; i < count; ++i) {
    EnemyWork* e = OverlayEnemyAt(i);
    if (!e || !e->task.active || e->task.group_byte1 || !e->task.visible || e->spawn_type == kSpawnHidden) continue;
    const uint32_t id = static_cast<uint32_t>(e->id);
    const int32_t action = EnemyAction(e);
    uint32_t& timer = g_monitor.marker_timer[i];
    if (action == kActionDying) {
      // The marker flag makes this run once per death: the record is freed, the flag cleared and
      // the timer set to 20. Later frames only count the timer down.
      if (EnemyGetMarkerFlag(e)) {
        if (MapEnemyMarker* m = FindMarker(id)) m->used = 0;
        EnemySetMarkerFlag(e, 0);
        timer = kMarkerTimer;
      } else if (timer > 0) {
        timer--;
      }
      continue;
    }
    // Enemies of the walker's current target number are shown; in stage kind 2 the number does not
    // matter.
    if (e->target_no == OverlayWalkerTarget() || StageKind() == 2) {
      MapEnemyMarker* m = TakeMarker(id, action);
      if (m == nullptr) continue;
      // Depth is the map y in tenths, so 123.4 becomes 1234. The 10000 added for kind 3 sorts it
      // after enemies on the ground, and so draws it on top of them.
      m->depth = static_cast<uint32_t>(static_cast<int32_t>(StageToMapY(e->task.position.z) * 10.0f)) +
                 (e->kind == kKindPteranodon ? 10000u : 0u);
      if (m->action == static_cast<uint8_t>(action)) {
        // A moving marker changes picture every 3 updates through 32 pictures, a standing one
        // every 5 through 16.
        StepFrames(&m->counter, &m->frame, m->moving ? 2 : 4, m->moving ? 32 : 16);
      } else {
        m->action = static_cast<uint8_t>(action);
        uint8_t moving = Moving(action);
        // The picture restarts only when the marker switches between moving and standing, since
        // the two sets differ in length; another action within the same set plays on.
        if (moving != m->moving) m->frame = m->counter = 0;
        m->moving = moving;
      }
      EnemySetMarkerFlag(e, 1);
    } else {
      EnemySetMarkerFlag(e, BitSetTest(DebugSwitches, kDebugAllMarkers) ? 1 : 0);
    }
  }
  // Sorted after the depths are refreshed, because drawing simply follows the array's order.
  SortMapEnemyMarkers(g_monitor.enemies, kMapEnemyMarkers);
}

void UpdateRipples(const PlayerWalker* w) {
  // The ring view's control mode: 9 and 12 touch the slider, 14 and 15 its
  // end buttons.
  uint8_t code = w->ring.control_mode;
  const float box_x = w->ring.knob_x, box_y = w->ring.knob_y;
  // One ripple starts on each update while such a code lasts, as long as a slot is free.
  if (code == 9 || code == 12 || code == 14 || code == 15) {
    for (TouchRipple& r : g_monitor.ripples) {
      if (r.used) continue;
      r.fixed = code >= 14;
      r.x = code == 14 ? 567.0f : code == 15 ? 11.0f : box_x - 42.0f;
      r.y = code >= 14 ? 406.0f : box_y;
      r.used = 1;
      r.life = kRippleLife;
      break;
    }
  }
  for (TouchRipple& r : g_monitor.ripples) {
    if (!r.used) continue;
    // Ripples from the slider follow the knob; 42 is half the slider box's width of 84. Those of
    // the end buttons stay where they began.
    if (!r.fixed) {
      r.x = box_x - 42.0f;
      r.y = box_y;
    }
    if (r.life > 0) r.life--;
    if (r.life == 0) r.used = 0;
  }
}

// The timer counts down from 40, so values above 35 are the fade in: 38 gives 0.4. From 35 to 5
// the flash is full, and the last five frames fade out, 3 giving 0.6.
float FlashAlpha(uint32_t t) {
  if (t < 5) return static_cast<float>(t) / 5.0f;
  if (t > 35) return 1.0f - static_cast<float>(t - 35) / 5.0f;
  return 1.0f;
}

void MapPointOf(const zvVec& p, float out[2]) {
  out[0] = StageToMapX(p.x);
  out[1] = StageToMapY(p.z);
}

void DrawDots(float x0, float y0, float x1, float y1) {
  float dots[128][2];
  uint32_t n = RouteSegmentDots(x0, y0, x1, y1, dots, 128);
  // RouteSegmentDots answers how many dots the segment needs, which can be more than it wrote.
  // Segments of 576 pixels or longer show their first 128 dots only.
  if (n > 128) n = 128;
  float uv[8];
  MakeQuadUV(uv, UVRect{0, 0, 1, 1}, 1.0f, 1.0f);
  for (uint32_t i = 0; i < n; ++i) DrawTexUVCentered(dots[i][0], dots[i][1], 18.0f, 18.0f, kDotTexture, uv, 0xFFFFFFFFu);
}

// Draws the route still ahead: from the player to the current point and on through the rest,
// leaving out points already passed. While the player is still drawing, a last stretch runs to the
// finger.
void DrawRoute(const TouchMapWork* t, const PlayerWalker* w, const float player[2]) {
  uint32_t count = RouteCount(w);
  if (!w->route_shown || count == 0) return;
  // An index past the end falls back to the last point, so a finished route still shows a line to
  // its goal.
  uint32_t index = w->route.index < count ? w->route.index : count - 1;
  glBlendFunc(GL_ONE, GL_ONE);
  float x = player[0], y = player[1];
  for (uint32_t i = index; i < count; ++i) {
    const RoutePoint& r = w->route.points[i];
    DrawDots(x, y, r.mapX, r.mapY);
    x = r.mapX;
    y = r.mapY;
  }
  if (DrawingRoute(w)) DrawDots(x, y, t->drag_x, t->drag_y);
  Normal();
}

void DrawCursorAt(const TouchMapWork* t, float x, float y, float alpha) {
  const CursorRow& row = kCursor[t->cursor_index % kCursorRows];
  glEnable(GL_ALPHA_TEST);
  // The alpha test drops faint pixels, so a fading cursor disappears entirely once its alpha is
  // below 0.1.
  glAlphaFunc(GL_GEQUAL, 0.1f);
  Additive();
  DrawTexCentered(x, y, row.w, row.h, row.texture, White(alpha));
  Normal();
  glDisable(GL_ALPHA_TEST);
}

void DrawFan(TouchMapWork* t, const PlayerWalker* w, const float player[2]) {
  if (Touching(w)) {
    // Six steps of 42.5 add 255 to each channel, which OpenGL clamps to white; six steps back
    // restore the resting colour exactly. fan_step keeps the two directions balanced, so channels
    // may stand above 255 meanwhile. The steps are taken per draw, not per update.
    if (t->fan_step > 0) {
      for (float& c : t->fan) c += 42.5f;
      t->fan_step--;
    }
  } else if (t->fan_step < 6) {
    for (float& c : t->fan) c -= 42.5f;
    t->fan_step++;
  }
  float r = t->fan[0] / 255.0f, g = t->fan[1] / 255.0f, b = t->fan[2] / 255.0f;
  float yaw = OverlayCameraYawDeg(), fov = OverlayCameraFovDeg(), radius = w->view[kWalkerFanRange];
  uint32_t n = ViewFanRays(fov);
  zvVec pos = OverlayWalkerPosition();
  float inner[80][2], outer[80][2];
  // ViewFanRays gives at most 73 rays, so this only guards the arrays.
  if (n > 80) n = 80;
  for (uint32_t i = 0; i < n; ++i) {
    // Rays start at the view's left edge and stand 5 degrees apart: a 45 degree view has ten, from
    // -22.5 to +22.5 about the camera's yaw.
    zvAngle a = DegToAngle(yaw - fov / 2.0f + 5.0f * static_cast<float>(i));
    float c = zvCos(a), s = zvSin(a);
    inner[i][0] = StageToMapX(pos.x + c * radius);
    inner[i][1] = StageToMapY(pos.z + s * radius);
    outer[i][0] = StageToMapX(pos.x + c * 2.0f * radius);
    outer[i][1] = StageToMapY(pos.z + s * 2.0f * radius);
  }
  glDisable(GL_TEXTURE_2D);
  SceneFenceNoteDraw();
  glBegin(GL_TRIANGLE_FAN);
  glColor4f(r, g, b, 0.5f);
  glVertex3f(player[0], player[1], 1.0f);
  for (uint32_t i = 0; i < n; ++i) glVertex3f(inner[i][0], inner[i][1], 1.0f);
  glEnd();
  SceneFenceNoteDraw();
  // The outer band fades from half alpha at the fan's radius to nothing at twice the radius.
  glBegin(GL_TRIANGLE_STRIP);
  for (uint32_t i = 0; i < n; ++i) {
    glColor4f(r, g, b, 0.5f);
    glVertex3f(inner[i][0], inner[i][1], 1.0f);
    glColor4f(r, g, b, 0.0f);
    glVertex3f(outer[i][0], outer[i][1], 1.0f);
  }
  glEnd();
}

// fmodf keeps the sign of its input, so -30 needs the added turn to become 330.
float Wrap360(float a) {
  a = fmodf(a, 360.0f);
  return a < 0.0f ? a + 360.0f : a;
}

void DrawPlayerMarker(const PlayerWalker* w, const float player[2]) {
  const MapPlayerMarker& m = g_monitor.player;
  float angle;
  if (m.mode == 1) {
    const float dir[3] = {w->direction.x, w->direction.y, w->direction.z};
    angle = VecYawDeg(dir);
  } else {
    angle = OverlayCameraYawDeg();
  }
  // Cuts the circle into eight sectors of 45 degrees. A yaw of 215 gives sector 0 and 260 gives
  // sector 1. Textures count down from the base, so when standing those are 1107 and 1106.
  angle = Wrap360(angle - 215.0f);
  int32_t d = static_cast<int32_t>(angle) % 360 / 45;
  static const int32_t kBase[3] = {1107, 1117, 1127};
  float uv[8];
  // Pictures are 64 x 64, eight to a row; the walking set has two rows and the others one, hence
  // the two texture heights.
  MakeQuadUVf(uv, static_cast<float>((m.frame % 8) * 64), static_cast<float>((m.frame / 8) * 64), 64, 64, 512.0f,
              m.mode == 1 ? 128.0f : 64.0f);
  DrawStaticTexUVCentered(player[0], player[1] - 12.0f, 54.0f, 54.0f, kBase[m.mode % 3] - d, uv, 0xFFFFFFFFu);
}

// Marker sets whose formula numbers would fall on fixed static textures the
// play screens draw, and the free hundred each takes instead (no texture
// list uses 1200 to 1999): the Velociraptor's moving set (610 to 617) on the
// target markers' diamonds, flash and label bars (614 to 618), and the
// Ankylosaurus's standing set (800 to 807) on the world icons (800 to 803).
// Each moved set keeps the formula's order: first + 7 - d.
struct MovedMarkerSet {
  uint32_t species;
  bool moving;
  int32_t first;
};
constexpr int32_t kVelociraptorMovingMarkers = 1510;   // 1510 to 1517
constexpr int32_t kAnkylosaurusStandingMarkers = 1600;  // 1600 to 1607
const MovedMarkerSet kMovedMarkerSets[] = {
    {kEnemyVeloci, true, kVelociraptorMovingMarkers},
    {kEnemyAnkylo, false, kAnkylosaurusStandingMarkers},
};

// Works in two passes: the first copies place, facing and species from the live enemies into their
// records, the second draws the records in the order that SortMapEnemyMarkers left.
void DrawEnemyMarkers() {
  uint32_t count = OverlayEnemyScanCount();
  for (uint32_t i = 0; i < count; ++i) {
    EnemyWork* e = OverlayEnemyAt(i);
    if (!e || !e->task.active || (!EnemyGetMarkerFlag(e) && !g_monitor.marker_timer[i])) continue;
    MapEnemyMarker* m = FindMarker(static_cast<uint32_t>(e->id));
    if (!m) continue;
    float facing[3];
    ObjGetAxisZ(&e->task, facing);
    // 337.5 is the same turn as -22.5, half a sector, so sector borders fall between the eight
    // facings. The sum also stays positive for yaws down to -180: a yaw of 0 gives 517.5, which is
    // 157 after the wrap and sector 3.
    m->angle = VecYawDeg(facing) + 180.0f + 337.5f;
    m->x = StageToMapX(e->task.position.x);
    m->y = StageToMapY(e->task.position.z) - 5.0f;
    m->species = static_cast<uint32_t>(EnemySpeciesIndex(e->kind, e->sub_kind));
  }
  for (const MapEnemyMarker& m : g_monitor.enemies) {
    if (!m.used) continue;
    uint32_t d = static_cast<uint32_t>(static_cast<int32_t>(m.angle)) % 360 / 45;
    int32_t tex = MapEnemyMarkerTexture(m.species, d, m.moving != 0);
    float uv[8];
    // Cells are 80 x 64, eight to a row: 32 moving pictures fill four rows, 16 standing ones two.
    MakeQuadUVf(uv, static_cast<float>((m.frame % 8) * 80), static_cast<float>((m.frame / 8) * 64), 80, 64, 1024.0f,
                m.moving ? 256.0f : 128.0f);
    DrawStaticTexUVCentered(m.x, m.y, 80.0f, 80.0f, tex, uv, 0xFFFFFFFFu);
  }
}

struct ArrowDesc {
  uint32_t flip;
  float from[3][2], to[3][2];  // by phase
};
const ArrowDesc kArrows[4] = {
    {0, {{100, 0}, {25, 0}, {50, 0}}, {{25, 0}, {50, 0}, {50, 0}}},
    {kUVQuarterTurn, {{0, 100}, {0, 25}, {0, 50}}, {{0, 25}, {0, 50}, {0, 50}}},
    {kUVFlipU, {{-100, 0}, {-25, 0}, {-50, 0}}, {{-25, 0}, {-50, 0}, {-50, 0}}},
    {kUVFlipU | kUVFlipV | kUVQuarterTurn, {{0, -100}, {0, -25}, {0, -50}}, {{0, -25}, {0, -50}, {0, -50}}},
};

// Where the hint's arrows stand in their 60-frame cycle.
struct HintPhase {
  float g;  // 0 to 1 through the phase
  float alpha;
  float scale;
};

// One arrow of the hint: moved from `from` to `to` (offsets from the
// player's map point) by the phase, turned or mirrored by its flip flags.
void DrawTouchMapDirectionMarker(const float player[2], const HintPhase& h, uint32_t flip, const float from[2],
                                 const float to[2]) {
  float x = player[0] + from[0] + (to[0] - from[0]) * h.g;
  float y = player[1] + from[1] + (to[1] - from[1]) * h.g;
  bool turned = (flip & kUVQuarterTurn) != 0;
  // A quarter turn swaps the sides, or the arrow would be stretched.
  float w = 40.0f * h.scale, ht = 72.0f * h.scale;
  SheetCentred(x, y, turned ? ht : w, turned ? w : ht, kSheet, kArrow, White(h.alpha), flip);
}

// One cycle is 60 frames. Over 0 to 15 the arrows close in from 100 to 25 pixels, fading in and
// shrinking from 2 to 0.5. Over 16 to 19 they spring back to 50 at full size, over 20 to 49 they
// fade there, and then they are gone until the next cycle.
void DrawHint(const TouchMapWork* t, const float player[2]) {
  uint32_t c = t->hint_counter % 60;
  int phase;
  float g, alpha, scale;
  if (c < 16) {
    phase = 0;
    g = c / 16.0f;
    alpha = g;
    scale = 2.0f - 1.5f * g;
  } else if (c < 20) {
    phase = 1;
    g = (c - 16) / 4.0f;
    alpha = 1.0f;
    scale = 0.5f + 0.5f * g;
  } else if (c < 50) {
    phase = 2;
    g = (c - 20) / 30.0f;
    alpha = 1.0f - g;
    scale = 1.0f;
  } else {
    phase = -1;
    g = alpha = scale = 0.0f;
  }
  Additive();
  for (const ArrowDesc& a : kArrows) {
    // Phase -1 is the pause; it must not reach the tables, which it would index out of range.
    if (phase < 0) break;
    DrawTouchMapDirectionMarker(player, HintPhase{g, alpha, scale}, a.flip, a.from[phase], a.to[phase]);
  }
  Normal();
  if ((c >= 10 && c < 30) || c >= 40) SheetCentred(player[0], player[1], 60, 16, kSheet, kHintLabel, 0xFFFFFFFFu);
}

// The panels take turns only for a player who is playing and has launcher rounds left, loaded or
// in reserve, in stage kind 0 and once the stage start phase is over. Otherwise a single dim
// weapon panel is shown.
bool PanelActive(int p) {
  const WeaponSlot& launcher = OverlayPlayerWeapons(p)->slots[kSlotLauncher];
  return PlayerPlaying(p) && (launcher.magazine + launcher.reserve) != 0 && StageKind() == 0 &&
         gGameWork.current_phase != kPhaseStageStart;
}

void DrawTouchMapPlayerPanels(const TouchMapWork* t) {
  uint32_t u = t->walk_pulse % 60;
  uint32_t v = u % 30;
  // Folds the counter into a triangle: 0 gives 30 (full), 15 gives half, 30 gives none, 45 half
  // again. This is why the resting walk_pulse of 45 shows the button half lit.
  if (u < 30) v = 30 - v;
  SheetCentred(320, 444, 80, 88, kSheet, kWalkButton[0], 0xFFFFFFFFu);
  SheetCentred(320, 444, 80, 88, kSheet, kWalkButton[1], White(v / 30.0f));
  for (const MapPanelAnimator& m : g_monitor.panels) {
    if (!m.anim.active) continue;
    int p = m.player & 1;
    uint32_t dim = PlayerPlaying(p) ? 0x404040FFu : 0x202020FFu;
    const UVRect& weapon = kWeaponCells[kWeaponCell[p][gGameWork.player[p].status % 3]];
    if (!PanelActive(p)) {
      // Each player has three animators; only the weapon one draws the still panel, so that it
      // appears once.
      if (m.anim.cell != kCellWeapon) continue;
      Sheet(kPanelX[p], 411, 264, 56, kSheet, weapon, dim);
      Sheet(kPanelX[p], 411, 264, 56, kSheet, kGunOverlay, dim);
      continue;
    }
    uint32_t colour = SpriteAnimColour(&m.anim);
    float w = 264.0f * m.anim.width, h = 56.0f * m.anim.height;
    if (m.anim.cell == kCellFlash) {
      FillRect(m.anim.x, m.anim.y, w, h, 1.0f, colour);
      continue;
    }
    const UVRect& cell = m.anim.cell == kCellWeapon ? weapon : kWeaponCells[m.anim.cell & 7u];
    Sheet(m.anim.x, m.anim.y, w, h, kSheet, cell, colour);
    bool launcher = OverlayPlayerWeapons(p)->current_slot == kSlotLauncher;
    Sheet(m.anim.x, m.anim.y, w, h, kSheet, launcher ? kLauncherOverlay : kGunOverlay, colour);
  }
  for (int p = 0; p < 2; ++p) {
    uint32_t dim = PlayerPlaying(p) ? 0x404040FFu : 0x202020FFu;
    Sheet(p == 0 ? 6.0f : 354.0f, 407, 280, 72, kSheet, kSwitchButton, PanelActive(p) ? 0xFFFFFFFFu : dim);
    uint32_t fc = t->panel_flash[p].counter;
    if (PlayerPlaying(p) && fc) {
      // The counter falls from 40, so g goes from 1 to 0 as the flash fades.
      float g = fc / 40.0f, cx = p == 0 ? 146.0f : 496.0f;
      Additive();
      SheetCentred(cx - 3.0f, 441.0f, 292, 72, kSheet, kSwitchFlash[1], White(g));
      float ox = p == 0 ? 0.0f : 349.0f;
      // End corners of two copies that grow as they fade. The corner moves out by about half the
      // growth, which keeps the copy centred: for the first player -72 + 292 x 1.5 / 2 is 147,
      // against 146 at the start.
      const float tx[2] = {ox - 72.0f, ox - 101.0f}, ty[2] = {385.0f, 360.0f};
      const float sx[2] = {1 + 0.5f * (1 - g), 1 + 0.7f * (1 - g)}, sy[2] = {1 + 0.7f * (1 - g), 1 + 1.2f * (1 - g)};
      for (int k = 0; k < 2; ++k) {
        float x = tx[k] + (ox - tx[k]) * g, y = ty[k] + (403.0f - ty[k]) * g;
        float uv[8];
        MakeQuadUV(uv, kSwitchFlash[0], 1024.0f, 512.0f);
        DrawTexUVScaled(x, y, 292, 72, sx[k], sy[k], kSheet, uv, White(g));
      }
      Normal();
    }
  }
  if (t->walk_glow) {
    float g = t->walk_glow / 60.0f;
    Additive();
    SheetCentred(320, 444, 80, 88, kSheet, kWalkGlow, White(g));
    // Two rings spread at different speeds while fading, ending at 1.5 and 2 times the button's
    // size.
    for (float k : {0.5f, 1.0f}) {
      float s = 1.0f + (1.0f - g) * k;
      SheetCentred(320, 444, 80 * s, 88 * s, kSheet, kWalkRing, White(g));
    }
    Normal();
  }
}

void DrawTouchRipple(const TouchRipple& r, float growth) {
  const UVRect& cell = kRippleCells[r.fixed ? 1 : 0];
  float w = static_cast<float>(cell.w), h = static_cast<float>(cell.h);
  float g = (30.0f - r.life) / 30.0f, s = 1.0f + growth * g;
  float uv[8];
  MakeQuadUV(uv, cell, 1024.0f, 128.0f);
  // Shifting by half the growth keeps the ripple on its centre: 86 wide with growth 1 and life 15,
  // it is drawn at 1.5 times its size and moved left by 21.5.
  DrawTexUVScaled(r.x - w * growth * g / 2.0f, r.y - h * growth * g / 2.0f, w, h, s, s, kBonusSheet, uv,
                  White(r.life / 30.0f));
}

// The first veil darkens stage kinds 1 and 3 during play. The second covers the map outside the
// playing phases or after the end, with a notice that shows for 49 of every 100 frames. Both can
// lie on top of each other.
void DrawVeils(bool ended) {
  int32_t kind = StageKind(), phase = gGameWork.current_phase;
  if ((kind == 1 || kind == 3) && phase != kPhaseBonusStageStart && !ended) FillRect(0, 0, 640, 480, 1.0f, 0x000000BBu);
  if (phase != kPhasePlayDemo && (ended || (phase != kPhaseGamePlay && phase != kPhaseBonusStage))) {
    FillRect(0, 0, 640, 480, 1.0f, 0x000000BBu);
    if (gGameWork.FrameCounter % 100 >= 51) Sheet(81, 168, 478, 63, kNoticeSheet, kNotice, 0xFFFFFFFFu);
  }
}

}  // namespace

uint32_t RouteSegmentDots(float x0, float y0, float x1, float y1, float (*out)[2], uint32_t max) {
  float dx = x1 - x0, dy = y1 - y0;
  float d = sqrtf(dx * dx + dy * dy);
  // The negated test also catches a NaN length, which could not be converted to an integer below.
  if (!(d < 4.5f * 4096.0f)) {  // a broken route draws one dot, never millions
    d = dx = dy = 0.0f;
  }
  uint32_t n = static_cast<uint32_t>(d / 4.5f) + 1;
  for (uint32_t i = 0; i < n && i < max; ++i) {
    // The fraction stays below 1, so the end point gets no dot and the next segment's first dot
    // fills it. A length of 45 gives 11 dots about 4.1 apart.
    float f = static_cast<float>(i) / static_cast<float>(n);
    out[i][0] = x0 + dx * f;
    out[i][1] = y0 + dy * f;
  }
  return n;
}

uint32_t ViewFanRays(float fov_deg) {
  // Negative and NaN angles leave a single ray. Otherwise there is one per full 5 degrees plus the
  // first: 45 gives 10 and 360 gives 73.
  if (!(fov_deg >= 0.0f)) return 1;
  if (fov_deg > 360.0f) fov_deg = 360.0f;
  return static_cast<uint32_t>(static_cast<int32_t>(fov_deg)) / 5 + 1;
}

int32_t MapEnemyMarkerTexture(uint32_t species, uint32_t d, bool moving) {
  if (species == kSpeciesKingTRex) species = kEnemyTRex;
  for (const MovedMarkerSet& s : kMovedMarkerSets)
    if (s.species == species && s.moving == moving) return s.first + 7 - static_cast<int32_t>(d);
  // For species 2 and sector 3 this gives 304 standing and 314 moving. A moved set counts down in
  // the same way from first + 7.
  return static_cast<int32_t>(species * 100 + 100 - d + (moving ? 17 : 7));
}

// Orders the used records by ascending depth and leaves unused slots where they are. Records are
// swapped by value, so a pointer to one may show another enemy afterwards.
void SortMapEnemyMarkers(MapEnemyMarker* markers, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    if (!markers[i].used) continue;
    for (int j = i + 1; j < count; ++j) {
      if (!markers[j].used || markers[i].depth <= markers[j].depth) continue;
      MapEnemyMarker t = markers[i];
      markers[i] = markers[j];
      markers[j] = t;
    }
  }
}

const MapPlayerMarker* GetMapPlayerMarker() { return &g_monitor.player; }
uint32_t MapEnemyMarkerTimer(uint32_t slot) { return slot < kEnemyPoolSize ? g_monitor.marker_timer[slot] : 0; }

const MapEnemyMarker* GetMapEnemyMarker(int slot) {
  return slot >= 0 && slot < kMapEnemyMarkers ? &g_monitor.enemies[slot] : nullptr;
}
const TouchRipple* GetTouchRipple(int slot) {
  return slot >= 0 && slot < kTouchRipples ? &g_monitor.ripples[slot] : nullptr;
}

void TouchPanelMapInit(TaskObject* task) {
  TouchMapWork* t = SceneTaskWork<TouchMapWork>(task);
  memset(t, 0, sizeof *t);
  memset(&g_monitor, 0, sizeof g_monitor);
  t->fan[0] = 21.0f;
  t->fan[1] = 224.0f;
  t->fan[2] = 255.0f;
  // 6 means the fan is at its resting colour, which is the one set above.
  t->fan_step = 6;
  t->walk_pulse = 60;
  t->cursor_row = &kCursor[0];
  t->cursor_left = kCursor[0].frames;
  // Stage kind 2 draws the slider in place of the weapon panels, so it starts no animators.
  if (StageKind() != 2) {
    for (int p = 0; p < 2; ++p)
      for (const SpriteAnimDesc& d : kPanelDescs[p])
        for (MapPanelAnimator& m : g_monitor.panels) {
          if (m.anim.active) continue;
          // Each description takes the first idle animator. The record is cleared first and the
          // player set last, since the start fills only the animation part.
          memset(&m, 0, sizeof m);
          SpriteAnimStart(&m.anim, &d);
          m.player = static_cast<uint8_t>(p);
          break;
        }
  }
  task->visible = 1;
  SetTaskUpdate(task, TouchPanelMapUpdate);
  SetTaskDraw(task, TouchPanelMapDraw);
}

void TouchPanelMapUpdate(TaskObject* task) {
  TouchMapWork* t = SceneTaskWork<TouchMapWork>(task);
  const PlayerWalker* w = OverlayWalker();
  const TouchInput* touch = GetTouchInput();
  task->visible = 1;
  for (MapPanelAnimator& m : g_monitor.panels)
    if (m.anim.active) SpriteAnimStep(&m.anim);
  if (DrawingRoute(w)) {
    // Kept here so that the draw can run the route's last stretch and the cursor to the finger.
    t->drag_x = touch->screen_x;
    t->drag_y = touch->screen_y;
  }
  if (touch->pressed) {
    t->cursor_index = 0;
    t->cursor_left = kCursor[0].frames;
  }
  if (OverlayTakeAcceptedTouch()) {
    t->flash_x = touch->screen_x;
    t->flash_y = touch->screen_y;
    t->flash_timer = kFlashFrames;
  }
  if (StageKind() == 2 && GetGameSettings()[kSettingTouchPanel] && gGameWork.current_phase == kPhaseBonusStage) {
    if (gGameWork.play.head.end_result == 0) {
      // Touches from y 400 down belong to the bottom bar and leave the bonus cursor alone. The
      // timer is held at 60 during play and begins to fall only when a result is set.
      if ((touch->pressed || Touching(w)) && touch->screen_y < 400) {
        t->bonus_x = touch->screen_x;
        t->bonus_y = touch->screen_y;
        t->bonus_timer = 60;
      }
    } else if (t->bonus_timer > 0) {
      t->bonus_timer--;
    }
  }
  // The first touch ends the hint for as long as this task's work lasts; nothing but the init
  // clears the flag.
  if (w->touch_used) t->touched = 1;
  if (t->touched == 0) t->hint_counter++;
  if (t->flash_timer > 0) t->flash_timer--;
  // The count runs to 0 before the next picture comes on the following update, so a picture
  // entered here with 5 frames is shown for six.
  if (t->cursor_left == 0) {
    t->cursor_index = (t->cursor_index + 1) % kCursorRows;
    t->cursor_left = kCursor[t->cursor_index].frames;
  } else {
    t->cursor_left--;
  }
  t->cursor_row = &kCursor[t->cursor_index];
  UpdatePlayerMarker();
  UpdateEnemyMarkers();
  for (int p = 0; p < 2; ++p) {
    auto& f = t->panel_flash[p];
    if (f.counter == 0) {
      // armed allows one flash per latch: it is released only when the latch is found clear after
      // the flash has run out, so a latch that stays set does not flash again.
      if (w->weapon_latch[p] && !f.armed) {
        f.armed = 1;
        f.counter = 40;
      } else if (!w->weapon_latch[p]) {
        f.armed = 0;
      }
    } else {
      f.counter--;
    }
  }
  // The walk button glows once the stop button was used; the latch is
  // taken when the glow has run, so that the button can stop the next walk.
  if (t->walk_glow == 0 && w->stop_latch) {
    t->walk_glow = 60;
    t->walk_pulse = 45;
  } else if (t->walk_glow != 0 && --t->walk_glow == 0) {
    OverlayTakeStopLatch();
  }
  // While walking the pulse counts down and wraps from 0 to 59; otherwise it rests at the half lit
  // 45.
  if (GetWalkerState(w) == kWalkerWalk) t->walk_pulse = t->walk_pulse == 0 ? 59 : t->walk_pulse - 1;
  else t->walk_pulse = 45;
  UpdateRipples(w);
}

void DrawTouchMapImage() {
  const CommonStageParam* p = GetCommonStageParam();
  DrawTex(p->disp_stage_x, p->disp_stage_y, p->disp_stage_width, p->disp_stage_height, kMapTexture, 0xFFFFFFFFu);
}

// Draws from back to front: map, route and cursor, view fan, player, enemies, hint, bottom bar,
// ripples, and then the veils, which darken what came before. The touch flash follows the veils so
// that it stays bright.
void TouchPanelMapDraw(TaskObject* task) {
  TouchMapWork* t = SceneTaskWork<TouchMapWork>(task);
  const PlayerWalker* w = OverlayWalker();
  const CommonStageParam* cp = GetCommonStageParam();
  BeginOverlay2D(kViewMonitor1);
  DrawTouchMapImage();
  float flash = FlashAlpha(t->flash_timer);
  if (GetSceneTexture(kMapFlashTexture) != 0 && t->flash_timer > 0)
    DrawTex(cp->disp_stage_x, cp->disp_stage_y, cp->disp_stage_width, cp->disp_stage_height, kMapFlashTexture,
            White(flash));
  float player[2];
  MapPointOf(OverlayWalkerPosition(), player);
  DrawRoute(t, w, player);
  int32_t kind = StageKind();
  const uint32_t count = RouteCount(w);
  if (kind == 0 && w->route_shown && count > 0) {
    // With one or two points the cursor marks the point being walked to, with more the route's
    // last one. The clamp covers an index that has run past the end.
    uint32_t at = count <= 2 ? (w->route.index < count ? w->route.index : count - 1) : count - 1;
    if (DrawingRoute(w)) DrawCursorAt(t, t->drag_x, t->drag_y, 1.0f);
    else DrawCursorAt(t, w->route.points[at].mapX, w->route.points[at].mapY, 1.0f);
  } else if (kind == 2) {
    if (BitSetTest(DebugSwitches, kDebugBonusCircles)) {
      DrawMapCircle(0, 0, 10.0f, 0xFFFF00FFu);
      DrawMapCircle(0, 0, 20.0f, 0xFFFF00FFu);
    }
    // The cursor stays solid while the timer is held at 60 and then fades along with it.
    if (t->bonus_timer) DrawCursorAt(t, t->bonus_x, t->bonus_y, t->bonus_timer >= 60 ? 1.0f : t->bonus_timer / 60.0f);
  }
  DrawFan(t, w, player);
  DrawPlayerMarker(w, player);
  DrawEnemyMarkers();
  if (gGameWork.current_phase == kPhaseGamePlay && t->touched == 0) DrawHint(t, player);
  if (kind == 2) {
    Sheet(0, 400, 640, 80, kBonusSheet, kBottomBar, 0xFFFFFFFFu, 0, 128.0f);
    Sheet(w->ring.knob_x - 42.0f, w->ring.knob_y, 84, 48, kBonusSheet, kSliderBox, 0xFFFFFFFFu, 0, 128.0f);
  } else {
    Sheet(0, 400, 640, 80, kSheet, kBottomBar, 0xFFFFFFFFu);
    DrawTouchMapPlayerPanels(t);
  }
  Additive();
  for (const TouchRipple& r : g_monitor.ripples) {
    if (!r.used || r.life == 0) continue;
    DrawTouchRipple(r, 0.5f);
    DrawTouchRipple(r, 1.0f);
  }
  Normal();
  DrawVeils(gGameWork.play.head.end_result != 0);
  if (t->flash_timer > 0) SheetCentred(t->flash_x, t->flash_y, 52, 52, kSheet, kTouchFlash, White(flash));
  DrawWarningBlinkTouch();
  SetCameraProjection();
}

/*
 * Turns touches on the panel into walking, weapon switches and camera movement. TouchWalkUpdate
 * splits each frame by whether the touch lies in the map box: outside it the weapon and stop
 * buttons act, inside it the touch becomes a drawn route, a tap, a hold or a view drag. The
 * walker's touch_mode and touch_frames, with g_touch, carry a gesture from frame to frame. Taps,
 * holds and AutoWalkToTarget end in WalkToMapPoint, which lays a straight route or searches the
 * auto-walk graph around walls. RingViewUpdate is a separate mode, set up by RingViewInit, in
 * which the player moves on a circle and a slider sets the zoom.
 */
#include "framework/touch_walk.h"

#include <cmath>
#include <cstring>

#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "enemy/enemy_work.h"
#include "framework/bitset.h"
#include "enemy/enemy_query.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_services.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "framework/weapon_model.h"
#include "render/angle.h"
#include "render/draw2d.h"
#include "render/model_draw.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "sound/sound_manager.h"
#include "effect/hud.h"
#include "render/camera_object.h"

namespace {

enum { kDebugEndlessRounds = 9, kDebugWalk = 10 };
enum { kCueTouch = 0x504, kCueDrag = 0x505 };
constexpr int kMarkerSize = 36;
constexpr float kViewDragPixels = 3.0f;
constexpr float kRouteStartLength = 200.0f;

struct Box {
  float x, y, w, h;
  bool Has(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};
const Box kWeaponButtons[2] = {{14, 417, 262, 50}, {365, 417, 262, 50}};
const Box kStopButton = {287, 408, 65, 65};

// Static touch state: whether the touch began in the camera's view, and where.
struct TouchStart {
  uint8_t in_view;
  float x, y;
};
// Static ring-move state.
struct RingMove {
  float points[18][3];
  uint32_t step;
  uint8_t moving;
};
struct TouchWork {
  TouchStart start;
  RingMove ring;
};
TouchWork g_touch;

bool Debug(uint32_t bit) { return BitSetTest(DebugSwitches, bit) != 0; }
bool TouchPanelOn() { return GetGameSettings()[kSettingTouchPanel] != 0; }

Box MapBox() {
  const CommonStageParam* c = GetCommonStageParam();
  return {static_cast<float>(static_cast<int32_t>(c->disp_stage_x)), static_cast<float>(static_cast<int32_t>(c->disp_stage_y)),
          static_cast<float>(static_cast<int32_t>(c->disp_stage_width)),
          static_cast<float>(static_cast<int32_t>(c->disp_stage_height))};
}

uint32_t WallMask() {
  const StageHitMask* m = GetStageHitMask(kHitKindPlayer);
  return m != nullptr ? m->wall : 0;
}

// How near the walker walks to an enemy before it stops and looks: its
// radius at its scale and one unit more.
float EnemyReach(const EnemyWork* e) { return e->avoid_radius * e->scale + 1.0f; }

float DistanceXZ(const zvVec& a, const zvVec& b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return sqrtf(dx * dx + dz * dz);
}

bool PlayerPlays(int player) {
  const PlayerRecord* r = GetPlayerRecord(player);
  return r != nullptr && (r->flags & kPlayerPlaying) != 0;
}

// The marker box is 36 pixels wide and high, so a touch up to 18 pixels to each side of the
// walker's map position counts.
bool OnMarker(const PlayerWalker* w, float x, float y) {
  return MapPointInMarker(x, y, w->task.position.x, w->task.position.z, kMarkerSize, kMarkerSize) != 0;
}

// The point lies in the game camera's view: within its view angle about
// its facing and, along the ground, within twice fan_range of it.
bool InCameraView(const PlayerWalker* w, const zvVec& p) {
  float eye[3], forward[3];
  GameCameraPosition(eye);
  GameCameraForward(forward);
  const float to[3] = {p.x - eye[0], 0.0f, p.z - eye[2]};
  const float range = 2.0f * w->view[kWalkerFanRange];
  // A negative range skips the distance test. Written as a negated <=, the test also refuses a
  // distance that is not a number.
  if (range >= 0.0f && !(to[0] * to[0] + to[2] * to[2] <= range * range)) return false;
  float d = AngleDiffDeg(VecYawDeg(to), VecYawDeg(forward));
  // The view angle is the full width, so half of it counts on each side: an angle of 60 accepts
  // points up to 30 degrees off the facing.
  return fabsf(d) <= GameCameraViewAngle() * 0.5f;
}

void EndWalkNoShake(PlayerWalker* w) { WalkerArrive(w); }

void SwitchWeapons(PlayerWalker* w, int p) {
  PlayerWeapons* pw = &w->weapons[p];
  SelectWeapon(w, p, pw->current_slot == kSlotGun ? kSlotLauncher : kSlotGun);
  HudClearReloadPrompt(p);
  // OutsideMap switches only while this latch is 0, so further presses on the button do nothing
  // until it is cleared.
  w->weapon_latch[p] = 1;
  SoundPlay(kCueTouch, 1.0f);
}

// Changing to a launcher without a round in magazine or reserve is refused, unless the
// endless-rounds switch is set; changing back to the gun needs no rounds. Either way the current
// weapon must have cooled down and no reload motion may be running.
bool WeaponButtonMayAct(PlayerWalker* w, int p) {
  PlayerWeapons* pw = &w->weapons[p];
  const WeaponSlot& launcher = pw->slots[kSlotLauncher];
  bool launcher_ok = pw->current_slot == kSlotLauncher || launcher.magazine + launcher.reserve > 0 ||
                     Debug(kDebugEndlessRounds);
  return launcher_ok && GetCurrentWeaponSlot(pw)->cool_down_counter == 0 &&
         IsReloadMotionRunning(static_cast<uint8_t>(p)) == 0;
}

// A finger that slides off the map ends its gesture: a view drag goes idle, and a route being
// drawn counts as released, which sets a waiting walker going. The buttons then react only to a
// new press, so sliding onto one with the finger down does not trigger it.
void OutsideMap(PlayerWalker* w, const TouchInput* t) {
  if (w->touch_mode == kTouchViewDrag || w->touch_mode == kTouchWalkEnded) w->touch_mode = kTouchIdle;
  if (w->touch_mode == kTouchDrawRoute) {
    w->touch_mode = kTouchRouteReleased;
    if (GetWalkerState(w) == kWalkerWait) SetWalkerState(w, kWalkerWalk);
  }
  if (!(TouchPanelOn() && t->pressed != 0)) {
    w->touch_frames = 0;
    return;
  }
  w->touch_used = 1;
  for (int p = 0; p < 2; ++p) {
    if (!PlayerPlays(p) || !WeaponButtonMayAct(w, p)) continue;
    if (!kWeaponButtons[p].Has(t->screen_x, t->screen_y)) continue;
    if (w->weapon_latch[p] == 0) SwitchWeapons(w, p);
    w->touch_frames += 1;
  }
  if (GetWalkerState(w) == kWalkerWalk && w->stop_latch == 0 && kStopButton.Has(t->screen_x, t->screen_y)) {
    EndWalkNoShake(w);
    w->stop_latch = 1;
    // The gesture state is cleared along with the walk, so that a finger still down cannot carry
    // on as a hold or a view drag.
    w->hold_walk_done = w->view_drag = 0;
    w->touch_frames = 0;
    g_touch.start.in_view = 0;
    w->touch_mode = kTouchIdle;
    SetCameraFreeLook(1);
    SoundPlay(kCueTouch, 1.0f);
  }
  w->touch_frames += 1;
}

// A tap or a long touch on the map taken as a walk there (locking on to
// the dinosaur whose map icon lies under it); the map flashes at the touch.
void WalkToTouch(PlayerWalker* w, float x, float y) {
  WalkToMapPoint(w, EnemyTouchLock(&w->task, x, y), x, y);
  w->accepted_touch = 1;
}

// Runs each frame in which nothing is held and the last position lies in the map. Clearing
// touch_frames at the end makes a tap count once: the next such frame finds 0 and falls through to
// idle.
void InsideReleased(PlayerWalker* w, const TouchInput* t) {
  float x = t->screen_x, y = t->screen_y;
  if (w->touch_mode == kTouchDrawRoute) {
    // Set before the last point is appended, because AppendDrawnPoint waives its minimum step in
    // this mode; the route then ends where the finger left the map.
    w->touch_mode = kTouchRouteReleased;
    int placed = AppendDrawnPoint(w, x, y);
    if (GetWalkerState(w) == kWalkerWait) SetWalkerState(w, kWalkerWalk);
    // Letting go on the walker's own marker with fewer than three points, or with no point
    // accepted, cancels the route instead of walking it.
    if (OnMarker(w, x, y) && (w->route.count < 3 || placed == 0)) {
      WalkerArrive(w);
      SetCameraFreeLook(1);
    }
  } else if (w->touch_frames >= 1 && w->touch_frames <= kTapFramesMax && w->touch_mode == kTouchIdle) {
    WalkToTouch(w, x, y);
  } else {
    w->touch_mode = kTouchIdle;
  }
  w->hold_walk_done = w->view_drag = 0;
  w->touch_frames = 0;
  g_touch.start.in_view = 0;
}

// Decides what a held touch is. A new press only picks a start: on the marker it begins a route,
// elsewhere in the camera's view it notes the place. Later frames extend the route, turn the view
// or, after a hold, walk to the point.
void InsidePressed(PlayerWalker* w, const TouchInput* t) {
  float x = t->screen_x, y = t->screen_y;
  w->touch_used = 1;
  w->face_shoot_point = 0;
  w->shoot_point_id = -1;
  zvVec p = MapToWorld(x, y);
  if (t->pressed == 0) {
    if (w->touch_mode == kTouchDrawRoute) {
      // Zero means that the points or the drag budget are used up; the route then closes although
      // the finger is still down.
      if (AppendDrawnPoint(w, x, y) == 0) {
        w->touch_mode = kTouchRouteReleased;
        w->touch_frames = 0;
      }
      // The walker sets off while the route is still being drawn, once it is kRouteStartLength
      // long.
      if (GetWalkerState(w) == kWalkerWait && w->route.length >= kRouteStartLength) SetWalkerState(w, kWalkerWalk);
      if (OnMarker(w, x, y) && w->route.count == 1 && GetWalkerState(w) != kWalkerDamage) w->route_shown = 0;
    } else if (w->view_drag == 1) {
      if (w->danger != 0) {
        w->touch_mode = kTouchDragRefused;
        g_touch.start.in_view = 0;
        w->view_drag = 0;
        return;
      }
      w->touch_mode = kTouchViewDrag;
      w->look_target = p;
    } else if (g_touch.start.in_view != 0) {
      // A touch begun in view becomes a view drag when it moves more than 3 pixels on either axis
      // within the tap frames: from (100, 100) to (104, 100) is enough. Held longer than
      // kHoldFrames without that, it walks to the point, and hold_walk_done keeps it from doing
      // either again until release.
      if (w->touch_frames >= 2 && w->touch_frames <= kTapFramesMax && w->danger == 0 &&
          (fabsf(x - g_touch.start.x) > kViewDragPixels || fabsf(y - g_touch.start.y) > kViewDragPixels)) {
        if (w->hold_walk_done == 0) w->view_drag = 1;
      } else if (w->touch_frames > kHoldFrames && w->view_drag == 0 && w->hold_walk_done == 0) {
        WalkToTouch(w, x, y);
        w->hold_walk_done = 1;
        w->touch_frames = 0;
      }
    } else if (w->touch_frames == kHoldFrames && w->touch_mode == kTouchIdle) {
      WalkToTouch(w, x, y);
    }
  } else if (!OnMarker(w, x, y)) {
    if (w->touch_mode == kTouchIdle && InCameraView(w, p)) {
      g_touch.start = {1, x, y};
    }
  } else if (w->touch_mode == kTouchIdle) {
    if (GetWalkerState(w) != kWalkerDamage) SetWalkerState(w, kWalkerWait);
    w->touch_mode = kTouchDrawRoute;
    StartDrawnRoute(w);
    AppendDrawnPoint(w, x, y);
    SoundPlay(kCueDrag, 1.0f);
    // Comes after AppendDrawnPoint, which may have set route_shown; the route stays hidden until
    // the finger adds another point.
    w->route_shown = 0;
  }
  w->touch_frames += 1;
}

// Spreads 18 points over the turn from a0 to a1, both in degrees, with the first at a0 and the
// last one step short of a1. For a difference of 90 they lie 5 degrees apart and end 85 degrees
// from a0.
void FillRing(float a0, float a1) {
  float d = AngleDiffDeg(a1, a0);
  for (int k = 0; k < 18; ++k) {
    float a = (a0 + k * d / 18.0f) * static_cast<float>(M_PI) / 180.0f;
    g_touch.ring.points[k][0] = cosf(a) * kRingRadius;
    g_touch.ring.points[k][1] = 0.0f;
    g_touch.ring.points[k][2] = sinf(a) * kRingRadius;
  }
  g_touch.ring.moving = 1;
  g_touch.ring.step = 0;
}

// The slider knob's touch box: 84 x 64 pixels hanging from (knob x - 42,
// knob y), the same for grabbing it and for taking it over after a button.
bool OnKnob(const RingView& ring, float x, float y) {
  return x >= ring.knob_x - 42 && x <= ring.knob_x + 42 && y >= ring.knob_y && y <= ring.knob_y + 64;
}

float AngleAbout(const zvVec& p) {
  float v[3] = {p.x, 0.0f, p.z};
  return VecYawDeg(v);
}

}  // namespace

// The world's origin lies in the middle of the map box. With a box at x = 100, 200 wide, and a
// stage map 1000 wide, x = 150 gives 50 / 200 * 1000 - 500 = -250. A box without width or height
// gives the origin instead of a division by zero.
zvVec MapToWorld(float x, float y) {
  const CommonStageParam* c = GetCommonStageParam();
  Box m = MapBox();
  if (m.w == 0.0f || m.h == 0.0f) return {0.0f, 0.0f, 0.0f};
  return {(x - m.x) / m.w * c->stage_map_width - c->stage_map_width / 2.0f, 0.0f,
          (y - m.y) / m.h * c->stage_map_height - c->stage_map_height / 2.0f};
}

int MapPointInMarker(float tx, float ty, float wx, float wz, int width, int height) {
  int mx = static_cast<int>(StageToMapX(wx)), my = static_cast<int>(StageToMapY(wz));
  int hw = width / 2, hh = height / 2;
  return tx >= mx - hw && tx <= mx + hw && ty >= my - hh && ty <= my + hh ? 1 : 0;
}

// Starts a route with the walker's own place as point 0, so index 1 is the first point to walk to.
// Zeroing the points matters: AppendDrawnPoint counts a slot only when its used flag is 0.
void StartDrawnRoute(PlayerWalker* w) {
  w->drag_budget = w->drag_range;
  memset(w->route.points, 0, sizeof w->route.points);
  RoutePoint& p0 = w->route.points[0];
  p0 = {w->task.position.x, 0.0f, w->task.position.z, 1, static_cast<int16_t>(StageToMapX(w->task.position.x)),
        static_cast<int16_t>(StageToMapY(w->task.position.z))};
  w->route.count = 1;
  w->route.index = 1;
  w->route.length = 0.0f;
}

// Returns 0 when the route can take no more, and 1 otherwise, even if the point was too near to
// count. Such a point stays in the slot past the end and is overwritten by the next call. The
// budget is checked before the step, so the last step may overdraw it: 5 left and a step of 8
// leave -3, and the next call returns 0.
int AppendDrawnPoint(PlayerWalker* w, float mx, float my) {
  if (w->route.count > kRoutePoints - 1 || w->drag_budget <= 0.0f || w->route.count == 0) return 0;
  RoutePoint& r = w->route.points[w->route.count];
  zvVec p = MapToWorld(mx, my);
  r.x = p.x;
  r.y = 0.0f;
  r.z = p.z;
  r.mapX = static_cast<int16_t>(mx);
  r.mapY = static_cast<int16_t>(my);
  const RoutePoint& q = w->route.points[w->route.count - 1];
  float d = DistanceXZ({r.x, 0.0f, r.z}, {q.x, 0.0f, q.z});
  if (d > 0.0f && (d > kDrawnPointStep || w->touch_mode == kTouchRouteReleased)) {
    if (r.used == 0) {
      r.used = 1;
      w->route_shown = 1;
      w->route.count += 1;
    }
    w->route.length += d;
    w->drag_budget -= d;
  }
  return 1;
}

// Replaces the walker's route with one to a map point. Without an enemy, the point may first snap
// to a shoot point. If no wall lies between, the route is one straight leg; otherwise it runs over
// the auto-walk graph. With an enemy, the end of the function decides whether the walker keeps it
// as its lock.
void WalkToMapPoint(PlayerWalker* w, EnemyWork* enemy, float mx, float my) {
  if (enemy == nullptr) {
    bool snapped = false;
    if (const ShootPointList* list = CurrentShootPointList()) {
      zvVec t = MapToWorld(mx, my);
      for (uint32_t i = 0; i < list->count && list->rows != nullptr; ++i) {
        const ShootPoint& s = list->rows[i];
        // value[6] serves as the catch radius about the shoot point. The first row that catches
        // the target wins, not the nearest one, so the order of the rows matters where circles
        // overlap.
        if (DistanceXZ(t, {s.value[0], 0.0f, s.value[2]}) < s.value[6]) {
          mx = StageToMapX(s.value[0]);
          my = StageToMapY(s.value[2]);
          w->shoot_point_id = s.id;
          snapped = true;
          break;
        }
      }
    }
    if (!snapped) {
      w->face_shoot_point = 0;
      w->shoot_point_id = -1;
    }
  }
  zvVec target = MapToWorld(mx, my);
  if (!StageWallCrossed(&target, &w->task.position, WallMask())) {
    StartDrawnRoute(w);
    if (w->drag_budget > 0.0f) {
      RoutePoint& r = w->route.points[1];
      // Entered as unused; the point joins the route only if the leg is long enough, and otherwise
      // the route keeps just its start.
      r = {target.x, 0.0f, target.z, 0, static_cast<int16_t>(mx), static_cast<int16_t>(my)};
      float d = DistanceXZ(target, w->task.position);
      if (d > 0.0f && (d > kDrawnPointStep || w->touch_mode == kTouchRouteReleased)) {
        r.used = 1;
        w->route_shown = 1;
        w->route.count = 2;
        w->route.length += d;
        w->drag_budget -= d;
      }
    }
    if (GetWalkerState(w) != kWalkerDamage) {
      SetWalkerState(w, kWalkerWalk);
      SoundPlay(kCueTouch, 1.0f);
    }
  } else {
    const AutoWalkList* graph = CurrentAutoWalkList();
    const AutoWalkParam* a = nullptr;
    const AutoWalkParam* b = nullptr;
    const AutoWalkParam* b_any = nullptr;
    float best_a = 0.0f, best_b = 0.0f, best_any = 0.0f;
    float height = 0.0f;
    RayHit hit;
    if (StageGroundHeightAny(target.x, target.z, &height, &hit) == kStageHitFound) target.y = height;
    // Picks three nodes in one pass, comparing squared distances: a, the nearest to the walker
    // with no wall between; b, the nearest to the target with no wall between; and b_any, the
    // nearest to the target regardless of walls.
    for (uint32_t i = 0; graph != nullptr && graph->rows != nullptr && i < graph->count; ++i) {
      const AutoWalkParam* n = &graph->rows[i];
      zvVec at = {n->x, n->y, n->z};
      float dw = (at.x - w->task.position.x) * (at.x - w->task.position.x) +
                 (at.z - w->task.position.z) * (at.z - w->task.position.z);
      float dt = (at.x - target.x) * (at.x - target.x) + (at.z - target.z) * (at.z - target.z);
      if (!StageWallCrossed(&at, &w->task.position, WallMask()) && (a == nullptr || dw < best_a)) a = n, best_a = dw;
      if (!StageWallCrossed(&at, &target, WallMask()) && (b == nullptr || dt < best_b)) b = n, best_b = dt;
      if (b_any == nullptr || dt < best_any) b_any = n, best_any = dt;
    }
    // With no node in reach of the walker, the route stays as it was.
    if (a != nullptr) {
      bool fallback = b == nullptr;
      if (fallback) b = b_any;
      if (b != nullptr) {
        RouteSearchReset();
        StartDrawnRoute(w);
        RouteSearch(a, b, 0.0f);
        // When no node has a clear line to the target, the route ends at the fallback node itself,
        // since a last leg to the target would cross a wall.
        zvVec goal = fallback ? zvVec{b->x, b->y, b->z} : target;
        // A route is built only from a path the search found.
        if (RouteBestDistance() < kRouteNoDistance && BuildRouteFromPath(&w->route, &w->task.position, &goal)) {
          SetWalkerState(w, kWalkerWalk);
          SoundPlay(kCueTouch, 1.0f);
        }
        if (fallback && enemy == nullptr) w->fallback_route = 1;
      }
    }
  }
  if (enemy != nullptr) {
    float reach = EnemyReach(enemy);
    // Still too far away: the lock is kept and the new route stands. Below here the walker is
    // already within reach, so it stops at a wall or has its route shortened, and without a wall
    // the lock is dropped.
    if (DistanceXZ(w->task.position, enemy->task.position) >= reach) {
      w->touch_lock_id = enemy->id;
      return;
    }
    if (StageWallCrossed(&w->task.position, &enemy->task.position, WallMask())) {
      WalkerArrive(w);
      return;
    }
    // The last route point needs one before it.
    if (w->route.count >= 2) {
      // Pulls the end of the route halfway back to the point before it, so map x 200 after 100
      // becomes 150. The world position is then derived again from the rounded map position, which
      // keeps the two in step.
      RoutePoint& last = w->route.points[w->route.count - 1];
      const RoutePoint& before = w->route.points[w->route.count - 2];
      last.mapX = static_cast<int16_t>((last.mapX + before.mapX) / 2);
      last.mapY = static_cast<int16_t>((last.mapY + before.mapY) / 2);
      zvVec p = MapToWorld(last.mapX, last.mapY);
      last.x = p.x;
      last.y = 0.0f;
      last.z = p.z;
    }
  }
  w->touch_lock_id = -1;
}

// Prefers the target reported as clear over the merely nearest one. Beyond its reach the walker
// walks to it; within reach the camera locks on instead.
void AutoWalkToTarget(PlayerWalker* w) {
  EnemyWork* clear = nullptr;
  EnemyWork* nearest = nullptr;
  EnemyFindNearestTargets(&w->task, &clear, &nearest);
  EnemyWork* e = clear != nullptr ? clear : nearest;
  if (e == nullptr) return;
  if (DistanceXZ(w->task.position, e->task.position) >= EnemyReach(e)) {
    WalkToMapPoint(w, e, StageToMapX(e->task.position.x), StageToMapY(e->task.position.z));
  } else {
    CameraLockOnTarget(e);
  }
}

void TouchWalkUpdate(PlayerWalker* w) {
  if (!TouchPanelOn()) return;
  const TouchInput* t = GetTouchInput();
  // Tested before the debug switch, so the buttons outside the map still work while kDebugWalk
  // turns touches on the map off.
  if (!MapBox().Has(t->screen_x, t->screen_y)) {
    OutsideMap(w, t);
    return;
  }
  if (Debug(kDebugWalk)) return;
  if (t->held == 0) {
    InsideReleased(w, t);
  } else {
    InsidePressed(w, t);
  }
}

// Keeps the looked-at point between view[5] and view[6] from the origin. A point outside that band
// is replaced by one at the nearer limit, in the direction from the walker to p. The result in
// look_target is a unit direction, whereas InsidePressed stores a world position in the same
// field.
void WalkerRingLookDir(PlayerWalker* w, const zvVec* p) {
  float r = sqrtf(p->x * p->x + p->y * p->y + p->z * p->z);
  zvVec at = *p;
  float in = w->view[5], out = w->view[6];
  if (r < in || r > out) {
    float limit = r < in ? in : out;
    float d[3] = {p->x - w->task.position.x, 0.0f, p->z - w->task.position.z};
    float a = VecYawDeg(d) * static_cast<float>(M_PI) / 180.0f;
    at = {cosf(a) * limit, 0.0f, sinf(a) * limit};
  }
  zvVec d = {at.x - w->task.position.x, at.y - w->task.position.y, at.z - w->task.position.z};
  zvVecNormalize(&w->look_target, &d);
}

void RingViewInit(PlayerWalker* w) {
  memset(&w->ring, 0, sizeof w->ring);
  w->ring.control_mode = kRingIdle;
  w->ring.knob_x = kSliderStart;
  w->ring.knob_y = 413.0f;
  w->ring.zoom_target = kSliderStart;
  float a = w->view[0] * static_cast<float>(M_PI) / 180.0f;
  w->task.position.x = cosf(a) * kRingRadius;
  w->task.position.z = sinf(a) * kRingRadius;
  // The point twice as far from the centre lies straight outward from the walker, which gives the
  // first look direction.
  zvVec twice = {2.0f * w->task.position.x, 0.0f, 2.0f * w->task.position.z};
  WalkerRingLookDir(w, &twice);
  w->touch_mode = kTouchRing;
}

// The field of view for a zoom step in tenths: a view angle of 60 at step 5 gives 45 * 0.5 *
// 182.04443, about 4096. Step 0 would give 0.
int32_t RingZoomFov(float view_angle, int step) {
  return static_cast<int32_t>((view_angle / 1.3333334f) * (step * 0.1f) * 182.04443f);
}

// Takes input in one of three ways: without a touch panel it turns and zooms to an enemy by
// itself, outside the map it works the slider and its buttons, and on the map it turns the player.
// The common part at the end then glides the knob, sets the field of view and advances a running
// turn.
void RingViewUpdate(PlayerWalker* w) {
  RingView& ring = w->ring;
  const TouchInput* t = GetTouchInput();
  if (!TouchPanelOn()) {
    EnemyWork* e = EnemyFindNearest(zvVec{0.0f, 0.0f, 0.0f});  // nearest the ring's centre
    if (e != nullptr && g_touch.ring.moving == 0) {
      if (ring.target == nullptr || (ring.target->task.active != 0 && ring.target->life < 1)) ring.target = e;
      float aim[3] = {ring.target->task.position.x, ring.target->task.position.y, ring.target->task.position.z};
      GetNodePosByName(&ring.target->task.model, aim, "west_root");
      memcpy(ring.aim_point, aim, sizeof aim);
      float a0 = AngleAbout(w->task.position), a1 = AngleAbout({aim[0], aim[1], aim[2]});
      FillRing(a0, a1);
      memcpy(ring.target_point, aim, sizeof aim);
      float d = AngleDiffDeg(a1, a0);
      // The cast drops the fraction, so less than one degree off counts as aimed. The zoom is then
      // chosen once, as the mode leaves idle until the aim is off by a degree or more again.
      if (static_cast<int32_t>(d) == 0 && ring.control_mode == kRingIdle) {
        int i = 1;  // a zero field of view is never tried
        // Tries fields of view from narrow to wide and stops at the first that puts the target
        // inside the outer frame but outside the inner one, or when the target does not project in
        // front of the camera.
        for (; i < 10; ++i) {
          float s[3], vz = 0.0f;
          SetGameCameraFov(RingZoomFov(w->view[1], i));
          if (!ProjectToScreen(s, &vz, aim, GameCameraRecord()) || vz >= 0.0f) break;
          bool outer = s[0] > 80 && s[0] < 560 && s[1] > 60 && s[1] < 420;
          bool inner = s[0] > 200 && s[0] < 400 && s[1] > 150 && s[1] < 300;
          if (outer && !inner) break;
        }
        ring.control_mode = kRingAutoZoomDone;
        // Turns the step found into a knob position, narrower meaning further along: step 3 aims
        // at 0.7 of the slider's length, and 10, when no step fitted, at its start.
        ring.zoom_target = (1.0f - i * 0.1f) * kSliderLength + kSliderStart;
      } else if (static_cast<int32_t>(d) != 0) {
        ring.control_mode = kRingIdle;
      }
    }
  } else if (!MapBox().Has(t->screen_x, t->screen_y)) {
    if (t->held == 0) {
      ring.control_mode = ring.control_mode == kRingKnobDragged ? kRingKnobReleased : kRingIdle;
    } else if (t->screen_y >= 400) {
      float x = t->screen_x;
      if (t->pressed != 0) {
        if (x >= 567 && t->screen_y >= 406) {
          int step = ring.zoom_step;
          // Finds the first mark, 100 pixels apart, at or beyond the knob and goes one further: a
          // knob 150 past the start gives step 2, then 3, and a target 300 past the start. Beyond
          // the last mark the stored step is used.
          for (int j = 0; j <= 4; ++j)
            if (ring.knob_x <= kSliderStart + 100 * j) {
              step = j;
              break;
            }
          ring.zoom_step = step + 1 > 5 ? 5 : step + 1;
          ring.zoom_target = kSliderStart + 100.0f * ring.zoom_step;
          ring.control_mode = kRingZoomIn;
        } else if (x >= 11 && x <= 86 && t->screen_y >= 406) {
          int step = ring.zoom_step;
          // The mirror of the search above: the last mark at or before the knob, then one less. A
          // knob 150 past the start gives step 1, then 0.
          for (int j = 4; j >= 0; --j)
            if (kSliderStart + 100 * j <= ring.knob_x) {
              step = j;
              break;
            }
          ring.zoom_step = step - 1 < 0 ? 0 : step - 1;
          ring.zoom_target = kSliderStart + 100.0f * ring.zoom_step;
          ring.control_mode = kRingZoomOut;
        } else if (x >= 76 && x <= 560) {
          if (OnKnob(ring, x, t->screen_y)) {
            ring.control_mode = kRingKnobGrabbed;
          } else {
            ring.zoom_target = x;
            ring.control_mode = kRingBarTapped;
          }
        }
      } else if (ring.control_mode == kRingKnobGrabbed) {
        ring.control_mode = kRingKnobDragged;
        SoundPlay(kCueDrag, 1.0f);
      } else if (ring.control_mode == kRingKnobDragged) {
        // Setting both values keeps the knob under the finger; with zoom_target alone it would
        // glide after it.
        ring.zoom_target = ring.knob_x = x;
      } else if (ring.control_mode == kRingBarTapped || ring.control_mode == kRingZoomIn ||
                 ring.control_mode == kRingZoomOut) {
        // The frame after a tap or button press: if the knob has already arrived under the finger,
        // the touch takes hold of it. Otherwise the mode goes idle, and the knob still glides to
        // zoom_target below.
        if (fabsf(ring.knob_x - ring.zoom_target) < 1.0f && OnKnob(ring, x, t->screen_y)) {
          ring.control_mode = kRingKnobGrabbed;
        } else {
          ring.control_mode = kRingIdle;
          SoundPlay(kCueTouch, 1.0f);
        }
      }
    }
  } else if (!Debug(kDebugWalk)) {
    if (t->held == 0) {
      w->view_drag = 0;
    } else {
      w->touch_used = 1;
      zvVec target = MapToWorld(t->screen_x, t->screen_y);
      if (t->pressed != 0) {
        if (InCameraView(w, target)) {
          w->view_drag = 1;
          SoundPlay(kCueDrag, 1.0f);
        } else {
          FillRing(AngleAbout(w->task.position), AngleAbout(target));
          SoundPlay(kCueTouch, 1.0f);
        }
      } else if (w->view_drag != 0) {
        // A drag takes over from a turn still running, which would otherwise go on adding its
        // steps to the position set here.
        g_touch.ring.moving = 0;
        zvVec dir;
        NormalizeXZ(&dir, &target);
        w->task.position.x = dir.x * kRingRadius;
        w->task.position.z = dir.z * kRingRadius;
        WalkerRingLookDir(w, &target);
      }
    }
  }
  // The knob covers a tenth of the remaining distance each frame: a gap of 100 shrinks to 90, then
  // to 81.
  ring.knob_x -= (ring.knob_x - ring.zoom_target) * 0.1f;
  if (ring.knob_x < kSliderStart) ring.knob_x = kSliderStart;
  if (ring.knob_x > kSliderEnd) ring.knob_x = kSliderEnd;
  // Runs every frame and so replaces the trial values of the automatic zoom. The factor is 1 with
  // the knob at the start and 0.6 halfway along kSliderLength.
  SetGameCameraFov(static_cast<int32_t>((w->view[1] / 1.3333334f) *
                                          (1.0f - (ring.knob_x - kSliderStart) / kSliderLength * 0.8f) * 182.04443f));
  ring.knob_y = 413.0f;
  if (g_touch.ring.moving != 0) {
    g_touch.ring.step += 1;
    // Steps 1 to 17 each move the player by the difference between two neighbouring points;
    // stopping at 18 keeps the index inside the 18 points.
    if (g_touch.ring.step > 17) {
      g_touch.ring.moving = 0;
    } else {
      const float* a = g_touch.ring.points[g_touch.ring.step - 1];
      const float* b = g_touch.ring.points[g_touch.ring.step];
      w->task.position.x += b[0] - a[0];
      w->task.position.z += b[2] - a[2];
      zvVec look = TouchPanelOn() ? MapToWorld(t->screen_x, t->screen_y)
                                  : zvVec{ring.target_point[0], ring.target_point[1], ring.target_point[2]};
      WalkerRingLookDir(w, &look);
    }
  }
}

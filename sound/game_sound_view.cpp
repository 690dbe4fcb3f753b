// The default answers, over what the game keeps: the enemy pool's records,
// the game-play block, the stage parameters, the player walker with the
// players' weapons, the play logs and the current camera record.
// The enemies are heard from their own records: caution, look-at flag,
// drawn byte, head node, the camera's view of them and the attack range
// their kind's create function scaled, within which the navigator says
// where a main target is.
#include "sound/game_sound_view.h"

#include <cmath>
#include <cstring>

#include "enemy/enemy_query.h"
#include "enemy/enemy_work.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/walker_query.h"
#include "framework/weapon.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "sound/sound_log.h"
#include "sound/sound_voices.h"

namespace {

int32_t EnemyCount() {
  const TaskGroup* g = GetTaskGroup(kGroupEnemies);
  return g ? int32_t(g->count) : 0;
}

int32_t EnemySlot(const EnemyWork* enemy) {
  const TaskGroup* g = GetTaskGroup(kGroupEnemies);
  if (!g || !enemy) return -1;
  const uint8_t* base = static_cast<const uint8_t*>(g->first);
  const uint8_t* at = reinterpret_cast<const uint8_t*>(enemy);
  if (at < base || size_t(at - base) % g->element_size != 0) return -1;
  size_t index = size_t(at - base) / g->element_size;
  return index < g->count ? int32_t(index) : -1;
}

bool EnemyAt(int32_t slot, GameSoundEnemy* out) {
  memset(out, 0, sizeof *out);
  TaskObject* t = slot >= 0 ? TaskGroupObject(kGroupEnemies, uint32_t(slot)) : nullptr;
  if (!t || !t->active) return false;
  const EnemyWork* e = reinterpret_cast<const EnemyWork*>(t);
  out->active = true;
  out->dead = t->group_byte1 != 0;
  out->visible = t->visible != 0;
  out->drawn = t->model.drawn != 0;
  out->appeared = e->appeared != 0;
  out->id = e->id;  // one dinosaur voice at a time per enemy
  out->kind = e->kind;
  out->sub_kind = e->sub_kind;
  out->spawn_type = e->spawn_type;
  out->target_no = e->target_no;
  out->caution = e->caution_type;
  out->look_at = e->look_at != 0;
  out->range = e->attack_range;
  out->player_distance = EnemyPlayerDistance(e);
  out->position[0] = t->position.x;
  out->position[1] = t->position.y;
  out->position[2] = t->position.z;
  return true;
}

bool EnemyHead(const EnemyWork* enemy, float out[3]) {
  return enemy != nullptr && GetNodePosByFlag(&enemy->task.model, out, kHitHead) != 0;
}

bool EnemyInView(int32_t slot, float* limit) {
  TaskObject* t = slot >= 0 ? TaskGroupObject(kGroupEnemies, uint32_t(slot)) : nullptr;
  return t != nullptr && t->active && SoundObjectInView(reinterpret_cast<const EnemyWork*>(t), limit);
}

void Flow(GameSoundFlow* out) {
  memset(out, 0, sizeof *out);
  const GamePlayStateHead& h = gGameWork.play.head;
  out->stage_id = gGameWork.stage_progress.current_stage;
  if (const StageParams* p = CurrentStageParams()) {
    out->stage_kind = p->stage_kind;
    out->time_limit = p->stage_time_limit;
    out->difficulty = p->stage_difficulty;
  }
  out->countdown = int32_t(h.time_left);
  out->countdown_running = h.time_running != 0;
  out->end_result = h.end_result;
  out->stage_end = h.game_finished != 0;
  out->banner_done = h.banner_done != 0;
  const zvVec w = GetWalkerPosition();
  out->walker[0] = w.x;
  out->walker[1] = w.y;
  out->walker[2] = w.z;
  out->walker_target = WalkerTargetNumber();
  const PlayerWalker* walker = GetPlayerWalker();
  out->walker_busy = WalkerBusy() != 0;
  out->walker_state = GetWalkerState(walker);
  // The flag byte: the players have steered by touch in this stage, so a
  // walk that starts is theirs.
  out->walker_flag = walker != nullptr ? walker->touch_used : 0;
  out->cleared_stages = int32_t(gGameWork.stage_progress.stages_played);
  out->targets_left = h.main_targets_left;
}

void Player(int32_t p, GameSoundPlayer* out) {
  memset(out, 0, sizeof *out);
  if (p < 0 || p > 1) return;
  const PlayerRecord& r = gGameWork.player[p];
  out->playing = (r.flags & kPlayerPlaying) != 0;
  out->alive = IsPlayerAlive(p) != 0;
  const PlayerPlayLog& log = r.play_log;
  out->shots = int32_t(log.shots);
  out->kills = out->logged_kills = int32_t(log.kills);
  out->main_kills = int32_t(log.main_target_count);
  out->other_kills = int32_t(log.other_count);
  out->fourth = int32_t(log.hits);  // the log's fourth word
  const PlayerWeapons* w = GetPlayerWeapons(p);
  if (w == nullptr) return;
  const WeaponSlot& gun = w->slots[kSlotGun];
  out->weapon = w->slots[w->current_slot & 1].weapon;
  out->magazine = gun.magazine;
  out->reserve = gun.reserve;
  out->magazine_size = gun.magazine_size;
  out->ammo_total = GunAmmoTotal(w);
}

bool Listener(SoundListener* out) {
  const CameraRecord* camera = GetCurrentCamera();
  zvAngle fov;
  float aspect;
  zvMatrix view;
  if (!camera || !GetCameraView(&fov, &aspect, &view, camera)) return false;
  memcpy(out->eye, camera->data.eye, sizeof out->eye);
  // The view's third row is the camera's z axis; it looks along -z.
  for (int i = 0; i < 3; ++i) out->target[i] = out->eye[i] - view.m[i * 4 + 2];
  out->fov = fov;
  out->aspect = aspect;
  return true;
}

const GameSoundSource kDefault = {EnemyCount, EnemyAt, EnemySlot, EnemyHead, EnemyInView, Flow, Player, Listener};
const GameSoundSource* g_source = &kDefault;
}  // namespace

void GameSoundSetSource(const GameSoundSource* source) { g_source = source ? source : &kDefault; }
const GameSoundSource* GameSoundGetSource() { return g_source; }

bool GameSoundEnemyOf(const EnemyWork* enemy, GameSoundEnemy* out) {
  int32_t slot = g_source->enemy_slot(enemy);
  return slot >= 0 && g_source->enemy_at(slot, out);
}

bool GameSoundEnemyHead(const EnemyWork* enemy, float out[3]) { return g_source->enemy_head(enemy, out); }
bool GameSoundListener(SoundListener* out) { return g_source->listener(out); }

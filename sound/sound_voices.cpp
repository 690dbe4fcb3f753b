/*
 * Chooses cue numbers for game events and either plays them at once or leaves them waiting in the
 * GameSoundWork. Announcer lines go through PlayVoice, which keeps a single pending cue. Navigator
 * lines go through NavigatorVoice, which keeps for each player a queue, a guard count and flags
 * for lines already said. In both, a class looked up from the cue's low byte decides which line
 * gives way. VoiceStateReset clears part of this state, while most said flags outlive it.
 */
#include "sound/sound_voices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "enemy/enemy_spawn.h"
#include "framework/enemy_param.h"
#include "framework/game_work.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "enemy/enemy_work.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/model_draw.h"
#include "render/scene_render.h"
#include "render/stage_hit.h"
#include "sound/game_sound.h"
#include "sound/game_sound_view.h"
#include "sound/sound_log.h"
#include "sound/sound_manager.h"

namespace {
const int32_t kAnnouncerSheet = 4;
const int32_t kNavigatorSheet = 3;

// Weapon cues by player p and weapon w at p + 2w.
const int32_t kShotCues[8] = {1808, 1825, 1804, 1821, 1800, 1817, 1812, 1829};
// Weapon 3 has no reload cues of its own and repeats those of weapon 1.
const int32_t kReloadCues[8] = {1809, 1826, 1805, 1822, 1801, 1818, 1805, 1822};
const int32_t kExtraCues[8] = {1810, 1827, 1806, 1823, 1802, 1819, 1816, 1833};
// The same cues as kShotCues from its third entry on, so index 0 is weapon 1 of player 0.
const int32_t kIndexedShotCues[6] = {1804, 1821, 1800, 1817, 1812, 1829};

// Bytes up to and including last, after the previous run, have this class. Runs must ascend.
struct ClassRun {
  uint8_t last;
  int8_t klass;
};
// Class -1 marks lines that PlayVoice plays at once, past the pending place.
const ClassRun kVoiceClasses[] = {
    {27, 0},   {33, 50},  {34, 10},  {37, 20},  {38, 0},   {42, 50},  {85, 0},   {96, -1}, {126, 50},
    {127, 20}, {128, 0},  {129, 50}, {134, 0},  {137, 30}, {141, 20}, {142, 50}, {147, 0}, {162, 40},
    {164, 0},  {165, 50}, {166, 20}, {171, 0},  {175, 50}, {191, 0},
};
const ClassRun kNavigatorClasses[] = {
    {11, 30},  {14, 50},  {15, 20}, {16, 30}, {18, 20}, {28, 10},  {33, 50},  {37, 40}, {39, 20}, {40, 50},
    {41, 20},  {42, 50},  {43, 30}, {44, 40}, {45, 30}, {46, 40},  {53, 50},  {59, 20}, {61, 50}, {62, 30},
    {63, 50},  {64, 10},  {67, 50}, {68, 10}, {69, 20}, {72, 40},  {100, 30}, {103, 40}, {104, 10}, {116, 50},
};

// For cue 1121 the low byte is 97; in kVoiceClasses the first run to reach it ends at 126 and
// gives class 50.
int32_t ClassOf(const ClassRun* runs, size_t count, int32_t byte) {
  for (size_t i = 0; i < count; ++i) {
    if (byte <= runs[i].last) return runs[i].klass;
  }
  return 0;  // a byte past the table
}

// A weapon outside 0 to 3 counts as weapon 0, so the shot and reload sounds still have a cue.
int32_t WeaponOf(int player) {
  GameSoundPlayer p;
  GameSoundGetSource()->player(player, &p);
  return p.weapon >= 0 && p.weapon <= 3 ? p.weapon : 0;
}

// Player 1 with weapon 2 reads entry 1 + 2 * 2 = 5, which is 1817 in kShotCues. Out of range gives
// -1, which callers take as no sound.
int32_t WeaponCue(const int32_t* cues, int player, int weapon) {
  if (player < 0 || player > 1 || weapon < 0 || weapon > 3) return -1;
  return cues[player + 2 * weapon];
}

enum SpeciesClass { kLarge, kMedium, kSmall, kNoClass };
SpeciesClass ClassOfSpecies(int32_t s) {
  switch (s) {
    case 0: case 8: case 10: return kLarge;
    case 1: case 2: case 6: case 7: case 9: return kMedium;
    case 3: case 4: case 5: return kSmall;
    default: return kNoClass;
  }
}

// Also fills e for the caller, who may rely on it only when the result is not -1.
int32_t SpeciesOf(EnemyWork* enemy, GameSoundEnemy* e) {
  if (!GameSoundEnemyOf(enemy, e)) return -1;
  return EnemySpeciesIndex(e->kind, e->sub_kind);
}

NavigatorRecord* Record(int player) {
  return player == 0 || player == 1 ? &GetGameSoundWork()->records[player] : nullptr;
}

// A byte at or past kNavigatorCues has no flag: it never counts as said and can repeat.
bool UsedFlag(const NavigatorRecord* r, int32_t cue) {
  int32_t byte = cue & 255;
  return byte < kNavigatorCues && r->used[byte];
}
void MarkUsed(NavigatorRecord* r, int32_t cue) {
  int32_t byte = cue & 255;
  if (byte < kNavigatorCues) r->used[byte] = 1;
}
}  // namespace

int32_t VoiceClass(int32_t cue) {
  return ClassOf(kVoiceClasses, sizeof kVoiceClasses / sizeof kVoiceClasses[0], cue & 255);
}
int32_t NavigatorClass(int32_t cue) {
  return ClassOf(kNavigatorClasses, sizeof kNavigatorClasses / sizeof kNavigatorClasses[0], cue & 255);
}

int32_t PlayShotSound(int player) {
  int32_t cue = WeaponCue(kShotCues, player, WeaponOf(player));
  return cue < 0 ? -1 : SoundPlay(cue, 0.7f);
}
int32_t PlayReloadSound(int player) {
  int32_t cue = WeaponCue(kReloadCues, player, WeaponOf(player));
  return cue < 0 ? -1 : SoundPlay(cue, 0.5f);
}
int32_t PlayWeaponExtraSound(int player, int weapon) {
  int32_t cue = WeaponCue(kExtraCues, player, weapon);
  return cue < 0 ? -1 : SoundPlay(cue, 1.0f);
}
int32_t PlayRocketSound(int player, bool flag, float x, float y, float z) {
  if (player < 0 || player > 1) return -1;
  int32_t cue = flag ? (player ? 1831 : 1814) : (player ? 1832 : 1815);
  return SoundPlay3DNear(cue, 1.0f, x, y, z);
}
int32_t PlayShotSoundIndexed(int index) {
  return index >= 0 && index < 6 ? SoundPlay(kIndexedShotCues[index], 0.7f) : -1;
}

int32_t PlaySurfaceSound(uint32_t flags) {
  struct Row {
    uint32_t mask;
    int32_t cue;
    float volume;
  };
  const Row rows[] = {{0x18, 2048, 0.5f},  {0x40, 2050, 0.5f},  {0x100, 2051, 0.5f}, {0x80, 2052, 0.5f},
                      {0x200, 2053, 1.0f}, {0x400, 2050, 1.0f}, {0x800, 2052, 1.0f}};
  // The first matching row wins, so flags with both 0x08 and 0x40 play 2048.
  for (const Row& r : rows) {
    if (flags & r.mask) return SoundPlay(r.cue, r.volume);
  }
  return -1;
}

int32_t PlayFootfallSound(int32_t cue, float x, float y, float z, EnemyWork* enemy) {
  GameSoundEnemy e;
  if (!GameSoundEnemyOf(enemy, &e) || !e.appeared) return -1;
  if (cue != 2057 && cue != 2068 && cue != 2083) return -1;
  const StageHitMask* mask = GetStageHitMask(e.kind);
  float height;
  RayHit hit;
  if (!mask || StageGroundHeight(x, z, &height, &hit, mask->ground) != kStageHitFound) return -1;
  uint32_t bits = hit.surface;
  // The three accepted cues are bases, and the ground's surface bits pick the variant: 2057 on
  // 0x40 plays 2059, on 0x100 it plays 2060. The bits are tested in this order, and ground with
  // none of them stays silent.
  int32_t played = bits & 0x218 ? cue : bits & 0x40 ? cue + 2 : bits & 0x100 ? cue + 3 : bits & 0x80 ? cue + 4 : -1;
  if (played < 0) return -1;
  return SoundPlay3D(played, 1.0f, x, y, z, e.kind == 8 ? 160.0f : 80.0f);
}

// Combinations without a cue return -1. The sound is placed at the listener's own eye, not at the
// enemy.
int32_t PlayAttackHitSound(EnemyWork* enemy, bool variant, int32_t attack) {
  GameSoundEnemy e;
  SoundListener ear;
  int32_t species = SpeciesOf(enemy, &e);
  int32_t cue = -1;
  switch (ClassOfSpecies(species)) {
    case kLarge: cue = attack == 1 ? 2109 : attack == 2 ? (variant ? 2093 : 2094) : -1; break;
    case kMedium: cue = attack == 2 ? (variant ? 2077 : 2078) : -1; break;
    case kSmall: cue = attack == 0 ? 2065 : attack == 2 ? 2078 : -1; break;
    default: break;
  }
  if (cue < 0 || !GameSoundListener(&ear)) return -1;
  return SoundPlay3DNear(cue, 1.0f, ear.eye[0], ear.eye[1], ear.eye[2]);
}

int32_t PlayEnemyDamageCry(EnemyWork* enemy) {
  GameSoundEnemy e;
  int32_t species = SpeciesOf(enemy, &e);
  if (species < 0 || species > 10) return -1;
  // Each species has its own sheet from 10 on, with the cry at byte 6: species 2 gives 12 * 256 +
  // 6 = 3078.
  return SoundPlayAtObject((10 + species) * 256 + 6, 1.0f, enemy);
}

int32_t PlaySpeciesClassSound(int32_t species) {
  switch (ClassOfSpecies(species)) {
    case kLarge: return SoundPlay(2313, 1.0f);
    case kMedium: return SoundPlay(2312, 1.0f);
    case kSmall: return SoundPlay(2311, 1.0f);
    default: return -1;
  }
}

int32_t PlayStageNameVoice(int32_t stage) {
  // Stages 10 to 22 follow on from 1083, so stage 12 plays 1085. The cues of 101 and 102 are not
  // in stage order.
  int32_t cue = stage >= 10 && stage <= 22 ? 1083 + (stage - 10)
                : stage == 100              ? 1096
                : stage == 101              ? 1098
                : stage == 102              ? 1097
                                            : -1;
  return cue < 0 ? -1 : SoundPlayOnVoice(kVoiceAnnouncer, cue, 1.0f);
}

void PlayStageSelectVoice() {
  if (gGameWork.previous_phase == kPhaseStageResult && IsBonusStageDue()) return;
  uint32_t n = CountSelectableStages();
  SoundPlayOnVoice(kVoiceAnnouncer, n == 0 ? 1026 : n == 1 ? 1027 : 1028, 1.0f);
}

void PlayTipsVoice(int32_t tip) {
  const int32_t cues[4] = {1154, 1157, 1156, 1158};
  if (tip >= 0 && tip < 4) SoundPlayOnVoice(kVoiceAnnouncer, cues[tip], 1.0f);
}

// Leaves an announcer cue in pending_cue rather than starting it, except for class -1. Cues of
// other sheets are ignored.
void PlayVoice(int32_t cue) {
  if ((cue >> 8) != kAnnouncerSheet) return;
  int32_t c = VoiceClass(cue);
  if (c < 0) {
    SoundPlay(cue, 1.0f);
    return;
  }
  GameSoundWork* w = GetGameSoundWork();
  if (w->pending_cue >= 0) {
    // Only a higher class replaces the waiting cue; on a tie the earlier one stays.
    if (c > VoiceClass(w->pending_cue)) w->pending_cue = cue;
    return;
  }
  int32_t saying = SoundGetVoiceCue(kVoiceAnnouncer);
  if (saying < 0 || (saying >> 8) != kAnnouncerSheet) {
    w->pending_cue = cue;
    return;
  }
  int32_t c5 = VoiceClass(saying);
  // While the announcer speaks, class 10 and below is dropped, and so is a class below that of a
  // line of 50 or more. During a class 50 line a 40 is lost; during a 30 line a 20 waits.
  if ((c5 > 49 && c < c5) || c <= 10) return;
  w->pending_cue = cue;
}

void PlayCutInVoiceP1(int32_t n) {
  // Player 1 has the odd cues and player 2 the even ones: n = 12 gives 1143 here. 13 breaks the
  // pattern and has its own line.
  if (n >= 1 && n <= 12) PlayVoice(1121 + 2 * (n - 1));
  if (n == 13) PlayVoice(1147);
}
void PlayCutInVoiceP2(int32_t n) {
  if (n >= 1 && n <= 12) PlayVoice(1122 + 2 * (n - 1));
  if (n == 13) PlayVoice(1148);
}

// Mode 0 plays now or not at all, mode 1 plays now or else queues, and other modes only queue.
// Returns true when the line was played or marked as said, false when it was refused and may be
// tried again.
bool NavigatorVoice(uint8_t player, int32_t cue, uint8_t mode) {
  NavigatorRecord* r = Record(player);
  if (!r || !r->active || UsedFlag(r, cue) || (cue >> 8) != kNavigatorSheet) return false;
  int32_t c = NavigatorClass(cue);
  if ((mode == 0 || mode == 1) && !SoundIsVoicePlaying(kVoicePlayer1 + player)) {
    // Up to class 49 the guard must be 0 and the queue empty. From 50 on the guard is ignored, and
    // only a waiting line that is itself 50 or more holds it back.
    bool now = c <= 49 ? r->guard == 0 && r->queue_count == 0
                       : !(r->queue_count > 0 && NavigatorClass(r->queue[0]) >= 50);
    if (now) {
      SoundPlayForPlayer(cue, 1.0f, player);
      r->guard = 600;
      MarkUsed(r, cue);
      return true;
    }
  }
  if (mode == 0 || c <= 29) return false;
  // Keeps the queue in falling class with equals in order of arrival: a new 40 in 50, 40, 30 goes
  // to place 2.
  int32_t at = 0;
  while (at < r->queue_count && NavigatorClass(r->queue[at]) >= c) ++at;
  MarkUsed(r, cue);
  if (at >= kNavigatorQueue) return true;  // the ninth place: dropped, but said
  // In a full queue the last line is overwritten by the shift. It keeps its said flag, so it does
  // not come back.
  int32_t last = r->queue_count < kNavigatorQueue ? r->queue_count : kNavigatorQueue - 1;
  for (int32_t i = last; i > at; --i) r->queue[i] = r->queue[i - 1];
  r->queue[at] = cue;
  if (r->queue_count < kNavigatorQueue) r->queue_count += 1;
  return true;
}

void NavigatorAmmoVoice(int player) {
  GameSoundWork* w = GetGameSoundWork();
  NavigatorRecord* r = Record(player);
  if (!r) return;
  GameSoundFlow flow;
  GameSoundGetSource()->flow(&flow);
  // Stamped before the weapon test, so weapon 3 updates it too, though it gets no line.
  r->ammo_stamp = flow.countdown;
  GameSoundPlayer p;
  GameSoundGetSource()->player(player, &p);
  if (p.weapon == 3) return;
  int32_t n = p.magazine + p.reserve;
  // At half a magazine the hit rate picks the line. With 10 shots, 2 kills or fewer give 806, 8 or
  // more give 807, and 3 to 7 say nothing.
  if (n == p.magazine_size / 2) {
    bool ratio = p.kills > p.shots * 2 / 10;
    if (ratio && p.kills < p.shots * 8 / 10) return;
    NavigatorVoice(uint8_t(player), ratio ? 807 : 806, 1);
  } else if (n == 3 || n == 5 || n == 7) {
    // The halving is whole-number: 3 rounds give 1161, 5 give 1160 and 7 give 1159.
    PlayVoice(1162 - n / 2);
  }
  (void)w;
}

void NavigatorHitVoice(int player, EnemyWork* enemy) {
  NavigatorRecord* r = Record(player);
  GameSoundEnemy e;
  if (!r || !GameSoundEnemyOf(enemy, &e)) return;
  GameSoundFlow flow;
  GameSoundGetSource()->flow(&flow);
  GameSoundPlayer p;
  GameSoundGetSource()->player(player, &p);
  int32_t cue = -1;
  if (e.target_no == flow.walker_target) {
    if (flow.targets_left != 0) {
      if (p.main_kills <= 3) cue = 817 + p.main_kills;
    } else {
      cue = 821;
      GameSoundWork* w = GetGameSoundWork();
      // With no targets left, lines still waiting for either player or the announcer are thrown
      // away.
      w->records[0].queue_count = w->records[1].queue_count = 0;
      w->pending_cue = -1;
    }
  } else if (p.other_kills <= 3) {
    cue = 814 + p.other_kills;
  }
  // These two checks override the cue chosen above, and 808 wins over 829. Since the call below
  // uses mode 0, a line that cannot play now is lost, not queued.
  if (!UsedFlag(r, 829) && flow.time_limit * 60 - flow.countdown <= 3600 && p.logged_kills >= 3) cue = 829;
  if (!UsedFlag(r, 808) && p.logged_kills >= 2 && p.fourth == 0) cue = 808;
  if (cue >= 0) NavigatorVoice(uint8_t(player), cue, 0);
}

namespace {
// Starts at a random one of three cues and takes the first not yet said: k0 = 2 tries first + 2,
// first, first + 1. If NavigatorVoice refuses it, the others are not tried. The counter restarts
// even when all three were said.
void VoiceSet(int player, int32_t first) {
  NavigatorRecord* r = Record(player);
  if (!r) return;
  int k0 = rand() % 3;
  for (int i = 0; i < 3; ++i) {
    int32_t cue = first + (k0 + i) % 3;
    if (UsedFlag(r, cue)) continue;
    NavigatorVoice(uint8_t(player), cue, 0);
    break;
  }
  r->counter = 0;
}
}  // namespace

void NavigatorVoiceSetA(int player) { VoiceSet(player, 822); }
void NavigatorVoiceSetB(int player) { VoiceSet(player, 825); }
void NavigatorVoiceSetC() {
  for (int p = 0; p < 2; ++p) {
    if (Record(p)->active) VoiceSet(p, 833);
  }
}

// Successive calls give 1162, 1163, 1164 and then 1165 each time, until VoiceSet puts the counter
// back to 0.
void NavigatorCountVoice(int player) {
  NavigatorRecord* r = Record(player);
  if (!r) return;
  PlayVoice(r->counter < 3 ? 1162 + r->counter : 1165);
  r->counter += 1;
}

void VoiceStateReset(uint8_t player) {
  GameSoundWork* w = GetGameSoundWork();
  GameSoundFlow flow;
  GameSoundGetSource()->flow(&flow);
  if (flow.end_result != 5) w->jingle_state = kJingleIdle;
  w->navigator_state = kNavigatorRunning;
  w->walker_stop_stamp = 0;
  w->countdown_stage = 0;
  w->elapsed_stage = 0;
  // The low bytes of the cues that may be said again after a reset; other said flags stay set.
  const int32_t counting[] = {29, 30, 31, 110, 112, 114};
  for (NavigatorRecord& r : w->records) {
    r.ammo_stamp = 0;
    r.queue_count = 0;
    for (int32_t b : counting) r.used[b] = 0;
  }
  // Queues and flags are reset for both players, but the guard only for the one given. A player of
  // 2 or more leaves both guards alone.
  if (player < 2) w->records[player].guard = 0;
}

bool NavigatorUsed(int player, int32_t cue) {
  const NavigatorRecord* r = Record(player);
  return r && UsedFlag(r, cue);
}

// Looks for a marked node that is on screen, nearer than *limit and not rejected by the stage ray.
// *limit is lowered to the depth of the nearest one found and stays as it was on false, so passing
// it on from enemy to enemy finds the nearest.
bool SoundObjectInView(const EnemyWork* enemy, float* limit) {
  const ModelInstance* model = enemy ? &enemy->task.model : nullptr;
  const ModelEntry* entry = model ? GetInstanceModel(model) : nullptr;
  const InstanceWork* work = model ? GetInstanceWork(model) : nullptr;
  const CameraRecord* camera = GetCurrentCamera();
  if (!entry || !work || !entry->object || !entry->hitZones || !camera) return false;
  // Half the vertical field of view, from 16-bit angle units to radians.
  const float t = tanf(static_cast<float>(GetCameraFov(camera)) / 2.0f * 9.58738e-5f);
  const StageHitMask* mask = GetStageHitMask(kHitKindCamera);
  const zvVec eye = {camera->data.eye[0], camera->data.eye[1], camera->data.eye[2]};
  bool seen = false;
  for (int32_t n = 0; n < entry->object->nodeCount; ++n) {
    if (!(entry->hitZones[n] & kHitCdisp)) continue;
    const float* m = work->nodeMatrices[n].m;
    const float x = m[12], y = m[13], z = m[14];
    // Depth runs along negative z, so z of 0 or more is behind the camera.
    if (!(z < 0.0f) || !(-z < *limit)) continue;
    // Projects onto a 640 by 480 screen. With t = 0.5, x = 2, y = 1 and z = -10, sx is 416 and sy
    // is 192; dividing by the negative z makes up the smaller sy.
    const float sx = x / (-z * t * 1.3333334f) * 320.0f + 320.0f;
    const float sy = y / (t * z) * 240.0f + 240.0f;
    if (!(sx >= 0.0f && sx < 640.0f && sy >= 0.0f && sy < 480.0f)) continue;
    float world[3];
    // The ray starts at the eye in world space, so the view-space position above cannot serve as
    // its end.
    if (!GetNodePosByIndex(model, world, n)) continue;
    const zvVec to = {world[0], world[1], world[2]};
    zvVec hit;
    // A result of 0 rejects the node. Without a camera mask the ray test is skipped and the node
    // counts as seen.
    if (mask && StageRayHitPoint(&hit, &eye, &to, mask->ground) == 0) continue;
    seen = true;
    *limit = -z;
  }
  return seen;
}

/*
 * Drives a stage's sound one update at a time: GameSoundUpdate reads the play flow, feeds the line
 * sources, plays a pending announcer cue, runs either the end jingle or the choice of music, and
 * then lets the navigator's rules ask for lines. What must be remembered between updates lies in
 * g_work, and GameSoundReset has to clear it before a stage so that the state machines start from
 * zero. The game is read through the table that GameSoundGetSource returns. Stamps and time limits
 * count countdown frames, 60 to a second.
 */
#include "sound/game_sound.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "enemy/enemy_spawn.h"
#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "framework/task.h"
#include "render/angle.h"
#include "sound/game_sound_view.h"
#include "sound/sound_area.h"
#include "sound/sound_log.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {
GameSoundWork g_work = {};

const int32_t kCalmCue = 13;
const int32_t kFinalStage = 22;
const int32_t kClearResult = 5;
// Indexed by EnemySpeciesIndex, like the sighted flags in g_work, so a new species needs an entry
// here and a larger kSpeciesCount.
const int32_t kSightingCues[kSpeciesCount] = {789, 787, 793, 792, 791, 790, 795, 794, 788, 796, 867};

struct StageCue {
  int32_t first, last, cue;
};
// Both ends of a row belong to its range and the first matching row wins, so rows that do not
// overlap may stand in any order.
int32_t CueOfStage(const StageCue* rows, size_t n, int32_t stage, int32_t otherwise) {
  for (size_t i = 0; i < n; ++i) {
    if (stage >= rows[i].first && stage <= rows[i].last) return rows[i].cue;
  }
  return otherwise;
}

void FadeOut(int32_t voice, int32_t frames) {
  if (SoundGetVoiceCue(uint32_t(voice)) >= 0) SoundFadeVoice(uint32_t(voice), 0.0f, frames, true);
}

const GameSoundSource* Src() { return GameSoundGetSource(); }

bool Active(int p) { return g_work.records[p].active != 0; }

void BothPlayers(int32_t cue, uint8_t mode) {
  for (uint8_t p = 0; p < 2; ++p) NavigatorVoice(p, cue, mode);
}

// With no active player the loop finds no objection and the answer is true, so Crowd and
// WarningAreas then skip their one-time lines as well.
bool AllActiveUsed(int32_t cue) {
  for (int p = 0; p < 2; ++p) {
    if (Active(p) && !NavigatorUsed(p, cue)) return false;
  }
  return true;
}

// Requested fades both music voices over 60 frames; waiting counts those down and then holds until
// the announcer is silent; playing counts 120 frames for a clear or 180 otherwise, then goes to
// done. Idle falls to the default case, so an end result without a JingleRequest starts nothing
// here.
void JingleMachine(const GameSoundFlow& flow) {
  switch (g_work.jingle_state) {
    case kJingleRequested:
      SoundFadeVoice(kVoiceMusic, 0.0f, 60, true);
      SoundFadeVoice(kVoiceMusic2, 0.0f, 60, true);
      // These fades bypass BgmByLevel, so the music state has to be set by hand to match.
      g_work.music_state = kMusicNone;
      g_work.jingle_timer = 60;
      g_work.jingle_state = kJingleWaiting;
      break;
    case kJingleWaiting:
      if (g_work.jingle_timer > 0) {
        g_work.jingle_timer -= 1;
      } else if (!SoundIsVoicePlaying(kVoiceAnnouncer)) {
        bool clear = flow.end_result == kClearResult;
        SoundPlayOnVoice(kVoiceMusic, clear ? 263 : 264, 1.0f);
        g_work.jingle_timer = clear ? 120 : 180;
        g_work.jingle_state = kJinglePlaying;
      }
      break;
    case kJinglePlaying:
      g_work.jingle_timer -= 1;
      if (g_work.jingle_timer <= 0) g_work.jingle_state = kJingleDone;
      break;
    default:
      break;
  }
}

// Takes the highest caution among living, visible enemies; on a tie the earlier slot keeps it.
// BgmByLevel is called when that level no longer fits the music state: a rise from 2 to 4 stays
// within tension and changes nothing, while a drop from 2 to 1 turns to calm.
void PickMusic(const GameSoundFlow& flow) {
  int32_t level = 0, kind = -1;
  GameSoundEnemy e;
  for (int32_t i = 0; i < Src()->enemy_count(); ++i) {
    if (!Src()->enemy_at(i, &e) || e.dead || !e.visible || e.caution <= level) continue;
    level = e.caution;
    kind = e.kind;
  }
  int32_t state = g_work.music_state;
  if ((state == kMusicNone && level != 0) || (state == kMusicCalm && level != 1) ||
      (state == kMusicTension && level <= 1) || (state == kMusicFadingOut && level != 0)) {
    BgmByLevel(kind, level);
  } else if (state == kMusicFadingOut && !SoundIsVoiceFading(kVoiceMusic) && !SoundIsVoiceFading(kVoiceMusic2)) {
    g_work.music_state = kMusicNone;
  }
  // The final stage holds cue 1 on this voice whatever the caution, and starts it again when the
  // voice carries another cue or none.
  if (flow.stage_id == kFinalStage && SoundGetVoiceCue(kVoiceMusic2) != 1) SoundPlayOnVoice(kVoiceMusic2, 1, 1.0f);
}

// The step from active to not eligible plays 873 or 874 and empties the queue. It happens once,
// because the same pass clears active. A player who stops playing but is still eligible goes
// inactive without that line.
void PlayerPresence() {
  for (int p = 0; p < 2; ++p) {
    GameSoundFlow flow;
    Src()->flow(&flow);
    GameSoundPlayer pl;
    Src()->player(p, &pl);
    bool eligible = !flow.walker_busy && pl.alive;
    NavigatorRecord& r = g_work.records[p];
    if (r.active && !eligible) {
      SoundPlayForPlayer(873 + rand() % 2, 1.0f, uint8_t(p));
      r.queue_count = 0;
    }
    r.active = pl.playing && eligible;
  }
}

// Runs once after a reset, since it moves the navigator on to running; a player who becomes active
// later is not greeted. A stage without a row, such as 12, gives -1 and gets just the general
// line.
void Greeting(const GameSoundFlow& flow) {
  const StageCue lines[] = {{10, 10, 841}, {11, 11, 843}, {13, 13, 847}, {16, 16, 854}, {17, 17, 855},
                            {18, 18, 857}, {19, 19, 859}, {20, 20, 861}, {21, 21, 863}, {22, 22, 865}};
  int32_t line = CueOfStage(lines, sizeof lines / sizeof lines[0], flow.stage_id, -1);
  for (uint8_t p = 0; p < 2; ++p) {
    if (!Active(p)) continue;
    NavigatorVoice(p, 777 + rand() % 3, 1);
    if (line >= 0) NavigatorVoice(p, line, 1);
  }
  g_work.navigator_state = kNavigatorRunning;
}

void DrainQueues() {
  for (uint8_t p = 0; p < 2; ++p) {
    NavigatorRecord& r = g_work.records[p];
    if (!r.active || r.queue_count == 0) continue;
    // The guard spaces out a player's lines, and a cue of class 50 or more may break it, but
    // neither cuts off a line this player's voice is still speaking. The queue is sorted by class,
    // so testing its head is enough.
    if ((r.guard == 0 || NavigatorClass(r.queue[0]) >= 50) && !SoundIsVoicePlaying(kVoicePlayer1 + p)) {
      SoundPlayForPlayer(r.queue[0], 1.0f, p);
      r.guard = 600;
      memmove(r.queue, r.queue + 1, sizeof(int32_t) * size_t(r.queue_count - 1));
      r.queue_count -= 1;
    }
  }
}

float FlatDistance(const float a[3], const float b[3]) {
  float dx = a[0] - b[0], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dz * dz);
}

float Distance(const float a[3], const float b[3]) {
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Picks at most one cue per update from the enemies within 50 units (near) and 30 units (close). P
// keeps the last level so that a cue comes on entering it, not for as long as it lasts: 0 nobody
// near, 1 somebody near, 2 close but unaware, 3 a group on the alert.
void Crowd(const GameSoundFlow& flow) {
  int near = 0, pack = 0, close = 0, close_alert = 0, level2 = 0, level3 = 0;
  bool big_seen = false;
  bool want_big = !AllActiveUsed(783);
  GameSoundEnemy e;
  for (int32_t i = 0; i < Src()->enemy_count(); ++i) {
    if (!Src()->enemy_at(i, &e) || !e.visible) continue;
    bool pack_kind = e.kind == 0 || e.kind == 4 || e.kind == 5;
    // Set anew for each enemy, because enemy_in_view lowers it to the depth it finds.
    float limit = 1000.0f;
    // A big one lying dead in sight still draws the line; only the living
    // make up the crowd.
    if (want_big && !big_seen && pack_kind && e.drawn && Src()->enemy_in_view(i, &limit)) big_seen = true;
    if (e.dead) continue;
    // The crowd is counted in space: a flyer high above is not near.
    float d = Distance(e.position, flow.walker);
    if (d > 50.0f) continue;
    near += 1;
    pack += pack_kind;
    if (d > 30.0f) continue;
    close += 1;
    if (e.caution > 0) close_alert += 1;
    if (e.caution == 2) level2 += 1;
    if (e.caution >= 3) level3 += 1;
  }
  int32_t cue = -1;
  int32_t& P = g_work.proximity;
  if (big_seen) {
    // This line goes first and leaves the crowd and proximity states untouched, so a change in
    // them is noticed in a later update.
    cue = 783;
  } else {
    if (pack >= 3 && !g_work.crowd) {
      // The flag is dropped when no pack kind is near any more; a pack that shrinks to two and
      // grows back to three stays silent.
      g_work.crowd = 1;
      cue = 786;
    } else if (pack == 0) {
      g_work.crowd = 0;
    }
    if (level3 >= 3) {
      if (P < 3) cue = 836;
      P = 3;
    } else if (level2 >= 4) {
      if (P < 3) cue = 837;
      P = 3;
    } else if (close >= 1 && close_alert == 0) {
      // Coming down from 3 is silent; the cue is for arriving from 0 or 1.
      if (P <= 1) cue = 832;
      P = 2;
    } else if (near == 0) {
      P = 0;
    } else if (P < 1) {
      // Set on the way up alone. If an alert group moves 40 units off, P stays 3, and the alert
      // cues wait until nobody is near or those close by are unaware.
      P = 1;
    }
  }
  if (cue >= 0) BothPlayers(cue, 0);
}

// Only walking and waiting are copied: a hit or a fall while waiting
// leaves the copy as it was, so the wait counts on from its stop.
void WalkerStops(const GameSoundFlow& flow) {
  int32_t cue = -1;
  if (flow.walker_state != g_work.walker_state) {
    if (flow.walker_state == kWalkerWalk) {
      g_work.walker_state = kWalkerWalk;
      // Once this is set, a stop brings 782 after 900 frames instead of 781 after 300.
      if (flow.walker_flag == 0) g_work.walker_stopped = 1;
      else cue = 780;
    } else if (flow.walker_state == kWalkerWait) {
      g_work.walker_state = kWalkerWait;
      g_work.walker_stop_stamp = flow.countdown;
    }
  } else if (flow.walker_state == kWalkerWait && g_work.walker_stop_stamp) {
    // The countdown falls, so stamp minus countdown is the time waited: after a stop at 6000, d
    // reaches 300 at 5700 and 900 at 5100. A stamp of 0 counts as no stop.
    int32_t d = g_work.walker_stop_stamp - flow.countdown;
    if (d > 899 && g_work.proximity == 0) BothPlayers(831, 0);
    if (g_work.walker_stopped) {
      if (d > 899) cue = 782;
    } else if (d > 299) {
      cue = 781;
    }
  }
  if (cue >= 0) BothPlayers(cue, 0);
}

void Reminders(const GameSoundFlow& flow) {
  for (uint8_t p = 0; p < 2; ++p) {
    NavigatorRecord& r = g_work.records[p];
    if (!r.active) continue;
    // 0 means no stamp yet, so the first minute runs from the player's first active update here.
    if (r.ammo_stamp == 0) r.ammo_stamp = flow.countdown;
    // The stamp moves on when NavigatorVoice takes the line; a refused one is tried again on the
    // next update.
    if (r.ammo_stamp - flow.countdown > 3599 && NavigatorVoice(p, 802, 0)) r.ammo_stamp = flow.countdown;
  }
}

// Two separate ladders: countdown_stage follows the time left (91, 31 and 16 seconds),
// elapsed_stage the time played. With a limit of 180 seconds the first ammunition check comes at
// 9060 frames left, where elapsed is 10800 - 9060 = 1740. A stopped countdown halts both.
void TimeLines(const GameSoundFlow& flow) {
  if (!flow.countdown_running) return;
  int32_t left = flow.countdown;
  int32_t elapsed = flow.time_limit * 60 - left;
  if (g_work.countdown_stage == 0 && left <= 5460) {
    g_work.countdown_stage = 1;
    BothPlayers(797, 1);
  } else if (g_work.countdown_stage == 1 && left <= 1860) {
    g_work.countdown_stage = 2;
    BothPlayers(798, 1);
  } else if (g_work.countdown_stage == 2 && left <= 960) {
    PlayVoice(1166);
    g_work.countdown_stage = 3;
  }
  for (uint8_t p = 0; p < 2; ++p) {
    if (!Active(p)) continue;
    GameSoundPlayer pl;
    Src()->player(p, &pl);
    if (g_work.elapsed_stage == 0 && elapsed > 1739) {
      if (pl.magazine + pl.reserve <= pl.magazine_size / 2) NavigatorVoice(p, 804, 1);
    } else if (g_work.elapsed_stage == 1 && elapsed > 3539) {
      if (pl.shots >= 1 && pl.shots <= 3) NavigatorVoice(p, 803, 1);
      else if (pl.logged_kills == 0) NavigatorVoice(p, 809, 1);
    } else if (g_work.elapsed_stage == 2 && elapsed > 5339) {
      if (pl.main_kills <= 1) NavigatorVoice(p, 810, 1);
    }
  }
  // Advanced after the loop so that both players are judged at the same stage; inside it, the
  // first player would move the second past the check.
  if (g_work.elapsed_stage == 0 && elapsed > 1739) g_work.elapsed_stage = 1;
  else if (g_work.elapsed_stage == 1 && elapsed > 3539) g_work.elapsed_stage = 2;
}

void Sightings() {
  int32_t phase = gGameWork.current_phase;
  if (phase == kPhaseOpeningDemo || phase == kPhaseDemoCapture || phase == kPhasePlayDemo) return;
  // The species flags are shared by both players, so a sighting waits until neither has a guard
  // running or a line playing.
  if (g_work.records[0].guard || g_work.records[1].guard) return;
  if (SoundIsVoicePlaying(kVoicePlayer1) || SoundIsVoicePlaying(kVoicePlayer1 + 1)) return;
  float limit = 30.0f;
  bool rare = false;
  int32_t species = -1;
  GameSoundEnemy e;
  for (int32_t i = 0; i < Src()->enemy_count(); ++i) {
    if (!Src()->enemy_at(i, &e) || !e.visible || !e.drawn || e.player_distance > limit) continue;
    if (e.spawn_type > 4) rare = true;
    int32_t s = EnemySpeciesIndex(e.kind, e.sub_kind);
    // enemy_in_view lowers limit to this enemy's depth, so a later one must be nearer to replace
    // it. The index is range-checked before it reaches the sighted array.
    if (s >= 0 && s < kSpeciesCount && !g_work.sighted[s] && Src()->enemy_in_view(i, &limit)) species = s;
  }
  // This line goes first and leaves the species unmarked, so the species cue can still follow in a
  // later update.
  if (rare && !AllActiveUsed(814)) {
    BothPlayers(814, 1);
  } else if (species >= 0) {
    g_work.sighted[species] = 1;
    BothPlayers(kSightingCues[species], 1);
  }
}

// Picks the nearest living enemy with the walker's target number, ignoring height. If that one is
// beyond its range, has look_at set or was already announced, no farther candidate is tried.
void TargetDirection(const GameSoundFlow& flow) {
  int32_t best = -1;
  float best_d = 0.0f;
  GameSoundEnemy e, found;
  for (int32_t i = 0; i < Src()->enemy_count() && i < kEnemySlots; ++i) {
    if (!Src()->enemy_at(i, &e) || e.dead || e.target_no != flow.walker_target) continue;
    float d = FlatDistance(e.position, flow.walker);
    if (best < 0 || d < best_d) {
      best = i;
      best_d = d;
      found = e;
    }
  }
  if (best < 0 || g_work.direction_said[best] || best_d > found.range || found.look_at) return;
  const float v[3] = {found.position[0] - flow.walker[0], 0.0f, found.position[2] - flow.walker[2]};
  // 112.5 is two sectors of 45 degrees plus half a sector, which centres the sectors on multiples
  // of 45. Yaw 0 gives 112, sector 2, cue 771; yaw 350 gives 462, wraps to 102 and is 771 too. The
  // walker's heading plays no part.
  int32_t angle = int32_t(VecYawDeg(v) + 112.5f);
  int32_t cue = 769 + (angle % 360) / 45;
  for (int p = 0; p < 2; ++p) {
    if (!NavigatorVoice(uint8_t(p), cue, 0)) continue;
    // Directions may be said again for the next target.
    g_work.records[p].used[cue & 255] = 0;
    g_work.direction_said[best] = 1;
  }
}

// A warning needs the camera's eye inside a warning area and a living, visible enemy inside the
// area its link names. The first area in table order that fits ends the search, so one update
// gives at most one warning.
void WarningAreas() {
  SoundAreaTables* t = GetSoundAreas();
  SoundListener ear;
  if (!SoundGetListener(&ear)) return;
  for (uint32_t i = 0; i < t->area_count; ++i) {
    const SoundArea& a = t->areas[i];
    if (a.kind != kAreaWarnA && a.kind != kAreaWarnB) continue;
    int32_t cue = a.kind == kAreaWarnA ? 784 : 785;
    if (AllActiveUsed(cue) || !SoundAreaContains(&a, ear.eye[0], ear.eye[1], ear.eye[2])) continue;
    const SoundArea* linked = nullptr;
    for (uint32_t k = 0; k < t->area_count && !linked; ++k) {
      if (t->areas[k].id == a.link) linked = &t->areas[k];
    }
    GameSoundEnemy e;
    bool waits = false;
    for (int32_t k = 0; linked && k < Src()->enemy_count() && !waits; ++k) {
      waits = Src()->enemy_at(k, &e) && !e.dead && e.visible &&
              SoundAreaContains(linked, e.position[0], e.position[1], e.position[2]);
    }
    if (waits) {
      BothPlayers(cue, 0);
      return;
    }
  }
}

void CountGuards() {
  for (NavigatorRecord& r : g_work.records) {
    if (r.guard > 0) r.guard -= 1;
  }
}

// Steps 5 to 20.
void Navigator(const GameSoundFlow& flow) {
  if (flow.stage_kind != 0 || !flow.banner_done || g_work.navigator_state == kNavigatorSilenced) return;
  PlayerPresence();
  if (flow.walker_busy) {
    // Lasts until GameSoundReset. PlayerPresence has to run before this, or the active players
    // would lose their line for a busy walker.
    g_work.navigator_state = kNavigatorSilenced;
    return;
  }
  if (flow.stage_end || flow.end_result) return;
  if (g_work.navigator_state == kNavigatorGreeting) {
    Greeting(flow);
  } else if (g_work.navigator_state == kNavigatorRunning) {
    // Comes before the rules below, so a line they queue starts in the next update at the
    // earliest.
    DrainQueues();
    if (flow.targets_left == 1) {
      for (uint8_t p = 0; p < 2; ++p) {
        if (!Active(p)) continue;
        GameSoundPlayer pl;
        Src()->player(p, &pl);
        int32_t cue = 812;
        // On difficulty 1 the last target brings 805 in place of 812, and just for a player with
        // an ammo_total of 3 or less who has not used it.
        if (flow.difficulty == 1) cue = !NavigatorUsed(p, 805) && pl.ammo_total <= 3 ? 805 : -1;
        if (cue >= 0) NavigatorVoice(p, cue, 1);
      }
    }
    Crowd(flow);
    WalkerStops(flow);
    Reminders(flow);
    TimeLines(flow);
    Sightings();
    TargetDirection(flow);
  }
  WarningAreas();
}
}  // namespace

GameSoundWork* GetGameSoundWork() { return &g_work; }

void GameSoundReset() {
  int32_t sighted[kSpeciesCount];
  memcpy(sighted, g_work.sighted, sizeof sighted);
  memset(&g_work, 0, sizeof g_work);
  // 0 would count as a cue to play, so "none" must be written after the memset; the state fields
  // start correctly at zero.
  g_work.pending_cue = -1;
  GameSoundFlow flow;
  Src()->flow(&flow);
  if (flow.cleared_stages != 0) memcpy(g_work.sighted, sighted, sizeof sighted);
}

// Level 0 fades both voices, 1 brings calm on the first, 2 to 5 tension on the second, and other
// levels change nothing. In the final stage the state alone moves, because PickMusic holds that
// stage's cue.
void BgmByLevel(int32_t kind, int32_t level) {
  GameSoundFlow flow;
  Src()->flow(&flow);
  bool final_stage = flow.stage_id == kFinalStage;
  if (level == 0) {
    if (!final_stage) {
      FadeOut(kVoiceMusic, 120);
      FadeOut(kVoiceMusic2, 120);
    }
    g_work.music_state = kMusicFadingOut;
  } else if (level == 1) {
    if (!final_stage) {
      FadeOut(kVoiceMusic2, 120);
      // A calm cue still fading out is not started over; the one-frame fade below brings it back
      // to full volume.
      if (SoundGetVoiceCue(kVoiceMusic) != kCalmCue) SoundPlayOnVoice(kVoiceMusic, kCalmCue, 1.0f);
      SoundFadeVoice(kVoiceMusic, 1.0f, 1, false);
    }
    g_work.music_state = kMusicCalm;
  } else if (level >= 2 && level <= 5) {
    if (!final_stage) {
      FadeOut(kVoiceMusic, 120);
      // Levels 2, 3 and 4 take cues 3, 2 and 1; level 5 takes 1 for kind 0 and 2 for the rest. A
      // tension cue already playing is kept, whatever level it was chosen for.
      const int32_t tension[4] = {3, 2, 1, kind == 0 ? 1 : 2};
      if (!SoundIsVoicePlaying(kVoiceMusic2)) SoundPlayOnVoice(kVoiceMusic2, tension[level - 2], 1.0f);
      SoundFadeVoice(kVoiceMusic2, 1.0f, 1, false);
    }
    g_work.music_state = kMusicTension;
  }
}

void BgmByGameState(const EnemyWork* enemy, int32_t level) {
  GameSoundEnemy e;
  // Without an enemy, or with one the pool does not answer for, the kind is -1, which makes a
  // difference at level 5 alone.
  BgmByLevel(enemy && GameSoundEnemyOf(enemy, &e) ? e.kind : -1, level);
}

void JingleRequest() {
  // Accepted from idle alone, so a repeated request cannot restart a jingle that is running or
  // done.
  if (g_work.jingle_state == kJingleIdle) g_work.jingle_state = kJingleRequested;
}

bool JingleIsIdle() { return g_work.jingle_state == kJingleIdle || g_work.jingle_state == kJingleDone; }

void PlayStageAmbience() {
  const StageCue rows[] = {{10, 12, 513}, {13, 13, 514}, {14, 14, 518},   {15, 15, 514},   {16, 16, 516},
                           {17, 18, 512}, {19, 19, 519}, {20, 21, 515},   {22, 22, 513},   {100, 100, 519},
                           {101, 101, 520}, {102, 102, 514}, {500, 501, -1}};
  GameSoundFlow flow;
  Src()->flow(&flow);
  // Stages outside the rows fall back to 513, while 500 and 501 map to -1 and start nothing.
  int32_t cue = CueOfStage(rows, sizeof rows / sizeof rows[0], flow.stage_id, 513);
  if (cue >= 0) SoundPlayOnVoice(kVoiceAmbience, cue, 1.0f);
}

void PlayStageStartJingle() {
  const StageCue rows[] = {{10, 12, 257}, {13, 15, 258}, {16, 16, 260}, {18, 18, 260},
                           {17, 17, 259}, {19, 21, 261}, {22, 22, 262}};
  GameSoundFlow flow;
  Src()->flow(&flow);
  int32_t cue = CueOfStage(rows, sizeof rows / sizeof rows[0], flow.stage_id, -1);
  // Returning before the fade leaves the ambience at its volume in a stage without a jingle.
  if (cue < 0) return;
  SoundPlayOnVoice(kVoiceMusic, cue, 1.0f);
  SoundFadeVoice(kVoiceAmbience, 0.0f, 60, false);
}

// The jingle is shorter than most briefings: the ambience comes back
// whether or not it still plays.
void EndStageStartJingle() {
  if (SoundIsVoicePlaying(kVoiceMusic)) SoundFadeVoice(kVoiceMusic, 0.0f, 60, true);
  SoundFadeVoice(kVoiceAmbience, 1.0f, 60, false);
}

void GameSoundUpdate() {
  GameSoundFlow flow;
  Src()->flow(&flow);
  PlayLineSource(kAreaLine5, 2097, 160.0f, 1.0f);
  PlayLineSource(kAreaLine6, 2099, 30.0f, 1.0f);
  if (g_work.pending_cue >= 0) {
    if (flow.banner_done || VoiceClass(g_work.pending_cue) > 49) SoundPlayOnVoice(kVoiceAnnouncer, g_work.pending_cue, 1.0f);
    // Cleared whether it played or not: a cue of class 49 or less that comes before the banner is
    // done is dropped, not kept for later.
    g_work.pending_cue = -1;
  }
  if (flow.end_result != 0) {
    JingleMachine(flow);
  } else if (flow.banner_done) {
    PickMusic(flow);
  }
  Navigator(flow);
  // Outside Navigator, so the guards keep running down when it returns early.
  CountGuards();
}

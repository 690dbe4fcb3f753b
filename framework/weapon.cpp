/*
 * Runs each player's two weapon slots from weapon row to shot. Rows are copied into slots at
 * set-up, magazines are filled from the reserve, and trigger input then ends in a shot, a pump or
 * a reload. The state lives in the walker's PlayerWeapons blocks, so most entry points do nothing
 * without a walker or for a player other than 0 and 1. Shots and reloads leave flags that last
 * until the next WeaponsFrameUpdate, which also counts the timers and hands back the trigger after
 * a reload; readers of the flags must run before it.
 */
#include "framework/weapon.h"

#include <cstdio>
#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "framework/bitset.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_services.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "framework/weapon_model.h"
#include "effect/hud.h"
#include "screen/demo_capture.h"
#include "sound/sound_voices.h"

namespace {

enum { kDebugEndlessRounds = 9 };

bool EndlessRounds() { return BitSetTest(DebugSwitches, kDebugEndlessRounds) != 0; }

// Without a current stage this yields 0, so Setup takes the ordinary gun row and not the bonus
// row.
int32_t StageKind() {
  const StageParams* p = CurrentStageParams();
  return p != nullptr ? p->stage_kind : 0;
}

bool PlayerPlays(int player) {
  const PlayerRecord* r = GetPlayerRecord(player);
  return r != nullptr && (r->flags & kPlayerPlaying) != 0;
}

// The slot gets its own copy, so later changes to the row don't reach it. The magazine stays 0 and
// FillMagazine has to follow. A null row leaves a zeroed slot whose magazine size is 0:
// FillMagazine adds nothing and Fire only prompts.
void SlotFromRow(WeaponSlot* s, const WeaponParam* row) {
  memset(s, 0, sizeof *s);
  if (row == nullptr) return;
  s->weapon = static_cast<uint8_t>(row->weapon_no);
  s->attack_power = static_cast<int32_t>(row->attack_power);
  s->range = row->range;
  s->spread = row->spread;
  s->magazine_size = static_cast<int32_t>(row->magazine_size);
  s->rounds_per_pump = static_cast<int32_t>(row->rounds_per_pump);
  s->rounds_ready = s->rounds_per_pump;
  s->reserve_size = row->reserve;
  s->reserve = row->reserve;
  s->cool_down_frames = static_cast<int32_t>(row->cool_down_frames);
  s->ready_frames = static_cast<int32_t>(row->ready_frames);
  s->ready_counter = s->ready_frames;
  s->alert_rate = static_cast<int32_t>(row->alert_rate);
  s->two_player_rate = static_cast<int32_t>(row->two_player_rate);
}

// One line per trigger, pump and reload: what the whole-program tests follow.
void WeaponLog(int player, const char* what) { printf("Weapon: player %d %s\n", player + 1, what); }

void Fire(PlayerWeapons* w, int player) {
  WeaponSlot* s = GetCurrentWeaponSlot(w);
  // Both counts are tested because a reload sets rounds_ready to the full rounds_per_pump even
  // when the reserve ran short: with 6 per pump and 2 rounds left, 6 are ready but only 2 are
  // loaded.
  if (s->rounds_ready == 0 || s->magazine == 0) {
    HudShowReloadPrompt(player);
    WeaponLog(player, "reload prompt");
    return;
  }
  w->flags |= kWeaponFired;
  s->ready_counter = 0;
  s->magazine -= 1;
  s->rounds_ready -= 1;
  s->cool_down_counter = s->cool_down_frames;
  AddPlayerShots(player, 1);
  PlayShotSound(player);
  WeaponLog(player, "fires");
}

void Setup(PlayerWeapons* w, const StageWalkParams* walk, int player) {
  const PlayerRecord* r = GetPlayerRecord(player);
  w->lives = r->lives;
  w->vitality = walk != nullptr ? walk->vitality : 0;
  w->dead = 0;
  w->damage_guard = 0;
  w->out_of_rounds = 0;
  w->gun_number = r->status;
  w->current_slot = kSlotGun;
  w->previous_slot = kSlotGun;
  w->trigger_enabled = 1;
  if (StageKind() == 0) {
    SlotFromRow(&w->slots[kSlotGun], GetWeaponParamForPlayer(w->gun_number, player));
  } else {
    SlotFromRow(&w->slots[kSlotGun], BonusWeaponParamForStage());
    WeaponSlot* s = &w->slots[kSlotGun];
    // A negative reserve marks the slot unlimited. A row with reserve -1 and magazine size 6 gets
    // a reserve of 99, and with the endless switch off the fill below loads 6 without lowering it.
    if (s->reserve_size < 0) {
      s->reserve_size = kUnlimitedReserve;
      s->unlimited = 1;
    }
    s->reserve = s->reserve_size;
  }
  SlotFromRow(&w->slots[kSlotLauncher], GetWeaponParamForPlayer(kWeaponLauncher, player));
  FillMagazine(&w->slots[kSlotGun]);
  FillMagazine(&w->slots[kSlotLauncher]);
}

void Restore(int player, bool guard) {
  PlayerWalker* walker = GetPlayerWalker();
  if (walker == nullptr || player < 0 || player > 1) return;
  SetupPlayerWeapons(walker, CurrentStageWalkParams(), player);
  walker->hold = 0;
  HudClearOutOfRounds(player);
  // This must come after SetupPlayerWeapons, which resets damage_guard to 0.
  if (guard) walker->weapons[player].damage_guard = kContinueGuardFrames;
  walker->task.group_byte1 = 0;
}

}  // namespace

PlayerWeapons* GetPlayerWeapons(int player) {
  PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr || player < 0 || player > 1) return nullptr;
  return &w->weapons[player];
}

WeaponSlot* GetCurrentWeaponSlot(PlayerWeapons* w) { return &w->slots[w->current_slot & 1]; }
WeaponSlot* PreviousWeaponSlot(PlayerWeapons* w) { return &w->slots[w->previous_slot & 1]; }

// The result is written into the row's reserve field, so a call for the other player overwrites
// it; copy the row before asking again. The sum starts from base_reserve, so repeated calls don't
// pile up item bonuses. A base of 40 with an item value of 30 gives 70, cut to 60.
WeaponParam* GetWeaponParamForPlayer(uint32_t weapon, int player) {
  WeaponParam* row = GetWeaponParam(weapon);
  if (row == nullptr) return nullptr;
  // A recorded or replayed game takes the reserve its capture file gives.
  int64_t reserve = gGameWork.current_phase == kPhaseDemoCapture ? DemoGetWeaponNum(player) : row->base_reserve;
  const PlayerRecord* r = GetPlayerRecord(player);
  if (gGameWork.current_phase != kPhaseDemoCapture && r != nullptr && weapon < 4) {
    const PlayerItemRecord& item = r->items[weapon];
    if (item.owned != 0 && (item.kind == 0 || item.kind == 2)) reserve += item.value[1];
  }
  if (reserve > kReserveCap) reserve = kReserveCap;
  row->reserve = static_cast<int32_t>(reserve);
  return row;
}

void FillMagazine(WeaponSlot* s) {
  // A full magazine returns early. With 6 rounds missing and 4 in reserve, the last branch loads 4
  // and leaves the reserve at 0, so it never goes negative.
  int32_t n = s->magazine_size - s->magazine;
  if (n < 1) return;
  if (s->unlimited != 0 && !EndlessRounds()) {
    s->magazine += n;
  } else if (n < s->reserve) {
    s->magazine += n;
    s->reserve -= n;
  } else {
    s->magazine += s->reserve;
    s->reserve = 0;
  }
}

void SetupPlayerWeapons(PlayerWalker* walker, const StageWalkParams* walk, int player) {
  if (walker == nullptr || player < 0 || player > 1) return;
  Setup(&walker->weapons[player], walk, player);
  walker->damage_flag[player] = 0;
}

void RestorePlayer(int player) { Restore(player, true); }
void RestorePlayerWeapons(int player) { Restore(player, false); }

void WeaponTrigger(PlayerWalker* walker, int player) {
  if (walker == nullptr || player < 0 || player > 1) return;
  PlayerWeapons* w = &walker->weapons[player];
  // A hit or a running reload blocks the pump as well as the trigger.
  if (w->hit != 0 || w->trigger_enabled == 0) return;
  const GunInput* gun = GetGunInput(player);
  bool off_screen = (gun->held & kGunOffScreen) != 0;
  // With type 1 the pump button reloads and a trigger pull off the screen does nothing; otherwise
  // that pull is the reload. The pump is handled first, so pump and trigger pressed in the same
  // frame can still give a shot.
  if (GetGameSettings()[kSettingReloadType] == 1) {
    if (gun->pressed & kGunPump) ReloadWeapon(w, player);
    if ((gun->pressed & kGunTrigger) && !off_screen) Fire(w, player);
  } else if (gun->pressed & kGunTrigger) {
    if (off_screen) {
      ReloadWeapon(w, player);
    } else {
      Fire(w, player);
    }
  }
}

void FireWeapon(PlayerWeapons* w, int player) {
  if (w != nullptr) Fire(w, player);
}

void ReloadWeapon(PlayerWeapons* w, int player) {
  if (w == nullptr) return;
  WeaponSlot* s = GetCurrentWeaponSlot(w);
  // A magazine with rounds left is never topped up: it is pumped once rounds_ready reaches 0, and
  // otherwise the call does nothing. A pump starts no motion and leaves the trigger enabled.
  if (s->magazine != 0) {
    if (s->rounds_ready != 0) return;
    w->flags |= kWeaponPumped;
    s->ready_counter = s->ready_frames;
    s->rounds_ready = s->rounds_per_pump;
    PlayReloadSound(player);
    WeaponLog(player, "pumps");
    return;
  }
  if (s->unlimited == 0 && !EndlessRounds()) {
    if (s->reserve != 0) {
      w->flags |= kWeaponReloaded;
      s->rounds_ready = s->rounds_per_pump;
      s->ready_counter = s->ready_frames;
      FillMagazine(s);
    }
  } else {
    w->flags |= kWeaponReloaded;
    s->ready_counter = s->ready_frames;
    s->rounds_ready = s->rounds_per_pump;
    s->magazine = s->magazine_size;
    s->reserve = s->reserve_size - s->magazine_size;
  }
  // Zero here means the gun had nothing left to load, so the call ends before the trigger is
  // locked and no motion or sound starts.
  if (GunAmmoTotal(w) == 0) {
    int32_t kind = StageKind();
    if (kind == 2 || kind == 3) {
      HudClearOutOfRounds(player);
      HudShowOutOfRounds(player);
    }
    return;
  }
  w->reload_motion = 1;
  w->trigger_enabled = 0;
  // The launcher starts no motion here, so its trigger lock ends at the first WeaponsFrameUpdate
  // that finds no reload motion running.
  if (s->weapon != kWeaponLauncher) StartReloadMotion(s->weapon, static_cast<uint8_t>(player));
  PlayReloadSound(player);
  PlayWeaponExtraSound(player, s->weapon);
  WeaponLog(player, "reloads");
}

// The slot comes up ready to fire without a pump. An empty magazine is filled on the spot from the
// reserve, with no reload flag, motion or trigger lock.
void SelectWeapon(PlayerWalker* walker, int player, uint8_t slot) {
  if (walker == nullptr || player < 0 || player > 1) return;
  PlayerWeapons* w = &walker->weapons[player];
  w->previous_slot = w->current_slot;
  w->current_slot = slot & 1;
  WeaponSlot* s = GetCurrentWeaponSlot(w);
  s->rounds_ready = s->rounds_per_pump;
  if (s->magazine == 0) {
    s->ready_counter = s->ready_frames;
    FillMagazine(s);
  }
}

void WeaponsFrameUpdate() {
  PlayerWalker* walker = GetPlayerWalker();
  if (walker == nullptr) return;
  for (int p = 0; p < 2; ++p) {
    PlayerWeapons* w = &walker->weapons[p];
    w->flags &= ~(kWeaponFired | kWeaponReloaded | kWeaponPumped);
    WeaponSlot* s = GetCurrentWeaponSlot(w);
    // Only the slot in hand is counted down; the other slot's timers stand still until it is
    // selected.
    if (s->cool_down_counter != 0) s->cool_down_counter -= 1;
    if (s->ready_counter != 0) s->ready_counter -= 1;
    if (w->reload_motion != 0 && IsReloadMotionRunning(static_cast<uint8_t>(p)) == 0) {
      w->reload_motion = 0;
      w->trigger_enabled = 1;
    }
    WeaponModelFrameStep(static_cast<uint8_t>(p));
  }
  // The walker's byte is set only when no playing player has gun rounds left, so one player with
  // rounds keeps it at 0. Launcher rounds don't count, and the endless switch holds it at 0.
  bool any_rounds = false;
  for (int p = 0; p < 2; ++p) {
    if (!PlayerPlays(p)) continue;
    PlayerWeapons* w = &walker->weapons[p];
    w->out_of_rounds = GunAmmoTotal(w) == 0 ? 1 : 0;
    if (w->out_of_rounds == 0) any_rounds = true;
  }
  walker->out_of_rounds = !EndlessRounds() && !any_rounds ? 1 : 0;
}

int32_t GunAmmoTotal(const PlayerWeapons* w) {
  return w->slots[kSlotGun].magazine + w->slots[kSlotGun].reserve;
}

int32_t WeaponAmmoTotal(const PlayerWeapons* w) {
  const WeaponSlot& s = w->slots[w->current_slot & 1];
  return s.magazine + s.reserve;
}

// If both players fired in the same frame, player 0 is returned.
int FindFiringPlayer() {
  for (int p = 0; p < 2; ++p) {
    const PlayerWeapons* w = GetPlayerWeapons(p);
    if (w != nullptr && (w->flags & kWeaponFired) != 0) return p;
  }
  return -1;
}

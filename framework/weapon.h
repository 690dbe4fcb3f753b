// The players' weapons: each player's gun and rocket launcher, their
// magazines, reserves and timers, the trigger under both reload types, pumps
// and reloads, switching, the set-up from the weapon rows and the per-frame
// upkeep. Firing only marks the block; the shot is resolved next frame.
#pragma once
#include <cstdint>

struct WeaponParam;
struct PlayerWalker;
struct StageWalkParams;

enum WeaponNumber : uint8_t {
  kWeaponShotGun = 0,
  kWeaponRifle = 1,
  kWeaponBow = 2,
  kWeaponLauncher = 3,
  kWeaponKinds = 4,
};

enum WeaponSlotIndex : uint8_t { kSlotGun = 0, kSlotLauncher = 1 };

// PlayerWeapons::flags, alive for one frame.
enum WeaponFlag : uint32_t {
  kWeaponFired = 1,
  kWeaponReloaded = 2,  // the magazine was refilled
  kWeaponPumped = 4,
};

// The reserve of a bonus weapon row whose own reserve is negative.
constexpr int32_t kUnlimitedReserve = 99;
// No item lifts a reserve above this.
constexpr int32_t kReserveCap = 60;

struct WeaponSlot {
  uint8_t weapon;
  int32_t attack_power;
  float range;
  float spread;  // pixels: shot-gun pellet scatter
  int32_t magazine;
  int32_t magazine_size;
  int32_t rounds_ready;  // shots left before the next pump
  int32_t rounds_per_pump;
  int32_t reserve_size;
  int32_t reserve;
  int32_t cool_down_frames;
  int32_t ready_frames;
  int32_t cool_down_counter;
  int32_t ready_counter;
  int32_t alert_rate;       // percent
  int32_t two_player_rate;  // percent of attack power with two players
  uint8_t unlimited;
};

struct PlayerWeapons {
  int32_t lives;
  int32_t vitality;
  WeaponSlot slots[2];
  uint32_t flags;  // WeaponFlag
  uint8_t hit;     // an enemy attack reached the player
  uint8_t gun_number;
  uint8_t current_slot;
  uint8_t previous_slot;
  uint8_t trigger_enabled;
  uint8_t reload_motion;  // the weapon model's reload motion holds the trigger
  uint8_t change_state;   // step of the weapon change sequence, 0 idle
  uint8_t dead;
  uint8_t out_of_rounds;  // the gun has neither magazine nor reserve rounds
  int32_t damage_guard;   // frames the player cannot be hit
};

// The block of the stored walker; null without a walker or for a bad player.
PlayerWeapons* GetPlayerWeapons(int player);
WeaponSlot* GetCurrentWeaponSlot(PlayerWeapons* weapons);
WeaponSlot* PreviousWeaponSlot(PlayerWeapons* weapons);

// The weapon_param row of a weapon number with its reserve prepared for the
// player: the base reserve, the recorded one in the demo capture phase, plus
// a held item of type 0 or 2; never above 60. Null for a number without a row.
WeaponParam* GetWeaponParamForPlayer(uint32_t weapon, int player);

// Loads as many rounds as the magazine lacks (from the reserve unless the
// slot is unlimited).
void FillMagazine(WeaponSlot* slot);
void SetupPlayerWeapons(PlayerWalker* walker, const StageWalkParams* walk, int player);
// After a continue: weapons again, the hold released, a 600-frame guard.
void RestorePlayer(int player);
// A player joining during play: the same without the guard.
void RestorePlayerWeapons(int player);

// The frame's trigger and pump under the RELOAD TYPE setting.
void WeaponTrigger(PlayerWalker* walker, int player);
// One shot without input checks: the reload prompt instead when no round is
// ready.
void FireWeapon(PlayerWeapons* weapons, int player);
// A pump, a reload from the reserve, or nothing (see the upkeep for the
// motion that holds the trigger back).
void ReloadWeapon(PlayerWeapons* weapons, int player);
void SelectWeapon(PlayerWalker* walker, int player, uint8_t slot);
// Flags cleared, timers counted, the reload motion's end, the change
// sequence and the out-of-rounds bytes.
void WeaponsFrameUpdate();

int32_t GunAmmoTotal(const PlayerWeapons* weapons);
int32_t WeaponAmmoTotal(const PlayerWeapons* weapons);
// The first player whose fired flag is set, else -1.
int FindFiringPlayer();

// Eggs: props of task group 7 (kind 0) from the stage-object records; they
// rest on the ground, move to a carrier's "_Egg_con" node over ten frames,
// ride there, and fall back onto mask-8 ground over ten frames.
#pragma once
#include <cstdint>

#include "enemy/enemy_work.h"

enum EggState : uint8_t { kEggResting = 0, kEggCarried = 1 };
enum EggCarry : int32_t { kEggPickUp = 0, kEggHeld = 1, kEggDropped = 2 };
constexpr int32_t kEggMoveFrames = 10;
constexpr uint32_t kPropPoolSize = 16;

struct StageObject;

struct EggWork {
  TaskObject task;  // group_byte2: EggState; link: the carrier
  int32_t type;     // the record's type: only type 0 is an egg
  int32_t egg_no;
  float scale;
  int32_t carrier_id;
  zvVec velocity;
  int32_t counter;
  int32_t carry;  // EggCarry
};

void EggSpawnAll();
void EggInitFromRecord(EggWork* egg, const StageObject* record);
void EggCreate(TaskObject* object);
void EggUpdate(TaskObject* object);
void EggDraw(TaskObject* object);
EggWork* EggFindByNo(int32_t number);
int EggCatch(EnemyWork* enemy, int32_t number);
bool EggIsAttached(const EnemyWork* enemy);
bool EggIsCaught(int32_t number);
bool EggCheckAnyCaught();
void EggGetPos(zvVec* out, int32_t number);
// Ties keep the earlier slot; -1 for none.
int32_t EggFindNearest(const zvVec& point);

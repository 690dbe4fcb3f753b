// Questions other code and the scripts ask of the enemy pool: by ID and
// group, nearest, main targets, touch lock-on, camera look-at, points on
// the model and view-cone tests.
#pragma once
#include <cstdint>

#include "enemy/enemy_work.h"

struct CameraRecord;

bool EnemyIsLive(const EnemyWork* enemy);
EnemyWork* EnemyFindById(int32_t id);
EnemyWork* EnemyFindLiveById(int32_t id);
EnemyWork* EnemyFindGroupMember(int32_t group, int32_t member);
int32_t EnemyCountGroupMembers(int32_t group);
int32_t EnemyCountAppearedGroupMembers(int32_t group);
// Ties keep the earlier slot.
EnemyWork* EnemyFindNearest(const zvVec& point);
float EnemyPlayerDistance(const EnemyWork* enemy);
// id -1: the game camera's position. 1, or 0 with out unchanged.
int EnemyGetPosById(zvVec* out, int32_t id);

int32_t EnemyMaxTargetNoOfType(int32_t type);
// Among equal target numbers the later slot.
EnemyWork* EnemyGetMainTarget();
// -1 off normal stages, else the main targets still to kill.
int32_t StageTargetsLeft();
EnemyWork* EnemyFindDyingMainTarget();
void EnemyFindNearestTargets(const TaskObject* walker, EnemyWork** nearest_clear, EnemyWork** nearest);
EnemyWork* EnemyFindTargetInRange(const TaskObject* walker, float range);
bool EnemyCheckCautionWarning();

EnemyWork* EnemyTouchLock(const TaskObject* walker, float x, float y);
void EnemyClearTouchLock();
void EnemySetMarkerFlag(EnemyWork* enemy, uint8_t value);
uint8_t EnemyGetMarkerFlag(const EnemyWork* enemy);

EnemyWork* EnemyGetLookAt();
bool EnemyAnyLookAt();
void EnemyClearOtherLookAt(int32_t id);
EnemyWork* EnemyFindNearestLookAt(const CameraRecord* camera);
int EnemyGetLockPos(const TaskObject* object, zvVec* out);

// World position of a named node from the object's orientation, position
// and scale in its current pose: the node index, or -1 with out unchanged.
int32_t GetBoneWorldPos(const TaskObject* object, zvVec* out, const char* name);
int GetPartWorldPosByAttr(const TaskObject* object, zvVec* out, uint32_t mask);
bool CheckGroundAttrUnder(const TaskObject* object, uint32_t mask);

// Signed degrees from the object's facing to the point, positive to its right.
float EnemyTargetAngle(const TaskObject* object, const zvVec& point);
// A negative range has no limit.
bool CheckPosInViewCone(const TaskObject* object, const zvVec& point, float angle, float range);
bool CheckPosInViewCone3D(const TaskObject* object, const zvVec& point, float angle, float range);

// What the players ask: a shot or rocket may hit the enemy (active and drawn
// in the last frame), and a Velociraptor holds the player (its attack
// action in phases 2 to 4).
bool EnemyIsHittable(const EnemyWork* enemy);
bool VelociIsAttacking(const EnemyWork* enemy);

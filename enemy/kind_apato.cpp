/*
 * Supplies the Apatosaurus row for the shared enemy code: its motion names, timed events, damage
 * and death choices, and an enter and an exec function per action. The enter function starts a
 * motion through a request, and the exec function then reads e->phase to see how far a multi-part
 * action has got. Stamps raise first, then test the hit on one frame of the stamping motion, while
 * eating and neck raising stay in phase 1 until their end handlers are called. Update runs the
 * shared update first and then adds this kind's own dust and camera shake when a body-fall event
 * has fired. The end handlers reach the descriptor during static initialisation.
 */
#include "enemy/kind_apato.h"

#include <cstdio>

#include "effect/particles.h"
#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kind_desc.h"
#include "enemy/kind_helpers.h"
#include "framework/player_walker.h"
#include "framework/walker_query.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "sound/sound_voices.h"

namespace {

// The values index both kMotionNames and kEvents, so a motion can only be added or moved in all
// three places together. The numbers skipped here (14 to 17, 28 to 30 and 40) are the "dummy"
// names and have empty event lists.
enum ApatoMotion : int32_t {
  kIdleA = 0,
  kIdleB = 1,
  kIdleC = 2,
  kDmgIdle1 = 3,
  kDmgIdle2 = 4,
  kDmgIdle3 = 5,
  kWalk = 6,
  kWalkStop = 7,
  kWalkFront = 8,
  kWalkFrontStop = 9,
  kWalkBack = 10,
  kWalkBackStop = 11,
  kWalkBody = 12,
  kWalkBodyStop = 13,
  kTurnAroundR = 18,
  kTurnAroundL = 19,
  kNoticeR = 20,
  kNoticeL = 21,
  kTurnRStart = 22,
  kTurnRDuring = 23,
  kTurnREnd = 24,
  kTurnLStart = 25,
  kTurnLDuring = 26,
  kTurnLEnd = 27,
  kDmgFootFront = 31,
  kDmgFootBack = 32,
  kDmgBodyBack = 33,
  kDmgBodyFront = 34,
  kDmgNeck = 35,
  kDmgHead = 36,
  kDieHeart = 37,
  kDieBrain = 38,
  kAccumDie = 39,
  kFootRUp = 41,
  kFootRDown = 42,
  kFootLUp = 43,
  kFootLDown = 44,
  kFeetUp = 45,
  kFeetDown = 46,
  kRage = 47,
  kEatStart = 48,
  kEatDuring = 49,
  kEatEnd = 50,
  kNeckUpStart = 51,
  kNeckUpDuring = 52,
  kNeckUpEnd = 53,
  kApatoMotions = 54,
};
// These continue the shared action numbers and index kActions, so kActEat must stay at row 13 and
// kActNeckUp at row 14. The numbers also become bits in the mask built by A().
enum ApatoAction : int { kActEat = 13, kActNeckUp = 14, kApatoActions = 15 };

// Events refer to these by index: 0 to 3 for footfalls, 4 to 6 for the three death falls.
// Reordering the list would move dust and strikes to other nodes without any error.
const char* const kBones[] = {"Lankle_eff1", "Rankle_eff", "Lankle_eff", "Rankle_eff1",
                              "apa",         "Larm_root",  "Rarm_root"};
// The nodes the stamp tests.
const char* const kLeftFoot = "Lankle_bone1";
const char* const kRightFoot = "Rankle_bone";

// Ordered by ApatoMotion. "motion_end" sits at index 54, which equals kApatoMotions, so it is one
// past the last real motion. LoopExec passes this table on without a length.
const char* const kMotionNames[] = {
    "APA_IDLE_A",
    "APA_IDLE_B",
    "APA_IDLE_C",
    "APA_DMG_IDLE_1",
    "APA_DMG_IDLE_2",
    "APA_DMG_IDLE_3",
    "APA_WALK",
    "APA_WALK_STOP",
    "APA_DMG_WALK_L3_FRONT",
    "APA_DMG_WALK_L3_FRONT_STOP",
    "APA_DMG_WALK_L3_BACK",
    "APA_DMG_WALK_L3_BACK_STOP",
    "APA_DMG_WALK_L3_BODY",
    "APA_DMG_WALK_L3_BODY_STOP",
    "dummy",
    "dummy",
    "dummy",
    "dummy",
    "APA_TURN_AROUND_R",
    "APA_TURN_AROUND_L",
    "APA_NOTICE_R",
    "APA_NOTICE_L",
    "APA_TURN_R_START",
    "APA_TURN_R_DURING",
    "APA_TURN_R_END",
    "APA_TURN_L_START",
    "APA_TURN_L_DURING",
    "APA_TURN_L_END",
    "dummy",
    "dummy",
    "dummy",
    "APA_DMG_FOOT_FRONT",
    "APA_DMG_FOOT_BACK",
    "APA_DMG_S_BODY_BACK",
    "APA_DMG_S_BODY_FRONT",
    "APA_DMG_S_NECK",
    "APA_DMG_S_HEAD",
    "APA_DIE_HEART",
    "APA_DIE_BRAIN",
    "APA_ACCUM_DIE",
    "dummy",
    "APA_ATK_FOOT_R_UP",
    "APA_ATK_FOOT_R_DOWN",
    "APA_ATK_FOOT_L_UP",
    "APA_ATK_FOOT_L_DOWN",
    "APA_ATK_FEET_UP",
    "APA_ATK_FEET_DOWN",
    "APA_ATK_RAGE",
    "APA_EAT_START",
    "APA_EAT_DURING",
    "APA_EAT_END",
    "APA_NECKUP_START",
    "APA_NECKUP_DURING",
    "APA_NECKUP_END",
    "motion_end",
};
// In an event the first number is the motion frame and the fourth is an index into kBones, with -1
// for no bone. So {158, 2083, 1.0f, 0, kEventFootFall} is a footfall on frame 158 at
// "Lankle_eff1".
const MotionEvent kEvIdleB[] = {{130, 4611, 1.0f, -1, kEventSound},   {158, 2083, 1.0f, 0, kEventFootFall},
                                {290, 4611, 1.0f, -1, kEventSound},   {424, 2083, 1.0f, 1, kEventFootFall},
                                {470, 2083, 1.0f, 2, kEventFootFall}, {672, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvIdleC[] = {{300, 4612, 1.0f, -1, kEventSound}};
const MotionEvent kEvWalk[] = {{100, 2083, 1.0f, 0, kEventFootFall},
                               {190, 2083, 1.0f, 1, kEventFootFall},
                               {290, 2083, 1.0f, 2, kEventFootFall},
                               {378, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvWalkStop[] = {{48, 2083, 1.0f, 0, kEventFootFall},
                                   {56, 2083, 1.0f, 1, kEventFootFall},
                                   {110, 2083, 1.0f, 2, kEventFootFall},
                                   {140, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3Front[] = {{144, 2083, 1.0f, 0, kEventFootFall},
                                         {216, 2083, 1.0f, 1, kEventFootFall},
                                         {360, 2083, 1.0f, 2, kEventFootFall},
                                         {418, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3FrontStop[] = {{96, 2083, 1.0f, 0, kEventFootFall},
                                             {99, 2083, 1.0f, 1, kEventFootFall},
                                             {145, 2083, 1.0f, 2, kEventFootFall},
                                             {197, 2083, 1.0f, 3, kEventFootFall}};
// This limp has three footfalls where the other walks have four, so its count in kEvents is 3.
const MotionEvent kEvDmgWalkL3Back[] = {
    {60, 2083, 1.0f, 0, kEventFootFall}, {120, 2083, 1.0f, 1, kEventFootFall}, {260, 2083, 1.0f, 2, kEventFootFall}};
const MotionEvent kEvDmgWalkL3BackStop[] = {{55, 2083, 1.0f, 0, kEventFootFall},
                                            {107, 2083, 1.0f, 1, kEventFootFall},
                                            {148, 2083, 1.0f, 2, kEventFootFall},
                                            {195, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3Body[] = {{72, 2083, 1.0f, 0, kEventFootFall},
                                        {162, 2083, 1.0f, 1, kEventFootFall},
                                        {290, 2083, 1.0f, 2, kEventFootFall},
                                        {378, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3BodyStop[] = {{53, 2083, 1.0f, 0, kEventFootFall},
                                            {96, 2083, 1.0f, 1, kEventFootFall},
                                            {140, 2083, 1.0f, 2, kEventFootFall},
                                            {198, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnAroundR[] = {{110, 2083, 1.0f, 0, kEventFootFall},
                                      {162, 2083, 1.0f, 1, kEventFootFall},
                                      {322, 2083, 1.0f, 2, kEventFootFall},
                                      {388, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnAroundL[] = {{118, 2083, 1.0f, 0, kEventFootFall},
                                      {174, 2083, 1.0f, 1, kEventFootFall},
                                      {324, 2083, 1.0f, 2, kEventFootFall},
                                      {388, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnRStart[] = {{50, 2083, 1.0f, 0, kEventFootFall}, {100, 2083, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvTurnRDuring[] = {{75, 2083, 1.0f, 0, kEventFootFall},
                                      {140, 2083, 1.0f, 1, kEventFootFall},
                                      {200, 2083, 1.0f, 2, kEventFootFall},
                                      {278, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnREnd[] = {{40, 2083, 1.0f, 0, kEventFootFall}, {80, 2083, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvTurnLStart[] = {{50, 2083, 1.0f, 0, kEventFootFall}, {100, 2083, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvTurnLDuring[] = {{75, 2083, 1.0f, 0, kEventFootFall},
                                      {140, 2083, 1.0f, 1, kEventFootFall},
                                      {200, 2083, 1.0f, 2, kEventFootFall},
                                      {278, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnLEnd[] = {{40, 2083, 1.0f, 0, kEventFootFall}, {80, 2083, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvDmgFootFront[] = {{62, 2083, 1.0f, 0, kEventFootFall}, {65, 2083, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvDmgFootBack[] = {{14, 2083, 1.0f, 0, kEventFootFall}};
// The last entry is the one BodyFall looks for: on frame 114 the body lands at bone 5,
// "Larm_root". The brain death lands at bone 6 and the accumulated-damage death at bone 4 on frame
// 96.
const MotionEvent kEvDieHeart[] = {{5, 4616, 1.0f, -1, kEventSound}, {114, 2095, 1.0f, 5, kEventBodyFall}};
const MotionEvent kEvDieBrain[] = {{5, 4616, 1.0f, -1, kEventSound}, {114, 2095, 1.0f, 6, kEventBodyFall}};
const MotionEvent kEvAccumDie[] = {{1, 4616, 1.0f, -1, kEventSound}, {96, 2095, 1.0f, 4, kEventBodyFall}};
const MotionEvent kEvAtkFootRUp[] = {{150, 4609, 1.0f, -1, kEventSound}};
// The strike event and the test that hurts the player are separate: StampTest uses test_frame from
// kStamps. Moving the strike frame here does not move that test.
const MotionEvent kEvAtkFootRDown[] = {{34, 4617, 1.0f, 1, kEventTailStrike}, {210, 2083, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvAtkFootLUp[] = {{150, 4609, 1.0f, -1, kEventSound}};
const MotionEvent kEvAtkFootLDown[] = {{34, 4617, 1.0f, 0, kEventTailStrike}, {210, 2083, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvAtkFeetUp[] = {{160, 4609, 1.0f, -1, kEventSound}};
const MotionEvent kEvAtkFeetDown[] = {{28, 4617, 1.0f, 1, kEventTailStrike},
                                      {32, 4617, 1.0f, 0, kEventTailStrike},
                                      {200, 2083, 1.0f, 0, kEventFootFall},
                                      {268, 2083, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvAtkRage[] = {{90, 4609, 1.0f, -1, kEventSound},      {159, 2083, 1.0f, 0, kEventFootFall},
                                  {160, 4618, 1.0f, 1, kEventTailStrike}, {245, 2083, 1.0f, 1, kEventFootFall},
                                  {246, 4618, 1.0f, 0, kEventTailStrike}, {320, 4609, 1.0f, -1, kEventSound},
                                  {381, 4618, 1.0f, 1, kEventTailStrike}, {390, 4618, 1.0f, 0, kEventTailStrike},
                                  {473, 4618, 1.0f, 2, kEventTailStrike}, {520, 4609, 1.0f, -1, kEventSound},
                                  {610, 4618, 1.0f, 0, kEventTailStrike}, {616, 4618, 1.0f, 1, kEventTailStrike},
                                  {716, 2083, 1.0f, 2, kEventFootFall},   {766, 2083, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvEatStart[] = {{96, 2083, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvEatDuring[] = {{56, 2055, 1.0f, -1, kEventSound}};
const MotionEvent kEvEatEnd[] = {{270, 2083, 1.0f, 0, kEventFootFall}};
// Indexed by motion number, with 54 entries and none for "motion_end". The counts are written by
// hand, so adding or removing an event above means changing its count here too; a count that is
// too large reads past the array.
const MotionEventList kEvents[] = {
    {nullptr, 0},           {kEvIdleB, 6},
    {kEvIdleC, 1},          {nullptr, 0},
    {nullptr, 0},           {nullptr, 0},
    {kEvWalk, 4},           {kEvWalkStop, 4},
    {kEvDmgWalkL3Front, 4}, {kEvDmgWalkL3FrontStop, 4},
    {kEvDmgWalkL3Back, 3},  {kEvDmgWalkL3BackStop, 4},
    {kEvDmgWalkL3Body, 4},  {kEvDmgWalkL3BodyStop, 4},
    {nullptr, 0},           {nullptr, 0},
    {nullptr, 0},           {nullptr, 0},
    {kEvTurnAroundR, 4},    {kEvTurnAroundL, 4},
    {nullptr, 0},           {nullptr, 0},
    {kEvTurnRStart, 2},     {kEvTurnRDuring, 4},
    {kEvTurnREnd, 2},       {kEvTurnLStart, 2},
    {kEvTurnLDuring, 4},    {kEvTurnLEnd, 2},
    {nullptr, 0},           {nullptr, 0},
    {nullptr, 0},           {kEvDmgFootFront, 2},
    {kEvDmgFootBack, 1},    {nullptr, 0},
    {nullptr, 0},           {nullptr, 0},
    {nullptr, 0},           {kEvDieHeart, 2},
    {kEvDieBrain, 2},       {kEvAccumDie, 2},
    {nullptr, 0},           {kEvAtkFootRUp, 1},
    {kEvAtkFootRDown, 2},   {kEvAtkFootLUp, 1},
    {kEvAtkFootLDown, 2},   {kEvAtkFeetUp, 1},
    {kEvAtkFeetDown, 4},    {kEvAtkRage, 14},
    {kEvEatStart, 1},       {kEvEatDuring, 1},
    {kEvEatEnd, 1},         {nullptr, 0},
    {nullptr, 0},           {nullptr, 0},
};

constexpr float kBlend = 10.0f;
constexpr uint32_t kLegs = kHitLleg | kHitRleg, kArms = kHitLarm | kHitRarm;
// Pairs a mask of hit zones with the flinch motion to play. The last row has mask 0, naming no
// zone, and DamageEnter passes no length, so keep that row at the end.
const EnemyDamageRow kDamageRows[] = {
    {kArms, -1, kDmgFootFront, kBlend},    {kLegs, -1, kDmgFootBack, kBlend}, {kHitChest, -1, kDmgBodyFront, kBlend},
    {kHitWaist, -1, kDmgBodyBack, kBlend}, {kHitNeck, -1, kDmgNeck, kBlend},  {kHitHead, -1, kDmgHead, kBlend},
    {0, -1, kDmgBodyFront, kBlend},
};
// A fatal head hit plays the brain death, chest and waist hits share the heart death, and the
// closing zero-mask row gives the accumulated-damage death.
const EnemyDamageRow kDieRows[] = {
    {kHitHead, -1, kDieBrain, kBlend},
    {kHitChest, -1, kDieHeart, kBlend},
    {kHitWaist, -1, kDieHeart, kBlend},
    {0, -1, kAccumDie, kBlend},
};
// The table holds just the zero-mask row, so a rocket kill does not choose its motion by the zone
// that was hit.
const EnemyDamageRow kRocketDie[] = {{0, -1, kDieBrain, kBlend}};

// Indexed by damage level 0 to 3. The first member of a request is the phase that goes with the
// motion; requests for single-motion actions like these carry -1, while staged actions use 0, 1
// and 2.
const MotionRequest kIdleByLevel[4] = {
    {-1, kIdleA, kBlend}, {-1, kDmgIdle1, kBlend}, {-1, kDmgIdle2, kBlend}, {-1, kDmgIdle3, kBlend}};
const MotionRequest kFidget[2] = {{-1, kIdleB, kBlend}, {-1, kIdleC, kBlend}};
// There are kSides entries, and the third repeats the right-hand motion, so a target that is on
// neither side still gets a valid motion. The look-back and rotate tables do the same.
const MotionRequest kNotice[kSides] = {{-1, kNoticeR, kBlend}, {-1, kNoticeL, kBlend}, {-1, kNoticeR, kBlend}};
const MotionRequest kLookBack[kSides] = {
    {-1, kTurnAroundR, kBlend}, {-1, kTurnAroundL, kBlend}, {-1, kTurnAroundR, kBlend}};

// Walk and stop by damage level; level 3 by the largest damage sum (front,
// back, body).
const MotionRequest kWalkPlain[3] = {{0, kWalk, kBlend}, {0, kWalk, kBlend}, {0, kWalk, kBlend}};
const MotionRequest kWalkHurt[3] = {{0, kWalkFront, kBlend}, {0, kWalkBack, kBlend}, {0, kWalkBody, kBlend}};
// The damage level picks a set, then an index picks within it. Levels 0 to 2 hold three equal
// entries so that both steps work the same way at every level. At level 3 with the back sum
// largest, the result is kWalkBack, and kStopByLevel gives the matching kWalkBackStop.
const MotionRequest* const kWalkByLevel[4] = {kWalkPlain, kWalkPlain, kWalkPlain, kWalkHurt};
// Stop requests carry phase 1, which is what sends WalkExec into its stopping branch on later
// calls.
const MotionRequest kStopPlain[3] = {{1, kWalkStop, 0}, {1, kWalkStop, 0}, {1, kWalkStop, 0}};
const MotionRequest kStopHurt[3] = {{1, kWalkFrontStop, 0}, {1, kWalkBackStop, 0}, {1, kWalkBodyStop, 0}};
const MotionRequest* const kStopByLevel[4] = {kStopPlain, kStopPlain, kStopPlain, kStopHurt};
constexpr float kWalkAcceleration = 0.01f, kWalkTurnThreshold = 10.0f, kWalkTurn = 30.0f;

// Turning has three stages, start, during and end, as phases 0, 1 and 2. Only the first request
// blends; the other two use 0.
const MotionRequest kRotateStart[kSides] = {
    {0, kTurnRStart, kBlend}, {0, kTurnLStart, kBlend}, {0, kTurnRStart, kBlend}};
const MotionRequest kRotateTurn[kSides] = {{1, kTurnRDuring, 0}, {1, kTurnLDuring, 0}, {1, kTurnRDuring, 0}};
const MotionRequest kRotateEnd[kSides] = {{2, kTurnREnd, 0}, {2, kTurnLEnd, 0}, {2, kTurnREnd, 0}};
constexpr float kRotateSpeed = 0.001f, kRotateThreshold = 10.0f, kRotateAngle = 45.0f, kRotateAcceleration = 0.01f;
constexpr float kOneDegreeSteps = -1.0f;  // a turn angle that steps one degree a frame

// By stamp form: the raising request (the rage has none and starts stamping
// at once), the stamping request and the frame of its hit test.
struct StampRow {
  MotionRequest raise;
  MotionRequest stamp;
  int32_t test_frame;
};
// Indexed by the low part of attack_kind, in the order left, right, both, rage, which must match
// the cases in StampTest. Raising requests carry phase 0 and stamping ones phase 1. The rage row
// carries phase 1 in both places, so StampExec never waits for a raise.
const StampRow kStamps[] = {
    {{0, kFootLUp, 1.0f}, {1, kFootLDown, 1.0f}, kStampFootFrame},
    {{0, kFootRUp, 1.0f}, {1, kFootRDown, 1.0f}, kStampFootFrame},
    {{0, kFeetUp, 1.0f}, {1, kFeetDown, 1.0f}, kStampFootFrame},
    {{1, kRage, 1.0f}, {1, kRage, 1.0f}, kStampRageFrame},
};
constexpr int32_t kStampForms = sizeof kStamps / sizeof kStamps[0];
constexpr int32_t kStampAttackSound = 2;

// EatExec moves from the first request to the second by itself, but the third is requested only by
// EatEnd. The neck requests below follow the same plan with NeckUpEnd.
const MotionRequest kEatIn = {0, kEatStart, kBlend}, kEatOn = {1, kEatDuring, 0}, kEatOut = {2, kEatEnd, 0};
const MotionRequest kNeckIn = {0, kNeckUpStart, kBlend}, kNeckOn = {1, kNeckUpDuring, 0};
const MotionRequest kNeckOut = {2, kNeckUpEnd, kBlend};

void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }
void ToIdle(EnemyWork* e) { EnemyChangeAction(e, kActIdle); }

// The stamp's gate closes for the whole attack and opens at the next idle.
void IdleEnter(EnemyWork* e) {
  // Only the negative value set by StampEnter is cleared; a positive gate is left as it is. An
  // attack that is interrupted by another action therefore keeps its gate closed until idle is
  // entered.
  if (e->damage_gate < 0) e->damage_gate = 0;
  EnemyIdleEnter(e, kIdleByLevel);
}
void FidgetEnter(EnemyWork* e) { EnemyFidgetEnter(e, kFidget); }

// Run and full run walk too.
void WalkEnter(EnemyWork* e) { EnemyWalkEnter(e, *EnemyDamageLevelRequestPtr(e, kWalkByLevel)); }
// Phase 0 is walking and any other phase is the stop motion running out towards idle. The damage
// level is looked up again on every call, so the motion and its stop request follow damage taken
// during the walk.
void WalkExec(EnemyWork* e) {
  if (e->phase != 0) {
    EnemyStopToIdle(e);
    return;
  }
  const int32_t m = EnemyDamageLevelRequestPtr(e, kWalkByLevel)->motion;
  // The same motion is given three times because this kind has no separate run motions.
  const EnemyMoveParams p = {kWalkAcceleration, kWalkTurnThreshold, m, m, m, kWalkTurn};
  EnemyMoveExec(e, p, *EnemyDamageLevelRequestPtr(e, kStopByLevel));
}

void RotateEnter(EnemyWork* e) { EnemyRotateEnter(e, kRotateSpeed, kRotateThreshold, kOneDegreeSteps, kRotateStart); }
void RotateExec(EnemyWork* e) { KindRotateExec(e, kRotateAngle, kRotateTurn, kRotateAcceleration, kRotateEnd); }

// Returns null for a form beyond the four rows, and callers must check. The row is worked out
// afresh from attack_kind each time, so attack_kind has to stay the same for the length of the
// attack.
const StampRow* StampOf(const EnemyWork* e) {
  const int32_t form = e->attack_kind & kAttackVariantMask;
  return form < kStampForms ? &kStamps[form] : nullptr;
}

// A foot hits when its node lies nearer to the player than the attack
// range; a model without the node does not hit with that foot.
bool FootHits(const EnemyWork* e, const char* node, const zvVec& player) {
  float p[3];
  if (!GetNodePosByName(&e->task.model, p, node)) return false;
  const float dx = p[0] - player.x, dy = p[1] - player.y, dz = p[2] - player.z;
  // Compares squares to avoid a root, and height counts too. With a range of 100 and offsets 60, 0
  // and 70, 3600 + 4900 = 8500 is below 10000, so the foot hits; a distance of exactly 100 misses.
  return dx * dx + dy * dy + dz * dz < e->attack_range * e->attack_range;
}

void StampTest(EnemyWork* e, const StampRow& row) {
  // The exact comparison confines the test to a single frame, so one stamp does not hurt the
  // player again and again. It relies on playback landing exactly on test_frame; a frame step that
  // jumps over it gives no hit.
  if (e->task.model.frame != static_cast<float>(row.test_frame)) return;
  const zvVec player = GetWalkerPosition();
  bool hit = false;
  switch (e->attack_kind & kAttackVariantMask) {
    case kStampLeft:
      hit = FootHits(e, kLeftFoot, player);
      break;
    case kStampRight:
      hit = FootHits(e, kRightFoot, player);
      break;
    case kStampBoth:
      // The two feet give one combined result, so a player within reach of both is still damaged
      // by a single call.
      hit = FootHits(e, kLeftFoot, player) || FootHits(e, kRightFoot, player);
      break;
    default:
      // The rage is tested by the enemy's own distance to the player, not by its feet.
      hit = e->player_distance < e->attack_range;
      break;
  }
  // The hit sound depends on DamageAllPlayers reporting success, not just on the player being in
  // range.
  if (hit && DamageAllPlayers()) PlayAttackHitSound(e, false, kStampAttackSound);
}

// An unknown form is reported and sent to idle before any motion is requested or the gate is
// closed.
void StampEnter(EnemyWork* e) {
  const StampRow* row = StampOf(e);
  if (row == nullptr) {
    printf("ApatoStamp: attack kind %d has no stamp\n", e->attack_kind);
    EnemyChangeAction(e, kActIdle);
    return;
  }
  EnemyPlayRequest(e, row->raise);
  e->damage_gate = -1;
}
// Phase 0 waits for the raising motion to end and then requests the stamp, which brings phase 1.
// From there the hit test runs before the check for the end of the motion, while the attack is
// still the current action.
void StampExec(EnemyWork* e) {
  const StampRow* row = StampOf(e);
  if (row == nullptr) return;
  if (e->phase == 0) {
    EnemyRequestAtMotionEnd(e, 0.0f, row->stamp);
    return;
  }
  StampTest(e, *row);
  ToIdleAtEnd(e);
}

void DieEnter(EnemyWork* e) { EnemyPlayDieRow(e, e->rocket_kill ? kRocketDie : kDieRows); }
void DamageEnter(EnemyWork* e) { EnemyPlayDamageRow(e, kDamageRows); }

// Starts at motion 0, and LoopExec then steps on through the name table.
void LoopEnter(EnemyWork* e) { EnemySetMotion(e, kIdleA, 0.0f); }
void LoopExec(EnemyWork* e) { EnemyNextMotion(e, kMotionNames); }

void NoticeEnter(EnemyWork* e) { EnemyNoticeEnter(e, 0.0f, kNotice); }
void LookBackEnter(EnemyWork* e) { EnemyLookBackEnter(e, 0.0f, kLookBack); }

// Eating and raising the neck: in, held until the script ends it, out.
void HoldExec(EnemyWork* e, const MotionRequest& on) {
  // Phase 1 has no branch on purpose: the pose is held until EatEnd or NeckUpEnd requests phase 2,
  // whose motion then leads to idle.
  if (e->phase == 0)
    EnemyRequestAtMotionEnd(e, 0.0f, on);
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
void EatEnter(EnemyWork* e) { EnemyPlayRequest(e, kEatIn); }
void EatExec(EnemyWork* e) { HoldExec(e, kEatOn); }
// Called from outside through the descriptor, so it checks that eating is still the current action
// and is in its held phase. A call during the lead-in or the closing motion does nothing, so the
// closing motion is not restarted.
void EatEnd(EnemyWork* e) {
  if (EnemyAction(e) == kActEat && e->phase == 1) EnemyPlayRequest(e, kEatOut);
}
void NeckUpEnter(EnemyWork* e) { EnemyPlayRequest(e, kNeckIn); }
void NeckUpExec(EnemyWork* e) { HoldExec(e, kNeckOn); }
void NeckUpEnd(EnemyWork* e) {
  if (EnemyAction(e) == kActNeckUp && e->phase == 1) EnemyPlayRequest(e, kNeckOut);
}

// Indexed by action number, each row holding the enter function and then the exec function. Row 9
// is empty but must remain, or the later actions would shift by one.
const EnemyActionRow kActions[kApatoActions] = {
    {IdleEnter, EnemyIdleExec},     // 0 idle
    {FidgetEnter, ToIdleAtEnd},     // 1 fidget
    {WalkEnter, WalkExec},          // 2 walk
    {WalkEnter, WalkExec},          // 3 run: walks
    {WalkEnter, WalkExec},          // 4 full run: walks
    {RotateEnter, RotateExec},      // 5 rotate
    {StampEnter, StampExec},        // 6 stamp attack
    {DieEnter, EnemyCorpseUpdate},  // 7 die
    {DamageEnter, ToIdleAtEnd},     // 8 damage
    {nullptr, nullptr},             // 9 escape
    {NoticeEnter, ToIdle},          // 10 notice
    {LookBackEnter, ToIdle},        // 11 look back
    {LoopEnter, LoopExec},          // 12 motion loop
    {EatEnter, EatExec},            // 13 eat
    {NeckUpEnter, NeckUpExec},      // 14 neck up
};

// Turns an action number into a mask bit, so numbers must stay below 32. For example, kActEat
// gives 1 << 13 = 0x2000 and kActNeckUp gives 0x4000.
constexpr uint32_t A(int action) { return 1u << action; }
// The generic event step leaves the body fall's dust to Update (its size
// differs from the other kinds').
constexpr EventFactor kFoot = {0.5f, 0.5f, 30, 1}, kBodyShakeOnly = {0.0f, 0.0f, 0, 0}, kStamp = {2.0f, 1.0f, 30, 1};
// Both values are multiplied by the weight ratio in BodyFall, so they hold for an animal of
// exactly the reference weight.
constexpr float kBodyDust = 1.5f, kBodyShake = 2.0f;
constexpr int32_t kBodyShakeFrames = 40;
constexpr float kTurnRate = 0.1f;
// The two masks share no bit, so no zone counts as both front and back.
constexpr uint32_t kFrontZones = 0x0d0, kBackZones = 0x320;

// The body fall of this frame's event, when one fired.
void BodyFall(EnemyWork* e, const DinoKind& k) {
  // Guards the lookup in the event table, which has no entry for a negative motion number or for
  // kApatoMotions and above.
  if (e->motion_no < 0 || e->motion_no >= kApatoMotions) return;
  const MotionEventList& list = k.events[e->motion_no];
  const float frame = e->task.model.frame;
  for (uint32_t i = 0; i < list.count; ++i) {
    const MotionEvent& ev = list.events[i];
    if (static_cast<float>(ev.frame) != frame) continue;
    // The first event on the current frame decides: if it is not a body fall, the search ends. A
    // body fall placed on the same frame after another event would therefore be passed over.
    if (ev.type != kEventBodyFall || ev.bone < 0) return;
    // Heavier animals raise more dust and shake the camera harder. At 1.2 times the reference
    // weight the dust size is 1.8 and the shake 2.4. A zero reference weight gives 0 instead of a
    // division by zero.
    const float s = e->reference_weight != 0.0f ? e->weight / e->reference_weight : 0.0f;
    // Filled with the enemy's own position first, so there is a usable place for the dust if the
    // node lookup writes nothing.
    float p[3] = {e->task.position.x, e->task.position.y, e->task.position.z};
    GetNodePosByName(&e->task.model, p, k.bones[ev.bone]);
    // Dust needs the model to have been drawn, but the shake below happens either way.
    if (e->task.model.drawn) SpawnBodyfallDust(p[0], p[1], p[2], kBodyDust * s);
    EnemyCameraShake(e, kBodyShake * s, kBodyShakeFrames);
    return;
  }
}

void Update(EnemyWork* e) {
  const DinoKind* k = EnemyKindRow(e->kind);
  // Must be read before the shared update, which can change it. A different value afterwards is
  // the sign that an event fired in this call; without the comparison, BodyFall would search on
  // every update.
  const float fired = e->event_frame;
  EnemyKindUpdate(e, k);
  // A corpse that finished fading has freed its slot.
  if (!e->task.active || k == nullptr || e->event_frame == fired) return;
  BodyFall(e, *k);
}

// The comma expression runs the registration as this constant is initialised, before main in the
// usual case. EnemyKindDescOf and EnemyKindDescRegister must therefore work during static
// initialisation, whatever order the source files are initialised in.
const bool kRegistered = (ApatoKindDescRegister(), true);

}  // namespace

DinoKind ApatoKindRow() {
  (void)kRegistered;
  // The members are filled by position, so their order must follow DinoKind. The three event
  // factors near the end are for footfall, body fall and stamp; the body one is zero because
  // Update makes that effect itself.
  return DinoKind{"Apatosaurus",
                  "APATO",
                  "APATO_RARE",
                  Update,
                  {kActions, kApatoActions},
                  kMotionNames,
                  kEvents,
                  kApatoMotions,
                  kBones,
                  sizeof kBones / sizeof kBones[0],
                  A(kActIdle) | A(kActFidget) | A(kActEat) | A(kActNeckUp),
                  kTurnRate,
                  kFrontZones,
                  kBackZones,
                  kDamageRows,
                  kDieRows,
                  kFoot,
                  kBodyShakeOnly,
                  kStamp,
                  nullptr};
}

// Copies the current descriptor, changes three members and stores it back, so whatever else is set
// there survives. Running it again gives the same result, which lets it be repeated after a reset.
void ApatoKindDescRegister() {
  EnemyKindDesc d = *EnemyKindDescOf(kEnemyApato);
  d.eat_action = kActEat;
  d.eat_end = EatEnd;
  d.neckup_end = NeckUpEnd;
  EnemyKindDescRegister(kEnemyApato, d);
}

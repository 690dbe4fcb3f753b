/*
 * Supplies the Parasaurolophus, a kind with no attack, to the shared enemy code as tables plus the
 * enter and exec functions that read them. Entering an action plays a request holding a phase and
 * a motion; exec advances the phase as motions end and finally returns to idle. Idle, walk and
 * stop motions depend on the damage level, while flinches and deaths depend on the interrupted
 * action first and the hit zone second. Motion and action numbers are table positions, so enums
 * and tables must change together. Eating is ended from outside through a hook registered at
 * static initialization.
 */
#include "enemy/kind_parasauro.h"

#include "enemy/enemy_actions.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kind_desc.h"
#include "enemy/kind_helpers.h"
#include "render/model_manager.h"

namespace {

// Each value is the position of that motion in kMotionNames and kEvents. The skipped numbers 28
// and 40 are "dummy" names with empty event lists, and kParaMotions is 52, the index of
// "motion_end". Inserting a motion in the middle shifts both tables and must be done in all three
// places.
enum ParaMotion : int32_t {
  kIdleA = 0,
  kIdleB = 1,
  kIdleC = 2,
  kDmgIdleL1 = 3,
  kDmgIdleL2 = 4,
  kDmgIdleL3 = 5,
  kWalk = 6,
  kWalkStop = 7,
  kWalkFront = 8,
  kWalkFrontStop = 9,
  kWalkBack = 10,
  kWalkBackStop = 11,
  kWalkBody = 12,
  kWalkBodyStop = 13,
  kRun1 = 14,
  kRun1Stop = 15,
  kRun2 = 16,
  kRun2Stop = 17,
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
  kRunTurn1R = 29,
  kRunTurn1L = 30,
  kDmgFootFront = 31,
  kDmgFootBack = 32,
  kDmgBodyBack = 33,
  kDmgBodyFront = 34,
  kDmgNeck = 35,
  kDmgHead = 36,
  kHeartFall = 37,
  kBrainFall = 38,
  kAccumDie = 39,
  kRunTurn2R = 41,
  kRunTurn2L = 42,
  kEatStart = 43,
  kEatDuring = 44,
  kEatEnd = 45,
  kShout = 46,
  kDmgEating = 47,
  kDieEating = 48,
  kDieRunning = 49,
  kRun1Dmg = 50,
  kRun2Dmg = 51,
  kParaMotions = 52,
};
// Eating and shouting follow the shared actions, which take 0 to 12. kParaActions sizes kActions,
// so it must stay last.
enum ParaAction : int { kActEat = 13, kActShout = 14, kParaActions = 15 };

// Foot-fall events carry 0 to 3 as their fourth value and body falls carry 4 or 5, the valid
// positions in this list: four feet first, then the two arm roots. Changing the order here means
// going through the event lists too.
const char* const kBones[] = {"Lhand_eff", "Rhand_eff", "Lankle_eff", "Rankle_eff", "Larm_root", "Rarm_root"};

// Names by motion number, closed by "motion_end" after the last real one. LoopExec passes this
// table on when it steps through the motions.
const char* const kMotionNames[] = {
    "PARA_IDLE_A",
    "PARA_IDLE_B",
    "PARA_IDLE_C",
    "PARA_DMG_IDLE_L1",
    "PARA_DMG_IDLE_L2",
    "PARA_DMG_IDLE_L3",
    "PARA_WALK",
    "PARA_WALK_STOP",
    "PARA_DMG_WALK_L3_FRONT",
    "PARA_DMG_WALK_L3_FRONT_STOP",
    "PARA_DMG_WALK_L3_BACK",
    "PARA_DMG_WALK_L3_BACK_STOP",
    "PARA_DMG_WALK_L3_BODY",
    "PARA_DMG_WALK_L3_BODY_STOP",
    "PARA_RUN_1",
    "PARA_RUN_1_STOP",
    "PARA_RUN_2",
    "PARA_RUN_2_STOP",
    "PARA_TURN_AROUND_R",
    "PARA_TURN_AROUND_L",
    "PARA_NOTICE_R",
    "PARA_NOTICE_L",
    "PARA_TURN_R_START",
    "PARA_TURN_R_DURING",
    "PARA_TURN_R_END",
    "PARA_TURN_L_START",
    "PARA_TURN_L_DURING",
    "PARA_TURN_L_END",
    "dummy",
    "PARA_RUN_TURN1_R",
    "PARA_RUN_TURN1_L",
    "PARA_DMG_S_FOOT_FRONT",
    "PARA_DMG_S_FOOT_BACK",
    "PARA_DMG_S_BODY_BACK",
    "PARA_DMG_S_BODY_FRONT",
    "PARA_DMG_S_NECK",
    "PARA_DMG_S_HEAD",
    "PARA_DMG_L_HEART_FALL",
    "PARA_DMG_L_BRAIN_FALL",
    "PARA_DMG_ACCUM_DIE",
    "dummy",
    "PARA_RUN_TURN2_R",
    "PARA_RUN_TURN2_L",
    "PARA_EAT_START",
    "PARA_EAT_DURING",
    "PARA_EAT_END",
    "PARA_SHOUT",
    "PARA_DMG_S_EATTING",
    "PARA_DMG_L_EATTING",
    "PARA_DMG_L_RUN_INST",
    "PARA_RUN_1_DMG",
    "PARA_RUN_2_DMG",
    "motion_end",
};
// Entries rise by their first value, and sounds carry -1 where foot and body falls carry a
// position. Keep both habits when adding an entry.
const MotionEvent kEvIdleB[] = {{46, 2068, 1.0f, 0, kEventFootFall},  {100, 4868, 1.0f, -1, kEventSound},
                                {138, 2068, 1.0f, 1, kEventFootFall}, {162, 2068, 1.0f, 2, kEventFootFall},
                                {255, 2068, 1.0f, 3, kEventFootFall}, {290, 2068, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvIdleC[] = {{17, 2068, 1.0f, 0, kEventFootFall},  {34, 2068, 1.0f, 1, kEventFootFall},
                                {40, 4868, 1.0f, -1, kEventSound},    {52, 2068, 1.0f, 2, kEventFootFall},
                                {240, 2068, 1.0f, 3, kEventFootFall}, {250, 2068, 1.0f, 0, kEventFootFall},
                                {260, 2068, 1.0f, 1, kEventFootFall}};
// Of the three wounded idles only the third has foot falls; levels 1 and 2 have empty lists in
// kEvents.
const MotionEvent kEvDmgIdleL3[] = {{106, 2068, 1.0f, 0, kEventFootFall}, {235, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvWalk[] = {{18, 2068, 1.0f, 0, kEventFootFall},
                               {50, 2068, 1.0f, 1, kEventFootFall},
                               {98, 2068, 1.0f, 2, kEventFootFall},
                               {130, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvWalkStop[] = {{18, 2068, 1.0f, 0, kEventFootFall},
                                   {48, 2068, 1.0f, 1, kEventFootFall},
                                   {66, 2068, 1.0f, 2, kEventFootFall},
                                   {87, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3Front[] = {{14, 2068, 1.0f, 0, kEventFootFall},
                                         {16, 2068, 1.0f, 1, kEventFootFall},
                                         {32, 2068, 1.0f, 2, kEventFootFall},
                                         {92, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3FrontStop[] = {{14, 2068, 1.0f, 0, kEventFootFall},
                                             {23, 2068, 1.0f, 1, kEventFootFall},
                                             {31, 2068, 1.0f, 2, kEventFootFall},
                                             {90, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3Back[] = {
    {35, 2068, 1.0f, 0, kEventFootFall}, {129, 2068, 1.0f, 1, kEventFootFall}, {136, 2068, 1.0f, 2, kEventFootFall}};
const MotionEvent kEvDmgWalkL3BackStop[] = {{35, 2068, 1.0f, 0, kEventFootFall},
                                            {110, 2068, 1.0f, 1, kEventFootFall},
                                            {125, 2068, 1.0f, 2, kEventFootFall},
                                            {134, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3Body[] = {{6, 2068, 1.0f, 0, kEventFootFall},
                                        {24, 2068, 1.0f, 1, kEventFootFall},
                                        {114, 2068, 1.0f, 2, kEventFootFall},
                                        {123, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3BodyStop[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                            {21, 2068, 1.0f, 1, kEventFootFall},
                                            {115, 2068, 1.0f, 2, kEventFootFall},
                                            {121, 2068, 1.0f, 3, kEventFootFall},
                                            {174, 2068, 1.0f, 0, kEventFootFall}};
// The two turning versions of this run, kEvRunTurn1R and kEvRunTurn1L, have the same foot falls at
// 11, 30, 42 and 60, so the step rhythm is unchanged when the run bends into a turn. Change the
// three together.
const MotionEvent kEvRun1[] = {{11, 2068, 1.0f, 0, kEventFootFall},
                               {30, 2068, 1.0f, 1, kEventFootFall},
                               {42, 2068, 1.0f, 2, kEventFootFall},
                               {60, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRun1Stop[] = {{10, 2068, 1.0f, 0, kEventFootFall},
                                   {18, 2068, 1.0f, 1, kEventFootFall},
                                   {24, 2068, 1.0f, 2, kEventFootFall},
                                   {66, 2068, 1.0f, 3, kEventFootFall},
                                   {73, 2068, 1.0f, 0, kEventFootFall}};
// Shares its foot falls at 19, 30, 40 and 48 with kEvRunTurn2R and kEvRunTurn2L, for the same
// reason as the first run.
const MotionEvent kEvRun2[] = {{19, 2068, 1.0f, 0, kEventFootFall},
                               {30, 2068, 1.0f, 1, kEventFootFall},
                               {40, 2068, 1.0f, 2, kEventFootFall},
                               {48, 2068, 1.0f, 3, kEventFootFall}};
// With more than four steps the foot position starts over: the seven entries go 0, 1, 2, 3, 0, 1,
// 2.
const MotionEvent kEvRun2Stop[] = {{8, 2068, 1.0f, 0, kEventFootFall},  {10, 2068, 1.0f, 1, kEventFootFall},
                                   {21, 2068, 1.0f, 2, kEventFootFall}, {70, 2068, 1.0f, 3, kEventFootFall},
                                   {80, 2068, 1.0f, 0, kEventFootFall}, {85, 2068, 1.0f, 1, kEventFootFall},
                                   {96, 2068, 1.0f, 2, kEventFootFall}};
const MotionEvent kEvTurnAroundR[] = {{30, 2068, 1.0f, 0, kEventFootFall}, {148, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvTurnAroundL[] = {{30, 2068, 1.0f, 0, kEventFootFall}, {148, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvNoticeR[] = {{5, 4866, 1.0f, -1, kEventSound},
                                  {13, 2068, 1.0f, 0, kEventFootFall},
                                  {25, 2068, 1.0f, 1, kEventFootFall},
                                  {100, 2068, 1.0f, 2, kEventFootFall},
                                  {126, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvNoticeL[] = {{5, 4866, 1.0f, -1, kEventSound},
                                  {13, 2068, 1.0f, 0, kEventFootFall},
                                  {25, 2068, 1.0f, 1, kEventFootFall},
                                  {105, 2068, 1.0f, 2, kEventFootFall},
                                  {126, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnRStart[] = {{48, 2068, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvTurnRDuring[] = {{30, 2068, 1.0f, 0, kEventFootFall},
                                      {60, 2068, 1.0f, 1, kEventFootFall},
                                      {62, 2068, 1.0f, 2, kEventFootFall},
                                      {100, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnREnd[] = {{28, 2068, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvTurnLStart[] = {{40, 2068, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvTurnLDuring[] = {{30, 2068, 1.0f, 0, kEventFootFall},
                                      {56, 2068, 1.0f, 1, kEventFootFall},
                                      {60, 2068, 1.0f, 2, kEventFootFall},
                                      {100, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnLEnd[] = {{30, 2068, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvRunTurn1R[] = {{11, 2068, 1.0f, 0, kEventFootFall},
                                    {30, 2068, 1.0f, 1, kEventFootFall},
                                    {42, 2068, 1.0f, 2, kEventFootFall},
                                    {60, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRunTurn1L[] = {{11, 2068, 1.0f, 0, kEventFootFall},
                                    {30, 2068, 1.0f, 1, kEventFootFall},
                                    {42, 2068, 1.0f, 2, kEventFootFall},
                                    {60, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSFootFront[] = {{11, 2068, 1.0f, 0, kEventFootFall},
                                        {17, 2068, 1.0f, 1, kEventFootFall},
                                        {78, 2068, 1.0f, 2, kEventFootFall},
                                        {111, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSFootBack[] = {{14, 2068, 1.0f, 0, kEventFootFall}, {26, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvDmgSBodyBack[] = {{13, 2068, 1.0f, 0, kEventFootFall}, {89, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvDmgSBodyFront[] = {{18, 2068, 1.0f, 0, kEventFootFall}, {65, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvDmgSNeck[] = {{17, 2068, 1.0f, 0, kEventFootFall}, {74, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvDmgSHead[] = {
    {19, 2068, 1.0f, 0, kEventFootFall}, {29, 2068, 1.0f, 1, kEventFootFall}, {72, 2068, 1.0f, 2, kEventFootFall}};
const MotionEvent kEvDmgLHeartFall[] = {{8, 4872, 1.0f, -1, kEventSound}, {49, 2080, 1.0f, 5, kEventBodyFall}};
const MotionEvent kEvDmgLBrainFall[] = {
    {5, 4872, 1.0f, -1, kEventSound}, {18, 2068, 1.0f, 0, kEventFootFall}, {80, 2080, 1.0f, 5, kEventBodyFall}};
const MotionEvent kEvDmgAccumDie[] = {{1, 4870, 1.0f, -1, kEventSound},    {15, 2068, 1.0f, 0, kEventFootFall},
                                      {30, 2068, 1.0f, 1, kEventFootFall}, {40, 2068, 1.0f, 2, kEventFootFall},
                                      {60, 4872, 1.0f, -1, kEventSound},   {101, 2080, 1.0f, 5, kEventBodyFall}};
const MotionEvent kEvRunTurn2R[] = {{19, 2068, 1.0f, 0, kEventFootFall},
                                    {30, 2068, 1.0f, 1, kEventFootFall},
                                    {40, 2068, 1.0f, 2, kEventFootFall},
                                    {48, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRunTurn2L[] = {{19, 2068, 1.0f, 0, kEventFootFall},
                                    {30, 2068, 1.0f, 1, kEventFootFall},
                                    {40, 2068, 1.0f, 2, kEventFootFall},
                                    {48, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvEatStart[] = {{55, 2068, 1.0f, 0, kEventFootFall}, {100, 2055, 1.0f, -1, kEventSound}};
const MotionEvent kEvEatDuring[] = {{15, 2055, 1.0f, -1, kEventSound},
                                    {120, 2055, 1.0f, -1, kEventSound},
                                    {220, 2068, 1.0f, 0, kEventFootFall},
                                    {283, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvEatEnd[] = {
    {65, 2068, 1.0f, 0, kEventFootFall}, {66, 2068, 1.0f, 1, kEventFootFall}, {67, 2068, 1.0f, 2, kEventFootFall}};
const MotionEvent kEvShout[] = {
    {40, 4873, 1.0f, -1, kEventSound}, {110, 2068, 1.0f, 0, kEventFootFall}, {116, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvDmgSEatting[] = {{41, 2068, 1.0f, 0, kEventFootFall},
                                      {49, 2068, 1.0f, 1, kEventFootFall},
                                      {50, 2068, 1.0f, 2, kEventFootFall},
                                      {120, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgLEatting[] = {
    {5, 4872, 1.0f, -1, kEventSound}, {15, 2068, 1.0f, 0, kEventFootFall}, {48, 2080, 1.0f, 5, kEventBodyFall}};
// The running death has two body falls, first position 5 and then 4; the other deaths have a
// single one at 5.
const MotionEvent kEvDmgLRunInst[] = {
    {5, 4872, 1.0f, -1, kEventSound}, {30, 2081, 1.0f, 5, kEventBodyFall}, {90, 2081, 1.0f, 4, kEventBodyFall}};
const MotionEvent kEvRun1Dmg[] = {{3, 2068, 1.0f, 0, kEventFootFall}, {5, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvRun2Dmg[] = {{3, 2068, 1.0f, 0, kEventFootFall}, {5, 2068, 1.0f, 1, kEventFootFall}};
// Two motions stand on each row, so row n, counted from 0, holds motions 2n and 2n + 1: row 7 is
// kRun1 and kRun1Stop, 14 and 15. The counts are written by hand and must match the arrays; one
// that is too large would read past the end, one that is too small drops the last events.
const MotionEventList kEvents[] = {
    {nullptr, 0},           {kEvIdleB, 6},
    {kEvIdleC, 7},          {nullptr, 0},
    {nullptr, 0},           {kEvDmgIdleL3, 2},
    {kEvWalk, 4},           {kEvWalkStop, 4},
    {kEvDmgWalkL3Front, 4}, {kEvDmgWalkL3FrontStop, 4},
    {kEvDmgWalkL3Back, 3},  {kEvDmgWalkL3BackStop, 4},
    {kEvDmgWalkL3Body, 4},  {kEvDmgWalkL3BodyStop, 5},
    {kEvRun1, 4},           {kEvRun1Stop, 5},
    {kEvRun2, 4},           {kEvRun2Stop, 7},
    {kEvTurnAroundR, 2},    {kEvTurnAroundL, 2},
    {kEvNoticeR, 5},        {kEvNoticeL, 5},
    {kEvTurnRStart, 1},     {kEvTurnRDuring, 4},
    {kEvTurnREnd, 1},       {kEvTurnLStart, 1},
    {kEvTurnLDuring, 4},    {kEvTurnLEnd, 1},
    {nullptr, 0},           {kEvRunTurn1R, 4},
    {kEvRunTurn1L, 4},      {kEvDmgSFootFront, 4},
    {kEvDmgSFootBack, 2},   {kEvDmgSBodyBack, 2},
    {kEvDmgSBodyFront, 2},  {kEvDmgSNeck, 2},
    {kEvDmgSHead, 3},       {kEvDmgLHeartFall, 2},
    {kEvDmgLBrainFall, 3},  {kEvDmgAccumDie, 6},
    {nullptr, 0},           {kEvRunTurn2R, 4},
    {kEvRunTurn2L, 4},      {kEvEatStart, 2},
    {kEvEatDuring, 4},      {kEvEatEnd, 3},
    {kEvShout, 3},          {kEvDmgSEatting, 4},
    {kEvDmgLEatting, 3},    {kEvDmgLRunInst, 3},
    {kEvRun1Dmg, 2},        {kEvRun2Dmg, 2},
};

constexpr float kBlend = 10.0f;
// Left and right are joined in one mask, so a hit on either side picks the same row.
constexpr uint32_t kLegs = kHitLleg | kHitRleg, kArms = kHitLarm | kHitRarm;
// Arms are the front feet of this four-footed animal, hence the front foot flinch for them. The
// last row, with mask 0, takes hits that match no other row.
const EnemyDamageRow kDamageRows[] = {
    {kArms, -1, kDmgFootFront, kBlend},    {kLegs, -1, kDmgFootBack, kBlend}, {kHitChest, -1, kDmgBodyFront, kBlend},
    {kHitWaist, -1, kDmgBodyBack, kBlend}, {kHitNeck, -1, kDmgNeck, kBlend},  {kHitHead, -1, kDmgHead, kBlend},
    {0, -1, kDmgBodyFront, kBlend},
};
// Neck and arm hits have no row of their own and fall to the last one, the kAccumDie motion. A leg
// hit uses the same motion as a death while running.
const EnemyDamageRow kDieRows[] = {
    {kHitHead, -1, kBrainFall, kBlend},  {kHitChest, -1, kHeartFall, kBlend}, {kLegs, -1, kDieRunning, kBlend},
    {kHitWaist, -1, kHeartFall, kBlend}, {0, -1, kAccumDie, kBlend},
};
// Single default rows: the death or damage the action before chose.
const EnemyDamageRow kHeldDie[] = {{0, -1, kAccumDie, kBlend}};
// The fixed tables have one row with mask 0, so the zone hit makes no difference once DieEnter has
// picked one of them.
const EnemyDamageRow kRunningDie[] = {{0, -1, kDieRunning, kBlend}};
const EnemyDamageRow kEatingDie[] = {{0, -1, kDieEating, kBlend}};
const EnemyDamageRow kRocketDie[] = {{0, -1, kBrainFall, kBlend}};

// Indexed by damage level, 0 to 3: unhurt first, then one wounded idle for each level.
const MotionRequest kIdleByLevel[4] = {
    {-1, kIdleA, kBlend}, {-1, kDmgIdleL1, kBlend}, {-1, kDmgIdleL2, kBlend}, {-1, kDmgIdleL3, kBlend}};
const MotionRequest kFidget[2] = {{-1, kIdleB, kBlend}, {-1, kIdleC, kBlend}};
// The third side repeats the right-hand motion here and in the other side tables, so each of the
// three sides has a motion to play.
const MotionRequest kNotice[kSides] = {{-1, kNoticeR, kBlend}, {-1, kNoticeL, kBlend}, {-1, kNoticeR, kBlend}};
const MotionRequest kLookBack[kSides] = {
    {-1, kTurnAroundR, kBlend}, {-1, kTurnAroundL, kBlend}, {-1, kTurnAroundR, kBlend}};

// Walk and stop by damage level; level 3 by the largest damage sum (front,
// back, body).
const MotionRequest kWalkPlain[3] = {{0, kWalk, kBlend}, {0, kWalk, kBlend}, {0, kWalk, kBlend}};
// The column order front, back, body must be the same in kStopHurt, or the animal would limp on
// one part and stop on another.
const MotionRequest kWalkHurt[3] = {{0, kWalkFront, kBlend}, {0, kWalkBack, kBlend}, {0, kWalkBody, kBlend}};
// Levels 0 to 2 share the plain walk, so a limp first shows at level 3. Each level still needs
// three columns, since the column is chosen by damage sum.
const MotionRequest* const kWalkByLevel[4] = {kWalkPlain, kWalkPlain, kWalkPlain, kWalkHurt};
const MotionRequest kStopPlain[3] = {{1, kWalkStop, 0}, {1, kWalkStop, 0}, {1, kWalkStop, 0}};
const MotionRequest kStopHurt[3] = {{1, kWalkFrontStop, 0}, {1, kWalkBackStop, 0}, {1, kWalkBodyStop, 0}};
// Runs parallel to kWalkByLevel: the same level and column must give the stop that belongs to the
// walk. At level 3 with the back hurt most, kWalkBack ends in kWalkBackStop.
const MotionRequest* const kStopByLevel[4] = {kStopPlain, kStopPlain, kStopPlain, kStopHurt};

// Phase 0 is moving and phase 1 stopping, for both paces; RunExec and FullRunExec branch on
// nothing else.
const MotionRequest kRun1Start = {0, kRun1, kBlend}, kRun1End = {1, kRun1Stop, 0};
const MotionRequest kRun2Start = {0, kRun2, kBlend}, kRun2End = {1, kRun2Stop, 0};
// The motion slots are straight on, turning right and turning left. Unlike the walk, each run has
// its own turning motions.
const EnemyMoveParams kRun1Move = {0.01f, 10.0f, kRun1, kRunTurn1R, kRunTurn1L, 60.0f};
const EnemyMoveParams kRun2Move = {0.01f, 10.0f, kRun2, kRunTurn2R, kRunTurn2L, 60.0f};
constexpr float kWalkAcceleration = 0.01f, kWalkTurnThreshold = 10.0f, kWalkTurn = 45.0f;

const MotionRequest kRotateStart[kSides] = {
    {0, kTurnRStart, kBlend}, {0, kTurnLStart, kBlend}, {0, kTurnRStart, kBlend}};
// Turning goes through three phases: start (0), the turn itself (1) and the end motion (2). The
// side must index the same column in the three tables, or a turn begun to the right would go on
// with a left motion.
const MotionRequest kRotateTurn[kSides] = {{1, kTurnRDuring, 0}, {1, kTurnLDuring, 0}, {1, kTurnRDuring, 0}};
const MotionRequest kRotateEnd[kSides] = {{2, kTurnREnd, 0}, {2, kTurnLEnd, 0}, {2, kTurnREnd, 0}};
constexpr float kRotateSpeed = 0.002f, kRotateThreshold = 10.0f, kRotateAngle = 45.0f, kRotateAcceleration = 0.01f;
constexpr float kOneDegreeSteps = -1.0f;  // a turn angle that steps one degree a frame

// Phase 0 lowers into eating, phase 1 is eating itself and phase 2 ends it. EatExec gives the
// first change and EatEnd the second.
const MotionRequest kEatIn = {0, kEatStart, kBlend}, kEatOn = {1, kEatDuring, 0}, kEatOut = {2, kEatEnd, 0};
const MotionRequest kShoutIn = {-1, kShout, kBlend};

// The shared last step of fidget, notice, look back, shout, and the end of eating: it goes to idle
// once the current motion is over.
void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }

void IdleEnter(EnemyWork* e) { EnemyIdleEnter(e, kIdleByLevel); }
void FidgetEnter(EnemyWork* e) { EnemyFidgetEnter(e, kFidget); }

// The level table gives a row and the largest damage sum a column; the request found there sets
// phase 0 and starts the matching walk.
void WalkEnter(EnemyWork* e) {
  const MotionRequest* r = EnemyDamageLevelRequestPtr(e, kWalkByLevel);
  EnemyWalkEnter(e, *r);
}
// Phase 0 walks and phase 1, set by the stop request, waits to become idle. Both requests are
// looked up again on each call, so a changed damage level shows up in the walk or the stop without
// entering the action anew.
void WalkExec(EnemyWork* e) {
  if (e->phase != 0) {
    EnemyStopToIdle(e);
    return;
  }
  // Only the motion is used from the walk request; its phase and blend mattered on entry.
  const int32_t m = EnemyDamageLevelRequestPtr(e, kWalkByLevel)->motion;
  // The walk has no turning motions, so the same number fills the three slots. The parameters are
  // built here and not kept as a constant because the motion depends on the damage.
  const EnemyMoveParams p = {kWalkAcceleration, kWalkTurnThreshold, m, m, m, kWalkTurn};
  EnemyMoveExec(e, p, *EnemyDamageLevelRequestPtr(e, kStopByLevel));
}

void RunEnter(EnemyWork* e) { EnemyRunEnter(e, kRun1Start); }
// Phase 0 moves with the first pace until the helper uses kRun1End, which sets phase 1; from then
// on the stop motion leads to idle.
void RunExec(EnemyWork* e) {
  if (e->phase == 0)
    EnemyMoveExec(e, kRun1Move, kRun1End);
  else
    EnemyStopToIdle(e);
}
// The full run keeps the run speed with the second pace's motions.
void FullRunEnter(EnemyWork* e) { EnemyRunEnter(e, kRun2Start); }
// Same two phases as RunExec, with the second pace's turning motions and its own stop. A stop
// request from the other pace would break the join with the motion playing.
void FullRunExec(EnemyWork* e) {
  if (e->phase == 0)
    EnemyMoveExec(e, kRun2Move, kRun2End);
  else
    EnemyStopToIdle(e);
}

// The turn angle of 45 is not given here but to KindRotateExec; on entry its place is taken by the
// one-degree marker.
void RotateEnter(EnemyWork* e) { EnemyRotateEnter(e, kRotateSpeed, kRotateThreshold, kOneDegreeSteps, kRotateStart); }
// Receives the turn and end tables, since the helper moves the action from phase 0 through 1 and
// 2.
void RotateExec(EnemyWork* e) { KindRotateExec(e, kRotateAngle, kRotateTurn, kRotateAcceleration, kRotateEnd); }

// The order of the tests decides. A held corpse comes first, then the interrupted action, then the
// rocket, and the hit zone last: a rocket kill during a run plays the running death, and one while
// standing idle plays kBrainFall.
void DieEnter(EnemyWork* e) {
  const int before = e->previous_action;
  if (e->die_flags & kDieHeldCorpse)
    EnemyPlayDieRow(e, kHeldDie);
  else if (before == kActRun || before == kActFullRun)
    EnemyPlayDieRow(e, kRunningDie);
  else if (before == kActEat)
    EnemyPlayDieRow(e, kEatingDie);
  else if (e->rocket_kill)
    EnemyPlayDieRow(e, kRocketDie);
  else
    EnemyPlayDieRow(e, kDieRows);
}

// Running at either pace and eating have one flinch each, whatever zone was hit, because the zone
// flinches start from a standing pose. Other actions go to kDamageRows.
void DamageEnter(EnemyWork* e) {
  switch (e->previous_action) {
    case kActRun:
      EnemyPlayRequest(e, MotionRequest{-1, kRun1Dmg, kBlend});
      break;
    case kActFullRun:
      EnemyPlayRequest(e, MotionRequest{-1, kRun2Dmg, kBlend});
      break;
    case kActEat:
      EnemyPlayRequest(e, MotionRequest{-1, kDmgEating, kBlend});
      break;
    default:
      EnemyPlayDamageRow(e, kDamageRows);
      break;
  }
}
// A hit while running keeps running once the flinch is over.
void DamageExec(EnemyWork* e) {
  // Until the flinch has ended nothing else happens, so previous_action still names the action
  // that was interrupted.
  if (!EnemyMotionDone(e, 0.0f)) return;
  const int before = e->previous_action;
  // Both paces resume as they were: a hit in a full run (4) leads back to 4. A hit while eating
  // ends in idle, so the meal is not taken up again.
  EnemyChangeAction(e, before == kActRun || before == kActFullRun ? before : kActIdle);
}

void NoticeEnter(EnemyWork* e) { EnemyNoticeEnter(e, 0.0f, kNotice); }
void LookBackEnter(EnemyWork* e) { EnemyLookBackEnter(e, 0.0f, kLookBack); }

// Starts the motion loop at number 0; LoopExec moves on from there.
void LoopEnter(EnemyWork* e) { EnemySetMotion(e, kIdleA, 0.0f); }
void LoopExec(EnemyWork* e) { EnemyNextMotion(e, kMotionNames); }

void EatEnter(EnemyWork* e) { EnemyPlayRequest(e, kEatIn); }
// There is no branch for phase 1, so eating lasts until EatEnd is called; without that call this
// function does not leave the action.
void EatExec(EnemyWork* e) {
  if (e->phase == 0)
    EnemyRequestAtMotionEnd(e, 0.0f, kEatOn);
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
// Called through the descriptor's eat_end. Both conditions are needed: the action test protects
// other actions that use phase 1, such as a stopping walk, and the phase test drops calls made
// during the start or end motion. A dropped call is not remembered.
void EatEnd(EnemyWork* e) {
  if (EnemyAction(e) == kActEat && e->phase == 1) EnemyPlayRequest(e, kEatOut);
}

// A single motion with -1 for its phase; its row in kActions uses ToIdleAtEnd, which needs no
// phase.
void ShoutEnter(EnemyWork* e) { EnemyPlayRequest(e, kShoutIn); }

// The position of a row is its action number, so the order must follow the shared actions and then
// ParaAction. Attack and escape have null handlers.
const EnemyActionRow kActions[kParaActions] = {
    {IdleEnter, EnemyIdleExec},     // 0 idle
    {FidgetEnter, ToIdleAtEnd},     // 1 fidget
    {WalkEnter, WalkExec},          // 2 walk
    {RunEnter, RunExec},            // 3 run
    {FullRunEnter, FullRunExec},    // 4 full run
    {RotateEnter, RotateExec},      // 5 rotate
    {nullptr, nullptr},             // 6 attack: it never attacks
    {DieEnter, EnemyCorpseUpdate},  // 7 die
    {DamageEnter, DamageExec},      // 8 damage
    {nullptr, nullptr},             // 9 escape
    {NoticeEnter, ToIdleAtEnd},     // 10 notice
    {LookBackEnter, ToIdleAtEnd},   // 11 look back
    {LoopEnter, LoopExec},          // 12 motion loop
    {EatEnter, EatExec},            // 13 eat
    {ShoutEnter, ToIdleAtEnd},      // 14 shout
};

// Turns an action number into a mask bit: eat, number 13, gives 8192. Numbers must stay below 32
// to fit the type.
constexpr uint32_t A(int action) { return 1u << action; }
// kNoTail is all zero, and no event list of this kind holds a tail strike.
constexpr EventFactor kFoot = {0.7f, 0.5f, 30, 1}, kBody = {2.0f, 1.5f, 30, 1}, kNoTail = {0, 0, 0, 0};
constexpr float kTurnRate = 0.1f;
// The two masks have no bit in common (0x0d0 & 0x320 is 0), so one zone bit cannot count for both
// front and back.
constexpr uint32_t kFrontZones = 0x0d0, kBackZones = 0x320;

// Finds the row through the enemy's own kind number and leaves the frame's work to the shared
// update.
void Update(EnemyWork* e) { EnemyKindUpdate(e, EnemyKindRow(e->kind)); }

// Registration happens as a side effect of initializing this constant; its value is just the
// right-hand side of the comma.
const bool kRegistered = (ParasauroKindDescRegister(), true);

}  // namespace

// Mentioning kRegistered keeps the registration and the row together: linking this function brings
// in the initializer above.
DinoKind ParasauroKindRow() {
  (void)kRegistered;
  // Filled by position, so the order must follow DinoKind's members. The tables are handed over as
  // pointers to static arrays and stay valid for the whole run. The bone count comes from sizeof,
  // while the motion and action counts come from the enums. The action mask joins idle, fidget and
  // eat: 1 + 2 + 8192 = 8195; shout is left out.
  return DinoKind{"Parasaurolophus",
                  "PARASAURO",
                  "PARASAURO_RARE",
                  Update,
                  {kActions, kParaActions},
                  kMotionNames,
                  kEvents,
                  kParaMotions,
                  kBones,
                  sizeof kBones / sizeof kBones[0],
                  A(kActIdle) | A(kActFidget) | A(kActEat),
                  kTurnRate,
                  kFrontZones,
                  kBackZones,
                  kDamageRows,
                  kDieRows,
                  kFoot,
                  kBody,
                  kNoTail,
                  nullptr};
}

// May run again: it sets the same two fields each time.
void ParasauroKindDescRegister() {
  // Works on a copy of the present descriptor, so what is already set in its other fields
  // survives. EnemyKindDescOf must have a descriptor for this kind, since the result is read at
  // once.
  EnemyKindDesc d = *EnemyKindDescOf(kEnemyParasauro);
  // The action and its end function belong together: EatEnd acts only while kActEat is running.
  d.eat_action = kActEat;
  d.eat_end = EatEnd;
  EnemyKindDescRegister(kEnemyParasauro, d);
}

/*
 * Drives the Ankylosaurus through a table that pairs an enter and an exec function with an action
 * number. Enter picks a motion and a phase; exec watches the phase each frame and moves on when
 * the motion ends, often back to idle. Update lets the enemy think first and then fires the sound,
 * dust and camera shake tied to the current motion frame. The previous action and phase, with a
 * bath flag in the kind area, let a flinch or a death depend on what it interrupted. The exported
 * functions hand the tables and the kind's hooks to the shared enemy code.
 */
#include "enemy/kind_ankylo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effect/particles.h"
#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_player_link.h"
#include "enemy/enemy_query.h"
#include "enemy/kind_helpers.h"
#include "framework/player_walker.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

// AnkyloWorkStore copies the whole struct into the 256-byte kind area. A larger struct would write
// on into the prey pointer and the fields after it.
static_assert(sizeof(AnkyloWork) <= sizeof(EnemyWork::kind_work), "Ankylosaurus work fits the kind area");

namespace {

// The values index both kMotionNames and kEvents, so a new motion needs a row at the same place in
// both. Numbers 28 and 40 are dummy rows, and 61 has rows but no name here.
enum AnkyloMotion : int32_t {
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
  kAtkTurnL = 41,
  kAtkTurnR = 42,
  kTailStrike = 43,
  kTailShortR = 44,
  kTailShortL = 45,
  kTailLongR = 46,
  kTailLongL = 47,
  kTailChargeMotion = 48,
  kEatStart = 49,
  kEatDuring = 50,
  kEatEnd = 51,
  kAgitation = 52,
  kAgitationThreat = 53,
  kDieRunning = 54,
  kDieDustBathing = 55,
  kRunTurn2R = 56,
  kRunTurn2L = 57,
  kLieFlatStart = 58,
  kLieFlat = 59,
  kLieFlatEnd1 = 60,
  kDustBathLie = 62,
  kDustBathStand = 63,
  kDmgDustBathStand = 64,
  kDmgDustBath = 65,
  kDmgEating = 66,
  kDmgTail = 67,
  kDmgSS = 68,
  kDmgSSLieFlat = 69,
  kRun1Dmg = 70,
  kRun2Dmg = 71,
  kDieLieFlat = 72,
  kAnkyloMotions = 73,
};

// Dust bathing throws dust from the hands towards the feet.
constexpr int32_t kEventDustBath = 4;
// Motion events name a bone by its index here, so the order is fixed by the event lists. The leg
// roots stand twice, at 5 and 6 and again at 10 and 11.
const char* const kBones[] = {"Lhand_eff", "Rhand_eff", "Lankle_eff", "Rankle_eff", "chest_eff", "Lleg_root",
                              "Rleg_root", "tail_eff3", "Larm_root",  "Rarm_root",  "Lleg_root", "Rleg_root"};
// Used by DustBathPartner to pair an arm with the leg on the same side; these must follow the
// order of kBones.
constexpr int32_t kBoneLarm = 8, kBoneRarm = 9, kBoneLleg = 10, kBoneRleg = 11;

// Same order as AnkyloMotion. The end mark sits at index 73, which is kAnkyloMotions, so it is not
// itself a motion.
const char* const kMotionNames[] = {
    "ANKYLO_IDLE_A",
    "ANKYLO_IDLE_B",
    "ANKYLO_IDLE_C",
    "ANKYLO_DMG_IDLE_L1",
    "ANKYLO_DMG_IDLE_L2",
    "ANKYLO_DMG_IDLE_L3",
    "ANKYLO_WALK",
    "ANKYLO_WALK_STOP",
    "ANKYLO_DMG_WALK_L3_FRONT",
    "ANKYLO_DMG_WALK_L3_FRONT_STOP",
    "ANKYLO_DMG_WALK_L3_BACK",
    "ANKYLO_DMG_WALK_L3_BACK_STOP",
    "ANKYLO_DMG_WALK_L3_BODY",
    "ANKYLO_DMG_WALK_L3_BODY_STOP",
    "ANKYLO_RUN_1",
    "ANKYLO_RUN_1_STOP",
    "ANKYLO_RUN_2",
    "ANKYLO_RUN_2_STOP",
    "ANKYLO_TURN_AROUND_R",
    "ANKYLO_TURN_AROUND_L",
    "ANKYLO_NOTICE_R",
    "ANKYLO_NOTICE_L",
    "ANKYLO_TURN_R_START",
    "ANKYLO_TURN_R_DURING",
    "ANKYLO_TURN_R_END",
    "ANKYLO_TURN_L_START",
    "ANKYLO_TURN_L_DURING",
    "ANKYLO_TURN_L_END",
    "dummy",
    "ANKYLO_RUN_TURN1_R",
    "ANKYLO_RUN_TURN1_L",
    "ANKYLO_DMG_S_FOOT_FRONT",
    "ANKYLO_DMG_S_FOOT_BACK",
    "ANKYLO_DMG_S_BODY_BACK",
    "ANKYLO_DMG_S_BODY_FRONT",
    "ANKYLO_DMG_S_NECK",
    "ANKYLO_DMG_S_HEAD",
    "ANKYLO_DMG_L_HEART_FALL",
    "ANKYLO_DMG_L_BRAIN_FALL",
    "ANKYLO_DMG_ACCUM_DIE",
    "dummy",
    "ANKYLO_ATK_TURN_L",
    "ANKYLO_ATK_TURN_R",
    "ANKYLO_TAIL_STRIKE",
    "ANKYLO_TAIL_ATK_S_R",
    "ANKYLO_TAIL_ATK_S_L",
    "ANKYLO_TAIL_ATK_L_R",
    "ANKYLO_TAIL_ATK_L_L",
    "ANKYLO_TAIL_ATK_L_CHARGE",
    "ANKYLO_EAT_START",
    "ANKYLO_EAT_DURING",
    "ANKYLO_EAT_END",
    "ANKYLO_AGITATION",
    "ANKYLO_AGITATION_THREAT",
    "ANKYLO_DMG_L_RUN_INST",
    "ANKYLO_DMG_L_DUST_BATHING",
    "ANKYLO_RUN_TURN2_R",
    "ANKYLO_RUN_TURN2_L",
    "ANKYLO_LIE_FLAT_START",
    "ANKYLO_LIE_FLAT",
    "ANKYLO_LIE_FLAT_END1",
    "ANKYLO_LIE_FLAT_END2",
    "ANKYLO_DUST_BATHING_LIE",
    "ANKYLO_DUST_BATHING_STAND",
    "ANKYLO_DMG_S_DUST_BATHING_STAND",
    "ANKYLO_DMG_S_DUST_BATHING",
    "ANKYLO_DMG_S_EATTING",
    "ANKYLO_DMG_S_TAIL",
    "ANKYLO_DMG_SS",
    "ANKYLO_DMG_SS_LIE_FLAT",
    "ANKYLO_RUN_1_DMG",
    "ANKYLO_RUN_2_DMG",
    "ANKYLO_DMG_L_FLAT_FALL",
    "motion_end",
};
// The fields are frame, cue, volume, bone and type. Cue 2068 is sheet 8, cue 20 (8 x 256 + 20).
// Bones 0 to 3 are the two hands and then the two ankles, here 15 frames apart.
const MotionEvent kEvIdleB[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                {22, 2068, 1.0f, 1, kEventFootFall},
                                {37, 2068, 1.0f, 2, kEventFootFall},
                                {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgIdleL1[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                    {22, 2068, 1.0f, 1, kEventFootFall},
                                    {37, 2068, 1.0f, 2, kEventFootFall},
                                    {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgIdleL2[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                    {22, 2068, 1.0f, 1, kEventFootFall},
                                    {37, 2068, 1.0f, 2, kEventFootFall},
                                    {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgIdleL3[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                    {22, 2068, 1.0f, 1, kEventFootFall},
                                    {37, 2068, 1.0f, 2, kEventFootFall},
                                    {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvWalk[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                               {22, 2068, 1.0f, 1, kEventFootFall},
                               {37, 2068, 1.0f, 2, kEventFootFall},
                               {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvWalkStop[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                   {22, 2068, 1.0f, 1, kEventFootFall},
                                   {37, 2068, 1.0f, 2, kEventFootFall},
                                   {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3Front[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                         {22, 2068, 1.0f, 1, kEventFootFall},
                                         {37, 2068, 1.0f, 2, kEventFootFall},
                                         {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3FrontStop[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                             {22, 2068, 1.0f, 1, kEventFootFall},
                                             {37, 2068, 1.0f, 2, kEventFootFall},
                                             {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3Back[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                        {22, 2068, 1.0f, 1, kEventFootFall},
                                        {37, 2068, 1.0f, 2, kEventFootFall},
                                        {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3BackStop[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                            {22, 2068, 1.0f, 1, kEventFootFall},
                                            {37, 2068, 1.0f, 2, kEventFootFall},
                                            {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3Body[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                        {22, 2068, 1.0f, 1, kEventFootFall},
                                        {37, 2068, 1.0f, 2, kEventFootFall},
                                        {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgWalkL3BodyStop[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                            {22, 2068, 1.0f, 1, kEventFootFall},
                                            {37, 2068, 1.0f, 2, kEventFootFall},
                                            {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRun1[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                               {22, 2068, 1.0f, 1, kEventFootFall},
                               {37, 2068, 1.0f, 2, kEventFootFall},
                               {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRun1Stop[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                   {22, 2068, 1.0f, 1, kEventFootFall},
                                   {37, 2068, 1.0f, 2, kEventFootFall},
                                   {52, 2068, 1.0f, 3, kEventFootFall}};
// The steps of this run come 20 frames apart, not 15 as in the first run.
const MotionEvent kEvRun2[] = {{10, 2068, 1.0f, 0, kEventFootFall},
                               {30, 2068, 1.0f, 1, kEventFootFall},
                               {50, 2068, 1.0f, 2, kEventFootFall},
                               {70, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRun2Stop[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                   {22, 2068, 1.0f, 1, kEventFootFall},
                                   {37, 2068, 1.0f, 2, kEventFootFall},
                                   {52, 2068, 1.0f, 3, kEventFootFall}};
// The event at frame 40 has bone -1, so FireEvents plays its cue at the enemy and returns before
// dust or shake.
const MotionEvent kEvTurnAroundR[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                      {22, 2068, 1.0f, 1, kEventFootFall},
                                      {37, 2068, 1.0f, 2, kEventFootFall},
                                      {40, 4354, 1.0f, -1, kEventSound},
                                      {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnAroundL[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                      {22, 2068, 1.0f, 1, kEventFootFall},
                                      {37, 2068, 1.0f, 2, kEventFootFall},
                                      {40, 4354, 1.0f, -1, kEventSound},
                                      {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvNoticeR[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                  {10, 4352, 1.0f, -1, kEventSound},
                                  {22, 2068, 1.0f, 1, kEventFootFall},
                                  {37, 2068, 1.0f, 2, kEventFootFall},
                                  {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvNoticeL[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                  {10, 4352, 1.0f, -1, kEventSound},
                                  {22, 2068, 1.0f, 1, kEventFootFall},
                                  {37, 2068, 1.0f, 2, kEventFootFall},
                                  {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnRStart[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                     {22, 2068, 1.0f, 1, kEventFootFall},
                                     {37, 2068, 1.0f, 2, kEventFootFall},
                                     {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnRDuring[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                      {22, 2068, 1.0f, 1, kEventFootFall},
                                      {37, 2068, 1.0f, 2, kEventFootFall},
                                      {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnREnd[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                   {22, 2068, 1.0f, 1, kEventFootFall},
                                   {37, 2068, 1.0f, 2, kEventFootFall},
                                   {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnLStart[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                     {22, 2068, 1.0f, 1, kEventFootFall},
                                     {37, 2068, 1.0f, 2, kEventFootFall},
                                     {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnLDuring[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                      {22, 2068, 1.0f, 1, kEventFootFall},
                                      {37, 2068, 1.0f, 2, kEventFootFall},
                                      {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvTurnLEnd[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                   {22, 2068, 1.0f, 1, kEventFootFall},
                                   {37, 2068, 1.0f, 2, kEventFootFall},
                                   {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRunTurn1R[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                    {22, 2068, 1.0f, 1, kEventFootFall},
                                    {37, 2068, 1.0f, 2, kEventFootFall},
                                    {52, 2068, 1.0f, 3, kEventFootFall}};
// The left turn has its own beat, with steps 27 or 28 frames apart, while the right turn keeps the
// 15-frame one.
const MotionEvent kEvRunTurn1L[] = {{13, 2068, 1.0f, 0, kEventFootFall},
                                    {41, 2068, 1.0f, 1, kEventFootFall},
                                    {68, 2068, 1.0f, 2, kEventFootFall},
                                    {96, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSFootFront[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                        {22, 2068, 1.0f, 1, kEventFootFall},
                                        {37, 2068, 1.0f, 2, kEventFootFall},
                                        {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSFootBack[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                       {22, 2068, 1.0f, 1, kEventFootFall},
                                       {37, 2068, 1.0f, 2, kEventFootFall},
                                       {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSBodyBack[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                       {22, 2068, 1.0f, 1, kEventFootFall},
                                       {37, 2068, 1.0f, 2, kEventFootFall},
                                       {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSBodyFront[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                        {22, 2068, 1.0f, 1, kEventFootFall},
                                        {37, 2068, 1.0f, 2, kEventFootFall},
                                        {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSNeck[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                   {22, 2068, 1.0f, 1, kEventFootFall},
                                   {37, 2068, 1.0f, 2, kEventFootFall},
                                   {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSHead[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                   {22, 2068, 1.0f, 1, kEventFootFall},
                                   {37, 2068, 1.0f, 2, kEventFootFall},
                                   {52, 2068, 1.0f, 3, kEventFootFall}};
// The fall lands at frame 48. Its event plays the cue, then throws dust at bone 6 and shakes the
// camera by the body-fall factors.
const MotionEvent kEvDmgLHeartFall[] = {{1, 4360, 1.0f, -1, kEventSound}, {48, 2080, 1.0f, 6, kEventBodyFall}};
const MotionEvent kEvDmgLBrainFall[] = {{10, 4360, 1.0f, -1, kEventSound}, {54, 2080, 1.0f, 6, kEventBodyFall}};
const MotionEvent kEvDmgAccumDie[] = {{20, 4360, 1.0f, -1, kEventSound}, {48, 2080, 1.0f, 4, kEventBodyFall}};
// The tail lands at frame 35, the same number as the swing frames of the third row of kTailForms,
// so dust, shake and the hit test on the player fall together. Change both or neither.
const MotionEvent kEvTailStrike[] = {{20, 2082, 1.0f, -1, kEventSound}, {35, 2079, 1.0f, 7, kEventTailStrike}};
const MotionEvent kEvTailAtkSR[] = {{1, 2082, 1.0f, -1, kEventSound}};
const MotionEvent kEvTailAtkSL[] = {{1, 2082, 1.0f, -1, kEventSound}};
// The swing sound leads the hit: it plays at frame 24, while the long form tests for a hit at
// frame 35.
const MotionEvent kEvTailAtkLR[] = {{24, 2082, 1.0f, -1, kEventSound}};
const MotionEvent kEvTailAtkLL[] = {{24, 2082, 1.0f, -1, kEventSound}};
const MotionEvent kEvTailAtkLCharge[] = {{38, 4353, 1.0f, -1, kEventSound}};
const MotionEvent kEvEatStart[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                   {22, 2068, 1.0f, 1, kEventFootFall},
                                   {37, 2068, 1.0f, 2, kEventFootFall},
                                   {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvEatDuring[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                    {22, 2068, 1.0f, 1, kEventFootFall},
                                    {37, 2068, 1.0f, 2, kEventFootFall},
                                    {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvEatEnd[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                 {22, 2068, 1.0f, 1, kEventFootFall},
                                 {37, 2068, 1.0f, 2, kEventFootFall},
                                 {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvAgitation[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                    {22, 2068, 1.0f, 1, kEventFootFall},
                                    {25, 4353, 1.0f, -1, kEventSound},
                                    {37, 2068, 1.0f, 2, kEventFootFall},
                                    {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvAgitationThreat[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                          {20, 4352, 1.0f, -1, kEventSound},
                                          {22, 2068, 1.0f, 1, kEventFootFall},
                                          {37, 2068, 1.0f, 2, kEventFootFall},
                                          {52, 2068, 1.0f, 3, kEventFootFall}};
// The body comes down twice, at frames 39 and 66, and the tail follows at 166, so one death shakes
// the camera three times.
const MotionEvent kEvDmgLRunInst[] = {{15, 4360, 1.0f, -1, kEventSound},
                                      {39, 2081, 1.0f, 6, kEventBodyFall},
                                      {66, 2081, 1.0f, 6, kEventBodyFall},
                                      {166, 2074, 1.0f, 7, kEventTailStrike}};
const MotionEvent kEvDmgLDustBathing[] = {{1, 4360, 1.0f, -1, kEventSound}};
const MotionEvent kEvRunTurn2R[] = {{10, 2068, 1.0f, 0, kEventFootFall},
                                    {30, 2068, 1.0f, 1, kEventFootFall},
                                    {50, 2068, 1.0f, 2, kEventFootFall},
                                    {70, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRunTurn2L[] = {{13, 2068, 1.0f, 0, kEventFootFall},
                                    {41, 2068, 1.0f, 1, kEventFootFall},
                                    {68, 2068, 1.0f, 2, kEventFootFall},
                                    {96, 2068, 1.0f, 3, kEventFootFall}};
// The voice cue at frame 106 lies between the third and fourth steps. Lists are kept in frame
// order for reading; FireEvents searches the whole list and does not rely on it.
const MotionEvent kEvLieFlatStart[] = {{16, 2068, 1.0f, 0, kEventFootFall},
                                       {48, 2068, 1.0f, 1, kEventFootFall},
                                       {81, 2068, 1.0f, 2, kEventFootFall},
                                       {106, 4362, 1.0f, -1, kEventSound},
                                       {113, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvLieFlat[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                  {22, 2068, 1.0f, 1, kEventFootFall},
                                  {37, 2068, 1.0f, 2, kEventFootFall},
                                  {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvLieFlatEnd1[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                      {22, 2068, 1.0f, 1, kEventFootFall},
                                      {37, 2068, 1.0f, 2, kEventFootFall},
                                      {52, 2068, 1.0f, 3, kEventFootFall}};
// Motion 61 is not named in AnkyloMotion, but its row must stay so that the later motions keep
// their index.
const MotionEvent kEvLieFlatEnd2[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                      {22, 2068, 1.0f, 1, kEventFootFall},
                                      {37, 2068, 1.0f, 2, kEventFootFall},
                                      {52, 2068, 1.0f, 3, kEventFootFall}};
// Dust throws with cue -1 are silent, while those at frames 205 and 255 also play 4361. Bones 9
// and 8 alternate, so the dust comes from the right and the left arm in turn.
const MotionEvent kEvDustBathingLie[] = {{35, 2068, 1.0f, 0, kEventFootFall},  {105, 2068, 1.0f, 1, kEventFootFall},
                                         {125, 4361, 1.0f, -1, kEventSound},   {144, -1, 1.0f, 9, kEventDustBath},
                                         {170, -1, 1.0f, 8, kEventDustBath},   {175, 2068, 1.0f, 2, kEventFootFall},
                                         {205, 4361, 1.0f, 9, kEventDustBath}, {235, -1, 1.0f, 8, kEventDustBath},
                                         {245, 2068, 1.0f, 3, kEventFootFall}, {255, 4361, 1.0f, 9, kEventDustBath}};
const MotionEvent kEvDustBathingStand[] = {{10, 2068, 1.0f, 0, kEventFootFall}, {20, -1, 1.0f, 8, kEventDustBath},
                                           {30, 2068, 1.0f, 1, kEventFootFall}, {50, 2068, 1.0f, 2, kEventFootFall},
                                           {60, -1, 1.0f, 9, kEventDustBath},   {70, 2068, 1.0f, 3, kEventFootFall}};
// The flinch while standing up still throws dust once, at frame 36. The next step is at 37 because
// one frame fires a single event.
const MotionEvent kEvDmgSDustBathingStand[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                               {22, 2068, 1.0f, 1, kEventFootFall},
                                               {36, -1, 1.0f, 9, kEventDustBath},
                                               {37, 2068, 1.0f, 2, kEventFootFall},
                                               {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSDustBathing[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                          {22, 2068, 1.0f, 1, kEventFootFall},
                                          {37, 2068, 1.0f, 2, kEventFootFall},
                                          {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSEatting[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                      {22, 2068, 1.0f, 1, kEventFootFall},
                                      {37, 2068, 1.0f, 2, kEventFootFall},
                                      {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSTail[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                   {22, 2068, 1.0f, 1, kEventFootFall},
                                   {37, 2068, 1.0f, 2, kEventFootFall},
                                   {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSs[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                {22, 2068, 1.0f, 1, kEventFootFall},
                                {37, 2068, 1.0f, 2, kEventFootFall},
                                {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgSsLieFlat[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                       {22, 2068, 1.0f, 1, kEventFootFall},
                                       {37, 2068, 1.0f, 2, kEventFootFall},
                                       {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRun1Dmg[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                  {22, 2068, 1.0f, 1, kEventFootFall},
                                  {37, 2068, 1.0f, 2, kEventFootFall},
                                  {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvRun2Dmg[] = {{7, 2068, 1.0f, 0, kEventFootFall},
                                  {22, 2068, 1.0f, 1, kEventFootFall},
                                  {37, 2068, 1.0f, 2, kEventFootFall},
                                  {52, 2068, 1.0f, 3, kEventFootFall}};
const MotionEvent kEvDmgLFlatFall[] = {{15, 4360, 1.0f, -1, kEventSound}, {49, 2080, 1.0f, 4, kEventBodyFall}};
// Indexed by motion number. The counts are written by hand and must equal the list lengths, since
// FireEvents reads that many entries. Motions without events, such as the attack turns 41 and 42,
// keep an empty row to hold their place.
const MotionEventList kEvents[] = {
    {nullptr, 0},
    {kEvIdleB, 4},
    {nullptr, 0},
    {kEvDmgIdleL1, 4},
    {kEvDmgIdleL2, 4},
    {kEvDmgIdleL3, 4},
    {kEvWalk, 4},
    {kEvWalkStop, 4},
    {kEvDmgWalkL3Front, 4},
    {kEvDmgWalkL3FrontStop, 4},
    {kEvDmgWalkL3Back, 4},
    {kEvDmgWalkL3BackStop, 4},
    {kEvDmgWalkL3Body, 4},
    {kEvDmgWalkL3BodyStop, 4},
    {kEvRun1, 4},
    {kEvRun1Stop, 4},
    {kEvRun2, 4},
    {kEvRun2Stop, 4},
    {kEvTurnAroundR, 5},
    {kEvTurnAroundL, 5},
    {kEvNoticeR, 5},
    {kEvNoticeL, 5},
    {kEvTurnRStart, 4},
    {kEvTurnRDuring, 4},
    {kEvTurnREnd, 4},
    {kEvTurnLStart, 4},
    {kEvTurnLDuring, 4},
    {kEvTurnLEnd, 4},
    {nullptr, 0},
    {kEvRunTurn1R, 4},
    {kEvRunTurn1L, 4},
    {kEvDmgSFootFront, 4},
    {kEvDmgSFootBack, 4},
    {kEvDmgSBodyBack, 4},
    {kEvDmgSBodyFront, 4},
    {kEvDmgSNeck, 4},
    {kEvDmgSHead, 4},
    {kEvDmgLHeartFall, 2},
    {kEvDmgLBrainFall, 2},
    {kEvDmgAccumDie, 2},
    {nullptr, 0},
    {nullptr, 0},
    {nullptr, 0},
    {kEvTailStrike, 2},
    {kEvTailAtkSR, 1},
    {kEvTailAtkSL, 1},
    {kEvTailAtkLR, 1},
    {kEvTailAtkLL, 1},
    {kEvTailAtkLCharge, 1},
    {kEvEatStart, 4},
    {kEvEatDuring, 4},
    {kEvEatEnd, 4},
    {kEvAgitation, 5},
    {kEvAgitationThreat, 5},
    {kEvDmgLRunInst, 4},
    {kEvDmgLDustBathing, 1},
    {kEvRunTurn2R, 4},
    {kEvRunTurn2L, 4},
    {kEvLieFlatStart, 5},
    {kEvLieFlat, 4},
    {kEvLieFlatEnd1, 4},
    {kEvLieFlatEnd2, 4},
    {kEvDustBathingLie, 10},
    {kEvDustBathingStand, 6},
    {kEvDmgSDustBathingStand, 5},
    {kEvDmgSDustBathing, 4},
    {kEvDmgSEatting, 4},
    {kEvDmgSTail, 4},
    {kEvDmgSs, 4},
    {kEvDmgSsLieFlat, 4},
    {kEvRun1Dmg, 4},
    {kEvRun2Dmg, 4},
    {kEvDmgLFlatFall, 2},
};

constexpr float kBlend = 10.0f;
constexpr uint32_t kLegs = kHitLleg | kHitRleg, kArms = kHitLarm | kHitRarm;
// The second value is the phase. It is 1 here because DamageExec reads phase 0 as a flinch in the
// dust bath and would send the enemy back there. The last row, with mask 0, takes hits outside the
// listed zones.
const EnemyDamageRow kDamageRows[] = {
    {kArms, 1, kDmgFootFront, kBlend}, {kLegs, 1, kDmgFootBack, kBlend}, {kHitChest | kHitWaist, 1, kDmgSS, kBlend},
    {kHitNeck, 1, kDmgNeck, kBlend},   {kHitHead, 1, kDmgHead, kBlend},  {kHitTail, 1, kDmgTail, kBlend},
    {0, 1, kDmgBodyFront, kBlend},
};
// Phase 1 tells DieExec that the fall itself is already playing. A leg hit gives the running fall,
// which kShortDieRows leaves out.
const EnemyDamageRow kDieRows[] = {
    {kHitHead, 1, kBrainFall, kBlend},  {kHitChest, 1, kHeartFall, kBlend}, {kLegs, 1, kDieRunning, kBlend},
    {kHitWaist, 1, kHeartFall, kBlend}, {0, 1, kAccumDie, kBlend},
};
// The death while bathing in dust: no running fall.
const EnemyDamageRow kShortDieRows[] = {
    {kHitHead, 1, kBrainFall, kBlend},
    {kHitChest, 1, kHeartFall, kBlend},
    {kHitWaist, 1, kHeartFall, kBlend},
    {0, 1, kAccumDie, kBlend},
};
// The one death row with phase 0: the enemy first finishes this standing motion, and DieExec then
// picks the real fall by the zone that was hit.
const EnemyDamageRow kStandingUpDie[] = {{0, 0, kDmgDustBathStand, 20.0f}};
// Lists with a default row alone force one motion whatever zone was hit.
const EnemyDamageRow kLyingDie[] = {{0, 1, kDieLieFlat, kBlend}};
const EnemyDamageRow kRunningDie[] = {{0, 1, kDieRunning, kBlend}};
const EnemyDamageRow kBathingDie[] = {{0, 1, kDieDustBathing, 20.0f}};
const EnemyDamageRow kRocketDie[] = {{0, 1, kBrainFall, kBlend}};
// Motion frame that splits the bath for DieEnter. It is compared with the lying or the standing
// motion, depending on the phase.
constexpr float kBathDieFrame = 120.0f;

// One idle for each damage level, 0 to 3. The -1 leaves the phase unchanged.
const MotionRequest kIdleByLevel[4] = {
    {-1, kIdleA, 20.0f}, {-1, kDmgIdleL1, 20.0f}, {-1, kDmgIdleL2, 20.0f}, {-1, kDmgIdleL3, 20.0f}};
const MotionRequest kFidget[2] = {{-1, kIdleB, kBlend}, {-1, kIdleC, kBlend}};
// Chosen by side; the third entry repeats the right-hand motion.
const MotionRequest kNotice[kSides] = {{-1, kNoticeR, kBlend}, {-1, kNoticeL, kBlend}, {-1, kNoticeR, kBlend}};
const MotionRequest kLookBack[kSides] = {
    {-1, kTurnAroundR, kBlend}, {-1, kTurnAroundL, kBlend}, {-1, kTurnAroundR, kBlend}};

// Walk and stop by damage level; level 3 by the largest damage sum (front,
// back, body).
const MotionRequest kWalkPlain[3] = {{0, kWalk, kBlend}, {0, kWalk, kBlend}, {0, kWalk, kBlend}};
// The order is front, back, body, matching the damage sums, and kStopHurt must keep it too, or a
// limp would end in the wrong stop.
const MotionRequest kWalkHurt[3] = {{0, kWalkFront, kBlend}, {0, kWalkBack, kBlend}, {0, kWalkBody, kBlend}};
const MotionRequest* const kWalkByLevel[4] = {kWalkPlain, kWalkPlain, kWalkPlain, kWalkHurt};
// Three equal entries let the levels below 3 go through the same lookup as level 3. Phase 1 makes
// WalkExec wait for the stop to play out.
const MotionRequest kStopPlain[3] = {{1, kWalkStop, 0}, {1, kWalkStop, 0}, {1, kWalkStop, 0}};
const MotionRequest kStopHurt[3] = {{1, kWalkFrontStop, 0}, {1, kWalkBackStop, 0}, {1, kWalkBodyStop, 0}};
const MotionRequest* const kStopByLevel[4] = {kStopPlain, kStopPlain, kStopPlain, kStopHurt};
constexpr float kMoveAcceleration = 0.015f, kMoveTurnThreshold = 10.0f, kWalkTurn = 40.0f;

// Phase 0 is the run itself and phase 1 the stop, the same split as in the walk.
const MotionRequest kRun1Start = {0, kRun1, kBlend}, kRun1End = {1, kRun1Stop, 0};
const MotionRequest kRun2Start = {0, kRun2, kBlend}, kRun2End = {1, kRun2Stop, 0};
// The two runs share acceleration and threshold and differ in their motions: straight, right turn
// and left turn.
const EnemyMoveParams kRun1Move = {kMoveAcceleration, kMoveTurnThreshold, kRun1, kRunTurn1R, kRunTurn1L, 90.0f};
const EnemyMoveParams kRun2Move = {kMoveAcceleration, kMoveTurnThreshold, kRun2, kRunTurn2R, kRunTurn2L, 90.0f};

// Rotation uses three phases: 0 starts the turn, 1 holds it and 2 ends it, with one motion set per
// side.
const MotionRequest kRotateStart[kSides] = {
    {0, kTurnRStart, kBlend}, {0, kTurnLStart, kBlend}, {0, kTurnRStart, kBlend}};
const MotionRequest kRotateTurn[kSides] = {{1, kTurnRDuring, 0}, {1, kTurnLDuring, 0}, {1, kTurnRDuring, 0}};
const MotionRequest kRotateEnd[kSides] = {{2, kTurnREnd, 0}, {2, kTurnLEnd, 0}, {2, kTurnREnd, 0}};
constexpr float kRotateSpeed = 0.002f, kRotateThreshold = 10.0f, kRotateAngle = 45.0f;

// Swing angle in degrees, then the frame of the hit: short, long and strike. The attack variant is
// the index, so the order must match the three constants below.
const AnkyloTailForm kTailForms[] = {{40.0f, 20}, {80.0f, 35}, {45.0f, 35}};
constexpr int32_t kTailShort = 0, kTailLong = 1, kTailStrikeForm = 2;
constexpr int32_t kTailForms_ = sizeof kTailForms / sizeof kTailForms[0];
constexpr float kTailSlack = 3.0f;        // degrees the tail reaches past its swing
// Used twice, as the divisor for the turn step and as the last frame on which it is applied; the
// two must stay equal for the turn to come out right.
constexpr float kTailTurnFrames = 80.0f;  // the attack turn turns over this many frames
const EnemyMoveParams kApproachMove = {kMoveAcceleration, kMoveTurnThreshold, kRun2, kRunTurn2R, kRunTurn2L, 90.0f};
const MotionRequest kTailChargeIn = {kTailCharge, kTailChargeMotion, kBlend};
// The strike on a Tyrannosaurus tests its hit on this frame and does not use the swing frames of
// the form.
constexpr int32_t kTRexStrikeFrame = 5;
constexpr int kTRexStruck = 14;  // the Tyrannosaurus' action when a tail strikes it
constexpr uint32_t kCollPushApart = 0x8;

// Eating goes in with phase 0, is held in phase 1 and leaves in phase 2. HoldExec relies on these
// numbers, and lying flat uses them in the same way.
const MotionRequest kEatIn = {0, kEatStart, kBlend}, kEatOn = {1, kEatDuring, 0}, kEatOut = {2, kEatEnd, kBlend};
const MotionRequest kAgitateIn = {0, kAgitation, kBlend}, kAgitateOn = {1, kAgitationThreat, 0};
const MotionRequest kLieIn = {0, kLieFlatStart, kBlend}, kLieOn = {1, kLieFlat, 0};
// Lying down again starts at the held phase, so the long lie-down motion is not repeated after a
// flinch.
const MotionRequest kLieAgain = {1, kLieFlat, kBlend}, kLieOut = {2, kLieFlatEnd1, kBlend};
const MotionRequest kBathIn = {0, kDustBathLie, kBlend}, kBathStand = {1, kDustBathStand, 0};
// Takes the place of kBathStand after a flinch on the ground. Both use phase 1, so DustBathExec
// ends either in the same way.
const MotionRequest kBathHitStand = {1, kDmgDustBathStand, kBlend};

void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }
// Reads the whole work struct, changes one field and stores it back, so the saved Tyrannosaurus id
// survives.
void SetDustBathing(EnemyWork* e, int32_t on) {
  AnkyloWork w = AnkyloWorkOf(e);
  w.dust_bathing = on;
  AnkyloWorkStore(e, w);
}
bool Done(const EnemyWork* e) { return EnemyMotionDone(e, 0.0f); }
float Frame(const EnemyWork* e) { return e->task.model.frame; }

void IdleEnter(EnemyWork* e) {
  // A bath can be cut short without reaching its own end. Clearing the flag here keeps a later
  // death after a flinch from being taken for one in the bath.
  SetDustBathing(e, 0);
  EnemyIdleEnter(e, kIdleByLevel);
}
void FidgetEnter(EnemyWork* e) { EnemyFidgetEnter(e, kFidget); }

void WalkEnter(EnemyWork* e) { EnemyWalkEnter(e, *EnemyDamageLevelRequestPtr(e, kWalkByLevel)); }
// Phase 0 walks and phase 1 plays the stop. The walk turns to phase 1 through the stop request
// handed to EnemyMoveExec.
void WalkExec(EnemyWork* e) {
  if (e->phase != 0) {
    ToIdleAtEnd(e);
    return;
  }
  // Looked up again on each walking frame, so a wound taken since the start can change the gait.
  // The same motion serves straight and both turns, because the walk has no turning motions.
  const int32_t m = EnemyDamageLevelRequestPtr(e, kWalkByLevel)->motion;
  const EnemyMoveParams p = {kMoveAcceleration, kMoveTurnThreshold, m, m, m, kWalkTurn};
  EnemyMoveExec(e, p, *EnemyDamageLevelRequestPtr(e, kStopByLevel));
}
void RunEnter(EnemyWork* e) { EnemyRunEnter(e, kRun1Start); }
void RunExec(EnemyWork* e) { KindMoveThenIdle(e, kRun1Move, kRun1End); }
void FullRunEnter(EnemyWork* e) { EnemyRunEnter(e, kRun2Start); }
void FullRunExec(EnemyWork* e) { KindMoveThenIdle(e, kRun2Move, kRun2End); }

void RotateEnter(EnemyWork* e) { EnemyRotateEnter(e, kRotateSpeed, kRotateThreshold, kRotateAngle, kRotateStart); }
void RotateExec(EnemyWork* e) { KindRotateExec(e, kRotateAngle, kRotateTurn, kMoveAcceleration, kRotateEnd); }

// Distance on the ground, with height left out: offsets of 3 in x and 4 in z give 5 whatever y is.
float FlatDistance(const zvVec& a, const zvVec& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return sqrtf(dx * dx + dz * dz);
}

// Turns the tail towards p: the attack turn, or straight to the charge
// when the tail already covers it.
void TailSetUp(EnemyWork* e, const zvVec& p, const AnkyloTailForm& form) {
  // Measured from the back because the tail does the hitting. The target counts as covered when it
  // lies within half the swing plus the slack on either side.
  const float a = EnemyAngleFromBack(e, p);
  const float half = form.swing_angle * 0.5f;
  // Kept for TRexTailExec, which picks the side of its swing from this sign after the charge.
  e->target_angle = a;
  // With the long form half is 40, so a target up to 43 degrees off goes straight to the charge.
  if (fabsf(a) <= half + kTailSlack) {
    EnemyPlayRequest(e, kTailChargeIn);
  } else if (a > 0.0f) {
    EnemyPlayRequest(e, MotionRequest{kTailTurn, kAtkTurnR, kBlend});
    // Turns just until the target reaches the edge of the swing. With the long form and a target
    // at 100 degrees the step is (100 - 40) / 80 = 0.75 a frame.
    e->turn_step = (a - half) / kTailTurnFrames;
  } else {
    EnemyPlayRequest(e, MotionRequest{kTailTurn, kAtkTurnL, kBlend});
    // The mirror case: at -100 degrees the step is (-100 + 40) / 80 = -0.75.
    e->turn_step = (a + half) / kTailTurnFrames;
  }
}
void TurnWhileAttackTurn(EnemyWork* e) {
  // The step was worked out for this many frames. Without the limit a longer motion would carry
  // the turn past the edge of the swing.
  if (Frame(e) <= kTailTurnFrames) ObjRotateLocalY(&e->task, e->turn_step);
}

void TailEnter(EnemyWork* e) {
  const AnkyloTailForm& form = AnkyloTailFormOf(e->attack_kind);
  // Two conditions lead to an approach: the attack kind asks for a point, and that point is not
  // yet inside the attack cone within the arrive distance. Otherwise the tail is aimed at once.
  const bool approach = (e->attack_kind & kAttackToPoint) &&
                        !CheckPosInViewCone3D(&e->task, e->move_target, e->attack_angle, e->arrive_distance);
  if (approach) {
    EnemyMoveStart(e, kRun2, kBlend);
    // The phase is set after EnemyMoveStart so that the approach phase is what TailExec finds on
    // the next frame.
    e->phase = kTailApproach;
    e->target_speed = e->full_run_speed;
  } else {
    TailSetUp(e, GetWalkerPosition(), form);
  }
  // Drops a stop request left from an earlier attack, which would otherwise break off this
  // approach on its first frame.
  e->stop_attack_move = 0;
}

void TailApproach(EnemyWork* e, const AnkyloTailForm& form) {
  // Chasing the player moves the goal each frame, so the run might never arrive. The counter ends
  // it: with a limit of 100 the chase breaks off when the count reaches 101.
  if (e->attack_kind & kAttackFollowPlayer) {
    e->move_target = GetWalkerPosition();
    e->move_counter += 1;
    if (e->move_counter > e->move_counter_limit) {
      e->phase = kTailBreakOff;
      return;
    }
  }
  // Tested before moving, so a stop request ends the run without another step or hit test.
  if (e->stop_attack_move) {
    e->phase = kTailBreakOff;
    return;
  }
  EnemyMoveUpdate(e, kApproachMove);
  // The body can hit the player during the run, before the tail is used.
  EnemyAttackHitPlayer(e);
  // On arrival the tail is aimed at where the player is now, which need not be the point it ran
  // to.
  if (e->move_substate == kMoveStopped) TailSetUp(e, GetWalkerPosition(), form);
}

void TailSwingStart(EnemyWork* e, const AnkyloTailForm& form) {
  const float a = EnemyAngleFromBack(e, GetWalkerPosition());
  // The charge motion must play out first; nothing is requested before then.
  if (!Done(e)) return;
  const int32_t f = e->attack_kind & kAttackVariantMask;
  // The strike form keeps this motion. The long form takes the long swings, and the remaining
  // variants the short ones, which agrees with the fallback in AnkyloTailFormOf.
  int32_t motion = kTailStrike;
  if (f == kTailLong)
    motion = a < 0.0f ? kTailLongR : kTailLongL;
  else if (f != kTailStrikeForm)
    motion = a < 0.0f ? kTailShortR : kTailShortL;
  EnemyPlayRequest(e, MotionRequest{kTailSwing, motion, 0});
  e->turn_step = (a - form.swing_angle * 0.5f) / static_cast<float>(form.swing_frames);
}

void TailSwing(EnemyWork* e, const AnkyloTailForm& form) {
  const float frame = Frame(e);
  const float hit_frame = static_cast<float>(form.swing_frames);
  // Turning stops when the hit frame is reached, so the facing is settled when the angle is tested
  // below.
  if (frame < hit_frame) ObjRotateLocalY(&e->task, e->turn_step);
  // The equality limits the test to a single frame value, 20 for the short form and 35 for the
  // others. The player must also be in camera view and within attack range.
  if (frame == hit_frame && KindInCameraView(e) && e->player_distance <= e->attack_range) {
    const float a = EnemyAngleFromBack(e, GetWalkerPosition());
    // The full swing angle counts here, not half of it: the short form hits below 43 degrees and
    // the long form below 83.
    if (fabsf(a) < form.swing_angle + kTailSlack) EnemyAttackHitsPlayerAlt(e);
  }
  ToIdleAtEnd(e);
}

void TailExec(EnemyWork* e) {
  const AnkyloTailForm& form = AnkyloTailFormOf(e->attack_kind);
  switch (e->phase) {
    case kTailApproach:
      TailApproach(e, form);
      break;
    case kTailTurn:
      TurnWhileAttackTurn(e);
      if (!Done(e)) break;
      // The player may have moved during the turn, so both angle and range are checked again. The
      // short form charges up to 40 degrees; beyond that, or out of range, the attack is dropped
      // for idle.
      if (fabsf(EnemyAngleFromBack(e, GetWalkerPosition())) <= form.swing_angle &&
          e->player_distance <= e->attack_range)
        EnemyPlayRequest(e, kTailChargeIn);
      else
        EnemyChangeAction(e, kActIdle);
      break;
    case kTailCharge:
      TailSwingStart(e, form);
      break;
    case kTailSwing:
      TailSwing(e, form);
      break;
    // The break-off ends in two steps: the run motion plays out, then a stop motion plays under
    // kTailBreakOffStop, which the default case takes to idle.
    case kTailBreakOff:
      EnemySpeedUpStep(e, kMoveAcceleration, nullptr);
      EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{kTailBreakOffStop, kRun2Stop, 0});
      break;
    default:
      ToIdleAtEnd(e);
      break;
  }
}

// The Tyrannosaurus the strike was aimed at, while that same enemy still
// holds the slot: a freed slot may since hold another enemy.
EnemyWork* TRexTarget(EnemyWork* e) {
  EnemyWork* t = e->prey;
  // The id saved by TRexTailEnter is what tells the same enemy from a new one in the slot. Failing
  // one test gives null, so TRexTailExec has a single thing to check.
  if (t == nullptr || !t->task.active || t->kind != kEnemyTRex || t->id != AnkyloWorkOf(e).trex_id) return nullptr;
  return t;
}

// The Tyrannosaurus lets go of a carcass it holds before the strike takes
// its prey field.
void StrikeTRex(EnemyWork* e, EnemyWork* t) {
  EnemyWork* held = t->prey;
  // Just a held carcass is released. A living prey, or this Ankylosaurus itself, keeps its state.
  if (held != nullptr && held != e && (held->die_flags & kDieHeldCorpse)) {
    // The carcass gets its own time now that nobody holds it: 60 to 299, drawn at random so that
    // carcasses do not all vanish after the same wait.
    EnemyStartCorpseTimer(held, rand() % 240 + 60);
    held->collision |= kCollPushApart;
    t->collision |= kCollPushApart;
  }
  // The striker is stored before the action changes, so the struck action can find out who hit it
  // from the moment it starts.
  t->prey = e;
  EnemyChangeAction(t, kTRexStruck);
}

void TRexTailEnter(EnemyWork* e) {
  EnemyWork* t = e->prey;
  // The prey field names the target and must be set before this action is asked for. Without one
  // there is nothing to aim at, and the enemy idles.
  if (t == nullptr) {
    EnemyChangeAction(e, kActIdle);
    return;
  }
  AnkyloWork w = AnkyloWorkOf(e);
  // Saved before the aim is set up, because TRexTarget compares it on the following frames.
  w.trex_id = t->id;
  AnkyloWorkStore(e, w);
  TailSetUp(e, t->task.position, AnkyloTailFormOf(e->attack_kind));
}

void TRexTailExec(EnemyWork* e) {
  const AnkyloTailForm& form = AnkyloTailFormOf(e->attack_kind);
  EnemyWork* t = TRexTarget(e);
  // Losing the target before the swing cancels the attack, which also keeps the turn case below
  // from using a null target. Once the swing has begun it plays out and simply hits nothing.
  if (e->phase == 0 || (t == nullptr && e->phase < kTailSwing)) {
    EnemyChangeAction(e, kActIdle);
    return;
  }
  switch (e->phase) {
    case kTailTurn:
      TurnWhileAttackTurn(e);
      if (!Done(e)) break;
      // The range is measured to the Tyrannosaurus itself, because player_distance is about the
      // player.
      if (fabsf(EnemyAngleFromBack(e, t->task.position)) <= form.swing_angle &&
          FlatDistance(e->task.position, t->task.position) <= e->attack_range)
        EnemyPlayRequest(e, kTailChargeIn);
      else
        EnemyChangeAction(e, kActIdle);
      break;
    case kTailCharge:
      // The side was settled in TailSetUp and is not measured again. This attack uses the long
      // swings whatever its form; the form supplies the angles.
      EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{kTailSwing, e->target_angle >= 0.0f ? kTailLongL : kTailLongR, 0});
      break;
    default:
      // A target already in its die action is left alone, so the strike cannot pull it out of its
      // death.
      if (Frame(e) == static_cast<float>(kTRexStrikeFrame) && t != nullptr && EnemyAction(t) != kActDie) {
        const float d = FlatDistance(e->task.position, t->task.position);
        const float reach = e->attack_range + kTailSlack;
        // Squares are compared in place of the bare distances, with the same slack of 3 on range
        // and angle: an attack range of 200 reaches to 203.
        if (d * d <= reach * reach && fabsf(EnemyAngleFromBack(e, t->task.position)) < form.swing_angle + kTailSlack)
          StrikeTRex(e, t);
      }
      ToIdleAtEnd(e);
      break;
  }
}

// The tests run from the special cases to the general one, and their order decides. A rocket kill
// on a running enemy still gives the running fall, because the run is tested first.
void DieEnter(EnemyWork* e) {
  const int before = e->previous_action;
  // After a flinch the previous action is damage, which hides the bath; the flag is what still
  // tells of it.
  if (AnkyloWorkOf(e).dust_bathing && before == kActDamage) {
    EnemyPlayDieRow(e, kStandingUpDie);
  } else if (before == kAnkyloLieFlat) {
    EnemyPlayDieRow(e, kLyingDie);
  } else if (before == kActRun || before == kActFullRun) {
    EnemyPlayDieRow(e, kRunningDie);
  } else if (before == kAnkyloDustBathing) {
    // Lying, the late part of the bath still falls as bathing; standing up,
    // the early part.
    const bool late = Frame(e) >= kBathDieFrame;
    // The frame still belongs to the bath here, so it must be read before a die motion is
    // requested. Lying at frame 150 gives the bathing fall and at frame 30 the short rows;
    // standing up it is the other way round.
    const bool bathing_fall = e->previous_phase == 0 ? late : Frame(e) <= kBathDieFrame;
    EnemyPlayDieRow(e, bathing_fall ? kBathingDie : kShortDieRows);
  } else if (e->rocket_kill) {
    EnemyPlayDieRow(e, kRocketDie);
  } else {
    EnemyPlayDieRow(e, kDieRows);
  }
}
// A death that began standing up from the bath falls by the zone once up.
void DieExec(EnemyWork* e) {
  // From phase 1 on the fall is chosen, and the corpse is updated each frame. Phase 0 comes from
  // kStandingUpDie alone.
  if (e->phase != 0) {
    EnemyCorpseUpdate(e);
    return;
  }
  if (!Done(e)) return;
  // Head comes before chest when both bits are set.
  const int32_t m = (e->hit_zones & kHitHead) ? kBrainFall : (e->hit_zones & kHitChest) ? kHeartFall : kAccumDie;
  EnemyPlayRequest(e, MotionRequest{1, m, kBlend});
}

// The interrupted action picks the flinch. The fixed cases ignore the zone; the default goes by
// it.
void DamageEnter(EnemyWork* e) {
  switch (e->previous_action) {
    case kActRun:
      EnemyPlayRequest(e, MotionRequest{1, kRun1Dmg, kBlend});
      break;
    case kActFullRun:
      EnemyPlayRequest(e, MotionRequest{1, kRun2Dmg, kBlend});
      break;
    case kAnkyloEat:
      EnemyPlayRequest(e, MotionRequest{1, kDmgEating, kBlend});
      break;
    case kAnkyloLieFlat:
      EnemyPlayRequest(e, MotionRequest{1, kDmgSSLieFlat, kBlend});
      break;
    case kAnkyloDustBathing:
      // Still lying: phase 0 marks this flinch, and DamageExec answers it by going back to the
      // bath.
      if (e->previous_phase == 0) {
        EnemyPlayRequest(e, MotionRequest{0, kDmgDustBath, 30.0f});
      } else {
        // Standing up, the bath absorbs the hit.
        e->phase = 1;
        // Goes straight back without a flinch motion. Phase 1 is set first so that DustBathEnter
        // can tell from the previous phase that the enemy is already standing.
        EnemyChangeAction(e, kAnkyloDustBathing);
      }
      break;
    default:
      EnemyPlayDamageRow(e, kDamageRows);
      break;
  }
}
void DamageExec(EnemyWork* e) {
  if (!Done(e)) return;
  if (e->phase == 0) {
    EnemyChangeAction(e, kAnkyloDustBathing);
    return;
  }
  const int before = e->previous_action;
  // Runs and lying flat are taken up again. Other actions, eating among them, end in idle after
  // the flinch.
  const bool resume = before == kActRun || before == kActFullRun || before == kAnkyloLieFlat;
  EnemyChangeAction(e, resume ? before : kActIdle);
}

void NoticeEnter(EnemyWork* e) { EnemyNoticeEnter(e, 0.0f, kNotice); }
void LookBackEnter(EnemyWork* e) { EnemyLookBackEnter(e, 0.0f, kLookBack); }
// The loop starts from the first motion and LoopExec steps on through the name table.
void LoopEnter(EnemyWork* e) { EnemySetMotion(e, kIdleA, 0.0f); }
void LoopExec(EnemyWork* e) { EnemyNextMotion(e, kMotionNames); }

void AgitateEnter(EnemyWork* e) { EnemyPlayRequest(e, kAgitateIn); }
// Plays two motions in a row: agitation in phase 0 and the threat in phase 1, then idle.
void AgitateExec(EnemyWork* e) {
  if (e->phase == 0)
    EnemyRequestAtMotionEnd(e, 0.0f, kAgitateOn);
  else
    ToIdleAtEnd(e);
}

// Eating and lying flat: in, held until the script ends it, out.
void HoldExec(EnemyWork* e, const MotionRequest& on) {
  // Phase 1 has no branch on purpose: the held motion goes on until EatEnd or LieFlatEnd moves the
  // phase to 2.
  if (e->phase == 0)
    EnemyRequestAtMotionEnd(e, 0.0f, on);
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
void EatEnter(EnemyWork* e) { EnemyPlayRequest(e, kEatIn); }
void EatExec(EnemyWork* e) { HoldExec(e, kEatOn); }
void EatEnd(EnemyWork* e) {
  // The action test keeps a late call from starting an eating motion inside another action. The
  // phase test means that a call before the hold begins, or a second one during the way out, does
  // nothing.
  if (EnemyAction(e) == kAnkyloEat && e->phase == 1) EnemyPlayRequest(e, kEatOut);
}
// After a flinch it lies down again at once.
void LieFlatEnter(EnemyWork* e) { EnemyPlayRequest(e, e->previous_action == kActDamage ? kLieAgain : kLieIn); }
void LieFlatExec(EnemyWork* e) { HoldExec(e, kLieOn); }
void LieFlatEnd(EnemyWork* e) {
  // The same rule as in EatEnd: the call counts in the held phase alone.
  if (EnemyAction(e) == kAnkyloLieFlat && e->phase == 1) EnemyPlayRequest(e, kLieOut);
}

void DustBathEnter(EnemyWork* e) {
  // Coming back from a flinch, the bath goes on instead of starting over, and the flag is still
  // set. Previous phase 0 means it was hit on the ground and now stands up; otherwise the motion
  // that is playing is kept.
  if (e->previous_action == kActDamage) {
    if (e->previous_phase == 0)
      EnemyPlayRequest(e, kBathHitStand);
    else
      e->phase = 1;
    return;
  }
  EnemyPlayRequest(e, kBathIn);
  // Set for the whole bath and kept through a flinch, so that DieEnter can recognise a death in
  // between.
  SetDustBathing(e, 1);
}
void DustBathExec(EnemyWork* e) {
  if (e->phase == 0) {
    EnemyRequestAtMotionEnd(e, 0.0f, kBathStand);
  } else if (Done(e)) {
    // Cleared once the enemy has stood up, when a hit no longer belongs to the bath.
    SetDustBathing(e, 0);
    EnemyChangeAction(e, kActIdle);
  }
}

// The action number is the index, so a new action must go in at its own number and kAnkyloActions
// must grow with it. Escape has no functions in this kind, but its empty row keeps the later ones
// in place.
const EnemyActionRow kActions[kAnkyloActions] = {
    {IdleEnter, EnemyIdleExec},     // 0 idle
    {FidgetEnter, ToIdleAtEnd},     // 1 fidget
    {WalkEnter, WalkExec},          // 2 walk
    {RunEnter, RunExec},            // 3 run
    {FullRunEnter, FullRunExec},    // 4 full run
    {RotateEnter, RotateExec},      // 5 rotate
    {TailEnter, TailExec},          // 6 tail attack
    {DieEnter, DieExec},            // 7 die
    {DamageEnter, DamageExec},      // 8 damage
    {nullptr, nullptr},             // 9 escape
    {NoticeEnter, ToIdleAtEnd},     // 10 notice
    {LookBackEnter, ToIdleAtEnd},   // 11 look back
    {LoopEnter, LoopExec},          // 12 motion loop
    {AgitateEnter, AgitateExec},    // 13 agitation
    {EatEnter, EatExec},            // 14 eat
    {TRexTailEnter, TRexTailExec},  // 15 tail strike on a Tyrannosaurus
    {LieFlatEnter, LieFlatExec},    // 16 lie flat
    {DustBathEnter, DustBathExec},  // 17 dust bathing
};

// One bit for each action number: idle gives 1, fidget 2, action 14 gives 16384. Numbers must stay
// below 32 to fit the word.
constexpr uint32_t A(int action) { return 1u << action; }
// FireEvents multiplies the dust and shake factors by the weight ratio, so heavier animals stir up
// more.
constexpr EventFactor kFoot = {0.5f, 0.5f, 30, 1}, kBody = {1.5f, 1.5f, 30, 1}, kTail = {1.0f, 1.0f, 30, 1};
constexpr float kTurnRate = 0.3f;
// The two masks share no bit, so a zone counts towards the front or the back but never both.
constexpr uint32_t kFrontZones = 0x0d0, kBackZones = 0x320;

// The second point of a dust-bathing throw: the leg under the arm.
int32_t DustBathPartner(int32_t bone) { return bone == kBoneLarm ? kBoneLleg : bone == kBoneRarm ? kBoneRleg : -1; }

// Fires what is due on the current motion frame. Sound comes first and needs no bone; dust and
// shake follow if the event names a valid one.
void FireEvents(EnemyWork* e, const DinoKind& k) {
  const float frame = Frame(e);
  const bool moved = frame != e->event_frame;
  // Stored before the early returns, so a frame that fires nothing is remembered as well and is
  // not looked at again while the motion stands still.
  e->event_frame = frame;
  if (!moved || e->motion_no < 0 || e->motion_no >= kAnkyloMotions) return;
  const MotionEventList& list = k.events[e->motion_no];
  const MotionEvent* ev = nullptr;
  // Stops at the first match, so of two events on one frame the second would be lost. Frames are
  // compared for equality, so an event fires when the motion stands exactly on its frame.
  for (uint32_t i = 0; i < list.count && ev == nullptr; ++i)
    if (static_cast<float>(list.events[i].frame) == frame) ev = &list.events[i];
  if (ev == nullptr) return;
  // Footfalls are left out because their sound is played below from the position of the foot.
  if (ev->type != kEventFootFall && ev->cue >= 0) SoundPlayAtObject(ev->cue, ev->volume, e);
  if (ev->bone < 0 || static_cast<uint32_t>(ev->bone) >= k.bone_count) return;
  // A weight of 3000 against a reference of 2000 gives 1.5. A reference of 0 would divide by zero,
  // so it gives 0 and with it no strength.
  const float s = e->reference_weight != 0.0f ? e->weight / e->reference_weight : 0.0f;
  // Starts at the enemy's own position, which serves as the place if the bone lookup writes
  // nothing.
  float p[3] = {e->task.position.x, e->task.position.y, e->task.position.z};
  GetNodePosByName(&e->task.model, p, k.bones[ev->bone]);
  // Dust needs the model to be drawn; the shake below is asked for either way.
  const bool drawn = e->task.model.drawn != 0;
  switch (ev->type) {
    case kEventFootFall:
      if (drawn) SpawnFootfallDust(p[0], p[1], p[2], k.foot_fall.dust * s);
      EnemyCameraShake(e, k.foot_fall.shake * s, k.foot_fall.frames);
      PlayFootfallSound(ev->cue, p[0], p[1], p[2], e);
      break;
    case kEventBodyFall:
      if (drawn) SpawnBodyfallDust(p[0], p[1], p[2], k.body_fall.dust * s);
      EnemyCameraShake(e, k.body_fall.shake * s, k.body_fall.frames);
      break;
    case kEventTailStrike:
      if (drawn) SpawnFootfallDust(p[0], p[1], p[2], k.tail_strike.dust * s);
      EnemyCameraShake(e, k.tail_strike.shake * s, k.tail_strike.frames);
      break;
    case kEventDustBath: {
      if (!drawn) break;
      // Starts as a copy of the arm's position, so a bone without a partner gives its own position
      // as the midpoint.
      float q[3] = {p[0], p[1], p[2]};
      const int32_t partner = DustBathPartner(ev->bone);
      if (partner >= 0) GetNodePosByName(&e->task.model, q, k.bones[partner]);
      // The dust appears halfway between arm and leg, at the enemy's own height: x of 10 and 30
      // gives 20.
      SpawnFootfallDust((p[0] + q[0]) * 0.5f, e->task.position.y, (p[2] + q[2]) * 0.5f, s);
      break;
    }
    default:
      break;
  }
}

// Thinking comes before the events, so the frame tested is the one left after this update.
void Update(EnemyWork* e) {
  const DinoKind* k = EnemyKindRow(e->kind);
  EnemyUpdateOnScreenFlag(e);
  EnemyThinkUpdate(e);
  // The script or a finished corpse may have freed the slot.
  if (!e->task.active || k == nullptr) return;
  FireEvents(e, *k);
}

// The comma expression runs the registration while the program's globals are set up. The
// descriptor store must therefore be usable that early.
const bool kRegistered = (AnkyloKindDescRegister(), true);

}  // namespace

const AnkyloTailForm& AnkyloTailFormOf(int32_t attack_kind) {
  const int32_t f = attack_kind & kAttackVariantMask;
  // A variant past the three forms falls back to the short one, so the lookup stays inside the
  // table: 3 gives the same result as 0.
  return kTailForms[f < kTailForms_ ? f : kTailShort];
}

// The kind area has no alignment of its own: copied, never cast.
AnkyloWork AnkyloWorkOf(const EnemyWork* e) {
  // The caller gets a copy, and changes to it are lost unless AnkyloWorkStore writes them back.
  AnkyloWork w;
  memcpy(&w, e->kind_work, sizeof w);
  return w;
}
// Overwrites the whole struct, so begin with AnkyloWorkOf, or the other fields are lost.
void AnkyloWorkStore(EnemyWork* e, const AnkyloWork& w) { memcpy(e->kind_work, &w, sizeof w); }

DinoKind AnkyloKindRow() {
  (void)kRegistered;
  // The values go in by position and must follow the field order of DinoKind. The action table and
  // the bone list carry their own counts, and kAnkyloMotions bounds the names and events.
  return DinoKind{"Ankylosaurus",
                  "ANKYLO",
                  "ANKYLO_RARE",
                  Update,
                  {kActions, kAnkyloActions},
                  kMotionNames,
                  kEvents,
                  kAnkyloMotions,
                  kBones,
                  sizeof kBones / sizeof kBones[0],
                  A(kActIdle) | A(kActFidget) | A(kAnkyloEat) | A(kAnkyloLieFlat),
                  kTurnRate,
                  kFrontZones,
                  kBackZones,
                  kDamageRows,
                  kDieRows,
                  kFoot,
                  kBody,
                  kTail,
                  nullptr};
}

void AnkyloKindDescRegister() {
  // Starts from the descriptor already held for this kind and changes three fields, so the rest
  // keep their values.
  EnemyKindDesc d = *EnemyKindDescOf(kEnemyAnkylo);
  d.eat_action = kAnkyloEat;
  // The hooks through which the shared code can end the two held actions, each acting in its own
  // action alone.
  d.eat_end = EatEnd;
  d.lie_flat_end = LieFlatEnd;
  EnemyKindDescRegister(kEnemyAnkylo, d);
}

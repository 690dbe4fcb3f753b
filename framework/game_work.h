// GameWork: the single block of game state, and the debug switches.
#pragma once
#include <cstdint>

#include "framework/game_play_state.h"
#include "framework/player_record.h"
#include "framework/stage_progress.h"

enum GamePhaseId : int32_t {
  kPhaseTransition = 0,
  kPhaseLogo = 1,
  kPhaseOpeningDemo = 2,
  kPhaseTitle = 3,
  kPhaseDemoCapture = 4,
  kPhasePlayDemo = 5,
  kPhaseSelfPlay = 6,
  kPhaseStillImage = 7,
  kPhaseStageSelect = 8,
  kPhaseWeaponSelect = 9,
  kPhaseTips = 10,
  kPhaseStageStart = 11,
  kPhaseGamePlay = 12,
  kPhaseStageResult = 13,
  kPhaseNameEntry = 14,
  kPhaseRanking = 15,
  kPhaseGameEnd = 16,
  kPhaseBonusTitle = 17,
  kPhaseBonusStageStart = 18,
  kPhaseBonusStage = 19,
  kPhaseBonusResult = 20,
  kPhaseEnding = 21,
  kPhaseStaffRoll = 22,
};

// SettingsBits: run-time switches, none persists.
enum SettingsBit : uint32_t {
  kSettingDepthOfField = 0,
  kSettingJvsGuns = 1,
  kSettingCreditLibrary = 2,
  kSetting30Fps = 3,
  kSettingBlurRequest = 4,
  kSettingShadowRequest = 5,
  kSettingFog = 6,
  kSettingMirrorMonitor = 7,
  kSettingScreensSwapped = 8,
};

enum DebugSwitchBit : uint32_t {
  kDebugNoJvs = 2,  // no JVS node answered: debug input in place of the cabinet
  kDebugNoTimeLimit = 14,  // the stage time limit does not start (nor start again)
  // The developers' stage views: stage models hidden, collision triangles and walls shown.
  kDebugHideStageModels = 16,
  kDebugShowCollision = 17,
  kDebugShowWalls = 18,
};

enum { kSettingsBitsWords = 1, kDebugSwitchWords = 2 };

struct GameWork {
  uint8_t test_mode;     // started with "-t"
  uint8_t in_test_menu;  // the test menu runs inside the frame body
  uint8_t quit;          // shared with the I/O thread: use QuitRequest/QuitRequested
  uint8_t in_game;
  uint32_t SettingsBits[kSettingsBitsWords];
  uint64_t FrameCounter;
  StageProgress stage_progress;
  PlayerRecord player[2];
  PlayerStageStats player_stats[2];
  GamePlayState play;
  int32_t current_phase;
  int32_t previous_phase;
};

extern GameWork gGameWork;
extern uint32_t DebugSwitches[kDebugSwitchWords];

// The quit byte and the in-game test-menu byte are read by the I/O thread:
// every access to them goes through these atomic helpers.
inline void QuitRequest() { __atomic_store_n(&gGameWork.quit, 1, __ATOMIC_RELEASE); }
inline bool QuitRequested() { return __atomic_load_n(&gGameWork.quit, __ATOMIC_ACQUIRE) != 0; }
inline void SetInTestMenu(uint8_t value) {
  __atomic_store_n(&gGameWork.in_test_menu, value, __ATOMIC_RELEASE);
}
inline uint8_t InTestMenu() { return __atomic_load_n(&gGameWork.in_test_menu, __ATOMIC_ACQUIRE); }

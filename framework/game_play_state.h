// The game-play block inside GameWork (2000 bytes); the front-end phases use
// it as their phase work too.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/player_record.h"

enum { kGamePlayStateSize = 2000 };

struct GamePlayStateHead {
  uint32_t start_frame;
  uint32_t frames;
  uint32_t play_start_frame;
  uint32_t banner_end_frame;
  uint32_t demo_word;
  uint32_t end_wait;
  uint32_t time_left;
  int32_t main_targets_left;
  uint8_t time_running;
  uint8_t end_result;
  uint8_t title_byte;  // phase state of the title and still-image phases
  uint8_t game_finished;
  uint8_t players_active;
  uint8_t banner_done;
  uint8_t stage_counted[2];
  uint8_t name_entry_candidate[2];
};

static_assert(sizeof(GamePlayStateHead) == 44, "GamePlayStateHead size");

struct PlayerWalker;
struct TaskObject;

// The objects the game set-up makes and every part of the play reaches: the
// walker, the game camera riding on it, the HUD, the shot-impact effect and
// the cut-in player (null: none; the stage's clean-up nulls them all).
struct GamePlayObjects {
  PlayerWalker* walker;
  TaskObject* game_camera;
  TaskObject* hud;
  TaskObject* shot_impact;
  TaskObject* cut_in;
};

struct GamePlayState {
  GamePlayStateHead head;
  int32_t script_blackboard[20];  // shared by every enemy script
  uint8_t join_lock;  // set: nobody can join and the idle credit prompts stay hidden
  uint8_t pad[3];
  GamePlayObjects objects;
  // The bridge stage's logs, read by the bonus result: the ropes as shots
  // cut them, and the dinosaurs that fell with the bridge.
  RopeLog ropes;
  BonusKillLog fallen;
  uint8_t rest[kGamePlayStateSize - 128 - sizeof(GamePlayObjects) - sizeof(RopeLog) - sizeof(BonusKillLog)];
};
static_assert(sizeof(GamePlayState) == kGamePlayStateSize, "GamePlayState size");
static_assert(offsetof(GamePlayState, objects) == 128, "GamePlayState objects offset");

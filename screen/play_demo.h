// The play demo (phase 5): one of two demo stages played as a game. The
// stage's "play_demo_scr.lua" sets play_demo_param and is the camera's
// script: it moves the camera, aims the players' guns and makes them fire,
// and the full game frame resolves the shots. The two demos alternate.
#pragma once
#include <cstdint>

struct CameraObject;
struct SequenceSlot;

enum {
  kPlayDemoSeed = 444444,
  kPlayDemoFadeFrames = 30,
  kPlayDemoCount = 2,
  kPlayDemoFirstStageId = 400,  // play_demo_01; play_demo_02 is 401
};

enum PlayDemoMode : int32_t {
  kPlayDemoPlayer1 = 0,
  kPlayDemoPlayer2 = 1,
  kPlayDemoBoth = 2,
};

enum PlayDemoDecision : int32_t {
  kPlayDemoRunning = 0,
  kPlayDemoEnded = 1,  // the script set its end camera
  kPlayDemoCoin = 2,
};

// play_demo_param: the player mode and each player's weapon (0 shot gun,
// 1 rifle, 2 bow gun).
struct PlayDemoParam {
  int32_t mode;
  int32_t weapon[2];
};

struct PlayDemoState {
  CameraObject* camera;
  int32_t decision;  // PlayDemoDecision
  uint8_t step;      // 0 start the fade, 1 wait for it and leave
  uint8_t demo;      // 0 or 1: the demo running
  PlayDemoParam param;
};

// The demo's mode and weapons from the values read: a mode or weapon out
// of range (or one the file did not give, count short of 3) takes its
// default (player 1 alone, shot gun), with a line.
PlayDemoParam PlayDemoParamFrom(const int32_t* values, int count);
// The parameters of the demo script at path (a full path): its
// play_demo_param, the defaults when it does not run.
PlayDemoParam PlayDemoReadParam(const char* path);

void PlayDemoPhase(SequenceSlot* slot);
void PlayDemoFirstStep(SequenceSlot* slot);
void PlayDemoStep(SequenceSlot* slot);
const PlayDemoState* GetPlayDemoState();

// The weapon select (phase 9, scene task 3): three panels with the shot
// gun, the rifle and the bow gun turning over them; each player in the game
// points at a panel and pulls the trigger, or the prompted player touches
// one; after 1200 frames every undecided player gets a weapon. Also the
// weapon model list (scene task 12, up to 12 models) that the bonus title
// and the stage result use, and the prompt overlay (scene task 13).
#pragma once
#include <cstdint>

#include "framework/stage_progress.h"
#include "render/draw2d.h"
#include "renderlib/scene/zv_types.h"

struct TaskObject;

enum {
  kWeaponPanels = 3,
  kWeaponSelectFrames = 1200,
  kWeaponFlashFrames = 20,
  kMaxWeaponModels = 12,
};
enum WeaponMethod : uint8_t { kMethodNone = 0, kMethodShot = 1, kMethodTouch = 2, kMethodTimeOut = 3 };

extern const TouchRect kWeaponPanelRects[kWeaponPanels];

struct WeaponSelectPlayer {
  uint32_t flash;
  uint8_t finished;
  uint8_t confirmed;
  uint8_t method;  // WeaponMethod
  int32_t panel;   // under his gun, -1 none; his weapon once confirmed
};

// One step of a looping cell sequence of the screen's decoration.
struct WeaponFrameStep {
  UVRect cell;
  uint32_t duration;  // frames it stays; 0 counts as 1
};
struct WeaponFramePlayer {
  uint32_t index;  // the step shown
  UVRect cell;
  uint32_t duration;
  uint32_t counter;
  const WeaponFrameStep* sequence;
  uint32_t length;
};
enum { kWeaponPanelFramePlayers = 3, kWeaponPlayerFramePlayers = 2 };

// Starts a player on the first step of a sequence (an empty one shows
// nothing and never moves).
void StartWeaponFramePlayer(WeaponFramePlayer* f, const WeaponFrameStep* sequence, uint32_t length);
// One frame: the next step once the counter reaches the step's duration,
// the first again after the last.
void AdvanceWeaponFramePlayer(WeaponFramePlayer* f);

struct WeaponSelectScreenWork {
  uint32_t blink;  // 60 down to 1
  uint32_t timer;
  uint8_t players_counted;
  uint32_t state;  // 0 choosing, 1 done
  int32_t prompted;  // the first playing player without a weapon, -1 none
  WeaponSelectPlayer player[2];
  // The panels' cells, then the two players' frames.
  WeaponFramePlayer panel_frames[kWeaponPanelFramePlayers];
  WeaponFramePlayer player_frames[kWeaponPlayerFramePlayers];
  uint8_t done;
};

// The weapons the time-out gives (-1: the player is left as he is): in
// player order, an undecided playing player takes the weapon of his panel;
// without one, that of the player before him who was given his own panel
// by this same pass, or else the shot gun (0). A player confirmed before
// the time-out lends nothing.
void WeaponTimeOutChoice(const uint8_t playing[2], const uint8_t confirmed[2], const int32_t panel[2],
                         int32_t out[2]);
// The panel under a screen point, -1 none.
int32_t WeaponPanelAt(int x, int y);

void WeaponSelectScreenInit(TaskObject* task);
bool WeaponSelectScreenDone(TaskObject* task);
void WeaponSelectOverlay(TaskObject* task);
void CreateWeaponSelectOverlay();
void WeaponSelectOverlayPrompt(int player, uint32_t frames);
void WeaponSelectOverlayShow(bool on);

// The weapon model list.
void ClearWeaponModels();
// Nothing when 12 are listed or no task can be had.
void CreateWeaponModels(int kind, const zvVec& position);
// With the bonus title's instance scale (1.0, 1.4, 1.0 by kind).
void CreateWeaponModelScaled(int kind, const zvVec& position);
void UpdateWeaponModels();
void DrawWeaponModels(int monitor);
void TurnWeaponModel(int index, float yaw_degrees);
uint32_t WeaponModelCount();
TaskObject* WeaponModelAt(uint32_t index);

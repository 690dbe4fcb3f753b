// The stage select (phase 8, scene task 2): the stage map on both monitors
// with a marker per stage, the next stages (one to four) as buttons that
// fly out of their map points, a choice by hovering a gun over a button and
// shooting, or by touching a button, and a 1200-frame time-out that chooses
// for the players.
#pragma once
#include <cstdint>

#include "effect/sprite_anim.h"
#include "framework/stage_progress.h"

struct TaskObject;

enum {
  kStageSelectStages = 13,
  kStageSelectButtons = 4,
  kStageSelectFrames = 1200,
  kStageSelectAnimators = 64,
};

// One row of the stage select's stage table, in stage order.
struct StageSelectRow {
  int32_t id;
  float map_x, map_y;  // the marker's point on the map at scale 0.25
  uint32_t name_cell;     // overlay sheet (texture 0)
  uint32_t picture_cell;  // picture sheet (texture 1); 74 the overlay sheet's
  uint32_t highlight;     // animation id of the stage's highlight
};
extern const StageSelectRow kStageSelectTable[kStageSelectStages];
// Top-left corners of the 256 x 168 buttons by the number offered (1 to 4).
extern const TouchRect kStageButtons[kStageSelectButtons][kStageSelectButtons];

// How a choice was decided.
enum StageDecision : uint8_t { kDecideNone = 0, kDecideTouch = 1, kDecideShot = 2, kDecideTimeOut = 3 };

// One frame of the players' inputs as the choice reads them: for each
// player whether he plays, the button under his gun this frame and the
// frame before (-1 none) and a new trigger press; the touch panel's press
// and the button under it.
struct StageChoiceInput {
  uint8_t playing[2];
  int32_t button_now[2];
  int32_t button_before[2];
  uint8_t trigger[2];
  uint8_t touch_pressed;
  int32_t touch_button;
};

// The choice's own state.
struct StageChoice {
  int32_t buttons;            // 1 to 4
  int32_t button_stage[kStageSelectButtons];
  int32_t chosen;             // stage id, -1 none
  uint8_t hover_started;
  uint8_t decided;            // StageDecision
  uint8_t shooter;            // the player whose shot decided
};

// What one frame of the choice did.
enum StageChoiceEvent : uint8_t {
  kChoiceNothing = 0,
  kChoiceSelected = 1,  // chosen changed to a stage
  kChoiceCleared = 2,   // no gun over any button: chosen := -1
  kChoiceDecided = 3,
};
// Touch, then the shot of the first playing player with a new trigger
// press, then the hover; the time-out is the caller's (StageChoiceTimeOut).
StageChoiceEvent StageChoiceStep(StageChoice* c, const StageChoiceInput& in);
// Decides by time out: the stage pointed at, else the offered stage with the
// smallest appearance point (the first of equals), given per button.
void StageChoiceTimeOut(StageChoice* c, const int32_t* appearance_points);

// The offered stages in stage order, at most kStageSelectButtons of them;
// when none is offered, the first stage of the stage order not cleared yet
// (the last one when all are), so the select never leaves without a stage.
int32_t StageSelectOfferedButtons(int32_t out[kStageSelectButtons]);

// A developer/test override of the choice (--stage ID): any id from the
// stage list (normal or bonus) replaces what the players chose when the
// phase leaves; -1 (the default) keeps their choice.
void SetStageChoiceOverride(int32_t stage);
int32_t StageChoiceOverride();

struct StageSelectScreenWork {
  uint32_t players_counted;
  int32_t chosen;   // stage id
  uint32_t decided;
  uint32_t state;   // 0 intro, 1 pause, 2 buttons fly in, 3 choice
  int32_t offered[kStageSelectStages];
  uint32_t offered_count;
  uint32_t timer;
  uint32_t intro_wait;
  uint32_t cleared_flight;
  uint32_t pause;
  uint32_t offered_flight;
  uint32_t blink240, blink480;
  uint32_t flash;
  uint8_t buttons_shown;
  StageChoice choice;
  int32_t anim_slot[kStageSelectAnimators];  // animator slot by animation id, -1 none
};

void StageSelectScreenInit(TaskObject* task);
int32_t StageSelectChosen(TaskObject* task);
bool StageSelectDecided(TaskObject* task);

// Three interludes, each a phase with one screen: the tips before each of
// the first four stages when the touch panel is on (phase 10, scene task
// 22), the still image (scene task 11; its phase is the attract loop's), and
// the bonus title before a bonus stage (phase 17, scene task 9).
#pragma once
#include <cstdint>

struct SequenceSlot;
struct TaskObject;

struct TipsScreenWork {
  uint32_t picture;  // the scene texture number, 0 to 3
  uint32_t frames;   // left
  uint32_t done;
};
enum { kTipsFrames = 240, kLastTipFrames = 360, kTipCount = 4 };

// Frames a tip stays (the fourth longer), and whether a press may end it
// (never the first).
uint32_t TipFrames(uint32_t picture);
bool TipSkippable(uint32_t picture);

void CreateTipsScreen();
void TipsScreen(TaskObject* task);
// True when there is no tips screen or its done flag is set.
bool TipsScreenDone();

struct StillImageScreenWork {
  uint32_t state;  // 0 to 2
  uint32_t hold;
  uint32_t done;
};
void StillImageScreenInit(TaskObject* task);
bool StillImageScreenDone(TaskObject* task);

enum { kBonusTitleCountdown = 220, kBonusTitleFrames = 360 };
struct BonusTitleScreenWork {
  uint8_t kind;  // stage_kind 1 to 3 (another value is shown as 1)
  uint32_t countdown;
  uint32_t frame;
  uint8_t done;
  float circle_angle;
  uint8_t model_started, weapon_started, set_started;
};
// A bonus kind outside 1 to 3 is shown as kind 1.
uint8_t BonusTitleKind(int32_t stage_kind);
void CreateBonusTitleScreen();
void BonusTitleScreenInit(TaskObject* task);
bool BonusTitleScreenDone();
// The bonus title phase's work in its sequence slot: the stage result hands
// over the name of the stage just played (null when none).
struct BonusTitlePhaseWork {
  const char* stage_name;
};
BonusTitlePhaseWork* BonusTitlePhaseWorkOf(SequenceSlot* slot);

// The target briefing (scene task 18) drawn over the live stage during the
// stage start: the main target's name and where it stands, each playing
// player's reserve counted up, and one icon per main target to bring down.
#pragma once
#include <cstdint>

struct TaskObject;

enum { kSceneTaskTargetBriefing = 18 };

// TargetBriefingScreen::flags.
enum BriefingFlag : uint32_t {
  kBriefingBackground = 1,
  kBriefingPanels = 2,
  kBriefingMarkers = 4,
  kBriefingIcons = 8,
  kBriefingDone = 16,
  kBriefingFadingOut = 32,
};

// Update frames of the time-line.
enum BriefingFrame : uint32_t {
  kBriefingFrameBackground = 1,
  kBriefingFramePanels = 30,
  kBriefingFrameMarkers = 180,
  kBriefingFrameIcons = 320,
  kBriefingFrameDone = 400,
};

enum {
  kBriefingIconMax = 7,     // icon scales and positions laid out
  kBriefingKindCount = 11,  // main-target kinds 0 to 9, 10 the king
  kBriefingCountUpFrames = 90,
  kBriefingBulletColumns = 15,
};

// Cues of the briefing.
enum BriefingCue : int32_t {
  kCueBriefingMarkers = 1836,
  kCueBriefingIcon = 1837,
  kCueBriefingCount = 1281,  // on voice 3 (player 1) or 4 (player 2)
};

struct TargetBriefingScreen {
  uint32_t flags;
  uint32_t frame;
  uint32_t players;  // bit 0 player 1, bit 1 player 2
  float shade_alpha, background_alpha;
  uint32_t panel_counter;
  float panel_alpha;
  float slide;
  int32_t tick, period;  // period 0: nothing to count up
  int32_t reserve[2];
  int32_t shown[2];
  int32_t weapon_kind[2];  // bullet cell: 0 shot gun, 1 rifle, 2 bow gun
  int32_t icon_count;      // 0 to kBriefingIconMax
  int32_t icon_count_odd;
  float icon_alpha;
  int32_t current_icon;
  float icon_scale[kBriefingIconMax];
  float fade_alpha, fade_frames;
  int32_t kind;  // main-target kind, 0 to kBriefingKindCount - 1
  // GL names of the briefing's own sheets (0: the scene table's row of the
  // number), taken from the rows its texture list added.
  uint32_t sheet[5];
};

// Frames between two count-up steps for the largest reserve of the players
// in the game: 90 / reserve, or 0 (no count-up) for a reserve of 0 or less.
int32_t BriefingPeriod(int32_t largest_reserve);
// Centre x of icon j of n (n clamped to 1 .. kBriefingIconMax).
float BriefingIconX(int32_t n, int32_t j);
// The main-target kind of the stage's species: species 0 to 10 as they
// are, anything else 0 with a log line naming the value.
int32_t BriefingKindOf(int32_t species);
// The icon count for the stage's kill number, held to 0 .. kBriefingIconMax.
int32_t BriefingIconCount(int32_t kill_num);

// Marker points of a kind, ended by a negative x; null for a kind outside
// the table.
const float (*BriefingPoints(int32_t kind))[2];
// Points of a kind's list before its end (0 for a kind outside the table).
int BriefingPointCount(int32_t kind);
// The briefing texture list of a kind (below the data root), or null.
const char* BriefingTextureList(int32_t kind);

// Loads the kind's texture list and keeps, for each of the briefing's sheet
// numbers, the texture that list added (a number an earlier list also has
// would otherwise find that list's texture).
void TargetBriefingLoadTextures(TaskObject* task);

// Set-up of scene task 18: work cleared, the task visible, the players in
// the game (entry state 3) with their reserves and weapons, the period, the
// slide and the icons from the current stage.
void TargetBriefingScreenInit(TaskObject* task);
void TargetBriefingUpdate(TaskObject* task);
// Monitor 0 only.
void TargetBriefingDraw(TaskObject* task);
bool TargetBriefingDone(TaskObject* task);
void TargetBriefingFadeOut(TaskObject* task, int frames);
bool TargetBriefingFadedOut(TaskObject* task);
TargetBriefingScreen* TargetBriefingWork(TaskObject* task);

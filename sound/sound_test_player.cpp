/*
 * Plays one cue at a time for the sound test, on a kit player held in g_test rather than in a
 * voice. SoundTestLoadSheet chooses the sheet, SoundTestListControls copies a row's control names,
 * and SoundTestPlay starts a row with the values set so far. The public calls find their sheet
 * again through ChosenSlot, so a sheet the game has loaded is used in place and another one comes
 * from gSound.test_slot.
 */
#include "sound/sound_test_player.h"

#include <cstdio>
#include <cstring>

#include "platform/sound_kit.h"
#include "sound/sound_internal.h"

namespace {
const int32_t kSheetParameters[kSoundSheetIds] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

struct TestState {
  KitPlayer* player;
  int32_t sheet;
  int32_t parameter;
  int32_t played_row;
  int32_t listed_row;
  char names[kSoundTestControls][kCueNameSize];
  float values[kSoundTestControls];
  int32_t count;
};
TestState g_test = {nullptr, -1, 0, -1, -1, {}, {}, -1};

// The test slot counts only while it holds the chosen id. SoundFindSlot takes a cue number, hence
// the shift by 8. A negative id can be found only in the test slot.
SoundSheetSlot* ChosenSlot() {
  SoundSheetSlot& t = gSound.test_slot;
  if (t.sheet && t.sheet_id == g_test.sheet) return &t;
  return g_test.sheet >= 0 ? SoundFindSlot(g_test.sheet << 8) : nullptr;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The player goes first because it was created on the slot's sound object. The count of -1 then
// makes the control index checks fail.
void ReleaseLocked() {
  if (g_test.player) {
    SoundStopAndWait(g_test.player);
    KitPlayer_Destroy(g_test.player);
    g_test.player = nullptr;
  }
  SoundSlotUnload(&gSound.test_slot);
  g_test.played_row = g_test.listed_row = g_test.count = g_test.sheet = -1;
}
}  // namespace

void SoundTestPlayerShutdown() { ReleaseLocked(); }

void SoundTestReset() {
  SoundLock lock;
  // The player is forgotten, not released: the screen releases first.
  g_test.player = nullptr;
  memset(&gSound.test_slot, 0, sizeof gSound.test_slot);
  g_test.sheet = g_test.played_row = g_test.listed_row = g_test.count = -1;
  memset(g_test.values, 0, sizeof g_test.values);
}

// When the game already has the sheet, file is ignored and nothing is loaded. Otherwise the test
// slot is overwritten, so call SoundTestRelease before loading another sheet.
bool SoundTestLoadSheet(int32_t sheet, const char* file, int32_t parameter) {
  SoundLock lock;
  g_test.parameter = sheet >= 0 && sheet < kSoundSheetIds ? kSheetParameters[sheet] : parameter;
  g_test.sheet = sheet;
  if (SoundFindSlot(sheet << 8)) return true;
  return SoundSlotLoad(&gSound.test_slot, sheet, file, g_test.parameter) == 1;
}

void SoundTestRelease() {
  SoundLock lock;
  ReleaseLocked();
}

int32_t SoundTestCueCount() {
  SoundLock lock;
  SoundSheetSlot* s = ChosenSlot();
  return s ? KitCueSheet_GetNumCues(s->sheet) : 0;
}

const char* SoundTestCueName(int32_t row) {
  SoundLock lock;
  SoundSheetSlot* s = ChosenSlot();
  return s ? KitCueSheet_GetCueName(s->sheet, row) : nullptr;
}

// Values are kept by index, not by name, so those set for an earlier row carry over to this one.
int32_t SoundTestListControls(int32_t row) {
  SoundLock lock;
  SoundSheetSlot* s = ChosenSlot();
  g_test.listed_row = row;
  g_test.count = s ? KitCueSheet_GetControlNames(s->sheet, row, g_test.names, kSoundTestControls) : 0;
  return g_test.count;
}

// The pointer leads into g_test.names, which the next SoundTestListControls overwrites.
const char* SoundTestControlName(int32_t n) {
  SoundLock lock;
  return n >= 0 && n < g_test.count ? g_test.names[n] : nullptr;
}

float SoundTestControlValue(int32_t n) {
  SoundLock lock;
  return n >= 0 && n < g_test.count ? g_test.values[n] : 0.0f;
}

void SoundTestSetControl(int32_t n, float value) {
  SoundLock lock;
  if (n < 0 || n >= g_test.count) return;
  g_test.values[n] = Clamp01(value);
  // The names are those of the listed row, so they fit the player only if that row is the one
  // played. Otherwise the value just waits for SoundTestPlay.
  if (g_test.player && g_test.played_row == g_test.listed_row) {
    KitPlayer_SetControl(g_test.player, g_test.names[n], g_test.values[n]);
    KitPlayer_Update(g_test.player);
  }
}

void SoundTestPlay(int32_t row) {
  SoundLock lock;
  SoundSheetSlot* s = ChosenSlot();
  if (!s) return;
  if (g_test.player) {
    KitPlayer_Stop(g_test.player, kKitStopRelease);
  } else {
    g_test.player = KitPlayer_Create(s->object);
    if (!g_test.player) return;
  }
  g_test.played_row = row;
  // Cue -1 belongs to no sheet: it gets the main volume and is muted in the attract phases.
  SoundApplyVoiceVolume(g_test.player, -1, 1.0f);
  KitPlayer_SetCueByRow(g_test.player, s->sheet, row);
  for (int32_t i = 0; i < g_test.count; ++i) {
    g_test.values[i] = Clamp01(g_test.values[i]);
    if (g_test.played_row == g_test.listed_row) KitPlayer_SetControl(g_test.player, g_test.names[i], g_test.values[i]);
  }
  KitPlayer_Start(g_test.player);
}

// Unlike SoundTestRelease this does not wait. The next play creates a new player on the chosen
// slot's object.
void SoundTestStop() {
  SoundLock lock;
  if (!g_test.player) return;
  KitPlayer_Stop(g_test.player, kKitStopNow);
  KitPlayer_Destroy(g_test.player);
  g_test.player = nullptr;
}

bool SoundTestIsPlaying() {
  SoundLock lock;
  int32_t status = g_test.player ? KitPlayer_GetStatus(g_test.player) : kKitStopped;
  return status == kKitPreparing || status == kKitPlaying;
}

/*
 * Runs a text menu as a chain of sequence steps, one page per step, to play cues and exercise the
 * gun speakers. An init step fills the shared menu record through Menu and then installs its page
 * step, which each frame moves the cursor, draws, and answers select or back. The path leads from
 * the mode page to sheet, cue and command, or to the gun test, and back retraces it. All pages
 * share the one static work record, so an init step has to run before its page or the page would
 * use the previous page's cursor and limits.
 */
#include "cabinet/debug_sound_test.h"

#include <cstdlib>
#include <cstring>

#include "framework/debug_input.h"
#include "framework/fade.h"
#include "framework/sequence.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_player.h"

namespace {
enum PadBits : uint32_t {
  kSelect = kPadZ,
  kBack = kPadX,
};

struct SheetRow {
  const char* file;
  int32_t id;
  int32_t parameter;
};
// The row count 21 is repeated as a literal in SheetStep and SheetInitStep, so a change of length
// has to reach both.
const SheetRow kSheetRows[21] = {
    {"sound/bgm.csf", 0, 1},  {"sound/jin.csf", 1, 1},  {"sound/env.csf", 2, 1},  {"sound/mno.csf", 3, 1},
    {"sound/vce.csf", 4, 1},  {"sound/com.csf", 5, 0},  {"sound/atr.csf", 6, 0},  {"sound/stc.csf", 7, 0},
    {"sound/stg.csf", 8, 0},  {"sound/end.csf", 9, 0},  {"sound/tyl.csf", 10, 0}, {"sound/ste.csf", 11, 0},
    {"sound/trk.csf", 12, 0}, {"sound/ptl.csf", 13, 0}, {"sound/ovi.csf", 14, 0}, {"sound/vlk.csf", 15, 0},
    {"sound/pcc.csf", 16, 0}, {"sound/ank.csf", 17, 0}, {"sound/apt.csf", 18, 0}, {"sound/prs.csf", 19, 0},
    {"sound/kng.csf", 20, 0},
};
// Shot and reload cues of both players by weapon pair.
const int32_t kPairShots[3][2] = {{1808, 1825}, {1804, 1821}, {1800, 1817}};
const int32_t kPairReloads[3][2] = {{1809, 1826}, {1805, 1822}, {1801, 1818}};

// sheet_row and cue_row remember the chosen rows, so going back reopens a list where it was left.
// last_value and last_cursor hold the previous frame's menu state, from which CommandStep tells a
// changed value from a changed row.
struct TestWork {
  DebugMenu menu;
  int16_t sheet_row, cue_row;
  int16_t last_value, last_cursor;
  uint32_t blink;
  uint32_t hold_ud, hold_lr;
  int32_t step;
  bool running;
  int32_t pair, shots, reloads, shot_timer, reload_timer, pause_timer;
};
TestWork g;

DebugMenuInput Input() {
  const DebugPad* pad = GetDebugPad(1);
  return DebugMenuInput{pad->held, pad->pressed};
}

void Header(const char* title) {
  PrintText8(0, 0, 0, "[TEST MODE]");
  PrintText8(0, 2, 1, "%s", title);
  PrintText8(0, 3, 2 + g.menu.cursor, ">");
}

void Menu(int16_t value, int16_t cursor, int16_t range, int16_t count) {
  g.menu = DebugMenu{value, cursor, range, count};
  g.last_value = value;
  g.last_cursor = cursor;
}

// The number only mirrors the installed step for DebugSoundTestStepNumber; the chain itself runs
// on the step pointer, so both are set together here.
void Step(int32_t n, SequenceStep step) {
  g.step = n;
  SetSequenceStep(step);
}

void ModeStep(SequenceSlot*);
void SheetInitStep(SequenceSlot*);
void CueInitStep(SequenceSlot*);
void CommandInitStep(SequenceSlot*);
void GunInitStep(SequenceSlot*);

void ModeStep(SequenceSlot*) {
  DebugMenuInput in = Input();
  DebugMenuMove(&g.menu, in, &g.hold_ud, &g.hold_lr);
  Header("[soundtest][select mode]");
  PrintText8(0, 4, 2, "sound_test");
  PrintText8(0, 4, 3, "gunspeaker_test");
  if (in.pressed & kSelect) {
    // Row 1 is the gun-speaker test (its init step, 9).
    if (g.menu.cursor == 0) Step(3, SheetInitStep);
    else Step(9, GunInitStep);
  } else if (in.pressed & kBack) {
    g.step = 0;
    SetSequenceStep(IdleStep);
  }
}

void SheetStep(SequenceSlot*) {
  DebugMenuInput in = Input();
  DebugMenuMove(&g.menu, in, &g.hold_ud, &g.hold_lr);
  Header("[soundtest][select cue sheet]");
  for (int i = 0; i < 21; ++i) PrintText8(0, 4, 2 + i, "%s", kSheetRows[i].file);
  if (in.pressed & kSelect) {
    const SheetRow& row = kSheetRows[g.menu.cursor];
    // The player is reset before a new sheet is loaded. When the load fails, this page stays up
    // and another row can be tried.
    SoundTestReset();
    if (SoundTestLoadSheet(row.id, row.file, row.parameter)) {
      g.sheet_row = g.menu.cursor;
      Step(5, CueInitStep);
    }
  } else if (in.pressed & kBack) {
    g.sheet_row = 0;
    Step(1, DebugSoundTestStart);
  }
}

void SheetInitStep(SequenceSlot*) {
  Menu(0, g.sheet_row, 1, 21);
  Step(4, SheetStep);
}

void CueStep(SequenceSlot*) {
  DebugMenuInput in = Input();
  DebugMenuMove(&g.menu, in, &g.hold_ud, &g.hold_lr);
  // Left and right page by ten; the value snaps back.
  if (g.menu.value != 1) {
    int16_t page = g.menu.value < 1 ? -10 : 10;
    int16_t c = int16_t(g.menu.cursor + page);
    g.menu.cursor = c < 0 ? 0 : c >= g.menu.count ? int16_t(g.menu.count > 0 ? g.menu.count - 1 : 0) : c;
    g.menu.value = 1;
  }
  Header("[soundtest][select sound]");
  for (int i = 0; i < 10; ++i) {
    // The list starts at the cursor, and rows past the last name stay blank when no name comes
    // back.
    const char* name = SoundTestCueName(g.menu.cursor + i);
    if (name) PrintText8(0, 4, 2 + i, "%s", name);
  }
  if (in.pressed & kSelect) {
    g.cue_row = g.menu.cursor;
    Step(7, CommandInitStep);
  } else if (in.pressed & kBack) {
    SoundTestRelease();
    Step(3, SheetInitStep);
  }
}

void CueInitStep(SequenceSlot*) {
  Menu(1, g.cue_row, 3, int16_t(SoundTestCueCount()));
  Step(6, CueStep);
}

void CommandStep(SequenceSlot*) {
  DebugMenuInput in = Input();
  DebugMenuMove(&g.menu, in, &g.hold_ud, &g.hold_lr);
  Header("[soundtest][select command]");
  PrintText8(0, 4, 2, "play[z]");
  PrintText8(0, 4, 3, "stop");
  for (int16_t i = 2; i < g.menu.count; ++i) {
    const char* name = SoundTestControlName(i - 2);
    PrintText8(0, 4, 2 + i, "%-12s    [%1.2f]   ", name ? name : "", double(SoundTestControlValue(i - 2)));
  }
  int16_t row = g.menu.cursor;
  // On arriving at a control row the value is loaded from the control and nothing is written that
  // frame; otherwise the value of the row just left would be stored into the new one. Staying on
  // the row, a changed value is written back in hundredths: a control at 0.25 loads as 25, and one
  // press right sets 0.26.
  if (row != g.last_cursor) {
    if (row >= 2) g.menu.value = int16_t(SoundTestControlValue(row - 2) * 100.0f + 0.5f);
  } else if (row >= 2 && g.menu.value != g.last_value) {
    SoundTestSetControl(row - 2, g.menu.value / 100.0f);
  }
  g.last_cursor = row;
  g.last_value = g.menu.value;
  // The arrows show for 30 frames and hide for 30, and the count advances only on control rows. An
  // arrow is left out at the end where the value can go no further.
  if (row >= 2 && (++g.blink / 30) % 2 == 0) {
    if (g.menu.value != 0) PrintText8(0, 13, 2 + row, "<<");
    if (g.menu.value != 100) PrintText8(0, 23, 2 + row, ">>");
  }
  if (in.pressed & kSelect) {
    // Select plays the cue from any row but 1, so a control can be adjusted and heard without
    // leaving its row.
    if (row == 1) SoundTestStop();
    else SoundTestPlay(g.cue_row);
  } else if (in.pressed & kBack) {
    Step(5, CueInitStep);
  }
}

void CommandInitStep(SequenceSlot*) {
  // Two rows, play and stop, come before the controls, hence the + 2 here and the - 2 wherever a
  // row is turned into a control index. Range 101 lets the value run from 0 to 100.
  int16_t count = int16_t(SoundTestListControls(g.cue_row) + 2);
  Menu(0, 0, 101, count);
  Step(8, CommandStep);
}

// Gives 30 to 44 frames.
int32_t NextShotTimer() { return 30 + rand() % 15; }

// Called once a frame while the test runs. A round is 20 shots and 20 reloads with one weapon
// pair; then, once both voices are silent, 300 silent frames pass and the next of the three pairs
// begins. Spoken lines are started whenever both voices are free, except during that closing wait.
void GunRun() {
  if (g.shots < 20) {
    // The reload due before the next shot and the lines go on between shots.
    if (--g.shot_timer <= 0) {
      for (int p = 0; p < 2; ++p) SoundPlay(kPairShots[g.pair][p], 1.0f);
      g.shot_timer = NextShotTimer();
      g.shots += 1;
      // Drawn from 1 to shot_timer and first counted down in this same frame, so the reload comes
      // before the next shot. With a shot timer of 30, the latest draw sounds 29 frames after the
      // shot.
      g.reload_timer = 1 + rand() % g.shot_timer;
    }
  } else if (g.reloads > 19) {
    if (SoundIsVoicePlaying(kVoicePlayer1) || SoundIsVoicePlaying(kVoicePlayer1 + 1)) return;
    if (--g.pause_timer > 0) return;
    g.pair = (g.pair + 1) % 3;
    g.shots = g.reloads = 0;
    g.pause_timer = 300;
    g.shot_timer = NextShotTimer();
    return;
  }
  if (g.reloads < g.shots && --g.reload_timer <= 0) {
    for (int p = 0; p < 2; ++p) SoundPlay(kPairReloads[g.pair][p], 1.0f);
    g.reloads += 1;
  }
  if (!SoundIsVoicePlaying(kVoicePlayer1) && !SoundIsVoicePlaying(kVoicePlayer1 + 1)) {
    // Picks one of 116 cues, 769 to 884, and gives both players the same one.
    int32_t line = 769 + rand() % 116;
    SoundPlayForPlayer(line, 1.0f, 0);
    SoundPlayForPlayer(line, 1.0f, 1);
  }
}

void GunStep(SequenceSlot*) {
  DebugMenuInput in = Input();
  DebugMenuMove(&g.menu, in, &g.hold_ud, &g.hold_lr);
  Header("[soundtest][gun speaker test]");
  PrintText8(0, 4, 2, "play");
  PrintText8(0, 4, 3, "stop");
  if (in.pressed & kSelect) {
    if (g.menu.cursor == 0) {
      g.running = true;
      // The pair is left alone, so play after stop starts a new round with the pair that was in
      // use. reload_timer needs no reset, as it is not read until a shot has set it.
      g.shots = g.reloads = 0;
      g.pause_timer = 300;
      g.shot_timer = NextShotTimer();
    } else {
      g.running = false;
      SoundStopAll();
    }
  } else if (in.pressed & kBack) {
    g.running = false;
    SoundStopAll();
    Step(1, DebugSoundTestStart);
    // Returning here keeps GunRun from starting new sounds after the stop.
    return;
  }
  if (g.running) GunRun();
}

void GunInitStep(SequenceSlot*) {
  Menu(0, 0, 10000, 2);
  g.running = false;
  g.pair = 0;
  Step(10, GunStep);
}
}  // namespace

// Opposite directions share one hold count, so sliding from up to down without letting go
// continues the repeat instead of starting a new press. A count of 0 or a range of 1 leaves no
// room to move, and the cursor or value stays at 0.
void DebugMenuMove(DebugMenu* menu, const DebugMenuInput& in, uint32_t* hold_ud, uint32_t* hold_lr) {
  auto moves = [](uint32_t bits, uint32_t held, uint32_t* hold) {
    if (!(held & bits)) {
      *hold = 0;
      return false;
    }
    *hold += 1;
    return *hold == 1 || (*hold >= 10 && *hold % 2 == 0);
  };
  if (moves(kPadUp | kPadDown, in.held, hold_ud)) {
    if ((in.held & kPadUp) && menu->cursor > 0) menu->cursor -= 1;
    if ((in.held & kPadDown) && menu->cursor < menu->count - 1) menu->cursor += 1;
  }
  if (moves(kPadLeft | kPadRight, in.held, hold_lr)) {
    if ((in.held & kPadLeft) && menu->value > 0) menu->value -= 1;
    if ((in.held & kPadRight) && menu->value < menu->range - 1) menu->value += 1;
  }
}

int32_t DebugSoundTestStepNumber() { return g.step; }

void DebugSoundTestStart(SequenceSlot*) {
  for (uint8_t s = 0; s < 2; ++s) {
    SetScreenBgColor(0x000000FF, s);
    FadeSetColor(0, s);
  }
  // This step is also where back leads from the sheet and gun pages, so the two remembered rows
  // are carried over the clearing of the work record.
  int16_t row = g.sheet_row, cue = g.cue_row;
  memset(&g, 0, sizeof g);
  g.sheet_row = row;
  g.cue_row = cue;
  Menu(0, 0, 1, 2);
  Step(2, ModeStep);
}

// The bookkeeping pages, the backup data clear and the factory-setting
// confirmations with their COMPLETED screens.
#include <cstring>

#include "cabinet/arcade_init.h"
#include "cabinet/backup.h"
#include "cabinet/bookkeeping.h"
#include "cabinet/io_thread.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "cabinet/settings.h"
#include "cabinet/test_menu.h"

namespace {
// A counter holding this value is shown as OVER FLOW; it has to be tested before the cast to int,
// which would print it as -1.
const uint32_t kOverflow = 0xFFFFFFFFu;
const char kBackupTitle[] = "BACKUP DATA CLEAR";
const char kFactoryTitle[] = "FACTORY SETTING";

// ---- bookkeeping ---------------------------------------------------------------

void BookkeepingScreen2Enter();
void BookkeepingScreen3Enter();

// The three pages form a chain: TEST goes from page 1 to 2 to 3 and then leaves the menu screen.
// They take levels 1 to 3 and install no cursor record, as there is nothing to select.
void BookkeepingScreen1() {
  uint32_t meters[16];
  // Works from a copy, so all rows come from one moment and the I/O lock is not held while
  // drawing.
  ReadCoinMeters(meters);
  TestTextCentre(1, "BOOKKEEPING 1/3");
  TestTextCentre(28, "PRESS TEST BUTTON TO CONTINUE");
  // The last column is an index into the 16 meters, not a running number.
  const struct {
    const char* label;
    int row, meter;
  } rows[] = {{"COIN1", 6, 0},         {"COIN2", 8, 1},           {"TOTAL COINS", 10, 4},
              {"COIN CREDITS", 14, 5}, {"SERVICE CREDITS", 16, 6}, {"TOTAL CREDITS", 18, 7}};
  for (const auto& r : rows) {
    TestTextPrint(8, r.row, "%s", r.label);
    TestTextPrint(28, r.row, "%5d", static_cast<int>(meters[r.meter]));
  }
  if (TestMenuIn().test_pressed) BookkeepingScreen2Enter();
}

void BookkeepingScreen2() {
  const PlayStats* st = GetPlayStats();
  TestTextCentre(1, "BOOKKEEPING 2/3");
  TestTextCentre(28, "PRESS TEST BUTTON TO CONTINUE");
  const struct {
    const char* label;
    int row, word;
    bool days;  // else hours, minutes, seconds only
  } rows[] = {{"TOTAL TIME", 8, kStatTotalTime, true},
              {"PLAY TIME", 10, kStatOccupancy, true},
              {"AVERAGE PLAY TIME", 12, kStatAveragePlay, false},
              {"LONGEST PLAY TIME", 14, kStatLongestPlay, false},
              {"SHORTEST PLAY TIME", 16, kStatShortestPlay, false}};
  TestTextPrint(2, 6, "NUMBER OF GAMES");
  uint32_t games = st->word[kStatGames];
  if (games == kOverflow) TestTextPrint(21, 6, "%16s", "OVER FLOW");
  else TestTextPrint(21, 6, "%16d", static_cast<int>(games));
  for (const auto& r : rows) {
    TestTextPrint(2, r.row, "%s", r.label);
    uint32_t v = st->word[r.word];
    if (v == kOverflow) {
      TestTextPrint(21, r.row, "%16s", "OVER FLOW");
      continue;
    }
    // Both formats below come to 16 characters, the width of the OVER FLOW text, so the column
    // lines up: 6+1+2+1+2+1+2+1 with days, 9+1+2+1+2+1 without.
    Dhms t = SecondsToDhms(v);
    if (r.days) {
      TestTextPrint(21, r.row, "%6dD%2dH%2dM%2dS", static_cast<int>(t.days), static_cast<int>(t.hours),
                    static_cast<int>(t.minutes), static_cast<int>(t.seconds));
    } else {
      TestTextPrint(21, r.row, "%9dH%2dM%2dS", static_cast<int>(t.hours), static_cast<int>(t.minutes),
                    static_cast<int>(t.seconds));
    }
  }
  if (TestMenuIn().test_pressed) BookkeepingScreen3Enter();
}

// One label per bin, in bin order: ten bins of 30 seconds, then one for everything from five
// minutes up. A change to kHistogramBins needs a matching change here.
const char* const kHistogramLabels[kHistogramBins] = {
    "0M00S ~ 0M29S", "0M30S ~ 0M59S", "1M00S ~ 1M29S", "1M30S ~ 1M59S", "2M00S ~ 2M29S", "2M30S ~ 2M59S",
    "3M00S ~ 3M29S", "3M30S ~ 3M59S", "4M00S ~ 4M29S", "4M30S ~ 4M59S", " OVER   5M00S"};

void BookkeepingScreen3() {
  const PlayStats* st = GetPlayStats();
  TestTextCentre(1, "BOOKKEEPING 3/3");
  TestTextCentre(3, "TIME HISTOGRAM");
  TestTextCentre(28, "PRESS TEST BUTTON TO EXIT");
  for (int bin = 0; bin < kHistogramBins; ++bin) {
    // Bin 0 prints on row 7 and the last, bin 10, on row 17.
    TestTextPrint(8, 7 + bin, "%s", kHistogramLabels[bin]);
    uint32_t v = st->word[kStatHistogram + bin];
    if (v == kOverflow) TestTextPrint(24, 7 + bin, "%10s", "OVER FLOW");
    else TestTextPrint(24, 7 + bin, "%10d", static_cast<int>(v));
  }
  if (TestMenuIn().test_pressed) TestMenuReturn();
}

void BookkeepingScreen2Enter() { TestScreenEnter(2, BookkeepingScreen2, 0, 0); }
void BookkeepingScreen3Enter() { TestScreenEnter(3, BookkeepingScreen3, 0, 0); }

// ---- confirmations and COMPLETED screens -------------------------------------------

enum { kConfirmYes = 0, kConfirmNo = 1 };

// The shared layout; returns the item TEST chose, or -1.
int Confirmation(const char* title) {
  TestTextCentre(1, title);
  TestTextCentre(27, "SELECT WITH SERVICE BUTTON");
  TestTextCentre(28, "AND PRESS TEST BUTTON");
  TestTextPrint(16, 6, "YES (RESET)");
  TestTextPrint(16, 8, "NO  (CANCEL)");
  // The cursor moves before the arrow is drawn: cursor 0 puts it on row 6 beside YES, cursor 1 on
  // row 8 beside NO.
  bool select = TestCursorRule();
  TestTextPrint(14, 6 + 2 * TestCursor()->cursor, "->");
  return select ? TestCursor()->cursor : -1;
}

// The shared layout; true when TEST leaves.
bool Completed(const char* title) {
  TestTextCentre(1, title);
  TestTextCentre(16, "COMPLETED");
  TestTextCentre(28, "PRESS TEST BUTTON TO EXIT");
  return TestMenuIn().test_pressed;
}

void ClearBackup() {
  BookkeepingReset();
  CreditClearLocked();
}

void FactoryGameSettings() {
  // Replaces just the 16 game bytes, but the write stores the whole image, including the gun and
  // touch values it holds at that moment.
  memcpy(GetGameSettings(), kFactoryGameSettings, kGameSettingsSize);
  SettingsRecordWrite();
}

void FactoryTouchCalibration() {
  // The count is spelled out because the getter returns a plain pointer, whose sizeof would not be
  // the block's size.
  memcpy(GetTouchCalibration(), kFactoryTouchCalibration, sizeof(int16_t) * kCalibValues);
  SettingsRecordWrite();
}

// A confirmation: what YES does (written before COMPLETED shows, so a power
// cut there keeps it), the COMPLETED screen's level, and where NO and the
// COMPLETED screen lead.
struct ConfirmKind {
  const char* title;
  void (*reset)();
  uint8_t done_level;
  void (*leave)();
};
// Indexed by the kConfirm values below, so the order of the rows must match them.
const ConfirmKind kConfirmKinds[] = {
    {kBackupTitle, ClearBackup, 2, TestMenuReturn},
    {kFactoryTitle, FactoryGameSettings, 3, GameAssignmentsScreenEnterKeep},
    {kFactoryTitle, FactoryTouchCalibration, 3, TouchMenuScreenEnterKeep},
};
enum { kConfirmBackup = 0, kConfirmGame = 1, kConfirmTouch = 2 };

// The remainder keeps any stored byte inside the table of three.
const ConfirmKind& CurrentConfirm() { return kConfirmKinds[GetTestMenuState()->confirm % 3]; }

// Looks the kind up again each frame, so confirm must stay unchanged until this screen leaves.
void ConfirmDoneScreen() {
  if (Completed(CurrentConfirm().title)) CurrentConfirm().leave();
}

// Handles all three confirmations, taking title, action and exits from the table. While nothing is
// selected, Confirmation returns -1, neither case matches and the screen simply runs again next
// frame.
void ConfirmScreen() {
  const ConfirmKind& k = CurrentConfirm();
  switch (Confirmation(k.title)) {
    case kConfirmYes:
      k.reset();
      // Replaces the frame function, so the reset is not run again on the following frame.
      TestScreenEnter(k.done_level, ConfirmDoneScreen, 0, 0);
      break;
    case kConfirmNo:
      k.leave();
      break;
  }
}

void ConfirmEnter(uint8_t kind, uint8_t level) {
  // Must be set before ConfirmScreen runs, since that screen and the COMPLETED screen both find
  // their table row through it.
  GetTestMenuState()->confirm = kind;
  // The cursor starts on NO, so pressing TEST without moving it cancels.
  TestScreenEnter(level, ConfirmScreen, kConfirmNo, 2);
}
}  // namespace

void ReadCoinMeters(uint32_t meters[16]) {
  IoLock();
  // Copies 64 bytes from offset 32, which ends exactly at the 96-byte record's end.
  memcpy(meters, gArcade.sys_backup + TQ_SYSDATA_BACKUP_METERS, 16 * sizeof(uint32_t));
  IoUnlock();
}

void BookkeepingScreen1Enter() { TestScreenEnter(1, BookkeepingScreen1, 0, 0); }
void BackupClearScreenEnter() { ConfirmEnter(kConfirmBackup, 1); }
void GameFactoryScreenEnter() { ConfirmEnter(kConfirmGame, 2); }
// Level 2 leaves the touch menu's level 1 cursor untouched, so both NO and COMPLETED return to the
// item it was on.
void TouchFactoryScreenEnter() { ConfirmEnter(kConfirmTouch, 2); }

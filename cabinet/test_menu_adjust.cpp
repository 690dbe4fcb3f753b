// The touch-panel calibration and the gun adjustment screens.
#include <cstdlib>
#include <cstring>

#include "cabinet/settings.h"
#include "cabinet/test_menu.h"
#include "framework/bitset.h"
#include "framework/game_work.h"

namespace {
const char kTouchTitle[] = "TOUCH PANEL ADJUSTMENT";

// ---- touch panel ---------------------------------------------------------------

const int kTouchMenuRows[] = {6, 8, 16};

void TouchMenuScreen() {
  TestTextCentre(1, kTouchTitle);
  TestTextCentre(27, "SELECT WITH SERVICE BUTTON");
  TestTextCentre(28, "AND PRESS TEST BUTTON");
  TestTextPrint(8, 6, "TOUCH PANEL ADJUSTMENT ");
  TestTextPrint(8, 8, "RETURN TO FACTORY SETTING");
  TestTextPrint(8, 16, "EXIT");
  // Runs before the arrow is drawn, so the arrow already shows a move made in this frame.
  bool select = TestCursorRule();
  TestTextPrint(6, kTouchMenuRows[TestCursor()->cursor % 3], "->");
  if (!select) return;
  switch (TestCursor()->cursor) {
    case 0: TouchCalibrationScreenEnter(); break;
    case 1: TouchFactoryScreenEnter(); break;
    default: TestMenuReturn(); break;
  }
}

// Screen pixels: the centre, then the corners clockwise from top left. Sample n belongs to target
// n, and the edge calculation in TouchCalibrationScreen relies on this order.
const int kTouchTargets[kTouchSamples][2] = {{320, 240}, {32, 32}, {608, 32}, {608, 448}, {32, 448}};

// Of two readings, the one nearer the centre reading; the second on a tie.
int Nearer(int a, int b, int centre) { return abs(a - centre) < abs(b - centre) ? a : b; }

void TouchCalibrationDoneScreen() {
  TestTextCentre(1, kTouchTitle);
  TestTextCentre(16, "COMPLETED");
  TestTextCentre(28, "PRESS TEST BUTTON TO EXIT");
  if (TestMenuIn().test_pressed) TouchMenuScreenEnterKeep();
}

// Takes one raw sample per frame in which the panel reports a press, showing one target at a time.
// The fifth sample completes the set, and the same frame works out the calibration, writes the
// record and moves on to the COMPLETED screen.
void TouchCalibrationScreen() {
  TestMenuState* m = GetTestMenuState();
  const TestMenuInput& in = TestMenuIn();
  TestTextCentre(1, kTouchTitle);
  TestTextCentreFine(56, "PRESS TEST AND SERVICE BUTTONS TO ABORT");
  // Clamped so that the lookup stays within the five targets.
  uint32_t n = m->touch_count < kTouchSamples ? m->touch_count : kTouchSamples - 1;
  TestMarkCross(kTouchTargets[n][0], kTouchTargets[n][1]);
  // Checked before the touch, so a press in the abort frame is not recorded. Aborting leaves
  // through TestMenuReturn, not back to the touch menu.
  if (in.service_held && in.test_held) {
    memcpy(GetTouchCalibration(), m->saved_touch, sizeof m->saved_touch);
    TestMenuReturn();
    return;
  }
  if (in.touch.pressed && m->touch_count < kTouchSamples) {
    m->touch_samples[m->touch_count][0] = in.touch.raw_x;
    m->touch_samples[m->touch_count][1] = in.touch.raw_y;
    ++m->touch_count;
  }
  if (m->touch_count < kTouchSamples) return;
  const uint32_t(*s)[2] = m->touch_samples;
  int cx = static_cast<int>(s[0][0]), cy = static_cast<int>(s[0][1]);
  int16_t* cal = GetTouchCalibration();
  cal[kCalibCentreX] = static_cast<int16_t>(cx);
  cal[kCalibCentreY] = static_cast<int16_t>(cy);
  // Each edge is measured at two corners, and the reading nearer the centre wins, which gives the
  // smaller span. With top readings 200 and 220 and a centre of 2048, the distances are 1848 and
  // 1828, so 220 is stored.
  cal[kCalibTopY] = static_cast<int16_t>(Nearer(static_cast<int>(s[1][1]), static_cast<int>(s[2][1]), cy));
  cal[kCalibLeftX] = static_cast<int16_t>(Nearer(static_cast<int>(s[4][0]), static_cast<int>(s[1][0]), cx));
  cal[kCalibRightX] = static_cast<int16_t>(Nearer(static_cast<int>(s[2][0]), static_cast<int>(s[3][0]), cx));
  cal[kCalibBottomY] = static_cast<int16_t>(Nearer(static_cast<int>(s[3][1]), static_cast<int>(s[4][1]), cy));
  SettingsRecordWrite();
  TestScreenEnter(3, TouchCalibrationDoneScreen, 0, 0);
}

// ---- guns ------------------------------------------------------------------------

struct GunItem {
  const char* label;
  int row;
  int value;  // calibration index the trigger sets from the raw aim; -1 none
};
// Positions in kGunItemsTable. Items below kGunFactory each set a calibration value; the trigger
// code tells the rest apart by these numbers, so enum and table must change together.
enum { kGunFactory = 5, kGunCancel = 6, kGunCheck = 7, kGunItems = 8 };
// Row 17 has no item of its own: it shows centre Y, which is set together with CENTER X.
const GunItem kGunItemsTable[kGunItems] = {
    {"TOP", 14, kCalibTopY},   {"LEFT", 15, kCalibLeftX},          {"CENTER X", 16, kCalibCentreX},
    {"RIGHT", 18, kCalibRightX}, {"BOTTOM", 19, kCalibBottomY},     {"RETURN TO FACTORY SETTING", 23, -1},
    {"CANCEL", 24, -1},        {"CHECK", 25, -1},
};
// Rows of the OLD and NEW columns, in calibration order.
const int kGunValueRows[6] = {14, 15, 16, 17, 18, 19};

struct GunColumns {
  int label, old_values, new_values;
};
// Fine-grid columns; player 2's block is player 1's moved 40 cells right.
const GunColumns kGunColumns[2] = {{8, 21, 27}, {48, 61, 67}};

// Prints offsets from the factory values, not raw ones: a stored top of 20 against the factory 17
// shows as 3.
void ValueColumn(int column, const char* head, const int16_t* values) {
  TestTextPrintFine(column, 13, "%s", head);
  for (int i = 0; i < 6; ++i) TestTextPrintFine(column, kGunValueRows[i], "%d", values[i] - kFactoryGunAdjustment[i]);
}

// Maps the raw 0..255 scale to 640 x 480 pixels, rounding down: 127 gives x 318 and y 239.
int ScaleX(int v) { return v * 640 / 255; }
int ScaleY(int v) { return v * 480 / 255; }

// Draws one player's half and handles that gun's buttons. START moves this player's cursor and the
// trigger acts on the item under it. Changes go straight into the settings image and reach the
// EEPROM when TEST leaves the screen.
void GunPlayer(int p) {
  TestMenuState* m = GetTestMenuState();
  const TestMenuInput& in = TestMenuIn();
  const GunColumns& col = kGunColumns[p];
  // The records of levels 1 and 2 serve as the two players' cursors, so both can work at the same
  // time.
  TestMenuCursor& c = m->cursors[1 + p];
  const GunInput& g = in.gun[p];
  bool on_screen = !(g.held & kGunOffScreen);
  int16_t* adj = GetGunAdjustment(p);

  TestTextPrintFine(col.label - 2, kGunItemsTable[c.cursor].row, "->");
  TestTextPrintFine(col.label, 10, "PLAYER %d", p + 1);
  for (const GunItem& item : kGunItemsTable) TestTextPrintFine(col.label, item.row, "%s", item.label);
  TestTextPrintFine(col.label, 17, "       Y");
  ValueColumn(col.old_values, "OLD", m->saved_gun[p]);
  // START takes precedence over a trigger pull in the same frame. CHECK is left out of the trigger
  // branch because it only displays the aim.
  if (g.pressed & kGunStart) {
    if (++c.cursor >= kGunItems) c.cursor = 0;
  } else if ((g.pressed & kGunTrigger) && c.cursor < kGunCheck) {
    const GunItem& item = kGunItemsTable[c.cursor];
    if (c.cursor == kGunFactory) {
      memcpy(adj, kFactoryGunAdjustment, sizeof m->saved_gun[p]);
    } else if (c.cursor == kGunCancel) {
      // Goes back to the values held when the screen was entered, for this player only.
      memcpy(adj, m->saved_gun[p], sizeof m->saved_gun[p]);
    } else if (on_screen) {
      bool vertical = item.value == kCalibTopY || item.value == kCalibBottomY;
      // One shot at the centre sets both coordinates. Aim off the screen sets nothing, though the
      // factory and cancel items still work there.
      if (item.value == kCalibCentreX) adj[kCalibCentreY] = static_cast<int16_t>(g.raw_y);
      adj[item.value] = static_cast<int16_t>(vertical ? g.raw_y : g.raw_x);
    }
  }
  // Drawn after the buttons are handled, so a new value shows in the same frame.
  ValueColumn(col.new_values, "NEW", adj);
  if (!on_screen) TestTextPrintFine(col.label, 29, "[OUT OF SCREEN]");

  // CHECK circles the gun's screen position, blue for player 1 and red for player 2. The other
  // items put a cross at the raw aim, unless the JVS gun bit is set.
  if (c.cursor == kGunCheck) {
    if (on_screen) TestMarkCircle(g.screen_x, g.screen_y, 4, p == 0 ? 0x0000FFFFu : 0xFF0000FFu);
  } else if (!BitSetTest(gGameWork.SettingsBits, kSettingJvsGuns)) {
    TestMarkCross(ScaleX(g.raw_x), ScaleY(g.raw_y));
  }
  // The aiming crosses stand at the factory positions, whatever the current adjustment: the top
  // one is at x 318, y 32.
  const int16_t* f = kFactoryGunAdjustment;
  const int points[5][2] = {{f[kCalibCentreX], f[kCalibTopY]},
                            {f[kCalibLeftX], f[kCalibCentreY]},
                            {f[kCalibCentreX], f[kCalibCentreY]},
                            {f[kCalibRightX], f[kCalibCentreY]},
                            {f[kCalibCentreX], f[kCalibBottomY]}};
  for (const auto& pt : points) TestMarkCross(ScaleX(pt[0]), ScaleY(pt[1]));
}

void GunAdjustmentScreen() {
  TestTextCentreFine(1, "GUN ADJUSTMENT");
  TestTextCentreFine(46, "SELECT WITH START BUTTON");
  TestTextCentreFine(48, "AND PULL TRIGGER");
  TestTextCentreFine(52, "PRESS TEST BUTTON TO EXIT");
  GunPlayer(0);
  GunPlayer(1);
  // Tested after both players are handled, so a shot in this same frame is still saved.
  if (TestMenuIn().test_pressed) {
    SettingsRecordWrite();
    TestMenuReturn();
  }
}
}  // namespace

// Starts the cursor on EXIT, the last of the three items.
void TouchMenuScreenEnter() { TestScreenEnter(1, TouchMenuScreen, 2, 3); }
// A count of 0 leaves the level's cursor record alone, so the menu comes back on the item chosen
// before.
void TouchMenuScreenEnterKeep() { TestScreenEnter(1, TouchMenuScreen, 0, 0); }

void TouchCalibrationScreenEnter() {
  TestMenuState* m = GetTestMenuState();
  // Keeps the calibration in force on entry so that an abort can put it back.
  memcpy(m->saved_touch, GetTouchCalibration(), sizeof m->saved_touch);
  m->touch_count = 0;
  TestScreenEnter(2, TouchCalibrationScreen, 0, 0);
}

void GunAdjustmentScreenEnter() {
  TestMenuState* m = GetTestMenuState();
  for (int p = 0; p < 2; ++p) {
    memcpy(m->saved_gun[p], GetGunAdjustment(p), sizeof m->saved_gun[p]);
    // Set here because the call below passes a count of 0, which leaves these records as they are.
    m->cursors[1 + p] = {0, kGunItems};
  }
  TestScreenEnter(1, GunAdjustmentScreen, 0, 0);
}

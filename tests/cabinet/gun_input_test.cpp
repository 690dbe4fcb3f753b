/*
 * Checks how a gun's raw position and switches become screen coordinates and button bits, for JVS
 * guns and for the mouse and keys that stand in for them. With JVS guns, Frame writes the node
 * record and passes it through the I/O snapshot and edge steps to GunInputUpdate. Without them,
 * the debug input handlers feed the same update. Settings, switches, adjustments and gun state are
 * globals, so the fixture resets them around each test.
 */
#include "cabinet/gun_input.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>

#include "cabinet/settings.h"
#include "cabinet/io_thread.h"
#include "framework/bitset.h"
#include "framework/debug_input.h"
#include "framework/game_work.h"

namespace {

// By the mapping the tests expect, 17 is the top, 12 the left, 127 both centres, 242 the right and
// 238 the bottom, all on the raw 0..255 scale.
const int16_t kFactory[kCalibValues] = {17, 12, 127, 127, 242, 238, 0, 0};
// The size comes from kFactory and not from the pointer, so values must hold kCalibValues entries.
void SetAdjustment(int player, const int16_t* values) { memcpy(GetGunAdjustment(player), values, sizeof kFactory); }

class GunInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&gGameWork, 0, sizeof gGameWork);
    memset(DebugSwitches, 0, sizeof DebugSwitches);
    memset(&gArcade, 0, sizeof gArcade);
    gArcade.node_count = 1;
    SetAdjustment(0, kFactory);
    SetAdjustment(1, kFactory);
    GunInputClear();
    DebugInputInit();
    // This has to follow the memset of gGameWork, which would clear the bit again. Tests of the
    // mouse and keys turn it off themselves.
    BitSetOn(gGameWork.SettingsBits, kSettingJvsGuns);
  }
  void TearDown() override {
    SetAdjustment(0, kFactory);
    SetAdjustment(1, kFactory);
    memset(&gArcade, 0, sizeof gArcade);
    memset(&gGameWork, 0, sizeof gGameWork);
    memset(DebugSwitches, 0, sizeof DebugSwitches);
  }
  // One frame of player p's JVS gun: raw 0..255 position and switch bytes.
  const GunInput* Frame(int p, int raw_x, int raw_y, uint8_t b0 = 0, uint8_t b1 = 0) {
    // Each player has two analog channels in a row, x then y, so player 1 uses 2 and 3. The raw
    // value sits in the high byte: 200 is stored as 0xC85A and must come back as 200.
    JvsNodeRecord& rec = gArcade.node[0];
    rec.analog[p * 2].current = static_cast<uint16_t>(raw_x << 8 | 0x5A);  // the low byte is dropped
    rec.analog[p * 2 + 1].current = static_cast<uint16_t>(raw_y << 8);
    rec.player[p][0].current = b0;
    rec.player[p][1].current = b1;
    IoSnapshotInputs();
    IoUpdateInputEdges();
    GunInputUpdate(p);
    return GetGunInput(p);
  }
};

TEST_F(GunInputTest, RawPositionsMapThroughTheAdjustmentUnclamped) {
  BitSetOn(DebugSwitches, 19);  // averaging off: the mapping alone
  struct Case {
    int raw_x, raw_y;
    int x, y;
  };
  // Each side of the centre is scaled by its own span, to 288 pixels across and 208 down, and the
  // division truncates towards the centre. Raw (200, 60) gives x = 320 + 73 * 288 / 115 = 502 and
  // y = 240 - 67 * 208 / 110 = 114. Raw 255 gives x = 640, one past the last column.
  const Case cases[] = {
      {127, 127, 320, 240}, {242, 127, 608, 240}, {12, 127, 32, 240},  {127, 17, 320, 32},
      {127, 238, 320, 448}, {255, 255, 640, 479}, {0, 0, 2, 0},        {200, 60, 502, 114},
      {126, 128, 318, 241},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raw_x << "," << c.raw_y);
    const GunInput* g = Frame(0, c.raw_x, c.raw_y);
    EXPECT_EQ(g->raw_x, c.raw_x);
    EXPECT_EQ(g->raw_y, c.raw_y);
    EXPECT_EQ(g->screen_x, c.x);
    EXPECT_EQ(g->screen_y, c.y);
  }
}

TEST_F(GunInputTest, EachPlayerUsesItsOwnAdjustmentAndAZeroSpanCountsAsOne) {
  BitSetOn(DebugSwitches, 19);
  GetGunAdjustment(1)[kCalibRightX] = 127;  // right equal to the centre
  // The span 127 - 127 is 0 and is taken as 1, so three raw steps move the full 864 pixels, to
  // 1184. Player 0 keeps the span of 115 and moves only 7.
  EXPECT_EQ(Frame(1, 130, 127)->screen_x, 320 + 3 * 288);
  EXPECT_EQ(Frame(0, 130, 127)->screen_x, 320 + 3 * 288 / 115);
}

TEST_F(GunInputTest, PositionIsARunningAverageOfThreeFrames) {
  // x = 2 * raw with this adjustment.
  int16_t* a = GetGunAdjustment(0);
  a[kCalibLeftX] = 16;
  a[kCalibCentreX] = 160;
  a[kCalibRightX] = 304;
  // The average feeds on its own earlier results, not on the earlier raw positions: the fourth
  // step is (400 + 59 + 44) / 3 = 167.
  const struct {
    int raw;
    int x;
  } steps[] = {{50, 33}, {50, 44}, {50, 59}, {200, 167}, {200, 208}, {200, 258}};
  // From rest: (100+0+0)/3, (100+33+0)/3, (100+44+33)/3, then the jump.
  for (const auto& s : steps) {
    const GunInput* g = Frame(0, s.raw, 127);
    EXPECT_EQ(g->screen_x, s.x) << s.raw;
    EXPECT_EQ(GetGunInputHistory(0)[0].screen_x, s.x);
  }
  EXPECT_EQ(GetGunInputHistory(0)[1].screen_x, 208) << "entry 1 is the previous frame";
  // Settled at 100 (from above), a jump to 400 averages to 200 in its frame.
  for (int f = 0; f < 30; ++f) Frame(0, 50, 127);
  // Truncation makes the direction matter. Coming from above the average reaches 100, but from
  // below it would stick at 98, as (100 + 98 + 98) / 3 is 98 again.
  ASSERT_EQ(GetGunInput(0)->screen_x, 100);
  EXPECT_EQ(Frame(0, 200, 127)->screen_x, 200);
}

TEST_F(GunInputTest, ButtonsAreHeldAndPressedOnTheirFirstFrameOnly) {
  struct Step {
    uint8_t b0, b1;
    uint32_t held, pressed;
  };
  // The rows are successive frames, so each is judged against the one before: in the third the
  // trigger is still held and only the pump counts as pressed. The empty fifth row lets the
  // trigger count as pressed again in the last.
  const Step steps[] = {
      {0x02, 0x00, kGunTrigger, kGunTrigger},
      {0x02, 0x00, kGunTrigger, 0},
      {0x02, 0x80, kGunTrigger | kGunPump, kGunPump},
      {0x80, 0x00, kGunStart, kGunStart},
      {0x00, 0x00, 0, 0},
      {0x42, 0x7F, kGunTrigger, kGunTrigger},  // SERVICE and other bits are not gun buttons
  };
  for (const Step& s : steps) {
    const GunInput* g = Frame(1, 127, 127, s.b0, s.b1);
    EXPECT_EQ(g->held, s.held);
    EXPECT_EQ(g->pressed, s.pressed);
  }
}

TEST_F(GunInputTest, OffScreenKeepsTheLastRawPositionAndReadsZeroZero) {
  BitSetOn(DebugSwitches, 19);
  Frame(0, 200, 60);
  // Bit 0x01 marks the gun as off screen, so the 10,10 sent with it is ignored while the trigger
  // still counts.
  const GunInput* g = Frame(0, 10, 10, 0x01 | 0x02);
  EXPECT_EQ(g->held, kGunOffScreen | kGunTrigger);
  EXPECT_EQ(g->raw_x, 200);
  EXPECT_EQ(g->raw_y, 60);
  EXPECT_EQ(g->screen_x, 0);
  EXPECT_EQ(g->screen_y, 0);
  EXPECT_EQ(GetGunInputHistory(0)[0].screen_x, 502) << "the history keeps the position";
}

TEST_F(GunInputTest, WithoutJvsGunsTheMouseAimsPlayerOneAndTheKeysPlayerTwo) {
  BitSetOff(gGameWork.SettingsBits, kSettingJvsGuns);
  BitSetOn(DebugSwitches, 19);
  OnMouseButton(0, 0, 1000, 300);  // left down, x beyond the half: clamped
  EXPECT_EQ(GetDebugMouse()->x, 639);
  EXPECT_EQ(GetDebugMouse()->held, 1u);
  OnMouseButton(2, 0, 639, 479);
  OnMouseButton(0, 1, 639, 479);
  EXPECT_EQ(GetDebugMouse()->held, 2u);
  GunInputUpdate(0);
  // The pointer is fetched once and read again after later updates, so GetGunInput has to keep
  // returning the same live record.
  const GunInput* g = GetGunInput(0);
  EXPECT_EQ(g->raw_x, 255);
  EXPECT_EQ(g->raw_y, 255);
  EXPECT_EQ(g->held, kGunPump);
  OnMouseMotion(320, 240);
  DebugKeyDown('a');
  DebugPadUpdate();
  GunInputUpdate(0);
  // The window's 0..639 and 0..479 are scaled to 0..255 with truncation, so the middle gives 127
  // on both axes.
  EXPECT_EQ(g->raw_x, 320 * 255 / 639);
  EXPECT_EQ(g->raw_y, 240 * 255 / 479);
  EXPECT_EQ(g->held, kGunPump | kGunStart);
  // Left of the window: not clamped, so the raw value goes negative.
  OnMousePassiveMotion(-10, 0);
  EXPECT_EQ(GetDebugMouse()->x, -10);
  GunInputUpdate(0);
  // -10 * 255 / 639 truncates to -3; the cast reads the stored 16 bits as signed.
  EXPECT_EQ(static_cast<int16_t>(g->raw_x), -3);
  // Releases the right button, down since the earlier press, so that none stays held when the test
  // ends.
  OnMouseButton(2, 1, 0, 0);

}

TEST_F(GunInputTest, WithoutJvsGunsPlayerTwoMovesWithTheArrowKeysWithinTheRawScale) {
  BitSetOff(gGameWork.SettingsBits, kSettingJvsGuns);
  struct Step {
    int special;        // held arrow (0 none)
    unsigned char key;  // held letter (0 none)
    int frames;
    int raw_x, raw_y;
    uint32_t held;
  };
  // The position carries over from row to row and moves 2 a frame: three frames right give 6, and
  // five left would give -4 but stop at 0.
  const Step steps[] = {
      {GLUT_KEY_RIGHT, 'z', 3, 6, 0, kGunTrigger},
      {GLUT_KEY_DOWN, 'x', 2, 6, 4, kGunPump},
      {GLUT_KEY_LEFT, 's', 5, 0, 4, kGunStart},  // stops at 0
      {GLUT_KEY_UP, 0, 5, 0, 0, 0},
      {GLUT_KEY_RIGHT, 0, 200, 255, 0, 0},       // stops at 255
  };
  for (const Step& s : steps) {
    // Lets go of the previous row's keys; the gun position is kept elsewhere and survives this.
    DebugInputInit();
    DebugSpecialDown(s.special);
    if (s.key) DebugKeyDown(s.key);
    DebugPadUpdate();
    for (int f = 0; f < s.frames; ++f) GunInputUpdate(1);
    const GunInput* g = GetGunInput(1);
    EXPECT_EQ(g->raw_x, s.raw_x) << s.special;
    EXPECT_EQ(g->raw_y, s.raw_y) << s.special;
    EXPECT_EQ(g->held, s.held) << s.special;
  }
}

}  // namespace

// The debug text-screen classes: tab dropping and blanking, alignment on the
// 53 x 24 grid, and the published instance pointers.
#include <gtest/gtest.h>

#include <string>

#include "framework/text_screen.h"

// Checks how debug text is copied into a bounded buffer, how a string is aligned on the character
// grid, and how global pointers follow a screen's lifetime.
TEST(TextScreen, TabsDroppedOrBlanked) {
  TCL_DRAW screen;
  struct Case {
    const char* name;
    uint32_t blanking;
    const char* want;
  };
  // Both results have four characters; with blanking on, spaces stand where R and S were.
  const Case cases[] = {{"dropped", 0, "PQRS"}, {"blanked", 1, "PQ  "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.SetTabBlanking(c.blanking);
    char out[16];
    screen.CopyTextDropTabs(out, sizeof out, "PQ\tRS");
    EXPECT_STREQ(out, c.want);
  }
  // Three bytes hold two characters and the terminator.
  char tiny[3];
  screen.SetTabBlanking(0);
  screen.CopyTextDropTabs(tiny, sizeof tiny, "abcdef");
  EXPECT_STREQ(tiny, "ab");  // cut to the destination
}

TEST(TextScreen, AlignmentOnTheGrid) {
  DemoDraw screen;
  EXPECT_EQ(screen.columns(), 53);
  EXPECT_EQ(screen.rows(), 24);
  EXPECT_EQ(screen.GetMode(), 0);
  struct Case {
    const char* name;
    int32_t mode;
    int32_t x;
  };
  // Centring ignores the given x: (53 - 10) / 2 = 21. Right alignment ends the text at x, 40 - 10
  // = 30.
  const Case cases[] = {{"centred", kTextAlignCentre, 21}, {"centred too", kTextAlignCentre2, 21},
                        {"right", kTextAlignRight, 30}, {"kept", kTextAlignNone, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextPos pos{40, 3}, out{};
    screen.AlignTextPosition(&out, pos, "0123456789", c.mode);
    EXPECT_EQ(out.x, c.x);
    EXPECT_EQ(out.y, 3);
  }
}

TEST(TextScreen, InstancesArePublishedWhileTheyLive) {
  EXPECT_EQ(gTextScreen, nullptr);
  {
    DemoDraw screen;
    EXPECT_EQ(gTextScreen, &screen);
    EXPECT_EQ(gDemoDrawScreen, &screen);
    TCL_DRAW* base = &screen;
    EXPECT_EQ(base->Reserved5(), 0);
  }
  // Leaving the inner scope destroys the screen, which clears both pointers.
  EXPECT_EQ(gTextScreen, nullptr);
  EXPECT_EQ(gDemoDrawScreen, nullptr);
  TextPos a{1, 2}, b{3, 4};
  a.Add(b);
  a.Offset(-1, 1);
  // 1 + 3 - 1 = 3 and 2 + 4 + 1 = 7.
  EXPECT_EQ(a.x, 3);
  EXPECT_EQ(a.y, 7);
}

// The dinosaurs in the running game: on the bridge stage the bow gun's
// arrows at the four rope tops cut the ropes, the bridge falls and the
// Velociraptors waiting on its deck fall with it into the water, and the
// stage is cleared before any Velociraptor reaches the player.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// Row 15 of the start menu's stage list is stage 102, the bridge stage. A
// trigger on frame 300 cuts its bonus title short; the bonus stage start's
// camera flight ends on frame 546 and the bow gun is ready some 70 frames
// later.
constexpr int kBridgeStageRow = 15;
constexpr int kFirstShot = 620;
// One arrow a draw: each shot is aimed 20 frames ahead (the gun averages
// its last reads), fired, and the bow drawn again for the next.
constexpr int kShotSpacing = 24;

struct RopeTop {
  const char* rope;
  int x, y;  // the rope's top on the main monitor from the players' end
};
const RopeTop kRopeTops[] = {{"A", 210, 114}, {"B", 430, 114}, {"C", 221, 126}, {"D", 419, 126}};

std::string BridgeShotScript() {
  std::ostringstream s;
  s << StartMenuScript(kBridgeStageRow) << "300 tap trigger1\n";
  int f = kFirstShot;
  for (const RopeTop& r : kRopeTops) {
    s << f - 20 << " aim 1 " << r.x << " " << r.y << "\n"
      << f << " press trigger1\n" << f + 3 << " release trigger1\n"
      << f + 6 << " press pump1\n" << f + 9 << " release pump1\n";
    f += kShotSpacing;
  }
  s << "1000 tap test\n";
  return s.str();
}

std::vector<std::string> Lines(const std::string& output, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

TEST(DinoProgram, ShotRopesDropTheBridgeAndTheVelociraptorsOnItsDeckFallWithIt) {
  const std::string script = WriteTempFile("bridge_ropes.txt", BridgeShotScript());
  std::vector<std::string> args = BaseArgs();
  for (const std::string& a : {std::string("--input-script"), script, std::string("--seed"), std::string("5")})
    args.push_back(a);
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  const ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Lines(r.output, "Weapon: player 1 fires").size(), 4u) << "one arrow a rope\n" << r.output;

  const std::vector<std::string> falls = Lines(r.output, "BridgeFall: Velociraptor");
  int fell = 0, splashed = 0;
  for (const std::string& l : falls) {
    if (l.find("falls with the bridge from") != std::string::npos) {
      ++fell;
      // From the deck: its height and its line across the gorge.
      EXPECT_NE(l.find(", 4.0, 20.0)"), std::string::npos) << l;
    }
    if (l.find("splashes into the water") != std::string::npos) ++splashed;
  }
  EXPECT_GE(fell, 1) << r.output;
  EXPECT_EQ(splashed, fell) << r.output;

  // Cleared (5), not failed by a Velociraptor reaching the player (2), and
  // only after the falls.
  const size_t end = r.output.find("BonusStageStep: stage 102 ends with result 5");
  ASSERT_NE(end, std::string::npos) << r.output;
  EXPECT_LT(r.output.find("BridgeFall: Velociraptor"), end) << r.output;
}

}  // namespace

// The dinosaurs in the running game: on the bridge stage the bow gun's
// arrows at the four rope tops cut the ropes, the bridge falls and the
// Velociraptors waiting on its deck fall with it into the water, and the
// stage is cleared before any Velociraptor reaches the player. On the
// stages of the Pteranodon, the Oviraptor's eggs, the Velociraptor, the
// Pachycephalosaurus and the Apatosaurus the dinosaurs move in view while
// the camera stands still, and one shot dead plays a die motion of its
// kind, its body moving on after the kill.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
const RopeTop kRopeTops[] = {{"A", 155, 50}, {"B", 485, 50}, {"C", 177, 76}, {"D", 463, 76}};

// The script lines of one shot on frame f: the trigger pulled, then the
// pump worked (the bow drawn) for the next.
std::string FireAndPump(int f) {
  std::ostringstream s;
  s << f << " press trigger1\n" << f + 3 << " release trigger1\n" << f + 6 << " press pump1\n" << f + 9
    << " release pump1\n";
  return s.str();
}

std::string BridgeShotScript() {
  std::ostringstream s;
  s << StartMenuScript(kBridgeStageRow) << "300 tap trigger1\n";
  int f = kFirstShot;
  for (const RopeTop& r : kRopeTops) {
    s << f - 20 << " aim 1 " << r.x << " " << r.y << "\n" << FireAndPump(f);
    f += kShotSpacing;
  }
  s << "1000 tap test\n";
  return s.str();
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
  EXPECT_EQ(LinesStarting(r.output, {"Weapon: player 1 fires"}).size(), 4u) << "one arrow a rope\n" << r.output;

  const std::vector<std::string> falls = LinesStarting(r.output, {"BridgeFall: Velociraptor"});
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

// One demo stage begun from the start menu with the camera standing still:
// two screenshots 60 frames apart show the dinosaurs moving in `moving`
// (clear of the HUD's timer) and nothing moving in `still`; then shots at a
// dinosaur standing at `aim` kill it, its die motion (one of
// `die_motions`) starts and its body moves on in the box round the aim.
struct Box {
  int x0, y0, x1, y1;  // game monitor pixels (the window's right half)
};
// A placement row of the case's own in place of the stage's row with the
// same id; with no row the stage's row is dropped.
struct PlacementEdit {
  int id;
  const char* row;
};
struct DieCase {
  const char* stage;
  int row;          // of the start menu's stage list
  bool bonus;       // a bonus stage: its title is cut short on frame 300
  int first_frame;  // the first of the two screenshots, a multiple of kShotEvery
  Box moving, still;
  const char* kind;
  struct {
    int x, y;
  } aim;
  int shot_frame;
  std::vector<std::string> die_motions;
  std::vector<PlacementEdit> placements = {};  // none: the stage's placements as they stand
};

constexpr int kShotEvery = 30;
constexpr int kApart = 60;
// Shots at the one spot, one a pump or draw, until one kills: a hit on a
// body part rather than a vital one may leave it standing.
constexpr int kShots = 3;

// The demo stages of the Pachycephalosaurus and the Apatosaurus show them
// only far off (on meadow_03 behind a Triceratops that charges the start
// place at once), so their cases place one of 20 life points 36 to 40
// units ahead of the start place the seed picks, (-40, -70) facing 20
// degrees, where it wanders about its place until the shots.
const char kNearPachyce[] =
    "  { 4, SPAWN_NORMAL, PACHYCE, SUB_NORMAL, -52.3, 0.0, -36.2, 200.0, \"ai_pachyce\", 2, 0, 0, 20, 1.0, 400.0, "
    "120.0, 40.0, 0.0, 160.0, 10.0, 1.0, 0.0, 30.0, 4.0, 1.8, 0.0, APPEAR_SHOW },";
const char kNearApato[] =
    "  { 4, SPAWN_NORMAL, APATO, SUB_NORMAL, -53.7, 0.0, -32.4, 200.0, \"ai_apato\", 2, 2, 0, 20, 1.0, 20000.0, 90.0, "
    "60.0, 0.0, 250.0, 20.0, 1.0, 0.0, 50.0, 12.0, 6.0, 0.0, APPEAR_SHOW },";

// jungle_b_01: once the stage banner has gone, one Pteranodon flaps over
// the pond and one hovers high ahead until it swoops at the player (frame
// 1000); the shot gun's spread meets the hoverer. bonus_03: the bridge
// deck's Velociraptors wait on it, turning through their idle motions, and
// one arrow hits the one on the right. bonus_01: the first wave's
// Oviraptors creep up on the nest of eggs in front of the player, the
// third coming in from the right, and the shot gun meets the left one
// halted on its way, long before any egg is taken (which would stop the
// players' guns).
const DieCase kDieCases[] = {
    {"jungle_b_01", 3, false, 870, {250, 55, 640, 200}, {250, 280, 640, 370}, "Pteranodon", {338, 77}, 940,
     {"PTERA_DMG_L_HEART_AERIAL_R", "PTERA_DMG_L_BRAIN_AERIAL_R", "PTERA_ACCUM_DIE_AERIAL_L"}},
    {"bonus_03", 15, true, 840, {230, 150, 500, 215}, {250, 280, 640, 370}, "Velociraptor", {452, 184}, 905,
     {"VELOCI_DMG_L_HEART_FALL", "VELOCI_DMG_L_BRAIN_FALL", "VELOCI_DMG_ACCUM_DIE", "VELOCI_DMG_DURING_JUMP",
      "VELOCI_DMG_L_RUN_INST"}},
    {"bonus_01", 13, true, 960, {60, 225, 640, 300}, {450, 330, 640, 420}, "Oviraptor", {173, 264}, 1000,
     {"OVI_DMG_L_HEART_FALL", "OVI_DMG_L_BRAIN_FALL", "OVI_DMG_ACCUM_DIE", "OVI_DMG_DURING_JUMP",
      "OVI_DMG_L_RUN_INST", "OVI_DMG_L_SIT_FALL", "OVI_DMG_L_SLEEP_FALL"}},
    // jungle_b_02: the Pachycephalosaurus, in the place of the stage's
    // Velociraptor, strolls off to the right of the view and stands there
    // for the shots.
    {"jungle_b_02", 4, false, 810, {400, 200, 620, 320}, {150, 300, 380, 370}, "Pachycephalosaurus", {578, 265}, 1050,
     {"PACHYCE_DIE", "PACHYCE_DIE_RUN"}, {{4, kNearPachyce}}},
    // meadow_03: the Apatosaurus ambles about, its neck above the top of the
    // monitor, and the shots meet its shoulders; it takes the place of the
    // Triceratops beside the start place, and the other one is dropped.
    {"meadow_03", 8, false, 900, {150, 60, 450, 290}, {450, 300, 640, 380}, "Apatosaurus", {255, 170}, 990,
     {"APA_DIE_HEART", "APA_DIE_BRAIN", "APA_ACCUM_DIE"}, {{4, kNearApato}, {7, nullptr}}},
};

// Pixels of the box whose colour moved by more than 24 between two shots.
int Changed(const Image& a, const Image& b, const Box& box) {
  return PixelsUnlike(a, b, 640 + box.x0, box.y0, 640 + box.x1, box.y1, 0, 24);
}

// The demo data as the test's own data root, as PrivateDataRoot; where the
// case edits the stage's placements, a tree of links whose stage has an
// enemy_param.lua of its own. Left without a root when an edit's id is not
// among the stage's rows.
struct StageDataRoot : PrivateDataRoot {
  StageDataRoot(const char* stage, const std::vector<PlacementEdit>& edits) {
    if (root.empty() || edits.empty()) return;
    root.clear();
    const std::string file = std::string("lua/stage/") + stage + "/enemy_param.lua";
    std::istringstream in(DemoDataText(file));
    std::string placements, line;
    size_t found = 0;
    while (std::getline(in, line)) {
      const PlacementEdit* edit = nullptr;
      for (const PlacementEdit& e : edits)
        if (line.rfind("  { " + std::to_string(e.id) + ",", 0) == 0) edit = &e;
      if (edit == nullptr) {
        placements += line + "\n";
        continue;
      }
      ++found;
      if (edit->row != nullptr) placements += std::string(edit->row) + "\n";
    }
    if (found != edits.size() || unlink((dir + "/data_root").c_str()) != 0) return;
    root = DataRootWithOwnFiles(dir, {{file, placements}});
  }
};

void PrintTo(const DieCase& c, std::ostream* out) { *out << c.stage; }

class DinoDies : public testing::TestWithParam<DieCase> {};

TEST_P(DinoDies, MovesInViewAndPlaysADieMotionOfItsKindWhenShot) {
  const DieCase& c = GetParam();
  StageDataRoot dir(c.stage, c.placements);
  ASSERT_FALSE(dir.root.empty());
  const std::string shots = dir.dir + "/shots";
  std::ostringstream s;
  s << StartMenuScript(c.row) << (c.bonus ? "300 tap trigger1\n" : "") << c.shot_frame - 20 << " aim 1 " << c.aim.x
    << " " << c.aim.y << "\n";
  for (int i = 0, f = c.shot_frame; i < kShots; ++i, f += kShotSpacing)
    s << FireAndPump(f);
  s << c.shot_frame + kShots * kShotSpacing + 60 << " tap test\n";
  const std::string script = WriteTempFile(std::string("dies_") + c.stage + ".txt", s.str());
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--seed", "5",
                                   "--sound-fallback", "none", "--sound-clock", "frames", "--screenshot-dir",
                                   shots, "--screenshot-every", std::to_string(kShotEvery)};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  const ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  auto shot_at = [&](long long frame, Image* im) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06lld.png", frame);
    return ReadPng(shots + name, im);
  };

  // Moving: the dinosaurs' box changes; the still box (ground with no
  // dinosaur on it) shows that the camera stood still.
  Image first, second;
  ASSERT_TRUE(shot_at(c.first_frame, &first));
  ASSERT_TRUE(shot_at(c.first_frame + kApart, &second));
  EXPECT_GT(Changed(first, second, c.moving), 40) << "no dinosaur moved";
  EXPECT_LT(Changed(first, second, c.still), 20) << "the camera moved";

  // The die line after the first shot, the kill, and the dying body moving
  // on between the two screenshots after the die line.
  const std::vector<std::string> lines =
      LinesStarting(r.output, {"Weapon: player 1 fires", "Die: "});
  size_t fired = lines.size(), die = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (fired == lines.size() && lines[i].rfind("Weapon:", 0) == 0) fired = i;
    if (die == lines.size() && lines[i].rfind("Die: ", 0) == 0) die = i;
  }
  ASSERT_LT(fired, lines.size()) << r.output;
  ASSERT_LT(die, lines.size()) << "no dinosaur died\n" << r.output;
  EXPECT_GT(die, fired) << r.output;
  char kind[32] = "", motion[64] = "";
  int id = 0;
  unsigned long long at = 0;
  ASSERT_EQ(sscanf(lines[die].c_str(), "Die: %31s %d plays %63s at frame %llu", kind, &id, motion, &at), 4)
      << lines[die];
  EXPECT_STREQ(kind, c.kind);
  bool of_kind = false;
  for (const std::string& m : c.die_motions) of_kind = of_kind || m == motion;
  EXPECT_TRUE(of_kind) << motion << " is none of the kind's die motions";
  // A bonus round tallies its kills itself, with no "Kill:" line.
  if (!c.bonus) {
    EXPECT_EQ(LinesStarting(r.output, {"Kill: "}).size(), 1u) << r.output;
  }
  const long long dying = (static_cast<long long>(at) / kShotEvery + 1) * kShotEvery;
  const Box body = {c.aim.x - 60, c.aim.y - 40, c.aim.x + 60, c.aim.y + 60};
  Image dying_first, dying_later;
  ASSERT_TRUE(shot_at(dying, &dying_first));
  ASSERT_TRUE(shot_at(dying + kShotEvery, &dying_later));
  EXPECT_GT(Changed(dying_first, dying_later, body), 20) << "the dying body stood still";
}

INSTANTIATE_TEST_SUITE_P(DinoProgram, DinoDies, testing::ValuesIn(kDieCases),
                         [](const testing::TestParamInfo<DieCase>& i) { return std::string(i.param.stage); });

}  // namespace

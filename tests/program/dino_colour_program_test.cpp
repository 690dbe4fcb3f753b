// The dinosaurs' colours in the running game: on a stage with a
// Tyrannosaurus and a Velociraptor in view, the pixels at the screen
// positions of each body's nodes carry the hue of the skin the art tool
// gives its kind (and form), and the two kinds do not look alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"
#include "tools/lib/dino_models.h"

namespace {

// jungle_a_03, row 2 of the start menu's stage list: its main target, a
// Tyrannosaurus, stands 25 units ahead of the start place; the case's
// Velociraptor takes row 2's place just right of it, where, seeing only
// 5 units about it, it idles in view. On frame 840 the stage banner has
// gone and both stand clear of the HUD.
constexpr int kStageRow = 2;
constexpr int kFrame = 840;
const char kStage[] = "jungle_a_03";
const char kNearRaptor[] =
    "  { 2, %s, VELOCI, SUB_NORMAL, -2.0, 0.0, -42.0, 180.0, \"ai_veloci\", 2, 0, 0, 50, 1.0, 50.0, 140.0, 5.0, "
    "0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },";

struct ColourCase {
  const char* name;
  const char* spawn;  // of the Velociraptor's row
  bool drop_rare_row;  // the stage's own rare row goes, so the Velociraptor's is the one drawn
  const char* raptor_model;
};
const ColourCase kCases[] = {
    {"normal", "SPAWN_NORMAL", false, "VELOCI"},
    {"rare", "SPAWN_RARE_1", true, "VELOCI_RARE"},
};

struct Hsv {
  float h, s, v;  // degrees, 0 to 1, 0 to 255
};
Hsv ToHsv(float r, float g, float b) {
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  Hsv c = {0.0f, hi > 0 ? d / hi : 0.0f, hi};
  if (d > 0) {
    float h = hi == r ? (g - b) / d : hi == g ? 2.0f + (b - r) / d : 4.0f + (r - g) / d;
    c.h = h < 0 ? h * 60.0f + 360.0f : h * 60.0f;
  }
  return c;
}

// The colour of one body on screen: the pixels at its nodes that carry a
// colour at all (saturation 0.2 and up, not near black).
struct Body {
  int nodes = 0;
  std::vector<Hsv> coloured;
};
// The body of the frame's first "ScreenNodes:" line of the model.
bool BodyOf(const std::string& output, const Image& shot, const std::string& model, Body* body) {
  const std::string head = "ScreenNodes: frame " + std::to_string(kFrame) + " " + model + " ";
  for (const std::string& line : LinesStarting(output, {head})) {
    std::istringstream in(line.substr(head.size()));
    std::string point;
    while (in >> point) {
      int x = 0, y = 0;
      if (sscanf(point.c_str(), "%d,%d", &x, &y) != 2) continue;
      ++body->nodes;
      const uint8_t* p = shot.At(640 + x, y);
      const Hsv c = ToHsv(p[0], p[1], p[2]);
      if (c.s >= 0.2f && c.v >= 15.0f) body->coloured.push_back(c);
    }
    return body->nodes > 0;
  }
  return false;
}

float Median(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0f : v[v.size() / 2];
}

Hsv SkinOf(const std::string& model) {
  float rgb[3] = {0, 0, 0};
  EXPECT_TRUE(DinoModelSkin(model, rgb)) << model;
  Hsv c = ToHsv(rgb[0], rgb[1], rgb[2]);
  return c;
}

// The scene's lights and fog shift a skin's hue a little (the jungle's
// towards green); a body drawn without its vertex colours is a light grey.
constexpr float kHueTolerance = 25.0f;

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class DinoColours : public testing::TestWithParam<ColourCase> {};

TEST_P(DinoColours, EachBodyShowsItsKindsSkinHue) {
  const ColourCase& c = GetParam();
  TempFolder dir("dino_colour");
  ASSERT_FALSE(dir.dir.empty());
  const std::string file = std::string("lua/stage/") + kStage + "/enemy_param.lua";
  std::istringstream in(DemoDataText(file));
  std::string placements, line;
  char raptor[400];
  snprintf(raptor, sizeof raptor, kNearRaptor, c.spawn);
  while (std::getline(in, line)) {
    if (line.rfind("  { 2,", 0) == 0) line = raptor;
    if (c.drop_rare_row && line.rfind("  { 5,", 0) == 0) continue;
    placements += line + "\n";
  }
  const std::string root = DataRootWithOwnFiles(dir.dir, {{file, placements}});
  ASSERT_FALSE(root.empty());
  const std::string shots = dir.dir + "/shots";
  const std::string script =
      WriteTempFile(std::string("colour_") + c.name + ".txt", StartMenuScript(kStageRow) + "900 tap test\n");
  std::vector<std::string> args = {"--data-root", root, "--input-script", script, "--seed", "5",
                                   "--sound-fallback", "none", "--sound-clock", "frames", "--screenshot-dir",
                                   shots, "--screenshot-every", "60"};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  const ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  Image shot;
  char name[32];
  snprintf(name, sizeof name, "/frame_%06d.png", kFrame);
  ASSERT_TRUE(ReadPng(shots + name, &shot));

  const std::string models[2] = {"T_REX", c.raptor_model};
  float saturation[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(models[k]);
    Body body;
    ASSERT_TRUE(BodyOf(r.output, shot, models[k], &body)) << "not in view\n" << r.output;
    const Hsv skin = SkinOf(models[k]);
    std::vector<float> hues, sats;
    for (const Hsv& p : body.coloured) {
      hues.push_back(p.h);
      sats.push_back(p.s);
    }
    // Most of the body is coloured (a few nodes stand off it or behind
    // another part), and its middle hue is the skin's.
    EXPECT_GE(2 * body.coloured.size(), static_cast<size_t>(body.nodes)) << body.coloured.size() << " of "
                                                                          << body.nodes << " nodes coloured";
    EXPECT_NEAR(Median(hues), skin.h, kHueTolerance);
    saturation[k] = Median(sats);
  }
  // The Tyrannosaurus's dull brown against the Velociraptor's brighter
  // tan (or the rare form's gold): the order of the skins' saturations.
  const float skins = SkinOf(models[1]).s - SkinOf(models[0]).s;
  EXPECT_GT(skins, 0.0f);
  EXPECT_GT(saturation[1] - saturation[0], 0.08f) << "the two kinds look alike";
}

INSTANTIATE_TEST_SUITE_P(DinoProgram, DinoColours, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ColourCase>& i) { return std::string(i.param.name); });

}  // namespace

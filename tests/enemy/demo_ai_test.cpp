// The demo data set's AI scripts, one a kind, against the test walker:
// each dinosaur wanders while the player is far, notices him once he comes
// close, approaches and attacks in its kind's way. The egg stage's
// Oviraptor comes for the nest in front of the player instead, takes an egg
// and makes off with it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "enemy/egg.h"
#include "enemy/enemy_ai_sense.h"
#include "enemy/enemy_kinds.h"
#include "enemy/kind_ovi.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/walker_query.h"
#include "tests/enemy/kind_fixture.h"

namespace enemy_test {
namespace {

std::string ReadSource(const std::string& relative) {
  const std::string path = std::string(DINO_SOURCE_DIR) + "/" + relative;
  FILE* fp = fopen(path.c_str(), "rb");
  if (fp == nullptr) return "";
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, fp)) > 0) text.append(chunk, n);
  fclose(fp);
  return text;
}

// The first frame each stage of the behaviour was seen, -1 never.
struct Seen {
  int wander = -1, notice = -1, approach = -1, attack = -1, flee = -1;
};
void Mark(int* at, int frame) {
  if (*at < 0) *at = frame;
}

// What the action machine runs each frame, taken after the script thought:
// an action without a motion may end in the frame it began.
struct Running {
  int action, phase, attack_kind;
  float speed;
};
Running g_running;
void TakeRunning(EnemyWork* e, EnemyFrameStep step) {
  if (step == kStepExec) g_running = Running{EnemyAction(e), e->phase, e->attack_kind, e->speed};
}

// A run is the same for one seed. The scripts draw their strolls and waits
// at random, so the kinds' runs take a few seeds, among them ones where a
// charge started off the player's line missed him; DINO_AI_SEED picks one
// seed of its own.
std::vector<unsigned> Seeds() {
  const char* s = getenv("DINO_AI_SEED");
  if (s != nullptr) return {static_cast<unsigned>(strtoul(s, nullptr, 10))};
  return {1u, 3u, 5u};
}
unsigned Seed() { return Seeds().front(); }

TEST_F(AiTest, EveryDemoScriptWandersNoticesApproachesAndAttacks) {
  struct Case {
    int32_t kind;
    const char* script;
    bool flees;  // the Parasaurolophus shouts and runs off instead
    // The Stegosaurus turns its tail on a player at its side where it
    // stands: no approach; its swing is seen by its phase.
    bool tail = false;
  };
  const Case cases[] = {
      {kEnemyTRex, "ai_t_rex", false},         {kEnemyStego, "ai_stego", false, true},   {kEnemyTricera, "ai_tricera", false},
      {kEnemyPtera, "ai_ptera", false},        {kEnemyOvi, "ai_ovi", false},       {kEnemyVeloci, "ai_veloci", false},
      {kEnemyPachyce, "ai_pachyce", false},    {kEnemyAnkylo, "ai_ankylo", false},
      {kEnemyParasauro, "ai_parasauro", true},
  };
  // The Apatosaurus stamps on frames of its own motions, which this stage's
  // common rig lacks: its script runs on its demo art in kind_apato_test.
  constexpr int kFarFrames = 300, kNearFrames = 900;
  constexpr float kNear = 10.0f, kTailNear = 4.0f;
  // The kinds play the demo data's own models and motions with its kind
  // parameters.
  for (const Case& c : cases) {
    const int32_t k = c.kind;
    LoadDemoKindArt(k);
    const std::string param = std::string("lua/kind_param/") + EnemyKindRow(k)->name + ".lua";
    root_.Write(param, ReadSource("data/" + param));
  }
  for (const unsigned seed : Seeds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.script) + ", seed " + std::to_string(seed));
      ClearTaskGroup(kGroupEnemies);
      // Player 0 plays; his hit byte tells that an attack reached him.
      ClearTestWalker();
      gGameWork.player[0].flags |= kPlayerPlaying;
      srand(seed + static_cast<unsigned>(c.kind));
      const std::string text = ReadSource(std::string("data/lua/enemy_AI/") + c.script + ".lua");
      ASSERT_FALSE(text.empty());
      Script(c.script, text);
      Script("demo_dinosaur", ReadSource("data/lua/enemy_AI/demo_dinosaur.lua"));
      Row r = Kind(1, c.kind);
      r.script = c.script;
      Stage({r});
      EnemyWork* e = Spawn(0);
      ASSERT_NE(e->lua, nullptr) << (ScriptErrorText() ? ScriptErrorText() : "");
      Player(0.0f, 0.0f, -85.0f);
      // The Pteranodon's swoop aims at the game camera's eye, and the
      // Oviraptor charges up to the player with it there: the settle pushes
      // any of its body that comes near the eye aside, and its claw must still
      // reach him in its angle. The others run without a game camera: with one
      // the settle pushes them off its eye.
      const bool game_camera = c.kind == kEnemyPtera || c.kind == kEnemyOvi;
      Camera(zvVec{0.0f, 1.6f, -85.0f}, e->task.position, 80.0f, game_camera);
      Seen seen;
      SetEnemyStepHook(TakeRunning);
      for (int f = 0; f < kFarFrames + kNearFrames; ++f) {
        if (f == kFarFrames) {
          // The player walks up to within a few strides of it.
          Player(e->task.position.x, 0.0f, e->task.position.z - (c.tail ? kTailNear : kNear));
        }
        const zvVec p = GetWalkerPosition();
        Camera(zvVec{p.x, p.y + 1.6f, p.z}, e->task.position, 80.0f, game_camera);
        Frame();
        ASSERT_EQ(ScriptErrorText(), nullptr) << ScriptErrorText();
        const int a = g_running.action;
        if (f < kFarFrames) {
          if (a == kActWalk) Mark(&seen.wander, f);
          EXPECT_NE(a, kActNotice);
          continue;
        }
        if (a == kActNotice) Mark(&seen.notice, f);
        // Each kind runs at him in its attack's own phases.
        if (a == kActRun || a == kActFullRun || (a == kActAttack && g_running.speed > 0.0f)) Mark(&seen.approach, f);
        // An attack that reaches him sets his hit byte.
        if (TestWalker()->weapons[0].hit != 0) Mark(&seen.attack, f);
        if (c.flees && a == 14) Mark(&seen.attack, f);  // the shout
        if (c.tail && a == kActAttack && g_running.phase == 3) Mark(&seen.attack, f);  // the swing
        if (a == kActEscape) Mark(&seen.flee, f);
      }
      EXPECT_GE(seen.wander, 0);
      EXPECT_GE(seen.notice, kFarFrames);
      if (c.tail) {
        EXPECT_GT(seen.attack, seen.notice);
      } else if (c.flees) {
        EXPECT_GT(seen.attack, seen.notice);
        EXPECT_GT(seen.flee, seen.attack);
        EXPECT_EQ(TestWalker()->weapons[0].hit, 0);
      } else {
        EXPECT_GT(seen.approach, seen.notice);
        EXPECT_GE(seen.attack, seen.approach);
        EXPECT_EQ(TestWalker()->weapons[0].hit, 1);
      }
      SetEnemyStepHook(nullptr);
    }
  }
}

// A Velociraptor's pounce is refused while it is out of the player's view.
// One that comes at him from behind, or that stands in his place with its
// body under the eye (he walked up to it), must get round into his view and
// claw him, not stay in his place unseen.
TEST_F(AiTest, AVelociraptorOutOfThePlayersViewGetsInFrontOfHimAndClaws) {
  struct Case {
    const char* name;
    float z;        // the raptor, on the line behind the player at the origin
    float heading;  // its facing; the player looks along -z
  };
  const Case cases[] = {
      {"behind him, facing him", 8.0f, -90.0f},
      {"in his place, looking his way", 0.6f, -90.0f},
      {"in his place, its back to him", 0.6f, 90.0f},
  };
  LoadDemoKindArt(kEnemyVeloci);
  const std::string param = std::string("lua/kind_param/") + EnemyKindRow(kEnemyVeloci)->name + ".lua";
  root_.Write(param, ReadSource("data/" + param));
  constexpr int kFrames = 1500;
  // Frames it may spend in his place unseen: a leap or a run past him.
  constexpr int kUnseenInPlace = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEnemies);
    ClearTestWalker();
    gGameWork.player[0].flags |= kPlayerPlaying;
    srand(Seed());
    Script("ai_veloci", ReadSource("data/lua/enemy_AI/ai_veloci.lua"));
    Script("demo_dinosaur", ReadSource("data/lua/enemy_AI/demo_dinosaur.lua"));
    Row r = Kind(1, kEnemyVeloci, 0.0f, c.z);
    r.script = "ai_veloci";
    Stage({r});
    EnemyWork* e = Spawn(0);
    ASSERT_NE(e->lua, nullptr) << (ScriptErrorText() ? ScriptErrorText() : "");
    Face(e, c.heading);
    Player(0.0f, 0.0f, 0.0f);
    Camera(zvVec{0.0f, 1.6f, 0.0f}, zvVec{0.0f, 1.6f, -10.0f}, 80.0f, true);
    int hit = -1, unseen_in_place = 0;
    for (int f = 0; f < kFrames && hit < 0; ++f) {
      Frame();
      ASSERT_EQ(ScriptErrorText(), nullptr) << ScriptErrorText();
      const float dx = e->task.position.x, dz = e->task.position.z;
      if (std::hypot(dx, dz) < e->body_length && !EnemyInCameraCone(e->task.position, -1.0f, -1.0f))
        ++unseen_in_place;
      if (TestWalker()->weapons[0].hit != 0) hit = f;
    }
    EXPECT_GE(hit, 0) << "never clawed; at (" << e->task.position.x << ", " << e->task.position.z << ")";
    EXPECT_LE(unseen_in_place, kUnseenInPlace);
  }
}

TEST_F(AiTest, TheEggStageOviraptorComesForTheNestTakesAnEggAndMakesOffWithIt) {
  LoadDemoKindArt(kEnemyOvi);
  const std::string param = std::string("lua/kind_param/") + EnemyKindRow(kEnemyOvi)->name + ".lua";
  root_.Write(param, ReadSource("data/" + param));
  // A nest of three eggs round the middle, the player 12 short of it and the
  // Oviraptor 28 beyond it facing it, as the egg stage places them.
  root_.Write("lua/stage/field/stage_obj_param.lua",
              "stage_obj_param = {\n  { 0, 0, -2.5, 0, 1, 2 },\n  { 0, 1, 0, 0, -1.5, 2 },\n"
              "  { 0, 2, 2.5, 0, 1, 2 },\n}\n");
  ClearTestWalker();
  gGameWork.player[0].flags |= kPlayerPlaying;
  srand(Seed());
  Script("ai_ovi_egg", ReadSource("data/lua/enemy_AI/ai_ovi_egg.lua"));
  Script("demo_dinosaur", ReadSource("data/lua/enemy_AI/demo_dinosaur.lua"));
  Row r = Kind(1, kEnemyOvi, 0.0f, 28.0f);
  r.script = "ai_ovi_egg";
  Stage({r});
  EnemyWork* e = Spawn(0);
  ASSERT_NE(e->lua, nullptr) << (ScriptErrorText() ? ScriptErrorText() : "");
  Face(e, -90.0f);
  EggSpawnAll();
  UpdateTaskGroup(kGroupProps);  // the eggs' create functions
  const zvVec eye = {0.0f, 1.7f, -12.0f};
  Player(eye.x, 0.0f, eye.z);
  Camera(eye, zvVec{0.0f, 1.0f, 0.0f}, 45.0f);
  auto from_nest = [&] { return std::hypot(e->task.position.x, e->task.position.z); };
  int caught = -1, dashed = -1;
  float nearest = from_nest(), at_catch = 0.0f;
  for (int f = 0; f < 1500 && dashed < 0; ++f) {
    Frame();
    UpdateTaskGroup(kGroupProps);
    ASSERT_EQ(ScriptErrorText(), nullptr) << ScriptErrorText();
    // An egg thief: the player standing by is no business of it.
    ASSERT_NE(EnemyAction(e), kActNotice) << "frame " << f;
    nearest = std::fmin(nearest, from_nest());
    if (caught < 0 && EggCheckAnyCaught()) caught = f, at_catch = from_nest();
    if (caught >= 0 && e->motion_no == kOviMotCarryDash) dashed = f;
  }
  // It creeps up in strolls that give the player time for his shots, and it
  // gets there: no circling the nest.
  ASSERT_GE(caught, 0) << "no egg taken; nearest to the nest " << nearest;
  EXPECT_GT(caught, 240);
  EXPECT_LT(caught, 900);
  EXPECT_LT(at_catch, 5.0f);
  // Off with the egg in the carry dash, away from the nest.
  ASSERT_GE(dashed, 0);
  EXPECT_TRUE(EggIsAttached(e));
  Frame(60);
  EXPECT_GT(from_nest(), at_catch + 5.0f);
  EXPECT_TRUE(EggIsAttached(e));
}

}  // namespace
}  // namespace enemy_test

// The gun speakers' lines on a normal stage: the greeting, a player going,
// the queue, the last target, the crowd and big game, the walker's stops,
// the idle reminder and the clock, sightings, the main target's direction
// and the warning areas; each case names the lines the speakers take and
// the update they take them in.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "framework/player_walker.h"
#include "sound/sound_area.h"
#include "sound/sound_voices.h"
#include "tests/sound/sound_fixture.h"

namespace {

using Cues = std::set<int32_t>;
const Cues kGreetings = {777, 778, 779};
const Cues kGoing = {873, 874};
constexpr int32_t kSpeakerSheet = 3;

// A dinosaur in sight, `z` ahead of the walker (at the origin) and `y`
// above it, as far from the players; the camera does not see it unless a
// case gives it a depth.
GameSoundEnemy Dino(int32_t kind, int32_t caution, float z, float y = 0.0f) {
  GameSoundEnemy e{};
  e.active = e.visible = e.drawn = e.appeared = true;
  e.kind = kind;
  e.caution = caution;
  e.position[1] = y;
  e.position[2] = z;
  e.player_distance = std::sqrt(y * y + z * z);
  e.target_no = -1;
  return e;
}

// The lines each speaker took in one update: said at once or queued (the
// line is marked said), or played on its voice (the direction lines, whose
// mark is taken back, and a player's going).
struct Heard {
  Cues cues[2];
};

class GunSpeaker : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    srand(7);
    FakeGame& g = Fake();
    g.flow.stage_id = 10;
    g.flow.stage_kind = 0;
    g.flow.banner_done = true;
    g.flow.time_limit = 150;
    g.flow.countdown = 9000;
    for (GameSoundPlayer& p : g.players) p.playing = p.alive = true;
    Running();
  }
  // A stage set up anew past its greeting.
  static void Running() {
    GameSoundReset();
    GetGameSoundWork()->navigator_state = kNavigatorRunning;
  }
  // Both speakers idle and unguarded, as they are between lines, so that
  // every line asked for is taken.
  static void FreeSpeakers() {
    for (int p = 0; p < 2; ++p) {
      SoundStopVoice(uint32_t(kVoicePlayer1 + p));
      GetGameSoundWork()->records[p].guard = 0;
    }
  }
  static Heard Update(bool free = true) {
    if (free) FreeSpeakers();
    GameSoundWork* w = GetGameSoundWork();
    uint8_t before[2][kNavigatorCues];
    for (int p = 0; p < 2; ++p) memcpy(before[p], w->records[p].used, kNavigatorCues);
    SoundLogClear();
    GameSoundUpdate();
    Heard h;
    for (int p = 0; p < 2; ++p) {
      for (int b = 0; b < kNavigatorCues; ++b)
        if (w->records[p].used[b] && !before[p][b]) h.cues[p].insert(kSpeakerSheet << 8 | b);
      for (uint32_t i = 0; i < SoundLogCount(); ++i) {
        SoundLogEntry e = SoundLogAt(i);
        if (e.call == kSoundCallPlay && e.voice == kVoicePlayer1 + p) h.cues[p].insert(e.cue);
      }
    }
    return h;
  }
  // The first update (counted from 0) in which each speaker took each line.
  using FirstHeard = std::map<int32_t, int>;
  template <typename Each>
  static void Run(int updates, Each each, FirstHeard first[2]) {
    for (int f = 0; f < updates; ++f) {
      each(f);
      Heard h = Update();
      for (int p = 0; p < 2; ++p)
        for (int32_t cue : h.cues[p]) first[p].emplace(cue, f);
    }
  }
  static int FirstAt(const FirstHeard& first, int32_t cue) {
    auto it = first.find(cue);
    return it == first.end() ? -1 : it->second;
  }
  // The lines but one of each group the game picks from at random, and how
  // many of the group were taken.
  static Cues Without(const Cues& heard, const Cues& group, int* taken) {
    Cues rest;
    *taken = 0;
    for (int32_t c : heard) {
      if (group.count(c)) *taken += 1;
      else rest.insert(c);
    }
    return rest;
  }
};

// Once the banner is done on a normal stage each player in play is
// greeted with one of three lines and the stage's own line; a busy walker
// silences the speakers for the rest of the stage; nothing is said on a
// bonus stage, under the banner or once the stage is over.
TEST_F(GunSpeaker, TheGreetingComesOnceTheBannerIsDone) {
  struct Case {
    const char* name;
    int32_t stage, stage_kind;
    bool banner, busy, stage_end;
    int32_t end_result;
    bool second_playing;
    Cues line;  // besides the greeting, for each player greeted
    bool greeted[2];
    int32_t state;
  };
  const Case cases[] = {
      {"stage 10: a greeting and its line", 10, 0, true, false, false, 0, true, {841}, {true, true},
       kNavigatorRunning},
      {"stage 22's line", 22, 0, true, false, false, 0, true, {865}, {true, true}, kNavigatorRunning},
      {"stage 12 has no line of its own", 12, 0, true, false, false, 0, true, {}, {true, true},
       kNavigatorRunning},
      {"a player not in play is not greeted", 10, 0, true, false, false, 0, false, {841}, {true, false},
       kNavigatorRunning},
      {"the banner still runs", 10, 0, false, false, false, 0, true, {}, {false, false}, kNavigatorGreeting},
      {"a bonus stage", 10, 1, true, false, false, 0, true, {}, {false, false}, kNavigatorGreeting},
      {"the walker is busy: silenced", 10, 0, true, true, false, 0, true, {}, {false, false},
       kNavigatorSilenced},
      {"the stage has ended", 10, 0, true, false, true, 0, true, {}, {false, false}, kNavigatorGreeting},
      {"the stage is judged", 10, 0, true, false, false, 5, true, {}, {false, false}, kNavigatorGreeting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSoundReset();
    GameSoundFlow& flow = Fake().flow;
    flow.stage_id = c.stage;
    flow.stage_kind = c.stage_kind;
    flow.banner_done = c.banner;
    flow.walker_busy = c.busy;
    flow.stage_end = c.stage_end;
    flow.end_result = c.end_result;
    Fake().players[1].playing = c.second_playing;
    Heard h = Update();
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      int greetings = 0;
      Cues rest = Without(h.cues[p], kGreetings, &greetings);
      EXPECT_EQ(greetings, c.greeted[p] ? 1 : 0);
      EXPECT_EQ(rest, c.greeted[p] ? c.line : Cues{});
    }
    EXPECT_EQ(GetGameSoundWork()->navigator_state, c.state);
  }
  // Silenced for good: a walker free again brings no greeting.
  Fake() = FakeGame();
  Fake().flow.banner_done = true;
  for (GameSoundPlayer& p : Fake().players) p.playing = p.alive = true;
  GameSoundReset();
  Fake().flow.walker_busy = true;
  Update();
  Fake().flow.walker_busy = false;
  Heard h = Update();
  EXPECT_EQ(h.cues[0], Cues{});
  EXPECT_EQ(GetGameSoundWork()->navigator_state, kNavigatorSilenced);
}

// A player who was in play and can no longer hear his lines (down, or the
// walker busy) is told so once and loses the lines he had waiting; one who
// merely leaves play keeps them unsaid.
TEST_F(GunSpeaker, APlayerWhoGoesHearsItOnceAndLosesHisQueue) {
  struct Case {
    const char* name;
    bool alive, playing, busy;
    int goes[2];  // lines of going taken
    int32_t queue_left;
  };
  const Case cases[] = {
      {"player 1 falls", false, true, false, {1, 0}, 0},
      {"the walker turns busy", true, true, true, {1, 1}, 0},
      {"player 1 leaves play", true, false, false, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running();
    Fake().players[0] = GameSoundPlayer{};
    Fake().players[0].playing = Fake().players[0].alive = true;
    Fake().flow.walker_busy = false;
    Update();
    NavigatorRecord& r = GetGameSoundWork()->records[0];
    ASSERT_TRUE(r.active);
    r.queue[0] = 777;
    r.queue_count = 1;
    Fake().players[0].alive = c.alive;
    Fake().players[0].playing = c.playing;
    Fake().flow.walker_busy = c.busy;
    Heard h = Update();
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      int goes = 0;
      EXPECT_EQ(Without(h.cues[p], kGoing, &goes), Cues{});
      EXPECT_EQ(goes, c.goes[p]);
    }
    EXPECT_FALSE(r.active);
    EXPECT_EQ(r.queue_count, c.queue_left);
    EXPECT_EQ(GetGameSoundWork()->navigator_state, c.busy ? kNavigatorSilenced : kNavigatorRunning);
  }
  Fake().flow.walker_busy = false;
}

// The first waiting line is said when the speaker is idle and either the
// guard has run out or the line is of class 50 or more.
TEST_F(GunSpeaker, AWaitingLineIsSaidWhenTheSpeakerIsFree) {
  struct Case {
    const char* name;
    int32_t cue;  // 777 class 30, 797 class 50
    int32_t guard;
    bool speaking;
    bool said;
  };
  const Case cases[] = {
      {"idle, no guard", 777, 0, false, true},
      {"the guard holds a class-30 line", 777, 100, false, false},
      {"a class-50 line passes the guard", 797, 100, false, true},
      {"a speaking speaker holds even class 50", 797, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running();
    Update();
    FreeSpeakers();
    NavigatorRecord& r = GetGameSoundWork()->records[0];
    r.guard = c.guard;
    r.queue[0] = c.cue;
    r.queue_count = 1;
    if (c.speaking) SoundPlayForPlayer(812, 1.0f, 0);
    Heard h = Update(false);
    EXPECT_EQ(h.cues[0].count(c.cue), c.said ? 1u : 0u);
    EXPECT_EQ(r.queue_count, c.said ? 0 : 1);
    if (c.said) {
      EXPECT_EQ(r.guard, 599) << "600, less this update's count";
    }
  }
}

// With one main target left each player hears 812; on a hard stage only a
// player short of ammunition hears 805 instead, once.
TEST_F(GunSpeaker, TheLastTargetLine) {
  struct Case {
    const char* name;
    int32_t targets_left, difficulty, ammo;
    bool said_805;
    Cues heard;
  };
  const Case cases[] = {
      {"one left", 1, 0, 10, false, {812}},
      {"two left", 2, 0, 10, false, {}},
      {"hard, three rounds left", 1, 1, 3, false, {805}},
      {"hard, four rounds left", 1, 1, 4, false, {}},
      {"hard, 805 said already", 1, 1, 3, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running();
    Fake().flow.targets_left = c.targets_left;
    Fake().flow.difficulty = c.difficulty;
    for (GameSoundPlayer& p : Fake().players) p.ammo_total = c.ammo;
    if (c.said_805)
      for (NavigatorRecord& r : GetGameSoundWork()->records) r.used[805 & 255] = 1;
    Heard h = Update();
    for (int p = 0; p < 2; ++p) EXPECT_EQ(h.cues[p], c.heard) << p;
  }
  Fake().flow.targets_left = 0;
  Fake().flow.difficulty = 0;
}

// The dinosaurs about the walker: a pack of three within 50 is told once
// until the pack is gone; alarmed or wary groups close by (within 30) and
// an unaware one close by raise the proximity stage with a line on the way
// up; a big one in the camera's view within 1000 is told before all that,
// and in its update the crowd is not counted.
TEST_F(GunSpeaker, TheCrowdAndTheBigGameAboutTheWalker) {
  struct Case {
    const char* name;
    std::vector<GameSoundEnemy> enemies;
    std::vector<float> depth;
    int32_t proximity, crowd;
    bool big_game_said;
    Cues heard;
    int32_t proximity_after, crowd_after;
  };
  auto dead = [](GameSoundEnemy e) { return e.dead = true, e; };
  auto hidden = [](GameSoundEnemy e) { return e.visible = false, e; };
  auto undrawn = [](GameSoundEnemy e) { return e.drawn = false, e; };
  const std::vector<GameSoundEnemy> pack = {Dino(0, 0, -40), Dino(4, 0, -40), Dino(5, 0, -40)};
  const std::vector<GameSoundEnemy> alarmed = {Dino(1, 3, -20), Dino(1, 4, -20), Dino(1, 3, -20)};
  const std::vector<GameSoundEnemy> wary4 = {Dino(1, 2, -20), Dino(1, 2, -20), Dino(1, 2, -20), Dino(1, 2, -20)};
  const Case cases[] = {
      {"a pack of three near", pack, {}, 0, 0, false, {786}, 1, 1},
      {"the pack told already", pack, {}, 1, 1, false, {}, 1, 1},
      {"the pack thins to one", {Dino(0, 0, -40), Dino(1, 0, -40)}, {}, 1, 1, false, {}, 1, 1},
      {"no pack near clears the flag", {Dino(1, 0, -40)}, {}, 1, 1, false, {}, 1, 0},
      {"the pack beyond 50", {Dino(0, 0, -51), Dino(4, 0, -51), Dino(5, 0, -51)}, {}, 0, 0, false, {}, 0, 0},
      {"the pack high above, 60 away", {Dino(0, 0, -40, 45), Dino(4, 0, -40, 45), Dino(5, 0, -40, 45)}, {}, 0, 0,
       false, {}, 0, 0},
      {"dead and hidden ones are no crowd", {dead(Dino(0, 0, -40)), hidden(Dino(4, 0, -40)), Dino(5, 0, -40)}, {}, 0,
       0, false, {}, 1, 0},
      {"three alarmed close by", alarmed, {}, 0, 0, false, {836}, 3, 0},
      {"three alarmed at stage 3 already", alarmed, {}, 3, 0, false, {}, 3, 0},
      {"three alarmed near, not close", {Dino(1, 3, -40), Dino(1, 3, -40), Dino(1, 3, -40)}, {}, 0, 0, false, {}, 1, 0},
      {"four wary close by", wary4, {}, 1, 0, false, {837}, 3, 0},
      {"three wary close by", {Dino(1, 2, -20), Dino(1, 2, -20), Dino(1, 2, -20)}, {}, 0, 0, false, {}, 1, 0},
      {"an unaware one close by", {Dino(1, 0, -20)}, {}, 1, 0, false, {832}, 2, 0},
      {"an unaware one close by at stage 2", {Dino(1, 0, -20)}, {}, 2, 0, false, {}, 2, 0},
      {"an unaware one beside an alert one", {Dino(1, 0, -20), Dino(1, 1, -20)}, {}, 0, 0, false, {}, 1, 0},
      {"one near at stage 2 keeps it", {Dino(1, 0, -40)}, {}, 2, 0, false, {}, 2, 0},
      {"nobody near: stage 0", {Dino(1, 3, -60)}, {}, 3, 0, false, {}, 0, 0},
      {"a Tyrannosaurus in view", pack, {500}, 0, 0, false, {783}, 0, 0},
      {"a raptor in view at stage 2", {Dino(4, 0, -40), Dino(1, 0, -20)}, {500}, 2, 0, false, {783}, 2, 0},
      {"in view past 1000", pack, {1200}, 0, 0, false, {786}, 1, 1},
      {"in view but not drawn", {undrawn(Dino(0, 0, -40)), Dino(4, 0, -40), Dino(5, 0, -40)}, {500}, 0, 0, false,
       {786}, 1, 1},
      {"a dead one lying in view", {dead(Dino(0, 0, -40))}, {500}, 0, 0, false, {783}, 0, 0},
      {"a hidden one", {hidden(Dino(0, 0, -40))}, {500}, 0, 0, false, {}, 0, 0},
      {"big game told to both players", pack, {500}, 0, 0, true, {786}, 1, 1},
      {"another kind in view", {Dino(1, 0, -40)}, {500}, 0, 0, false, {}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running();
    GameSoundWork* w = GetGameSoundWork();
    w->proximity = c.proximity;
    w->crowd = c.crowd;
    if (c.big_game_said)
      for (NavigatorRecord& r : w->records) r.used[783 & 255] = 1;
    Fake().enemies = c.enemies;
    Fake().depth = c.depth;
    Heard h = Update();
    for (int p = 0; p < 2; ++p) EXPECT_EQ(h.cues[p], c.heard) << p;
    EXPECT_EQ(w->proximity, c.proximity_after);
    EXPECT_EQ(w->crowd, c.crowd_after);
  }
}

// The walker's stops: a walk the players steered starts with 780, and a
// wait after it brings 781 once it has lasted 300 updates; after a walk
// they did not steer, 782 comes at 900 instead. A wait with nobody near
// also brings 831 at 900. A hit or a fall while waiting is part of the
// wait: the count runs on from the stop.
TEST_F(GunSpeaker, TheWalkersStopsAreCountedFromTheStop) {
  struct Step {
    int from;  // update
    uint8_t state;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    uint8_t steered;
    bool alone;
    int at[4];  // 780, 781, 782, 831 (-1 never)
  };
  const int32_t kCues[4] = {780, 781, 782, 831};
  const Case cases[] = {
      {"a steered walk, then a wait", {{0, kWalkerWalk}, {10, kWalkerWait}}, 1, false, {0, 310, -1, -1}},
      {"hit while waiting", {{0, kWalkerWalk}, {10, kWalkerWait}, {100, kWalkerDamage}, {130, kWalkerWait}}, 1,
       false, {0, 310, -1, -1}},
      {"down past the 300th update", {{0, kWalkerWalk}, {10, kWalkerWait}, {100, kWalkerDown}, {400, kWalkerWait}},
       1, false, {0, 400, -1, -1}},
      {"walking again starts a new wait", {{0, kWalkerWalk}, {10, kWalkerWait}, {200, kWalkerWalk}, {250, kWalkerWait}},
       1, false, {0, 550, -1, -1}},
      {"a walk not steered, then a wait", {{0, kWalkerWalk}, {10, kWalkerWait}}, 0, false, {-1, -1, 910, -1}},
      {"hit while waiting after a walk not steered",
       {{0, kWalkerWalk}, {10, kWalkerWait}, {500, kWalkerDamage}, {520, kWalkerWait}}, 0, false, {-1, -1, 910, -1}},
      {"a long wait with nobody near", {{0, kWalkerWalk}, {10, kWalkerWait}}, 1, true, {0, 310, -1, 910}},
      {"waiting from the start: no stop", {{0, kWalkerWait}}, 1, true, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running();
    // One unaware dinosaur near keeps the proximity stage off 0.
    Fake().enemies.clear();
    if (!c.alone) Fake().enemies.push_back(Dino(1, 0, -40));
    Fake().flow.walker_flag = c.steered;
    FirstHeard first[2];
    Run(
        1000,
        [&](int f) {
          Fake().flow.countdown = 9000 - f;
          for (const Step& s : c.steps)
            if (f >= s.from) Fake().flow.walker_state = s.state;
        },
        first);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(kCues[i]);
      for (int p = 0; p < 2; ++p) EXPECT_EQ(FirstAt(first[p], kCues[i]), c.at[i]) << "player " << p;
    }
  }
  Fake().flow.walker_state = 0;
  Fake().flow.walker_flag = 0;
}

// The stage's clock: with 5460 and 1860 frames left both players hear
// 797 and 798, at 960 the announcer says 1166; 1740 frames in a player
// short of ammunition hears 804, 3540 in a player who fired one to three
// shots 803, else one without a kill 809, 5340 in one with at most one
// main target 810. A player who said nothing else for 3600 frames hears
// the reminder 802.
TEST_F(GunSpeaker, TheClockLinesComeOnTime) {
  Fake().flow.time_limit = 100;
  Fake().flow.countdown_running = true;
  GameSoundPlayer& a = Fake().players[0];
  a.magazine = 2, a.reserve = 1, a.magazine_size = 6, a.shots = 2, a.logged_kills = 1, a.main_kills = 1;
  GameSoundPlayer& b = Fake().players[1];
  b.magazine = 3, b.reserve = 1, b.magazine_size = 6, b.shots = 10, b.logged_kills = 0, b.main_kills = 2;
  Running();
  FirstHeard first[2];
  int announcer = -1;
  for (int f = 0; f < 5400; ++f) {
    Fake().flow.countdown = 6000 - f;
    Heard h = Update();
    for (int p = 0; p < 2; ++p)
      for (int32_t cue : h.cues[p]) first[p].emplace(cue, f);
    if (announcer < 0 && SoundLogLastPlay(1166) == kVoiceAnnouncer) announcer = f;
  }
  struct Line {
    int32_t cue;
    int at[2];  // per player, -1 never
  };
  const Line lines[] = {
      {797, {540, 540}}, {804, {1740, -1}}, {803, {3540, -1}}, {809, {-1, 3540}},
      {802, {3600, 3600}}, {798, {4140, 4140}}, {810, {5340, -1}},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.cue);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(FirstAt(first[p], l.cue), l.at[p]) << "player " << p;
  }
  EXPECT_EQ(first[0].size(), 6u) << "nothing else";
  EXPECT_EQ(first[1].size(), 4u) << "nothing else";
  EXPECT_EQ(announcer, 5041) << "asked at 960 left, said in the next update";

  // A stopped clock says nothing.
  Fake().flow.countdown_running = false;
  Fake().flow.countdown = 900;
  Running();
  for (int f = 0; f < 10; ++f) {
    Heard h = Update();
    for (int p = 0; p < 2; ++p) EXPECT_EQ(h.cues[p], Cues{}) << f;
  }
  EXPECT_EQ(GetGameSoundWork()->pending_cue, -1);
}

// A species seen for the first time in the game, drawn and in the
// camera's view within 30 of the players, is named to both players; each
// one seen lowers the limit to its depth. A rare one in the look is told
// first (and its species stays unseen) until both players have heard it.
// Nothing is looked for in the demos or while a speaker talks or waits.
TEST_F(GunSpeaker, SightingsNameEachSpeciesOnceAGame) {
  auto kind = [](int32_t k, float distance, int32_t sub_kind = 0, int32_t spawn_type = 0) {
    GameSoundEnemy e = Dino(k, 0, -100);
    e.player_distance = distance;
    e.sub_kind = sub_kind;
    e.spawn_type = spawn_type;
    return e;
  };
  auto undrawn = [](GameSoundEnemy e) { return e.drawn = false, e; };
  struct Case {
    const char* name;
    std::vector<GameSoundEnemy> enemies;
    std::vector<float> depth;
    int32_t seen_before;  // species, -1 none
    bool rare_said;
    int32_t phase;
    int32_t guard[2];
    bool speaking;  // player 2's speaker
    Cues heard;
    std::vector<int32_t> seen_after;
  };
  const Case cases[] = {
      {"a new species", {kind(3, 20)}, {20}, -1, false, kPhaseGamePlay, {0, 0}, false, {792}, {3}},
      {"the king", {kind(0, 20, 1)}, {20}, -1, false, kPhaseGamePlay, {0, 0}, false, {867}, {10}},
      {"seen before in this game", {kind(3, 20)}, {20}, 3, false, kPhaseGamePlay, {0, 0}, false, {}, {3}},
      {"past 30", {kind(3, 31)}, {31}, -1, false, kPhaseGamePlay, {0, 0}, false, {}, {}},
      {"not in view", {kind(3, 20)}, {}, -1, false, kPhaseGamePlay, {0, 0}, false, {}, {}},
      {"not drawn", {undrawn(kind(3, 20))}, {20}, -1, false, kPhaseGamePlay, {0, 0}, false, {}, {}},
      {"a farther one after a seen one", {kind(3, 10), kind(4, 20)}, {10, 20}, -1, false, kPhaseGamePlay, {0, 0},
       false, {792}, {3}},
      {"a nearer one after a seen one", {kind(3, 20), kind(4, 10)}, {20, 10}, -1, false, kPhaseGamePlay, {0, 0},
       false, {791}, {4}},
      {"a rare one", {kind(3, 20, 0, 5)}, {20}, -1, false, kPhaseGamePlay, {0, 0}, false, {814}, {}},
      {"a rare one out of view", {kind(3, 20, 0, 5)}, {}, -1, false, kPhaseGamePlay, {0, 0}, false, {814}, {}},
      {"a rare one told to both", {kind(3, 20, 0, 5)}, {20}, -1, true, kPhaseGamePlay, {0, 0}, false, {792}, {3}},
      {"in the opening demo", {kind(3, 20)}, {20}, -1, false, kPhaseOpeningDemo, {0, 0}, false, {}, {}},
      {"in a demo capture", {kind(3, 20)}, {20}, -1, false, kPhaseDemoCapture, {0, 0}, false, {}, {}},
      {"in a play demo", {kind(3, 20)}, {20}, -1, false, kPhasePlayDemo, {0, 0}, false, {}, {}},
      {"player 2's guard runs", {kind(3, 20)}, {20}, -1, false, kPhaseGamePlay, {0, 5}, false, {}, {}},
      {"player 2 speaks", {kind(3, 20)}, {20}, -1, false, kPhaseGamePlay, {0, 0}, true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running();
    GameSoundWork* w = GetGameSoundWork();
    memset(w->sighted, 0, sizeof w->sighted);
    if (c.seen_before >= 0) w->sighted[c.seen_before] = 1;
    for (NavigatorRecord& r : w->records) {
      r.used[783 & 255] = 1;  // big game told: the raptors and the king are only sightings here
      if (c.rare_said) r.used[814 & 255] = 1;
    }
    gGameWork.current_phase = c.phase;
    Fake().enemies = c.enemies;
    Fake().depth = c.depth;
    FreeSpeakers();
    for (int p = 0; p < 2; ++p) w->records[p].guard = c.guard[p];
    if (c.speaking) SoundPlayForPlayer(812, 1.0f, 1);
    Heard h = Update(false);
    if (!c.speaking && c.guard[1] == 0) {
      EXPECT_EQ(h.cues[1], c.heard);
    }
    EXPECT_EQ(h.cues[0], c.heard);
    std::vector<int32_t> seen;
    for (int32_t s = 0; s < kSpeciesCount; ++s)
      if (w->sighted[s]) seen.push_back(s);
    EXPECT_EQ(seen, c.seen_after);
  }
  gGameWork.current_phase = kPhaseGamePlay;
  memset(GetGameSoundWork()->sighted, 0, sizeof GetGameSoundWork()->sighted);
}

// The main target nearest the walker (on the ground plan) is placed for
// both players by one of eight directions, once, when it is within its
// kind's range and not looking at the walker; the direction lines may be
// said again for the next target.
TEST_F(GunSpeaker, TheMainTargetsDirectionOncePerTarget) {
  auto target = [](float x, float z, float range, float y = 0.0f) {
    GameSoundEnemy e = Dino(1, 0, z, y);
    e.position[0] = x;
    e.player_distance = 100;  // not a sighting
    e.target_no = 0;
    e.range = range;
    return e;
  };
  auto dead = [](GameSoundEnemy e) { return e.dead = true, e; };
  auto looking = [](GameSoundEnemy e) { return e.look_at = true, e; };
  auto other = [](GameSoundEnemy e) { return e.target_no = 1, e; };
  struct Case {
    const char* name;
    std::vector<GameSoundEnemy> enemies;
    bool said_before;  // for slot 0
    Cues heard;
    int32_t slot;  // whose direction is marked said, -1 none
  };
  const Case cases[] = {
      {"ahead (-z)", {target(0, -40, 50)}, false, {769}, 0},
      {"to +x", {target(40, 0, 50)}, false, {771}, 0},
      {"to +z", {target(0, 40, 50)}, false, {773}, 0},
      {"to -x", {target(-40, 0, 50)}, false, {775}, 0},
      // Off the axes the eighth's offset shows: 30 + 112.5 lies in the
      // fourth eighth, where a quarter turn would give the third.
      {"30 degrees from +x toward +z", {target(34.641f, 20.0f, 50)}, false, {772}, 0},
      {"the nearer of two", {target(45, 0, 50), target(-35, 0, 50)}, false, {775}, 1},
      {"out of its range", {target(40, 0, 39)}, false, {}, -1},
      {"its range on the ground plan", {target(40, 0, 45, 30)}, false, {771}, 0},
      {"looking at the walker", {looking(target(40, 0, 50))}, false, {}, -1},
      {"a dead nearer one is passed over", {dead(target(-35, 0, 50)), target(45, 0, 50)}, false, {771}, 1},
      {"another target's dinosaur", {other(target(40, 0, 50))}, false, {}, -1},
      {"said already", {target(40, 0, 50)}, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running();
    GameSoundWork* w = GetGameSoundWork();
    w->direction_said[0] = c.said_before;
    Fake().enemies = c.enemies;
    Heard h = Update();
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(h.cues[p], c.heard) << p;
      for (int32_t cue : c.heard) EXPECT_FALSE(NavigatorUsed(p, cue)) << "may be said again";
    }
    for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(w->direction_said[slot] != 0, slot == c.slot) << slot;
  }
}

// A warning area holding the camera tells of the zone it watches once a
// living dinosaur in sight stands in that zone, to each player not told
// yet.
TEST_F(GunSpeaker, AWarningAreaTellsOfTheZoneItWatches) {
  lua_State* L = luaL_newstate();
  // Areas 1 (kind 0) and 3 (kind 1) about (0, 0) and (100, 0), watching
  // the squares 2 and 4 about (0, -50) and (100, -50).
  ASSERT_EQ(luaL_dostring(L,
                          "sound_area_param_list = { {1, 0, 2}, {2, 3, -1}, {3, 1, 4}, {4, 3, -1}, {-1, 0, 0} }\n"
                          "circle_param_list = { {1, 0, 0, 10, 10, 0}, {3, 100, 0, 10, 10, 0}, {-1, 0, 0, 0, 0, 0} }\n"
                          "point_param_list = { {2, -10, -60, 10, -60, 10, -40, -10, -40},\n"
                          "  {4, 90, -60, 110, -60, 110, -40, 90, -40}, {-1} }\n"),
            0);
  SoundAreaRead(L);
  lua_close(L);
  auto in_zone = [](float x) {
    GameSoundEnemy e = Dino(1, 0, -50);
    e.position[0] = x;
    e.player_distance = 100;
    return e;
  };
  auto dead = [](GameSoundEnemy e) { return e.dead = true, e; };
  auto hidden = [](GameSoundEnemy e) { return e.visible = false, e; };
  struct Case {
    const char* name;
    float eye_x;
    std::vector<GameSoundEnemy> enemies;
    bool told[2];  // before
    int32_t state;
    Cues heard[2];
  };
  const Case cases[] = {
      {"a dinosaur in the watched zone", 0, {in_zone(0)}, {false, false}, kNavigatorRunning, {{784}, {784}}},
      {"the second kind of area", 100, {in_zone(100)}, {false, false}, kNavigatorRunning, {{785}, {785}}},
      {"the zone of another area", 0, {in_zone(100)}, {false, false}, kNavigatorRunning, {{}, {}}},
      {"a dead one in the zone", 0, {dead(in_zone(0))}, {false, false}, kNavigatorRunning, {{}, {}}},
      {"a hidden one in the zone", 0, {hidden(in_zone(0))}, {false, false}, kNavigatorRunning, {{}, {}}},
      {"the camera outside the area", 50, {in_zone(0)}, {false, false}, kNavigatorRunning, {{}, {}}},
      {"told to player 1 already", 0, {in_zone(0)}, {true, false}, kNavigatorRunning, {{}, {784}}},
      {"told to both", 0, {in_zone(0)}, {true, true}, kNavigatorRunning, {{}, {}}},
      {"a silenced stage", 0, {in_zone(0)}, {false, false}, kNavigatorSilenced, {{}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running();
    GameSoundWork* w = GetGameSoundWork();
    w->navigator_state = c.state;
    for (int p = 0; p < 2; ++p) w->records[p].used[784 & 255] = c.told[p];
    Fake().ear.eye[0] = c.eye_x;
    Fake().enemies = c.enemies;
    Heard h = Update();
    for (int p = 0; p < 2; ++p) EXPECT_EQ(h.cues[p], c.heard[p]) << p;
  }
  Fake().ear.eye[0] = 0;
  SoundAreaFree();
}

}  // namespace

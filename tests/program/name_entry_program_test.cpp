// A game over with a score that ranks: one kill on a demo stage whose
// default rankings are all low, every life lost standing still, the name
// entry shot letter by letter, the name in the stored bookkeeping record and,
// after a restart, at the top of the ranking in the attract loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cabinet/bookkeeping.h"
#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

constexpr const char* kStage = "lua/stage/jungle_a_03/enemy_param.lua";
constexpr const char* kDefaults = "lua/common_lua/default_ranking.lua";

// A Velociraptor of one life point, not a main target, a little ahead of the
// start place and to the right of the Tyrannosaurus.
constexpr const char* kExtraRaptor =
    "  { 7, SPAWN_NORMAL, VELOCI, SUB_NORMAL, -3.0, 0.0, -60.0, 180.0, \"ai_veloci\", 5, 0, 0, 1, 1.0, 50.0, "
    "140.0, 50.0, 0.0, 150.0, 10.0, 1.0, 0.0, 30.0, 3.0, 1.2, 0.0, APPEAR_SHOW },\n";

// The demo data as a tree of links with two files of its own: every default
// ranking row scores 10 points, so any kill ranks, and jungle_a_03 has the
// extra Velociraptor.
struct RankingRoot : TempFolder {
  std::string root;  // the --data-root argument; empty when it could not be made
  RankingRoot() : TempFolder("dino_name_entry") {
    if (dir.empty()) return;
    std::string placements = DemoDataText(kStage);
    const size_t end = placements.find("  { END_OF_LIST }");
    if (end == std::string::npos) return;
    placements.insert(end, kExtraRaptor);
    std::string defaults =
        "title_param = { { 1, 30, 0 }, { -1, 0, 0 } }\n"
        "rank_table = { 95, 90, 85, 80, 75, 70, 60, 50, 40, 30, 20, 10, -1 }\n"
        "ranking_param = {\n";
    for (int r = 0; r < kRankingRows; ++r) defaults += "  { \"LOW\", 10, 12, 9 },\n";
    defaults += "}\n";
    root = DataRootWithOwnFiles(dir, {{kStage, placements}, {kDefaults, defaults}});
  }
  // Both copies of the stored bookkeeping record (primary, mirror).
  bool StoredRecords(BookkeepingRecord out[2]) const {
    FILE* f = fopen((dir + "/sim_state/sram.bin").c_str(), "rb");
    if (f == nullptr) return false;
    bool ok = true;
    const long at[2] = {0xC000, 0xD000};
    for (int i = 0; i < 2; ++i)
      ok = ok && fseek(f, at[i], SEEK_SET) == 0 && fread(&out[i], sizeof out[i], 1, f) == 1;
    fclose(f);
    return ok;
  }
};

// Row 2 of the start menu's stage list is jungle_a_03; play begins on frame
// 596. One shot a little into play brings the Velociraptor down; then the
// Tyrannosaurus takes every life, the continue starts once the stage's end
// jingle has played out, triggers count it down and the game ends about
// 1990 frames into play.
constexpr int kPlayStart = kStartMenuStageStart + 10 * 2 + 434;

// The name and the middles of its letters' cells on the grid's upper-case
// page, the page the entry opens on.
constexpr const char* kName = "JET";
struct Cell {
  int x, y;
};
constexpr Cell kLetterCells[3] = {{320, 344}, {144, 308}, {232, 308}};

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + " press " + button + "\n" + std::to_string(frame + 4) + " release " + button + "\n";
}
std::string Aim(int frame, int x, int y) {
  return std::to_string(frame) + " aim 1 " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// The name entry follows the game over near frame 2590. Each letter's cell
// is aimed at and shot 10 frames later; the screenshot shows the three
// letters, then a start ends the entry and stores the name.
constexpr int kFirstLetter = 2745;
constexpr int kLetterGap = 20;
constexpr int kNameShot = kFirstLetter + 3 * kLetterGap + 5;
constexpr int kNameStored = kNameShot + 20;

std::string GameScript() {
  std::string s = StartMenuScript(2) + Aim(kPlayStart - 36, 500, 300);
  s += Press(kPlayStart + 16, "trigger1") + Press(kPlayStart + 24, "pump1") + Press(kPlayStart + 32, "trigger1");
  s += Aim(kPlayStart + 100, 320, 260);
  for (int f = kPlayStart + 1875; f < kPlayStart + 2005; f += 8) s += Press(f, "trigger1");
  for (int i = 0; i < 3; ++i) {
    const int f = kFirstLetter + i * kLetterGap;
    s += Aim(f, kLetterCells[i].x, kLetterCells[i].y) + Press(f + 10, "trigger1");
  }
  s += Press(kNameShot + 5, "start1");
  s += std::to_string(kNameStored + 40) + " tap test\n";
  return s;
}

bool Has(const std::string& output, const char* text) { return output.find(text) != std::string::npos; }

// Pixels of a colour within 4 of (r, g, b) in a rectangle of one window half.
int PixelsNear(const Image& im, int half, int x0, int y0, int x1, int y1, int r, int g, int b) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = im.At(640 * half + x, y);
      n += std::abs(p[0] - r) < 5 && std::abs(p[1] - g) < 5 && std::abs(p[2] - b) < 5 ? 1 : 0;
    }
  return n;
}
// Pixels with a channel above 150 (the letters take the colour cycle).
int LitPixels(const Image& im, int half, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = im.At(640 * half + x, y);
      n += p[0] > 150 || p[1] > 150 || p[2] > 150 ? 1 : 0;
    }
  return n;
}

// The ranking after a restart: the attract loop reaches it when the play
// demo ends (near frame 2105); on frame 2200 the day's table stands with
// rows 1 to 10 on the right half, each row 32 pixels below the last.
constexpr int kRankingShot = 2200;
constexpr int kRankingHalf = 1, kRankingNameX = 88, kRankingNameY = 106;
// Bright pixels of row r's name that differ from row s's.
int NameDifference(const Image& im, int r, int s) {
  int n = 0;
  for (int y = 0; y < 28; ++y)
    for (int x = kRankingNameX; x < kRankingNameX + 62; ++x) {
      const auto bright = [&](int row) {
        const uint8_t* p = im.At(640 * kRankingHalf + x, kRankingNameY + 32 * row + y);
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
      };
      n += bright(r) != bright(s) ? 1 : 0;
    }
  return n;
}

TEST(NameEntryProgram, ARankedGameOverTakesTheShotNameIntoTheRankingThatARestartShows) {
  RankingRoot data;
  ASSERT_FALSE(data.root.empty());
  const std::string name_shot = data.dir + "/name.png", ranking_shot = data.dir + "/ranking.png";
  const std::string script = WriteTempFile("name_entry.txt", GameScript());
  const ProgramResult game =
      RunProgram({"--data-root", data.root, "--input-script", script, "--seed", "11", "--sound-fallback", "none",
                  "--sound-clock", "frames", "--debug-tool", "start-menu", "--screenshot",
                  std::to_string(kNameShot) + ":" + name_shot},
                 550000);
  remove(script.c_str());
  ASSERT_TRUE(game.exited) << game.output;
  EXPECT_EQ(game.status, 0) << game.output;
  EXPECT_TRUE(Has(game.output, "Kill: ")) << game.output;
  EXPECT_FALSE(Has(game.output, "main target player")) << game.output;
  EXPECT_TRUE(Has(game.output, "StageEnd: result 1")) << game.output;
  EXPECT_TRUE(Has(game.output, "PhaseChange: 14")) << "the name entry\n" << game.output;
  EXPECT_FALSE(Has(game.output, "no ranked player")) << game.output;

  Image shot;
  ASSERT_TRUE(ReadPng(name_shot, &shot)) << name_shot;
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    EXPECT_GT(BrightPixels(shot, half, 20, 52, 290, 80), 400) << "ENTER YOUR NAME";
    // The three letters over their underlines, the fourth place empty.
    for (int i = 0; i < 3; ++i) EXPECT_GT(LitPixels(shot, half, 248 + 52 * i, 160, 288 + 52 * i, 200), 100) << i;
    EXPECT_EQ(LitPixels(shot, half, 404, 160, 444, 200), 0);
    // The cells' blue-grey fill covers most of the grid and nothing above it.
    EXPECT_GT(PixelsNear(shot, half, 36, 256, 604, 446, 48, 72, 96), 50000) << "the letter grid";
    EXPECT_LT(PixelsNear(shot, half, 0, 0, 640, 130, 48, 72, 96), 2000);
  }

  BookkeepingRecord stored[2];
  ASSERT_TRUE(data.StoredRecords(stored));
  for (const BookkeepingRecord& r : stored)
    for (int t = 0; t < kRankingTables; ++t) {
      SCOPED_TRACE(t);
      EXPECT_STREQ(r.table[t][0].name, kName);
      EXPECT_GT(r.table[t][0].score, 10u);
      EXPECT_EQ(r.table[t][0].used, 1);
      EXPECT_STREQ(r.table[t][1].name, "LOW");
    }

  // The restart: the attract loop's ranking shows the name on top, unlike
  // the default rows below it, which all look the same.
  const std::string wait = WriteTempFile("name_entry_ranking.txt", std::to_string(kRankingShot + 10) + " tap test\n");
  const ProgramResult restart = RunProgram({"--data-root", data.root, "--input-script", wait, "--screenshot",
                                            std::to_string(kRankingShot) + ":" + ranking_shot},
                                           kProgramTimeoutMs);
  remove(wait.c_str());
  ASSERT_TRUE(restart.exited) << restart.output;
  EXPECT_EQ(restart.status, 0) << restart.output;
  EXPECT_TRUE(Has(restart.output, "Phase: 15 RANKING")) << restart.output;
  EXPECT_FALSE(Has(restart.output, "BackupSetup: bookkeeping")) << "the stored record was taken\n" << restart.output;
  ASSERT_TRUE(ReadPng(ranking_shot, &shot)) << ranking_shot;
  EXPECT_GT(BrightPixels(shot, kRankingHalf, kRankingNameX, kRankingNameY, kRankingNameX + 62, kRankingNameY + 28),
            150)
      << "the first row's name";
  EXPECT_GT(NameDifference(shot, 0, 1), 100) << "the first row shows another name than the defaults";
  for (int r = 2; r < 10; ++r) EXPECT_LT(NameDifference(shot, r, 1), 10) << r;
}

}  // namespace

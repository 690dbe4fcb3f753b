// Bad data at start-up: a data root that is no folder is said in one line
// and ends the run before any data file is tried; list files that never end
// are stopped with one line each and the boot goes on to the logo; a list
// whose script set a metatable on its globals is read as stored.
#include <dirent.h>

#include <algorithm>
#include <cstring>

#include <set>
#include <string>

#include "tests/hostile_globals.h"
#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST(BadDataProgram, ARootThatIsNoFolderEndsTheRunWithOneLine) {
  TempFolder dir("dino_bad_root");
  ASSERT_FALSE(dir.dir.empty());
  const std::string plain = dir.dir + "/plain";
  FILE* f = fopen(plain.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("not a folder\n", f);
  fclose(f);
  struct Case {
    const char* what;
    std::string root;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", dir.dir + "/none/", "does not exist"},
      {"a plain file", plain, "is a plain file, not a folder"},
  };
  const std::set<std::string> before = Entries(dir.dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramResult r = RunProgram({"--data-root", c.root, "--sound-fallback", "wav"}, kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 2);
    std::string bare = c.root;
    while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
    EXPECT_EQ(r.output, "DataRootCheck: data root " + bare + " " + c.reason + "; no data file can load\n");
    EXPECT_EQ(Entries(dir.dir), before) << "nothing made beside the root";
  }
}

TEST(BadDataProgram, ListFilesThatNeverEndAreStoppedAndTheBootGoesOn) {
  TempFolder dir("dino_endless_lists");
  ASSERT_FALSE(dir.dir.empty());
  const char* lists[] = {"lua/texture/texture_list_static.lua", "lua/scene/static_motion_list.lua"};
  std::vector<OwnDataFile> own;
  for (const char* list : lists) own.push_back({list, "texture_list = {}\nwhile true do end\n"});
  const std::string root = DataRootWithOwnFiles(dir.dir, own);
  ASSERT_FALSE(root.empty());
  const std::string script = dir.dir + "/quit.txt";
  FILE* f = fopen(script.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("150 tap test\n", f);
  fclose(f);
  ProgramResult r = RunProgram({"--data-root", root, "--input-script", script}, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* list : lists) {
    SCOPED_TRACE(list);
    const std::string line = std::string("LuaRun: run error in ") + root + list + ": ";
    const size_t at = r.output.find(line);
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << "one line\n" << r.output;
    EXPECT_NE(r.output.find("ran past", at), std::string::npos) << r.output;
  }
  // The lists count as not loaded: no static textures, no static motions.
  unsigned models = 0, listed_models = 0, motions = 0, listed_motions = 0, textures = 0, scenes = 0;
  const size_t at = r.output.find("Loading: ");
  ASSERT_NE(at, std::string::npos) << r.output;
  ASSERT_EQ(sscanf(r.output.c_str() + at,
                   "Loading: %u/%u static models, %u/%u static motions, %u static textures, %u scenes", &models,
                   &listed_models, &motions, &listed_motions, &textures, &scenes),
            6);
  EXPECT_GT(models, 0u);
  EXPECT_EQ(listed_motions, 0u);
  EXPECT_EQ(textures, 0u);
  const std::vector<int> phases = PhasesSeen(r.output);
  EXPECT_NE(std::find(phases.begin(), phases.end(), 1), phases.end()) << "the logo follows\n" << r.output;
}

// The stage list's table renamed and a metatable on its globals after it:
// the program's reads of stage_list run none of it (no PANIC at the boot, no
// boot that never ends), the list reads as empty and the attract loop goes
// on to its end.
TEST(BadDataProgram, AStageListWhoseGlobalsHaveAnIndexMetamethodBootsToTheEnd) {
  std::string list = DemoDataText("lua/stage/stage_list.lua");
  const size_t at = list.find("stage_list = {");
  ASSERT_NE(at, std::string::npos);
  list.replace(at, strlen("stage_list"), "stage_rows");
  // The __index that raises and the one that loops (the unit tests take the rest).
  for (const HostileGlobals& h : {kHostileGlobals[0], kHostileGlobals[1]}) {
    SCOPED_TRACE(h.what);
    TempFolder dir("dino_strict_list");
    ASSERT_FALSE(dir.dir.empty());
    const std::string root = DataRootWithOwnFiles(dir.dir, {{"lua/stage/stage_list.lua", list + h.chunk}});
    ASSERT_FALSE(root.empty());
    const std::string script = dir.dir + "/quit.txt";
    FILE* f = fopen(script.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("240 tap test\n", f);
    fclose(f);
    ProgramResult r = RunProgram({"--data-root", root, "--input-script", script}, kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("PANIC"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("LuaRun: "), std::string::npos) << "the list itself loads\n" << r.output;
    const std::vector<int> phases = PhasesSeen(r.output);
    EXPECT_NE(std::find(phases.begin(), phases.end(), 1), phases.end()) << "the logo follows\n" << r.output;
  }
}

}  // namespace

// Bad data at start-up: a data root that is no folder is said in one line
// and ends the run before any data file is tried; list files that never end
// are stopped with one line each and the boot goes on to the logo; a list
// whose script set a metatable on its globals is read as stored; FIFOs in
// place of data files, a bank larger than the sound memory and a broken
// model read by many scenes are each said once, and the game goes on.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <set>
#include <string>

#include "platform/sound_kit.h"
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
  const std::string script = WriteTempFile("quit.txt", "150 tap test\n");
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
    const std::string script = WriteTempFile("quit.txt", "240 tap test\n");
    ProgramResult r = RunProgram({"--data-root", root, "--input-script", script}, kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("PANIC"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("LuaRun: "), std::string::npos) << "the list itself loads\n" << r.output;
    const std::vector<int> phases = PhasesSeen(r.output);
    EXPECT_NE(std::find(phases.begin(), phases.end(), 1), phases.end()) << "the logo follows\n" << r.output;
  }
}

// The lines of the output that hold `text`.
size_t LinesHolding(const std::string& output, const std::string& text) {
  size_t n = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

// The input script: a coin at frame 60 (the coin sound streams), the TEST
// switch at `quit`.
std::string CoinThenQuit(const std::string& dir, int quit) {
  const std::string script = dir + "/coin_quit.txt";
  FILE* f = fopen(script.c_str(), "wb");
  if (f == nullptr) return "";
  fprintf(f, "60 tap coin1\n%d tap test\n", quit);
  fclose(f);
  return script;
}

// A FIFO without a writer in place of a Lua data file, of a sound bank and
// of every stream file: opening one for reading the usual way waits for a
// writer for good. Each is refused with its line, the coin is booked and
// the run ends on the TEST switch.
TEST(BadDataProgram, FifosInPlaceOfDataFilesAreRefusedAndTheGameGoesOn) {
  TempFolder dir("dino_fifo_data");
  ASSERT_FALSE(dir.dir.empty());
  const std::string root = DataRootWithOwnFiles(dir.dir, {});
  ASSERT_FALSE(root.empty());
  const char* lua = "lua/scene/static_motion_list.lua";
  const char* bank = "sound/com.csf";
  std::vector<std::string> fifos = {lua, bank};
  const std::string streams = root + "sound/streamfiles/";
  for (const std::string& name : Entries(streams))
    if (name[0] != '.') fifos.push_back("sound/streamfiles/" + name);
  ASSERT_GT(fifos.size(), 2u);
  for (const std::string& f : fifos) {
    ASSERT_EQ(unlink((root + f).c_str()), 0) << f;
    ASSERT_EQ(mkfifo((root + f).c_str(), 0600), 0) << f;
  }
  const std::string script = CoinThenQuit(dir.dir, 400);
  ASSERT_FALSE(script.empty());
  ProgramResult r = RunProgram({"--data-root", root, "--input-script", script, "--sound-fallback", "wav",
                                "--sound-clock", "frames"},
                               kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(LinesHolding(r.output, std::string("LuaRun: cannot load ") + root + lua), 1u) << r.output;
  EXPECT_EQ(LinesHolding(r.output, std::string("KitCueSheet_LoadFile: E2007030209A:Failed in KitFsLoader::Load() (") +
                                       root + bank + ": a FIFO, not a regular file)"),
            1u)
      << r.output;
  const std::string stream = "KitPlayer_Start: stream file " + streams;
  const size_t at = r.output.find(stream);
  ASSERT_NE(at, std::string::npos) << r.output;
  EXPECT_NE(r.output.find(": a FIFO, not a regular file\n", at), std::string::npos) << r.output;
  uint8_t credits = 0;
  uint32_t meters[8] = {};
  ASSERT_TRUE(StoredCoins(dir.dir + "/sim_state", &credits, meters));
  EXPECT_EQ(meters[0], 1u) << "the coin is booked";
}

// An 8 GiB sparse bank under a 6 GiB address-space cap: read whole, it
// would end the boot in an allocation failure. It is refused before any
// allocation, with its line, and the boot goes on to the logo.
TEST(BadDataProgram, ABankLargerThanTheSoundMemoryIsRefusedUnderAnAddressSpaceCap) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space cap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space cap";
#endif
#endif
  TempFolder dir("dino_huge_bank");
  ASSERT_FALSE(dir.dir.empty());
  const char* bank = "sound/com.csf";
  const std::string root = DataRootWithOwnFiles(dir.dir, {{bank, ""}});
  ASSERT_FALSE(root.empty());
  const uint64_t huge = 8ull << 30;
  ASSERT_EQ(truncate((root + bank).c_str(), static_cast<off_t>(huge)), 0);
  const std::string script = CoinThenQuit(dir.dir, 300);
  ASSERT_FALSE(script.empty());
  // The cap goes to the program with the fork; this process gets its own
  // limit back at once.
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &was), 0);
  rlimit cap = was;
  cap.rlim_cur = 6ull << 30;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
  ProgramResult r = RunProgram({"--data-root", root, "--input-script", script, "--sound-fallback", "wav",
                                "--sound-clock", "frames"},
                               kProgramTimeoutMs);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &was), 0);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(LinesHolding(r.output, std::string("KitCueSheet_LoadFile: E2007030209A:Failed in KitFsLoader::Load() (") +
                                       root + bank + ": " + std::to_string(huge) + " bytes, larger than the " +
                                       std::to_string(kKitSheetMaxBytes) + " its reader can use)"),
            1u)
      << r.output;
  const std::vector<int> phases = PhasesSeen(r.output);
  EXPECT_NE(std::find(phases.begin(), phases.end(), 1), phases.end()) << "the logo follows\n" << r.output;
}

// A model whose relocation table lies past its end, read by every scene
// that lists it: one line for the fault, and at the end of the run one
// line with the count of the repeats.
TEST(BadDataProgram, ABrokenModelReadByManyScenesIsSaidOnceWithItsCount) {
  TempFolder dir("dino_broken_model");
  ASSERT_FALSE(dir.dir.empty());
  const char* model = "model/dino/ankylo.bin";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(DemoDataFolder() + "/" + model, &bytes));
  ASSERT_GT(bytes.size(), 24u);
  const uint32_t end = static_cast<uint32_t>(bytes.size());
  memcpy(&bytes[20], &end, 4);  // the relocation table's offset
  const std::string root = DataRootWithOwnFiles(dir.dir, {{model, std::string(bytes.begin(), bytes.end())}});
  ASSERT_FALSE(root.empty());
  const std::string script = CoinThenQuit(dir.dir, 300);
  ASSERT_FALSE(script.empty());
  ProgramResult r = RunProgram({"--data-root", root, "--input-script", script}, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string head = "LocateObjectChunks: " + root + model + ": ";
  EXPECT_EQ(LinesHolding(r.output, head + "relocation table at"), 1u) << r.output;
  const size_t at = r.output.find(head + "the same again ");
  ASSERT_NE(at, std::string::npos) << r.output;
  unsigned repeats = 0;
  ASSERT_EQ(sscanf(r.output.c_str() + at + head.size(), "the same again %u more times", &repeats), 1) << r.output;
  EXPECT_GT(repeats, 0u);
  EXPECT_EQ(LinesHolding(r.output, head + "the same again "), 1u) << r.output;
}

}  // namespace

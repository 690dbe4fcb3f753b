// A data root that is no folder: the program says so in one line and ends
// before it tries any data file, and leaves nothing beside the root.
#include <dirent.h>

#include <set>
#include <string>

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

TEST(DataRootProgram, ARootThatIsNoFolderEndsTheRunWithOneLine) {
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

}  // namespace

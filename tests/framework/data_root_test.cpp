/*
 * Checks how the global data root is set and how relative paths are joined to it. An accepted root
 * is stored with a closing '/', a refused one leaves the previous root in force, and a path that
 * does not fit its buffer fails and leaves an empty string. The root outlives a test, so each one
 * ends by restoring the default.
 */
#include "framework/data_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(DataRoot, BuildsPathsAndRejectsOverlongOnes) {
  ASSERT_TRUE(DataRootSet("/tmp/root"));
  char out[64];
  ASSERT_TRUE(DataPath(out, sizeof out, "lua/stage/stage_list.lua"));
  EXPECT_STREQ(out, "/tmp/root/lua/stage/stage_list.lua");

  std::string long_name(300, 'a');
  char small[256];
  EXPECT_FALSE(DataPath(small, sizeof small, long_name.c_str()));
  EXPECT_STREQ(small, "");

  EXPECT_FALSE(DataRootSet(std::string(400, 'b').c_str()));
  EXPECT_STREQ(DataRoot(), "/tmp/root/");
  ASSERT_TRUE(DataRootSet(kDefaultDataRoot));
}

// A root is refused when it is empty or too long for the loaders' paths,
// counted with the '/' it is given; at the limit every relative path the
// loaders build still fits.
TEST(DataRoot, TakesRootsUpToTheLimitTheLoadersPathsHold) {
  struct Case {
    const char* name;
    std::string root;
    bool taken;
  };
  // One slash, kDataRootMax - 2 letters and one slash make exactly kDataRootMax characters. The
  // case without the closing '/' is one shorter and reaches the limit when it is added.
  const std::string at_limit = "/" + std::string(kDataRootMax - 2, 'r') + "/";
  const Case cases[] = {
      {"empty", "", false},
      {"at the limit with its '/'", at_limit, true},
      {"at the limit once its '/' is added", at_limit.substr(0, at_limit.size() - 1), true},
      {"one past the limit", "/" + std::string(kDataRootMax - 1, 'r') + "/", false},
      {"one past the limit once its '/' is added", "/" + std::string(kDataRootMax - 1, 'r'), false},
      {"a root that leaves 40 characters for the paths", "/" + std::string(kDataPathMax - 42, 'r') + "/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A known root first, so that a refusal shows as the unchanged length of "/tmp/root/".
    ASSERT_TRUE(DataRootSet("/tmp/root"));
    EXPECT_EQ(DataRootSet(c.root.c_str()), c.taken);
    EXPECT_EQ(strlen(DataRoot()), c.taken ? static_cast<size_t>(kDataRootMax) : strlen("/tmp/root/"));
    char path[kDataPathMax];
    EXPECT_TRUE(DataPath(path, sizeof path, std::string(kDataRelativeMax, 'p').c_str()));
  }
  ASSERT_TRUE(DataRootSet(kDefaultDataRoot));
}

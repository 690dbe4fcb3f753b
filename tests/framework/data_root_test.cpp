#include "framework/data_root.h"

#include <gtest/gtest.h>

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

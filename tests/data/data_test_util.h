// Helpers of the data tests: a throw-away data root on disk.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/data_root.h"
#include "framework/lua_runner.h"
#include "tests/scratch_folder.h"

// A fresh directory of the test's own that becomes the data root while it
// lives; no shared folder ever is one.
class TempDataRoot {
 public:
  TempDataRoot() {
    dir_ = NewScratchSubfolder("data");
    if (dir_.empty()) {
      fprintf(stderr, "TempDataRoot: no folder of its own\n");
      abort();
    }
    dir_ += "/";
    DataRootSet(dir_.c_str());
  }
  ~TempDataRoot() {
    std::string command = "rm -rf '" + dir_ + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir_.c_str());
    DataRootSet(kDefaultDataRoot);
  }
  TempDataRoot(const TempDataRoot&) = delete;
  TempDataRoot& operator=(const TempDataRoot&) = delete;

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& relative) const { return dir_ + relative; }

  // Writes text to root + relative, making the folders on the way.
  void Write(const std::string& relative, const std::string& text) const {
    std::string full = dir_ + relative;
    for (size_t i = dir_.size(); i < full.size(); ++i) {
      if (full[i] == '/') mkdir(full.substr(0, i).c_str(), 0755);
    }
    FILE* fp = fopen(full.c_str(), "wb");
    if (fp == nullptr) return;
    fwrite(text.data(), 1, text.size(), fp);
    fclose(fp);
  }

 private:
  std::string dir_;
};

// A stage list of a normal stage 10 ("normal", kind 0, 90 s, 3 main
// targets) and a bonus stage 100 ("bonus", kind 1, 60 s, 5), with only their
// stage parameters written.
inline void WriteNormalAndBonusStages(const TempDataRoot& root) {
  root.Write("lua/common_lua/common_def.lua", "END_OF_LIST = -1\n");
  root.Write("lua/stage/stage_list.lua", "stage_list = { { 10, \"normal\" }, { 100, \"bonus\" }, { -1, \"\" } }\n");
  root.Write("lua/stage/normal/stage_param.lua",
             "stage_kind = 0\nstage_time_limit = 90\nstage_clear_main_target_kill_num = 3\n");
  root.Write("lua/stage/bonus/stage_param.lua",
             "stage_kind = 1\nstage_time_limit = 60\nstage_clear_main_target_kill_num = 5\n");
}

// Runs a Lua text in a new state; null on failure.
inline lua_State* RunLua(const char* text) {
  lua_State* L = nullptr;
  LuaChunk chunk = {"test", text, static_cast<uint32_t>(strlen(text))};
  if (LuaRunBuffer(&L, &chunk) != 0) return nullptr;
  return L;
}

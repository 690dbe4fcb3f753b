// Helpers of the data tests: a throw-away data root on disk.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/data_root.h"
#include "framework/lua_runner.h"

// A fresh directory under /tmp that becomes the data root while it lives.
class TempDataRoot {
 public:
  TempDataRoot() {
    char pattern[] = "/tmp/dino_data_XXXXXX";
    const char* made = mkdtemp(pattern);
    dir_ = made != nullptr ? made : "/tmp";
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

// Runs a Lua text in a new state; null on failure.
inline lua_State* RunLua(const char* text) {
  lua_State* L = nullptr;
  LuaChunk chunk = {"test", text, static_cast<uint32_t>(strlen(text))};
  if (LuaRunBuffer(&L, &chunk) != 0) return nullptr;
  return L;
}

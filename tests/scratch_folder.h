// Folders the tests write below: each made fresh under $TMPDIR (or /tmp) and
// removed with everything in it, so a run of the suite leaves nothing
// behind and no two tests, or two runs side by side, share a file.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// A fresh folder whose name starts with the prefix; it goes with the object.
// Only the process that made it removes it: a forked child that ends
// through exit() leaves its parent's folder alone.
struct ScratchFolder {
  std::string dir;  // no trailing '/'; empty when it could not be made
  pid_t owner = getpid();
  explicit ScratchFolder(const char* prefix) {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) dir = buf.data();
  }
  ~ScratchFolder() {
    if (dir.empty() || getpid() != owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// The test process's own folder, with a trailing '/', made on first use and
// removed when the process ends.
inline const std::string& TestScratchDir() {
  static const ScratchFolder folder("dino_test");
  if (folder.dir.empty()) {
    // Writing anywhere else would leave files behind: stop at once.
    fprintf(stderr, "TestScratchDir: no folder of the test's own below $TMPDIR or /tmp\n");
    abort();
  }
  static const std::string with_slash = folder.dir + "/";
  return with_slash;
}

// A fresh folder below TestScratchDir() (no trailing '/'), for a test that
// removes it itself; empty when it could not be made.
inline std::string NewScratchSubfolder(const char* prefix) {
  std::string tmpl = TestScratchDir() + prefix + "_XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) != nullptr ? std::string(buf.data()) : std::string();
}

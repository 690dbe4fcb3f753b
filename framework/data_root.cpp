/*
 * Keeps one process-wide root folder and builds each data file's full path from it. The stored
 * root ends in '/' at all times, so DataPath can join the two parts without looking at them.
 */
#include "framework/data_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

const char kDefaultDataRoot[] = "/home/disk0/data/";

namespace {
char g_root[kDataRootMax + 1] = "/home/disk0/data/";
}

// The empty test comes first, so root[len - 1] is not read before the start. "/data" and "/data/"
// both give 6.
size_t DataRootLength(const char* root) {
  size_t len = strlen(root);
  return len + (len == 0 || root[len - 1] != '/');
}

bool DataRootSet(const char* root) {
  if (root == nullptr || root[0] == '\0') return false;
  // Both tests come before the write, so a refused root leaves the old one whole.
  if (DataRootLength(root) > kDataRootMax) return false;
  snprintf(g_root, sizeof g_root, "%s%s", root, root[strlen(root) - 1] == '/' ? "" : "/");
  return true;
}

const char* DataRoot() { return g_root; }

bool DataPath(char* out, size_t size, const char* relative) {
  if (size == 0) return false;
  int n = snprintf(out, size, "%s%s", g_root, relative ? relative : "");
  // snprintf returns the length it wanted; n equal to size already means the last character was
  // cut.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool DataRootCheck() {
  // The root without its final '/': with it, a plain file fails as a folder
  // that is not there.
  char bare[sizeof g_root];
  snprintf(bare, sizeof bare, "%s", g_root);
  size_t len = strlen(bare);
  while (len > 1 && bare[len - 1] == '/') bare[--len] = '\0';
  struct stat st;
  const char* reason = nullptr;
  // stat follows links, so a link to a folder passes.
  if (stat(bare, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) reason = "does not exist";
    else if (errno == ELOOP) reason = "is a symlink loop";
    else reason = "cannot be reached";
  } else if (S_ISREG(st.st_mode)) {
    reason = "is a plain file, not a folder";
  } else if (!S_ISDIR(st.st_mode)) {
    reason = "is not a folder";
  } else if (access(bare, R_OK | X_OK) != 0) {
    reason = "cannot be read";
  }
  if (reason != nullptr) printf("DataRootCheck: data root %s %s; no data file can load\n", bare, reason);
  return reason == nullptr;
}

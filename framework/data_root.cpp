#include "framework/data_root.h"

#include <cstdio>
#include <cstring>

const char kDefaultDataRoot[] = "/home/disk0/data/";

namespace {
char g_root[256] = "/home/disk0/data/";
}

bool DataRootSet(const char* root) {
  if (root == nullptr || root[0] == '\0') return false;
  size_t len = strlen(root);
  bool slash = root[len - 1] == '/';
  char buf[sizeof g_root];
  int n = snprintf(buf, sizeof buf, "%s%s", root, slash ? "" : "/");
  if (n < 0 || static_cast<size_t>(n) >= sizeof buf) return false;
  memcpy(g_root, buf, static_cast<size_t>(n) + 1);
  return true;
}

const char* DataRoot() { return g_root; }

bool DataPath(char* out, size_t size, const char* relative) {
  if (size == 0) return false;
  int n = snprintf(out, size, "%s%s", g_root, relative ? relative : "");
  if (n < 0 || static_cast<size_t>(n) >= size) {
    out[0] = '\0';
    return false;
  }
  return true;
}

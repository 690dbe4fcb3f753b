// Writes the result screens' atlases and their texture lists.
#include <cstdio>

#include "tools/lib/result_art.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_result_art <data root>\n");
    return 2;
  }
  std::string root = argv[1];
  if (!root.empty() && root.back() != '/') root += '/';
  if (!WriteResultArt(root)) {
    fprintf(stderr, "gen_result_art: writing under %s failed\n", root.c_str());
    return 1;
  }
  return 0;
}

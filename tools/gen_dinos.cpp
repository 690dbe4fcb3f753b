// Writes the dinosaurs' models and motions into the demo data root given as
// argv[1] and lists them in every scene.
#include <cstdio>
#include <string>

#include "tools/lib/dino_models.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_dinos DATA_ROOT\n");
    return 2;
  }
  std::string root = argv[1];
  if (!root.empty() && root.back() != '/') root += '/';
  if (!WriteDinoData(root)) {
    fprintf(stderr, "gen_dinos: cannot write the dinosaurs below %s\n", root.c_str());
    return 1;
  }
  return 0;
}

// Writes the demo stages' collision objects and their scenes' collision
// lists into the demo data root given as argv[1]; runs after the scene
// files are written, whose collision lists it replaces.
#include <cstdio>

#include "tools/lib/stage_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_stages DATA_ROOT\n");
    return 2;
  }
  if (!WriteDemoStages(argv[1])) {
    fprintf(stderr, "gen_stages: cannot write the demo stages below %s\n", argv[1]);
    return 1;
  }
  return 0;
}

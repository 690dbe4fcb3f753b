// Writes the demo models, motions and material motions into the demo data
// root given as argv[1].
#include <cstdio>

#include "tools/lib/demo_models.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_models DATA_ROOT\n");
    return 2;
  }
  if (!WriteDemoModels(argv[1])) {
    fprintf(stderr, "gen_models: cannot write the demo models below %s\n", argv[1]);
    return 1;
  }
  if (!WriteDemoMotions(argv[1])) {
    fprintf(stderr, "gen_models: cannot write the demo motions below %s\n", argv[1]);
    return 1;
  }
  return 0;
}

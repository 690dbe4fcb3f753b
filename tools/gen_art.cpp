// Writes the demo art (fonts, credit sheet, list textures) and the scene,
// lighting, fog and texture list files into the demo data root (argv[1]).
#include <cstdio>

#include "tools/lib/demo_art.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_art DATA_ROOT\n");
    return 2;
  }
  if (!WriteDemoArt(argv[1])) {
    fprintf(stderr, "gen_art: cannot write the demo art below %s\n", argv[1]);
    return 1;
  }
  return 0;
}

// Writes the effect sprites into the demo data root (argv[1]); the game's
// common texture list names them.
#include <cstdio>

#include "tools/lib/effect_art.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_effect_art DATA_ROOT\n");
    return 2;
  }
  if (!WriteEffectArt(argv[1])) {
    fprintf(stderr, "gen_effect_art: cannot write the effect sprites below %s\n", argv[1]);
    return 1;
  }
  return 0;
}

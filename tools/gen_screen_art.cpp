// Writes the front-end screens' art, texture lists and scene sets into the
// demo data root given as argv[1] (tools/lib/screen_art). Runs after
// gen_art, which writes the lists it replaces or adds to.
#include <cstdio>

#include "tools/lib/screen_art.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_screen_art DATA_ROOT\n");
    return 2;
  }
  if (!WriteScreenArt(argv[1])) {
    fprintf(stderr, "gen_screen_art: cannot write the screen art below %s\n", argv[1]);
    return 1;
  }
  return 0;
}

// Writes the weapon, arm and rocket models and their motions into the demo
// data root given as argv[1], and lists them as static models and motions.
// Runs after gen_art, which writes the static lists.
#include <cstdio>

#include "tools/lib/weapon_models.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_weapons DATA_ROOT\n");
    return 2;
  }
  if (!WriteWeaponModels(argv[1])) {
    fprintf(stderr, "gen_weapons: cannot write the weapon models below %s\n", argv[1]);
    return 1;
  }
  return 0;
}

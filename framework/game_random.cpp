/*
 * Seeding and draws share the C library's one generator state.
 */
#include "framework/game_random.h"

#include <cstdlib>

void GameRandomSeed(uint32_t seed) { srand(seed); }

int GameRandom() { return rand(); }

int GameRandomBelow(int n) { return n > 0 ? rand() % n : 0; }

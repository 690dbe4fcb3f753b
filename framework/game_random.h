// The game's one random generator. Every draw of the game (the C code's
// rand() calls and the scripts' get_rand_num) takes the next value of the C
// library's generator, and only this seam seeds it: with --seed every run of
// the same input script draws the same values in the same order.
#pragma once
#include <cstdint>

// Seeds the generator; the draws after it depend on nothing else.
void GameRandomSeed(uint32_t seed);
// The next value, 0 to RAND_MAX.
int GameRandom();
// The next value below n; 0 when n is below 1 (no division by zero).
int GameRandomBelow(int n);

/*
 * Hands out one static walker record and points the game's walker at it on every call, so the
 * clear and the setters install it too.
 */
#include "tests/test_walker.h"

#include <cstring>

#include "framework/game_work.h"
#include "framework/player_walker.h"

PlayerWalker* TestWalker() {
  static PlayerWalker walker;
  gGameWork.play.objects.walker = &walker;
  return &walker;
}

void ClearTestWalker() { memset(TestWalker(), 0, sizeof(PlayerWalker)); }
void SetTestWalkerPosition(const zvVec& position) { TestWalker()->task.position = position; }
void SetTestWalkerTarget(int32_t target_number) { TestWalker()->target_number = target_number; }

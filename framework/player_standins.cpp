// Stand-ins until the player walker, the collision-part
// lookup of model instances, the HUD, player entry and the announcer land.
#include "framework/player_standins.h"

#include <cstring>

#include "framework/game_work.h"
#include "framework/player_record.h"
#include "sound/sound_manager.h"

namespace {
WalkerStandin g_walker;
int32_t g_part = -1;
zvMatrix g_part_matrix;
}  // namespace

WalkerStandin* GetWalkerStandin() { return &g_walker; }
int32_t WalkerTargetNumber() { return g_walker.target_number; }

const zvMatrix* InstancePartMatrix(const ModelInstance*, int32_t part) {
  return part >= 0 && part == g_part ? &g_part_matrix : nullptr;
}

void StandinSetPartMatrix(int32_t part, const zvMatrix* matrix) {
  g_part = matrix != nullptr ? part : -1;
  if (matrix != nullptr) g_part_matrix = *matrix;
}

void ResetKillMarkerSlots(int) {}
void HudResetKillCounter(int) {}
void NavigatorHitVoice(int, EnemyWork*) {}

void PlayVoice(int32_t cue) { SoundPlay(cue, 1.0f); }

void ResetPlayerEntry(int player) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r == nullptr || r->entry_state == 0) return;
  r->flags &= static_cast<uint8_t>(~kPlayerPlaying);
  r->entry_state = 0;
  r->chances = 0;
  r->start_lives = 0;
  ClearPlayerStatus(player);
}

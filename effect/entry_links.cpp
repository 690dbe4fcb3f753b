// The overlays' side of the player entry and the game play.
#include "effect/entry_links.h"

#include <cstdio>
#include <cstring>

#include "cabinet/credit.h"
#include "cabinet/gun_input.h"
#include "cabinet/ranking.h"
#include "cabinet/settings.h"
#include "effect/continue_overlay.h"
#include "effect/name_entry_overlay.h"
#include "effect/overlay_links.h"
#include "framework/game_work.h"
#include "framework/player_standins.h"
#include "framework/task.h"

void SetPlayerEntryState(int player, uint32_t state) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r) r->entry_state = state;
}

int PlayersInGame() {
  int n = 0;
  for (const PlayerRecord& r : gGameWork.player) n += r.entry_state == kEntryPlaying || r.entry_state == kEntryCountdown;
  return n;
}

int TryCreditStart(PlayerRecord* record) {
  const int p = record->player_number ? 1 : 0;
  BlinkStartLamp(kCreditContinue, p);
  return (GetGunInput(p)->pressed & kGunStart) && UseCreditContinue();
}

void StartPlayer(int player) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r == nullptr) return;
  r->entry_state = kEntryPlaying;
  r->flags |= kPlayerPlaying;
  r->game_over = 0;
}

void PlayerGameOverStart(PlayerRecord* record) {
  const int p = record->player_number ? 1 : 0;
  record->entry_state = kEntryGameOver;
  record->flags &= static_cast<uint8_t>(~kPlayerPlaying);
  StartGameOverTimer(p);
}

int SubmitPlayerRanking(int player) {
  const PlayerStageStats* s = GetPlayerStageStats(player);
  if (s == nullptr) return 0;
  const int took = RankingSubmitResult(player, s->stage_score + s->total_score);
  if (took) gGameWork.play.head.name_entry_candidate[player ? 1 : 0] = 1;
  return took;
}

bool OverlayMoveRequest(const GunInput* gun) {
  if (GetGameSettings()[kSettingReloadType] == 1) return gun->pressed & kGunPump;
  return ((gun->pressed & kGunTrigger) && (gun->held & kGunOffScreen)) || (gun->pressed & kGunPump);
}

void EntryNameEntryStep(int) {}

void EntryGameOverStep(int player) {
  if (GameOverTimerExpired(player) == 1) ResetPlayerEntry(player);
}

void EntryFinishedStep(int) {}

TaskObject* CreateOverlayTask(int32_t kind, uint32_t work_bytes, const char* creator) {
  TaskObject* o = CreateTask(kGroupOverlays, kind);
  if (o == nullptr) printf("%s: overlay group full\n", creator);
  else memset(reinterpret_cast<SceneTaskObject*>(o)->work, 0, work_bytes);
  return o;
}

TaskObject* LiveOverlay(TaskObject* task, uint32_t kind) {
  return task && task->active && task->group == kGroupOverlays && task->kind == kind ? task : nullptr;
}

void EntryOverlaysStart() {
  // Stand-in: the player entry numbers its two records.
  for (uint32_t p = 0; p < 2; ++p) gGameWork.player[p].player_number = p;
  if (GetContinueWork() == nullptr) CreateContinueTask();
  if (GetJoinInWork() == nullptr) CreateJoinInTask();
  if (GetNameEntryWork() == nullptr) CreateNameEntryTask();
  if (GetGameOverWork() == nullptr) CreateGameOverTimerTask();
}

void EntryOverlaysFrame() {
  UpdateTaskGroup(kGroupOverlays);
  CheckPlayerGameEnds();
  for (int p = 0; p < 2; ++p) {
    switch (gGameWork.player[p].entry_state) {
      case kEntryNameEntry: EntryNameEntryStep(p); break;
      case kEntryGameOver: EntryGameOverStep(p); break;
      case kEntryFinished: EntryFinishedStep(p); break;
      default: break;
    }
  }
}

#include "framework/play_frame_standin.h"

#include "framework/game_work.h"
#include "framework/player_services.h"
#include "framework/player_walker.h"
#include "framework/rocket.h"
#include "framework/shot.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "render/scene_render.h"

void PlayersStageStart() {
  // The stage set-up has emptied the groups: the walker, its weapons and
  // the empty weapon-model table.
  CreatePlayerWalker();
}

void PlayersFrameUpdate() {
  if (GetPlayerWalker() == nullptr) return;
  gGameWork.play.head.players_active = 1;
  PlayerShotProcess(0);
  PlayerShotProcess(1);
  PropHitReactions();
  RocketHitsUpdate();
  EnemyHitReactions();
  WeaponsFrameUpdate();
  UpdateTaskGroup(kGroupPlayer);
  UpdateTaskGroup(kGroupProjectiles);
  UpdateTaskGroup(kGroupEnemies);
  UpdateTaskGroup(kGroupProps);
  SetCamera(GameCameraRecord());
}

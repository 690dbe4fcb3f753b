#include "framework/play_frame_standin.h"

#include "framework/game_work.h"
#include "framework/player_services.h"
#include "framework/player_walker.h"
#include "framework/rocket.h"
#include "framework/shot.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "framework/stage_table.h"
#include "render/scene_list.h"
#include "render/scene_render.h"

void PlayersStageStart() {
  // The game set-up's background and scene, so that what the players see
  // in front of the camera is lit.
  SetScreenBgColor(0xccccccffu, 0);
  if (const StageParams* p = CurrentStageParams()) LoadScene(p->stage_scene);
  ClearTaskGroup(kGroupPlayer);
  ClearTaskGroup(kGroupProjectiles);
  ClearTaskGroup(kGroupProps);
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

/*
 * Builds a stage, then holds the sequence for a short wait before the stage-start phase. GameStart
 * clears the play block and runs GameSetup, which empties the task groups, loads the scene and
 * scripts, creates the objects and leaves pointers to the main ones in gGameWork.play.objects. The
 * order matters: groups are emptied before anything is created, and the walker is made before the
 * HUD and touch map that link to it. A missing stage entry or a full group is logged and set-up
 * carries on.
 */
#include "framework/game_start.h"

#include <cstdio>
#include <cstring>

#include "cabinet/io_thread.h"
#include "effect/damage_overlay.h"
#include "effect/effect_group.h"
#include "effect/script_sprite.h"
#include "effect/target_marker.h"
#include "enemy/egg.h"
#include "enemy/enemy_spawn.h"
#include "framework/boot.h"
#include "framework/enemy_param.h"
#include "framework/fade.h"
#include "framework/game_play.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/sequence.h"
#include "framework/stage_end.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/texture_list.h"
#include "screen/phases.h"
#include "sound/game_sound.h"
#include "sound/sound_area.h"

namespace {
enum { kStartWaitFrames = 10, kStartFadeFrames = 30 };
enum SceneTaskKind : int32_t { kSceneHud = 4, kSceneTouchMap = 5, kSceneCutIn = 15 };

// The groups that Create fills are all listed here, so a repeated set-up does not stack a second
// set of objects on the first.
const uint32_t kClearOrder[] = {kGroupCameras, kGroupStageParts, kGroupPlayer, kGroupProjectiles,
                                kGroupEnemies, kGroupProps,      kGroupEffects, kGroupSceneTasks};
const int32_t kStagePartKinds[] = {1, 2, 3, 4, 5};
const int32_t kEffectKinds[] = {kEffectDust, kEffectRocketParticles, kEffectSurfaceImpact, kEffectSparks,
                                kEffectKillMarker};
// EnemySpawnGroups gets no count, so the closing -1 has to stay last.
const int32_t kFixedSpawnTypes[] = {0, 5, 6, 7, 8, 4, -1};

struct StartWait {
  uint32_t frames;
};
// The wait counter lives in the slot's own work, so it lasts from one update to the next. It must
// not share that space with other data while the gate runs.
StartWait* Wait(SequenceSlot* slot) { return reinterpret_cast<StartWait*>(slot->work); }

// Returns null when the group is full, so a caller must test the result before linking through it.
TaskObject* Create(uint32_t group, int32_t kind) {
  TaskObject* o = CreateTask(group, kind);
  if (o == nullptr) printf("GameSetup: group %u full, kind %d left out\n", group, kind);
  return o;
}
}  // namespace

void GameStart(SequenceSlot* slot) {
  GamePlayNewGame();
  SeedRandomNow();
  // GameSetup resets only some fields of this block, so the rest, such as the script blackboard,
  // start at zero because of this line. It has to come before GameSetup, which stores its object
  // pointers in the same block.
  memset(&gGameWork.play, 0, sizeof gGameWork.play);
  GameSetup();
  Wait(slot)->frames = 0;
  SetSequenceStep(ScriptErrorGate);
}

void GameSetup() {
  // 1. The stage and the counters.
  GamePlayStateHead& h = gGameWork.play.head;
  const StageParams* params = CurrentStageParams();
  if (params == nullptr)
    printf("GameSetup: stage %d is not in the stage list\n", gGameWork.stage_progress.current_stage);
  h.start_frame = static_cast<uint32_t>(gGameWork.FrameCounter);
  // A stage missing from the list gets 0 targets; the later uses of params are guarded in the same
  // way.
  h.main_targets_left = params != nullptr ? params->stage_clear_main_target_kill_num : 0;
  GetStageTotals()->first_word = 0;
  h.frames = h.play_start_frame = h.end_wait = 0;
  h.banner_done = h.game_finished = 0;
  GamePlayStageReset();
  StageEndReset();
  ClearBothPlayLogs();
  // 2. Backgrounds and markers.
  SetScreenBgColor(0xccccccffu, 0);
  SetScreenBgColor(0x808080ffu, 1);
  ClearTargetMarkers();
  // 3. Every group of play starts empty.
  for (uint32_t group : kClearOrder) ClearTaskGroup(group);
  // 4. Sound, scene and enemy scripts.
  SoundAreaRelease();
  SoundAreaLoad();
  PlayStageAmbience();
  const StageRecord* record = CurrentStageRecord();
  if (params != nullptr) LoadScene(params->stage_scene);
  // Parameters and record come from separate lookups, so each is tested on its own.
  if (record != nullptr) EnemyScriptLoad(record->name);
  // 5. The walker and the game camera riding on it.
  PlayerWalker* walker = CreatePlayerWalker();
  if (walker == nullptr) printf("GameSetup: no player walker\n");
  CameraObject* camera = CreateGameCamera();
  // The link runs both ways, so it is made only when both objects exist.
  if (walker != nullptr && camera != nullptr) {
    walker->task.link = &camera->task;
    camera->task.link = &walker->task;
  }
  // 6. Markers, HUD, touch-panel map and cut-in player.
  if (CreateMarkerTask() == nullptr) printf("GameSetup: no marker task\n");
  TaskObject* hud = Create(kGroupSceneTasks, kSceneHud);
  TaskObject* map = Create(kGroupSceneTasks, kSceneTouchMap);
  TaskObject* cut_in = Create(kGroupSceneTasks, kSceneCutIn);
  TaskObject* walker_task = walker != nullptr ? &walker->task : nullptr;
  if (hud != nullptr) hud->link = walker_task;
  if (map != nullptr) map->link = walker_task;
  // Null results are stored too, so readers of these pointers must test them. shot_impact follows
  // in part 8, once the effects group is being filled.
  GamePlayObjects& objects = gGameWork.play.objects;
  objects.walker = walker;
  objects.game_camera = camera != nullptr ? &camera->task : nullptr;
  objects.hud = hud;
  objects.cut_in = cut_in;
  // 7. Stage model parts.
  for (int32_t kind : kStagePartKinds) Create(kGroupStageParts, kind);
  // 8. Effect classes.
  for (int32_t kind : kEffectKinds) Create(kGroupEffects, kind);
  objects.shot_impact = Create(kGroupEffects, kEffectShotImpact);
  CreateDamageOverlayTask();
  // 9. Textures.
  TextureListLoad(kTextureListScene, "lua/texture/texture_list_game_common.lua");
  if (params != nullptr) {
    char path[256];
    // snprintf returns the length it wanted, so 256 or more means the path was cut. The fixed text
    // takes 35 characters: a name of 220 gives 255 and fits, one of 221 gives 256 and is left out.
    if (snprintf(path, sizeof path, "lua/texture/stage/texture_list_%s.lua", params->stage_texture) <
        static_cast<int>(sizeof path))
      TextureListLoad(kTextureListScene, path);
    else
      printf("GameSetup: stage texture name %.32s... does not fit\n", params->stage_texture);
  }
  // 10. Eggs, time limit, warnings, fade colour and the view.
  EggSpawnAll();
  StartTimeLimit();
  ResetWarningBlink();
  FadeSetColor(0x000000ffu, 0);
  FadeSetColor(0x000000ffu, 1);
  SetCamera(camera != nullptr ? &camera->record : nullptr);
}

void SpawnFixedStageGroups() {
  EnemySpawnGroups(kFixedSpawnTypes);
  WalkerSetTargetNumber();
  ResetStageLogs();
}

// The spawn comes second because GameSetup empties the enemy group and loads the stage's scripts.
void GameSetupFixedSpawn() {
  GameSetup();
  SpawnFixedStageGroups();
}

void ScriptErrorGate(SequenceSlot* slot) {
  // Tested at every update of the wait, so an error recorded after set-up still diverts the step.
  if (ScriptErrorText() != nullptr) {
    SetSequenceStep(ScriptErrorStep);
    return;
  }
  StartWait* wait = Wait(slot);
  wait->frames += 1;
  // GameStart set the count to 0, so updates 1 to 9 only count and the tenth changes phase. The
  // equality makes this fire once, even if the step were to run again.
  if (wait->frames == kStartWaitFrames) {
    PhaseChange(StageStartPhase, kPhaseStageStart);
    FadeIn(kStartFadeFrames, 0);
    FadeIn(kStartFadeFrames, 1);
  }
}

// Sets no further step, so the slot stays here and writes the code again at each update.
void ScriptErrorStep(SequenceSlot*) { IoErrorCode = 10; }

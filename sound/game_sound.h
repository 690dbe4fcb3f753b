// The sound of a stage: calm and tension music by the dinosaurs' caution,
// the stage-end jingle, the ambience and the stage-start jingle, and
// GameSoundUpdate, which also decides when each player's gun speaker says
// its lines (time, ammunition, approaching and visible dinosaurs, warning
// areas).
#pragma once
#include <cstdint>

struct EnemyWork;

enum { kNavigatorQueue = 8, kNavigatorCues = 120, kSpeciesCount = 11, kEnemySlots = 128 };

// One player's gun-speaker voice.
struct NavigatorRecord {
  uint8_t active;  // in play and eligible
  int32_t queue[kNavigatorQueue];  // by descending class, equal in arrival order
  int32_t queue_count;
  uint8_t used[kNavigatorCues];  // by sheet 3 cue byte
  int32_t counter;
  int32_t ammo_stamp;
  int32_t guard;  // frames until the next line may start
};

enum NavigatorStateId : int32_t { kNavigatorGreeting = 0, kNavigatorRunning = 1, kNavigatorSilenced = 2 };
enum MusicStateId : int32_t { kMusicNone = 0, kMusicCalm = 1, kMusicTension = 2, kMusicFadingOut = 3 };
enum JingleStateId : int32_t {
  kJingleIdle = 0,
  kJingleRequested = 1,
  kJingleWaiting = 2,
  kJinglePlaying = 3,
  kJingleDone = 4,
};

struct GameSoundWork {
  int32_t navigator_state;
  uint8_t walker_stopped;
  int32_t walker_state;
  int32_t walker_stop_stamp;
  int32_t countdown_stage;
  int32_t elapsed_stage;
  int32_t crowd;
  int32_t proximity;
  uint8_t direction_said[kEnemySlots];
  NavigatorRecord records[2];
  int32_t pending_cue;  // -1 none
  int32_t music_state;
  int32_t jingle_timer;
  int32_t jingle_state;
  int32_t sighted[kSpeciesCount];
};

GameSoundWork* GetGameSoundWork();
// The stage's start: records, flags and states cleared (sightings only on
// the first stage of a game).
void GameSoundReset();

void GameSoundUpdate();
void BgmByGameState(const EnemyWork* enemy, int32_t level);
// The same with the holder's kind (0 Tyrannosaurus), for the update.
void BgmByLevel(int32_t kind, int32_t level);
void JingleRequest();
bool JingleIsIdle();
void PlayStageAmbience();
void PlayStageStartJingle();
void EndStageStartJingle();

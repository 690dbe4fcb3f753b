// The sound manager on the demo banks, without threads or output: the test
// ticks the sound thread and mixes by hand, hears from a listener of its
// own and reads the game through a fake source.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cabinet/settings.h"
#include "framework/data_root.h"
#include "framework/game_work.h"
#include "platform/sound_kit.h"
#include "sound/game_sound.h"
#include "sound/game_sound_view.h"
#include "sound/sound_log.h"
#include "sound/sound_manager.h"

// The game as the sound sees it.
struct FakeGame {
  std::vector<GameSoundEnemy> enemies;
  // How deep in the camera's view each enemy shows (below 0 or past the
  // list: not in view); a seen enemy lowers the look's limit to its depth.
  std::vector<float> depth;
  GameSoundFlow flow{};
  GameSoundPlayer players[2]{};
  bool camera = true;
  SoundListener ear{{0, 0, 0}, {0, 0, -1}, 10923, 1.0f};  // 60 degrees, square
};

inline FakeGame& Fake() {
  static FakeGame g;
  return g;
}

inline const GameSoundSource* FakeSource() {
  static const GameSoundSource s = {
      [] { return int32_t(Fake().enemies.size()); },
      [](int32_t i, GameSoundEnemy* out) {
        if (i < 0 || size_t(i) >= Fake().enemies.size() || !Fake().enemies[size_t(i)].active) return false;
        *out = Fake().enemies[size_t(i)];
        return true;
      },
      [](const EnemyWork* e) {
        // Fake enemies are named by their index, as a pointer.
        intptr_t i = reinterpret_cast<intptr_t>(e) - 1;
        return i >= 0 && size_t(i) < Fake().enemies.size() ? int32_t(i) : -1;
      },
      [](const EnemyWork*, float*) { return false; },
      [](int32_t i, float* limit) {
        const std::vector<float>& depth = Fake().depth;
        if (i < 0 || size_t(i) >= depth.size() || depth[size_t(i)] < 0 || !(depth[size_t(i)] < *limit)) return false;
        *limit = depth[size_t(i)];
        return true;
      },
      [](GameSoundFlow* out) { *out = Fake().flow; },
      [](int32_t p, GameSoundPlayer* out) { *out = Fake().players[p & 1]; },
      [](SoundListener* out) {
        if (!Fake().camera) return false;
        *out = Fake().ear;
        return true;
      },
  };
  return &s;
}

inline EnemyWork* FakeEnemy(int i) { return reinterpret_cast<EnemyWork*>(intptr_t(i) + 1); }

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
    Fake() = FakeGame();
    GameSoundSetSource(FakeSource());
    memcpy(GetGameSettings(), kFactoryGameSettings, kGameSettingsSize);
    gGameWork.current_phase = kPhaseGamePlay;
    SoundOutputConfig manual{};
    manual.clock = kSoundClockManual;
    SoundConfigure(&manual);
    KitReset();
    SoundInit();
    GameSoundReset();
  }
  void TearDown() override {
    SoundShutdown();
    GameSoundSetSource(nullptr);
    DataRootSet(kDefaultDataRoot);
  }
  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) SoundThreadTick();
  }
  static void Mix(uint32_t frames) {
    std::vector<int16_t> out(2 * frames);
    KitMix(out.data(), frames);
  }
  static SoundVoiceView Voice(int v) {
    SoundVoiceView view{};
    view.cue = -2;
    SoundVoiceInfo(uint32_t(v), &view);
    return view;
  }
};

// The operator's game assignments (16 bytes of the settings image).
#pragma once
#include <cstdint>

enum GameSettingByte {
  kSettingDifficulty = 0,
  kSettingViolence = 1,
  kSettingReloadType = 2,
  kSettingLives = 3,
  kSettingContinue = 4,
  kSettingAdvertiseSound = 5,
  kSettingTouchPanel = 6,
  kSettingMainVolume = 7,
  kSettingGunVolume = 8,
  kGameSettingsSize = 16,
};

// The 16 settings bytes of the image; read each as an unsigned byte.
uint8_t* GetGameSettings();

// Stand-in until the settings record is read from backup storage: the
// factory values.
#include "cabinet/settings.h"

namespace {
uint8_t g_settings[kGameSettingsSize] = {1, 1, 1, 3, 1, 1, 1, 12, 12, 0, 0, 0, 0, 0, 0, 0};
}

uint8_t* GetGameSettings() { return g_settings; }

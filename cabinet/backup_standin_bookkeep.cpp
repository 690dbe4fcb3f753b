// Stand-ins until the arcade start-up keeps its state and the player records
// get their fields. The start-up stand-in starts the library core, the
// EEPROM and the backup library on first use and reads the STATIC record,
// so that the settings and bookkeeping records reach the simulated board.
#include "cabinet/backup_standin_bookkeep.h"

#include <cstring>

#include "cabinet/ranking.h"
#include "cabinet/servicelib/tq_backup.h"
#include "cabinet/servicelib/tq_eeprom.h"
#include "cabinet/servicelib/tq_lib.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "framework/game_work.h"

namespace {
bool g_started;
int g_backup_result = -1;
int g_eeprom_result = -1;
uint8_t g_static[TQ_SYSDATA_STATIC_SIZE];

void Start() {
  if (g_started) return;
  g_started = true;
  tqSysDataDefaultStatic(g_static);
  if (tqLibInit(nullptr) < 0) return;
  g_eeprom_result = tqEepromInit();
  g_backup_result = tqBackupInit();
  if (g_backup_result < 0 || g_eeprom_result < 0) return;
  if (tqBackupRecordReadDup(TQ_SYSDATA_STATIC, g_static) != 0) tqSysDataDefaultStatic(g_static);
}

int Index(const PlayerRecord* record) { return record == &gGameWork.player[1] ? 1 : 0; }

PlayerRankingEntry g_entry[2];
uint32_t g_play_start[2];
uint32_t g_play_duration[2];
}  // namespace

int ArcadeBackupInitResult() {
  Start();
  return g_backup_result;
}

int ArcadeEepromInitResult() {
  Start();
  return g_eeprom_result;
}

uint8_t* ArcadeSysDataStatic() {
  Start();
  return g_static;
}

PlayerRankingEntry* PlayerRecordRanking(PlayerRecord* record) { return &g_entry[Index(record)]; }
uint32_t* PlayerRecordPlayStart(PlayerRecord* record) { return &g_play_start[Index(record)]; }
uint32_t* PlayerRecordPlayDuration(PlayerRecord* record) { return &g_play_duration[Index(record)]; }

// The stage statistics have no fields yet: a player with nothing counted.
void PlayerRankingStats(int, RankingStats* out) { memset(out, 0, sizeof *out); }

uint8_t CourseFinishedByte() { return gGameWork.game_complete; }

// Stand-in until player entry lands.
#include "framework/player_standins.h"

#include "framework/player_record.h"

// Returns early once entry_state is 0, so a repeated call changes nothing; the playing bit is
// cleared before ClearPlayerStatus runs.
void ResetPlayerEntry(int player) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r == nullptr || r->entry_state == 0) return;
  r->flags &= static_cast<uint8_t>(~kPlayerPlaying);
  r->entry_state = 0;
  r->chances = 0;
  r->start_lives = 0;
  ClearPlayerStatus(player);
}

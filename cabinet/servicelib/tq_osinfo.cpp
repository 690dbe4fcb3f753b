/*
 * Copies the base-board id out of the link's information block and terminates it; out stays
 * untouched on failure.
 */
#include "cabinet/servicelib/tq_osinfo.h"

#include <cstdint>
#include <cstring>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/tq_lib.h"

int tqOsinfoGetBaseBoardId(char* out) {
  if (!out) return -2;
  if (!tqLibLinkReady()) return -1;
  uint8_t info[BC_BOARD_INFO_SIZE];
  if (!bcGetBoardInfo(info)) return -1;
  memcpy(out, info + BC_BOARD_ID_OFFSET, BC_BOARD_ID_LENGTH);
  out[BC_BOARD_ID_LENGTH] = '\0';
  return 0;
}

// Base-board link: the only way to the base board behind "/dev/qbb".
// Commands, acknowledgements, buffer memory, SRAM and board information.
#pragma once
#include <cstdint>

struct BC_COMMAND {
  uint32_t word[8];  // word 0 command code, 1-7 arguments
};
struct BC_ACK {
  uint32_t word[8];  // 0 id / completion bit 31, 1 result, 2-7 reply words
};

enum : uint32_t {
  BC_CMD_GET_BOARD_INFO = 0x120,
  BC_CMD_GET_SENSE = 0x210,
  BC_CMD_JVS_TRANSFER = 0x220,
};
enum : uint32_t {
  BC_WAIT_POLL_ONCE = 0x100,  // bcWaitAck flags bit 8
};
enum { BC_BOARD_INFO_SIZE = 240, BC_BOARD_ID_OFFSET = 96, BC_BOARD_ID_LENGTH = 16 };

// 1 ready, 0 failed.
int bcLibInit();
int bcLibExit();
// Command id (0 or more); -1 not accepted or not sent; -21 older transport busy.
int bcCmdSend(const BC_COMMAND* command);
// >0 completed (result word), 0 pending (single poll), -1 completed with a
// failure, -11 bad id or failed poll, -22 id above 127 (older transport).
int bcWaitAck(int id, uint32_t* reply_words, uint32_t flags);
uint32_t bcBufAlloc(uint32_t size);
int bcBufFree(uint32_t buffer);
int bcBufRead(void* host, uint32_t buffer, uint32_t length);
int bcBufWrite(uint32_t buffer, const void* host, uint32_t length);
// length; -1 misaligned (start, length or host address not a multiple of 4)
// or a failed transfer.
int bcSramRead(void* host, uint32_t sram, uint32_t length);
int bcSramWrite(uint32_t sram, const void* host, uint32_t length);
// 1 when the board answered; out gets 240 bytes, the six header words in
// host order.
int bcGetBoardInfo(uint8_t* out);

// Library state seen by its users and tests.
uint32_t bcGetFirmwareVersion();
bool bcUsesDriverBuffers();
bool bcUsesIoctlTransport();
extern uint32_t bcDebugMask;

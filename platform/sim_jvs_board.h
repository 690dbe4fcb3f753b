// Simulated JVS chain: up to 32 I/O boards on the base board's JVS line,
// speaking the public JVS framing (sync 0xE0, escape 0xD0, checksum,
// broadcast reset and address assignment over the sense line). Board 0 is
// the one nearest the main board; the address assignment hands the first
// address to the board farthest away, so board 0 ends with the highest one.
//
// Each board has two players with 16 switches (two bytes each), two coin
// slots, four 16-bit analog channels (the two guns) and eight general
// outputs. Board 0 takes its inputs from sim_inputs.h; the others stay idle.
// Board 0's switch report shows every press made since the previous report,
// so a tap shorter than the host's polling period is still seen once.
#pragma once
#include <cstddef>
#include <cstdint>

enum { kSimJvsMaxBoards = 32 };

// One board, idle, unaddressed, no faults.
void SimJvsReset();
void SimJvsSetBoardCount(int count);
int SimJvsBoardCount();
// The board's node address (0 while it has none).
int SimJvsBoardAddress(int board);
// Times the chain has seen the reset command.
int SimJvsResetCount();
// The board starts again on its own: its coin counters count from 0 and its
// outputs are off; it keeps its node address (as a board emulator that is
// restarted does) or, power-cycled, waits for a new one. Coins dropped
// before stay with the old counts.
void SimJvsRestartBoard(int board, bool keep_address);

// Faults of one board's replies.
struct SimJvsFault {
  uint32_t delay_us;     // the reply arrives this late
  uint8_t no_reply;      // the board stays silent
  uint8_t bad_checksum;  // the reply's checksum is off by one
  uint8_t bad_status;    // the reply's status byte is 2 (unknown command)
  uint8_t truncate;      // this many bytes are cut off the reply's end
  uint8_t overlong;      // the reply's length byte claims this many more bytes
  uint8_t to_node;       // the reply is addressed to this node (0: the host)
  uint8_t replay;        // the board sends its reply of two packets before
};
void SimJvsSetFault(int board, const SimJvsFault& fault);
// A fault of the replies to one command only (a packet's first command):
// the next `times` of them, 0 every one; it takes the place of the standing
// fault for those replies. A board with such a fault for the reset (0xF0) is
// too busy to take the resets it covers: it keeps its address.
void SimJvsSetCommandFault(int board, uint8_t command, int times, const SimJvsFault& fault);
// Replaces the board's feature list (bytes after the report byte, the
// closing 0 included); n = 0 restores the standard list.
void SimJvsSetFeatures(int board, const uint8_t* bytes, size_t n);

// Replaces the board's identification text (bounded to 99 characters);
// null restores the standard one.
void SimJvsSetIdText(int board, const char* text);

// The board's coin report carries only the low byte of each counter, as a
// board that counts coins in 8 bits: 255 goes on to 0.
void SimJvsSetEightBitCoins(int board, bool on);

// Outputs of a board: general output byte 0 is the lamp byte (0x80 player 1
// start, 0x10 player 2 start, 0x20 coin acceptor enable).
uint8_t SimJvsOutputs(int board);
// A board's coin counter (slot 0 or 1), decremented by the host's coin
// decrease command.
uint16_t SimJvsCoinCounter(int board, int slot);
// The escaped bytes of the last packet put on the line.
size_t SimJvsLastPacket(uint8_t* out, size_t size);

// Line operations used by the simulated base board.
// One escaped packet out; the escaped reply into rx. Returns the reply's
// byte count, or -1 when no board answers. delay_us receives how late the
// reply arrives.
int SimJvsTransfer(const uint8_t* tx, size_t n, uint8_t* rx, size_t rx_size, uint32_t* delay_us);
// Sense line seen by the main board: 2 no board, 3 a board without an
// address, 1 every board addressed.
int SimJvsSense();

// Simulated base board behind the link device "/dev/qbb": firmware version,
// both command transports (the ioctl one and the older queued one),
// asynchronous commands with ids, buffer memory of 512 KB with the driver's
// own allocator, the board-information, sense and JVS transfer commands
// (the JVS chain is sim_jvs_board.h), and 2 MB of battery-backed SRAM kept
// in the backing file "sram.bin" (sim_state.h).
//
// Every command completes: a JVS transfer that no board answers completes
// with result -1, at once; a board's reply delay (SimJvsFault) plus the
// board latency below is the longest a command stays pending.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint32_t {
  kSimSramSize = 2 * 1024 * 1024,
  kSimBufferMemory = 0x80000,
  kSimDefaultVersion = 0x00150000,
};

void SimBaseboardReset();
void SimBaseboardReleaseFiles();
// false: the link device does not open.
void SimBaseboardSetPresent(bool present);
// Firmware version (first byte most significant); version_fails makes the
// query fail.
void SimBaseboardSetVersion(uint32_t version);
void SimBaseboardSetVersionFails(bool fails);
// Base-board id text of the board information (up to 16 characters).
void SimBaseboardSetBoardId(const char* text);
// Every command completes this many microseconds after it was sent.
void SimBaseboardSetLatency(uint32_t usec);

// Faults.
// The next count SRAM requests fail (-1: all of them until reset).
void SimBaseboardFailSram(int count);
// After that many more SRAM bytes stored, the process ends with _exit(77)
// in the middle of the request, as a power cut would end it; -1 is off.
void SimBaseboardSetSramCrashAfter(long bytes);
// The sense command answers this value whatever the chain says (0: off).
void SimBaseboardSetSenseStuck(int value);
// Completed commands report a result word of 0.
void SimBaseboardSetZeroResult(bool on);
// Stale acknowledgements queued on the older transport, as a board that
// ran before the program left them.
void SimBaseboardQueueStaleAcks(int count);

struct SimBaseboardStats {
  int setup_requests;      // 0x300
  int selects;             // readiness waits
  int acks_taken;          // 0x201
  int commands;            // commands accepted
  int sram_write_requests;
  int sram_read_requests;
  uint32_t sram_largest_write;
  uint32_t sram_largest_read;
};
SimBaseboardStats SimBaseboardGetStats();
void SimBaseboardClearStats();

// false while the SRAM keeps what is stored for this run only (its file
// could not be mapped, or is held back below).
bool SimSramKept();
// For the rest of the run the SRAM keeps what is stored in memory only; the
// file stays as it is (sim_state.h).
void SimSramKeepInMemory(const char* why);

// Direct SRAM access (tests, tools).
bool SimSramPeek(uint32_t addr, void* out, size_t n);
bool SimSramPoke(uint32_t addr, const void* in, size_t n);

// Entry points of the device seam.
int SimBaseboardOpen();
void SimBaseboardClose();
long SimBaseboardRead(void* buf, size_t n);
long SimBaseboardWrite(const void* buf, size_t n);
int SimBaseboardIoctl(unsigned long request, uintptr_t arg);
int SimBaseboardReadable(long timeout_us);

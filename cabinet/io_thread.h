// The I/O thread and the frame's locked accessors: the input snapshot and
// its edges, board health, lamps, start latches and coin events.
#pragma once
#include <cstdint>

#include "cabinet/arcade_init.h"

struct InputNode {
  SwitchState system;        // bit 7 TEST
  SwitchState player[2][2];  // [player][switch byte]
  AnalogState analog[kJvsAnalogChannels];
};

// Switch bits the I/O thread and the frame act on.
enum : uint8_t {
  kCabinetTest = 0x01,       // CabinetSwitches
  kCabinetService = 0x02,
  kJvsSystemTest = 0x80,     // a node's system byte
  kJvsSwitchStart = 0x80,    // a player's switch byte 0
  kJvsSwitchService = 0x40,
};

// The frame's copy of the JVS inputs: one entry per node record.
struct InputSnapshot {
  InputNode node[kJvsNodeRecords];
  SwitchState cabinet;  // bit 0 TEST, bit 1 SERVICE
};

// The arcade start-up, then the game's records (BackupSetup), then the
// thread: nothing books into the SRAM before the records have decided
// whether it keeps this run. Result of ArcadeInit: 0 ok, -1 failed (then
// no thread is started and the records are not read).
int IoThreadStart();
// Joins the thread, sends the last lamp state and shuts the libraries down;
// a second call does nothing.
void IoThreadStop();
// Its first half, for an end from outside the game thread: joins the thread
// (once the quit is requested) and sends the last lamp state, leaving the
// libraries up.
void IoThreadJoinAndFlush();
void IoSnapshotInputs();
// The snapshot's edges; also takes the start, TEST and SERVICE latches into
// their frame copies (IoTakeButtonLatches).
void IoUpdateInputEdges();
uint8_t StartButtonLatched(int player);
// The I/O thread latches every TEST and SERVICE press it sees, from the
// cabinet buttons and from the JVS TEST and player 1 SERVICE bits of nodes
// 0 and 1, however short the press and however slow the frame. This moves
// the latches into the frame's copies and clears them, so each press is
// taken by exactly one frame; frames that update no input edges (the error
// screen) call it themselves. IoSnapshotInputs starts a frame's copies empty.
void IoTakeButtonLatches();
// The frame copies: 1 when this frame took a press of the button.
uint8_t TestButtonLatched();
uint8_t ServiceButtonLatched();
// 0 healthy, 11 no JVS link or node, 12 a node falls short of the game spec.
int GetBoardHealth();
int32_t GetJvsNodeCount();
void SetIoTestMode(uint32_t flag);
void IoLock();
void IoUnlock();

const InputSnapshot* GetInputSnapshot();

// One tick of the I/O thread (the lock taken inside), without the sleep.
void IoThreadTick();
// Waits until input changes made before the call (an input script's presses
// and coins) have passed through the thread's poll into what the next
// snapshot reads, so a scripted input reaches the game on a fixed frame
// whatever the two threads' timing. Returns at once with no thread running.
void IoThreadSettle();
// Microseconds to sleep after a tick that took elapsed: none after an overrun.
uint32_t IoTickSleep(uint32_t elapsed);
// A value GetBoardHealth reports in place of its own (-1: none).
void IoForceBoardHealth(int value);

// The frame's board state; written by the main thread only.
extern uint8_t IoErrorCode;

// Guarded by the I/O lock.
// Output bits the frame requests (0x80 start lamp 1, 0x10 start lamp 2).
extern uint8_t LampRequest;
extern uint32_t CoinEventWord;
extern uint32_t CoinLatchScreens;
extern uint32_t CoinLatchHud;
// Sets LampRequest under the lock.
void SetLampRequest(uint8_t value);

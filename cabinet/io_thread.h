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

// The frame's copy of the JVS inputs: one entry per node record.
struct InputSnapshot {
  InputNode node[kJvsNodeRecords];
  SwitchState cabinet;  // bit 0 TEST, bit 1 SERVICE
};

// Result of ArcadeInit: 0 ok, -1 failed (then no thread is started).
int IoThreadStart();
// Joins the thread, sends the last lamp state and shuts the libraries down;
// a second call does nothing.
void IoThreadStop();
void IoSnapshotInputs();
void IoUpdateInputEdges();
uint8_t StartButtonLatched(int player);
// 0 healthy, 11 no JVS link or node, 12 a node falls short of the game spec.
int GetBoardHealth();
int32_t GetJvsNodeCount();
void SetIoTestMode(uint32_t flag);
void IoLock();
void IoUnlock();

const InputSnapshot* GetInputSnapshot();

// One tick of the I/O thread (the lock taken inside), without the sleep.
void IoThreadTick();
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

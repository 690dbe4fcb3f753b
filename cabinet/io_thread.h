// The I/O thread and its locked accessors: JVS inputs, board health, lamps.
#pragma once
#include <cstdint>

struct SwitchState {
  uint8_t current, previous, pressed, released;
};

struct AnalogState {
  uint16_t current, previous, delta;
};

struct InputNode {
  SwitchState system;        // bit 7 TEST
  SwitchState player[2][2];  // [player][switch byte]
  AnalogState analog[8];
};

enum { kSnapshotNodes = 2 };

// The frame's copy of the JVS inputs.
struct InputSnapshot {
  InputNode node[kSnapshotNodes];
  SwitchState cabinet;  // bit 0 TEST, bit 1 SERVICE
};

// Result of ArcadeInit: 0 ok, -1 failed (then no thread is started).
int IoThreadStart();
void IoThreadStop();
int ArcadeInit();
int ArcadeExit();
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

// The frame's board state; written by the main thread only.
extern uint8_t IoErrorCode;
// Output bits the frame requests (0x80 start lamp 1, 0x10 start lamp 2).
void SetLampRequest(uint8_t value);

// The simulated cabinet: one healthy JVS node (two players, two switch bytes
// each, two coin slots, analog channels for two guns) and the cabinet's TEST
// and SERVICE buttons, driven by the keyboard and mouse or the input script.
// Thread-safe: the I/O thread polls it, the main thread feeds it.
#pragma once
#include <cstdint>

enum SimSwitch {
  kSimTest,
  kSimService,
  kSimCoin1,
  kSimCoin2,
  kSimStart1,
  kSimStart2,
  kSimTrigger1,
  kSimTrigger2,
  kSimPump1,
  kSimPump2,
  kSimSwitchCount,
};

struct SimJvsFeatures {
  uint8_t players;
  uint8_t switch_bytes;
  uint8_t coin_slots;
  uint8_t analog_channels;
};

struct SimJvsNode {
  uint8_t system;        // bit 7 TEST
  uint8_t player[2][2];  // [player][switch byte], JVS layout
  uint16_t analog[8];    // 0, 1 gun 1 X, Y; 2, 3 gun 2 X, Y
  uint16_t coin[2];      // coin counters of the two slots
};

// The base-board link: the number of JVS nodes that answer (1), or -1 when
// the link is made to fail.
int SimCabinetNodeCount();
void SimCabinetFailLink(bool fail);
SimJvsFeatures SimCabinetFeatures(int node);
// One I/O tick: the node's inputs and the cabinet switch byte (bit 0 TEST,
// bit 1 SERVICE). A switch pressed since the last poll reads as held once
// even when it was let go again.
void SimCabinetPoll(SimJvsNode* node, uint8_t* cabinet_switches);

void SimCabinetSetSwitch(SimSwitch which, bool down);
// Aims a gun at (x, y) on the game monitor (640 x 480), or off the screen.
void SimCabinetAim(int player, int x, int y, bool on_screen);

// Desktop input: keys 5 and 6 coins, 1 and 2 starts, 9 service, F2 test; the
// mouse on the game monitor aims gun 1 (left button trigger, right pump).
void SimCabinetKeyboard(unsigned char key, bool down);
void SimCabinetSpecial(int key, bool down);
void SimCabinetMouseButton(int button, int state, int x, int y);
void SimCabinetMouseMotion(int x, int y);

// A board-health value GetBoardHealth reports instead of its own (-1: none).
void SimCabinetForceBoardHealth(int value);
int SimCabinetForcedBoardHealth();

// Inputs of the simulated cabinet: the switches, guns and coin chutes wired
// to the JVS I/O board nearest the main board, and the cabinet's TEST and
// SERVICE buttons on the board's GPIO lines. The input script and the
// desktop mouse and keyboard call the setters; the simulated devices read
// the state when the libraries poll them. Every call is thread-safe.
//
// The devices are polled every 16.7 ms while a tap from the script or the
// keyboard may last a few milliseconds, so a button press stays visible to
// a device until one of its reads has returned it: any tap, however short,
// gives its poller exactly one press and one release.
#pragma once
#include <cstdint>

// Per-player switch bits: the high byte is the player's JVS switch byte 0,
// the low byte switch byte 1.
enum SimPlayerSwitch : uint16_t {
  kSimSwStart = 0x8000,
  kSimSwService = 0x4000,
  kSimSwUp = 0x2000,
  kSimSwDown = 0x1000,
  kSimSwLeft = 0x0800,
  kSimSwRight = 0x0400,
  kSimSwTrigger = 0x0200,    // push button 1
  kSimSwOffScreen = 0x0100,  // push button 2 (the gun sees no screen)
  kSimSwPump = 0x0080,       // push button 3
};

enum { kSimPlayers = 2, kSimCoinSlots = 2, kSimAnalogChannels = 4 };

struct SimInputState {
  uint16_t switches[kSimPlayers];        // SimPlayerSwitch bits
  uint16_t analog[kSimAnalogChannels];   // 0,1 player 1 gun X,Y; 2,3 player 2
  uint16_t coins[kSimCoinSlots];         // coins inserted since reset
  uint8_t jvs_test;                      // TEST bit of the JVS system byte
  uint8_t test;                          // cabinet TEST button (GPIO)
  uint8_t service;                       // cabinet SERVICE button (GPIO)
};

// Back to idle: nothing pressed, guns centred (0x8000), no coins.
void SimInputReset();
void SimInputSetSwitch(int player, uint16_t bits, bool on);
void SimInputSetSwitches(int player, uint16_t bits);
// Gun position as the analog channels carry it: 16-bit values whose high
// byte is the raw 0..255 scale the gun adjustment works on.
void SimInputSetGun(int player, uint16_t x, uint16_t y);
void SimInputSetAnalog(int channel, uint16_t value);
// Drops count coins into a chute (slot 0 or 1).
void SimInputInsertCoin(int slot, int count);
void SimInputSetTest(bool on);
void SimInputSetService(bool on);
void SimInputSetJvsTest(bool on);
// Whole state at once (coins included: the coin count is absolute).
void SimInputSet(const SimInputState& state);
// The state as it is now, presses not yet read left out.
SimInputState SimInputGet();

// The devices that read the buttons, each with its own presses to report.
enum SimInputReader {
  kSimReadGpio,  // test and service: the cabinet's GPIO lines
  kSimReadJvs,   // switches and jvs_test: the JVS board's switch inputs
};
// The state with the reader's buttons also showing every press made since
// its previous read (released since or not); those presses count as read.
SimInputState SimInputRead(SimInputReader reader);
// Waits (at most timeout_ms) until the reader has read every press made
// for it: the input script's way of handing a press to the game at the
// frame it names, however fast the frames run. False on the timeout.
bool SimInputWaitRead(SimInputReader reader, int timeout_ms);

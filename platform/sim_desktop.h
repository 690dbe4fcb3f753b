// Desktop keyboard and mouse onto the simulated cabinet's inputs
// (sim_inputs.h): keys 5 and 6 drop coins, 1 and 2 are the starts, 9 is
// SERVICE and F2 TEST; the mouse on the game monitor aims player 1's gun
// (left button trigger, right button pump), elsewhere the gun points off
// the screen. The input script uses the same calls.
#pragma once

// A named cabinet input of the keyboard and the input script.
enum SimControl {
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
  kSimControlCount,
};

// Press or release; a coin drops on the press.
void SimDesktopSet(SimControl control, bool down);
// Aims a gun at (x, y) on the game monitor (640 x 480) through the inverse
// of the factory gun adjustment, or off the screen.
void SimDesktopAim(int player, int x, int y, bool on_screen);
// Makes the JVS board stop answering (unplugged) or answer again.
void SimDesktopJvsPlugged(bool plugged);

void SimDesktopKeyboard(unsigned char key, bool down);
void SimDesktopSpecial(int key, bool down);
void SimDesktopMouseButton(int button, int state, int x, int y);
void SimDesktopMouseMotion(int x, int y);

// The touch panel on monitor 1: a reader thread takes the controller's
// 10-byte frames off the serial line and keeps the newest sample; once per
// game update TouchPanelUpdate turns it, through the touch calibration, into
// the frame's TouchInput.
#pragma once
#include <cstdint>

// Laid out like GunInput. held is 1 while touched.
struct TouchInput {
  uint16_t screen_x, screen_y;  // 640 x 480 of monitor 1, not clamped
  uint16_t raw_x;               // panel X, 0..4095
  uint16_t raw_y;               // 4096 - panel Y (the panel's Y points up)
  uint32_t held;
  uint32_t pressed;
};
static_assert(sizeof(TouchInput) == 16, "TouchInput is 16 bytes");

// Controller frame: 'U' 'T' status X(lo, hi) Y(lo, hi) 0 0 checksum.
enum : uint8_t { kTouchFrameHead = 0x55, kTouchFrameTag = 0x54 };
enum { kTouchFrameSize = 10, kTouchHistory = 5 };
// Frames after the last packet that a touch is still reported for.
enum { kTouchHoldFrames = 11 };

// Checksum byte of a frame: (0xAA + bytes 0..8) mod 256.
uint8_t TouchFrameChecksum(const uint8_t* frame);
// Fills a whole frame for a status byte and panel coordinates.
void TouchFrameBuild(uint8_t* frame, uint8_t status, uint16_t x, uint16_t y);

// Maps a raw point (y already flipped) to monitor-1 pixels with a
// calibration block (top y, left x, centre x, centre y, right x, bottom y):
// the calibration points land on 32, 320, 608 across and 32, 240, 448 down.
void TouchCalibrate(const int16_t* cal, int raw_x, int raw_y, int* x, int* y);

// Clears the touch records, opens the panel's serial line and starts the
// reader thread. A missing device leaves the panel silent.
void TouchPanelStart();
// Takes this frame's sample (once per game update, before the guns).
void TouchPanelUpdate();
// Stops and joins the reader thread and closes the line (shutdown; safe to
// call when nothing runs).
void TouchPanelStop();

const TouchInput* GetTouchInput();
// History entry n (0 this frame, 1..4 the frames before); null past 4.
const TouchInput* GetTouchHistory(int n);

// The serial device: "/dev/tts/0" on the cabinet, the simulated panel's
// pseudo-terminal otherwise. A path set here wins (null: back to default).
extern const char kTouchDevicePath[];
void TouchPanelSetDevicePath(const char* path);
// What the reader has done since TouchPanelStart: input flushes (one before
// every frame it looks for), frames accepted and frames dropped (wrong tag
// or checksum). Bytes written after a flush count is seen are read.
// in_frame is 1 from a frame's first byte until it is taken or dropped.
struct TouchReaderCounts {
  uint32_t flushes;
  uint32_t accepted;
  uint32_t rejected;
  uint32_t in_frame;
};
TouchReaderCounts TouchPanelReaderCounts();

// The simulated touch panel: a controller on a pseudo-terminal that sends the
// panel's 10-byte frames, so the reader thread opens its slave side in place
// of the serial port. While touched it sends a frame every 10 ms (about what
// the 9600-baud line carries); when let go it stops sending. Positions are
// given in monitor-1 pixels (640 x 480) and sent on the raw panel scale of
// the factory calibration. Every call is thread-safe.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens the pty pair and starts the sender; true when it is open (also when
// it already was). SimTouchClose stops the sender and closes both sides.
bool SimTouchOpen();
void SimTouchClose();
// The slave side's path; "" while closed.
const char* SimTouchSlavePath();

// Touch state: pressed at (x, y) of monitor 1, or let go. Outside 0..639 x
// 0..479 the position is held at the panel's edge.
void SimTouchSet(bool pressed, int x, int y);
// The same with a status byte (bit 0 or 1 = touched; 0 = let go) and panel
// coordinates (X 0..4095, Y 0..4095 upward) as the controller sends them.
void SimTouchSetRaw(uint8_t status, uint16_t panel_x, uint16_t panel_y);
// Writes bytes onto the line as they are (broken frames, noise). False when
// closed or when not all of them went out.
bool SimTouchWrite(const uint8_t* bytes, size_t n);
// Waits until the reader holds the state of the last set: after a touch,
// until it has accepted a frame sent after it; after a release, until every
// frame sent is read and the reader is between frames. False after
// timeout_ms.
bool SimTouchSync(int timeout_ms);
// While touched: has the sender send a frame now and waits until the reader
// has accepted one more, so the touch is fresh for this game frame however
// long the threads were held back. True at once while let go.
bool SimTouchRefresh(int timeout_ms);
// Unpaced, the panel sends a frame only for a set or a refresh, never on
// its own 10 ms beat: then no frame of a touch can still be on the line
// after its release, and scripted touches are the same on every run.
void SimTouchSetPaced(bool paced);

// Monitor-1 pixels to panel coordinates: the inverse of the factory
// calibration, so the pixel maps back to itself inside the panel's range.
void SimTouchToPanel(int x, int y, uint16_t* panel_x, uint16_t* panel_y);

// Desktop mouse, window coordinates of the 1280 x 480 window: the left
// button touches while it is down on the touch-panel monitor (the window's
// left half, the right half when the halves are swapped).
void SimTouchMouseButton(int button, int state, int x, int y);
void SimTouchMouseMotion(int x, int y);

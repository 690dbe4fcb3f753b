// The simulated JVS chain (sim_jvs_board.h) on the far end of a serial
// line: a thread reads request packets from a file descriptor (a
// pseudo-terminal's master, say), runs them on the chain and writes the
// replies back, each after its board's reply delay.
#pragma once
#include <cstdint>

// Starts serving fd (left open by Stop; the caller owns it). False when a
// server already runs or the thread does not start.
bool SimJvsSerialStart(int fd);
// Stops and joins the thread; safe when none runs.
void SimJvsSerialStop();
// Request packets served since the start.
uint32_t SimJvsSerialRequests();

// What the far end puts on the line before each reply.
enum SimJvsLineNoise {
  kSimJvsQuiet,
  kSimJvsEcho,     // the request itself, as a half-duplex RS-485 line shows it
  kSimJvsForeign,  // a copy of the reply for node 01, its checksum right
};
void SimJvsSerialSetNoise(SimJvsLineNoise noise);

// The far end as a test plugs it: a fresh raw pseudo-terminal (not inherited
// by child processes), its device path linked at link, served from here.
// False when any step fails.
struct SimJvsLine {
  int master = -1, slave = -1;
  char link[256] = {0};  // the device path, gone while unplugged
};
bool SimJvsSerialPlug(const char* link, SimJvsLine* line);
// Stops serving, removes the device path (as a pulled adapter's device node
// goes) and closes both ends: the other side's line hangs up. The path must
// go, or a reopen could reach another process's pseudo-terminal of the same
// number.
void SimJvsSerialUnplug(SimJvsLine* line);

// JVS over a serial line (a USB-to-RS485 adapter at 115200 baud, 8N1,
// raw): the JVS library's transfers go out one at a time, in the order they
// were sent, each waiting for its reply up to a time-out. Only a packet for
// the host is a reply: the line's echo of the request and packets for other
// nodes are dropped while the reply is awaited. The sense line is
// read from the adapter's carrier-detect line when it is wired (asserted
// after a bus reset); otherwise a board counts as present while a node
// answers, which finds a chain of one board. A line that hangs up (the
// adapter pulled out) fails every transfer until the device opens again;
// the transport's open count then rises, and the poll identifies the nodes
// again before their replies count.
#pragma once
#include <cstdint>

// A poll's reply not complete this long after its request went out has
// failed.
enum : uint32_t { kJvsSerialReplyMicros = 40000 };
// The window of the start-up steps (the address assignment and the
// identification, at start-up and when the line opens again): nothing waits
// on them, and a loaded host's request may reach the board a hundred
// milliseconds after its write.
enum : uint32_t { kJvsSerialStartReplyMicros = 500000 };
// The polls' reply time-out; 0 puts back kJvsSerialReplyMicros. Tests that
// are not about time-outs give a loaded machine's board thread longer. The
// start-up steps get the longer of this and kJvsSerialStartReplyMicros.
void JvsSerialSetReplyMicros(uint32_t micros);
// The window of the escaped packet line: the start-up window for a packet
// whose first command is an address assignment or an identification
// request, else the polls' one.
uint32_t JvsSerialReplyWindow(const uint8_t* line, int n);

// Installs the transport for the device (before the arcade start-up). 0 when
// the device opened; -1 when it did not (one log line): the transport stays
// installed and opens the device when it appears, so the game shows its
// board error meanwhile.
int JvsSerialStart(const char* device);
// Closes the line and gives the transfers back to the base board.
void JvsSerialStop();

struct JvsSerialCounts {
  uint32_t sent;      // packets written
  uint32_t replies;   // complete replies read
  uint32_t timeouts;  // transfers without a complete reply in time
  uint32_t hangups;   // times the line was lost
  uint32_t opens;     // times the device opened
  uint32_t echoes;    // our own requests read back (a half-duplex line)
  uint32_t refused;   // other packets not for the host, dropped
};
JvsSerialCounts JvsSerialGetCounts();

// The modem-line seam: the TIOCM bits of the line, or -1 when it has none.
typedef int (*JvsModemReader)(int fd);
void JvsSerialSetModemReader(JvsModemReader reader);  // null: TIOCMGET

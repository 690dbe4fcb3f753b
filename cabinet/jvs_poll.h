// JVS polling on the I/O thread (I/O lock held): the per-tick requests,
// reply collection with its time-out and error history, decoding into the
// node records, coins to the credit library, credit events and the credit
// backup write.
#pragma once
#include <cstdint>

#include "cabinet/arcade_init.h"

// A reply collected this long after its send still counts; later, the
// request is left pending (a time-out).
enum : uint32_t { kJvsReplyWaitMicros = 14999 };
// A reply that has not come this long after its send is a failed transfer.
enum : uint32_t { kJvsReplyGiveUpMicros = 100000 };
// The give-up time in use; 0 puts back kJvsReplyGiveUpMicros. Tests whose
// board answers from a thread of its own, and which are not about the
// give-up, make it a hang bound: a loaded machine may starve that thread.
void JvsPollSetGiveUpMicros(uint32_t micros);

void IoPollTick();
void JvsReceive();
void JvsSend();
void JvsDecodeReply(JvsNodeRecord* record);
void JvsKeepInputs(JvsNodeRecord* record);
bool JvsCommFailed();
// Nodes the poll handles: the node count, at most 2 unless IoTestFlag is set.
int JvsHandledNodes();
// Drops the held credit event and the identification state (start-up).
// When the JVS line opens again (tqJvsLineOpens rises) the poll stops for a
// question at each node's old address, two resets, the address assignment
// and each node's identification, as at start-up; inputs are held meanwhile
// and a failed step, counted as one error, starts the sequence again a second
// later. A node that did not answer at its old address had started again
// (one line); since the host keeps each coin counter near 0 with its
// decrements, its counts go on from what was booked, as they do for one
// that kept its address. Only one that names itself otherwise starts
// afresh. Each decrement a request carried goes to the credit library
// with what became of it (taken, refused, or lost with the transfer).
void JvsPollReset();
// The held credit event's type (0 none), for tests.
uint32_t JvsHeldCreditEvent();

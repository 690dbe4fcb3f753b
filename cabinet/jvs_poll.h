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
// later. A node that did not answer at its old address had started again:
// its coin counts start afresh. One that answers at its address after failed
// polls keeps its count across the gap.
void JvsPollReset();
// The held credit event's type (0 none), for tests.
uint32_t JvsHeldCreditEvent();

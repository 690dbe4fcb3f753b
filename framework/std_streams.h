// The standard streams as a hostile start leaves them: closed descriptors,
// and a log reader that goes away, stops reading or reads a non-blocking
// descriptor.
#pragma once
#include <cstdint>

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later (the X connection) takes its number and
// gets the log written into it. Call first, before anything opens a file.
void StandardStreamsFill();

// Ignores SIGPIPE and puts the log (stdout, line-buffered) behind a buffer
// of kLogBufferBytes that the caller never waits on: a writer thread alone
// writes it out as standard output makes room (blocking or non-blocking
// descriptor alike, its flags untouched), so no disk that stalls and no
// terminal nobody reads holds the game. Standard error, where it is a
// terminal, pipe or socket, gets a non-blocking description of its own:
// what the program writes there never waits either.
// Lines come out whole and in order. A line that finds the buffer full (a
// reader that stopped reading) is dropped and counted, and the log says
// "LogOutputGuard: N log lines dropped here ..." where they are missing.
// A real error (a reader gone, EIO) ends the writing, said once on stderr;
// a full disk drops what it refuses, said once, later lines tried again.
void LogOutputGuard();
constexpr unsigned kLogBufferBytes = 256 * 1024;
// Log lines dropped since LogOutputGuard.
uint64_t LogLinesDropped();
// At the end (also run at exit): the buffer written out, waiting at most
// about a second on a standard output that takes nothing, then one line on
// stderr with the count when any were dropped.
void LogOutputReport();
// For the crash handler (async-signal-safe): writes what the buffer still
// holds, as far as standard output takes it without waiting (through a
// non-blocking description of its own where it is no regular file).
void LogOutputSpill();

// The standard streams as a hostile start leaves them: closed descriptors,
// and a log reader that goes away.
#pragma once
#include <cstdint>

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later (the X connection) takes its number and
// gets the log written into it. Call first, before anything opens a file.
void StandardStreamsFill();

// Ignores SIGPIPE and puts the log (stdout, line-buffered) behind a writer
// that drops what the descriptor refuses: a reader that went away or a full
// disk costs the lines, never the run. The first dropped line is said once
// on stderr; LogOutputReport gives the count.
void LogOutputGuard();
// Log lines dropped since LogOutputGuard.
uint64_t LogLinesDropped();
// At the end: one line on stderr with the count, when any were dropped.
void LogOutputReport();

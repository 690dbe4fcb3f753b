// The frame-keyed input script: presses, releases and gun aims applied at
// given frames (see README for the format).
#pragma once
#include <cstdint>

// Script limits: a longer file is refused, a longer line and the entries
// past the last are skipped (each with a log line). A tap is two entries.
enum {
  kInputScriptMaxBytes = (1 << 20) - 1,
  kInputScriptMaxLine = 255,
  kInputScriptMaxEntries = 4096,
};

// Reads and parses a script file. False, with one log line naming the
// reason, when the path does not open, is not a regular file (a directory,
// a device), is larger than kInputScriptMaxBytes or holds a NUL byte (its
// line is named); no script is left loaded then.
bool InputScriptLoad(const char* path);
// Parses script text, replacing any loaded script. A bad line is logged
// with its reason (a bad number, an unknown verb or input, a byte order
// mark, a carriage return before the line's end) and skipped; the lines
// that find the script full get one line with their count. A CRLF ending is
// a newline. Returns the number of skipped lines.
int InputScriptParse(const char* text);
// Applies every entry keyed to a frame up to this one not applied yet.
void InputScriptApply(uint64_t frame);
// True once after entries that change the cabinet's inputs were applied.
bool InputScriptTakeChanged();
void InputScriptClear();
// Entries loaded and entries not yet applied.
uint32_t InputScriptEntryCount();
uint32_t InputScriptPendingCount();

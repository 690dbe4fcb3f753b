// The frame-keyed input script: presses, releases and gun aims applied at
// given frames (see README for the format).
#pragma once
#include <cstdint>

// Reads and parses a script file; false (with a log line) when unreadable.
bool InputScriptLoad(const char* path);
// Parses script text, replacing any loaded script. A bad line is logged and
// skipped. Returns the number of bad lines.
int InputScriptParse(const char* text);
// Applies every entry keyed to a frame up to this one not applied yet.
void InputScriptApply(uint64_t frame);
// True once after entries that change the cabinet's inputs were applied.
bool InputScriptTakeChanged();
void InputScriptClear();
// Entries loaded and entries not yet applied.
uint32_t InputScriptEntryCount();
uint32_t InputScriptPendingCount();

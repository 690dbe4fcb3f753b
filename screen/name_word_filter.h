// The ranking names a player may not keep, and the name that stands in for
// them: used by the name entry phase and the in-game name-entry overlay.
#pragma once
#include <cstdint>

// "TRV": what a rejected or empty name becomes.
extern const char kDefaultRankName[4];

enum { kNameWordCount = 164 };
extern const char* const kNameWordList[kNameWordCount];

// 1 when the name (read as exactly four bytes; the fourth should be 0) is
// acceptable, 0 when a list word occurs in it as typed, lower-cased, or
// lower-cased with everything but letters and digits dropped.
int NameWordFilter(const char* name);

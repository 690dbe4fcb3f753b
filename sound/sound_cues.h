// Every cue the program can play, by sheet id, with the kind of sound each
// one is: the demo sound banks are written from this list, and the tests
// walk it against them and against the cues the code and the data name.
// A row covers cue bytes first..last of its sheet.
#pragma once
#include <cstdint>

enum SoundCueKind : uint8_t {
  kCueKindMusic,     // a looping track
  kCueKindJingle,    // a short tune, once
  kCueKindAmbience,  // a looping background of wind or water
  kCueKindLine,      // a spoken line: the row's text
  kCueKindChime,     // coin, credit, deciding and award notes
  kCueKindTick,      // menu moves, counters and timers
  kCueKindAlarm,     // a two-tone warning
  kCueKindShot,
  kCueKindReload,
  kCueKindGunAction,  // a pump or a bolt
  kCueKindRocket,     // a launch or a blast
  kCueKindFlight,     // a rocket's looping hiss
  kCueKindImpact,     // a hit on a body
  kCueKindArmor,      // a hit on plates or bone
  kCueKindStep,
  kCueKindBodyFall,   // a heavy body hitting the ground
  kCueKindSplash,
  kCueKindWood,       // rope and timber
  kCueKindRoar,
  kCueKindGrowl,
  kCueKindCall,
  kCueKindHurt,
  kCueKindDeath,
  kCueKindSnap,  // jaws closing on nothing
  kCueKindWings,
};

struct SoundCueRow {
  uint8_t first, last;  // cue bytes
  SoundCueKind kind;
  // Lines: what is said (a range's lines add their number); else a name.
  const char* text;
};

struct SoundSheetCues {
  const char* name;  // the file is sound/<name>.csf
  bool streamed;     // waveforms in sound/streamfiles/
  const SoundCueRow* rows;
  uint32_t count;
};

enum { kSoundCueSheets = 21 };
// By sheet id 0-20.
extern const SoundSheetCues kSoundSheetCues[kSoundCueSheets];

// The row that holds a cue id (sheet << 8 | byte); null when none does.
const SoundCueRow* SoundCueRowOf(int32_t cue);

// The command line.
#pragma once
#include <cstdint>

// True when an argument, from index 0 (the program name included), is
// exactly "-t"; the scan stops at the first one.
bool FindTestSwitch(int argc, char** argv);

struct ProgramOptions {
  const char* data_root;     // --data-root DIR
  const char* input_script;  // --input-script FILE
  bool seed_set;             // --seed N
  uint32_t seed;
  int64_t screenshot_frame;  // --screenshot FRAME:FILE.png (-1 none)
  const char* screenshot_file;
  const char* screenshot_dir;  // --screenshot-dir DIR
  uint32_t screenshot_every;   // --screenshot-every N (0 none)
  int board_health;            // --board-health N (-1 none)
  int32_t stage;               // --stage ID: the stage every game plays (-1 none)
  const char* text_dump;       // --text-dump FILE
  const char* jvs_serial;      // --jvs-serial DEVICE
  uint32_t jvs_reply_ms;       // --jvs-reply-ms N: the serial reply time-out, 0 the default
  bool sound_wav;              // --sound-fallback wav|none: without a device
  bool sound_frames;           // --sound-clock frames|real: mix by game frames
  const char* debug_tool;      // --debug-tool NAME: a developer tool after loading
  uint64_t frame_timing;       // --frame-timing FROM: time drawn frames from frame FROM (0 none)
};

// Reads the program's options (GLUT's own are taken out before). Every
// other argument but "-t" is refused: on an unknown, bad or incomplete
// option or a stray argument prints one line and returns false.
bool ParseProgramOptions(int argc, char** argv, ProgramOptions* out);

/*
 * Turns the command line into a ProgramOptions record, and separately scans it for the bare -t
 * switch. ParseProgramOptions first writes the values that mean "not given", then consumes option
 * and value pairs until the end or the first argument it refuses. Text values are kept as pointers
 * into argv, so argv must outlive the record; the screenshot file name is copied to a static
 * buffer instead. A refusal leaves earlier options already written, so use the record after a true
 * return.
 */
#include "framework/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Holds the name that screenshot_file points to; a second --screenshot overwrites it.
char g_screenshot_file[1024];

bool ParseUnsigned(const char* text, uint64_t max, uint64_t* out) {
  // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge number, so the
  // first character has to be a digit.
  if (text == nullptr || *text < '0' || *text > '9') return false;
  // strtoull reports overflow through errno and never clears it, so a stale error would refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  unsigned long long v = strtoull(text, &end, 10);
  // Trailing text, as in "12x", is refused like an overflow, and *out stays unwritten.
  if (errno != 0 || *end != '\0' || v > max) return false;
  *out = v;
  return true;
}

bool Bad(const char* option, const char* value) {
  printf("dino: bad value for %s: '%s'\n", option, value ? value : "");
  return false;
}
}  // namespace

bool FindTestSwitch(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (argv[i] != nullptr && strcmp(argv[i], "-t") == 0) return true;
  }
  return false;
}

bool ParseProgramOptions(int argc, char** argv, ProgramOptions* out) {
  memset(out, 0, sizeof *out);
  // 0 is a usable frame, health and stage, so -1 marks these three as not given.
  out->screenshot_frame = -1;
  out->board_health = -1;
  out->stage = -1;
  for (int i = 1; i < argc; ++i) {
    const char* opt = argv[i];
    if (strcmp(opt, "-t") == 0) continue;  // FindTestSwitch's
    if (strncmp(opt, "--", 2) != 0) {
      // A misspelt option ("-seed 5") would otherwise be dropped unseen.
      if (opt[0] == '-') printf("dino: unknown option '%s' (options start with --)\n", opt);
      else printf("dino: unexpected argument '%s'\n", opt);
      return false;
    }
    // A new option must be added both here and to the chain below; listed here alone, its value
    // would be swallowed without effect.
    bool known = strcmp(opt, "--data-root") == 0 || strcmp(opt, "--input-script") == 0 ||
                 strcmp(opt, "--seed") == 0 || strcmp(opt, "--screenshot") == 0 ||
                 strcmp(opt, "--screenshot-dir") == 0 || strcmp(opt, "--screenshot-every") == 0 ||
                 strcmp(opt, "--board-health") == 0 || strcmp(opt, "--stage") == 0 ||
                 strcmp(opt, "--text-dump") == 0 || strcmp(opt, "--jvs-serial") == 0 ||
                 strcmp(opt, "--jvs-reply-ms") == 0 ||
                 strcmp(opt, "--sound-fallback") == 0 || strcmp(opt, "--sound-clock") == 0 ||
                 strcmp(opt, "--debug-tool") == 0 || strcmp(opt, "--frame-timing") == 0;
    if (!known) {
      printf("dino: unknown option '%s'\n", opt);
      return false;
    }
    if (i + 1 >= argc) return Bad(opt, nullptr);
    const char* value = argv[++i];
    uint64_t n = 0;
    if (strcmp(opt, "--data-root") == 0) {
      out->data_root = value;
    } else if (strcmp(opt, "--input-script") == 0) {
      out->input_script = value;
    } else if (strcmp(opt, "--seed") == 0) {
      if (!ParseUnsigned(value, 0xFFFFFFFFu, &n)) return Bad(opt, value);
      out->seed_set = true;
      out->seed = static_cast<uint32_t>(n);
    } else if (strcmp(opt, "--screenshot") == 0) {
      // The first colon splits the value, so the file name may hold more: "120:C:/a.png" gives
      // frame 120 and file "C:/a.png".
      const char* colon = strchr(value, ':');
      char frame[32];
      size_t len = colon ? static_cast<size_t>(colon - value) : 0;
      if (colon == nullptr || len == 0 || len >= sizeof frame || colon[1] == '\0') return Bad(opt, value);
      memcpy(frame, value, len);
      frame[len] = '\0';
      if (!ParseUnsigned(frame, 1ULL << 40, &n)) return Bad(opt, value);
      int w = snprintf(g_screenshot_file, sizeof g_screenshot_file, "%s", colon + 1);
      // snprintf returns the length it needed, so a name of 1024 bytes or more is refused rather
      // than cut.
      if (w < 0 || static_cast<size_t>(w) >= sizeof g_screenshot_file) return Bad(opt, value);
      out->screenshot_frame = static_cast<int64_t>(n);
      out->screenshot_file = g_screenshot_file;
    } else if (strcmp(opt, "--screenshot-dir") == 0) {
      out->screenshot_dir = value;
    } else if (strcmp(opt, "--screenshot-every") == 0) {
      // 0 is refused because in the record it means no periodic screenshots.
      if (!ParseUnsigned(value, 1u << 30, &n) || n == 0) return Bad(opt, value);
      out->screenshot_every = static_cast<uint32_t>(n);
    } else if (strcmp(opt, "--sound-fallback") == 0) {
      if (strcmp(value, "wav") != 0 && strcmp(value, "none") != 0) return Bad(opt, value);
      out->sound_wav = strcmp(value, "wav") == 0;
    } else if (strcmp(opt, "--sound-clock") == 0) {
      if (strcmp(value, "frames") != 0 && strcmp(value, "real") != 0) return Bad(opt, value);
      out->sound_frames = strcmp(value, "frames") == 0;
    } else if (strcmp(opt, "--board-health") == 0) {
      if (!ParseUnsigned(value, 255, &n)) return Bad(opt, value);
      out->board_health = static_cast<int>(n);
    } else if (strcmp(opt, "--stage") == 0) {
      if (!ParseUnsigned(value, 1023, &n)) return Bad(opt, value);
      out->stage = static_cast<int32_t>(n);
    } else if (strcmp(opt, "--text-dump") == 0) {
      out->text_dump = value;
    } else if (strcmp(opt, "--jvs-serial") == 0) {
      out->jvs_serial = value;
    } else if (strcmp(opt, "--jvs-reply-ms") == 0) {
      if (!ParseUnsigned(value, 60000, &n) || n == 0) return Bad(opt, value);
      out->jvs_reply_ms = static_cast<uint32_t>(n);
    } else if (strcmp(opt, "--debug-tool") == 0) {
      out->debug_tool = value;
    } else if (strcmp(opt, "--frame-timing") == 0) {
      if (!ParseUnsigned(value, 1ULL << 40, &n) || n == 0) return Bad(opt, value);
      out->frame_timing = n;
    }
  }
  return true;
}

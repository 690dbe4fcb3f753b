#include "platform/input_script.h"

#include <GL/freeglut.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/debug_input.h"
#include "platform/output_file.h"
#include "platform/sim_desktop.h"
#include "platform/sim_jvs_board.h"
#include "platform/sim_touch.h"

namespace {
enum Action : uint8_t { kPress, kRelease, kAim, kAimOff, kUnplug, kPlug, kRestart, kTouch, kUntouch };
enum Target : uint8_t { kCabinet, kPadKey, kPadSpecial, kGun, kJvsBoard, kTouchPanel };
// A scripted touch waits for the panel reader this long at most; a loaded
// machine may hold the reader back for seconds.
constexpr int kTouchSyncHangMs = 10000;

struct Entry {
  uint64_t frame;
  uint32_t order;
  Action action;
  Target target;
  int code;  // SimControl, key character, GLUT special key or player
  int x, y;
};

enum { kTapFrames = 6 };
Entry g_entries[kInputScriptMaxEntries];
uint32_t g_count;
bool g_full;  // the line being parsed found no room
uint32_t g_next;
bool g_changed;  // cabinet inputs changed since InputScriptTakeChanged
bool g_touching;  // a scripted touch is held

struct Name {
  const char* name;
  Target target;
  int code;
};
const Name kNames[] = {
    {"test", kCabinet, kSimTest},         {"service", kCabinet, kSimService},
    {"coin1", kCabinet, kSimCoin1},       {"coin2", kCabinet, kSimCoin2},
    {"start1", kCabinet, kSimStart1},     {"start2", kCabinet, kSimStart2},
    {"trigger1", kCabinet, kSimTrigger1}, {"trigger2", kCabinet, kSimTrigger2},
    {"pump1", kCabinet, kSimPump1},       {"pump2", kCabinet, kSimPump2},
    {"z", kPadKey, 'z'},                  {"x", kPadKey, 'x'},
    {"a", kPadKey, 'a'},                  {"s", kPadKey, 's'},
    {"space", kPadKey, ' '},              {"up", kPadSpecial, GLUT_KEY_UP},
    {"down", kPadSpecial, GLUT_KEY_DOWN}, {"left", kPadSpecial, GLUT_KEY_LEFT},
    {"right", kPadSpecial, GLUT_KEY_RIGHT}, {"f1", kPadSpecial, GLUT_KEY_F1},
    {"f2", kPadSpecial, GLUT_KEY_F2},
};

struct JvsVerb {
  const char* verb;  // "FRAME <verb> jvs"
  Action action;
};
const JvsVerb kJvsVerbs[] = {{"unplug", kUnplug}, {"plug", kPlug}, {"restart", kRestart}};

const JvsVerb* FindJvsVerb(const char* word) {
  for (const JvsVerb& v : kJvsVerbs) {
    if (strcmp(v.verb, word) == 0) return &v;
  }
  return nullptr;
}

const Name* FindName(const char* word) {
  for (const Name& n : kNames) {
    if (strcmp(n.name, word) == 0) return &n;
  }
  return nullptr;
}

char g_why[128];  // why the line being parsed is skipped

// The reason a line is skipped, for its log line; returns it.
const char* Why(const char* format, const char* word, const char* more = "") {
  snprintf(g_why, sizeof g_why, format, word, more);
  return g_why;
}

bool ParseNumber(const char* word, long long lo, long long hi, long long* out) {
  if (word == nullptr || *word == '\0') return false;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(word, &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A coordinate of the game or touch monitor; null, or why it is bad.
const char* ParseXY(char* const* words, int* x, int* y) {
  long long vx = 0, vy = 0;
  if (!ParseNumber(words[0], 0, 639, &vx)) return Why("bad X '%s' (0..639)", words[0]);
  if (!ParseNumber(words[1], 0, 479, &vy)) return Why("bad Y '%s' (0..479)", words[1]);
  *x = static_cast<int>(vx);
  *y = static_cast<int>(vy);
  return nullptr;
}

// Room for n more entries; a line that lacks it is refused whole.
bool Room(uint32_t n) {
  if (g_count + n <= kInputScriptMaxEntries) return true;
  g_full = true;
  return false;
}

const char* Add(const Entry& e) {
  if (!Room(1)) return "the script is full";
  g_entries[g_count] = e;
  g_entries[g_count].order = g_count;
  ++g_count;
  return nullptr;
}

const char* WordCount(const char* verb, const char* form) {
  return Why("wrong number of words for '%s' (FRAME %s)", verb, form);
}

// One line: "FRAME press|release|tap NAME", "FRAME aim PLAYER X Y|off",
// "FRAME touch X Y", "FRAME untouch" or "FRAME unplug|plug|restart jvs".
// Null when it is an entry (or blank), else why it is skipped.
const char* ParseLine(char* line) {
  char* words[6] = {};
  int n = 0;
  for (char* w = strtok(line, " \t"); w && n < 6; w = strtok(nullptr, " \t")) words[n++] = w;
  if (n == 0) return nullptr;
  long long frame = 0;
  if (!ParseNumber(words[0], 0, 1LL << 40, &frame)) return Why("bad frame number '%s'", words[0]);
  if (n < 2) return "a frame without an entry";
  Entry e = {};
  e.frame = static_cast<uint64_t>(frame);
  const char* verb = words[1];
  if (strcmp(verb, "untouch") == 0) {
    if (n != 2) return WordCount(verb, "untouch");
    e.target = kTouchPanel;
    e.action = kUntouch;
    return Add(e);
  }
  if (strcmp(verb, "touch") == 0) {
    if (n != 4) return WordCount(verb, "touch X Y");
    if (const char* why = ParseXY(words + 2, &e.x, &e.y)) return why;
    e.target = kTouchPanel;
    e.action = kTouch;
    return Add(e);
  }
  if (strcmp(verb, "aim") == 0) {
    long long player = 0;
    if (n < 4 || n > 5) return WordCount(verb, "aim PLAYER X Y, or FRAME aim PLAYER off");
    if (!ParseNumber(words[2], 1, 2, &player)) return Why("bad player '%s' (1 or 2)", words[2]);
    e.target = kGun;
    e.code = static_cast<int>(player - 1);
    if (n == 4) {
      if (strcmp(words[3], "off") != 0) return Why("'%s' where 'off' or X Y go", words[3]);
      e.action = kAimOff;
      return Add(e);
    }
    if (const char* why = ParseXY(words + 3, &e.x, &e.y)) return why;
    e.action = kAim;
    return Add(e);
  }
  const JvsVerb* jvs = FindJvsVerb(verb);
  if (jvs != nullptr) {
    if (n != 3) return Why("wrong number of words for '%s' (FRAME %s jvs)", verb, verb);
    if (strcmp(words[2], "jvs") != 0) return Why("'%s' takes 'jvs', not '%s'", verb, words[2]);
    e.target = kJvsBoard;
    e.action = jvs->action;
    return Add(e);
  }
  bool press = strcmp(verb, "press") == 0, release = strcmp(verb, "release") == 0, tap = strcmp(verb, "tap") == 0;
  if (!press && !release && !tap) return Why("unknown verb '%s'", verb);
  if (n != 3) return Why("wrong number of words for '%s' (FRAME %s NAME)", verb, verb);
  const Name* name = FindName(words[2]);
  if (name == nullptr) return Why("unknown input '%s'", words[2]);
  e.target = name->target;
  e.code = name->code;
  e.action = release ? kRelease : kPress;
  if (!tap) return Add(e);
  if (!Room(2)) return "the script is full";  // never a press without its release
  Add(e);
  e.action = kRelease;
  e.frame += kTapFrames;
  return Add(e);
}

// Why a line's bytes cannot be an entry, before its words are read: a byte
// order mark, or a carriage return that no line ending explains. A CRLF
// ending is taken as the newline it means.
const char* CheckLineBytes(char* line, size_t* len) {
  static const char kBom[] = "\xEF\xBB\xBF";
  if (strncmp(line, kBom, 3) == 0) return "it starts with a UTF-8 byte order mark; save the script without one";
  if (*len > 0 && line[*len - 1] == '\r') line[--*len] = '\0';
  char* hash = strchr(line, '#');
  if (hash) *hash = '\0';
  if (strchr(line, '\r') != nullptr) return "a carriage return inside the line: lines end with a newline";
  return nullptr;
}

void Apply(const Entry& e) {
  bool down = e.action == kPress;
  switch (e.target) {
    case kCabinet:
      SimDesktopSet(static_cast<SimControl>(e.code), down);
      g_changed = true;
      break;
    case kPadKey:
      if (down) DebugKeyDown(static_cast<unsigned char>(e.code)); else DebugKeyUp(static_cast<unsigned char>(e.code));
      break;
    case kPadSpecial:
      if (down) DebugSpecialDown(e.code); else DebugSpecialUp(e.code);
      break;
    case kGun:
      SimDesktopAim(e.code, e.x, e.y, e.action == kAim);
      g_changed = true;
      break;
    case kJvsBoard:
      if (e.action == kRestart) {
        SimJvsRestartBoard(0, true);
        printf("InputScript: frame %llu: the JVS board starts again (coin counters 0, address kept)\n",
               static_cast<unsigned long long>(e.frame));
      } else {
        SimDesktopJvsPlugged(e.action == kPlug);
      }
      g_changed = true;
      break;
    case kTouchPanel:
      // Wait until the reader has the frames, so the touch is seen at the
      // frame the script names; the bound only ends a hung reader.
      SimTouchSetPaced(false);  // scripted touches: one frame per game frame
      SimTouchSet(e.action == kTouch, e.x, e.y);
      g_touching = e.action == kTouch;
      if (!SimTouchSync(kTouchSyncHangMs)) printf("InputScript: the touch panel reader did not take a scripted touch\n");
      break;
  }
}
}  // namespace

int InputScriptParse(const char* text) {
  InputScriptClear();
  int bad = 0;
  int line_no = 0;
  int full_lines = 0, first_full = 0;  // lines past the last entry: one log line at the end
  const char* p = text;
  while (*p) {
    const char* end = strchr(p, '\n');
    const size_t text_len = end ? static_cast<size_t>(end - p) : strlen(p);
    size_t len = text_len;
    ++line_no;
    char line[kInputScriptMaxLine + 1];
    const char* why = nullptr;
    g_full = false;
    if (len > kInputScriptMaxLine) {
      snprintf(g_why, sizeof g_why, "longer than %d characters", kInputScriptMaxLine);
      why = g_why;
    } else {
      memcpy(line, p, len);
      line[len] = '\0';
      why = CheckLineBytes(line, &len);
      if (why == nullptr) why = ParseLine(line);
    }
    if (why != nullptr && g_full) {
      if (full_lines++ == 0) first_full = line_no;
      ++bad;
    } else if (why != nullptr) {
      printf("InputScript: line %d ignored (%s)\n", line_no, why);
      ++bad;
    }
    p += text_len;
    if (*p == '\n') ++p;
  }
  if (full_lines > 0)
    printf("InputScript: %d lines ignored, line %d the first (the script is full: %d entries, a tap takes two)\n",
           full_lines, first_full, kInputScriptMaxEntries);
  std::stable_sort(g_entries, g_entries + g_count, [](const Entry& a, const Entry& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
  });
  return bad;
}

bool InputScriptLoad(const char* path) {
  InputScriptClear();
  // Not blocking: a FIFO must not hold the start-up until a writer comes.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    printf("InputScriptLoad: can't open '%s' (%s)\n", path, strerror(errno));
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    printf("InputScriptLoad: can't look at '%s' (%s)\n", path, strerror(errno));
    close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    printf("InputScriptLoad: '%s' is %s, not a regular file\n", path, FileKindName(st.st_mode));
    close(fd);
    return false;
  }
  static char text[kInputScriptMaxBytes + 1];
  size_t n = 0;
  bool failed = false;
  // One byte past the limit tells a file that is too large (or grew).
  while (n <= kInputScriptMaxBytes) {
    ssize_t r = read(fd, text + n, kInputScriptMaxBytes + 1 - n);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) failed = true;
    if (r <= 0) break;
    n += static_cast<size_t>(r);
  }
  int err = errno;
  close(fd);
  if (failed) {
    printf("InputScriptLoad: can't read '%s' (%s)\n", path, strerror(err));
    return false;
  }
  if (n > kInputScriptMaxBytes) {
    printf("InputScriptLoad: '%s' is larger than %d bytes\n", path, kInputScriptMaxBytes);
    return false;
  }
  // The parser reads text: all after a NUL byte would be lost unseen.
  const char* nul = static_cast<const char*>(memchr(text, '\0', n));
  if (nul != nullptr) {
    long line = 1 + std::count(static_cast<const char*>(text), nul, '\n');
    printf("InputScriptLoad: '%s' line %ld holds a NUL byte; the script is refused\n", path, line);
    return false;
  }
  text[n] = '\0';
  InputScriptParse(text);
  return true;
}

void InputScriptApply(uint64_t frame) {
  bool touch_set = false;
  while (g_next < g_count && g_entries[g_next].frame <= frame) {
    touch_set = touch_set || g_entries[g_next].target == kTouchPanel;
    Apply(g_entries[g_next++]);
  }
  // A held scripted touch gets a fresh panel frame every game frame: the
  // panel's own 10 ms pace is wall time, and a held-back reader would let
  // the touch go by itself after the hold frames.
  if (g_touching && !touch_set && !SimTouchRefresh(kTouchSyncHangMs))
    printf("InputScript: the touch panel reader did not take a scripted touch\n");
}

bool InputScriptTakeChanged() {
  bool changed = g_changed;
  g_changed = false;
  return changed;
}

void InputScriptClear() {
  g_count = 0;
  g_next = 0;
  g_changed = false;
  g_touching = false;
}

uint32_t InputScriptEntryCount() { return g_count; }
uint32_t InputScriptPendingCount() { return g_count - g_next; }

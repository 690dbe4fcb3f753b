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

bool ParseNumber(const char* word, long long lo, long long hi, long long* out) {
  if (word == nullptr || *word == '\0') return false;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(word, &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Room for n more entries; a line that lacks it is refused whole.
bool Room(uint32_t n) {
  if (g_count + n <= kInputScriptMaxEntries) return true;
  g_full = true;
  return false;
}

bool Add(const Entry& e) {
  if (!Room(1)) return false;
  g_entries[g_count] = e;
  g_entries[g_count].order = g_count;
  ++g_count;
  return true;
}

// One line: "FRAME press|release|tap NAME", "FRAME aim PLAYER X Y|off",
// "FRAME touch X Y", "FRAME untouch" or "FRAME unplug|plug|restart jvs".
bool ParseLine(char* line) {
  char* words[6] = {};
  int n = 0;
  for (char* w = strtok(line, " \t\r"); w && n < 6; w = strtok(nullptr, " \t\r")) words[n++] = w;
  if (n == 0) return true;
  long long frame = 0;
  if (n < 2 || !ParseNumber(words[0], 0, 1LL << 40, &frame)) return false;
  Entry e = {};
  e.frame = static_cast<uint64_t>(frame);
  const char* verb = words[1];
  if (strcmp(verb, "untouch") == 0) {
    if (n != 2) return false;
    e.target = kTouchPanel;
    e.action = kUntouch;
    return Add(e);
  }
  if (strcmp(verb, "touch") == 0) {
    long long x = 0, y = 0;
    if (n != 4 || !ParseNumber(words[2], 0, 639, &x) || !ParseNumber(words[3], 0, 479, &y)) return false;
    e.target = kTouchPanel;
    e.action = kTouch;
    e.x = static_cast<int>(x);
    e.y = static_cast<int>(y);
    return Add(e);
  }
  if (n < 3) return false;
  if (strcmp(verb, "aim") == 0) {
    long long player = 0, x = 0, y = 0;
    if (!ParseNumber(words[2], 1, 2, &player)) return false;
    e.target = kGun;
    e.code = static_cast<int>(player - 1);
    if (n == 4 && strcmp(words[3], "off") == 0) {
      e.action = kAimOff;
      return Add(e);
    }
    if (n != 5 || !ParseNumber(words[3], 0, 639, &x) || !ParseNumber(words[4], 0, 479, &y)) return false;
    e.action = kAim;
    e.x = static_cast<int>(x);
    e.y = static_cast<int>(y);
    return Add(e);
  }
  if (n != 3) return false;
  const JvsVerb* jvs = FindJvsVerb(verb);
  if (jvs != nullptr) {
    if (strcmp(words[2], "jvs") != 0) return false;
    e.target = kJvsBoard;
    e.action = jvs->action;
    return Add(e);
  }
  const Name* name = FindName(words[2]);
  if (name == nullptr) return false;
  e.target = name->target;
  e.code = name->code;
  if (strcmp(verb, "press") == 0) {
    e.action = kPress;
    return Add(e);
  }
  if (strcmp(verb, "release") == 0) {
    e.action = kRelease;
    return Add(e);
  }
  if (strcmp(verb, "tap") == 0) {
    if (!Room(2)) return false;  // never a press without its release
    e.action = kPress;
    if (!Add(e)) return false;
    e.action = kRelease;
    e.frame += kTapFrames;
    return Add(e);
  }
  return false;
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
  const char* p = text;
  while (*p) {
    const char* end = strchr(p, '\n');
    size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
    ++line_no;
    char line[kInputScriptMaxLine + 1];
    bool fits = len <= kInputScriptMaxLine;
    g_full = false;
    if (fits) {
      memcpy(line, p, len);
      line[len] = '\0';
      char* hash = strchr(line, '#');
      if (hash) *hash = '\0';
    }
    if (!fits) {
      printf("InputScript: line %d ignored (longer than %d characters)\n", line_no, kInputScriptMaxLine);
      ++bad;
    } else if (!ParseLine(line)) {
      if (g_full)
        printf("InputScript: line %d ignored (the script is full: %d entries, a tap takes two)\n", line_no,
               kInputScriptMaxEntries);
      else
        printf("InputScript: line %d ignored (bad entry)\n", line_no);
      ++bad;
    }
    p += len;
    if (*p == '\n') ++p;
  }
  std::stable_sort(g_entries, g_entries + g_count, [](const Entry& a, const Entry& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
  });
  return bad;
}

namespace {
// What a path that is not a regular file names instead, for the log.
const char* FileKind(mode_t mode) {
  struct Kind {
    mode_t type;
    const char* name;
  };
  static const Kind kKinds[] = {{S_IFDIR, "a directory"},   {S_IFCHR, "a character device"},
                                {S_IFBLK, "a block device"}, {S_IFIFO, "a FIFO"},
                                {S_IFSOCK, "a socket"}};
  for (const Kind& k : kKinds) {
    if ((mode & S_IFMT) == k.type) return k.name;
  }
  return "of an unknown kind";
}
}  // namespace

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
    printf("InputScriptLoad: '%s' is %s, not a regular file\n", path, FileKind(st.st_mode));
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

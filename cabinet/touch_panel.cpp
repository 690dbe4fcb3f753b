/*
 * Turns the touch controller's serial bytes into one touch record per game update. The reader
 * thread finds a frame, checks it and stores it in g_sample under g_sample_lock; TouchPanelUpdate
 * takes that sample, flips and calibrates it, and shifts the history. TouchPanelStart stops an
 * earlier reader before it clears the records and starts a new one, and TouchPanelStop wakes the
 * thread through a pipe and joins it. g_touch and g_history have no lock, so start, update and the
 * getters belong on one thread.
 */
#include "cabinet/touch_panel.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "cabinet/settings.h"
#include "cabinet/servicelib/device_io.h"
#include "platform/sim_touch.h"

const char kTouchDevicePath[] = "/dev/tts/0";

namespace {
// Shared with the reader thread under g_sample_lock.
struct TouchSample {
  int32_t frames;  // game updates since the last accepted frame
  uint8_t status;
  uint16_t y;
  uint16_t x;
};

pthread_mutex_t g_sample_lock = PTHREAD_MUTEX_INITIALIZER;
TouchSample g_sample;

TouchInput g_touch;
TouchInput g_history[kTouchHistory];

struct Reader {
  pthread_t thread;
  bool running;
  bool opened_sim;  // the simulated panel was opened for this reader
  int wake[2];      // written to stop the thread
  char path[256];
};
Reader g_reader = {pthread_t(), false, false, {-1, -1}, {0}};
char g_path_override[256];
std::atomic<uint32_t> g_flushes{0};
std::atomic<uint32_t> g_accepted{0};
std::atomic<uint32_t> g_rejected{0};
std::atomic<uint32_t> g_in_frame{0};

enum ReadResult { kReadByte, kReadStop, kReadFail };

// One byte off the line; waits on the line and the wake pipe together so a
// stop request never waits for the controller.
ReadResult ReadOne(int fd, int wake, uint8_t* out) {
  for (;;) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return kReadFail;
    }
    // The wake pipe is looked at first, so a stop wins even when the line keeps delivering bytes.
    if (p[1].revents) return kReadStop;
    if (p[0].revents & POLLIN) {
      ssize_t n = read(fd, out, 1);
      if (n == 1) return kReadByte;
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return kReadFail;
    }
    // Tested after POLLIN, so bytes that arrived before a hang-up are still read.
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return kReadFail;
  }
}

// Raw 9600 baud, 8 data bits, no parity, one stop bit. VMIN 1 with VTIME 0 lets a read return as
// soon as one byte is there. A failure is printed and the reader carries on.
void SetLine(int fd) {
  termios t;
  memset(&t, 0, sizeof t);
  t.c_cflag = CS8 | CREAD | CLOCAL;
  t.c_iflag = IGNPAR;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  if (tcsetattr(fd, TCSANOW, &t) != 0) printf("TouchPanel: can't set up the serial line (%s)\n", strerror(errno));
}

void* TouchPanelThread(void*) {
  int fd = open(g_reader.path, O_RDONLY | O_NOCTTY);
  if (fd < 0) return nullptr;  // no panel: TouchInput never reports a touch
  SetLine(fd);
  int wake = g_reader.wake[0];
  uint8_t f[kTouchFrameSize];
  ReadResult r = kReadByte;
  while (r == kReadByte) {
    // Only frames that begin after the flush count: the sample is the newest.
    tcflush(fd, TCIFLUSH);
    // Counted after tcflush: a writer that waits for the count would otherwise risk losing its
    // bytes to the flush.
    g_flushes.fetch_add(1);
    // Skips bytes up to a head byte. A 0x55 in the middle of a packet also passes here; the tag
    // and checksum tests below are there to drop such a false start.
    do {
      r = ReadOne(fd, wake, &f[0]);
    } while (r == kReadByte && f[0] != kTouchFrameHead);
    g_in_frame.store(1);
    for (int i = 1; i < kTouchFrameSize && r == kReadByte; ++i) r = ReadOne(fd, wake, &f[i]);
    if (r != kReadByte) break;
    if (f[1] != kTouchFrameTag || f[9] != TouchFrameChecksum(f)) {
      g_rejected.fetch_add(1);
      g_in_frame.store(0);
      continue;
    }
    // One lock covers all four fields, so an update can't pair the X of one frame with the Y of
    // another.
    pthread_mutex_lock(&g_sample_lock);
    g_sample.y = static_cast<uint16_t>(f[5] | f[6] << 8);
    g_sample.x = static_cast<uint16_t>(f[3] | f[4] << 8);
    g_sample.status = f[2];
    g_sample.frames = 0;
    pthread_mutex_unlock(&g_sample_lock);
    g_accepted.fetch_add(1);
    g_in_frame.store(0);
  }
  // A stop or failure inside a frame leaves the loop with the flag still at 1.
  g_in_frame.store(0);
  // A line that fails for good would spin the loop: the panel goes silent.
  if (r == kReadFail) printf("TouchPanel: serial line '%s' failed; touch input stops\n", g_reader.path);
  close(fd);
  return nullptr;
}

// Keeps a calibration block with two equal points from dividing by zero.
int Div(int a, int b) { return a / (b == 0 ? 1 : b); }
}  // namespace

uint8_t TouchFrameChecksum(const uint8_t* frame) {
  // For status 1 and X = Y = 0x0800: 0xAA + 0x55 + 0x54 + 1 + 8 + 8 = 0x164, so the byte is 0x64.
  unsigned sum = 0xAA;
  for (int i = 0; i < 9; ++i) sum += frame[i];
  return static_cast<uint8_t>(sum);
}

void TouchFrameBuild(uint8_t* frame, uint8_t status, uint16_t x, uint16_t y) {
  frame[0] = kTouchFrameHead;
  frame[1] = kTouchFrameTag;
  frame[2] = status;
  frame[3] = static_cast<uint8_t>(x);
  frame[4] = static_cast<uint8_t>(x >> 8);
  frame[5] = static_cast<uint8_t>(y);
  frame[6] = static_cast<uint8_t>(y >> 8);
  frame[7] = 0;
  frame[8] = 0;
  frame[9] = TouchFrameChecksum(frame);
}

// Scales the two sides of the centre separately, so an off-centre panel still maps its middle to
// 320, 240. With left 204 and centre 2048, raw X 1126 gives 320 - 922 * 288 / 1844 = 176.
void TouchCalibrate(const int16_t* cal, int raw_x, int raw_y, int* x, int* y) {
  const int top = cal[0], left = cal[1], cx = cal[2], cy = cal[3], right = cal[4], bottom = cal[5];
  *x = raw_x < cx ? 320 - Div((cx - raw_x) * 288, cx - left) : 320 + Div((raw_x - cx) * 288, right - cx);
  *y = raw_y < cy ? 240 - Div((cy - raw_y) * 208, cy - top) : 240 + Div((raw_y - cy) * 208, bottom - cy);
}

void TouchPanelSetDevicePath(const char* path) {
  snprintf(g_path_override, sizeof g_path_override, "%s", path ? path : "");
}

void TouchPanelStart() {
  TouchPanelStop();
  memset(&g_touch, 0, sizeof g_touch);
  memset(g_history, 0, sizeof g_history);
  pthread_mutex_lock(&g_sample_lock);
  memset(&g_sample, 0, sizeof g_sample);
  pthread_mutex_unlock(&g_sample_lock);
  g_flushes.store(0);
  g_accepted.store(0);
  g_rejected.store(0);

  const char* path = g_path_override;
  g_reader.opened_sim = false;
  if (path[0] == '\0') {
    if (DevIoBackend() == kDevIoReal) {
      path = kTouchDevicePath;
    } else {
      g_reader.opened_sim = SimTouchOpen();
      path = SimTouchSlavePath();
    }
  }
  if (path[0] == '\0') return;
  snprintf(g_reader.path, sizeof g_reader.path, "%s", path);
  if (pipe(g_reader.wake) != 0) {
    printf("TouchPanel: can't start the reader (%s)\n", strerror(errno));
    g_reader.wake[0] = g_reader.wake[1] = -1;
    return;
  }
  if (pthread_create(&g_reader.thread, nullptr, TouchPanelThread, nullptr) != 0) {
    printf("TouchPanel: can't start the reader thread\n");
    close(g_reader.wake[0]);
    close(g_reader.wake[1]);
    // The closed descriptors are set to -1 so that TouchPanelStop doesn't close them again.
    // opened_sim stays set, and the simulated panel is closed there.
    g_reader.wake[0] = g_reader.wake[1] = -1;
    return;
  }
  g_reader.running = true;
}

void TouchPanelStop() {
  if (g_reader.running) {
    const uint8_t stop = 1;
    ssize_t n;
    do {
      n = write(g_reader.wake[1], &stop, 1);
    } while (n < 0 && errno == EINTR);
    // The join comes before the pipe is closed, because the thread still polls its other end until
    // it exits.
    pthread_join(g_reader.thread, nullptr);
    g_reader.running = false;
  }
  for (int& fd : g_reader.wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (g_reader.opened_sim) SimTouchClose();
  g_reader.opened_sim = false;
}

void TouchPanelUpdate() {
  pthread_mutex_lock(&g_sample_lock);
  if (g_sample.frames < INT32_MAX) g_sample.frames += 1;
  g_touch.raw_x = g_sample.x;
  g_touch.raw_y = g_sample.y;
  uint8_t status = g_sample.status;
  // The status taken here is still the old one: a touch is reported for
  // kTouchHoldFrames updates after the last frame.
  if (g_sample.frames > kTouchHoldFrames - 1) g_sample.status = 0;
  pthread_mutex_unlock(&g_sample_lock);

  memmove(&g_history[1], &g_history[0], (kTouchHistory - 1) * sizeof g_history[0]);
  // Flipped before calibration, which expects Y pointing down. With no frame yet, Y 0 becomes 4096
  // and the position means nothing, so look at held first.
  g_touch.raw_y = static_cast<uint16_t>(4096 - g_touch.raw_y);
  int x, y;
  TouchCalibrate(GetTouchCalibration(), g_touch.raw_x, g_touch.raw_y, &x, &y);
  g_touch.screen_x = static_cast<uint16_t>(x);
  g_touch.screen_y = static_cast<uint16_t>(y);
  g_touch.held = (status & 0x03) ? 1 : 0;
  // Set on the first update of a touch: after the shift above, entry 1 is the previous update.
  g_touch.pressed = g_touch.held & ~g_history[1].held;
  g_history[0] = g_touch;
}

const TouchInput* GetTouchInput() { return &g_touch; }

const TouchInput* GetTouchHistory(int n) { return n >= 0 && n < kTouchHistory ? &g_history[n] : nullptr; }

TouchReaderCounts TouchPanelReaderCounts() {
  TouchReaderCounts c;
  c.accepted = g_accepted.load();
  c.rejected = g_rejected.load();
  c.flushes = g_flushes.load();
  c.in_frame = g_in_frame.load();
  return c;
}

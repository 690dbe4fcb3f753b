#include "platform/sim_touch.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/touch_panel.h"
#include "framework/bitset.h"
#include "framework/game_work.h"

namespace {
// The panel's own geometry: the factory calibration points.
const int kTop = 273, kLeft = 204, kCentreX = 2048, kCentreY = 2048, kRight = 3891, kBottom = 3822;
const long kSendPeriodNs = 10 * 1000 * 1000;

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t g_write_lock = PTHREAD_MUTEX_INITIALIZER;  // keeps writes whole
pthread_cond_t g_wake;
pthread_t g_sender;
bool g_open;
bool g_stop;
bool g_kick;
bool g_paced = true;   // false: a frame only for a set or a refresh
bool g_send_asked;     // a set or a refresh wants a frame accepted
uint32_t g_ask_base;   // reader's accepted count when it was asked
int g_master = -1;
int g_slave = -1;  // kept open so the line stays up between readers
char g_slave_path[128];

uint8_t g_status;
uint16_t g_panel_x, g_panel_y;
uint32_t g_accepted_at_set;  // reader's accepted count when the state was set

bool g_mouse_down;

int CeilDiv(int a, int b) { return (a + b - 1) / b; }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// g_write_lock held.
bool WriteLocked(const uint8_t* bytes, size_t n) {
  if (g_master < 0) return false;
  ssize_t w;
  do {
    w = write(g_master, bytes, n);
  } while (w < 0 && errno == EINTR);
  return w == static_cast<ssize_t>(n);
}

bool WriteBytes(const uint8_t* bytes, size_t n) {
  pthread_mutex_lock(&g_write_lock);
  bool ok = WriteLocked(bytes, n);
  pthread_mutex_unlock(&g_write_lock);
  return ok;
}

void* SenderThread(void*) {
  pthread_mutex_lock(&g_lock);
  while (!g_stop) {
    // Unpaced, a frame goes out again on the beat until one is accepted
    // (the reader's flush may drop one that came while it was busy).
    if (g_send_asked && TouchPanelReaderCounts().accepted != g_ask_base) g_send_asked = false;
    if ((g_status & 0x03) && (g_paced || g_send_asked)) {
      // The frame is built and written under the write lock, so once a set
      // has passed that lock no frame of the state before it is still to come.
      pthread_mutex_unlock(&g_lock);
      pthread_mutex_lock(&g_write_lock);
      pthread_mutex_lock(&g_lock);
      uint8_t frame[kTouchFrameSize];
      bool send = (g_status & 0x03) != 0;
      TouchFrameBuild(frame, g_status, g_panel_x, g_panel_y);
      pthread_mutex_unlock(&g_lock);
      if (send) WriteLocked(frame, sizeof frame);  // a full line drops frames, as a real one would
      pthread_mutex_unlock(&g_write_lock);
      pthread_mutex_lock(&g_lock);
    }
    timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += kSendPeriodNs;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_nsec -= 1000000000L;
      until.tv_sec += 1;
    }
    g_kick = false;
    while (!g_stop && !g_kick) {
      if (pthread_cond_timedwait(&g_wake, &g_lock, &until) == ETIMEDOUT) break;
    }
  }
  pthread_mutex_unlock(&g_lock);
  return nullptr;
}

void SetLocked(uint8_t status, uint16_t x, uint16_t y) {
  g_status = status;
  g_panel_x = x;
  g_panel_y = y;
  g_accepted_at_set = TouchPanelReaderCounts().accepted;
  g_ask_base = g_accepted_at_set;
  g_send_asked = true;
  g_kick = true;
  pthread_cond_signal(&g_wake);
}

void CloseFds() {
  if (g_slave >= 0) close(g_slave);
  if (g_master >= 0) close(g_master);
  g_slave = g_master = -1;
  g_slave_path[0] = '\0';
}

void SleepMs(int ms) {
  timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

int TouchMonitorLeft() { return BitSetTest(gGameWork.SettingsBits, kSettingScreensSwapped) ? 640 : 0; }

bool OnTouchMonitor(int x, int y) {
  int left = TouchMonitorLeft();
  return x >= left && x < left + 640 && y >= 0 && y < 480;
}

void MouseTouch(bool down, int x, int y) { SimTouchSet(down && OnTouchMonitor(x, y), x - TouchMonitorLeft(), y); }
}  // namespace

bool SimTouchOpen() {
  pthread_mutex_lock(&g_lock);
  if (g_open) {
    pthread_mutex_unlock(&g_lock);
    return true;
  }
  bool ok = false;
  g_master = posix_openpt(O_RDWR | O_NOCTTY);
  if (g_master >= 0 && grantpt(g_master) == 0 && unlockpt(g_master) == 0 &&
      ptsname_r(g_master, g_slave_path, sizeof g_slave_path) == 0) {
    g_slave = open(g_slave_path, O_RDWR | O_NOCTTY);
    if (g_slave >= 0) {
      // Raw from the start: no echo back into the controller's side.
      termios t;
      if (tcgetattr(g_slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(g_slave, TCSANOW, &t);
      }
      fcntl(g_master, F_SETFL, fcntl(g_master, F_GETFL) | O_NONBLOCK);
      pthread_condattr_t attr;
      pthread_condattr_init(&attr);
      pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
      pthread_cond_init(&g_wake, &attr);
      pthread_condattr_destroy(&attr);
      g_stop = false;
      ok = pthread_create(&g_sender, nullptr, SenderThread, nullptr) == 0;
      if (!ok) pthread_cond_destroy(&g_wake);
    }
  }
  if (!ok) {
    printf("SimTouch: can't open a pseudo-terminal (%s)\n", strerror(errno));
    CloseFds();
  }
  g_open = ok;
  pthread_mutex_unlock(&g_lock);
  return ok;
}

void SimTouchClose() {
  pthread_mutex_lock(&g_lock);
  if (!g_open) {
    pthread_mutex_unlock(&g_lock);
    return;
  }
  g_stop = true;
  pthread_cond_signal(&g_wake);
  pthread_mutex_unlock(&g_lock);
  pthread_join(g_sender, nullptr);
  pthread_mutex_lock(&g_write_lock);
  pthread_mutex_lock(&g_lock);
  CloseFds();
  pthread_cond_destroy(&g_wake);
  g_open = false;
  g_status = 0;
  g_panel_x = g_panel_y = 0;
  g_mouse_down = false;
  g_paced = true;
  g_send_asked = false;
  pthread_mutex_unlock(&g_lock);
  pthread_mutex_unlock(&g_write_lock);
}

const char* SimTouchSlavePath() { return g_slave_path; }

void SimTouchToPanel(int x, int y, uint16_t* panel_x, uint16_t* panel_y) {
  int rx = x < 320 ? kCentreX - CeilDiv((320 - x) * (kCentreX - kLeft), 288)
                   : kCentreX + CeilDiv((x - 320) * (kRight - kCentreX), 288);
  int ry = y < 240 ? kCentreY - CeilDiv((240 - y) * (kCentreY - kTop), 208)
                   : kCentreY + CeilDiv((y - 240) * (kBottom - kCentreY), 208);
  *panel_x = static_cast<uint16_t>(Clamp(rx, 0, 4095));
  *panel_y = static_cast<uint16_t>(Clamp(4096 - ry, 0, 4095));
}

void SimTouchSet(bool pressed, int x, int y) {
  uint16_t px, py;
  SimTouchToPanel(Clamp(x, 0, 639), Clamp(y, 0, 479), &px, &py);
  SimTouchSetRaw(pressed ? 0x01 : 0x00, px, py);
}

void SimTouchSetRaw(uint8_t status, uint16_t panel_x, uint16_t panel_y) {
  pthread_mutex_lock(&g_lock);
  SetLocked(status, panel_x, panel_y);
  pthread_mutex_unlock(&g_lock);
}

void SimTouchSetPaced(bool paced) {
  pthread_mutex_lock(&g_lock);
  g_paced = paced;
  pthread_mutex_unlock(&g_lock);
}

bool SimTouchWrite(const uint8_t* bytes, size_t n) { return WriteBytes(bytes, n); }

bool SimTouchSync(int timeout_ms) {
  long deadline = NowMs() + timeout_ms;
  // A frame the sender began before the set is on the line once this passes.
  pthread_mutex_lock(&g_write_lock);
  pthread_mutex_unlock(&g_write_lock);
  for (;;) {
    pthread_mutex_lock(&g_lock);
    bool open = g_open;
    bool touched = (g_status & 0x03) != 0;
    uint32_t base = g_accepted_at_set;
    // Paced, one frame may have been on its way when the state was set and
    // the second accepted frame began after it; unpaced, nothing else is sent.
    uint32_t wanted = g_paced ? 2 : 1;
    int queued = 0;
    if (open && ioctl(g_slave, FIONREAD, &queued) != 0) queued = 0;
    pthread_mutex_unlock(&g_lock);
    if (open) {
      TouchReaderCounts c = TouchPanelReaderCounts();
      if (touched && c.accepted - base >= wanted) return true;
      // Let go: every byte sent is read and the last frame taken or dropped.
      if (!touched && queued == 0 && c.in_frame == 0) return true;
    }
    if (NowMs() >= deadline) return false;
    SleepMs(1);
  }
}

bool SimTouchRefresh(int timeout_ms) {
  pthread_mutex_lock(&g_lock);
  bool touched = g_open && (g_status & 0x03) != 0;
  uint32_t base = TouchPanelReaderCounts().accepted;
  if (touched) {
    g_ask_base = base;
    g_send_asked = true;
    g_kick = true;
    pthread_cond_signal(&g_wake);
  }
  pthread_mutex_unlock(&g_lock);
  if (!touched) return true;
  long deadline = NowMs() + timeout_ms;
  while (TouchPanelReaderCounts().accepted == base) {
    if (NowMs() >= deadline) return false;
    SleepMs(1);
  }
  return true;
}

void SimTouchMouseButton(int button, int state, int x, int y) {
  if (button != 0) return;  // left button
  bool down = state == 0;
  if (down && !OnTouchMonitor(x, y)) return;  // a press on the game monitor is the gun's
  pthread_mutex_lock(&g_lock);
  bool was_down = g_mouse_down;
  g_mouse_down = down;
  pthread_mutex_unlock(&g_lock);
  if (down || was_down) MouseTouch(down, x, y);
}

void SimTouchMouseMotion(int x, int y) {
  pthread_mutex_lock(&g_lock);
  bool down = g_mouse_down;
  pthread_mutex_unlock(&g_lock);
  if (down) MouseTouch(true, x, y);
}

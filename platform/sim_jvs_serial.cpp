/*
 * A worker thread polls one descriptor, gathers its bytes into whole escaped packets, runs each
 * through SimJvsTransfer and writes the reply back. All state sits in one global server, so a
 * single line is served at a time; the stop flag, request count and noise mode are atomic because
 * callers and the thread share them. Plugging builds a pseudo-terminal and starts the thread on
 * its master end; unplugging joins the thread before closing either end.
 */
#include "platform/sim_jvs_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "cabinet/servicelib/jvs_frame.h"
#include "platform/sim_jvs_board.h"

namespace {
struct Server {
  int fd;
  pthread_t thread;
  bool running;
  std::atomic<bool> stop;
  std::atomic<uint32_t> requests;
  std::atomic<int> noise;
};
Server g_server;

bool WriteAll(int fd, const uint8_t* p, int n) {
  int done = 0;
  while (done < n) {
    ssize_t w = write(fd, p + done, static_cast<size_t>(n - done));
    if (w <= 0) return false;
    done += static_cast<int>(w);
  }
  return true;
}

// The escaped packet p of n bytes readdressed to node, its checksum made
// right again; the escaped result's size.
int Readdress(const uint8_t* p, int n, uint8_t node, uint8_t* out) {
  uint8_t plain[kJvsFrameMax];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    // An escaped byte travels as one less than its value: 0xD0 0xDF becomes 0xE0 here.
    if (i > 0 && p[i] == kJvsEscape && i + 1 < n) plain[m++] = static_cast<uint8_t>(p[++i] + 1);
    else plain[m++] = p[i];
  }
  if (m < 4) return 0;
  plain[1] = node;
  uint8_t sum = 0;
  // The sum skips the sync and the checksum itself: E0 00 03 01 01 05 sent to node 01 ends in 06.
  for (int i = 1; i < m - 1; ++i) sum = static_cast<uint8_t>(sum + plain[i]);
  plain[m - 1] = sum;
  int o = 0;
  for (int i = 0; i < m; ++i) {
    if (i > 0 && (plain[i] == kJvsEscape || plain[i] == kJvsSync)) {
      out[o++] = kJvsEscape;
      out[o++] = static_cast<uint8_t>(plain[i] - 1);
    } else {
      out[o++] = plain[i];
    }
  }
  return o;
}

void Serve(int fd, const uint8_t* request, int n) {
  uint8_t reply[kJvsFrameMax];
  uint32_t delay = 0;
  int noise = g_server.noise.load();
  // The echo goes out before the chain runs, so it appears even when no board answers.
  if (noise == kSimJvsEcho && !WriteAll(fd, request, n)) return;
  int r = SimJvsTransfer(request, static_cast<size_t>(n), reply, sizeof reply, &delay);
  ++g_server.requests;
  if (r <= 0) return;
  if (delay) usleep(delay);
  if (noise == kSimJvsForeign) {
    // Escaping can turn one byte into two, hence the doubled size.
    uint8_t other[2 * kJvsFrameMax];
    if (!WriteAll(fd, other, Readdress(reply, r, 0x01, other))) return;
  }
  WriteAll(fd, reply, r);
}

void* Run(void*) {
  JvsFrame frame;
  JvsFrameClear(&frame);
  while (!g_server.stop.load()) {
    struct pollfd p = {g_server.fd, POLLIN, 0};
    // The 10 ms timeout lets the loop notice the stop flag on a silent line.
    if (poll(&p, 1, 10) <= 0) continue;
    uint8_t buf[256];
    ssize_t r = read(g_server.fd, buf, sizeof buf);
    if (r <= 0) {
      usleep(1000);  // the other end is not open (yet)
      continue;
    }
    for (ssize_t i = 0; i < r; ++i) {
      // The frame outlives each read, so a packet split over several reads still completes.
      if (JvsFrameFeed(&frame, buf[i])) {
        Serve(g_server.fd, frame.line, frame.escaped);
        JvsFrameClear(&frame);
      }
    }
  }
  return nullptr;
}
}  // namespace

bool SimJvsSerialStart(int fd) {
  if (g_server.running) return false;
  g_server.fd = fd;
  // A previous stop leaves this flag set; it must be cleared before the thread starts.
  g_server.stop = false;
  g_server.requests = 0;
  if (pthread_create(&g_server.thread, nullptr, Run, nullptr) != 0) return false;
  g_server.running = true;
  return true;
}

void SimJvsSerialStop() {
  if (!g_server.running) return;
  g_server.stop = true;
  pthread_join(g_server.thread, nullptr);
  g_server.running = false;
}

uint32_t SimJvsSerialRequests() { return g_server.requests.load(); }

void SimJvsSerialSetNoise(SimJvsLineNoise noise) { g_server.noise.store(noise); }

bool SimJvsSerialPlug(const char* link, SimJvsLine* line) {
  if (openpty(&line->master, &line->slave, nullptr, nullptr, nullptr) != 0) return false;
  // Only the device path leads to this end: closing ours pulls the line.
  fcntl(line->master, F_SETFD, FD_CLOEXEC);
  fcntl(line->slave, F_SETFD, FD_CLOEXEC);
  struct termios t;
  if (tcgetattr(line->slave, &t) != 0) return false;
  cfmakeraw(&t);
  if (tcsetattr(line->slave, TCSANOW, &t) != 0) return false;
  remove(link);
  if (symlink(ttyname(line->slave), link) != 0) return false;
  // Recorded only once the symlink exists, so unplugging never removes a path that plugging did
  // not create.
  snprintf(line->link, sizeof line->link, "%s", link);
  return SimJvsSerialStart(line->master);
}

void SimJvsSerialUnplug(SimJvsLine* line) {
  SimJvsSerialStop();
  if (line->link[0] != '\0') remove(line->link);
  line->link[0] = '\0';
  if (line->master >= 0) close(line->master);
  if (line->slave >= 0) close(line->slave);
  line->master = line->slave = -1;
}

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
};
Server g_server;

void Serve(int fd, const uint8_t* request, int n) {
  uint8_t reply[kJvsFrameMax];
  uint32_t delay = 0;
  int r = SimJvsTransfer(request, static_cast<size_t>(n), reply, sizeof reply, &delay);
  ++g_server.requests;
  if (r <= 0) return;
  if (delay) usleep(delay);
  int done = 0;
  while (done < r) {
    ssize_t w = write(fd, reply + done, static_cast<size_t>(r - done));
    if (w <= 0) return;
    done += static_cast<int>(w);
  }
}

void* Run(void*) {
  JvsFrame frame;
  JvsFrameClear(&frame);
  while (!g_server.stop.load()) {
    struct pollfd p = {g_server.fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    uint8_t buf[256];
    ssize_t r = read(g_server.fd, buf, sizeof buf);
    if (r <= 0) {
      usleep(1000);  // the other end is not open (yet)
      continue;
    }
    for (ssize_t i = 0; i < r; ++i) {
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

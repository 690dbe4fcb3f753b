#include "cabinet/jvs_serial.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "cabinet/servicelib/jvs_frame.h"
#include "cabinet/servicelib/tq_jvs.h"
#include "framework/clock.h"

namespace {
enum : uint8_t {
  kBroadcast = 0xFF,
  kCmdReadId = 0x10,       // identification text
  kCmdFeatures = 0x14,     // the last of the node-information requests, from 0x11
  kCmdReset = 0xF0,
  kCmdSetAddress = 0xF1,
};
enum TransferState : uint8_t { kFree = 0, kQueued, kSent, kDone, kFailed };
enum { kNodes = 256, kWriteWaitMs = 20 };

struct Transfer {
  TransferState state;
  uint8_t line[kJvsFrameMax];
  int n;
  uint8_t reply[kJvsFrameMax];
  int reply_n;
  uint32_t sent_at;
  // The line it was made for: the open count when it was queued, and
  // whether the line was open then.
  uint32_t for_opens;
  bool for_open_line;
};

struct SerialLine {
  char path[256];
  int fd;
  JvsModemReader modem;
  Transfer transfer[kNodes];  // by node byte
  uint8_t queue[kNodes];      // nodes in send order
  int queued;
  JvsFrame frame;
  // The request written before the head's: its echo may still come while
  // the next one waits (nobody answers a reset, a late reply is given up).
  uint8_t previous[kJvsFrameMax];
  int previous_n;
  // Sense without the carrier line: what the bus did since its last reset.
  bool after_reset;
  bool address_answered;
  bool wired;
  JvsSerialCounts counts;
};
SerialLine g_line;
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<uint32_t> g_reply_micros{kJvsSerialReplyMicros};

uint32_t StartWindow() {
  uint32_t poll = g_reply_micros.load();
  return poll > kJvsSerialStartReplyMicros ? poll : kJvsSerialStartReplyMicros;
}

int ModemBits(int fd) {
  int bits = 0;
  return ioctl(fd, TIOCMGET, &bits) == 0 ? bits : -1;
}

bool OpenLine() {
  SerialLine& l = g_line;
  if (l.fd >= 0) return true;
  int fd = open(l.path, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct termios t;
  if (tcgetattr(fd, &t) != 0) {
    printf("JvsSerial: %s is not a serial line (%s)\n", l.path, strerror(errno));
    close(fd);
    return false;
  }
  cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B115200);
  cfsetospeed(&t, B115200);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    printf("JvsSerial: cannot set up %s (%s)\n", l.path, strerror(errno));
    close(fd);
    return false;
  }
  tcflush(fd, TCIOFLUSH);
  l.fd = fd;
  JvsFrameClear(&l.frame);
  ++l.counts.opens;
  printf("JvsSerial: %s open\n", l.path);
  return true;
}

void HangUp() {
  SerialLine& l = g_line;
  if (l.fd < 0) return;
  close(l.fd);
  l.fd = -1;
  ++l.counts.hangups;
  printf("JvsSerial: %s lost\n", l.path);
}

void PopHead(TransferState result) {
  SerialLine& l = g_line;
  if (l.queued == 0) return;
  Transfer& t = g_line.transfer[l.queue[0]];
  if (t.state == kSent) {
    memcpy(l.previous, t.line, static_cast<size_t>(t.n));
    l.previous_n = t.n;
  }
  t.state = result;
  memmove(l.queue, l.queue + 1, static_cast<size_t>(l.queued - 1));
  --l.queued;
}

bool WriteAll(const uint8_t* p, int n) {
  SerialLine& l = g_line;
  int done = 0;
  while (done < n) {
    ssize_t w = write(l.fd, p + done, static_cast<size_t>(n - done));
    if (w > 0) {
      done += static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno == EAGAIN) {
      struct pollfd pf = {l.fd, POLLOUT, 0};
      if (poll(&pf, 1, kWriteWaitMs) > 0) continue;
    }
    return false;
  }
  return true;
}

// A packet for a node read while the head transfer waits for its reply:
// dropped, the bytes after it read on. The echo of the request itself is what
// a half-duplex line shows; anything else is named.
bool Echoes(const uint8_t* line, int n) {
  const JvsFrame& f = g_line.frame;
  return f.escaped == n && memcmp(f.line, line, static_cast<size_t>(n)) == 0;
}

void Refuse(const Transfer& t) {
  SerialLine& l = g_line;
  if (Echoes(t.line, t.n) || Echoes(l.previous, l.previous_n)) {
    ++l.counts.echoes;
  } else {
    ++l.counts.refused;
    printf("JvsSerial: a packet for node %02X, not the host, refused; the reply is still awaited\n", l.frame.node);
  }
  JvsFrameClear(&l.frame);
}

// A transfer queued while the line was open goes out on that same opening;
// one queued while it was closed only on the device's first opening.
bool MadeForThisLine(const Transfer& t) {
  const SerialLine& l = g_line;
  return t.for_open_line ? t.for_opens == l.counts.opens : t.for_opens == 0;
}

// Moves the head transfer on: sends it, reads its reply, times it out; then
// the next one. Lock held.
void Pump() {
  SerialLine& l = g_line;
  while (l.queued > 0) {
    uint8_t node = l.queue[0];
    Transfer& t = l.transfer[node];
    if (!OpenLine()) {
      PopHead(kFailed);
      continue;
    }
    if (t.state == kQueued && !MadeForThisLine(t)) {
      // Made for the line that was lost (the poll has not seen it come
      // back): it fails unsent, so what goes first on the new line is what
      // the poll sends once it knows.
      PopHead(kFailed);
      continue;
    }
    if (t.state == kQueued) {
      tcflush(l.fd, TCIFLUSH);  // what is left of a reply given up on
      JvsFrameClear(&l.frame);
      if (!WriteAll(t.line, t.n)) {
        HangUp();
        PopHead(kFailed);
        continue;
      }
      ++l.counts.sent;
      t.state = kSent;
      t.sent_at = GetTimeMicros();
      if (node == kBroadcast && t.n > 3 && t.line[3] == kCmdReset) {
        // Nobody answers a reset.
        l.after_reset = true;
        l.address_answered = false;
        t.reply_n = 0;
        PopHead(kDone);
        continue;
      }
    }
    uint8_t buf[256];
    ssize_t r;
    bool complete = false;
    while (!complete && (r = read(l.fd, buf, sizeof buf)) > 0) {
      for (ssize_t i = 0; i < r && !complete; ++i) {
        if (!JvsFrameFeed(&l.frame, buf[i])) continue;
        complete = l.frame.node == kJvsHost;
        if (!complete) Refuse(t);
      }
    }
    // Raw mode without a minimum count reads 0 bytes when none are there; a
    // line that hung up fails the read.
    if (!complete && r < 0 && errno != EAGAIN && errno != EINTR) {
      HangUp();
      PopHead(kFailed);
      continue;
    }
    bool set_address = node == kBroadcast && t.n > 3 && t.line[3] == kCmdSetAddress;
    if (complete) {
      memcpy(t.reply, l.frame.line, static_cast<size_t>(l.frame.escaped));
      t.reply_n = l.frame.escaped;
      JvsFrameClear(&l.frame);
      ++l.counts.replies;
      if (set_address) {
        l.after_reset = false;
        l.address_answered = true;
      }
      PopHead(kDone);
      continue;
    }
    if (TimeDiffMicros(GetTimeMicros(), t.sent_at) > JvsSerialReplyWindow(t.line, t.n)) {
      ++l.counts.timeouts;
      if (set_address) {
        l.after_reset = false;
        l.address_answered = false;
      }
      PopHead(kFailed);
      continue;
    }
    return;  // the head's reply is still coming
  }
}

int SerialSend(uint8_t node, const uint8_t* line, int n) {
  if (n <= 0 || n > kJvsFrameMax) return -1;
  pthread_mutex_lock(&g_lock);
  SerialLine& l = g_line;
  Transfer& t = l.transfer[node];
  // A transfer the library no longer waits for (it was shut down meanwhile)
  // gives way to the new one.
  for (int i = 0; i < l.queued; ++i) {
    if (l.queue[i] != node) continue;
    memmove(l.queue + i, l.queue + i + 1, static_cast<size_t>(l.queued - i - 1));
    --l.queued;
    break;
  }
  memcpy(t.line, line, static_cast<size_t>(n));
  t.n = n;
  t.state = kQueued;
  t.for_opens = l.counts.opens;
  t.for_open_line = l.fd >= 0;
  l.queue[l.queued++] = node;
  Pump();
  pthread_mutex_unlock(&g_lock);
  return 0;
}

int SerialPoll(uint8_t node, uint8_t* out, int size) {
  pthread_mutex_lock(&g_lock);
  Pump();
  Transfer& t = g_line.transfer[node];
  int result = 0;
  if (t.state == kDone) {
    result = t.reply_n > 0 && t.reply_n <= size ? t.reply_n : -1;
    if (result > 0) memcpy(out, t.reply, static_cast<size_t>(t.reply_n));
    t.state = kFree;
  } else if (t.state == kFailed || t.state == kFree) {
    result = -1;
    t.state = kFree;
  }
  pthread_mutex_unlock(&g_lock);
  return result;
}

int SerialSense(uint32_t* out) {
  pthread_mutex_lock(&g_lock);
  SerialLine& l = g_line;
  uint32_t sense = 2;  // no board
  if (OpenLine()) {
    int bits = l.modem(l.fd);
    if (l.after_reset) {
      // A board without an address pulls the line: that shows it is wired.
      l.wired = bits >= 0 && (bits & TIOCM_CAR);
      sense = 3;
    } else if (l.wired) {
      sense = bits >= 0 && (bits & TIOCM_CAR) ? 3 : 1;
    } else {
      sense = l.address_answered ? 1 : 2;
    }
  }
  pthread_mutex_unlock(&g_lock);
  *out = sense;
  return 0;
}

uint32_t SerialOpens() {
  pthread_mutex_lock(&g_lock);
  uint32_t opens = g_line.counts.opens;
  pthread_mutex_unlock(&g_lock);
  return opens;
}

const TqJvsTransport kSerialTransport = {SerialSend, SerialPoll, SerialSense, SerialOpens};
}  // namespace

int JvsSerialStart(const char* device) {
  pthread_mutex_lock(&g_lock);
  SerialLine& l = g_line;
  if (l.fd > 0) close(l.fd);
  JvsModemReader modem = l.modem ? l.modem : ModemBits;
  memset(&l, 0, sizeof l);
  l.fd = -1;
  l.modem = modem;
  int w = snprintf(l.path, sizeof l.path, "%s", device ? device : "");
  bool fits = w > 0 && static_cast<size_t>(w) < sizeof l.path;
  if (!fits) l.path[0] = '\0';
  bool open = fits && OpenLine();
  pthread_mutex_unlock(&g_lock);
  tqJvsSetTransport(&kSerialTransport);
  printf("JvsSerialStart: %s: replies within %u ms for the start-up steps, %u ms for the polls\n",
         fits ? l.path : "(none)", StartWindow() / 1000u, g_reply_micros.load() / 1000u);
  if (!open) {
    printf("JvsSerialStart: %s does not open (%s); waiting for it\n", device ? device : "(none)",
           fits ? strerror(errno) : "path too long");
    return -1;
  }
  return 0;
}

void JvsSerialStop() {
  tqJvsSetTransport(nullptr);
  pthread_mutex_lock(&g_lock);
  if (g_line.fd >= 0) close(g_line.fd);
  g_line.fd = -1;
  g_line.queued = 0;
  for (Transfer& t : g_line.transfer) t.state = kFree;
  pthread_mutex_unlock(&g_lock);
}

JvsSerialCounts JvsSerialGetCounts() {
  pthread_mutex_lock(&g_lock);
  JvsSerialCounts c = g_line.counts;
  pthread_mutex_unlock(&g_lock);
  return c;
}

void JvsSerialSetModemReader(JvsModemReader reader) {
  pthread_mutex_lock(&g_lock);
  g_line.modem = reader ? reader : ModemBits;
  pthread_mutex_unlock(&g_lock);
}

void JvsSerialSetReplyMicros(uint32_t micros) { g_reply_micros.store(micros ? micros : kJvsSerialReplyMicros); }

uint32_t JvsSerialReplyWindow(const uint8_t* line, int n) {
  // The first command follows sync, node and length (which a long packet
  // may carry escaped); none of these commands' opcodes is escaped.
  int at = line && n > 2 && line[2] == kJvsEscape ? 4 : 3;
  uint8_t op = line && n > at ? line[at] : 0;
  bool start_step = op == kCmdSetAddress || (op >= kCmdReadId && op <= kCmdFeatures);
  return start_step ? StartWindow() : g_reply_micros.load();
}

// libasound is opened at run time, so a machine without it (or without any
// sound card, as in CI) builds and runs the same program on the fallback.
#include "platform/sound_out.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform/output_file.h"
#include "platform/sound_kit.h"

namespace {
// Sends audio pulled from a registered callback to a sound device, to a WAV file, or nowhere but
// at the same pace. Create, set the callback, start, stop, destroy is the order of calls. In
// threaded mode the output thread tries the device and drops to the clock-paced fallback when that
// fails. In frame-locked mode no thread exists and the caller's steps pull the audio, so the
// amount rendered depends only on the frames asked for. Both modes share the fill routine and the
// WAV sink, which keeps its header close to the data written so far.
const uint32_t kFramesPerWake = 1024;  // about 21 ms of audio a wake-up
const int kHeaderBytes = 44;

// Lowest byte first whatever the machine's order: 48000 (0xBB80) in 4 bytes becomes 80 BB 00 00.
void PutLe(uint8_t* p, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The header goes in place at the file's start; a failure there is the
// caller's to report.
bool WriteHeader(KitWavSink* s) {
  uint8_t h[kHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // A frame is 4 bytes. The cap keeps the 36 + data below within 32 bits: 0xFFFFFFDB + 36 is
  // exactly 0xFFFFFFFF, so a longer recording stays at the largest size instead of wrapping to a
  // small one.
  uint32_t data = uint32_t(s->frames * 4 > 0xFFFFFFDBull ? 0xFFFFFFDBull : s->frames * 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes, plus the samples.
  PutLe(h + 4, 36 + data, 4);
  PutLe(h + 16, 16, 4);
  PutLe(h + 20, 1, 2);
  PutLe(h + 22, 2, 2);
  PutLe(h + 24, kKitRate, 4);
  PutLe(h + 28, kKitRate * 4, 4);
  PutLe(h + 32, 4, 2);
  PutLe(h + 34, 16, 2);
  memcpy(h + 36, "data", 4);
  PutLe(h + 40, data, 4);
  return pwrite(s->fd, h, sizeof h, 0) == ssize_t(sizeof h);
}

// Writes all bytes at the offset; the bytes written land in *done.
bool WriteAll(int fd, const uint8_t* p, size_t n, off_t at, size_t* done) {
  *done = 0;
  while (*done < n) {
    ssize_t w = pwrite(fd, p + *done, n - *done, at + off_t(*done));
    // A signal before any byte was written is no failure; the same range is tried again.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller's message.
      if (w == 0) errno = ENOSPC;
      return false;
    }
    *done += size_t(w);
  }
  return true;
}

// The first failed write: said once, the file cut to its whole frames and
// its header made to count them.
void FailSink(KitWavSink* s, int err) {
  // Set first, so later writes return at once and closing does not try the header again.
  s->failed = true;
  fprintf(stderr, "KitWavSink_Write: %s: %s; the recording stops at %llu frames\n", s->path, strerror(err),
          static_cast<unsigned long long>(s->frames));
  // The frame count already includes the whole frames of the failed write. If 10 bytes of a first
  // write landed, it is 2, and the file is cut to 44 + 8 = 52 bytes.
  if (ftruncate(s->fd, off_t(kHeaderBytes + s->frames * 4)) != 0 || !WriteHeader(s))
    fprintf(stderr, "KitWavSink_Write: %s: the header could not be brought to %llu frames (%s)\n", s->path,
            static_cast<unsigned long long>(s->frames), strerror(errno));
}

// The few libasound calls we make, looked up at run time.
struct Alsa {
  void* lib;
  int (*open)(void**, const char*, int, int);
  int (*set_params)(void*, int, int, unsigned, unsigned, int, unsigned);
  long (*writei)(void*, const void*, unsigned long);
  int (*recover)(void*, int, int);
  int (*drain)(void*);
  int (*close)(void*);
};
const int kAlsaPlayback = 0;           // SND_PCM_STREAM_PLAYBACK
const int kAlsaS16Le = 2;              // SND_PCM_FORMAT_S16_LE
const int kAlsaRwInterleaved = 3;      // SND_PCM_ACCESS_RW_INTERLEAVED
const unsigned kAlsaLatencyUs = 50000;

// The library's own error lines, each written whole: its default handler
// writes one in three pieces, between which another thread's log line may
// land in the same pipe.
void AlsaErrorLine(const char* file, int line, const char* function, int err, const char* format, ...) {
  char text[512];
  int n = snprintf(text, sizeof text, "ALSA lib %s:%d:(%s) ", file, line, function);
  va_list args;
  va_start(args, format);
  // snprintf returns the length it wanted, not what fitted, so n is checked against the buffer
  // before each append; past the end, the size left would wrap around.
  if (n >= 0 && size_t(n) < sizeof text) n += vsnprintf(text + n, sizeof text - size_t(n), format, args);
  va_end(args);
  if (err != 0 && n >= 0 && size_t(n) < sizeof text)
    snprintf(text + n, sizeof text - size_t(n), ": %s", strerror(err < 0 ? -err : err));
  fprintf(stderr, "%s\n", text);
}

// On success the caller owns the library handle and must dlclose it; on failure nothing is left
// open. One missing function counts as failure, so callers need not check the pointers.
bool LoadAlsa(Alsa* a) {
  memset(a, 0, sizeof *a);
  a->lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!a->lib) return false;
  typedef void (*ErrorHandler)(const char*, int, const char*, int, const char*, ...);
  if (auto set_handler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(a->lib, "snd_lib_error_set_handler")))
    set_handler(AlsaErrorLine);
  a->open = reinterpret_cast<decltype(a->open)>(dlsym(a->lib, "snd_pcm_open"));
  a->set_params = reinterpret_cast<decltype(a->set_params)>(dlsym(a->lib, "snd_pcm_set_params"));
  a->writei = reinterpret_cast<decltype(a->writei)>(dlsym(a->lib, "snd_pcm_writei"));
  a->recover = reinterpret_cast<decltype(a->recover)>(dlsym(a->lib, "snd_pcm_recover"));
  a->drain = reinterpret_cast<decltype(a->drain)>(dlsym(a->lib, "snd_pcm_drain"));
  a->close = reinterpret_cast<decltype(a->close)>(dlsym(a->lib, "snd_pcm_close"));
  if (a->open && a->set_params && a->writei && a->recover && a->drain && a->close) return true;
  dlclose(a->lib);
  a->lib = nullptr;
  return false;
}
}  // namespace

struct KitSmpSoundOutput {
  KitOutputOptions options;
  KitOutputCallback callback;
  void* user;
  pthread_t thread;
  bool running;
  // Atomic because the caller's thread and the output thread both touch stop and sink. The options
  // and callback are plain fields, as they are set before the thread starts.
  std::atomic<bool> stop;
  std::atomic<int32_t> sink;
  KitWavSink wav;  // frame-locked output's
};

// Trailing slashes go first, so the file lands beside the directory, not in it: "/data/game/"
// gives "/data/game.sound_out.wav". A lone "/" is kept. Returns false when the path does not fit.
bool KitOutputWavPath(const char* data_root, char* out, size_t size) {
  if (!data_root || !out) return false;
  size_t n = strlen(data_root);
  while (n > 1 && data_root[n - 1] == '/') --n;
  int w = snprintf(out, size, "%.*s.sound_out.wav", int(n), data_root);
  return w > 0 && size_t(w) < size;
}

bool KitWavSink_Open(KitWavSink* sink, const char* path) {
  *sink = KitWavSink{};
  // Zero is a valid descriptor, so a sink that is not open holds -1.
  sink->fd = -1;
  snprintf(sink->path, sizeof sink->path, "%s", path ? path : "(none)");
  if (path == nullptr || !OutputPathUsable("KitWavSink_Open", path)) return false;
  sink->fd = OpenOutputFd(path);
  if (sink->fd < 0) {
    fprintf(stderr, "KitWavSink_Open: cannot write %s (%s)\n", path, strerror(errno));
    return false;
  }
  sink->open = true;
  // A failed header still returns true: the sink is open but marked failed, so writes are ignored
  // and closing still releases the descriptor.
  if (!WriteHeader(sink)) FailSink(sink, errno);
  return true;
}

void KitWavSink_Write(KitWavSink* sink, const int16_t* stereo, uint32_t frames) {
  if (!sink->open || sink->failed) return;
  // The samples are little-endian in the file, as on this machine.
  size_t done = 0;
  bool ok = WriteAll(sink->fd, reinterpret_cast<const uint8_t*>(stereo), size_t(frames) * 4,
                     off_t(kHeaderBytes + sink->frames * 4), &done);
  // Saved before other calls can change errno.
  int err = errno;
  uint64_t before = sink->frames;
  // Only whole frames count; the next write's offset is derived from this number.
  sink->frames += done / 4;
  if (!ok) {
    FailSink(sink, err);
    return;
  }
  // The division changes when a write crosses a second: from 47104 to 48128 frames it goes from 0
  // to 1. If the process dies, the header then lags the samples by about a second at most.
  if (before / kKitRate != sink->frames / kKitRate && !WriteHeader(sink)) FailSink(sink, errno);  // once a second
}

// Does nothing on a sink that never opened or is already closed, which the fallback and the
// frame-locked stop rely on.
void KitWavSink_Close(KitWavSink* sink) {
  if (!sink->open) return;
  if (!sink->failed && !WriteHeader(sink)) FailSink(sink, errno);
  close(sink->fd);
  sink->open = false;
  sink->fd = -1;
}

namespace {
void AddNs(timespec* t, long ns) {
  t->tv_nsec += ns;
  // clock_nanosleep rejects a nanosecond part of a full second or more, so the excess is carried
  // over.
  while (t->tv_nsec >= 1000000000L) {
    t->tv_nsec -= 1000000000L;
    ++t->tv_sec;
  }
}

void Fill(KitSmpSoundOutput* o, int16_t* buffer, uint32_t frames) {
  int32_t got = o->callback ? o->callback(o->user, buffer, 2, int32_t(frames)) : 0;
  if (got < 0) got = 0;
  // What the callback did not supply becomes silence. With 1000 of 1024 frames, clearing starts at
  // sample 2000 and covers 96 bytes.
  if (uint32_t(got) < frames) memset(buffer + 2 * got, 0, 4 * (frames - uint32_t(got)));
}

// Returns false whenever the fallback should take over, even in the middle of playing; true only
// after a requested stop.
bool RunDevice(KitSmpSoundOutput* o) {
  Alsa a;
  if (!LoadAlsa(&a)) {
    fprintf(stderr, "KitSmpSoundOutput: libasound not found, using the fallback\n");
    return false;
  }
  void* pcm = nullptr;
  int err = a.open(&pcm, "default", kAlsaPlayback, 0);
  if (err >= 0) err = a.set_params(pcm, kAlsaS16Le, kAlsaRwInterleaved, 2, kKitRate, 1, kAlsaLatencyUs);
  if (err < 0) {
    fprintf(stderr, "KitSmpSoundOutput: no \"default\" sound device (%d), using the fallback\n", err);
    if (pcm) a.close(pcm);
    dlclose(a.lib);
    return false;
  }
  o->sink = 1;
  int16_t buffer[2 * kKitPeriod];
  while (!o->stop) {
    Fill(o, buffer, kKitPeriod);
    // The blocking write paces this loop, so it needs no sleep.
    long n = a.writei(pcm, buffer, kKitPeriod);
    // Recovery readies the stream again after an underrun or a suspend; only when that fails is
    // the device given up.
    if (n < 0 && a.recover(pcm, int(n), 1) < 0) {
      fprintf(stderr, "KitSmpSoundOutput: device write failed (%ld), using the fallback\n", n);
      a.close(pcm);
      dlclose(a.lib);
      return false;
    }
  }
  // Lets the queued frames play out; closing straight away would cut off the tail.
  a.drain(pcm);
  a.close(pcm);
  dlclose(a.lib);
  return true;
}

void RunFallback(KitSmpSoundOutput* o) {
  KitWavSink wav{};
  bool to_file = o->options.fallback == kKitFallbackWav && KitWavSink_Open(&wav, o->options.wav_path);
  // The sink is 1 for the device, 2 for a WAV file, 3 for neither, and 0 until one is chosen.
  o->sink = to_file ? 2 : 3;
  int16_t buffer[2 * kFramesPerWake];
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  const long wake_ns = long(1000000000.0 * kFramesPerWake / kKitRate);
  while (!o->stop) {
    Fill(o, buffer, kFramesPerWake);
    if (to_file) KitWavSink_Write(&wav, buffer, kFramesPerWake);
    // Deadlines advance from the previous deadline, not from now, by 21333333 ns for 1024 frames.
    // Time spent mixing or writing therefore does not add up as drift, and a late wake-up is
    // caught up by shorter sleeps.
    AddNs(&next, wake_ns);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  KitWavSink_Close(&wav);
}

void* OutputThread(void* arg) {
  KitSmpSoundOutput* o = static_cast<KitSmpSoundOutput*>(arg);
  if (!o->options.try_device || !RunDevice(o)) RunFallback(o);
  return nullptr;
}
}  // namespace

// Only allocates, despite the name; the thread begins in KitSmpSoundOutput_Start. Null options
// leave every option zero.
KitSmpSoundOutput* KitSmpSoundOutput_CreateThread(const KitOutputOptions* options) {
  KitSmpSoundOutput* o = new KitSmpSoundOutput();
  if (options) o->options = *options;
  o->sink = 0;
  o->stop = false;
  return o;
}

void KitSmpSoundOutput_SetCallback(KitSmpSoundOutput* out, KitOutputCallback callback, void* user) {
  // Refused while running, because the output thread reads both fields without a lock.
  if (!out || out->running) return;
  out->callback = callback;
  out->user = user;
}

bool KitSmpSoundOutput_Start(KitSmpSoundOutput* out) {
  if (!out || out->running) return false;
  if (out->options.frame_locked) {
    bool to_file = out->options.fallback == kKitFallbackWav && KitWavSink_Open(&out->wav, out->options.wav_path);
    // Start succeeds even without a file: steps still run the callback, and the unopened sink
    // ignores the samples.
    out->sink = to_file ? 2 : 3;
    out->running = true;
    return true;
  }
  // An earlier stop left this true, and a new thread would leave its loop at once.
  out->stop = false;
  if (pthread_create(&out->thread, nullptr, OutputThread, out) != 0) {
    fprintf(stderr, "KitSmpSoundOutput_Start: no output thread\n");
    return false;
  }
  out->running = true;
  return true;
}

void KitSmpSoundOutput_Step(KitSmpSoundOutput* out, uint32_t frames) {
  if (!out || !out->running || !out->options.frame_locked) return;
  int16_t buffer[2 * kFramesPerWake];
  while (frames > 0) {
    // Split to fit the stack buffer: 2500 frames become 1024, 1024 and 452.
    uint32_t n = frames < kFramesPerWake ? frames : kFramesPerWake;
    Fill(out, buffer, n);
    KitWavSink_Write(&out->wav, buffer, n);
    frames -= n;
  }
}

void KitSmpSoundOutput_Stop(KitSmpSoundOutput* out) {
  if (!out || !out->running) return;
  if (out->options.frame_locked) {
    KitWavSink_Close(&out->wav);
    out->running = false;
    return;
  }
  out->stop = true;
  // The thread notices the flag only between buffers, so this waits for the current one and for
  // the sink to close. Once joined, nothing else uses the object.
  pthread_join(out->thread, nullptr);
  out->running = false;
}

void KitSmpSoundOutput_Destroy(KitSmpSoundOutput* out) {
  // Must precede the delete, since a running thread still uses the object; null passes through
  // both calls.
  KitSmpSoundOutput_Stop(out);
  delete out;
}

int32_t KitSmpSoundOutput_Sink(KitSmpSoundOutput* out) { return out ? out->sink.load() : 0; }

int32_t KitOutputMixCallback(void*, int16_t* buffer, int32_t channels, int32_t frames) {
  // KitMix writes stereo only; returning 0 makes the fill routine output silence instead.
  if (channels != 2 || frames <= 0) return 0;
  KitMix(buffer, uint32_t(frames));
  return frames;
}

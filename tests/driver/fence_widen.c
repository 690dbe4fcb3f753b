// A preloaded library that widens the GL driver's fence race: it sleeps in
// every condition-variable broadcast that the driver's own code makes on a
// thread other than the main one, just before the broadcast. llvmpipe's
// rasteriser threads signal a scene's fence that way (lock, count, broadcast,
// unlock), so the sleep holds each signal open after its count, the window in
// which the main thread may see the fence done and free it. The driver is
// found by the file its caller's code lies in, not by any offset in one
// build. FENCE_WIDEN_US sets the sleep (default 3000).
//
// It also counts the scenes the driver ends by itself. The main thread hands
// each ended scene to the rasteriser threads with one signal for the queue and
// one per thread (LP_NUM_THREADS of them); a scene handed over outside every
// GL call that ends a scene on the program's behalf (glFlush,
// glBindFramebuffer, the copies and blits, a texture barrier, glFenceSync) was
// ended by the driver inside some other call: a draw whose scene ran out of
// room, a texture sampled while a pending scene draws into it. At the end it
// prints "fence_widen: N scenes ended by the driver itself (of M)";
// FENCE_WIDEN_STACKS=K prints the stacks of the first K such hand-overs.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

typedef unsigned int GLenum;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef unsigned int GLbitfield;
typedef struct __GLsync* GLsync;

static int (*g_real_broadcast)(pthread_cond_t*);
static int (*g_real_signal)(pthread_cond_t*);
static long g_sleep_us = -1;
static int g_said;
static long g_threads = -1;  // LP_NUM_THREADS; 0 or unknown: nothing is counted
static long g_stacks;
static int g_inside;          // depth of scene-ending calls on the main thread
static long g_handed, g_by_itself;  // main-thread signals: all, and outside those calls

// The GL drivers' files: the classic loader's and the one-library builds'.
static int InDriver(const void* code) {
  Dl_info info;
  if (!dladdr(code, &info) || !info.dli_fname) return 0;
  return strstr(info.dli_fname, "_dri.so") != NULL || strstr(info.dli_fname, "libgallium") != NULL;
}

static int OnMainThread(void) { return syscall(SYS_gettid) == getpid(); }

static void* Next(const char* name) {
  void* f = dlvsym(RTLD_NEXT, name, "GLIBC_2.3.2");
  return f ? f : dlsym(RTLD_NEXT, name);
}

static void Settings(void) {
  if (g_sleep_us >= 0) return;
  const char* us = getenv("FENCE_WIDEN_US");
  const char* threads = getenv("LP_NUM_THREADS");
  const char* stacks = getenv("FENCE_WIDEN_STACKS");
  g_threads = threads ? atol(threads) : 0;
  g_stacks = stacks ? atol(stacks) : 0;
  g_sleep_us = us ? atol(us) : 3000;
}

int pthread_cond_broadcast(pthread_cond_t* cond) {
  if (!g_real_broadcast) g_real_broadcast = (int (*)(pthread_cond_t*))Next("pthread_cond_broadcast");
  Settings();
  if (!OnMainThread() && InDriver(__builtin_return_address(0))) {
    if (!__atomic_exchange_n(&g_said, 1, __ATOMIC_RELAXED))
      fprintf(stderr, "fence_widen: the GL driver's broadcasts off the main thread sleep %ld us first\n",
              g_sleep_us);
    usleep((useconds_t)g_sleep_us);
  }
  return g_real_broadcast(cond);
}

int pthread_cond_signal(pthread_cond_t* cond) {
  if (!g_real_signal) g_real_signal = (int (*)(pthread_cond_t*))Next("pthread_cond_signal");
  Settings();
  if (g_threads > 0 && OnMainThread() && InDriver(__builtin_return_address(0))) {
    ++g_handed;
    if (g_inside == 0) {
      ++g_by_itself;
      if (g_stacks > 0 && g_by_itself % (g_threads + 1) == 1) {
        --g_stacks;
        void* frames[40];
        const int n = backtrace(frames, 40);
        fprintf(stderr, "fence_widen: a scene ended by the driver itself, at:\n");
        backtrace_symbols_fd(frames, n, 2);
      }
    }
  }
  return g_real_signal(cond);
}

// The program's scene-ending calls, passed on with the depth counted.
#define PASS_ON(ret, name, params, args)                      \
  ret name params {                                           \
    static ret(*real) params;                                 \
    if (!real) real = (ret(*) params)dlsym(RTLD_NEXT, #name); \
    ++g_inside;                                               \
    ret r = real args;                                        \
    --g_inside;                                               \
    return r;                                                 \
  }
#define PASS_ON_VOID(name, params, args)                       \
  void name params {                                           \
    static void(*real) params;                                 \
    if (!real) real = (void(*) params)dlsym(RTLD_NEXT, #name); \
    ++g_inside;                                                \
    real args;                                                 \
    --g_inside;                                                \
  }
PASS_ON(GLsync, glFenceSync, (GLenum c, GLbitfield f), (c, f))
PASS_ON_VOID(glFlush, (void), ())
PASS_ON_VOID(glBindFramebuffer, (GLenum t, GLuint f), (t, f))
PASS_ON_VOID(glCopyTexSubImage2D, (GLenum t, GLint l, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h),
             (t, l, xo, yo, x, y, w, h))
PASS_ON_VOID(glBlitFramebuffer,
             (GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield m, GLenum n),
             (a, b, c, d, e, f, g, h, m, n))

// The texture barrier is reached through a looked-up pointer.
static void (*g_real_barrier)(void);
static void Barrier(void) {
  ++g_inside;
  g_real_barrier();
  --g_inside;
}
void* glutGetProcAddress(const char* name) {
  static void* (*real)(const char*);
  if (!real) real = (void* (*)(const char*))dlsym(RTLD_NEXT, "glutGetProcAddress");
  void* f = real(name);
  if (f && (strcmp(name, "glTextureBarrier") == 0 || strcmp(name, "glTextureBarrierNV") == 0)) {
    g_real_barrier = (void (*)(void))f;
    return (void*)Barrier;
  }
  return f;
}

// For a test in the same process: the scenes the driver ended by itself so
// far, -1 when nothing is counted (no rasteriser thread).
long FenceWidenScenesByItself(void) { return g_threads > 0 ? g_by_itself / (g_threads + 1) : -1; }

__attribute__((destructor)) static void Report(void) {
  if (g_threads <= 0) return;
  fprintf(stderr, "fence_widen: %ld scenes ended by the driver itself (of %ld)\n", g_by_itself / (g_threads + 1),
          g_handed / (g_threads + 1));
}

// A preloaded library that widens the GL driver's fence race: it sleeps in
// every condition-variable broadcast that the driver's own code makes on a
// thread other than the main one, just before the broadcast. llvmpipe's
// rasteriser threads signal a scene's fence that way (lock, count, broadcast,
// unlock), so the sleep holds each signal open after its count, the window in
// which the main thread may see the fence done and free it. The driver is
// found by the file its caller's code lies in, not by any offset in one
// build. FENCE_WIDEN_US sets the sleep (default 3000).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static int (*g_real_broadcast)(pthread_cond_t*);
static long g_sleep_us = -1;
static int g_said;

// The GL drivers' files: the classic loader's and the one-library builds'.
static int InDriver(const void* code) {
  Dl_info info;
  if (!dladdr(code, &info) || !info.dli_fname) return 0;
  return strstr(info.dli_fname, "_dri.so") != NULL || strstr(info.dli_fname, "libgallium") != NULL;
}

int pthread_cond_broadcast(pthread_cond_t* cond) {
  if (!g_real_broadcast) {
    g_real_broadcast = (int (*)(pthread_cond_t*))dlvsym(RTLD_NEXT, "pthread_cond_broadcast", "GLIBC_2.3.2");
    if (!g_real_broadcast) g_real_broadcast = (int (*)(pthread_cond_t*))dlsym(RTLD_NEXT, "pthread_cond_broadcast");
  }
  if (g_sleep_us < 0) {
    const char* us = getenv("FENCE_WIDEN_US");
    g_sleep_us = us ? atol(us) : 3000;
  }
  if (syscall(SYS_gettid) != getpid() && InDriver(__builtin_return_address(0))) {
    if (!__atomic_exchange_n(&g_said, 1, __ATOMIC_RELAXED))
      fprintf(stderr, "fence_widen: the GL driver's broadcasts off the main thread sleep %ld us first\n",
              g_sleep_us);
    usleep((useconds_t)g_sleep_us);
  }
  return g_real_broadcast(cond);
}

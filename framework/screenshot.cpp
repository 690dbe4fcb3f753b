/*
 * Saves the back buffer as PNG pictures at requested ticks. ScreenshotSetOne and
 * ScreenshotSetEvery keep the requests in globals, and ScreenshotAfterFrame compares them with the
 * span of ticks a frame covered, so a tick in the middle of a long frame is still caught.
 * SaveWindow reads the pixels and passes them to WritePng, which reports errors as errno values.
 */
#include "framework/screenshot.h"

#include <GL/gl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/output_file.h"
#include "render/scene_fence.h"
#include "render/screen_nodes.h"

namespace {
int64_t g_one_tick = -1;
char g_one_file[1024];
char g_dir[1024];
uint32_t g_every;

void SaveWindow(const char* path) {
  if (!OutputPathUsable("Screenshot", path)) return;
  const int w = 1280, h = 480;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
  std::vector<uint8_t> flipped(pixels.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  SceneFenceReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL delivers the bottom row first and PNG wants the top row first, so row 0 is copied from
  // row 479.
  for (int y = 0; y < h; ++y) memcpy(&flipped[static_cast<size_t>(y) * w * 3], &pixels[static_cast<size_t>(h - 1 - y) * w * 3], static_cast<size_t>(w) * 3);
  int err = WritePng(path, flipped.data(), w, h);
  if (err == 0) {
    printf("Screenshot: %s\n", path);
  } else {
    printf("Screenshot: can't write '%s' (%s)\n", path, strerror(err));
  }
  fflush(stdout);
}
}  // namespace

void ScreenshotSetOne(int64_t tick, const char* file) {
  // The request is off until the path has been copied whole; a name of 1024 characters or more
  // leaves it off.
  g_one_tick = -1;
  if (file == nullptr || snprintf(g_one_file, sizeof g_one_file, "%s", file) >= static_cast<int>(sizeof g_one_file)) return;
  g_one_tick = tick;
}

bool ScreenshotSetEvery(const char* dir, uint32_t every) {
  g_every = 0;
  // No folder or an interval of 0 turns the series off, which counts as success.
  if (dir == nullptr || every == 0) return true;
  if (snprintf(g_dir, sizeof g_dir, "%s", dir) >= static_cast<int>(sizeof g_dir)) {
    printf("ScreenshotSetEvery: the folder name is longer than %zu characters\n", sizeof g_dir - 1);
    return false;
  }
  struct stat st;
  if (mkdir(g_dir, 0777) != 0 && (errno != EEXIST || stat(g_dir, &st) != 0 || !S_ISDIR(st.st_mode))) {
    const char* why = errno == EEXIST ? "it is there and no folder" : strerror(errno);
    printf("ScreenshotSetEvery: can't make the folder '%s' (%s)\n", g_dir, why);
    return false;
  }
  g_every = every;
  return true;
}

void ScreenshotAfterFrame(uint64_t before, uint64_t now) {
  if (now == before) return;
  if (g_one_tick >= 0 && static_cast<uint64_t>(g_one_tick) > before && static_cast<uint64_t>(g_one_tick) <= now) {
    SaveWindow(g_one_file);
  }
  // Division finds a crossed multiple: with every = 100, going from 199 to 201 changes 1 to 2 and
  // saves tick 200. A frame from 150 to 420 saves one picture, named 400.
  if (g_every != 0 && now / g_every != before / g_every) {
    char path[1200];
    const uint64_t tick = now / g_every * g_every;
    snprintf(path, sizeof path, "%s/frame_%06llu.png", g_dir, static_cast<unsigned long long>(tick));
    SaveWindow(path);
    LogEnemyScreenNodes(tick);
  }
}

int WritePng(const char* path, const uint8_t* rgb, int width, int height) {
  FILE* f = OpenOutputFile(path);
  if (f == nullptr) return errno;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  errno = 0;
  // libpng reports errors by jumping back to this setjmp, so failures in the calls below also
  // arrive here, where the file is closed and removed.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    // A failed write left its errno; libpng's own failures set none.
    int err = errno != 0 ? errno : EIO;
    png_destroy_write_struct(&png, &info);
    fclose(f);
    unlink(path);
    return err;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The last block is written at close: a full disk shows there.
  errno = 0;
  bool flushed = fflush(f) == 0 && !ferror(f);
  int err = flushed ? 0 : (errno != 0 ? errno : EIO);
  // The file is closed even after a failed flush, and the first error is the one kept.
  if (fclose(f) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  // A cut picture is no picture: what was not written whole goes.
  if (err != 0) unlink(path);
  return err;
}

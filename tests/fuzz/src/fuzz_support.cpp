/*
 * Gives the fuzz targets buffer objects that live in a map, a scratch directory and plain file
 * helpers. FuzzUseMemoryGL installs the local buffer functions in zvGL, so it has to run before
 * code that calls through that table. Those functions share the name-to-bytes map and two binding
 * slots: GenBuffers enters a name, BindBuffer selects it, and BufferData and MapBuffer work on
 * whatever is bound. A call on a buffer that was never made or is already deleted ends in
 * FuzzFail.
 */
#include "tests/fuzz/src/fuzz_support.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "renderlib/scene/zv_gl.h"

namespace {
std::string g_scratch;

void RemoveScratch() {
  std::error_code ignored;
  if (!g_scratch.empty()) std::filesystem::remove_all(g_scratch, ignored);
}

std::map<GLuint, std::vector<uint8_t>> g_buffers;
GLuint g_next_name = 1;
GLuint g_bound[2];  // array, element

int Slot(GLenum target) { return target == 0x8893 ? 1 : 0; }  // GL_ELEMENT_ARRAY_BUFFER
void GenBuffers(GLsizei n, GLuint* names) {
  for (GLsizei i = 0; i < n; ++i) {
    names[i] = g_next_name++;
    // Indexing inserts an empty entry, so a buffer counts as live even before it gets data.
    g_buffers[names[i]];
  }
}
void BindBuffer(GLenum target, GLuint name) { g_bound[Slot(target)] = name; }
void BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum) {
  auto it = g_buffers.find(g_bound[Slot(target)]);
  if (it == g_buffers.end()) FuzzFail("bufferData: buffer %u is not a made buffer", g_bound[Slot(target)]);
  if (size < 0) FuzzFail("bufferData: size %ld", static_cast<long>(size));
  // Storage made without data reads as 0xCD, not as zeros. A pointer from an earlier MapBuffer
  // must not be used after this, as assign may move the bytes.
  it->second.assign(static_cast<size_t>(size), 0xCD);
  if (data != nullptr && size > 0) memcpy(it->second.data(), data, static_cast<size_t>(size));
}
void* MapBuffer(GLenum target, GLenum) {
  auto it = g_buffers.find(g_bound[Slot(target)]);
  if (it == g_buffers.end()) FuzzFail("mapBuffer: buffer %u is not a made buffer", g_bound[Slot(target)]);
  return it->second.data();
}
GLboolean UnmapBuffer(GLenum) { return GL_TRUE; }
void DeleteBuffers(GLsizei n, const GLuint* names) {
  // The binding stays, so a later BufferData or MapBuffer through the deleted name fails.
  for (GLsizei i = 0; i < n; ++i) g_buffers.erase(names[i]);
}
GLenum GetError() { return 0; }
}  // namespace

const std::string& FuzzScratchDir() {
  if (g_scratch.empty()) {
    char dir[] = "/tmp/dino_fuzz_XXXXXX";
    if (mkdtemp(dir) == nullptr) FuzzFail("FuzzScratchDir: mkdtemp failed");
    g_scratch = dir;
    // Registered once, since g_scratch is set from here on.
    atexit(RemoveScratch);
  }
  return g_scratch;
}

void FuzzWriteFile(const std::string& path, const void* data, size_t size) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) FuzzFail("FuzzWriteFile: can't write %s", path.c_str());
  // With size 0 data may be null, so fwrite is skipped; fclose still runs after a short write.
  bool ok = size == 0 || fwrite(data, 1, size, f) == size;
  if (fclose(f) != 0 || !ok) FuzzFail("FuzzWriteFile: short write to %s", path.c_str());
}

std::vector<uint8_t> FuzzReadFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) FuzzFail("FuzzReadFile: can't open %s", path.c_str());
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(f);
  return bytes;
}

const char* FuzzDemoRoot() { return DINO_DEMO_ROOT; }

void FuzzFail(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vfprintf(stderr, fmt, args);
  va_end(args);
  fputc('\n', stderr);
  abort();
}

void FuzzUseMemoryGL() {
  zvGL = zvGLTable{GenBuffers, BindBuffer, BufferData, MapBuffer, UnmapBuffer, DeleteBuffers, GetError};
}

size_t FuzzLiveBuffers() { return g_buffers.size(); }

void FuzzDropBuffers() { g_buffers.clear(); }

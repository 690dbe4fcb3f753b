/*
 * Logs the texts of buffer 0 to a file, frame by frame, skipping a frame whose block equals the
 * previous one. TextDumpOpen sets the file and path, TextDumpFrame builds and compares a block,
 * and a failed write closes the file, after which further frames return at once.
 */
#include "render/text_dump.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/output_file.h"
#include "render/text_buffer.h"

namespace {
FILE* g_file;
std::string g_last;
char g_path[1024];
long g_whole;  // bytes of the whole blocks written

// A write that failed (a full disk): said once, the file cut back to its
// whole blocks, and no more blocks.
void StopDump(uint64_t frame, int err) {
  printf("TextDumpFrame: can't write '%s' (%s); the dump stops before frame %llu\n", g_path, strerror(err),
         static_cast<unsigned long long>(frame));
  // g_whole grows only after a block is written and flushed, so this cut removes a half-written
  // block.
  if (ftruncate(fileno(g_file), g_whole) != 0)
    printf("TextDumpFrame: '%s' cannot be cut back to its whole blocks (%s)\n", g_path, strerror(errno));
  fclose(g_file);
  g_file = nullptr;
}
}  // namespace

bool TextDumpOpen(const char* path) {
  // Closing first also forgets the last block, so a new file does not skip a first block equal to
  // the old file's last.
  TextDumpClose();
  if (path == nullptr || *path == '\0') return true;
  if (!OutputPathUsable("TextDumpOpen", path)) return false;
  snprintf(g_path, sizeof g_path, "%s", path);
  g_whole = 0;
  g_file = OpenOutputFile(path);
  if (g_file == nullptr) {
    printf("TextDumpOpen: cannot write '%s' (%s)\n", path, strerror(errno));
    return false;
  }
  return true;
}

void TextDumpFrame(uint64_t frame) {
  if (g_file == nullptr) return;
  const TextBuffer* b = GetTextBuffer(0);
  std::string block;
  char line[kTextScratchBytes + 64];
  for (uint32_t at = 0; at + kTextEntryTextOffset < b->used;) {
    TextEntry e;
    memcpy(&e, b->data + at, sizeof e);
    const char* text = reinterpret_cast<const char*>(b->data + at + kTextEntryTextOffset);
    uint32_t len = static_cast<uint32_t>(strnlen(text, b->used - at - kTextEntryTextOffset));
    snprintf(line, sizeof line, "%u %d %d %.*s\n", e.screen_mask, static_cast<int>(e.x), static_cast<int>(e.y),
             static_cast<int>(len), text);
    block += line;
    at += TextEntrySize(len);
  }
  // g_last starts empty, so leading frames without text write nothing; when texts vanish later, a
  // bare frame line is written.
  if (block == g_last) return;
  g_last = block;
  // Cleared so that an older error is not reported for this write; EIO is used when none was set.
  errno = 0;
  int n = fprintf(g_file, "frame %llu\n%s", static_cast<unsigned long long>(frame), block.c_str());
  if (n < 0 || fflush(g_file) != 0 || ferror(g_file)) {
    StopDump(frame, errno != 0 ? errno : EIO);
    return;
  }
  g_whole += n;
}

void TextDumpClose() {
  if (g_file) fclose(g_file);
  g_file = nullptr;
  g_last.clear();
}

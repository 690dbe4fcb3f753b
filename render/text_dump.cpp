#include "render/text_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/output_file.h"
#include "render/text_buffer.h"

namespace {
FILE* g_file;
std::string g_last;
}  // namespace

bool TextDumpOpen(const char* path) {
  TextDumpClose();
  if (path == nullptr || *path == '\0') return true;
  if (!OutputPathUsable("TextDumpOpen", path)) return false;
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
  if (block == g_last) return;
  g_last = block;
  fprintf(g_file, "frame %llu\n%s", static_cast<unsigned long long>(frame), block.c_str());
  fflush(g_file);
}

void TextDumpClose() {
  if (g_file) fclose(g_file);
  g_file = nullptr;
  g_last.clear();
}

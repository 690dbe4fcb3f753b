/*
 * Runs a texture list script and hands its rows, in order, to the scene or static texture loader.
 * Cells are read as text one at a time from the Lua state, which is closed once the rows end.
 */
#include "render/texture_list.h"

#include <cstdio>
#include <cstring>

#include "framework/data_root.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "render/dds_texture.h"

namespace {
constexpr uint32_t kCellBytes = 256;
// More rows than either table holds: a list this long is broken.
constexpr int kMaxListRows = static_cast<int>(kTextureTableRows);

// The cell's text, or false when the cell is missing (or empty).
bool ReadCell(lua_State* L, char* cell, int row, int col) {
  // Emptied first, so a cell the reader leaves untouched counts as missing.
  cell[0] = '\0';
  LuaReadCellString(L, cell, kCellBytes, "texture_list", row, col);
  return cell[0] != '\0';
}
}  // namespace

uint32_t TextureNumberOf(const char* cell) {
  uint64_t n = 0;
  for (const char* c = cell; *c >= '0' && *c <= '9'; c++) {
    n = n * 10 + static_cast<uint64_t>(*c - '0');
    // Clamping at each digit keeps the next multiplication within 64 bits, so long numbers stop at
    // 4294967295 instead of wrapping to another texture's number.
    if (n > 0xFFFFFFFFu) n = 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(n);
}

void TextureListLoad(int mode, const char* path) {
  char full[256];
  if (!DataPath(full, sizeof full, path)) {
    printf("TextureListLoad: path %.64s... does not fit\n", path);
    return;
  }
  lua_State* L = nullptr;
  if (LuaRunFile(&L, full) != 0) return;
  char cell[kCellBytes];
  int row = 0;
  // The row limit ends the loop even if the list has no "end" row. Rows count from 0 here and from
  // 1 in the log.
  for (; row < kMaxListRows; row++) {
    if (!ReadCell(L, cell, row, 0)) {
      printf("TextureListLoad: %s: no \"end\" row; the list stops at row %d\n", path, row + 1);
      break;
    }
    if (strcmp(cell, "end") == 0) break;
    uint32_t number = TextureNumberOf(cell);
    if (!ReadCell(L, cell, row, 1)) {
      printf("TextureListLoad: %s: row %d (texture %u) has no file; skipped\n", path, row + 1, number);
      continue;
    }
    if (mode == kTextureListScene)
      LoadSceneTexture(number, cell);
    else
      LoadStaticTexture(number, cell);
  }
  LuaStateClose(&L);
}

void LoadTextureList(const char* path) { TextureListLoad(kTextureListScene, path); }
void LoadStaticTextureList(const char* path) { TextureListLoad(kTextureListStatic, path); }

// Texture list files: Lua files whose table `texture_list` maps texture
// numbers to DDS files, loaded into the scene or the static texture table.
#pragma once
#include <cstdint>

enum TextureListMode : int {
  kTextureListScene = 0,   // any other mode: the static table
  kTextureListStatic = 1,
};

// Runs root + path and loads every row {number, file} before the row whose
// first cell is "end" into the mode's table, in file order. A list without
// "end" stops at its first missing row; a row without a file is skipped;
// both with a log line. A list that does not run loads nothing (the script
// error is recorded by the runner).
void TextureListLoad(int mode, const char* path);
// Scene table (screens, stages).
void LoadTextureList(const char* path);
// Static table (once at boot).
void LoadStaticTextureList(const char* path);

// The number of a cell: its leading decimal digits, 0 without any.
uint32_t TextureNumberOf(const char* cell);

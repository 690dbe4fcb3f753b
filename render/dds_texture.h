// DDS textures: the one uploader, the textures of a model's texture list,
// and the two numbered texture tables (scene and static) that screens, the
// HUD and the 2D drawing look up by texture number.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/chunk_file.h"
#include "renderlib/gl/zv_texlist.h"

// Header fields the uploader reads (byte offsets into the file).
enum : uint32_t {
  kDdsHeaderBytes = 128,    // magic + 124-byte header; pixel data follows
  kDdsHeaderSize = 124,     // the header's own size word (offset 4)
  kDdsMipCountFlag = 0x20000,
  kDdsFourCcOnly = 4,       // pixel-format flags of a compressed file
};

// One uncompressed pixel layout: its four masks and the glTexImage2D values.
struct DdsFormat {
  uint32_t alpha, red, green, blue;
  uint32_t internalFormat, format, type;
};
extern const DdsFormat kDdsFormatTable[];  // 12 rows, then a row of all-ones masks
constexpr int kDdsFormatCount = 12;

// Uploads every level of the DDS file (size bytes) into the texture bound to
// GL_TEXTURE_2D and sets its GL_TEXTURE_MAX_LEVEL to the last one. 1 on
// success; -1 after one line "LoadDdsTexture: <reason>" for a bad magic or
// header size, an unknown format, or level data past the end of the file.
// Every level is checked before the first upload: a refused file leaves the
// bound texture as it was. A mip count past the chain of the texture's size
// (down to 1x1) uploads that chain, with one line. Compressed chains end
// where a level falls below one 4x4 block; a compressed texture smaller
// than one block uploads its first level alone.
int LoadDdsTexture(const void* file, size_t size);

// Minification filter and anisotropy of a model texture code (0 to 14; any
// other code is nearest, 1.0).
struct ModelTextureFilter {
  uint32_t minFilter;
  float anisotropy;
};
ModelTextureFilter ModelTextureFilterOf(uint32_t code);

// One model texture from directory + desc->file into entry (GL name and
// the two parameter words). 1, or -1 when the file is missing or does not
// upload (the entry's GL name is then 0: a failed upload deletes its name).
int LoadModelTexture(const char* directory, zvTexListEntry* entry, const ModelTextureDesc* desc);
// Every entry in order; 1, or the first negative result (the rest still load).
int LoadModelTextures(const char* directory, zvTexList* list, const ModelTextureListDesc* desc);
// Deletes every entry's GL name; 1.
int DeleteModelTextures(zvTexList* list);

// A numbered texture table: 65536 rows {GL name, texture number}; a row with
// name 0 is free. Rows are taken from the first free one and only ever freed
// all together, so the rows in use are always a prefix; the index finds the
// first row of a number without scanning.
constexpr uint32_t kTextureTableRows = 65536;
constexpr uint32_t kTextureIndexSlots = 2 * kTextureTableRows;
struct TextureRow {
  uint32_t name;
  uint32_t number;
};
struct TextureTable {
  TextureRow rows[kTextureTableRows];
  uint32_t used;                          // rows in use (the prefix)
  uint32_t index[kTextureIndexSlots];     // row + 1 of a number's first row; 0 empty
};

TextureTable* GetSceneTextureTable();
TextureTable* GetStaticTextureTable();
// Zeroes a table without deleting textures (render initialisation).
void ClearTextureTable(TextureTable* table);

// Loads root + path into the first free row under number (linear filters).
// A full table, a missing file or a failed upload changes nothing.
void LoadKeyedTexture(TextureTable* table, uint32_t number, const char* path);
void LoadSceneTexture(uint32_t number, const char* path);
void LoadStaticTexture(uint32_t number, const char* path);
// GL name of the first row with that number, or 0.
uint32_t FindKeyedTexture(const TextureTable* table, uint32_t number);
uint32_t GetSceneTexture(uint32_t number);
uint32_t GetStaticTexture(uint32_t number);
// Deletes every texture of the scene table and empties it.
void FreeSceneTextures();
// Deletes every texture of the table, then zeroes its first `bytes` bytes
// of rows (the whole table for any larger count).
void FreeTextureTable(TextureTable* table, size_t bytes);

// Loads a DDS file into a new texture with linear filters: its GL name, or 0
// when the file is missing or does not upload (fonts, the credit sheet).
uint32_t LoadLinearTexture(const char* path);

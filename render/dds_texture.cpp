#define GL_GLEXT_PROTOTYPES 1
#include "render/dds_texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "framework/data_root.h"
#include "framework/datafile.h"

const DdsFormat kDdsFormatTable[kDdsFormatCount + 1] = {
    {0, 0xE0, 0x1C, 0x03, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE_3_3_2},
    {0xFF, 0, 0, 0, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {0, 0xF800, 0x7E0, 0x1F, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {0, 0x7C00, 0x3E0, 0x1F, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {0x8000, 0x7C00, 0x3E0, 0x1F, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {0xF000, 0xF00, 0xF0, 0xF, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {0, 0xF00, 0xF0, 0xF, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {0xFF000000u, 0xFF0000, 0xFF00, 0xFF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {0, 0xFF0000, 0xFF00, 0xFF, GL_RGB, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {0xC0000000u, 0x3FF00000, 0xFFC00, 0x3FF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {0, 0xFF, 0, 0, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {0xFF00, 0xFF, 0, 0, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
};

namespace {

uint32_t Word(const uint8_t* file, uint32_t offset) {
  uint32_t v;
  memcpy(&v, file + offset, 4);
  return v;
}

struct CompressedKind {
  char code[4];
  GLenum format;
  uint32_t blockBytes;
};
const CompressedKind kCompressedKinds[] = {
    {{'D', 'X', 'T', '1'}, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8},
    {{'D', 'X', 'T', '3'}, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16},
    {{'D', 'X', 'T', '5'}, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
};

uint32_t LevelSize(uint32_t size, uint32_t level) {
  uint32_t s = level < 32 ? size >> level : 0;
  return s == 0 ? 1 : s;
}

// Levels of a whole chain down to 1x1: 15 for 16384.
uint32_t ChainLength(uint32_t width, uint32_t height) {
  uint32_t n = 1;
  for (uint32_t side = width > height ? width : height; side > 1; side >>= 1) n++;
  return n;
}
const uint32_t kMaxLevels = 15;

// One level of the chain: its size and its bytes in the file.
struct Level {
  uint32_t w, h;
  size_t at, bytes;
};

// The mip count names levels a texture of this size cannot have: the chain
// ends at 1x1 (one line).
void LogCutChain(uint32_t requested, uint32_t width, uint32_t height, uint32_t uploaded) {
  if (requested > ChainLength(width, height))
    printf("LoadDdsTexture: mip count %u past the %u levels of a %ux%u texture; %u uploaded\n", requested,
           ChainLength(width, height), width, height, uploaded);
}

// Every level is checked against the file before the first upload, so that
// a refused file leaves the bound texture as it was.
int UploadCompressed(const uint8_t* file, size_t size, uint32_t width, uint32_t height, uint32_t levels,
                     uint32_t requested) {
  const CompressedKind* kind = nullptr;
  for (const CompressedKind& k : kCompressedKinds)
    if (memcmp(file + 84, k.code, 4) == 0) kind = &k;
  if (!kind) {
    printf("LoadDdsTexture: compressed format %.4s is not DXT1, DXT3 or DXT5\n", reinterpret_cast<const char*>(file + 84));
    return -1;
  }
  Level chain[kMaxLevels];
  uint32_t count = 0;
  size_t at = kDdsHeaderBytes;
  for (uint32_t l = 0; l < levels; l++) {
    uint32_t w = LevelSize(width, l), h = LevelSize(height, l);
    // A level below one block ends the chain; a whole texture that small
    // still has its one level, as partial blocks.
    if ((w < 4 || h < 4) && l > 0) break;
    size_t bytes = static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * kind->blockBytes;
    if (bytes > size - at) {
      printf("LoadDdsTexture: level %u (%ux%u) needs %zu bytes, %zu left\n", l, w, h, bytes, size - at);
      return -1;
    }
    chain[count++] = {w, h, at, bytes};
    at += bytes;
  }
  LogCutChain(requested, width, height, count);
  for (uint32_t l = 0; l < count; l++)
    glCompressedTexImage2D(GL_TEXTURE_2D, l, kind->format, chain[l].w, chain[l].h, 0,
                           static_cast<GLsizei>(chain[l].bytes), file + chain[l].at);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(count) - 1);
  return 1;
}

// The bytes of one pixel GL reads for a format of the table.
uint32_t PixelBytes(const DdsFormat& f) {
  switch (f.type) {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
      return 2;
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
      return 4;
    default:  // bytes: one per component
      return f.format == GL_LUMINANCE_ALPHA ? 2 : f.format == GL_RGB && f.type == GL_UNSIGNED_BYTE ? 3 : 1;
  }
}

int UploadPlain(const uint8_t* file, size_t size, uint32_t width, uint32_t height, uint32_t levels,
                uint32_t requested) {
  uint32_t bits = Word(file, 88);
  uint32_t bpp = bits == 8 ? 1 : bits == 16 ? 2 : bits == 32 ? 4 : 0;
  if (bpp == 0) {
    printf("LoadDdsTexture: %u bits per pixel is not 8, 16 or 32\n", bits);
    return -1;
  }
  uint32_t r = Word(file, 92), g = Word(file, 96), b = Word(file, 100), a = Word(file, 104);
  const DdsFormat* f = kDdsFormatTable;
  while (f < kDdsFormatTable + kDdsFormatCount && !(f->alpha == a && f->red == r && f->green == g && f->blue == b)) f++;
  if (f == kDdsFormatTable + kDdsFormatCount) {
    printf("LoadDdsTexture: masks A %08x R %08x G %08x B %08x match no format\n", a, r, g, b);
    return -1;
  }
  // The levels are checked at the size GL reads them.
  if (PixelBytes(*f) != bpp) {
    printf("LoadDdsTexture: %u bits per pixel, but the masks' format has %u bytes a pixel\n", bits, PixelBytes(*f));
    return -1;
  }
  // Levels are packed without row padding, each rounded up to 4 bytes.
  Level chain[kMaxLevels];
  size_t at = kDdsHeaderBytes;
  for (uint32_t l = 0; l < levels; l++) {
    uint32_t w = LevelSize(width, l), h = LevelSize(height, l);
    size_t bytes = static_cast<size_t>(w) * h * bpp;
    if (bytes > size - at) {
      printf("LoadDdsTexture: level %u (%ux%u) needs %zu bytes, %zu left\n", l, w, h, bytes, size - at);
      return -1;
    }
    chain[l] = {w, h, at, bytes};
    at += (bytes + 3) & ~static_cast<size_t>(3);
    if (at > size) at = size;
  }
  LogCutChain(requested, width, height, levels);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (uint32_t l = 0; l < levels; l++)
    glTexImage2D(GL_TEXTURE_2D, l, f->internalFormat, chain[l].w, chain[l].h, 0, f->format, f->type,
                 file + chain[l].at);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
  return 1;
}

bool HasAnisotropy() {
  static int known = -1;
  if (known < 0) {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    known = ext && strstr(ext, "GL_EXT_texture_filter_anisotropic") ? 1 : 0;
  }
  return known == 1;
}

// A new texture from a loaded file: bound, uploaded; 0 (name deleted) when
// the upload fails.
uint32_t UploadNewTexture(const void* file, size_t size) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  if (LoadDdsTexture(file, size) < 0) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
    return 0;
  }
  return name;
}

TextureTable g_scene_table;
TextureTable g_static_table;

uint32_t IndexSlot(uint32_t number) { return (number * 2654435761u) >> 15; }  // 17 bits

}  // namespace

int LoadDdsTexture(const void* data, size_t size) {
  const uint8_t* file = static_cast<const uint8_t*>(data);
  if (!file || size < kDdsHeaderBytes) {
    printf("LoadDdsTexture: %zu bytes, shorter than the %u-byte header\n", size, kDdsHeaderBytes);
    return -1;
  }
  if (memcmp(file, "DDS ", 4) != 0 || Word(file, 4) != kDdsHeaderSize) {
    printf("LoadDdsTexture: no \"DDS \" magic with a %u-byte header\n", kDdsHeaderSize);
    return -1;
  }
  uint32_t height = Word(file, 12), width = Word(file, 16);
  if (width == 0 || height == 0 || width > 16384 || height > 16384) {
    printf("LoadDdsTexture: size %ux%u out of range\n", width, height);
    return -1;
  }
  uint32_t requested = (Word(file, 8) & kDdsMipCountFlag) ? Word(file, 28) : 1;
  if (requested == 0) requested = 1;
  uint32_t levels = requested < ChainLength(width, height) ? requested : ChainLength(width, height);
  if (Word(file, 80) == kDdsFourCcOnly) return UploadCompressed(file, size, width, height, levels, requested);
  return UploadPlain(file, size, width, height, levels, requested);
}

ModelTextureFilter ModelTextureFilterOf(uint32_t code) {
  static const ModelTextureFilter kFilters[15] = {
      {GL_NEAREST, 1.0f},
      {GL_LINEAR, 1.0f},
      {GL_NEAREST_MIPMAP_NEAREST, 1.0f},
      {GL_NEAREST_MIPMAP_LINEAR, 1.0f},
      {GL_LINEAR_MIPMAP_NEAREST, 1.0f},
      {GL_LINEAR_MIPMAP_LINEAR, 1.0f},
      {GL_LINEAR, 2.0f},
      {GL_LINEAR_MIPMAP_NEAREST, 2.0f},
      {GL_LINEAR_MIPMAP_LINEAR, 2.0f},
      {GL_LINEAR, 4.0f},
      {GL_LINEAR_MIPMAP_NEAREST, 4.0f},
      {GL_LINEAR_MIPMAP_LINEAR, 4.0f},
      {GL_LINEAR, 8.0f},
      {GL_LINEAR_MIPMAP_NEAREST, 8.0f},
      {GL_LINEAR_MIPMAP_LINEAR, 8.0f},
  };
  return code < 15 ? kFilters[code] : kFilters[0];
}

int LoadModelTexture(const char* directory, zvTexListEntry* entry, const ModelTextureDesc* desc) {
  if (desc->flags & 1) {
    entry->loader[0] = desc->paramA;
    entry->loader[1] = desc->paramB;
    entry->loader[2] = 0;
    return 1;
  }
  char path[256];
  int n = snprintf(path, sizeof path, "%s%s", directory, desc->file ? desc->file : "");
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
    printf("LoadModelTexture: %s%s%.64s...: path longer than 255 bytes\n", DataRoot(), directory,
           desc->file ? desc->file : "");
    return -1;
  }
  uint32_t size = 0;
  void* file = DataFileLoadReported("LoadModelTexture", path, &size);
  if (!file) return -1;
  entry->name = UploadNewTexture(file, size);
  MemFree(file);
  if (entry->name == 0) {
    printf("LoadModelTexture: %s%s does not upload\n", DataRoot(), path);
    return -1;
  }
  bool nearest = (desc->flags & 2) != 0;
  ModelTextureFilter f = ModelTextureFilterOf(nearest ? 0 : desc->minCode);
  uint32_t mag = nearest ? 0 : desc->magCode;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f.minFilter);
  if (HasAnisotropy()) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, f.anisotropy);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag == 1 ? GL_LINEAR : GL_NEAREST);
  entry->loader[1] = (desc->flags & 8) ? desc->paramB : 0;
  entry->loader[0] = (desc->flags & 4) ? desc->paramA : 0;
  entry->loader[2] = 0;
  return 1;
}

int LoadModelTextures(const char* directory, zvTexList* list, const ModelTextureListDesc* desc) {
  int result = 1;
  uint32_t count = desc->count > 0 ? static_cast<uint32_t>(desc->count) : 0;
  if (count > list->count) count = list->count;
  for (uint32_t i = 0; i < count; i++) {
    int r = LoadModelTexture(directory, &list->entries[i], &desc->entries[i]);
    if (r < 0 && result > 0) result = r;
  }
  return result;
}

int DeleteModelTextures(zvTexList* list) {
  for (uint32_t i = 0; i < list->count; i++) glDeleteTextures(1, &list->entries[i].name);
  return 1;
}

TextureTable* GetSceneTextureTable() { return &g_scene_table; }
TextureTable* GetStaticTextureTable() { return &g_static_table; }

void ClearTextureTable(TextureTable* table) { memset(table, 0, sizeof *table); }

void LoadKeyedTexture(TextureTable* table, uint32_t number, const char* path) {
  if (table->used >= kTextureTableRows) return;
  uint32_t size = 0;
  DataFileFault fault = kDataFileOk;
  void* file = DataFileLoadChecked(path, &size, &fault);
  if (!file) {
    printf("LoadKeyedTexture: %s%s (texture %u): %s\n", DataRoot(), path, number, DataFileFaultText(fault));
    return;
  }
  uint32_t name = UploadNewTexture(file, size);
  MemFree(file);
  if (name == 0) {
    printf("LoadKeyedTexture: %s%s (texture %u) does not upload\n", DataRoot(), path, number);
    return;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  uint32_t row = table->used++;
  table->rows[row] = {name, number};
  // The first row of a number is the one lookups find.
  for (uint32_t s = IndexSlot(number);; s = (s + 1) & (kTextureIndexSlots - 1)) {
    uint32_t at = table->index[s];
    if (at == 0) {
      table->index[s] = row + 1;
      break;
    }
    if (table->rows[at - 1].number == number) break;
  }
}

void LoadSceneTexture(uint32_t number, const char* path) { LoadKeyedTexture(&g_scene_table, number, path); }
void LoadStaticTexture(uint32_t number, const char* path) { LoadKeyedTexture(&g_static_table, number, path); }

uint32_t FindKeyedTexture(const TextureTable* table, uint32_t number) {
  for (uint32_t s = IndexSlot(number);; s = (s + 1) & (kTextureIndexSlots - 1)) {
    uint32_t at = table->index[s];
    if (at == 0) return 0;
    if (table->rows[at - 1].number == number) return table->rows[at - 1].name;
  }
}

uint32_t GetSceneTexture(uint32_t number) { return FindKeyedTexture(&g_scene_table, number); }
uint32_t GetStaticTexture(uint32_t number) { return FindKeyedTexture(&g_static_table, number); }

void FreeTextureTable(TextureTable* table, size_t bytes) {
  for (uint32_t i = 0; i < table->used; i++) glDeleteTextures(1, &table->rows[i].name);
  if (bytes > sizeof table->rows) bytes = sizeof table->rows;
  memset(table->rows, 0, bytes);
  // Rows past the zeroed bytes keep their records but not their textures;
  // only whole tables are freed by the game, so the table starts empty.
  table->used = 0;
  memset(table->index, 0, sizeof table->index);
}

void FreeSceneTextures() { FreeTextureTable(&g_scene_table, sizeof g_scene_table.rows); }

uint32_t LoadLinearTexture(const char* path) {
  uint32_t size = 0;
  void* file = DataFileLoadReported("LoadLinearTexture", path, &size);
  if (!file) return 0;
  uint32_t name = UploadNewTexture(file, size);
  MemFree(file);
  if (name != 0) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return name;
}

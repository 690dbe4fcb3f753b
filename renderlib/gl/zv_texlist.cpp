/*
 * Keeps two pieces of state, the current texture list and one primitive texture record, and turns
 * them into GL calls through zvGL. A list lives in the caller's buffer, sized by
 * zvEstimateTexListSize and laid out by zvInitTexList; once it is current, its entries are bound
 * by index, and zvBindTexture filters out units the GL does not have. The primitive setters only
 * store values, which reach the GL in zvApplyPrimitiveTexture.
 */
#include "renderlib/gl/zv_texlist.h"

#include <cstdio>
#include <cstring>

#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_gl.h"

namespace {

struct PrimitiveTexture {
  uint32_t name;
  int32_t enable;
  GLint envMode;
  GLint wrapS, wrapT;
};

zvTexList* g_current;
PrimitiveTexture g_prim = {0, 0, GL_MODULATE, GL_REPEAT, GL_REPEAT};

// Entries start at the header's real size, 8-aligned (the header ends in a
// pointer, so it is already).
constexpr uint32_t kHeaderBytes = sizeof(zvTexList);
static_assert(sizeof(zvTexListEntry) == 16, "texture list entry");
static_assert(kHeaderBytes % alignof(zvTexListEntry) == 0, "entries follow the header");

void DisableTexCoordUnits(uint32_t first) {
  for (uint32_t u = first; u < 4; u++) {
    zvGL.clientActiveTexture(GL_TEXTURE0 + u);
    zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  // Client unit 0 is selected again so that later texture-coordinate pointers go there.
  zvGL.clientActiveTexture(GL_TEXTURE0);
}

}  // namespace

// With a 16-byte header, n = 3 gives 3 * 16 + 16 = 64 bytes; the sum must fit in 32 bits.
uint32_t zvEstimateTexListSize(uint32_t n) { return n * sizeof(zvTexListEntry) + kHeaderBytes; }

void zvInitTexList(zvTexList** out, uint32_t n, void* buffer) {
  zvTexList* list = static_cast<zvTexList*>(buffer);
  list->count = n;
  list->entries = reinterpret_cast<zvTexListEntry*>(static_cast<uint8_t*>(buffer) + kHeaderBytes);
  memset(list->entries, 0, sizeof(zvTexListEntry) * n);
  *out = list;
}

int32_t zvSetTexList(zvTexList* list) {
  g_current = list;
  return 1;
}

int32_t zvGetTexList(zvTexList** out) {
  if (!out || !g_current) return -1;
  *out = g_current;
  return 1;
}

int32_t zvBindTexture(uint32_t unit, const uint32_t* name) {
  // The count is 0 until the capabilities are filled, and until then no unit passes. With 16
  // units, 15 is the last that binds.
  if (unit >= static_cast<uint32_t>(zvView.caps.textureUnits)) return 1;
  zvGL.activeTexture(GL_TEXTURE0 + unit);
  if (name) zvGL.bindTexture(GL_TEXTURE_2D, *name);
  return 1;
}

int32_t zvBindCurrentTexListEntry(uint32_t unit, int32_t index) {
  // A list must be current here, and index is not compared with its count.
  if (index >= 0) return zvBindTexture(unit, &g_current->entries[index].name);
  return zvBindTexture(unit, nullptr);
}

int32_t zvBindTexListEntry(uint32_t unit, zvTexList* list, int32_t index) {
  if (index >= 0) g_current = list;
  return zvBindCurrentTexListEntry(unit, index);
}

int32_t zvSetPrimitiveTexture(zvTexList* list, int32_t index) {
  if (!list || index < 0) return 0;
  // The name is copied, so a later change to the entry needs another call.
  g_prim.name = list->entries[index].name;
  return 1;
}

void zvSetPrimitiveTextureMode(int32_t envMode, int32_t enable, int32_t clampS, int32_t clampT) {
  g_prim.envMode = envMode == 1 ? GL_REPLACE : GL_MODULATE;
  g_prim.enable = enable;
  g_prim.wrapS = clampS == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  g_prim.wrapT = clampT == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

int32_t zvPrimitiveTextureEnabled() { return g_prim.enable; }

void zvApplyPrimitiveTexture() {
  DisableTexCoordUnits(1);
  zvGL.activeTexture(GL_TEXTURE0);
  zvGL.bindTexture(GL_TEXTURE_2D, g_prim.name);
  zvGL.texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, g_prim.envMode);
  // Wrapping belongs to the bound texture object, not the unit, so it stays with that texture
  // after this call.
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, g_prim.wrapS);
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, g_prim.wrapT);
}

void zvDisableTexCoordArrays() { DisableTexCoordUnits(0); }
void zvDisableUpperTexCoordArrays() { DisableTexCoordUnits(1); }

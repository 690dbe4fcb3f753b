// Texture lists: materials name textures by an index into the current list;
// binds go to texture units below the GL's image-unit count. Also the one
// texture of the debug primitive drawer.
#pragma once
#include <cstdint>

// One entry: the GL texture name bound for its index, then words that belong
// to the loader.
struct zvTexListEntry {
  uint32_t name;
  uint32_t loader[3];
};

// The list header sits at the start of the caller's buffer and its entries
// right after the header (its native size, which holds a pointer).
struct zvTexList {
  uint32_t count;
  zvTexListEntry* entries;
};

// sizeof(zvTexList) + 16 x n bytes.
uint32_t zvEstimateTexListSize(uint32_t n);
// *out := buffer, a list of n zeroed entries placed after the header.
void zvInitTexList(zvTexList** out, uint32_t n, void* buffer);
// Makes list current (null allowed); returns 1.
int32_t zvSetTexList(zvTexList* list);
// -1 when out is null or no list is current; else *out := the list and 1.
int32_t zvGetTexList(zvTexList** out);

// Activates unit and binds *name on GL_TEXTURE_2D (name null: activates
// only); a unit at or above the unit count changes nothing. Returns 1.
int32_t zvBindTexture(uint32_t unit, const uint32_t* name);
// index >= 0 binds entry index of the current list; index < 0 only
// activates the unit. The index comes from checked model data. Returns 1.
int32_t zvBindCurrentTexListEntry(uint32_t unit, int32_t index);
// As zvBindCurrentTexListEntry after making list current (index >= 0 only).
int32_t zvBindTexListEntry(uint32_t unit, zvTexList* list, int32_t index);

// Primitive texture: the name of list entry index; 1 when set, 0 (nothing
// changed) for a null list or a negative index.
int32_t zvSetPrimitiveTexture(zvTexList* list, int32_t index);
// envMode 1 GL_REPLACE else GL_MODULATE; clamp 1 GL_CLAMP_TO_EDGE else
// GL_REPEAT; enable 1 textures the drawer's primitives.
void zvSetPrimitiveTextureMode(int32_t envMode, int32_t enable, int32_t clampS, int32_t clampT);
int32_t zvPrimitiveTextureEnabled();
// Binds the primitive texture on unit 0 with its mode and wrapping.
void zvApplyPrimitiveTexture();
// Texture-coordinate arrays of client units 0 to 3 off.
void zvDisableTexCoordArrays();
// Texture-coordinate arrays of client units 1 to 3 off.
void zvDisableUpperTexCoordArrays();

// Boot and shutdown calls whose real code comes with the data-file system,
// the parameter readers, the stage table and the texture lists. Each is a
// stand-in here, to be swapped for the real call.
#pragma once
#include <cstddef>

// Data file system start, archive mount (the archive stays off) and end.
void StandinDataFileSystemInit();
void StandinDataArchiveMount();
void StandinDataFileSystemEnd();
// The weapon parameters read by the game initialisation.
void StandinWeaponParamLoad();
// The stage table: built by the loading chain, released at shutdown.
void StandinStageDataInit();
void StandinStageDataRelease();
// The resident texture list of the loading chain.
void StandinLoadStaticTextureList(const char* path);
// GL extension entry points (none are used yet).
void StandinFetchGlExtensions();
// The memory helpers.
void* StandinMemAlloc(size_t size);
void StandinMemFree(void* block);

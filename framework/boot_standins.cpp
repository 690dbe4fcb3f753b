// Stand-ins: the data-file system, parameter readers, stage table and
// texture lists are written elsewhere; until they are wired in, these keep
// the boot order and do nothing (the memory helpers wrap malloc and free).
#include "framework/boot_standins.h"

#include <cstdlib>

void StandinDataFileSystemInit() {}
void StandinDataArchiveMount() {}
void StandinDataFileSystemEnd() {}
void StandinWeaponParamLoad() {}
void StandinStageDataInit() {}
void StandinStageDataRelease() {}
void StandinLoadStaticTextureList(const char*) {}
void StandinFetchGlExtensions() {}
void* StandinMemAlloc(size_t size) { return malloc(size); }
void StandinMemFree(void* block) { free(block); }

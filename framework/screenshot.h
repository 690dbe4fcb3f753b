// Saving the window as a PNG at given frame ticks.
#pragma once
#include <cstdint>

// One picture at a tick (file path), and/or one every N ticks into a folder;
// each of the folder's pictures is followed by the dinosaurs' screen nodes
// (render/screen_nodes.h).
void ScreenshotSetOne(int64_t tick, const char* file);
// Makes the folder when missing. False, with one line naming the folder and
// the reason, when it cannot be made (or is there and no folder): no shots
// are set then.
bool ScreenshotSetEvery(const char* dir, uint32_t every);
// After a drawn frame covering ticks (before, now]: save what is due, from
// the back buffer, before the swap.
void ScreenshotAfterFrame(uint64_t before, uint64_t now);
// Writes an RGB image (rows top first) as PNG. 0, or the errno of the
// failure (a path that is no regular file is not opened: EISDIR, ENXIO);
// a file opened and then not written whole (a full disk) is removed.
int WritePng(const char* path, const uint8_t* rgb, int width, int height);

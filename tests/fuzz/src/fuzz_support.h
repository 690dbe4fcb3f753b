// What the fuzz targets share: a private scratch directory, the demo data
// set they take fixed models from, and a GL entry table that keeps buffers
// in memory so that object and skin set-up run without a display.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A directory of this process's own below /tmp, made on first use and
// removed at exit.
const std::string& FuzzScratchDir();
// Writes the bytes to path (parents made); aborts when that fails, since
// every later step would test nothing.
void FuzzWriteFile(const std::string& path, const void* data, size_t size);
// The whole file, or aborts (the demo data set is part of the build).
std::vector<uint8_t> FuzzReadFile(const std::string& path);
// The demo data root of this build, ending in '/'.
const char* FuzzDemoRoot();

// Reports the fault and aborts, so that libFuzzer keeps the input.
[[noreturn]] void FuzzFail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// zvGL := buffers kept in memory: names count up, mapBuffer gives the
// stored bytes, getError reports nothing.
void FuzzUseMemoryGL();
// Buffers made and not yet deleted.
size_t FuzzLiveBuffers();
// Deletes what is left (after a check that found a leak has reported it).
void FuzzDropBuffers();

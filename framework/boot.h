// Start-up and the orderly end of the program.
#pragma once

// The program: GLUT window, boot, the frame loop. Returns the exit status.
int DinoMain(int argc, char** argv);

// Boot before the I/O thread: task system, memory collection, file access
// and the sound manager.
void BootLoad();
// Calls collect(1024) until the amounts times 4 reach 0x80000 or 64 calls
// in a row returned nothing. Returns the number of calls.
typedef int (*MemCollectFunc)(int amount);
int MemCollectLoop(MemCollectFunc collect);

void StartupAllocations();
void GameInit();

void Shutdown();
void GameShutdownCleanup();
void RenderShutdown();

extern const char kMarkerFile[];
// Creates the folder if missing and the empty regular file (mode 0666);
// false when it could not be made.
bool CreateMarkerFile(const char* path);

// The random seed of GameInit: the clock unless fixed by --seed.
void SetRandomSeed(bool fixed, unsigned seed);
// Seeds the random generator: with the fixed seed, else the clock.
void SeedRandomNow();

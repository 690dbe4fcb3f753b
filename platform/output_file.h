// Files the program writes (screenshots, the text dump, the WAV fallback):
// a path that exists and is no regular file is refused, never opened, so a
// FIFO or a device can not hold the program up.
#pragma once
#include <sys/types.h>

#include <cstdio>

// What a path that is not a regular file is, for a log line (the input
// script's reader says it too): "a directory", "a FIFO", "a character
// device" ...
const char* FileKindName(mode_t mode);

// False, with one line "who: 'path' is a FIFO, not a regular file", when
// the path exists and is not a regular file; true when it is a regular file
// or does not exist yet.
bool OutputPathUsable(const char* who, const char* path);

// Opens the path for writing from its start (made when missing, emptied
// when there), refusing what is not a regular file without waiting on it.
// Returns the descriptor, or -1 with errno set (EISDIR / ENXIO for what is
// no regular file) and nothing said.
int OpenOutputFd(const char* path);
// The same as a stdio stream opened "wb"; null with errno set.
FILE* OpenOutputFile(const char* path);

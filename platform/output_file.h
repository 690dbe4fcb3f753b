// Files the program writes (screenshots, the text dump, the WAV fallback):
// a path that exists and is no regular file is refused, never opened, so a
// FIFO or a device can not hold the program up; and no output may be one of
// the program's own files, which it would empty: the state folder's files
// (sim_state.h), a data file below the data root, or a file registered
// below (the input script).
#pragma once
#include <sys/types.h>

#include <cstdio>

// What a path that is not a regular file is, for a log line (the input
// script's reader says it too): "a directory", "a FIFO", "a character
// device" ...
const char* FileKindName(mode_t mode);

// A file the program reads (what: "the input script"), kept off as an
// output by its device and inode, so links and other spellings count.
// Returns false when the path does not stat (nothing is kept then) or the
// rows are full.
bool OutputKeepOff(const char* path, const char* what);
// Forgets the files kept off (tests).
void OutputKeepOffClear();

// False, with one line "who: 'path' is the simulated cabinet's state file
// ...: refused", when writing the path would write one of the program's
// own files: the same file (device and inode, with links followed) as a
// state file or a kept-off file; a path not there yet that would be made
// as a state file (in the state folder by any spelling, or through a
// dangling symlink); or an existing regular file whose real path, or
// whose folder's real path, lies below the data root's.
bool OutputPathNotOwnFile(const char* who, const char* path);
// OutputPathNotOwnFile, and false with one line "who: 'path' is a FIFO,
// not a regular file" when the path exists and is not a regular file; true
// when it is a regular file of no one's or does not exist yet.
bool OutputPathUsable(const char* who, const char* path);
// For a folder that outputs go to: each entry whose name starts with
// prefix and ends with suffix passes OutputPathNotOwnFile, else false with
// its line. True for a folder that does not open.
bool OutputFolderNotOwnFiles(const char* who, const char* dir, const char* prefix, const char* suffix);

// Opens the path for writing from its start (made when missing, emptied
// when there), refusing what is not a regular file without waiting on it,
// and one of the program's own files (above) before it is emptied.
// Returns the descriptor, or -1 with errno set (EISDIR / ENXIO for what is
// no regular file, EPERM for an own file) and nothing said.
int OpenOutputFd(const char* path);
// Test seam: called with the path right after OpenOutputFd's open, before
// its checks, where a test changes what the path names (null: none).
void OutputSetOpenedHook(void (*opened)(const char* path));
// The same as a stdio stream opened "wb"; null with errno set.
FILE* OpenOutputFile(const char* path);

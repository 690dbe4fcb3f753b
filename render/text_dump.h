// The text seam of the whole-program tests: the records of text buffer 0
// written to a file, one block per frame whose texts differ from the last
// block written.
#pragma once
#include <cstdint>

// Starts the dump into the file (null or empty: none). False when the file
// does not open or is no regular file (one log line says so).
bool TextDumpOpen(const char* path);
// Writes "frame N" and one line "MASK X Y TEXT" per record (pixels of the
// record's monitor) when this frame's texts differ from the last block.
// A block the file does not take (a full disk) ends the dump with one line
// "TextDumpFrame: can't write ...", the file cut back to its whole blocks.
void TextDumpFrame(uint64_t frame);
void TextDumpClose();

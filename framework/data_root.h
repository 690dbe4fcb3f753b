// The data root: every data file is named relative to it.
#pragma once
#include <cstddef>

// The default root of the cabinet's data disk.
extern const char kDefaultDataRoot[];

// The loaders build root + relative path in buffers of kDataPathMax bytes,
// and the relative paths they build are at most kDataRelativeMax
// characters, so a root of at most kDataRootMax characters (its final '/'
// counted) fits every path.
enum {
  kDataPathMax = 256,
  kDataRelativeMax = 96,
  kDataRootMax = kDataPathMax - 1 - kDataRelativeMax,
};

// Sets the root (a trailing '/' is added when missing). Returns false when
// the text is empty or longer than kDataRootMax with its '/'; the root is
// then left unchanged.
bool DataRootSet(const char* root);
// The length the root would have as DataRootSet keeps it (its '/' added).
size_t DataRootLength(const char* root);
const char* DataRoot();

// Builds root + relative into out. Returns false (and an empty out) when the
// result does not fit: such a path counts as a missing file.
bool DataPath(char* out, size_t size, const char* relative);

// Whether the root is a folder that can be read. When it is not, one line
// "DataRootCheck: data root <root> <reason>" says why (it does not exist, is
// a plain file, a symlink loop, cannot be read) and the result is false:
// every data file would be missing, so the program stops before it tries
// any of them.
bool DataRootCheck();

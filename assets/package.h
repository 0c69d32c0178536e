// The data package: datafile.dat (the plain concatenation of the assets) and its directory, a
// table compiled into the program with a table of checksums beside it. A name that is not in the
// table is read from disk instead.
#pragma once
#include <cstdint>
#include <cstdio>

// One directory entry: 208 bytes, laid out as the table is stored.
struct Direntry {
  char name[200];   // path relative to the working directory, NUL-filled
  uint32_t offset;  // where the asset starts in datafile.dat
  uint32_t size;    // its length in bytes
};
static_assert(sizeof(Direntry) == 208, "directory entries are 208 bytes");

constexpr int PACKAGE_ENTRIES = 28;
extern const Direntry package_directory[PACKAGE_ENTRIES];  // sorted by name; generated at build time
// The package file: datafile.dat in the working directory (a tool may name another copy).
extern const char* packagefile;
// The CRC-32 of each entry's bytes, in the directory's order, generated with it. Loading an entry
// from the package verifies it; loose files have no checksum.
extern const uint32_t package_checksums[PACKAGE_ENTRIES];

// Opens `path` for reading only if it is a regular file: a FIFO or a device is never opened in a
// way that could wait for a writer. Null when it cannot be opened (errno says why) or when it is
// something else than a regular file (`irregular` set).
FILE* openregular(const char* path, bool* irregular);

void* vaneFileload(const char* name);  // the whole asset in a new buffer the caller owns
uint32_t vaneFilesize(const char* name);  // its size in bytes
FILE* vaneFileopen(const char* name);  // a read stream positioned at its first byte

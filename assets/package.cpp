// The data package loaders: an asset comes from datafile.dat when its name is in the compiled-in
// directory, otherwise from a loose file of that name (with a warning, since the package should
// hold everything the demo needs). Every call opens the files again; nothing is kept open.
//
// The directory table itself is generated with the package and lives in a translation unit of
// its own, so that a program may bring its own table in its place.
#include "assets/package.h"

#include <cstdlib>
#include <cstring>

#include "core/core.h"

const char* packagefile = "datafile.dat";

namespace {

// The first entry whose name equals `name` byte for byte, or null. No path normalisation:
// "./data/x" and "data\\x" are other names than "data/x".
const Direntry* package_lookup(const char* name) {
  const size_t length = std::strlen(name);
  for (const Direntry& entry : package_directory) {
    if (length < sizeof entry.name && strnlen(entry.name, sizeof entry.name) == length &&
        std::memcmp(entry.name, name, length) == 0) {
      return &entry;
    }
  }
  return nullptr;
}

FILE* open_package() {
  FILE* file = std::fopen(packagefile, "rb");
  if (!file) vaneFatal("error opening datafile.dat");
  return file;
}

[[noreturn]] void package_damaged(FILE* package, const char* name) {
  std::fclose(package);
  vaneFatalf("datafile.dat is damaged or too short: %s", name);
}

// Positions the package at the entry's first byte. A package that ends before the entry does
// would hand out less than the directory promises: that is a damaged package, not an asset.
void seek_entry(FILE* package, const Direntry& entry) {
  long end = -1;
  if (std::fseek(package, 0, SEEK_END) == 0) end = std::ftell(package);
  if (end < 0 || uint64_t(entry.offset) + entry.size > uint64_t(end) ||
      std::fseek(package, long(entry.offset), SEEK_SET) != 0) {
    package_damaged(package, entry.name);
  }
}

FILE* open_loose(const char* name) {
  FILE* file = std::fopen(name, "rb");
  if (!file) vaneFatalf("error opening file: %s", name);
  return file;
}

// The length of a loose file, measured by seeking to its end (which leaves it there).
uint32_t loose_length(FILE* file, const char* name) {
  long end = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
  if (end < 0 || uint64_t(end) > UINT32_MAX) {
    std::fclose(file);
    vaneFatalf("error reading file: %s", name);
  }
  return uint32_t(end);
}

// A new buffer holding the next `size` bytes of `file`, which is closed; null (and nothing
// allocated) when fewer bytes could be read.
void* read_whole(FILE* file, uint32_t size) {
  void* buffer = std::malloc(size ? size : 1);
  if (buffer && std::fread(buffer, 1, size, file) != size) {
    std::free(buffer);
    buffer = nullptr;
  }
  std::fclose(file);
  return buffer;
}

}  // namespace

void* vaneFileload(const char* name) {
  if (const Direntry* entry = package_lookup(name)) {
    FILE* package = open_package();
    seek_entry(package, *entry);
    void* buffer = read_whole(package, entry->size);
    if (!buffer) vaneFatalf("datafile.dat is damaged or too short: %s", name);
    return buffer;
  }
  FILE* file = open_loose(name);
  uint32_t size = loose_length(file, name);
  std::fseek(file, 0, SEEK_SET);
  void* buffer = read_whole(file, size);
  if (!buffer) vaneFatalf("error reading file: %s", name);
  vaneWarnf("loaded from disk: %s", name);
  return buffer;
}

uint32_t vaneFilesize(const char* name) {
  if (const Direntry* entry = package_lookup(name)) return entry->size;
  FILE* file = open_loose(name);
  uint32_t size = loose_length(file, name);
  std::fclose(file);
  return size;
}

FILE* vaneFileopen(const char* name) {
  if (const Direntry* entry = package_lookup(name)) {
    FILE* package = open_package();
    seek_entry(package, *entry);
    return package;
  }
  FILE* file = open_loose(name);
  vaneWarnf("loaded from disk: %s", name);
  return file;
}

// The data package loaders: an asset comes from datafile.dat when its name is in the compiled-in
// directory, otherwise from a loose file of that name (with a warning, since the package should
// hold everything the demo needs). Every call opens the files again; nothing is kept open.
//
// Every entry read from the package is checked against the checksum the packer recorded, so a
// damaged package is reported with the entry's name instead of being shown or played.
//
// The directory table itself is generated with the package and lives in a translation unit of
// its own, so that a program may bring its own table (and checksums) in its place.
#include "assets/package.h"

#include <sys/stat.h>
#include <zlib.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/core.h"

const char* packagefile = "datafile.dat";

namespace {

constexpr size_t CHECK_CHUNK = 65536;  // bytes read at a time when a stream's entry is checked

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

uint32_t checksum_of(const Direntry& entry) {
  return package_checksums[&entry - package_directory];
}

// The package opened for reading. A folder or a device of that name holds no assets, and a FIFO
// would wait for a writer: only a regular file is a package.
FILE* open_package() {
  bool irregular = false;
  FILE* file = openregular(packagefile, &irregular);
  if (!file) {
    if (irregular) {
      vaneReason("%s is not a regular file", packagefile);
    } else {
      vaneReason("%s: %s", packagefile, std::strerror(errno));
    }
    vaneFatal("error opening datafile.dat");
  }
  return file;
}

[[noreturn]] void package_damaged(FILE* package, const char* name) {
  if (package) std::fclose(package);
  vaneFatalf("%s is damaged: %s", packagefile, name);
}

// Positions the package at the entry's first byte. A package that ends before the entry does
// would hand out less than the directory promises: that is a damaged package, not an asset.
void seek_entry(FILE* package, const Direntry& entry) {
  long end = -1;
  if (std::fseek(package, 0, SEEK_END) == 0) end = std::ftell(package);
  if (end < 0 || uint64_t(entry.offset) + entry.size > uint64_t(end) ||
      std::fseek(package, long(entry.offset), SEEK_SET) != 0) {
    vaneReason("%s ends at byte %ld, the entry at byte %llu", packagefile, end,
               (unsigned long long)(uint64_t(entry.offset) + entry.size));
    package_damaged(package, entry.name);
  }
}

uint32_t crc_of(const void* bytes, size_t size) {
  return uint32_t(crc32_z(crc32_z(0, nullptr, 0), static_cast<const Bytef*>(bytes), size));
}

// Reads the entry through once to check its bytes, then puts the stream back at its start.
void check_stream(FILE* package, const Direntry& entry) {
  static unsigned char chunk[CHECK_CHUNK];
  uLong crc = crc32_z(0, nullptr, 0);
  for (uint32_t left = entry.size; left > 0;) {
    size_t want = left < CHECK_CHUNK ? left : CHECK_CHUNK;
    if (std::fread(chunk, 1, want, package) != want) package_damaged(package, entry.name);
    crc = crc32_z(crc, chunk, want);
    left -= uint32_t(want);
  }
  if (uint32_t(crc) != checksum_of(entry) || std::fseek(package, long(entry.offset), SEEK_SET) != 0)
    package_damaged(package, entry.name);
}

FILE* open_loose(const char* name) {
  bool irregular = false;
  FILE* file = openregular(name, &irregular);
  if (!file) {
    if (irregular) {
      vaneReason("%s is not a regular file", name);
    } else {
      vaneReason("%s: %s", name, std::strerror(errno));
    }
    vaneFatalf("error opening file: %s", name);
  }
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
// allocated) when fewer bytes could be read. Memory that cannot be had is fatal.
void* read_whole(FILE* file, uint32_t size, const char* name) {
  void* buffer = std::malloc(size ? size : 1);
  if (!buffer) {
    std::fclose(file);
    vaneFatalf("out of memory loading %s (%u bytes)", name, size);
  }
  if (std::fread(buffer, 1, size, file) != size) {
    std::free(buffer);
    buffer = nullptr;
  }
  std::fclose(file);
  return buffer;
}

}  // namespace

FILE* openregular(const char* path, bool* irregular) {
  *irregular = false;
#if defined(_WIN32)
  // Windows has no FIFOs to wait on: the path is looked at, then opened.
  struct stat st;
  if (stat(path, &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) {
    *irregular = true;
    errno = EISDIR;
    return nullptr;
  }
  return std::fopen(path, "rb");
#else
  // Opened without waiting (a FIFO's open would block until a writer came), then looked at.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int saved = errno;
    close(fd);
    *irregular = true;
    errno = saved;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
#endif
}

void* vaneFileload(const char* name) {
  if (const Direntry* entry = package_lookup(name)) {
    FILE* package = open_package();
    seek_entry(package, *entry);
    void* buffer = read_whole(package, entry->size, name);
    if (!buffer) package_damaged(nullptr, name);
    if (crc_of(buffer, entry->size) != checksum_of(*entry)) {
      std::free(buffer);
      package_damaged(nullptr, name);
    }
    return buffer;
  }
  FILE* file = open_loose(name);
  uint32_t size = loose_length(file, name);
  std::fseek(file, 0, SEEK_SET);
  void* buffer = read_whole(file, size, name);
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
    check_stream(package, *entry);
    return package;
  }
  FILE* file = open_loose(name);
  vaneWarnf("loaded from disk: %s", name);
  return file;
}

// Test support for the data package: files read and written whole, a temporary working folder,
// and a datafile.dat written there from a directory table of the test's own, so that the real
// package loaders read what a test made.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "assets/package.h"

namespace fixtures {

// ---- files -----------------------------------------------------------------------------------

inline std::vector<unsigned char> read_file(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(f);
  }
  return bytes;
}

inline void write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// A fresh temporary directory that is the working directory while the object lives.
struct Workdir {
  std::string path;
  std::filesystem::path previous;
  Workdir() {
    char pattern[] = "/tmp/ondrisk-test-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    path = pattern;
    previous = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~Workdir() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
  }
};

// ---- the package -----------------------------------------------------------------------------

inline Direntry direntry(const char* name, uint32_t offset, uint32_t size) {
  Direntry e{};
  std::snprintf(e.name, sizeof e.name, "%s", name);
  e.offset = offset;
  e.size = size;
  return e;
}

// The checksum the packer records for an entry's bytes (CRC-32), for tables of a test's own.
inline uint32_t checksum(const std::vector<unsigned char>& bytes) {
  return uint32_t(crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

// Writes datafile.dat in the working directory: each entry's bytes at its offset.
struct Packagepart {
  const char* name;
  const std::vector<unsigned char>* bytes;
};
inline void write_package(const Direntry* table, int count, const std::vector<Packagepart>& parts) {
  std::vector<unsigned char> package;
  for (int i = 0; i < count; ++i) {
    for (const Packagepart& part : parts) {
      if (std::strcmp(part.name, table[i].name) != 0) continue;
      if (package.size() < table[i].offset + table[i].size) {
        package.resize(table[i].offset + table[i].size);
      }
      if (table[i].size) std::memcpy(package.data() + table[i].offset, part.bytes->data(), table[i].size);
    }
  }
  write_file("datafile.dat", package);
}

}  // namespace fixtures

// Fuzzes the capture tool's whole path, from the package to a frame: a small package of the
// input's own entries (its directory the real one's names, with the input's sizes and true
// checksums), read by the demo's own start-up, and a still of the demo drawn headless from it.
//
// Input: byte 0 the still's instant (in steps of 1.2 s); then one size per directory entry
// (little-endian 32 bits each, in the directory's order); then the entries' bytes one after the
// other, each as long as its size says (the last ones cut short where the input ends).
//
// Each input runs in a child process of its own (fuzz_child.h); a child that refuses the package
// with the tool's one line and exit code 1 has done its job.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "assets/package.h"
#include "tests/fuzz/fuzz_child.h"

// The real directory, compiled under other names: only its entries' names are used.
extern const Direntry real_directory[PACKAGE_ENTRIES];

// The directory the tool reads, written for every input: the program's const tables are names
// for this file's own writable ones.
Direntry fuzz_directory[PACKAGE_ENTRIES];
uint32_t fuzz_checksums[PACKAGE_ENTRIES];
extern const Direntry package_directory[PACKAGE_ENTRIES] __attribute__((alias("fuzz_directory")));
extern const uint32_t package_checksums[PACKAGE_ENTRIES] __attribute__((alias("fuzz_checksums")));

namespace {

std::string package, still;  // in a folder of the fuzzer's own

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void setup() {
  fuzzchild::setup();
  const std::string folder = fuzzchild::folder("capture");
  package = folder + "/datafile.dat";
  still = folder + "/still.png";
}

// The package and the directory the input describes.
bool writepackage(const uint8_t* data, size_t size) {
  const size_t header = 1 + 4 * PACKAGE_ENTRIES;
  if (size < header) return false;
  std::memset(fuzz_directory, 0, sizeof fuzz_directory);
  const uint8_t* bytes = data + header;
  const size_t available = size - header;
  uint64_t offset = 0;
  for (int i = 0; i < PACKAGE_ENTRIES; i++) {
    Direntry& e = fuzz_directory[i];
    std::memcpy(e.name, real_directory[i].name, sizeof e.name);
    e.size = le32(data + 1 + 4 * i);
    e.offset = uint32_t(std::min<uint64_t>(offset, UINT32_MAX));
    const bool inside = offset + e.size <= available;
    fuzz_checksums[i] = inside ? uint32_t(crc32_z(crc32_z(0, nullptr, 0), bytes + offset, e.size)) : 0x12345678u;
    offset += e.size;
  }
  FILE* f = std::fopen(package.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes, 1, available, f);
  std::fclose(f);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!writepackage(data, size)) return 0;
  char at[32];
  std::snprintf(at, sizeof at, "%.1fs", data[0] * 1.2);
  bool died = false;
  const int status = fuzzchild::run(
      [&] { return fuzzchild::tool({"--size", "32x18", "--at", at, "--data", package, "-o", still}); }, &died);
  fuzzchild::expectrefusal("fuzz_capture", status, died);
  return 0;
}

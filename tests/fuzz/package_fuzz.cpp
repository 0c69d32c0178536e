// Fuzzes the package loaders: a directory of the input's own (names from the real package's, odd
// ones, offsets, sizes, checksums right or wrong) and a package file of the input's own bytes,
// every entry loaded whole, sized and opened as a stream.
//
// Input: byte 0 the count of directory entries (mod 29); per entry 10 bytes: a name choice, the
// offset and the size (little-endian 32 bits each) and a flag (bit 0: record the true checksum
// of the bytes it names, else a wrong one); the rest is datafile.dat.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <zlib.h>

#include "assets/package.h"
#include "tests/fuzz/fuzz_support.h"

// The directory the loaders read, written by the fuzzer for every input: the program's const
// tables are names for this file's own writable ones.
Direntry fuzz_directory[PACKAGE_ENTRIES];
uint32_t fuzz_checksums[PACKAGE_ENTRIES];
extern const Direntry package_directory[PACKAGE_ENTRIES] __attribute__((alias("fuzz_directory")));
extern const uint32_t package_checksums[PACKAGE_ENTRIES] __attribute__((alias("fuzz_checksums")));

namespace {

const char* const NAMES[] = {"data/tune.ogg", "data/sky3.jpg", "data/noise.jpg", "data/a",
                             "", "data/loose.bin", "./data/sky3.jpg", "data\\sky3.jpg"};
constexpr int NAMECOUNT = int(sizeof NAMES / sizeof NAMES[0]);

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The fuzzer runs in a folder of its own, with a loose file beside the package.
void enter_workdir() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/ondrisk-fuzz-package-XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
  mkdir("data", 0755);
  FILE* f = std::fopen("data/loose.bin", "wb");
  std::fputs("loose", f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enter_workdir();
  std::memset(fuzz_directory, 0, sizeof fuzz_directory);
  std::memset(fuzz_checksums, 0, sizeof fuzz_checksums);
  if (size < 1) return 0;
  int count = data[0] % (PACKAGE_ENTRIES + 1);
  size_t at = 1;
  uint8_t flags[PACKAGE_ENTRIES] = {};
  for (int i = 0; i < count && at + 10 <= size; i++, at += 10) {
    int choice = data[at];
    Direntry& e = fuzz_directory[i];
    if (choice == 255) {
      std::memset(e.name, 'x', sizeof e.name);  // a name without its terminating NUL
    } else {
      std::snprintf(e.name, sizeof e.name, "%s", NAMES[choice % NAMECOUNT]);
    }
    e.offset = le32(data + at + 1);
    e.size = le32(data + at + 5);
    flags[i] = data[at + 9];
  }
  const uint8_t* package = data + at;
  size_t packagesize = size - at;
  for (int i = 0; i < count; i++) {
    const Direntry& e = fuzz_directory[i];
    bool inside = uint64_t(e.offset) + e.size <= packagesize;
    fuzz_checksums[i] = inside && (flags[i] & 1)
                               ? uint32_t(crc32_z(crc32_z(0, nullptr, 0), package + e.offset, e.size))
                               : 0x12345678u;
  }
  FILE* f = std::fopen("datafile.dat", "wb");
  if (!f) std::abort();
  std::fwrite(package, 1, packagesize, f);
  std::fclose(f);

  for (int n = 0; n < NAMECOUNT + 1; n++) {
    char name[sizeof(Direntry::name) + 1] = {};
    if (n < NAMECOUNT) std::snprintf(name, sizeof name, "%s", NAMES[n]);
    else std::memset(name, 'x', sizeof name - 1);
    if (setjmp(fuzz::back) == 0) {
      uint32_t bytes = vaneFilesize(name);
      void* whole = vaneFileload(name);
      // The buffer holds exactly the size reported: read its last byte.
      if (bytes) {
        volatile uint8_t last = static_cast<uint8_t*>(whole)[bytes - 1];
        (void)last;
      }
      std::free(whole);
    }
    if (setjmp(fuzz::back) == 0) {
      FILE* stream = vaneFileopen(name);
      std::fgetc(stream);
      std::fclose(stream);
    }
  }
  return 0;
}

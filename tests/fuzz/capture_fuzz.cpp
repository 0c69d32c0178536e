// Fuzzes the capture tool's whole path, from the package to a frame: a small package of the
// input's own entries (its directory the real one's names, with the input's sizes and true
// checksums), read by the demo's own start-up, and a still of the demo drawn headless from it.
//
// Input: byte 0 the still's instant (in steps of 1.2 s); then one size per directory entry
// (little-endian 32 bits each, in the directory's order); then the entries' bytes one after the
// other, each as long as its size says (the last ones cut short where the input ends).
//
// The start-up is once per process (the display, the GL context, the scenes' tables), so each
// input runs in a child process of its own. The child's coverage counters are copied into memory
// shared with the fuzzer on every way out of it (a return, the tool's own _Exit and exit, a
// sanitizer's report), and merged into the fuzzer's own, so that the fuzzer is guided by what
// ran in the child as if it had run in place. A child ended by a sanitizer or a signal is a
// finding: the fuzzer's process aborts with it, and the input is kept. A child that refuses the
// package with the tool's one line and exit code 1 has done its job.
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "assets/package.h"

// The real directory, compiled under other names: only its entries' names are used.
extern const Direntry real_directory[PACKAGE_ENTRIES];

// The directory the tool reads, written for every input: the program's const tables are names
// for this file's own writable ones.
Direntry fuzz_directory[PACKAGE_ENTRIES];
uint32_t fuzz_checksums[PACKAGE_ENTRIES];
extern const Direntry package_directory[PACKAGE_ENTRIES] __attribute__((alias("fuzz_directory")));
extern const uint32_t package_checksums[PACKAGE_ENTRIES] __attribute__((alias("fuzz_checksums")));

int capture_main(int argc, char** argv);  // the tool's main, compiled under this name

// The coverage counters of every instrumented object, between the linker's bounds of their section.
extern "C" uint8_t __start___sancov_cntrs[] __attribute__((visibility("hidden")));
extern "C" uint8_t __stop___sancov_cntrs[] __attribute__((visibility("hidden")));
extern "C" void __real__Exit(int) __attribute__((noreturn));
extern "C" void __real_exit(int) __attribute__((noreturn));

namespace {

// Shared with the children: their counters, and whether a sanitizer ended one.
struct Shared {
  volatile int died;
  uint8_t counters[1];
};
Shared* shared = nullptr;
size_t countersize = 0;
bool child = false;
std::string package, still;  // in a folder of the fuzzer's own

void savecounters() {
  if (!child || !shared) return;
  std::memcpy(shared->counters, __start___sancov_cntrs, countersize);
}

void sanitizerdeath() {
  if (!child || !shared) return;
  shared->died = 1;
  savecounters();
}

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void setup() {
  countersize = size_t(__stop___sancov_cntrs - __start___sancov_cntrs);
  void* memory = mmap(nullptr, sizeof(Shared) + countersize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) std::abort();
  shared = static_cast<Shared*>(memory);
  __sanitizer_set_death_callback(sanitizerdeath);
  static char pattern[] = "/tmp/ondrisk-fuzz-capture-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  package = std::string(pattern) + "/datafile.dat";
  still = std::string(pattern) + "/still.png";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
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

// The tool's ways out, in the child: its counters first.
extern "C" void __wrap__Exit(int code) {
  savecounters();
  __real__Exit(code);
}
extern "C" void __wrap_exit(int code) {
  savecounters();
  __real_exit(code);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!writepackage(data, size)) return 0;
  char at[32];
  std::snprintf(at, sizeof at, "%.1fs", data[0] * 1.2);
  shared->died = 0;
  std::memset(shared->counters, 0, countersize);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    child = true;
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a fuzzer ended on a timeout takes its child along
    std::vector<std::string> words = {"ondrisk-capture", "--size", "32x18", "--at", at, "--data", package, "-o", still};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int code = capture_main(int(words.size()), argv.data());
    savecounters();
    __real__Exit(code);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // What ran in the child, as if it had run here.
  for (size_t i = 0; i < countersize; i++)
    __start___sancov_cntrs[i] = std::max(__start___sancov_cntrs[i], shared->counters[i]);
  const bool refused = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
  if (shared->died || !refused) {
    std::fprintf(stderr, "fuzz_capture: the capture of this input ended with %s %d%s\n",
                 WIFSIGNALED(status) ? "signal" : "exit code", WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status),
                 shared->died ? " (a sanitizer's report above)" : "");
    std::abort();
  }
  return 0;
}

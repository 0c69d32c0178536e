// What the targets that run the capture tool share: each input runs in a child process of its
// own, since the tool's start-up is once a process (the display, the GL context, the scenes'
// tables) and its way out is _Exit.
//
// Fuzzing (ONDRISK_FUZZ_COVERAGE, clang's libFuzzer with coverage counters): the child's counters
// are copied into memory shared with the fuzzer on every way out of it (a return, the tool's own
// _Exit and exit, a sanitizer's report), and merged into the fuzzer's own, so that the fuzzer is
// guided by what ran in the child as if it had run in place. A replay of a corpus (any compiler,
// no counters) runs the same children.
//
// A child ended by a sanitizer or a signal, or with a status other than 0 or 1, is a finding:
// the caller aborts with it, and the input is kept. A child that refuses its input with the
// tool's one line and status 1 has done its job.
#pragma once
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

#ifdef ONDRISK_FUZZ_COVERAGE
#include <sanitizer/common_interface_defs.h>

// The coverage counters of every instrumented object, between the linker's bounds of their section.
extern "C" uint8_t __start___sancov_cntrs[] __attribute__((visibility("hidden")));
extern "C" uint8_t __stop___sancov_cntrs[] __attribute__((visibility("hidden")));
extern "C" void __real__Exit(int) __attribute__((noreturn));
extern "C" void __real_exit(int) __attribute__((noreturn));
#endif

int capture_main(int argc, char** argv);  // the tool's main, compiled under this name

namespace fuzzchild {

// Shared with the children: their counters, and whether a sanitizer ended one.
struct Shared {
  volatile int died;
  uint8_t counters[1];
};
inline Shared* shared = nullptr;
inline size_t countersize = 0;
inline bool child = false;

inline void savecounters() {
#ifdef ONDRISK_FUZZ_COVERAGE
  if (child && shared) std::memcpy(shared->counters, __start___sancov_cntrs, countersize);
#endif
}

[[noreturn]] inline void leave(int code) {
  savecounters();
#ifdef ONDRISK_FUZZ_COVERAGE
  __real__Exit(code);
#else
  std::_Exit(code);
#endif
}

// Once, before the first child.
inline void setup() {
#ifdef ONDRISK_FUZZ_COVERAGE
  countersize = size_t(__stop___sancov_cntrs - __start___sancov_cntrs);
#endif
  void* memory = mmap(nullptr, sizeof(Shared) + countersize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) std::abort();
  shared = static_cast<Shared*>(memory);
#ifdef ONDRISK_FUZZ_COVERAGE
  __sanitizer_set_death_callback([] {
    if (!child || !shared) return;
    shared->died = 1;
    savecounters();
  });
#endif
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// A folder of this process's own for the inputs' files, removed when the process ends (by the
// process that made it, not by a child leaving through exit).
inline std::string folder(const char* target) {
  static std::string made;
  static pid_t maker = 0;
  made = std::string("/tmp/ondrisk-fuzz-") + target + "-XXXXXX";
  if (!mkdtemp(made.data())) std::abort();
  maker = getpid();
  std::atexit([] {
    if (getpid() == maker) std::system(("rm -rf '" + made + "'").c_str());
  });
  return made;
}

// Runs `body` in a child process and returns its wait status; `body`'s result is the child's
// exit status. What ran in the child counts as run here.
template <typename Body>
int run(Body body, bool* died) {
  shared->died = 0;
  if (countersize) std::memset(shared->counters, 0, countersize);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    child = true;
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a fuzzer ended on a timeout takes its child along
    leave(body());
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
#ifdef ONDRISK_FUZZ_COVERAGE
  for (size_t i = 0; i < countersize; i++)
    __start___sancov_cntrs[i] = std::max(__start___sancov_cntrs[i], shared->counters[i]);
#endif
  *died = shared->died != 0;
  return status;
}

// The tool's main with these arguments (after its name), in the child.
inline int tool(std::vector<std::string> words) {
  words.insert(words.begin(), "ondrisk-capture");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return capture_main(int(words.size()), argv.data());
}

// Aborts (a finding) unless the child ended with status 0 or 1 and no sanitizer spoke.
inline void expectrefusal(const char* target, int status, bool died) {
  const bool refused = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
  if (died || !refused) {
    std::fprintf(stderr, "%s: the tool ended this input with %s %d%s\n", target,
                 WIFSIGNALED(status) ? "signal" : "exit code", WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status),
                 died ? " (a sanitizer's report above)" : "");
    std::abort();
  }
}

}  // namespace fuzzchild

#ifdef ONDRISK_FUZZ_COVERAGE
// The tool's ways out, in the child: its counters first.
extern "C" void __wrap__Exit(int code) {
  fuzzchild::savecounters();
  __real__Exit(code);
}
extern "C" void __wrap_exit(int code) {
  fuzzchild::savecounters();
  __real_exit(code);
}
#endif

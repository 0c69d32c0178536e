// Outputs: files that stay only when the run succeeds, the output thread that writes frames
// while the next ones are drawn, and the one way a run fails.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "tools/capture/capture.h"

namespace {

// ---- files a failed run removes ----------------------------------------------------------------

std::mutex filelock;
std::vector<std::string> ownedfiles;
std::vector<std::string> ownedfolders;
std::vector<std::pair<std::string, std::string>> partialnames;  // a partial's name, its output's

// ---- the output thread -----------------------------------------------------------------------------

constexpr int POOL = 4;  // frames waiting for the output thread at most

struct Output {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::vector<uint8_t>> buffers;
  std::deque<int> full, free;
  std::deque<int64_t> indices;  // of the full buffers
  std::function<bool(const uint8_t*, int64_t, std::string*)> work;
  bool ending = false, failed = false;
  std::string error;
  std::thread thread;
  size_t bytes = 0;
};
Output output;

void outputloop() {
  for (;;) {
    int buffer;
    int64_t index;
    {
      std::unique_lock<std::mutex> hold(output.lock);
      output.changed.wait(hold, [] { return !output.full.empty() || output.ending; });
      if (output.full.empty()) return;
      buffer = output.full.front();
      index = output.indices.front();
      output.full.pop_front();
      output.indices.pop_front();
    }
    std::string error;
    const bool done = output.work(output.buffers[buffer].data(), index, &error);
    std::lock_guard<std::mutex> hold(output.lock);
    output.free.push_back(buffer);
    if (!done && !output.failed) {
      output.failed = true;
      output.error = error;
    }
    output.changed.notify_all();
    if (output.failed) return;
  }
}

}  // namespace

namespace {

std::string folderof(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameof(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a file made by open() would have: mkstemp makes its files for the owner only.
mode_t filemode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return mode_t(0666 & ~mask);
  }();
  return mode;
}

// What an existing path is, when it is not a regular file; empty for a regular file (or none).
std::string kindof(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string capture_partialfile(const std::string& path, std::string* error) {
  // The output replaces what is at its path only if that is a file: a folder would fail the
  // rename after the whole run, and a device would be replaced by a file.
  const std::string kind = kindof(path);
  if (!kind.empty()) {
    *error = "cannot write " + path + ": it is " + kind + ", not a file";
    return "";
  }
  // The partial's name is the output's with a prefix and a suffix: where the output's name is
  // near the longest a name can be, the partial takes only as much of it as fits beside them.
  const std::string folder = folderof(path);
  std::string base = nameof(path);
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t room = size_t(longest > 0 ? longest : NAME_MAX) - std::strlen("..part-XXXXXX");
  if (base.size() > room) {
    base.resize(room);
    while (!base.empty() && (base.back() & 0xC0) == 0x80) base.pop_back();  // not inside a character
    if (!base.empty() && (base.back() & 0x80)) base.pop_back();
  }
  std::string name = folder + "/." + base + ".part-XXXXXX";
  std::lock_guard<std::mutex> hold(filelock);
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return "";
  }
  fchmod(fd, filemode());
  close(fd);
  ownedfiles.push_back(name);
  partialnames.emplace_back(name, path);
  return name;
}

std::string capture_partialfolder(const std::string& dir, std::string* error) {
  std::string name = dir + "/.ondrisk-capture-XXXXXX";
  std::lock_guard<std::mutex> hold(filelock);
  if (!mkdtemp(name.data())) {
    *error = "cannot write in " + dir + ": " + std::strerror(errno);
    return "";
  }
  ownedfolders.push_back(name);
  partialnames.emplace_back(name + "/", dir + "/");
  return name;
}

bool capture_lockfolder(const std::string& dir, std::string* error) {
  // Held until the process ends, whichever way: the kernel lets go of it then.
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot write in " + dir + ": " + std::strerror(errno);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *error = errno == EWOULDBLOCK ? "--frames " + dir + ": another capture is writing there"
                                  : "cannot write in " + dir + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  return true;
}

std::string capture_outputname(const std::string& path) {
  std::lock_guard<std::mutex> hold(filelock);
  for (const auto& [partial, output] : partialnames) {
    if (path == partial) return output;
    if (partial.back() == '/' && path.compare(0, partial.size(), partial) == 0)
      return output + path.substr(partial.size());
  }
  return path;
}

void capture_ownfile(const std::string& path) {
  std::lock_guard<std::mutex> hold(filelock);
  ownedfiles.push_back(path);
}

void capture_ownfolder(const std::string& path) {
  std::lock_guard<std::mutex> hold(filelock);
  ownedfolders.push_back(path);
}

bool capture_rename(const std::string& from, const std::string& to, std::string* error) {
  std::lock_guard<std::mutex> hold(filelock);
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    *error = "cannot write " + to + ": " + std::strerror(errno);
    return false;
  }
  for (std::string& owned : ownedfiles)
    if (owned == from) owned = to;
  return true;
}

void capture_keepfiles() {
  std::lock_guard<std::mutex> hold(filelock);
  ownedfiles.clear();
  ownedfolders.clear();
}

void capture_cleanup() {
  std::lock_guard<std::mutex> hold(filelock);
  for (const std::string& path : ownedfiles) unlink(path.c_str());
  // Inner folders were made after the ones that hold them: the last first.
  for (auto folder = ownedfolders.rbegin(); folder != ownedfolders.rend(); ++folder)
    rmdir(folder->c_str());  // only if empty
  ownedfiles.clear();
  ownedfolders.clear();
}

namespace {

// Stops the output thread after the frame it is writing, so that no file it makes or renames
// comes after the clean-up. Not from the output thread itself.
void abandonoutput() {
  if (!output.thread.joinable() || output.thread.get_id() == std::this_thread::get_id()) return;
  {
    std::lock_guard<std::mutex> hold(output.lock);
    output.full.clear();
    output.indices.clear();
    output.ending = true;
    output.changed.notify_all();
  }
  output.thread.join();
}

}  // namespace

void capture_fail(const std::string& reason) {
  capture_progressbreak();
  std::fprintf(stderr, "ondrisk-capture: %s\n", reason.c_str());
  abandonoutput();
  capture_cleanup();
  std::fflush(nullptr);
  std::_Exit(1);  // the output thread may be running: end without unwinding
}

void capture_outputbegin(size_t framebytes,
                         const std::function<bool(const uint8_t*, int64_t, std::string*)>& work) {
  output.work = work;
  output.bytes = framebytes;
  output.buffers.assign(POOL, std::vector<uint8_t>(framebytes));
  output.full.clear();
  output.indices.clear();
  output.free.clear();
  for (int i = 0; i < POOL; i++) output.free.push_back(i);
  output.ending = output.failed = false;
  output.error.clear();
  output.thread = std::thread(outputloop);
}

bool capture_outputput(const uint8_t* rgba, int64_t index) {
  int buffer;
  {
    std::unique_lock<std::mutex> hold(output.lock);
    output.changed.wait(hold, [] { return !output.free.empty() || output.failed; });
    if (output.failed) return false;
    buffer = output.free.front();
    output.free.pop_front();
  }
  std::memcpy(output.buffers[buffer].data(), rgba, output.bytes);
  std::lock_guard<std::mutex> hold(output.lock);
  output.full.push_back(buffer);
  output.indices.push_back(index);
  output.changed.notify_all();
  return true;
}

bool capture_outputend(std::string* error) {
  {
    std::lock_guard<std::mutex> hold(output.lock);
    output.ending = true;
    output.changed.notify_all();
  }
  if (output.thread.joinable()) output.thread.join();
  if (output.failed) *error = output.error;
  return !output.failed;
}

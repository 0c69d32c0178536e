// Capture command lines and the capture tool run in the background. The instants are written as
// seconds to the millisecond ("126.461s"): the capture tool reads such a time as exactly that
// millisecond of the music, the one the studio shows.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/studio/studio.h"

// The process environment, handed unchanged to each spawned capture tool.
extern char** environ;

// The package path given with --data, shared with the capture commands; empty means none was
// given, and then no --data argument is passed on.
std::string studiodatafile;

namespace {

constexpr int DEFAULT_WIDTH = 1280, DEFAULT_HEIGHT = 720;  // the capture tool's own size
constexpr int STORYBOARD_WIDTH = 320, STORYBOARD_HEIGHT = 180;

// One capture run in the background: the child's process id, and the text named in its status
// message, which the callers set to the output path.
struct Job {
  pid_t pid;
  std::string what;
};
// Runs started by studio_runcapture and not yet reaped by studio_capturedone.
std::vector<Job> jobs;

// The capture tool beside this program (build/, or libexec/ondrisk/ when installed).
std::string capturetool() {
  char self[PATH_MAX];
  // readlink does not end the text with a zero byte, so only the returned length n is used, and
  // one byte of the buffer is kept spare.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // Without the link, the bare tool name is returned.
  if (n <= 0) return "ondrisk-capture";
  std::string path(self, size_t(n));
  // Keeps everything up to and including the last slash, so "build/ondrisk-studio" gives
  // "build/ondrisk-capture".
  return path.substr(0, path.rfind('/') + 1) + "ondrisk-capture";
}

std::string sizetext(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Quotes an argument for a POSIX shell when it needs it.
std::string quoted(const std::string& arg) {
  // Arguments made only of these characters pass as they are; anything else, such as a space, is
  // wrapped in single quotes.
  if (arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=:,+") ==
      std::string::npos)
    return arg;
  std::string q = "'";
  // A single quote cannot appear inside single quotes, so each one closes the quote, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string commandline(const std::vector<std::string>& args) {
  // The line names the tool by its bare name, for a user to paste, while studio_runcapture starts
  // the tool beside this program.
  std::string line = "ondrisk-capture";
  for (const std::string& a : args) line += " " + quoted(a);
  return line;
}

void addcommon(std::vector<std::string>* args, int width, int height) {
  // --size is added only when the size differs from the tool's default, so 1280x720 gives no size
  // arguments and 640x360 gives "--size 640x360".
  if (width != DEFAULT_WIDTH || height != DEFAULT_HEIGHT) {
    args->push_back("--size");
    args->push_back(sizetext(width, height));
  }
}

void adddata(std::vector<std::string>* args) {
  if (studiodatafile.empty()) return;
  args->push_back("--data");
  args->push_back(studiodatafile);
}

}  // namespace

// Splits milliseconds into whole seconds and a three-digit remainder: 126461 gives "126.461s" and
// 5007 gives "5.007s".
std::string studio_seconds(int32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%03ds", ms / 1000, ms % 1000);
  return text;
}

// 5000 ms names the still "ondrisk-5.000s.png".
std::string studio_stillname(int32_t ms) { return "ondrisk-" + studio_seconds(ms) + ".png"; }

std::vector<std::string> studio_stillargs(int32_t ms, int width, int height, const std::string& path) {
  std::vector<std::string> args;
  addcommon(&args, width, height);
  // The arguments run in this order: the size, then the instant and the output, then the package.
  args.insert(args.end(), {"--at", studio_seconds(ms), "-o", path});
  adddata(&args);
  return args;
}

std::vector<std::string> studio_storyboardargs(int32_t fromms, int32_t toms, const std::string& path) {
  std::vector<std::string> args;
  // 320x180 is never the default size, so storyboards always carry --size 320x180.
  addcommon(&args, STORYBOARD_WIDTH, STORYBOARD_HEIGHT);
  args.insert(args.end(), {"--from", studio_seconds(fromms), "--to", studio_seconds(toms),
                           "--storyboard", path});
  adddata(&args);
  return args;
}

std::string studio_stillcommand(int32_t ms, int width, int height, const std::string& path) {
  return commandline(studio_stillargs(ms, width, height, path));
}

std::string studio_rangecommand(int32_t fromms, int32_t toms, int width, int height,
                                const std::string& path) {
  std::vector<std::string> args;
  addcommon(&args, width, height);
  args.insert(args.end(), {"--from", studio_seconds(fromms), "--to", studio_seconds(toms), "-o", path});
  adddata(&args);
  return commandline(args);
}

std::string studio_storyboardcommand(int32_t fromms, int32_t toms, const std::string& path) {
  return commandline(studio_storyboardargs(fromms, toms, path));
}

bool studio_runcapture(const std::vector<std::string>& args, const std::string& what) {
  const std::string tool = capturetool();
  std::vector<char*> argv;
  // argv[0] is the tool's path; every pointer points into tool or args, and both stay alive until
  // posix_spawn returns.
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Its progress line stays off the studio's terminal; its errors go to standard error.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output is opened on /dev/null, while its standard error stays shared with
  // the studio.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", 0, 0);
  pid_t pid = 0;
  // posix_spawn returns zero on success and an error number otherwise; success means only that the
  // child started, not that the capture worked.
  const int failed = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return false;
  // The job is kept until studio_capturedone sees the child end.
  jobs.push_back({pid, what});
  return true;
}

std::string studio_capturedone() {
  std::string said;
  for (size_t i = 0; i < jobs.size();) {
    int status = 0;
    // WNOHANG makes waitpid return 0 for a child still running, so the loop never blocks; a job is
    // removed only once its own pid comes back.
    if (waitpid(jobs[i].pid, &status, WNOHANG) != jobs[i].pid) {
      i++;
      continue;
    }
    // Only a normal exit with status 0 counts as written; a nonzero status, or a child ended by a
    // signal, is reported as a failure.
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    said = (ok ? "written: " : "the capture tool failed on ") + jobs[i].what;
    // i is not advanced, because erase moves the next job into slot i.
    jobs.erase(jobs.begin() + long(i));
  }
  // Empty when no job ended; when several end in one call, only the last one's message is
  // returned.
  return said;
}

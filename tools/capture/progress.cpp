// The progress line: on a terminal one line redrawn in place (what, count, frames per second,
// time left); otherwise a plain line at most once a second, and one at the end.
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "tools/capture/capture.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* what = "";
bool frames = false;  // counting frames: the rate is frames per second
int64_t total = 0;
int64_t last = 0;
Clock::time_point started, printed;
bool terminal = false;
bool open = false;  // a line is being redrawn in place

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void printline(int64_t done, bool final) {
  const double seconds = since(started);
  const double rate = seconds > 0 ? double(done) / seconds : 0;
  char left[32] = "";
  if (!final && rate > 0 && done < total) {
    long s = long((total - done) / rate + 0.5);
    std::snprintf(left, sizeof left, ", %ld:%02ld left", s / 60, s % 60);
  }
  char speed[32] = "";
  if (frames) std::snprintf(speed, sizeof speed, ", %.1f fps", rate);
  char line[160];
  if (final) {
    std::snprintf(line, sizeof line, "%s %lld/%lld in %.1f s%s", what, (long long)done, (long long)total,
                  seconds, speed);
  } else {
    std::snprintf(line, sizeof line, "%s %lld/%lld%s%s", what, (long long)done, (long long)total, speed, left);
  }
  if (terminal) {
    std::fprintf(stderr, "\r%s\033[K%s", line, final ? "\n" : "");
    open = !final;
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
  std::fflush(stderr);
}

}  // namespace

void capture_progressbegin(const char* name, int64_t count, bool countsframes) {
  what = name;
  frames = countsframes;
  total = count;
  last = 0;
  started = printed = Clock::now();
  terminal = isatty(STDERR_FILENO);
  if (terminal) printline(0, false);
}

void capture_progress(int64_t done) {
  last = done;
  // A terminal is redrawn ten times a second; a log gets a line a second.
  if (since(printed) < (terminal ? 0.1 : 1.0)) return;
  printed = Clock::now();
  printline(done, false);
}

void capture_progressend() { printline(last, true); }

void capture_progressbreak() {
  if (open) std::fputc('\n', stderr);
  open = false;
}

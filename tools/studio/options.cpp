// The studio's command line, and the state lines it prints for tests.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/studio/studio.h"

namespace {

// The smallest allowed height is MINSIZE*9/16, so sizes run from 320x180 to 8192x8192.
constexpr int MINSIZE = 320, MAXSIZE = 8192;  // pixels, each way

// Reads "WIDTHxHEIGHT" with either x or X: "1280x720" gives 1280 and 720, while "1280x",
// "1280x720p" and "x720" fail, and so does "300x200", for its width under the minimum.
bool parsesize(const char* text, int* width, int* height) {
  char* end = nullptr;
  const long w = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char* rest = end + 1;
  const long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0') return false;
  // The outputs are written only when the whole text parses and fits, so on failure width and
  // height keep their earlier values.
  if (w < MINSIZE || h < MINSIZE * 9 / 16 || w > MAXSIZE || h > MAXSIZE) return false;
  *width = int(w);
  *height = int(h);
  return true;
}

}  // namespace

// Walks argv once; each option overwrites what an earlier one set, so the last --size or --data
// wins. --help only sets a flag and parsing goes on, so an unknown argument after it still fails.
bool studio_parseoptions(int argc, char** argv, Studiooptions* o, std::string* error) {
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and skips over it; at the end of argv it sets
    // an error such as "--size needs a value" and fails.
    auto value = [&](const char** v) {
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a == "--size") {
      if (!value(&v)) return false;
      if (!parsesize(v, &o->width, &o->height)) {
        *error = "--size " + std::string(v) + ": give WIDTHxHEIGHT, from " +
                 std::to_string(MINSIZE) + "x" + std::to_string(MINSIZE * 9 / 16) + " to " +
                 std::to_string(MAXSIZE) + "x" + std::to_string(MAXSIZE);
        return false;
      }
    } else if (a == "--data") {
      if (!value(&v)) return false;
      o->datafile = v;
    } else {
      *error = "unknown argument " + a + " (--help lists the options)";
      return false;
    }
  }
  return true;
}

std::string studio_usage() {
  return "Usage: ondrisk-studio [--size WIDTHxHEIGHT] [--data FILE]\n"
         "\n"
         "The demo playing under a timeline and panels for studying it.\n"
         "  --size WxH   the window's first size (default 1280x720); the demo draws at the\n"
         "               largest 16:9 picture inside it, the render size\n"
         "  --data FILE  the package to read in place of ./datafile.dat\n"
         "\n"
         "Keys: Space play/pause, Left/Right one beat, Shift+Left/Right one frame at 60 fps,\n"
         "[ and ] previous and next band, Home/End start and end, I and O mark a range,\n"
         "S save a still, C copy the capture command line, Tab hide the panels, Esc quit.\n";
}

// Finds the largest 16:9 size inside the window: 1280x800 passes the test (11520 <= 12800) and
// gives 1280x720, while 2000x720 fails it and gives 1280x720 from the height. The results are held
// to at least 16x9.
void studio_rendersize(int width, int height, int* rw, int* rh) {
  if (width * 9 <= height * 16) {
    *rw = width;
    *rh = width * 9 / 16;
  } else {
    *rh = height;
    *rw = height * 16 / 9;
  }
  if (*rw < 16) *rw = 16;
  if (*rh < 9) *rh = 9;
}

bool studiotrace = false;

// Prints one line to standard output only when studiotrace is set, and flushes it at once so a
// reader of the pipe sees each line as it comes.
void studio_trace(const char* format, ...) {
  if (!studiotrace) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  std::fflush(stdout);
}

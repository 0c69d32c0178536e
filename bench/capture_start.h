// The start of the programs that draw the demo's frames through the capture tool's frame path:
// the build folder entered, the demo's messages and the track's or start-up's failures written
// as "<program>: <text>" on standard error (exit status 1), the track opened and the headless
// start-up run at the options' size, its aspect the size's own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "core/core.h"
#include "tools/capture/capture.h"

namespace bench {

inline const char* captureprogram = "bench";

inline void capturemessage(const char* text, bool fatal) {
  std::fprintf(stderr, "%s: %s\n", captureprogram, text);
  if (fatal) std::exit(1);
}

inline void startcapture(const char* program, Captureoptions* o) {
  captureprogram = program;
  o->aspect = float(o->width) / float(o->height);
  enterbuild();
  messagesink = capturemessage;
  std::string error;
  if (!capture_trackopen(&error) || !capture_start(*o, [](int, int) {}, &error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    std::exit(1);
  }
}

}  // namespace bench

// A headless display for tests, benchmarks and tools: an offscreen GL surface stands in for the
// demo's window, and the display globals and GL checks are made as the start-up makes them.
#pragma once
#include "platform/platform.h"

// Opens a width x height offscreen surface (samples 0 or 4) for a monitor of the given aspect
// (4/3, 1.6 or 16/9), sets screenwidth, screenheight, aspect, letterbox and the target sizes,
// and runs the extension and capability checks (anti-aliasing off). Null if no context opens.
platform::Glsurface* demo_openheadless(int width, int height, float aspect, int samples);

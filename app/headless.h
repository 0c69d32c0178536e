// A headless display for tests, benchmarks and tools: an offscreen GL surface stands in for the
// demo's window, and the display globals and GL checks are made as the start-up makes them.
// On it, one start-up for all of them: the demo's own from the open display to the music.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/platform.h"

// Opens a width x height offscreen surface (samples 0 or 4) for a monitor of the given aspect
// (4/3, 1.6 or 16/9), sets screenwidth, screenheight, aspect, letterbox and the target sizes,
// and runs the extension and capability checks (anti-aliasing off). Null if no context opens.
platform::Glsurface* demo_openheadless(int width, int height, float aspect, int samples);

// What becomes of the music at the end of the headless start-up.
enum Startmusic : int32_t {
  MUSIC_NONE,     // no track: `running` is set and the scenes draw at the times they are given
  MUSIC_PLAYING,  // the track plays on the audio device and its clock runs, as in the demo
  MUSIC_MANUAL,   // the track is open but the caller sets its clock (sound_manualtime)
};

// The stages of the start-up, in their order, for callers that follow or time them.
enum Startstage : int32_t {
  START_DISPLAYTEXTURES,  // the two blank textures: the progress bar's first two steps
  START_ASSETROW,         // one row of the asset set-up, with its index
  START_BLACKFRAME,       // the screen cleared to black and shown
  START_MUSIC,            // `running` set and the music started as asked
};
// Called after each stage; `row` is the asset row's index for START_ASSETROW, else -1.
using Startwatch = std::function<void(Startstage stage, int32_t row)>;

// The start-up from step 8 on, on the current headless surface, as the demo takes it less the
// 2 s pause: the display textures, every asset row in order under the progress bar, one black
// frame, then `running` and the music as asked. Run from the folder where the package lies.
void demo_startafterdisplay(Startmusic music, const Startwatch& watch = nullptr);

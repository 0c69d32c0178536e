// The start-up sequence, read top to bottom, and the shutdown. The order is fixed: the progress
// bar counts its steps by it, and the shared random generator is drawn from in it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/app.h"
#include "app/dialog.h"
#include "app/glchecks.h"
#include "core/core.h"
#include "core/window.h"
#include "demo/asset_setup.h"
#include "demo/timeline.h"
#include "music/music.h"
#include "platform/platform.h"
#include "render/state.h"
#include "render/texture.h"

namespace {

constexpr int32_t PRECALC_PAUSE_MS = 2000;  // black screen between the precalc and the music
constexpr const char* TRACK = "data/tune.ogg";

}  // namespace

void demo_init() {
  platform::memory_init();  // the GL driver's large buffers stay in the process: no fault storms
  setup_display();
  vaneSetupassets();  // every texture, the font, the meshes and the point sets, under the bar
  show_black();
  std::this_thread::sleep_for(std::chrono::milliseconds(PRECALC_PAUSE_MS));
  musicneeded = TIMELINE_END;  // a track that ends before the timeline is refused when loaded
  start_music();
}

void setup_display() {
  // The values the dialog starts from.
  fullscreen = 1;
  screenwidth = 640;
  screenheight = 480;

  // Anything but Run ends the process at once, without a message.
  if (dialog_run() != 1) {
    std::fflush(nullptr);
    std::exit(0);
  }

  open_display();
  vaneDisplaytextures();  // two blank 128 x 128 textures: the progress bar's first two steps
}

void open_display() {
  // The window, with the display switched to the chosen mode when fullscreen.
  if (!vaneOpenwindow(fullscreen, 16, DEMO_TITLE, 0, 0, window_proc))
    vaneFatal("Error occured while creating a window!");
  set_targetsizes();
  vaneCheckextensions();  // may replace the window by a multisampled one
  vaneCheckcaps();
}

void set_targetsizes() {
  // npot is always 0 here, so the sizes are always rounded up to powers of two.
  targetwidth = vanePow2(screenwidth);
  targetheight = vanePow2(vaneLetterboxheight());
}

void show_black() {
  vaneResetstate(colblack);  // the default scene state, and the screen cleared to black
  vaneSwap();
}

void start_music() {
  running = 1;
  vaneMusicinit(TRACK, tempo, loopmusic);
}

void demo_shutdown() {
  vaneMusicclose();  // the stream and the sound output first, then the window
  vaneClosewindow();
}

// The start-up sequence and the shutdown.
#include <cstdio>
#include <cstdlib>

#include "app/display.h"
#include "app/glcaps.h"
#include "app/musickeys.h"
#include "app/setup.h"
#include "app/shell.h"
#include "assets/setup.h"
#include "assets/texture.h"
#include "music/music.h"

void demo_init() {
  setup_display();
  demo_precalc();     // steps 9 to 11: the asset set-up under the progress bar, black, 2000 ms
  demo_startmusic();  // steps 12 and 13: `running` set, then the music started
}

void setup_display() {
  // Step 1: the values the dialog starts from.
  fullscreen = 1;
  screenwidth = 640;
  screenheight = 480;

  // Step 2: anything but Run ends the process at once, without a message.
  if (setup_dialog() != 1) {
    std::fflush(nullptr);
    std::exit(0);
  }

  open_display();

  vaneDisplaytextures();  // step 8: two blank 128 x 128 textures, the bar's first two steps
}

void open_display() {
  // Step 3: the window, with the display switched to the chosen mode when fullscreen.
  if (!vaneOpenwindow(fullscreen, 16, DEMO_TITLE, 0, 0, window_proc))
    vaneFatal("Error occured while creating a window!");
  set_targetsizes();      // steps 4 and 5
  vaneCheckextensions();  // step 6: may replace the window by a multisampled one
  vaneCheckcaps();        // step 7
}

void set_targetsizes() {
  // npot is always 0 here, so the sizes are always rounded up to powers of two.
  targetwidth = vanePow2(screenwidth);
  targetheight = vanePow2(int32_t(float(screenheight) * letterbox));
}

void demo_shutdown() {
  vaneMusicclose();  // the stream and the sound output first, then the window
  vaneClosewindow();
}

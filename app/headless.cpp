// The headless display and start-up: see headless.h.
#include "app/headless.h"

#include "app/app.h"
#include "app/glchecks.h"
#include "render/texture.h"
#include "core/core.h"
#include "demo/asset_setup.h"

platform::Glsurface* demo_openheadless(int width, int height, float monitoraspect, int samples) {
  platform::Glsurface* surface = platform::glsurface_open(width, height, samples);
  if (!surface) return nullptr;
  screenwidth = width;
  screenheight = height;
  aspect = monitoraspect;
  letterbox = float(double(aspect) / (16.0 / 9.0));  // the division made in double, as the dialog does
  antialias = 0;
  set_targetsizes();
  vaneCheckextensions();
  vaneCheckcaps();
  return surface;
}

void demo_startafterdisplay(Startmusic music, const Startwatch& watch) {
  auto passed = [&](Startstage stage, int32_t row) {
    if (watch) watch(stage, row);
  };
  vaneDisplaytextures();
  passed(START_DISPLAYTEXTURES, -1);
  for (int32_t row = 0; row < ASSET_ROWS; row++) {
    assetrows[row].make();
    passed(START_ASSETROW, row);
  }
  show_black();
  passed(START_BLACKFRAME, -1);
  if (music == MUSIC_NONE) {
    running = 1;
  } else {
    // The manual clock is chosen before the sound output opens.
    if (music == MUSIC_MANUAL) platform::sound_setmanual(true);
    start_music();
  }
  passed(START_MUSIC, -1);
}

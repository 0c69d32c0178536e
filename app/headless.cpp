// The headless display: see headless.h.
#include "app/headless.h"

#include "app/app.h"
#include "app/glchecks.h"
#include "core/core.h"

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

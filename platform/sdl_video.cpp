// Video subsystem start-up and display modes over SDL 2.
#include "platform/platform.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

namespace platform {

bool video_init() {
  static int state = 0;  // 0 not tried, 1 up, -1 failed
  if (state == 0) state = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
  return state == 1;
}

bool display_mode(int index, Displaymode* mode) {
  if (!video_init()) return false;
  SDL_DisplayMode m;
  int ok = index < 0 ? SDL_GetDesktopDisplayMode(0, &m) : SDL_GetDisplayMode(0, index, &m);
  if (ok != 0) return false;
  const char* name = SDL_GetDisplayName(0);
  std::snprintf(mode->device, sizeof mode->device, "%s", name ? name : "display");
  mode->width = m.w;
  mode->height = m.h;
  mode->bitsperpixel = int(SDL_BYTESPERPIXEL(m.format)) * 8;
  mode->refresh = m.refresh_rate;
  return true;
}

}  // namespace platform

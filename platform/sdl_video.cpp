// Video subsystem start-up and display modes over SDL 2.
#include "platform/platform.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

#include "platform/sdl_internal.h"

namespace platform {

namespace {

// The modes of a display without a size of its own (SDL's offscreen driver reports a single
// 0 x 0 mode): the usual sizes at 32 bits and 60 Hz, the first one being the current mode.
struct Virtualmode {
  int width, height;
};
constexpr Virtualmode VIRTUAL_MODES[] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080},
};
constexpr int VIRTUAL_MODECOUNT = int(sizeof VIRTUAL_MODES / sizeof VIRTUAL_MODES[0]);
constexpr int VIRTUAL_BITS = 32;
constexpr int VIRTUAL_REFRESH = 60;

}  // namespace

bool video_init() {
  static int state = 0;  // 0 not tried, 1 up, -1 failed
  if (state == 0) state = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
  if (state != 1) sdl::keepreason();
  return state == 1;
}

void sdl::keepreason() {
  char text[512];
  std::snprintf(text, sizeof text, "SDL: %s", SDL_GetError());
  message_reason(text);
}

bool sdl::virtualdisplay() {
  SDL_DisplayMode m;
  return SDL_GetDisplayMode(0, 0, &m) == 0 && m.w == 0 && m.h == 0;
}

bool display_virtual() { return video_init() && sdl::virtualdisplay(); }

bool display_mode(int index, Displaymode* mode) {
  if (!video_init()) return false;
  const char* name = SDL_GetDisplayName(0);
  std::snprintf(mode->device, sizeof mode->device, "%s", name ? name : "display");
  if (sdl::virtualdisplay()) {
    if (index >= VIRTUAL_MODECOUNT) return false;
    const Virtualmode& v = VIRTUAL_MODES[index < 0 ? 0 : index];
    std::snprintf(mode->device, sizeof mode->device, "%s", "offscreen");
    mode->width = v.width;
    mode->height = v.height;
    mode->bitsperpixel = VIRTUAL_BITS;
    mode->refresh = VIRTUAL_REFRESH;
    return true;
  }
  SDL_DisplayMode m;
  int ok = index < 0 ? SDL_GetDesktopDisplayMode(0, &m) : SDL_GetDisplayMode(0, index, &m);
  if (ok != 0) return false;
  mode->width = m.w;
  mode->height = m.h;
  mode->bitsperpixel = int(SDL_BYTESPERPIXEL(m.format)) * 8;
  mode->refresh = m.refresh_rate;
  return true;
}

}  // namespace platform

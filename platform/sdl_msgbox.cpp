// Message boxes over SDL 2: modal, one OK button, no owner; the text always goes to standard
// error too, so a run without a display still says what happened.
//
// A box without an owner may open beneath a fullscreen window, and a fullscreen window holds the
// display in its own mode. So while a box shows, the demo's fullscreen windows step out of
// fullscreen (the desktop mode comes back and the box opens on top of everything), and step back
// in when the box returns (a warning; after an error the process ends anyway).
#include "platform/platform.h"

#include <SDL.h>
#include <cstdio>

#include "platform/sdl_internal.h"

namespace platform {

void message_box(const char* caption, const char* text, Boxicon icon) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  Uint32 flags = icon == BOX_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
  std::vector<Window> left = sdl::leavefullscreen();
  SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
  sdl::reenterfullscreen(left);
}

}  // namespace platform

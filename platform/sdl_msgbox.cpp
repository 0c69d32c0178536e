// Message boxes over SDL 2: modal, one OK button, no owner; the text always goes to standard
// error too, so a run without a display still says what happened.
#include "platform/platform.h"

#include <SDL.h>
#include <cstdio>

namespace platform {

void message_box(const char* caption, const char* text, Boxicon icon) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  Uint32 flags = icon == BOX_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
  SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
}

}  // namespace platform

// The message queue over SDL 2's event queue: messages this program posted come first, then SDL's
// events, translated one at a time into the window messages the demo's window procedure handles.
#include "platform/platform.h"

#include <SDL.h>
#include <deque>

#include "platform/sdl_internal.h"

namespace platform {

namespace {

std::deque<Message> posted;

uint32_t virtualkey(SDL_Keycode key) {
  switch (key) {
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    default: return 0;
  }
}

// The window an event belongs to; key events without a focus window go to the newest window.
Window eventwindow(Uint32 windowid) {
  if (sdl::findwindow(windowid)) return windowid;
  return windowid == 0 ? sdl::lastwindow() : 0;
}

bool translate(const SDL_Event& event, Message* message) {
  switch (event.type) {
    case SDL_QUIT:
      *message = {0, WM_QUIT, 0, 0};
      return true;
    case SDL_KEYDOWN: {  // repeats of a held key arrive as further key-down events
      uint32_t vk = virtualkey(event.key.keysym.sym);
      Window window = eventwindow(event.key.windowID);
      if (vk == 0 || window == 0) return false;
      *message = {window, WM_KEYDOWN, vk, event.key.repeat ? 1 : 0};
      return true;
    }
    case SDL_WINDOWEVENT: {
      if (event.window.event != SDL_WINDOWEVENT_CLOSE) return false;
      if (!sdl::findwindow(event.window.windowID)) return false;
      *message = {event.window.windowID, WM_CLOSE, 0, 0};
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool peek_message(Message* message) {
  if (!posted.empty()) {
    *message = posted.front();
    posted.pop_front();
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  x11::keep_guardian();
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (translate(event, message)) return true;
  return false;
}

intptr_t dispatch_message(const Message& message) {
  sdl::Windowentry* entry = sdl::findwindow(message.window);
  if (!entry || !entry->proc) return 0;
  return entry->proc(message.window, message.message, message.wparam, message.lparam);
}

intptr_t default_window_proc(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == WM_CLOSE) window_destroy(window);
  return 0;
}

void post_quit_message(int exitcode) { posted.push_back({0, WM_QUIT, uintptr_t(exitcode), 0}); }

}  // namespace platform

// The studio's events and ImGui's SDL 2 back end: see ui.h.
#include "platform/ui/ui.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include "platform/sdl_internal.h"

namespace platform {

namespace {

Uikey studiokey(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE: return UIKEY_ESCAPE;
    case SDLK_LEFT: return UIKEY_LEFT;
    case SDLK_RIGHT: return UIKEY_RIGHT;
    case SDLK_HOME: return UIKEY_HOME;
    case SDLK_END: return UIKEY_END;
    case SDLK_SPACE: return UIKEY_SPACE;
    case SDLK_TAB: return UIKEY_TAB;
    case SDLK_LEFTBRACKET: return UIKEY_PREVBAND;
    case SDLK_RIGHTBRACKET: return UIKEY_NEXTBAND;
    case SDLK_s: return UIKEY_SAVE;
    case SDLK_i: return UIKEY_MARKIN;
    case SDLK_o: return UIKEY_MARKOUT;
    case SDLK_c: return UIKEY_COPY;
    default: return UIKEY_NONE;
  }
}

}  // namespace

bool ui_init(Window window) {
  sdl::Windowentry* entry = sdl::findwindow(window);
  if (!entry) return false;
  return ImGui_ImplSDL2_InitForOpenGL(entry->window, SDL_GL_GetCurrentContext());
}

void ui_newframe() { ImGui_ImplSDL2_NewFrame(); }

void ui_shutdown() { ImGui_ImplSDL2_Shutdown(); }

bool ui_pollevent(Uievent* event) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Tab is the studio's alone: ImGui would move the keyboard into the next field with it (a
    // press held over a frame is seen again), and keys typed there never reach the studio.
    const bool tab = (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_TAB;
    if (!tab) ImGui_ImplSDL2_ProcessEvent(&e);
    switch (e.type) {
      case SDL_QUIT:
        *event = {UIEVENT_QUIT, UIKEY_NONE, false};
        return true;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          *event = {UIEVENT_QUIT, UIKEY_NONE, false};
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          *event = {UIEVENT_RESIZE, UIKEY_NONE, false};
          return true;
        }
        break;
      case SDL_KEYDOWN: {
        Uikey key = studiokey(e.key.keysym.sym);
        if (key == UIKEY_NONE) break;
        *event = {UIEVENT_KEY, key, (e.key.keysym.mod & KMOD_SHIFT) != 0};
        return true;
      }
      default:
        break;
    }
  }
  return false;
}

void ui_waitevent(int timeoutms) { SDL_WaitEventTimeout(nullptr, timeoutms); }

}  // namespace platform

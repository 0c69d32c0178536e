// What the SDL files of the platform layer share: the table of the demo's windows. Included only
// by platform/ sources.
#pragma once
#include <SDL.h>
#include <vector>

#include "platform/platform.h"

namespace platform::sdl {

struct Windowentry {
  Window id;           // SDL's window id: the platform's name for the window
  SDL_Window* window;
  Windowproc proc;
  bool fullscreen;     // switched into a display mode by display_switch
  bool destroying;     // WM_DESTROY is being sent
};

Windowentry* findwindow(Window id);  // null when `id` names no open window
Window lastwindow();                 // the most recently created open window, 0 if none

// Takes every fullscreen window out of fullscreen (the desktop mode comes back) and returns
// them; reenterfullscreen puts those that are still open back.
std::vector<Window> leavefullscreen();
void reenterfullscreen(const std::vector<Window>& windows);

// True when the display has no size of its own (SDL's offscreen driver): its modes are virtual
// and switching between them only resizes the window.
bool virtualdisplay();

// A fatal signal sent to the process while a fullscreen window was up: puts the desktop mode
// back and ends the process by that signal. Called by the main thread at each look at the
// event queue (where it holds no lock of the display's); does nothing otherwise.
void crash_pending();

// Keeps SDL's latest error as the reason for the next message box.
void keepreason();

}  // namespace platform::sdl

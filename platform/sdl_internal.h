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

// Keeps SDL's latest error as the reason for the next message box.
void keepreason();

}  // namespace platform::sdl

namespace platform::x11 {

// Remembers the X display's modes (each CRTC's mode, place, rotation, outputs) before the first
// switch away from them; does nothing when there is no X display. Over a connection of its own.
void keep_desktop();

// From a handler of a fatal signal: sets the remembered modes again over a new connection of its
// own (none of SDL's locks is needed). True when a mode had to be put back.
bool restore_desktop();

// Starts the guardian once the modes are remembered: a small process of its own that puts them
// back when this process goes away by any means, SIGKILL and the out-of-memory killer included,
// unless `release_guardian` was called first. It waits on a pipe whose writing end only this
// process holds, so the pipe's end is this process's end, and never outlives it by more than
// the restore. Does nothing when no modes were remembered.
void start_guardian();

// Tells the guardian that the desktop's modes are back (the demo put them back itself): it ends
// without touching them when this process ends.
void release_guardian();

// Starts another guardian if this one has gone (killed on its own): called as events are taken.
void keep_guardian();

// After a switch: the mode now in force is this demo's, and the desktop it put aside is the one
// to come back (written on the root window, where the guardians and other demos read it).
// restore_desktop then puts the modes back only while this demo's mode is still in force.
void claim_mode();

// Once the demo's window is open: a connection cut by the X server (the server ended, or the
// window's client was killed) ends the demo with `title`, the boxes' caption, and the text on
// standard error, the modes back, and exit code 0. On the X11 driver only.
void watch_connection(const char* title);

}  // namespace platform::x11

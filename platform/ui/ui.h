// The studio's side of the platform: Dear ImGui's SDL 2 back end on a window of ours, and the
// studio's keys. Built into the studio alone (the demo links none of it); the studio draws ImGui
// through its OpenGL 2 back end, which needs no SDL.
#pragma once
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Starts ImGui's SDL back end on `window`, whose GL context is current. The ImGui context itself
// is the caller's (ImGui::CreateContext before, ImGui::DestroyContext after ui_shutdown).
bool ui_init(Window window);
void ui_newframe();  // the back end's part of a new frame: display size, mouse, time
void ui_shutdown();

// The keys the studio acts on itself; every other key only reaches ImGui.
enum Uikey : int32_t {
  UIKEY_NONE,
  UIKEY_ESCAPE,
  UIKEY_LEFT,
  UIKEY_RIGHT,
  UIKEY_HOME,
  UIKEY_END,
  UIKEY_SPACE,
  UIKEY_TAB,
  UIKEY_PREVBAND,  // [
  UIKEY_NEXTBAND,  // ]
  UIKEY_SAVE,      // s
  UIKEY_MARKIN,    // i
  UIKEY_MARKOUT,   // o
  UIKEY_COPY,      // c
};

enum Uieventkind : int32_t {
  UIEVENT_QUIT,    // the window was closed or the program asked to quit
  UIEVENT_KEY,     // one of the keys above went down (repeats of a held key too)
  UIEVENT_RESIZE,  // the window changed size
};

struct Uievent {
  Uieventkind kind;
  Uikey key;   // for UIEVENT_KEY
  bool shift;  // Shift was held
};

// Takes the next event without waiting: every event but Tab goes to ImGui first; those the
// studio acts on come back translated. False when nothing more is waiting.
bool ui_pollevent(Uievent* event);

// Waits until an event is waiting, at most `timeoutms`: a studio standing still draws no frames
// it does not need.
void ui_waitevent(int timeoutms);

}  // namespace platform

// What the Win32 files of the platform layer share: windows.h brought in the one safe way, and
// the table of the demo's windows. Included only by platform/win32_* sources.
//
// platform.h names the window messages and virtual keys the demo handles with Win32's own names
// and values (WM_KEYDOWN is 0x0100 in both). windows.h defines those names as macros, so it must
// come after platform.h; from then on the macros stand for the same numbers.
//
// The rest of the program includes GL's headers without windows.h (the build defines the three
// calling-convention names they need); here windows.h defines them itself.
#pragma once
#include "platform/platform.h"

#undef APIENTRY
#undef WINGDIAPI
#undef CALLBACK
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <GL/gl.h>

namespace platform::win32 {

struct Windowentry {
  Window id;        // the platform's name for the window
  HWND hwnd;
  HDC dc;           // the window's own device context (class style CS_OWNDC)
  Windowproc proc;
  bool fullscreen;  // the display was switched into a mode for it by display_switch
  bool destroying;  // DestroyWindow is under way: WM_DESTROY goes out once
};

Windowentry* findwindow(Window id);  // null when `id` names no open window
Windowentry* findhwnd(HWND hwnd);    // null when `hwnd` is not one of ours
HINSTANCE instance();                // the program's module

// True while the display is in a mode that display_switch set and nobody has put back.
bool modeswitched();

// Puts the registry's display mode back (ChangeDisplaySettings with no mode). Harmless when it
// was never changed. The result is ChangeDisplaySettings's.
LONG restoremode();

// Writes Win32's text for the calling thread's last error, with `what`, as the reason for the
// next message box.
void keepreason(const char* what);

}  // namespace platform::win32

// The platform layer: the one narrow interface between the demo and the system (display modes,
// windows and GL contexts, events, message boxes, the setup dialog, the sound stream).
//
// Implemented over SDL 2 (and GTK 3 for the dialog). Nothing outside platform/ includes an SDL or
// GTK header. Everything here runs unchanged with SDL's offscreen video driver and its dummy or
// disk audio driver, which is how the tests and the capture tool run without an X server.
#pragma once
#include <cstdint>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Start-up

// Initialises the video subsystem once; later calls return the first result.
bool video_init();

// ---------------------------------------------------------------------------------------------
// Display modes

struct Displaymode {
  char device[64];     // display device name as shown in the setup dialog
  int width, height;
  int bitsperpixel;    // bytes per pixel x 8: a 4-byte XRGB mode is 32
  int refresh;         // Hz, 0 when unknown
};

// Mode `index` of the primary display (0, 1, 2, ... until false), or its current mode for -1.
bool display_mode(int index, Displaymode* mode);

// ---------------------------------------------------------------------------------------------
// Message boxes

enum Boxicon { BOX_ERROR, BOX_WARNING };

// A modal box with one OK button, no owner, above any fullscreen window. The text also goes to
// standard error as "<caption>: <text>". Where no box can be shown, standard error alone.
void message_box(const char* caption, const char* text, Boxicon icon);

// ---------------------------------------------------------------------------------------------
// Headless GL: an offscreen RGBA8 double-buffered context with 16 depth bits and no stencil
// (`samples` 0 or 4), for tests and the capture tool. Uses SDL's offscreen video driver unless a
// video driver was chosen in the environment.

struct Glsurface;
Glsurface* glsurface_open(int width, int height, int samples);
void glsurface_swap(Glsurface* surface);
void glsurface_close(Glsurface* surface);
void* gl_getproc(const char* name);

// Swaps the buffers of whichever window holds the current GL context (the demo's window, or an
// offscreen surface in tests and tools).
void gl_swapcurrent();

}  // namespace platform

// The display window and its GL context: the first window (fullscreen with a mode switch, or
// captioned), the 4-sample window that may replace it, and the teardown that restores the
// desktop's display mode; and the swap of whichever window is active.
//
// On this platform a window's frame-buffer format is fixed when the window is created, so the
// format is chosen before the window rather than on its device context afterwards, and there is
// no device context to get or release: the window is the drawable.
#include "core/window.h"

#include "core/core.h"

int32_t replacingwindow = 0;

namespace {

// One window with its GL context.
struct Windowhandles {
  platform::Window window = 0;
  platform::Glcontext* context = nullptr;
};

Windowhandles firstwindow;   // made by vaneOpenwindow
Windowhandles samplewindow;  // made by vaneMultisample

constexpr int COLOR_BITS = 24;  // 8 bits each of red, green and blue
constexpr int ALPHA_BITS = 8;   // the passes blend with destination alpha
constexpr int SAMPLES = 4;

// The first window's frame buffer: RGBA, double-buffered, `depthbits` of depth, no stencil.
platform::Pixelformat windowformat(int32_t depthbits) {
  return {COLOR_BITS, ALPHA_BITS, depthbits, 0, 0};
}

// The multisampled window's: the same with 4 samples per pixel.
platform::Pixelformat multisampleformat(int32_t depthbits) {
  return {COLOR_BITS, ALPHA_BITS, depthbits, 0, SAMPLES};
}

// Creates the window of the mode's size as the fullscreen flag asks, switching the display when
// fullscreen. 0 on failure (the window, if made, stays in `handles` for vaneClosewindow).
platform::Window makewindow(Windowhandles* handles, int32_t fullscreenflag, const char* title,
                            int32_t x, int32_t y, platform::Windowproc proc,
                            const platform::Pixelformat& format) {
  if (fullscreenflag) {
    handles->window = vaneRegisterwindow(proc, title, platform::WINDOW_POPUP, 0, 0, screenwidth,
                                         screenheight, format);
    if (handles->window && !platform::display_switch(handles->window, modeindex)) return 0;
  } else {
    handles->window = vaneRegisterwindow(proc, title, platform::WINDOW_CAPTIONED, x, y,
                                         screenwidth, screenheight, format);
  }
  return handles->window;
}

// Creates the GL context of the window in `handles` and makes it current.
bool makecontext(Windowhandles* handles) {
  handles->context = platform::gl_createcontext(handles->window);
  return handles->context && platform::gl_makecurrent(handles->window, handles->context);
}

void closehandles(Windowhandles* handles) {
  if (handles->context) {
    platform::gl_makecurrent(0, nullptr);
    platform::gl_deletecontext(handles->context);
    handles->context = nullptr;
  }
  if (handles->window) {
    platform::window_destroy(handles->window);  // harmless if the window is gone already
    handles->window = 0;
  }
}

const char* modechangename(platform::Modechange result) {
  switch (result) {
    case platform::MODE_FAILED: return "DISP_CHANGE_FAILED";
    default: return "";
  }
}

}  // namespace

platform::Window vaneRegisterwindow(platform::Windowproc proc, const char* title,
                                    platform::Windowstyle style, int32_t x, int32_t y,
                                    int32_t width, int32_t height,
                                    const platform::Pixelformat& format) {
  platform::Window window = platform::window_create(title, style, x, y, width, height, format, proc);
  if (!window) vaneWarn("RegisterClass failed");
  return window;
}

platform::Window vaneOpenwindow(int32_t fullscreenflag, int32_t depthbits, const char* title,
                                int32_t x, int32_t y, platform::Windowproc proc) {
  platform::Displaymode mode;
  if (!platform::display_mode(modeindex, &mode)) return 0;
  screenwidth = mode.width;
  screenheight = mode.height;

  platform::Pixelformat format = windowformat(depthbits);
  if (!platform::gl_chooseformat(format)) return 0;
  if (!makewindow(&firstwindow, fullscreenflag, title, x, y, proc, format)) return 0;
  platform::cursor_show(!fullscreenflag);
  if (!makecontext(&firstwindow)) return 0;
  return firstwindow.window;
}

int32_t vaneMultisample(int32_t fullscreenflag, int32_t depthbits, const char* title, int32_t x,
                        int32_t y, platform::Windowproc proc) {
  // Take the first window down; its WM_DESTROY must not post the quit message.
  if (firstwindow.context) {
    platform::gl_makecurrent(0, nullptr);
    platform::gl_deletecontext(firstwindow.context);
  }
  if (firstwindow.window) {
    replacingwindow = 1;
    platform::window_destroy(firstwindow.window);
    replacingwindow = 0;
  }
  firstwindow = {};

  platform::Displaymode mode;
  if (!platform::display_mode(modeindex, &mode)) return 0;

  platform::Pixelformat format = multisampleformat(depthbits);
  if (!platform::gl_chooseformat(format))
    vaneFatal("Did not find any suitable pixelformats with multisampling, try without FSAA");
  // The display mode went with the first window, so a fullscreen window switches it again. The
  // cursor keeps the state the first window gave it.
  if (!makewindow(&samplewindow, fullscreenflag, title, x, y, proc, format)) return 0;
  if (!makecontext(&samplewindow)) return 0;
  return 1;
}

void vaneClosewindow() {
  // The active window is the multisampled one when it exists; closing both sets of handles also
  // takes down a first window left open by a fatal error on the way to the multisampled one.
  closehandles(&samplewindow);
  closehandles(&firstwindow);
  platform::cursor_show(true);
  if (fullscreen == 1) {
    platform::Modechange result = platform::display_restore();
    if (result != platform::MODE_CHANGED)
      vaneWarnf("Error restoring display mode: %s", modechangename(result));
  }
}

void vaneSwap() { platform::gl_swapcurrent(); }

// The display window, its GL context and the choices of the setup dialog.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// ---- choices of the setup dialog ------------------------------------------------------------
extern int32_t fullscreen;   // 1 fullscreen with a mode switch, 0 windowed
extern int32_t loopmusic;    // 1 loops the track
extern int32_t antialias;    // 1 asks for a 4-sample window
extern int32_t modeindex;    // the platform's enumeration index of the mode; -1 the current one
extern float aspect;         // 4/3, 1.6 or 16/9: the monitor's shape
extern float letterbox;      // aspect / (16/9): the share of the screen height the picture fills

// ---- sizes -----------------------------------------------------------------------------------
extern int32_t screenwidth, screenheight;  // the display mode's size
extern int32_t targetwidth, targetheight;  // render-to-texture targets (powers of two)

// ---- the window ------------------------------------------------------------------------------
// Raised only while vaneMultisample destroys the first window: that WM_DESTROY must not end the
// program.
extern int32_t replacingwindow;

// Creates a window (vaneWarn "RegisterClass failed" and 0 when it cannot be made).
platform::Window vaneRegisterwindow(platform::Windowproc proc, const char* title,
                                    platform::Windowstyle style, int32_t x, int32_t y,
                                    int32_t width, int32_t height,
                                    const platform::Pixelformat& format);
// The first window of mode `modeindex` (switched to when fullscreen) with its GL context made
// current; sets screenwidth and screenheight. 0 on failure.
platform::Window vaneOpenwindow(int32_t fullscreenflag, int32_t depthbits, const char* title,
                                int32_t x, int32_t y, platform::Windowproc proc);
// Replaces the first window by one with a 4-sample frame buffer. 1 on success, 0 on failure.
int32_t vaneMultisample(int32_t fullscreenflag, int32_t depthbits, const char* title, int32_t x,
                        int32_t y, platform::Windowproc proc);
void vaneClosewindow();  // context, window, cursor, display mode: copes with any state

// The display window and its GL context: the first window (fullscreen with a mode switch, or
// captioned), the 4-sample window that may replace it, and the teardown that restores the
// desktop's display mode. In the ground because every fatal error box closes the window; only the
// start-up and the message boxes call these.
#pragma once
#include <cstdint>

#include "platform/platform.h"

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

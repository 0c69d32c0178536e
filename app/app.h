// The program's top: the start-up sequence, one frame, the shutdown, and the window procedure
// with every key. main.cpp runs them in that order; tests and tools call single steps.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// ---- the start-up sequence (startup.cpp), in its order ---------------------------------------
void demo_init();        // the whole sequence: display, assets, black, pause, music
void setup_display();    // the dialog's defaults, the dialog, open_display, the display textures
void open_display();     // the window, the render-target sizes, the GL checks
void set_targetsizes();  // targetwidth, targetheight: powers of two around the letterbox
void show_black();       // the default GL state, the screen cleared to black and shown
void start_music();      // `running` set, then the track started: the demo clock runs

// ---- frames and the end ----------------------------------------------------------------------
void demo_frame();        // one frame: timeline, swap, GL error check
void vaneCheckglerror();  // the pending GL error, if any, ends the program with its name
void demo_shutdown();     // closes the music, then the window

// ---- the window's messages and the keys (keys.cpp) -------------------------------------------
// The demo window's procedure: keys, and WM_DESTROY posting the quit message.
intptr_t window_proc(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The keyboard commands by virtual-key code: Esc, Pause, Page Up, Page Down, Home.
void demo_keydown(uint32_t vk);

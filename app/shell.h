// The application shell: start-up order, main loop, keys, shutdown, and the message boxes
// through which every module reports a fatal error or a warning.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/platform.h"

// The window title, and the caption of every message box.
constexpr const char DEMO_TITLE[] = "Nimbrel NBR-04: Ondrisk";

// ---- run state ----------------------------------------------------------------------------
extern std::atomic<int32_t> quitflag;  // non-zero ends the main loop; incremented, never reset
extern float pausetime;                // 0 while running; the frozen demo time while paused
extern int32_t running;                // set to 1 once, just before the music starts
extern float tempo;                    // beats per minute of the music: 104

// ---- the program -------------------------------------------------------------------------
void demo_init();        // the start-up sequence
void setup_display();    // start-up steps 1 to 8
void open_display();     // start-up steps 3 to 7: window, render-target sizes, GL checks
void set_targetsizes();  // start-up steps 4 and 5: targetwidth, targetheight
void demo_frame();       // one frame: timeline, swap, GL error check
void demo_shutdown();    // closes the music, then the window

// ---- messages and keys ---------------------------------------------------------------------
// The demo window's procedure: keys, and WM_DESTROY posting the quit message.
intptr_t window_proc(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);
void demo_keydown(uint32_t vk);  // the keyboard commands, by virtual-key code

// ---- message boxes (caption "Nimbrel NBR-04: Ondrisk") -------------------------------------
[[noreturn]] void vaneFatal(const char* text);        // error box, display restored, exit 0
[[noreturn]] void vaneFatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vaneWarn(const char* text);                      // warning box; returns when closed
void vaneWarnf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the texts go instead of boxes in programs that report failure by their exit status (the
// capture tool); null in the demo. A fatal text comes with fatal = true, and the process then
// ends with status 1 if the sink returns.
extern void (*messagesink)(const char* text, bool fatal);

void vaneSwap();          // swaps the active window's buffers
void vaneCheckglerror();  // the pending GL error, if any, ends the program with its name

// The demo window's procedure: the keyboard commands and the end of the program when the window
// is destroyed.
#include "app/display.h"
#include "app/shell.h"

intptr_t window_proc(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case platform::WM_DESTROY:
      // The first window taken down on the way to the multisampled one is not the end.
      if (!replacingwindow) platform::post_quit_message(0);
      break;
    case platform::WM_KEYDOWN:
      demo_keydown(uint32_t(wparam));
      break;
    default:
      break;
  }
  return platform::default_window_proc(window, message, wparam, lparam);
}

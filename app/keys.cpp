// The demo window's procedure and every key. Key-down messages repeat while a key is held. The
// clock keys seek by whole patterns: Page Up goes to the start of the previous pattern, not one
// pattern back.
#include <cmath>

#include "app/app.h"
#include "core/core.h"
#include "core/window.h"
#include "music/music.h"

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

void demo_keydown(uint32_t vk) {
  switch (vk) {
    case platform::VK_ESCAPE:
      quitflag++;
      break;
    case platform::VK_PAUSE:
      // A pause at exactly 0 stores 0, which means running: the key does nothing then.
      if (pausetime == 0.0f) {
        pausetime = vaneMusictime();
      } else {
        pausetime = 0.0f;
      }
      break;
    case platform::VK_PRIOR:
      vaneMusicseek(float(int32_t(std::floor(vaneMusictime())) - 1));
      break;
    case platform::VK_NEXT:
      vaneMusicseek(float(int32_t(std::floor(vaneMusictime())) + 1));
      break;
    case platform::VK_HOME:
      vaneMusicseek(0.0f);
      break;
    default:
      break;
  }
}

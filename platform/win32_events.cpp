// The message queue over Win32's own: PeekMessage without waiting, the demo's keys and the quit
// message handed to the caller as platform messages, everything else translated and dispatched
// to the window procedures as Windows does it.
#include "platform/win32_internal.h"

namespace platform {

namespace {

// The keys the demo has commands for; other keys make no message of ours.
bool demokey(WPARAM vk) {
  return vk == VK_PAUSE || vk == VK_ESCAPE || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME;
}

}  // namespace

bool peek_message(Message* message) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      *message = {0, WM_QUIT, uintptr_t(msg.wParam), 0};
      return true;
    }
    if (msg.message == WM_KEYDOWN && demokey(msg.wParam)) {
      if (win32::Windowentry* entry = win32::findhwnd(msg.hwnd)) {
        TranslateMessage(&msg);
        *message = {entry->id, WM_KEYDOWN, uintptr_t(msg.wParam), intptr_t(msg.lParam)};
        return true;
      }
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return false;
}

intptr_t dispatch_message(const Message& message) {
  win32::Windowentry* entry = win32::findwindow(message.window);
  if (!entry || !entry->proc) return 0;
  return entry->proc(message.window, message.message, message.wparam, message.lparam);
}

intptr_t default_window_proc(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == WM_CLOSE) window_destroy(window);
  return 0;
}

void post_quit_message(int exitcode) { PostQuitMessage(exitcode); }

}  // namespace platform

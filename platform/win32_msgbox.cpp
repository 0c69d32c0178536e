// Message boxes over Win32: MessageBox without an owner, the error or warning icon, one OK
// button, kept above every other window (a fullscreen demo's too). The text also goes to
// standard error, with the system's reason on a line of its own when one is pending.
#include <cstdio>

#include "platform/win32_internal.h"

namespace platform {

namespace {

char reason[512];  // the pending reason for the next box, empty when there is none

}  // namespace

void message_reason(const char* text) { std::snprintf(reason, sizeof reason, "%s", text ? text : ""); }

void message_box(const char* caption, const char* text, Boxicon icon) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (reason[0]) std::fprintf(stderr, "%s\n", reason);
  reason[0] = '\0';
  std::fflush(stderr);
  UINT style = MB_OK | MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL |
               (icon == BOX_ERROR ? MB_ICONERROR : MB_ICONWARNING);
  MessageBoxA(nullptr, text, caption, style);
}

}  // namespace platform

// Start-up, display modes and the display-mode switch over Win32, and the crash handler that
// puts the desktop's mode back.
//
// A fullscreen switch is made with CDS_FULLSCREEN: the mode is temporary, never written to the
// registry, and Windows itself puts the registry's mode back when the process ends, in whatever
// way. The demo puts it back itself when its window goes, and the unhandled-exception filter
// does so before a crash ends the process, so that nothing waits on a system's debugger with
// the display in the demo's mode.
#include <cstdio>
#include <cstring>

#include "platform/win32_internal.h"

namespace platform {

namespace {

bool switched = false;  // a display_switch is in force
DEVMODEA desktop{};     // the mode in force before the first switch
bool kept = false;

// A crash: the mode back, a line on standard error, and the process ends with the exception's
// code (never 0) without any debugger or error dialog.
LONG WINAPI oncrash(EXCEPTION_POINTERS* info) {
  DWORD code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 1;
  const bool restore = switched;
  if (restore) win32::restoremode();
  char line[160];
  int length = std::snprintf(line, sizeof line, "ondrisk: exception 0x%08lx%s\n", (unsigned long)code,
                             restore ? ": the desktop's display mode was put back" : "");
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, DWORD(length), &written, nullptr);
  TerminateProcess(GetCurrentProcess(), code ? UINT(code) : 1);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

namespace {

// ---- the guardian ---------------------------------------------------------------------------
//
// Windows puts the desktop's mode back itself when a process that switched it ends in any way.
// Wine does not when the process is killed, so the first switch also starts a guardian: this
// program again, told by its environment (the command line stays the demo's, ignored) to wait
// for the demo's process to end and then to set the desktop's mode again if it is not in force.
// After a normal end the mode is back already and the guardian ends without touching it.

constexpr const char GUARDIAN_VARIABLE[] = "ONDRISK_DISPLAY_GUARDIAN";

[[noreturn]] void guard(const char* value) {
  unsigned long pid = 0, width = 0, height = 0, bits = 0, refresh = 0;
  if (std::sscanf(value, "%lu %lu %lu %lu %lu", &pid, &width, &height, &bits, &refresh) == 5) {
    if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid))) {
      WaitForSingleObject(process, INFINITE);
      CloseHandle(process);
      DEVMODEA now{};
      now.dmSize = sizeof now;
      if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now) &&
          (now.dmPelsWidth != width || now.dmPelsHeight != height)) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = width;
        mode.dmPelsHeight = height;
        mode.dmBitsPerPel = bits;
        mode.dmDisplayFrequency = refresh;
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
        ChangeDisplaySettingsExA(nullptr, &mode, nullptr, 0, nullptr);
      }
    }
  }
  ExitProcess(0);
}

void startguardian() {
  char value[96];
  std::snprintf(value, sizeof value, "%lu %lu %lu %lu %lu", (unsigned long)GetCurrentProcessId(),
                (unsigned long)desktop.dmPelsWidth, (unsigned long)desktop.dmPelsHeight,
                (unsigned long)desktop.dmBitsPerPel, (unsigned long)desktop.dmDisplayFrequency);
  char path[MAX_PATH];
  if (!GetModuleFileNameA(nullptr, path, sizeof path)) return;
  SetEnvironmentVariableA(GUARDIAN_VARIABLE, value);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  char commandline[MAX_PATH + 2];
  std::snprintf(commandline, sizeof commandline, "\"%s\"", path);
  if (CreateProcessA(path, commandline, nullptr, nullptr, FALSE, CREATE_NO_WINDOW | DETACHED_PROCESS,
                     nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  SetEnvironmentVariableA(GUARDIAN_VARIABLE, nullptr);
}

}  // namespace

void memory_init() {
  // Windows' heap keeps freed large blocks for reuse by itself; what is set here is the crash
  // handling, which must be in force before anything can go wrong, and the guardian's own run.
  char value[96];
  if (GetEnvironmentVariableA(GUARDIAN_VARIABLE, value, sizeof value) > 0) guard(value);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(oncrash);
}

bool video_init() {
  static bool done = false;
  if (!done) {
    done = true;
    SetUnhandledExceptionFilter(oncrash);
    // Sizes in pixels of the display, not of a scaled desktop.
    SetProcessDPIAware();
  }
  return true;
}

bool display_virtual() { return false; }

bool display_mode(int index, Displaymode* mode) {
  video_init();
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  DWORD which = index < 0 ? ENUM_CURRENT_SETTINGS : DWORD(index);
  if (!EnumDisplaySettingsA(nullptr, which, &dm)) return false;
  std::snprintf(mode->device, sizeof mode->device, "%s", reinterpret_cast<const char*>(dm.dmDeviceName));
  mode->width = int(dm.dmPelsWidth);
  mode->height = int(dm.dmPelsHeight);
  mode->bitsperpixel = int(dm.dmBitsPerPel);
  mode->refresh = int(dm.dmDisplayFrequency);
  return true;
}

bool display_switch(Window window, int modeindex) {
  win32::Windowentry* entry = win32::findwindow(window);
  if (!entry) return false;
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  DWORD which = modeindex < 0 ? ENUM_CURRENT_SETTINGS : DWORD(modeindex);
  if (!EnumDisplaySettingsA(nullptr, which, &dm)) return false;
  dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  if (!kept) {
    desktop.dmSize = sizeof desktop;
    kept = EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop) != 0;
    desktop.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    if (kept) startguardian();
  }
  LONG result = ChangeDisplaySettingsExA(nullptr, &dm, nullptr, CDS_FULLSCREEN, nullptr);
  if (result != DISP_CHANGE_SUCCESSFUL) {
    char text[96];
    std::snprintf(text, sizeof text, "ChangeDisplaySettingsEx: result %ld", long(result));
    message_reason(text);
    return false;
  }
  switched = true;
  entry->fullscreen = true;
  // The popup covers the new mode from its corner.
  SetWindowPos(entry->hwnd, HWND_TOP, 0, 0, int(dm.dmPelsWidth), int(dm.dmPelsHeight),
               SWP_SHOWWINDOW);
  return true;
}

LONG win32::restoremode() {
  LONG result = ChangeDisplaySettingsExA(nullptr, nullptr, nullptr, 0, nullptr);
  // The registry's mode is the desktop's on Windows; where it is not (Wine's virtual desktop
  // keeps its own size apart), the mode found before the first switch is set again, for this
  // session only.
  DEVMODEA now{};
  now.dmSize = sizeof now;
  if (result == DISP_CHANGE_SUCCESSFUL && kept &&
      EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now) &&
      (now.dmPelsWidth != desktop.dmPelsWidth || now.dmPelsHeight != desktop.dmPelsHeight))
    result = ChangeDisplaySettingsExA(nullptr, &desktop, nullptr, 0, nullptr);
  if (result == DISP_CHANGE_SUCCESSFUL) switched = false;
  return result;
}

bool win32::modeswitched() { return switched; }

Modechange display_restore() {
  return win32::restoremode() == DISP_CHANGE_SUCCESSFUL ? MODE_CHANGED : MODE_FAILED;
}

void win32::keepreason(const char* what) {
  DWORD code = GetLastError();
  char system[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                 system, sizeof system, nullptr);
  // Win32's texts end with a line break.
  for (char* end = system + std::strlen(system); end > system && (end[-1] == '\n' || end[-1] == '\r');)
    *--end = '\0';
  char text[512];
  std::snprintf(text, sizeof text, "%s: error %lu%s%s", what, (unsigned long)code,
                system[0] ? ": " : "", system);
  message_reason(text);
}

}  // namespace platform

// Windows, the display-mode switch, the cursor and GL contexts over SDL 2.
//
// SDL fixes a window's frame-buffer format (the X visual, the EGL config) when the window is
// created, so the format travels with window_create, and gl_chooseformat answers whether a format
// exists by creating a hidden window of it. A display mode belongs to the fullscreen window that
// asked for it: SDL puts the desktop mode back when that window leaves fullscreen or is destroyed.
#include "platform/platform.h"

#include <GL/gl.h>
#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sdl_internal.h"

namespace platform {

namespace {

std::vector<sdl::Windowentry> windows;  // the open windows, oldest first

void setattributes(const Pixelformat& format) {
  SDL_GL_ResetAttributes();
  int channel = format.colorbits / 3;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.alphabits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthbits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilbits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.samples);
}

// SDL loads the GL library (on X11 with a throw-away window and context, to read the GLX
// extensions) when a GL window is created, and unloads it when the last GL window goes. The
// start-up makes up to four GL windows one after another (the format probe, the window, and with
// anti-aliasing the 4-sample probe and window), each of which would load it anew, about 100 ms on
// llvmpipe each time; one load held for the program's life serves them all. When it fails, the
// windows try (and fail) as before.
void holdgl() {
  static bool held = false;
  if (!held) held = SDL_GL_LoadLibrary(nullptr) == 0;
}

SDL_Window* sdlwindow(Window id) {
  sdl::Windowentry* entry = sdl::findwindow(id);
  return entry ? entry->window : nullptr;
}

// ---- a crash leaves no display in the demo's mode ----------------------------------------------
//
// A process that dies from a signal runs no teardown, and the display would stay in the mode a
// fullscreen window switched it to. So the first switch remembers the desktop's modes and
// installs handlers for the signals that end a process, which put those modes back over an X
// connection of their own (x11_modes.cpp: SDL's may be locked by the thread that crashed, and the
// main thread may be busy for seconds) and then let the signal end the process as it would have,
// or hand it to the handler that was there before (a sanitizer's report). SIGTERM with SDL's quit
// request in place is SDL's: the demo then ends in order, restoring the mode itself.
//
// Best effort, made safe against hanging: an alarm ends the process with its signal if restoring
// has not finished within RESTORE_SECONDS (a crash inside the allocator, say).

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGTERM};
constexpr int CRASH_SIGNALCOUNT = int(sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]);
constexpr size_t CRASH_STACK = 65536;  // the handler runs here when the stack itself overflowed
constexpr unsigned RESTORE_SECONDS = 3;

struct sigaction previous[CRASH_SIGNALCOUNT];
volatile sig_atomic_t crashsignal = 0;  // the signal that is ending the process

const char* signalname(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "SIGTERM";
  }
}

int signalslot(int signal) {
  int k = 0;
  while (k < CRASH_SIGNALCOUNT - 1 && CRASH_SIGNALS[k] != signal) k++;
  return k;
}

// Ends the process by `signal` with its default action, whatever is blocked or installed.
[[noreturn]] void die(int signal) {
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void on_alarm(int) { die(crashsignal); }

// Puts the desktop's modes back, under the alarm, and says so.
void restore_mode(int signal) {
  crashsignal = signal;
  struct sigaction alarmaction{};
  alarmaction.sa_handler = on_alarm;
  sigaction(SIGALRM, &alarmaction, nullptr);
  alarm(RESTORE_SECONDS);
  if (x11::restore_desktop()) {
    // write() alone: stdio is not safe here.
    const char* name = signalname(signal);
    const char* text = ": the desktop's display mode was put back\n";
    if (write(STDERR_FILENO, "ondrisk: ", 9) < 0 || write(STDERR_FILENO, name, strlen(name)) < 0 ||
        write(STDERR_FILENO, text, strlen(text)) < 0) {
    }
  }
  alarm(0);
}

// After restoring: the handler that was there before, or the signal's own end.
void hand_on(int signal, siginfo_t* info, void* context) {
  const struct sigaction& before = previous[signalslot(signal)];
  if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
    sigaction(signal, &before, nullptr);
    before.sa_sigaction(signal, info, context);
    return;
  }
  if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL &&
      before.sa_handler != SIG_IGN) {
    sigaction(signal, &before, nullptr);
    before.sa_handler(signal);
    return;
  }
  die(signal);
}

void on_crash(int signal, siginfo_t* info, void* context) {
  const struct sigaction& before = previous[signalslot(signal)];
  if (signal == SIGTERM && !(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL &&
      before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);  // SDL's quit request: the demo ends in order
    return;
  }
  if (crashsignal == 0) restore_mode(signal);
  hand_on(signal, info, context);
}

void install_crash_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  x11::keep_desktop();
  // The handlers cover the signals a crash sends; the guardian covers every other end, SIGKILL
  // included. A normal end that left no window fullscreen has put the modes back itself.
  x11::start_guardian();
  std::atexit([] {
    for (const sdl::Windowentry& entry : windows)
      if (entry.fullscreen) return;
    x11::release_guardian();
  });
  static char* altstack = new char[CRASH_STACK];
  stack_t stack{};
  stack.ss_sp = altstack;
  stack.ss_size = CRASH_STACK;
  sigaltstack(&stack, nullptr);
  for (int k = 0; k < CRASH_SIGNALCOUNT; k++) {
    struct sigaction action{};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(CRASH_SIGNALS[k], &action, &previous[k]);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The window table


sdl::Windowentry* sdl::findwindow(Window id) {
  if (id == 0) return nullptr;
  for (Windowentry& entry : windows)
    if (entry.id == id) return &entry;
  return nullptr;
}

Window sdl::lastwindow() { return windows.empty() ? 0 : windows.back().id; }

std::vector<Window> sdl::leavefullscreen() {
  std::vector<Window> left;
  for (Windowentry& entry : windows)
    if (entry.fullscreen && SDL_SetWindowFullscreen(entry.window, 0) == 0) {
      entry.fullscreen = false;
      left.push_back(entry.id);
    }
  return left;
}

void sdl::reenterfullscreen(const std::vector<Window>& left) {
  for (Window id : left)
    if (Windowentry* entry = findwindow(id))
      if (SDL_SetWindowFullscreen(entry->window, SDL_WINDOW_FULLSCREEN) == 0) entry->fullscreen = true;
}

// ---------------------------------------------------------------------------------------------
// Windows

bool gl_chooseformat(const Pixelformat& format) {
  if (!video_init()) return false;
  holdgl();
  setattributes(format);
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) {
    sdl::keepreason();
    return false;
  }
  SDL_DestroyWindow(probe);
  return true;
}

Window window_create(const char* title, Windowstyle style, int x, int y, int width, int height,
                     const Pixelformat& format, Windowproc proc) {
  if (!video_init()) return 0;
  holdgl();
  setattributes(format);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (style == WINDOW_POPUP) flags |= SDL_WINDOW_BORDERLESS;
  if (style == WINDOW_RESIZABLE) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
  if (!window) {
    sdl::keepreason();
    return 0;
  }
  Window id = SDL_GetWindowID(window);
  windows.push_back({id, window, proc, false, false});
  x11::watch_connection(title);
  return id;
}

bool display_switch(Window id, int modeindex) {
  sdl::Windowentry* entry = sdl::findwindow(id);
  if (!entry) return false;
  if (sdl::virtualdisplay()) {
    // Nothing to switch: the window takes the mode's size.
    Displaymode mode;
    if (!display_mode(modeindex, &mode)) return false;
    SDL_SetWindowSize(entry->window, mode.width, mode.height);
    return true;
  }
  SDL_DisplayMode mode;
  int ok = modeindex < 0 ? SDL_GetDesktopDisplayMode(0, &mode) : SDL_GetDisplayMode(0, modeindex, &mode);
  install_crash_handlers();
  if (ok != 0 || SDL_SetWindowDisplayMode(entry->window, &mode) != 0 ||
      SDL_SetWindowFullscreen(entry->window, SDL_WINDOW_FULLSCREEN) != 0) {
    sdl::keepreason();
    return false;
  }
  entry->fullscreen = true;
  x11::claim_mode();
  SDL_DisplayMode current;
  return SDL_GetCurrentDisplayMode(0, &current) == 0 && current.w == mode.w && current.h == mode.h;
}

bool window_destroy(Window id) {
  sdl::Windowentry* entry = sdl::findwindow(id);
  if (!entry || entry->destroying) return false;
  entry->destroying = true;
  if (entry->proc) entry->proc(id, WM_DESTROY, 0, 0);
  // The procedure may have changed the table; look the window up again.
  entry = sdl::findwindow(id);
  if (!entry) return true;
  SDL_DestroyWindow(entry->window);
  windows.erase(windows.begin() + (entry - windows.data()));
  return true;
}

bool window_size(Window id, int* width, int* height) {
  SDL_Window* window = sdlwindow(id);
  if (!window) return false;
  SDL_GL_GetDrawableSize(window, width, height);
  return true;
}

void window_minimumsize(Window id, int width, int height) {
  if (SDL_Window* window = sdlwindow(id)) SDL_SetWindowMinimumSize(window, width, height);
}

void cursor_show(bool show) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

Modechange display_restore() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return MODE_CHANGED;
  sdl::leavefullscreen();
  // SDL goes back to the mode it found; where that was another demo's, the desktop behind it.
  x11::restore_desktop();
  if (sdl::virtualdisplay()) return MODE_CHANGED;
  SDL_DisplayMode desktop, current;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || SDL_GetCurrentDisplayMode(0, &current) != 0)
    return MODE_FAILED;
  bool same = desktop.w == current.w && desktop.h == current.h &&
              desktop.refresh_rate == current.refresh_rate;
  return same ? MODE_CHANGED : MODE_FAILED;
}

// ---------------------------------------------------------------------------------------------
// GL contexts

struct Glcontext {
  SDL_GLContext context;
};

Glcontext* gl_createcontext(Window id) {
  SDL_Window* window = sdlwindow(id);
  if (!window) return nullptr;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    sdl::keepreason();
    return nullptr;
  }
  // A new context starts with no GL error pending. Mesa's own set-up of a context whose version
  // is forced below 3.0 (MESA_GL_VERSION_OVERRIDE) asks for GL_MAJOR_VERSION and leaves the
  // refusal behind; the demo's check after the first frame must not see it.
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; i++) {
  }
  return new Glcontext{context};
}

bool gl_makecurrent(Window id, Glcontext* context) {
  if (!context) return !SDL_WasInit(SDL_INIT_VIDEO) || SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
  SDL_Window* window = sdlwindow(id);
  return window && SDL_GL_MakeCurrent(window, context->context) == 0;
}

void gl_deletecontext(Glcontext* context) {
  if (!context) return;
  SDL_GL_DeleteContext(context->context);
  delete context;
}

}  // namespace platform

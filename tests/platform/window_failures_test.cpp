// The display's failure texts that need an adapter or a display that refuses: no 4-sample
// frame-buffer format, a 4-sample window that cannot be made, and a display mode that cannot be
// put back. SDL's own answers are changed for these cases: this program's SDL_CreateWindow,
// SDL_GetDisplayMode, SDL_GetDesktopDisplayMode and SDL_GetCurrentDisplayMode come first in
// symbol lookup, answer as the case needs and pass everything else on to SDL's; SDL_GL_SetAttribute
// passes through and notes how many samples the next window asks for.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/platform.h"

namespace fake {
bool nosampledformat = false;  // every window with samples fails, the format probe too
bool nosampledwindow = false;  // visible windows with samples fail; the format probe succeeds
bool refusedrestore = false;   // a real display whose current mode is not the desktop's
}  // namespace fake

namespace {

template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

int requestedsamples = 0;  // what the last SDL_GL_SetAttribute of the sample count asked for

bool sampled() { return requestedsamples > 0; }

SDL_DisplayMode mode(int w, int h) {
  SDL_DisplayMode m{};
  m.format = SDL_PIXELFORMAT_RGB888;
  m.w = w;
  m.h = h;
  m.refresh_rate = 60;
  return m;
}

}  // namespace

extern "C" int SDL_GL_SetAttribute(SDL_GLattr attribute, int value) {
  static auto set = real<int (*)(SDL_GLattr, int)>("SDL_GL_SetAttribute");
  if (attribute == SDL_GL_MULTISAMPLESAMPLES) requestedsamples = value;
  return set(attribute, value);
}

extern "C" void SDL_GL_ResetAttributes() {
  static auto reset = real<void (*)()>("SDL_GL_ResetAttributes");
  requestedsamples = 0;
  reset();
}

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h,
                                        Uint32 flags) {
  static auto create = real<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>("SDL_CreateWindow");
  bool visible = !(flags & SDL_WINDOW_HIDDEN);
  if (sampled() && (fake::nosampledformat || (fake::nosampledwindow && visible))) {
    SDL_SetError("no multisampled visual");
    return nullptr;
  }
  return create(title, x, y, w, h, flags);
}

extern "C" int SDL_GetDisplayMode(int display, int index, SDL_DisplayMode* m) {
  static auto get = real<int (*)(int, int, SDL_DisplayMode*)>("SDL_GetDisplayMode");
  if (fake::refusedrestore) {
    *m = mode(640, 480);
    return 0;
  }
  return get(display, index, m);
}

extern "C" int SDL_GetDesktopDisplayMode(int display, SDL_DisplayMode* m) {
  static auto get = real<int (*)(int, SDL_DisplayMode*)>("SDL_GetDesktopDisplayMode");
  if (fake::refusedrestore) {
    *m = mode(640, 480);
    return 0;
  }
  return get(display, m);
}

extern "C" int SDL_GetCurrentDisplayMode(int display, SDL_DisplayMode* m) {
  static auto get = real<int (*)(int, SDL_DisplayMode*)>("SDL_GetCurrentDisplayMode");
  if (fake::refusedrestore) {
    *m = mode(800, 600);  // the switched mode stayed
    return 0;
  }
  return get(display, m);
}

namespace {

const std::string BOX = "Nimbrel NBR-04: Ondrisk: ";

// The display opened as start-up does, windowed in the headless 640 x 480 mode.
class WindowFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::nosampledformat = fake::nosampledwindow = fake::refusedrestore = false;
    fullscreen = 0;
    modeindex = 0;
    letterbox = 0.75f;
    antialias = 1;
  }
  void TearDown() override {
    fake::refusedrestore = false;
    vaneClosewindow();
  }
};

TEST_F(WindowFailures, NoMultisampledFormatIsFatal) {
  fake::nosampledformat = true;
  EXPECT_EXIT(open_display(), ::testing::ExitedWithCode(0),
              BOX + "Did not find any suitable pixelformats with multisampling, try without FSAA\n" +
                  "SDL: no multisampled visual\n$");
}

TEST_F(WindowFailures, AMultisampledWindowThatCannotBeMadeIsFatal) {
  fake::nosampledwindow = true;
  EXPECT_EXIT(open_display(), ::testing::ExitedWithCode(0),
              BOX + "RegisterClass failed\nSDL: no multisampled visual\n" + BOX +
                  "Multisample init failed!\n$");
}

TEST_F(WindowFailures, ARefusedRestoreOfTheDisplayModeWarns) {
  antialias = 0;
  open_display();
  fullscreen = 1;  // the mode the demo switched to must be put back
  fake::refusedrestore = true;
  ::testing::internal::CaptureStderr();
  vaneClosewindow();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            BOX + "Error restoring display mode: DISP_CHANGE_FAILED\n");
  fullscreen = 0;
}

}  // namespace

// Windows, formats, mode switches and GL contexts of the platform layer, headless: SDL's
// offscreen driver offers the virtual modes.
#include <SDL.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

// The plain format, with no multisampling; the formats test varies only the fifth field (0, 4,
// 64), and the context test reads 4 back as GL_SAMPLES.
constexpr platform::Pixelformat PLAIN = {24, 8, 16, 0, 0};

// The number of WM_DESTROY messages seen by countingproc; tests that check it reset it to 0 first.
int destroys = 0;
// Counts destroy messages and then passes every message, WM_DESTROY included, to the default
// procedure, so the window still gets the default handling.
intptr_t countingproc(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == platform::WM_DESTROY) destroys++;
  return platform::default_window_proc(window, message, wparam, lparam);
}

// The offscreen driver offers six modes, 0 to 5, all 32 bits at 60 Hz. Index -1 yields the same
// 640 x 480 as index 0, and index 6 is refused.
TEST(Display, HeadlessModes) {
  struct Case {
    int index;
    int width, height;
  };
  const Case cases[] = {{-1, 640, 480}, {0, 640, 480}, {1, 800, 600}, {2, 1024, 768},
                        {3, 1280, 720}, {4, 1280, 1024}, {5, 1920, 1080}};
  for (const Case& c : cases) {
    platform::Displaymode m{};
    ASSERT_TRUE(platform::display_mode(c.index, &m)) << c.index;
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.bitsperpixel, 32);
    EXPECT_EQ(m.refresh, 60);
    EXPECT_EQ(std::string(m.device), "offscreen");
  }
  platform::Displaymode m{};
  EXPECT_FALSE(platform::display_mode(6, &m));
}

// Asking for 4 samples succeeds and asking for 64 fails, so the choice depends on the sample count
// and not only on the depth and stencil fields.
TEST(Formats, FourSamplesExistSixtyFourDoNot) {
  EXPECT_TRUE(platform::gl_chooseformat(PLAIN));
  EXPECT_TRUE(platform::gl_chooseformat({24, 8, 16, 0, 4}));
  EXPECT_FALSE(platform::gl_chooseformat({24, 8, 16, 0, 64}));
}

TEST(Windows, ClientAreaModeSwitchAndDestruction) {
  destroys = 0;
  platform::Window w = platform::window_create("w", platform::WINDOW_CAPTIONED, 0, 0, 800, 600,
                                               PLAIN, countingproc);
  // A window value of 0 means failure. The value is also an SDL window id, which
  // SDL_GetWindowFromID below relies on.
  ASSERT_NE(w, 0u);
  int width = 0, height = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(w), &width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);

  EXPECT_TRUE(platform::display_switch(w, 2));  // 1024 x 768: the window takes the mode's size
  SDL_GetWindowSize(SDL_GetWindowFromID(w), &width, &height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  EXPECT_FALSE(platform::display_switch(w, 6));  // no such mode: refused
  EXPECT_FALSE(platform::display_switch(0, 0));  // no such window
  // After a successful switch, restoring reports MODE_CHANGED.
  EXPECT_EQ(platform::display_restore(), platform::MODE_CHANGED);

  // Only the first destroy succeeds. Destroying the same value again, or destroying 0, returns
  // false and sends no second WM_DESTROY, so the count stays at 1.
  EXPECT_TRUE(platform::window_destroy(w));
  EXPECT_FALSE(platform::window_destroy(w));
  EXPECT_FALSE(platform::window_destroy(0));
  EXPECT_EQ(destroys, 1);
}

TEST(Contexts, CurrentAndNone) {
  platform::Window w = platform::window_create("c", platform::WINDOW_POPUP, 0, 0, 64, 64,
                                               {24, 8, 16, 0, 4}, countingproc);
  ASSERT_NE(w, 0u);
  // A context is created for a window and only becomes usable once gl_makecurrent binds the two
  // together.
  platform::Glcontext* context = platform::gl_createcontext(w);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(platform::gl_makecurrent(w, context));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  EXPECT_EQ(samples, 4);
  EXPECT_NE(platform::gl_getproc("glActiveTextureARB"), nullptr);
  // A null window with a null context releases the current context, which SDL then reports as
  // none.
  EXPECT_TRUE(platform::gl_makecurrent(0, nullptr));
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  EXPECT_FALSE(platform::gl_makecurrent(0, context));  // a context needs a window
  platform::gl_deletecontext(context);
  platform::gl_deletecontext(nullptr);
  // An id 1000 past a live window names no window, so no context is made.
  EXPECT_EQ(platform::gl_createcontext(w + 1000), nullptr);
  platform::window_destroy(w);
}

TEST(Cursor, ShownAndHidden) {
  // The cursor calls need the video subsystem, so it is initialised first.
  ASSERT_TRUE(platform::video_init());
  platform::cursor_show(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  platform::cursor_show(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// With no display, the box is written to standard error as "caption: text" plus a newline.
TEST(MessageBox, WithoutDisplayStandardErrorAlone) {
  ::testing::internal::CaptureStderr();
  platform::message_box("Caption", "text", platform::BOX_WARNING);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Caption: text\n");
}

}  // namespace

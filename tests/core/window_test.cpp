// The display window: a windowed display opened as the start-up opens it has the mode's size and
// the demo's pixel format, and closing copes with a window the user closed already, twice over.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <string>

#include "app/app.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/platform.h"
#include "tests/support/quits.h"

namespace {

using fixtures::quitsqueued;

// A windowed display opened as start-up does, in the headless 640 x 480 mode.
class Closing : public ::testing::Test {
 protected:
  void SetUp() override {
    fullscreen = 0;
    antialias = 0;
    modeindex = 0;
    letterbox = 0.75f;
    window = vaneOpenwindow(0, 16, DEMO_TITLE, 0, 0, window_proc);
    ASSERT_NE(window, 0u);
    quitsqueued();
  }
  void TearDown() override { vaneClosewindow(); }
  platform::Window window = 0;
};

TEST_F(Closing, ClosedByTheUserThenClosedAgain) {
  // The close box: WM_CLOSE destroys the window, WM_DESTROY posts the quit message.
  platform::dispatch_message({window, platform::WM_CLOSE, 0, 0});
  EXPECT_EQ(quitsqueued(), 1);
  EXPECT_FALSE(platform::window_destroy(window));  // gone already
  ::testing::internal::CaptureStderr();
  vaneClosewindow();  // finds the window gone and goes on
  vaneClosewindow();  // and twice is harmless
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(quitsqueued(), 0);  // no second WM_DESTROY for the same window
}

TEST_F(Closing, WindowHasTheModeSizeAndTheDemoFormat) {
  EXPECT_EQ(screenwidth, 640);
  EXPECT_EQ(screenheight, 480);
  GLint viewport[4] = {}, alpha = 0, samples = -1;
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_SAMPLES, &samples);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
  EXPECT_EQ(alpha, 8);
  EXPECT_EQ(samples, 0);
}

}  // namespace

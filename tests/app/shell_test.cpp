// The shell's own behaviour: the window procedure and Esc, the quit message on window
// destruction, the GL error check after a frame, the message-box texts and their buffers, the
// render-target sizes, and closing the display in any state.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <string>

#include "app/app.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/platform.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/scene_fixture.h"

namespace {

const std::string BOX = "Nimbrel NBR-04: Ondrisk: ";

int quitsqueued() {
  int quits = 0;
  platform::Message message;
  while (platform::peek_message(&message))
    if (message.message == platform::WM_QUIT) quits++;
  return quits;
}

TEST(WindowProc, EscapeCountsAndOtherKeysDoNot) {
  quitflag = 0;
  const uint32_t others[] = {0x00, 0x41, platform::VK_HOME - 1, 0x1A, 0x1C};
  for (uint32_t vk : others) window_proc(0, platform::WM_KEYDOWN, vk, 0);
  EXPECT_EQ(quitflag, 0);
  EXPECT_EQ(window_proc(0, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0), 0);
  EXPECT_EQ(quitflag, 1);
  window_proc(0, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);  // Esc twice, or a held Esc
  EXPECT_EQ(quitflag, 2);
  EXPECT_EQ(quitsqueued(), 0);  // keys post nothing
  quitflag = 0;
}

TEST(WindowProc, DestroyPostsQuitUnlessTheWindowIsBeingReplaced) {
  window_proc(0, platform::WM_DESTROY, 0, 0);
  EXPECT_EQ(quitsqueued(), 1);
  replacingwindow = 1;
  window_proc(0, platform::WM_DESTROY, 0, 0);
  replacingwindow = 0;
  EXPECT_EQ(quitsqueued(), 0);
}

TEST(TargetSizes, PowersOfTwoOfModeAndLetterbox) {
  struct Case {
    int32_t width, height;
    float letterbox;
    int32_t targetwidth, targetheight;
  };
  const Case cases[] = {
      {640, 480, 0.75f, 1024, 512},     // 360 lines of picture
      {1024, 768, 0.75f, 1024, 1024},   // 576 rounds up
      {1280, 720, 1.0f, 2048, 1024},
      {640, 480, 0.90000004f, 1024, 512},  // 432
      {800, 600, 1.0f, 1024, 1024},
      {1024, 512, 1.0f, 1024, 512},     // exact powers stay
      {1024, 683, 0.75f, 1024, 512},    // 512.25 is cut to 512 before rounding up
  };
  for (const Case& c : cases) {
    screenwidth = c.width;
    screenheight = c.height;
    letterbox = c.letterbox;
    set_targetsizes();
    EXPECT_EQ(targetwidth, c.targetwidth) << c.width << " x " << c.height;
    EXPECT_EQ(targetheight, c.targetheight) << c.width << " x " << c.height;
  }
}

TEST(MessageBoxes, WarningsGoToStandardErrorAndReturn) {
  ::testing::internal::CaptureStderr();
  vaneWarn("plain");
  vaneWarnf("%s %d", "formatted", 42);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), BOX + "plain\n" + BOX + "formatted 42\n");
}

TEST(MessageBoxes, LongFormattedTextsAreCutToTheBuffer) {
  std::string longtext(9000, 'x');
  ::testing::internal::CaptureStderr();
  vaneWarnf("%s", longtext.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), BOX + std::string(7999, 'x') + "\n");
  EXPECT_EXIT(vaneFatalf("%s", longtext.c_str()), ::testing::ExitedWithCode(0),
              "^" + BOX + "x{7999}\n$");
}

TEST(MessageBoxes, FatalBeforeAnyWindowRestoresNothingAndExitsZero) {
  // fullscreen is 1 before the dialog: the display is "restored" without a window ever opened.
  fullscreen = 1;
  EXPECT_EXIT(vaneFatal("early"), ::testing::ExitedWithCode(0), "^" + BOX + "early\n$");
}

// A frame draws the demo's picture: the assets of the precalc are made first.
class Frame : public scenetest::Scene<640, 360> {};

TEST_F(Frame, NoErrorNoEnd) {
  while (glGetError() != GL_NO_ERROR) {
  }
  demo_frame();
  vaneCheckglerror();
  // Without music the clock reads 0: the title's first frame, black while the music is silent,
  // was swapped to the front.
  gltest::Frame front = gltest::readframe(width, height, GL_FRONT);
  EXPECT_EQ(front.at(10, 10)[0], 0);
  EXPECT_EQ(front.at(10, 10)[3], 255);
}

// The check after a frame's swap, on a small context of its own (a whole frame in each death
// test's child would be slow).
class Glerror : public gltest::Context<64, 64> {};

TEST_F(Glerror, AnErrorEndsTheProgramWithItsName) {
  struct Case {
    void (*raise)();
    const char* name;
  };
  const Case cases[] = {
      {[] { glEnable(0x7fff); }, "GL_INVALID_ENUM"},
      {[] { glLineWidth(-1.0f); }, "GL_INVALID_VALUE"},
      {[] { glEnd(); }, "GL_INVALID_OPERATION"},
      {[] { for (int i = 0; i < 100; i++) glPushMatrix(); }, "GL_STACK_OVERFLOW"},
      {[] { glMatrixMode(GL_MODELVIEW); glPopMatrix(); }, "GL_STACK_UNDERFLOW"},
      // Only the first pending error is reported.
      {[] { glLineWidth(-1.0f); glEnable(0x7fff); }, "GL_INVALID_VALUE"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          c.raise();
          vaneSwap();
          vaneCheckglerror();
        },
        ::testing::ExitedWithCode(0), "^" + BOX + c.name + "\n$");
  }
}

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

TEST(Opening, AModeThatDoesNotExistFailsTheOpen) {
  modeindex = 1000;
  EXPECT_EQ(vaneOpenwindow(1, 16, DEMO_TITLE, 0, 0, window_proc), 0u);
  EXPECT_EXIT(open_display(), ::testing::ExitedWithCode(0),
              "^" + BOX + "Error occured while creating a window!\n$");
  modeindex = -1;
}

}  // namespace

// The extension and capability checks on the real window and context, with the driver's answers
// changed where a case needs an adapter that Mesa cannot pretend to be: Mesa keeps
// GL_ARB_multitexture, GL_ARB_texture_env_combine and GL_ARB_multisample always on (an override
// that removes one of them removes all three), and it has no switch for fewer texture units or a
// frame buffer without alpha.
//
// The stand-in: this program's own glGetString and glGetIntegerv come first in symbol lookup, so
// the shell's calls reach them; they answer from the case's values and pass everything else on to
// Mesa's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <string>

#include "app/app.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/platform.h"
#include "tests/support/quits.h"
#include "render/state.h"

namespace fake {
const char* extensions = nullptr;  // null: Mesa's
const char* version = nullptr;
GLint textureunits = -1;            // -1: Mesa's
GLint alphabits = -1;
int extensionreads = 0;             // how often the extensions string was read
}  // namespace fake

extern "C" const GLubyte* glGetString(GLenum name) {
  using Fn = const GLubyte* (*)(GLenum);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glGetString"));
  if (name == GL_EXTENSIONS) {
    fake::extensionreads++;
    if (fake::extensions) return reinterpret_cast<const GLubyte*>(fake::extensions);
  }
  if (name == GL_VERSION && fake::version) return reinterpret_cast<const GLubyte*>(fake::version);
  return real(name);
}

extern "C" void glGetIntegerv(GLenum name, GLint* value) {
  using Fn = void (*)(GLenum, GLint*);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glGetIntegerv"));
  if (name == GL_MAX_TEXTURE_UNITS_ARB && fake::textureunits >= 0) {
    *value = fake::textureunits;
    return;
  }
  if (name == GL_ALPHA_BITS && fake::alphabits >= 0) {
    *value = fake::alphabits;
    return;
  }
  real(name, value);
}

namespace {

constexpr const char* ALL = "GL_ARB_multitexture GL_EXT_a GL_ARB_texture_env_combine GL_ARB_multisample";
constexpr const char* NO_MULTISAMPLE = "GL_ARB_multitexture GL_EXT_a GL_ARB_texture_env_combine";
constexpr const char* NO_COMBINE = "GL_ARB_multitexture GL_ARB_texture_env_combine_x GL_ARB_multisample";
constexpr const char* NO_MULTITEXTURE = "GL_ARB_multitexture2 GL_ARB_texture_env_combine";

// The display opened as start-up does, windowed in the headless 640 x 480 mode.
class Checks : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::extensions = ALL;
    fake::version = nullptr;
    fake::textureunits = -1;
    fake::alphabits = -1;
    fake::extensionreads = 0;
    fullscreen = 0;
    modeindex = 0;
    letterbox = 0.75f;
    // The window a case before this one closed posted its quit message: each case counts only
    // the messages of its own window.
    quitsqueued();
  }
  void TearDown() override { vaneClosewindow(); }

  static GLint get(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }
  static int quitsqueued() { return fixtures::quitsqueued(); }
};

const char* FATAL = "Nimbrel NBR-04: Ondrisk: ";

TEST_F(Checks, MissingExtensionsAreFatal) {
  struct Case {
    const char* extensions;
    const char* text;
  };
  const Case cases[] = {
      {NO_MULTITEXTURE,
       "Your display adapter does not support the required extension GL_ARB_multitexture!"},
      {NO_COMBINE,
       "Your display adapter does not support the required extension  GL_ARB_texture_env_combine!"},
      {"", "Your display adapter does not support the required extension GL_ARB_multitexture!"},
  };
  for (const Case& c : cases) {
    fake::extensions = c.extensions;
    EXPECT_EXIT(open_display(), ::testing::ExitedWithCode(0), std::string(FATAL) + c.text + "\n$")
        << c.extensions;
  }
}

TEST_F(Checks, FourTextureUnitsAreNeeded) {
  fake::textureunits = 3;
  antialias = 0;
  EXPECT_EXIT(open_display(), ::testing::ExitedWithCode(0),
              std::string(FATAL) + "Your display adapter has only 3 multitexturing units, and 4 is needed\n$");
  fake::textureunits = 4;
  open_display();
  EXPECT_NE(vanegl::glActiveTextureARB, nullptr);
  EXPECT_NE(vanegl::glClientActiveTextureARB, nullptr);
  EXPECT_NE(vanegl::glMultiTexCoord2fARB, nullptr);
}

TEST_F(Checks, NoAlphaChannelIsFatal) {
  fake::alphabits = 0;
  antialias = 0;
  EXPECT_EXIT(open_display(), ::testing::ExitedWithCode(0),
              std::string(FATAL) + "Failed to initialize 32bpp mode \\(framebuffer alpha channel is required\\)\n$");
}

TEST_F(Checks, AntialiasWithoutMultisampleWarnsAndKeepsTheFirstWindow) {
  fake::extensions = NO_MULTISAMPLE;
  antialias = 1;
  ::testing::internal::CaptureStderr();
  open_display();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, std::string(FATAL) +
                     "Your display adapter does not support GL_ARB_multisample, FSAA is disabled\n");
  EXPECT_EQ(antialias, 0);
  EXPECT_EQ(get(GL_SAMPLES), 0);
  EXPECT_EQ(quitsqueued(), 0);
  // The first window still draws: a black frame, swapped and checked.
  vaneResetstate(colblack);
  vaneSwap();
  vaneCheckglerror();
}

TEST_F(Checks, AntialiasSwitchesToFourSamplesWithoutQuitting) {
  antialias = 1;
  open_display();
  EXPECT_EQ(antialias, 1);
  EXPECT_EQ(get(GL_SAMPLES), 4);
  EXPECT_EQ(get(GL_SAMPLE_BUFFERS), 1);
  EXPECT_EQ(get(GL_STENCIL_BITS), 0);
  EXPECT_GE(get(GL_DEPTH_BITS), 16);
  EXPECT_EQ(quitsqueued(), 0);
  EXPECT_EQ(fake::extensionreads, 3);  // multitexture, combine, multisample
}

TEST_F(Checks, AntialiasOffNeverLooksForMultisample) {
  fake::extensions = NO_MULTISAMPLE;
  antialias = 0;
  ::testing::internal::CaptureStderr();
  open_display();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fake::extensionreads, 2);  // multitexture and combine only
  EXPECT_EQ(get(GL_SAMPLES), 0);
}

TEST_F(Checks, ClampModeFollowsTheVersion) {
  antialias = 0;
  fake::version = "1.1 Fake";
  open_display();
  EXPECT_EQ(clampmode, GLenum(GL_CLAMP));
  vaneClosewindow();
  fake::version = "2.0 Fake";
  open_display();
  EXPECT_EQ(clampmode, GLenum(GL_CLAMP_TO_EDGE));
}

}  // namespace

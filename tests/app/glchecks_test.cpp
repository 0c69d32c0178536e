// The GL checks: extension token matching, the clamp mode from the version string, and the whole
// start-up path of window and checks run as a separate process (displayprobe), also under Mesa's
// environment overrides, which remove extensions or lower the GL version of the real context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/glchecks.h"
#include "core/core.h"
#include "tests/support/gl_fixture.h"

namespace {

TEST(TokenMatch, WholeTokensOnly) {
  struct Case {
    const char* list;
    const char* name;
    bool expected;
  };
  const Case cases[] = {
      {"GL_ARB_multitexture GL_ARB_texture_env_combine", "GL_ARB_multitexture", true},
      {"GL_ARB_multitexture GL_ARB_texture_env_combine", "GL_ARB_texture_env_combine", true},
      {"GL_ARB_multitexture GL_ARB_texture_env_combine", "GL_ARB_multi", false},        // prefix
      {"GL_ARB_multitexture GL_ARB_texture_env_combine", "multitexture", false},        // part
      {"GL_ARB_multitexture GL_ARB_texture_env_combine", "GL_ARB_texture_env", false},  // prefix
      {"GL_ARB_multitexture_x GL_ARB_multisample", "GL_ARB_multitexture", false},       // longer
      {"GL_EXT_a GL_ARB_multisample", "GL_ARB_multisample", true},  // last token, no space after
      {"GL_EXT_a GL_ARB_multisample ", "GL_ARB_multisample", true},
      {"GL_ARB_multisample", "GL_ARB_multisample", true},            // the only token
      {"GL_ARB_multisampleX", "GL_ARB_multisample", false},
      {"", "GL_ARB_multisample", false},
      {nullptr, "GL_ARB_multisample", false},
      {"GL_ARB_multisample", nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tokenmatch(c.list, c.name), c.expected)
        << "list \"" << (c.list ? c.list : "(null)") << "\" name " << (c.name ? c.name : "(null)");
}

TEST(VersionClamp, EdgeFromOnePointTwo) {
  struct Case {
    const char* version;
    GLenum expected;
  };
  const Case cases[] = {
      {"1.1 Mesa 22.3.6", GL_CLAMP},
      {"1.2 Mesa 22.3.6", GL_CLAMP_TO_EDGE},
      {"1.5", GL_CLAMP_TO_EDGE},
      {"2.0", GL_CLAMP_TO_EDGE},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", GL_CLAMP_TO_EDGE},
      {"1.0", GL_CLAMP},
      {"1", GL_CLAMP},  // only one number read
      {"OpenGL", GL_CLAMP},
      {"", GL_CLAMP},
      {nullptr, GL_CLAMP},
  };
  for (const Case& c : cases)
    EXPECT_EQ(versionclamp(c.version), c.expected) << (c.version ? c.version : "(null)");
}

class ExtensionsOfContext : public gltest::Context<64, 64> {};

TEST_F(ExtensionsOfContext, LlvmpipeHasWhatTheDemoNeeds) {
  EXPECT_TRUE(vaneExtension("GL_ARB_multitexture"));
  EXPECT_TRUE(vaneExtension("GL_ARB_texture_env_combine"));
  EXPECT_TRUE(vaneExtension("GL_ARB_multisample"));
  EXPECT_FALSE(vaneExtension("GL_ARB_multi"));
  EXPECT_FALSE(vaneExtension("GL_ARB_multitexture "));
  EXPECT_FALSE(vaneExtension(nullptr));
}

// ---- the probe process ------------------------------------------------------------------------

struct Outcome {
  int exitcode = -1;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs displayprobe with `args` and extra environment `env` ("NAME=value ..."), headless.
Outcome probe(const std::string& name, const std::string& env, const std::string& args) {
  std::string base = std::string(ONDRISK_TEST_OUTPUT) + "/displayprobe-" + name;
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "
                        "SDL_AUDIODRIVER=dummy " + env + " " + ONDRISK_DISPLAYPROBE + " " + args +
                        " >" + base + ".out 2>" + base + ".err";
  Outcome run;
  int status = std::system(command.c_str());
  run.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = slurp(base + ".out");
  run.err = slurp(base + ".err");
  return run;
}

constexpr const char* BOX = "Nimbrel NBR-04: Ondrisk: ";

struct Probecase {
  const char* name;
  const char* env;
  const char* args;         // fullscreen antialias modeindex [glerror]
  const char* stderrtext;   // the one box text expected on standard error, or "" for none
  const char* findings;     // lines expected on standard output ("" when a fatal text ends it)
  bool runs;                // the probe got through the checks, drew a frame and closed
};

void PrintTo(const Probecase& c, std::ostream* out) { *out << c.name; }

class Probe : public ::testing::TestWithParam<Probecase> {};

TEST_P(Probe, ChecksEndAsExpected) {
  const Probecase& c = GetParam();
  Outcome run = probe(c.name, c.env, c.args);
  EXPECT_EQ(run.exitcode, 0);
  std::string expectederr = *c.stderrtext ? std::string(BOX) + c.stderrtext + "\n" : "";
  EXPECT_EQ(run.err, expectederr);
  std::istringstream findings(c.findings);
  for (std::string line; std::getline(findings, line, ';');)
    EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << " missing in\n" << run.out;
  EXPECT_EQ(run.out.find("closed\n") != std::string::npos, c.runs) << run.out;
  EXPECT_EQ(run.out.find("screen=") != std::string::npos, c.runs || *c.findings) << run.out;
}

const Probecase PROBECASES[] = {
    // Anti-alias on: the first window goes without a quit message; 4 samples in the new one.
    {"fullscreen_antialias", "", "1 1 0", "",
     "screen=640x480;viewport=640x480;target=1024x512;antialias=1;samples=4;alpha=8 depth=16 "
     "stencil=0;clampmode=GL_CLAMP_TO_EDGE;entrypoints=1;quits=0",
     true},
    {"windowed_antialias", "", "0 1 2", "",
     "screen=1024x768;viewport=1024x768;target=1024x1024;antialias=1;samples=4;quits=0", true},
    {"fullscreen_plain", "", "1 0 3", "",
     "screen=1280x720;target=2048x1024;antialias=0;samples=0;quits=0", true},
    // Mesa keeps multitexture, combine and multisample always on: removing any one of them
    // removes all three, so only the first check can be reached this way (glchecks_test covers
    // the others with the driver's answers changed).
    {"no_multitexture", "MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture", "1 1 0",
     "Your display adapter does not support the required extension GL_ARB_multitexture!", "",
     false},
    {"gl_1_1", "MESA_GL_VERSION_OVERRIDE=1.1", "1 0 0", "", "clampmode=GL_CLAMP", true},
    {"gl_1_2", "MESA_GL_VERSION_OVERRIDE=1.2", "1 0 0", "", "clampmode=GL_CLAMP_TO_EDGE", true},
    // A mode that does not exist: the window cannot be opened.
    {"no_such_mode", "", "1 1 99", "Error occured while creating a window!", "", false},
    // A GL error pending after a frame ends the program with its name after the swap.
    {"gl_error", "", "1 0 0 glerror", "GL_INVALID_ENUM", "quits=0", false},
};

INSTANTIATE_TEST_SUITE_P(Display, Probe, ::testing::ValuesIn(PROBECASES),
                         [](const ::testing::TestParamInfo<Probecase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

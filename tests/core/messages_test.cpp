// The message boxes: warnings go to standard error and return, long formatted texts are cut to the
// buffer, and a fatal box before any window restores nothing and ends the program with code 0.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"

namespace {

const std::string BOX = "Nimbrel NBR-04: Ondrisk: ";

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

}  // namespace

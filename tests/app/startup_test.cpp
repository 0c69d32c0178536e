// The start-up's display steps: the render-target sizes from the mode and the letterbox, and a
// mode that does not exist failing the open with its box.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "core/core.h"
#include "core/window.h"

namespace {

const std::string BOX = "Nimbrel NBR-04: Ondrisk: ";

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

TEST(Opening, AModeThatDoesNotExistFailsTheOpen) {
  modeindex = 1000;
  EXPECT_EQ(vaneOpenwindow(1, 16, DEMO_TITLE, 0, 0, window_proc), 0u);
  EXPECT_EXIT(open_display(), ::testing::ExitedWithCode(0),
              "^" + BOX + "Error occured while creating a window!\n$");
  modeindex = -1;
}

}  // namespace

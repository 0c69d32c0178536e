// The setup dialog's content on tables of display modes: which modes are listed, how a line
// reads, which line is selected at start, and what Run makes of the answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/dialog.h"

namespace {

// Every field not set here stays zeroed by the value-initialised braces; the device "screen"
// reappears as the prefix of each expected line.
platform::Displaymode mode(int width, int height, int bits, int refresh) {
  platform::Displaymode m{};
  std::snprintf(m.device, sizeof m.device, "%s", "screen");
  m.width = width;
  m.height = height;
  m.bitsperpixel = bits;
  m.refresh = refresh;
  return m;
}

struct Listcase {
  const char* name;
  std::vector<platform::Displaymode> modes;
  std::vector<std::string> lines;  // "<modeindex> <text>"
  // selected is a position in the list's lines, not a mode index: IndexAbove1023IsFatal expects 0
  // for a line whose mode index is 1023.
  int32_t selected;
  const char* error;
};

// One string per line, "<modeindex> <text>", so a whole list compares in one EXPECT_EQ and a
// failure prints both vectors.
std::vector<std::string> describe(const Modelist& list) {
  std::vector<std::string> lines;
  for (const Modeline& line : list.lines) lines.push_back(std::to_string(line.modeindex) + " " + line.text);
  return lines;
}

TEST(ModeList, FilterFormatAndSelection) {
  // The rows pin down the filter and the default: widths under 640, heights over 768 and 16 or 24
  // bits are left out, while any refresh, 0 included, is kept; the last listed 640 x 480 line is
  // selected, else -1; a list left empty gives the error text and no lines.
  const Listcase cases[] = {
      {"16-bit modes only",
       {mode(640, 480, 16, 60), mode(800, 600, 16, 60), mode(1024, 768, 16, 75)},
       {},
       -1,
       "Could not find any suitable display modes"},
      {"nothing enumerated", {}, {}, -1, "Could not find any suitable display modes"},
      {"taller than 768 left out; 1024 x 768 and 1280 x 720 listed",
       {mode(1280, 1024, 32, 60), mode(1024, 768, 32, 60), mode(1920, 1080, 32, 60),
        mode(1280, 720, 32, 60), mode(1280, 769, 32, 60)},
       {"1 screen: 1024 x 768, 32 bpp 60 Hz", "3 screen: 1280 x 720, 32 bpp 60 Hz"},
       -1,
       nullptr},
      {"narrower than 640 and fewer than 32 bits left out",
       {mode(320, 240, 32, 60), mode(639, 480, 32, 60), mode(800, 600, 24, 60),
        mode(800, 600, 32, 0)},
       {"3 screen: 800 x 600, 32 bpp 0 Hz"},
       -1,
       nullptr},
      {"several refresh rates: one line each, in enumeration order",
       {mode(640, 480, 32, 60), mode(640, 480, 32, 75), mode(800, 600, 32, 60),
        mode(640, 480, 32, 85)},
       {"0 screen: 640 x 480, 32 bpp 60 Hz", "1 screen: 640 x 480, 32 bpp 75 Hz",
        "2 screen: 800 x 600, 32 bpp 60 Hz", "3 screen: 640 x 480, 32 bpp 85 Hz"},
       3,  // the last 640 x 480 line
       nullptr},
      {"640 x 480 at 16 bits is not the default",
       {mode(640, 480, 16, 60), mode(800, 600, 32, 60)},
       {"1 screen: 800 x 600, 32 bpp 60 Hz"},
       -1,
       nullptr},
      {"no 640 x 480: nothing selected",
       {mode(800, 600, 32, 60), mode(1024, 768, 32, 60)},
       {"0 screen: 800 x 600, 32 bpp 60 Hz", "1 screen: 1024 x 768, 32 bpp 60 Hz"},
       -1,
       nullptr},
      {"the single Xvfb mode",
       {mode(640, 480, 32, 0)},
       {"0 screen: 640 x 480, 32 bpp 0 Hz"},
       0,
       nullptr},
  };
  for (const Listcase& c : cases) {
    Modelist list = dialog_modelist(c.modes);
    // Each row's name is streamed into the failure messages so that one TEST can report which row
    // broke.
    EXPECT_EQ(describe(list), c.lines) << c.name;
    EXPECT_EQ(list.selected, c.selected) << c.name;
    EXPECT_STREQ(list.error, c.error) << c.name;
  }
}

TEST(ModeList, IndexAbove1023IsFatal) {
  // Modes 0 to 1023 are 16-bit; mode 1024 would be the first listed one.
  std::vector<platform::Displaymode> modes(1024, mode(640, 480, 16, 60));
  // 1024 unlisted modes take indices 0 to 1023 only, so this is the ordinary empty-list error.
  EXPECT_STREQ(dialog_modelist(modes).error, "Could not find any suitable display modes");
  modes.back() = mode(640, 480, 32, 60);  // index 1023: still fine
  Modelist list = dialog_modelist(modes);
  EXPECT_EQ(list.error, nullptr);
  EXPECT_EQ(list.selected, 0);
  // The single listed line sits at position 0 and is selected, while its mode index is 1023.
  EXPECT_EQ(list.lines.at(0).modeindex, 1023);
  modes.push_back(mode(800, 600, 32, 60));  // index 1024
  // A listed mode at index 1024 replaces the whole result with this error, even though the mode at
  // 1023 is still listed.
  EXPECT_STREQ(dialog_modelist(modes).error, "Error 7661");
}

TEST(ModeList, LongDeviceNamesAreNotCut) {
  platform::Displaymode m = mode(640, 480, 32, 60);
  std::snprintf(m.device, sizeof m.device, "%s", std::string(63, 'd').c_str());
  Modelist list = dialog_modelist({m});
  ASSERT_EQ(list.lines.size(), 1u);
  // The long name must come through whole, ahead of the mode text.
  EXPECT_EQ(list.lines[0].text, std::string(63, 'd') + ": 640 x 480, 32 bpp 60 Hz");
}

TEST(AspectList, FourToThreeFirstAndSelected) {
  // Each aspect's data equals its position, which matches the range 0 to 2 that FatalAnswers
  // accepts.
  ASSERT_EQ(ASPECT_COUNT, 3);
  EXPECT_STREQ(dialog_aspects[0].text, "4:3");
  EXPECT_STREQ(dialog_aspects[1].text, "16:10");
  EXPECT_STREQ(dialog_aspects[2].text, "16:9");
  for (int i = 0; i < ASPECT_COUNT; i++) EXPECT_EQ(dialog_aspects[i].data, i);
  EXPECT_EQ(ASPECT_SELECTED, 0);
}

// A valid answer apart from the four chosen fields: full screen, no loop and antialias on;
// SwitchesAreCopied flips all three to see each one come through.
platform::Setupanswer answer(bool modechosen, int32_t modedata, bool aspectchosen, int32_t aspectdata) {
  platform::Setupanswer a{};
  a.fullscreen = true;
  a.loop = false;
  a.antialias = true;
  a.modechosen = modechosen;
  a.modedata = modedata;
  a.aspectchosen = aspectchosen;
  a.aspectdata = aspectdata;
  return a;
}

TEST(Run, AspectsAndLetterbox) {
  struct Case {
    int32_t aspectdata;
    float aspect, letterbox;
  };
  // The division is made in double precision on the float aspect: 1.6f / (16/9) is 0.9000000134,
  // which as a float is 0.90000004, one step above the float nearest 0.9.
  const Case cases[] = {{0, 1.3333334f, 0.75f}, {1, 1.6f, 0.90000004f}, {2, 1.7777778f, 1.0f}};
  // letterbox is the aspect over 16:9: 1.3333334 / 1.7777778 gives 0.75, and 16:9 itself gives 1.
  for (const Case& c : cases) {
    Setupchoice choice{};
    EXPECT_EQ(dialog_choose(answer(true, 7, true, c.aspectdata), &choice), nullptr);
    EXPECT_EQ(choice.aspect, c.aspect) << c.aspectdata;
    EXPECT_EQ(choice.letterbox, c.letterbox) << c.aspectdata;
    // dialog_choose is given no mode list, so modedata 7 comes back unchanged as modeindex.
    EXPECT_EQ(choice.modeindex, 7);
  }
}

TEST(Run, SwitchesAreCopied) {
  platform::Setupanswer a = answer(true, 0, true, 0);
  a.fullscreen = false;
  a.loop = true;
  a.antialias = false;
  Setupchoice choice{};
  ASSERT_EQ(dialog_choose(a, &choice), nullptr);
  // The three switches arrive as 0 or 1 in the choice.
  EXPECT_EQ(choice.fullscreen, 0);
  EXPECT_EQ(choice.loopmusic, 1);
  EXPECT_EQ(choice.antialias, 0);
}

TEST(Run, FatalAnswers) {
  struct Case {
    platform::Setupanswer answer;
    const char* error;
  };
  // Aspect data is valid only from 0 to 2: 3 and -1 both fail with the same text.
  const Case cases[] = {
      {answer(false, 0, true, 0), "Error 7678"},  // no mode line selected
      {answer(true, 0, false, 0), "Error 9822"},  // no aspect line selected
      {answer(true, 0, true, 3), "Error 9218"},   // aspect data out of range
      {answer(true, 0, true, -1), "Error 9218"},
      {answer(false, 0, false, 9), "Error 7678"},  // the mode is looked at first
  };
  for (const Case& c : cases) {
    Setupchoice choice{};
    EXPECT_STREQ(dialog_choose(c.answer, &choice), c.error);
  }
}

TEST(Dialog, FailureTexts) {
  struct Case {
    platform::Setupresult result;
    const char* text;
  };
  const Case cases[] = {
      {platform::SETUP_RUN, nullptr},
      {platform::SETUP_EXIT, nullptr},
      {platform::SETUP_NODIALOG, nullptr},
      {platform::SETUP_NOLOGO, "Error 1299"},
      {platform::SETUP_LOGOSIZE, "Error 8162"},
      {platform::SETUP_LOGODRAW, "Error 1712"},
      {platform::SETUP_NOMODELIST, "Error 7251"},
      {platform::SETUP_MODESELECT, "Error 8812"},
      {platform::SETUP_NOASPECTLIST, "Error 6109"},
      {platform::SETUP_ASPECTSELECT, "Error 1231"},
  };
  // Run, exit and no-dialog give no text; each of the seven failures has its own text, and a
  // mismatch is labelled with the result's value.
  for (const Case& c : cases) EXPECT_STREQ(dialog_failuretext(c.result), c.text) << c.result;
}

TEST(Dialog, WithoutDisplayTheProgramLeavesQuietly) {
  // The tests run without DISPLAY: no dialog can be shown, and the dialog step says leave.
  EXPECT_EQ(dialog_run(), 0);
}

}  // namespace

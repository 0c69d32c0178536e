// The setup dialog's content and what its answer means: the display-mode list (filtered,
// formatted, preselected), the aspect list, and the choices that Run writes. The functions that
// build and read them are pure, so tests feed them tables of modes; the platform only shows them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// One line of the mode list: its text and its item data, the mode's enumeration index.
struct Modeline {
  std::string text;
  int32_t modeindex;
};

struct Modelist {
  std::vector<Modeline> lines;
  int32_t selected = -1;          // the line selected at start (the last 640 x 480 one), -1 none
  const char* error = nullptr;    // the fatal text when the list cannot be offered
};

// The lines for the display's modes, `modes[i]` being mode number i: modes at least 640 wide,
// at most 768 high, of 32 bits or more, in enumeration order.
Modelist dialog_modelist(const std::vector<platform::Displaymode>& modes);

// The aspect list: "4:3" (selected at start), "16:10", "16:9", with item data 0, 1, 2.
constexpr int ASPECT_COUNT = 3;
extern const platform::Setupline dialog_aspects[ASPECT_COUNT];
constexpr int ASPECT_SELECTED = 0;

// What Run makes of the dialog's answer.
struct Setupchoice {
  int32_t fullscreen, loopmusic, antialias, modeindex;
  float aspect, letterbox;
};

// Reads the answer into `choice`; returns the fatal text when it cannot (no mode or no aspect
// selected, an aspect line whose data is not 0, 1 or 2), else null.
const char* dialog_choose(const platform::Setupanswer& answer, Setupchoice* choice);

// The fatal text for a failure of the dialog itself; null for Run, Exit and no dialog at all.
const char* dialog_failuretext(platform::Setupresult result);

// The start-up's dialog step: shows the dialog. 1 after Run, with the choices written to the
// display globals; 0 when the program is to leave (Exit, the dialog closed, no dialog shown).
int32_t dialog_run();

// The setup dialog's lists and answer, and the start-up step that shows it.
#include "app/dialog.h"

#include <cstdio>

#include "core/core.h"

namespace {

// Which modes are offered.
constexpr int MIN_WIDTH = 640;
// Modes taller than this are dropped; there is no upper bound on width and no lower bound on
// height.
constexpr int MAX_HEIGHT = 768;
constexpr int MIN_BITS = 32;
constexpr int MAX_MODEINDEX = 1023;  // a listed mode's index must fit the item data's range

constexpr int DEFAULT_WIDTH = 640, DEFAULT_HEIGHT = 480;  // the line selected at start

constexpr const char* MODE_FORMAT = "%s: %d x %d, %d bpp %d Hz";

// Item data 0, 1, 2 of the aspect list give these aspects.
constexpr float ASPECTS[ASPECT_COUNT] = {4.0f / 3.0f, 1.6f, 16.0f / 9.0f};
// Dividing the chosen aspect by this gives letterbox: 4:3 gives 0.75, 16:10 gives 0.9 and 16:9
// gives 1.
constexpr double PICTURE_ASPECT = 16.0 / 9.0;  // the demo's picture is composed for 16:9

}  // namespace

// Each line's item data indexes ASPECTS in dialog.cpp, so the two tables must stay in the same
// order.
const platform::Setupline dialog_aspects[ASPECT_COUNT] = {{"4:3", 0}, {"16:10", 1}, {"16:9", 2}};

// The item data is the enumeration index i, not the line's position, so filtered-out modes leave
// gaps: if modes 0 to 2 are dropped, the first line carries 3.
Modelist dialog_modelist(const std::vector<platform::Displaymode>& modes) {
  Modelist list;
  for (size_t i = 0; i < modes.size(); i++) {
    const platform::Displaymode& m = modes[i];
    // For example, an 800 x 600 mode at 16 bpp, or a 1280 x 1024 mode, is skipped.
    if (m.width < MIN_WIDTH || m.bitsperpixel < MIN_BITS || m.height > MAX_HEIGHT) continue;
    char text[160];
    std::snprintf(text, sizeof text, MODE_FORMAT, m.device, m.width, m.height, m.bitsperpixel,
                  m.refresh);
    list.lines.push_back({text, int32_t(i)});
    // The line is already appended when this check fails; the scan stops there, and dialog_run
    // treats the error as fatal.
    if (i > size_t(MAX_MODEINDEX)) {
      list.error = "Error 7661";
      return list;
    }
    // Each later 640 x 480 line overwrites the selection, so the last one wins.
    if (m.width == DEFAULT_WIDTH && m.height == DEFAULT_HEIGHT)
      list.selected = int32_t(list.lines.size()) - 1;
  }
  // This is reached only when no mode passed the filter.
  if (list.lines.empty()) list.error = "Could not find any suitable display modes";
  return list;
}

const char* dialog_choose(const platform::Setupanswer& answer, Setupchoice* choice) {
  // The three flags are written before any check, so they are already set even when an error text
  // is returned.
  choice->fullscreen = answer.fullscreen ? 1 : 0;
  choice->loopmusic = answer.loop ? 1 : 0;
  choice->antialias = answer.antialias ? 1 : 0;
  if (!answer.modechosen) return "Error 7678";
  choice->modeindex = answer.modedata;
  if (!answer.aspectchosen) return "Error 9822";
  if (answer.aspectdata < 0 || answer.aspectdata >= ASPECT_COUNT) return "Error 9218";
  choice->aspect = ASPECTS[answer.aspectdata];
  // The division is done in double and then narrowed, which matches demo_openheadless.
  choice->letterbox = float(double(choice->aspect) / PICTURE_ASPECT);
  return nullptr;
}

const char* dialog_failuretext(platform::Setupresult result) {
  switch (result) {
    case platform::SETUP_NOLOGO: return "Error 1299";
    case platform::SETUP_LOGOSIZE: return "Error 8162";
    case platform::SETUP_LOGODRAW: return "Error 1712";
    case platform::SETUP_NOMODELIST: return "Error 7251";
    case platform::SETUP_MODESELECT: return "Error 8812";
    case platform::SETUP_NOASPECTLIST: return "Error 6109";
    case platform::SETUP_ASPECTSELECT: return "Error 1231";
    default: return nullptr;
  }
}

int32_t dialog_run() {
  if (!platform::dialog_available()) {
    std::fprintf(stderr, "ondrisk: no display to show the setup dialog on\n");
    return 0;
  }
  std::vector<platform::Displaymode> modes;
  platform::Displaymode mode;
  while (platform::display_mode(int(modes.size()), &mode)) modes.push_back(mode);
  Modelist list = dialog_modelist(modes);
  if (list.error) vaneFatal(list.error);

  std::vector<platform::Setupline> lines;
  // These pointers borrow list's strings, which live until this function returns, past
  // dialog_show.
  for (const Modeline& line : list.lines) lines.push_back({line.text.c_str(), line.modeindex});
  platform::Setupview view{};
  view.modes = lines.data();
  view.modecount = int(lines.size());
  view.modeselected = list.selected;
  view.aspects = dialog_aspects;
  view.aspectcount = ASPECT_COUNT;
  view.aspectselected = ASPECT_SELECTED;
  view.fullscreen = true;
  view.loop = false;
  view.antialias = true;

  platform::Setupanswer answer{};
  platform::Setupresult result = platform::dialog_show(view, &answer);
  // Failure texts are checked first; SETUP_NODIALOG has none and only prints a notice.
  if (const char* failure = dialog_failuretext(result)) vaneFatal(failure);
  if (result == platform::SETUP_NODIALOG)
    std::fprintf(stderr, "ondrisk: the setup dialog cannot be shown\n");
  if (result != platform::SETUP_RUN) return 0;

  Setupchoice choice{};
  if (const char* error = dialog_choose(answer, &choice)) vaneFatal(error);
  // The display globals are written only after dialog_choose has succeeded.
  fullscreen = choice.fullscreen;
  loopmusic = choice.loopmusic;
  antialias = choice.antialias;
  modeindex = choice.modeindex;
  aspect = choice.aspect;
  letterbox = choice.letterbox;
  return 1;
}

// The greetings typed over the sunset: the header "peace to" and the names of the greetings table
// on two lines that share one place, so that each name is overwritten letter by letter by the
// next. Each name is typed in over 1/8 pattern, stays 1/8 pattern and is overwritten over the
// next 1/8 pattern. Keeps no state.
#include <cmath>

#include "demo/asset_setup.h"
#include "demo/content_tables.h"
#include "demo/scene_helpers.h"
#include "demo/scenes.h"
#include "demo/sunset.h"
#include "render/state.h"

const char greeting_header[] = "peace to";

namespace {

constexpr float HEADER_OUT = 3.75f;  // greetings time at which the header starts to go

// Where the texts stand and how large they are, in the screen square -1..1.
constexpr float TEXT_X = -0.9f;
constexpr float HEADER_Y = -0.8f, HEADER_SIZE = 0.05f;
constexpr float NAME_Y = -0.9f, NAME_SIZE = 0.065f;

int32_t entry(float index) {
  if (index < 0.0f) return 0;
  if (index > float(GREETINGS - 1)) return GREETINGS - 1;  // the blank entries after the names
  return int32_t(index);
}

}  // namespace

Greetinglines greeting_lines(float x) {
  Greetinglines l;
  l.entrya = entry(2.0f * std::floor(2.0f * x));
  l.entryb = entry(2.0f * std::floor(2.0f * x + 0.5f) - 1.0f);
  l.phasea = std::fmod(2.0f * x, 1.0f);
  l.phaseb = std::fmod(2.0f * x + 0.5f, 1.0f);
  l.headerheld = false;
  if (x < 0.5f) {
    l.phaseheader = x;
  } else if (x >= HEADER_OUT) {
    l.phaseheader = (x - HEADER_OUT) * 2.0f + 0.5f;
  } else {
    l.phaseheader = 0.5f;
    l.headerheld = true;
  }
  return l;
}

void greeting_colours(const Greetinglines& l, float header[GREET_COLOURS][4],
                      float linea[GREET_COLOURS][4], float lineb[GREET_COLOURS][4]) {
  wipe_colors(linea, l.phasea, GREET_COLOURS);
  wipe_colors(lineb, l.phaseb, GREET_COLOURS);
  if (l.headerheld) {
    for (int32_t i = 0; i < GREET_COLOURS; i++)
      header[i][0] = header[i][1] = header[i][2] = header[i][3] = 1.0f;
  } else {
    wipe_colors(header, l.phaseheader, GREET_COLOURS);
  }
}

void draw_greetings(float x) {
  Greetinglines l = greeting_lines(x);
  float header[GREET_COLOURS][4], linea[GREET_COLOURS][4], lineb[GREET_COLOURS][4];
  greeting_colours(l, header, linea, lineb);

  vaneOverlaymode(0);
  vaneText(font, TEXT_X, HEADER_Y, 0.0f, HEADER_SIZE, 1.0f, 0, header, RF_ALPHA, "%s",
           greeting_header);
  vaneText(font, TEXT_X, NAME_Y, 0.0f, NAME_SIZE, 1.0f, 0, linea, RF_ALPHA, "%s",
           greetings[l.entrya]);
  vaneText(font, TEXT_X, NAME_Y, 0.0f, NAME_SIZE, 1.0f, 0, lineb, RF_ALPHA, "%s",
           greetings[l.entryb]);
}

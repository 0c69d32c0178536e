// The demo timeline: the schedule of time bands that decides, for every frame, which scenes draw
// with which arguments and how their pictures are composed, then the overlays that span bands
// (the music-level bars and the beat flashes). A frame is a function of the demo time alone.
//
// The schedule is kept apart from its GL calls: timeline_calls lists what a time draws, and
// timeline_run makes exactly those calls, so the list that tests read is the frame.
#pragma once
#include <cstdint>

// ---- the bands of the schedule ----------------------------------------------------------------
// Each band runs from its lower limit (included) to the next band's (excluded); the first takes
// every time below 4.5, the last every time from 31 on.
struct Band {
  double from;       // lower limit in patterns (14.9 is no float: limits compare in double)
  const char* name;  // what plays, for people reading figures
};
constexpr int32_t TIMELINE_BANDS = 18;
// Where the schedule ends: the closing title has faded out. The track must play at least this long.
constexpr float TIMELINE_END = 31.5f;
extern const Band timelinebands[TIMELINE_BANDS];

int32_t timeline_band(float t);  // the band of demo time t

// ---- the calls of a frame ---------------------------------------------------------------------
// What a call calls: the nine scenes and the greetings, the transitions, two overlays of a screen
// copy, the level bars (update_levelbars, then the bars times the raidat texture added over the
// picture) and the beat flash.
enum Callop : int32_t {
  OP_TITLE, OP_LOGO, OP_METABALLS, OP_LANDSCAPE, OP_SUNSET, OP_ZOOM, OP_VALLEY, OP_TUNNEL,
  OP_LAKE, OP_GREETINGS,
  OP_FLASH, OP_FADEBLACK, OP_CROSSFADE, OP_CROSSFADEFLASH, OP_DISSOLVE,
  OP_OVERLAY, OP_OVERLAYFLIP,
  OP_LEVELBARS, OP_BEATFLASH,
};
// The screen copies a call names.
enum Copyslot : int32_t {
  SLOT_NONE,     // no texture
  SLOT_SCREEN1,  // screentex1
  SLOT_SCREEN2,  // screentex2
};

// One call: its numbers and its textures, each in the order of the called function's parameters
// (a scene's variant and credits switches as whole numbers), and an overlay's render flags.
// Unused entries are 0.
struct Framecall {
  Callop op;
  float arg[5] = {};
  Copyslot tex[2] = {SLOT_NONE, SLOT_NONE};
  int32_t flags = 0;
};

constexpr int32_t FRAME_CALLS = 8;  // more than any time makes
struct Framecalls {
  int32_t count;
  Framecall calls[FRAME_CALLS];
};

void timeline_calls(float t, Framecalls* frame);  // what demo time t draws, in order; no GL
void timeline_run(const Framecalls& frame);       // makes those calls
const char* timeline_opname(Callop op);           // the name of the function an op calls

// ---- drawing ----------------------------------------------------------------------------------
void timeline_at(float t);  // the whole picture of demo time t, into the back buffer
void timeline();            // the whole picture of the music clock's time

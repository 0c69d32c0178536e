// The demo timeline: the band table, the level bars and beat flashes over it, and the runner that
// turns a frame's list of calls into the scenes' and transitions' GL work.
//
// Arithmetic is in float as the table writes it; powers are pow and the tunnel's waves sin and
// cos, in double. 14.9 is no float: the limit and the sunset's fade-in from it are taken in
// double, so a float time is in the sunset band exactly when it lies at or above 14.9.
#include "demo/timeline.h"

#include <cmath>
#include <limits>

#include "core/math.h"
#include "demo/asset_setup.h"
#include "demo/levels.h"
#include "demo/scenes.h"
#include "demo/transitions.h"
#include "music/music.h"
#include "render/overlay.h"
#include "render/state.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The bands, by their place in timelinebands.
enum Bandindex : int32_t {
  BAND_OPENING, BAND_CREDITS, BAND_TO_METABALLS, BAND_METABALLS, BAND_TO_TUBE, BAND_TUBE,
  BAND_FLIGHT, BAND_FLIGHT_TO_METABALLS, BAND_METABALLS_OUT, BAND_SUNSET, BAND_VALLEY,
  BAND_TUNNEL_IN, BAND_TUNNEL, BAND_TUNNEL_OUT, BAND_FLIGHT_END, BAND_LAKE, BAND_LAKE_TO_TITLE,
  BAND_CLOSING,
};

constexpr double SUNSET_START = 14.9;  // the one limit that is no float

// What the level bars and beat flashes are drawn with.
constexpr float LEVELBARS_SCALE = 0.02f;
constexpr float BEAT_STRENGTH = 0.5f;  // half-strength white
constexpr float BEAT_RATE = 1.0f;      // one flash per pattern of its time ...
constexpr float BEAT_SHARPNESS = 16.0f;  // ... gone within a sixteenth of it: one beat
constexpr float BEAT_WINDOW = 0.125f;  // how long after its start a flash is drawn at all

const char* const OPNAMES[] = {
    "scene_title", "scene_logo", "scene_metaballs", "scene_landscape", "scene_sunset",
    "scene_zoom", "scene_valley", "scene_tunnel", "scene_lake", "draw_greetings",
    "flash", "fade_black", "crossfade", "crossfade_flash", "dissolve",
    "vaneOverlay", "vaneOverlayflip", "update_levelbars", "beat_flash",
};
static_assert(sizeof(OPNAMES) / sizeof(OPNAMES[0]) == OP_BEATFLASH + 1, "a name for every op");

float power(float x, double n) { return float(std::pow(double(x), n)); }

// The tunnel's ramps (c1, c3), amounts (e1, e3) and smears (s1, s2), and its distance v.
struct Tunnelwaves {
  float c1, c3, e1, e3, s1, s2, v;
};

Tunnelwaves tunnelwaves(float t) {
  const double u = 2.0 * PI * t;
  const double rise = 0.5 + 0.5 * std::sin(u + PI / 2 + PI / 8);
  Tunnelwaves w;
  w.c1 = float(0.5 + 0.5 * std::cos(2.0 * PI * (t - 18.75f) + PI));
  w.c3 = float(0.5 + 0.5 * std::cos(2.0 * PI * (t - 25.0f)));
  w.e1 = vaneEase(float(1.0 - std::pow(rise, 5.0)));
  w.e3 = vaneEase(float(1.0 - std::pow(0.5 + 0.5 * std::sin(u - PI / 4 + PI / 8), 5.0)));
  w.s1 = float(std::pow(rise, 2.0));
  w.s2 = float(std::pow(0.5 + 0.5 * std::sin(u + PI / 2 + PI / 8 + PI / 2 + PI / 8), 2.0));
  w.v = 1.5f - (t - 20.75f) / 8.0f;
  return w;
}

// The title's scene time in the closing: 4.5 at 30.75, running backwards ever faster.
float closing_time(float t) { return 4.5f - power(1.75f * (t - 30.75f), 2); }

// Appends a call. No time makes more than FRAME_CALLS (the tests go through them all); a full
// list would drop the call rather than write past its end.
void add(Framecalls* frame, const Framecall& call) {
  if (frame->count < FRAME_CALLS) frame->calls[frame->count++] = call;
}

Texture* texture_of(Copyslot slot) {
  switch (slot) {
    case SLOT_SCREEN1: return screentex1;
    case SLOT_SCREEN2: return screentex2;
    default: return nullptr;
  }
}

}  // namespace

const Band timelinebands[TIMELINE_BANDS] = {
    {-std::numeric_limits<double>::infinity(), "opening title"},
    {4.5, "credits"},
    {6.5, "credits dissolve to metaballs"},
    {7.0, "metaballs"},
    {8.0, "tube dissolves over metaballs"},
    {8.5, "tube"},
    {10.5, "landscape flight"},
    {13.5, "flight crossfades to metaballs"},
    {14.0, "metaballs fade out"},
    {SUNSET_START, "sunset and greetings"},
    {19.0, "zoom flash into the valley"},
    {20.75, "tunnel over the valley"},
    {22.25, "tunnel"},
    {23.5, "flight inside the tunnel"},
    {25.0, "landscape flight"},
    {27.0, "lake"},
    {30.75, "lake crossfades to the title"},
    {31.0, "closing title"},
};

int32_t timeline_band(float t) {
  for (int32_t i = 1; i < TIMELINE_BANDS; i++)
    if (double(t) < timelinebands[i].from) return i - 1;
  return TIMELINE_BANDS - 1;
}

const char* timeline_opname(Callop op) { return OPNAMES[op]; }

void timeline_calls(float t, Framecalls* f) {
  f->count = 0;

  // 1. The band's scenes and transitions.
  switch (timeline_band(t)) {
    case BAND_OPENING:
      add(f, {OP_TITLE, {t, t, vaneClamp(t), vaneClamp(4.0f * (t - 4.25f))}});
      if (t >= 4.0f) add(f, {OP_FLASH, {power(2.0f * (t - 4.0f), 3)}});
      break;
    case BAND_CREDITS:
      add(f, {OP_LOGO, {t - 4.5f, t, 0, vaneEase(t - 4.5f), 1}});
      if (t < 4.75f) add(f, {OP_FLASH, {power(4.0f * (4.75f - t), 5)}});
      break;
    case BAND_TO_METABALLS:
      add(f, {OP_METABALLS, {t - 6.5f, t, 2.0f * (7.0f - t)}, {SLOT_SCREEN1}});
      add(f, {OP_LOGO, {t - 4.5f, t, 0, 1, 0}});
      add(f, {OP_DISSOLVE, {4.0f * t, 2.0f * (t - 6.5f)}, {SLOT_SCREEN1}});
      break;
    case BAND_METABALLS:
      add(f, {OP_METABALLS, {t - 6.5f, t, 0}});
      break;
    case BAND_TO_TUBE:
      add(f, {OP_LOGO, {t - 6.5f, t, 1, 1, 0}, {SLOT_SCREEN1}});
      add(f, {OP_METABALLS, {t - 6.5f, t, 0}});
      add(f, {OP_DISSOLVE, {4.0f * t, 2.0f * (t - 8.0f)}, {SLOT_SCREEN1}});
      break;
    case BAND_TUBE:
      add(f, {OP_LOGO, {t - 6.5f, t, 1, vaneEase(11.0f - t), 0}});
      if (t >= 10.0f) add(f, {OP_FLASH, {power(2.0f * (t - 10.0f), 5)}});
      break;
    case BAND_FLIGHT:
      add(f, {OP_LANDSCAPE, {t - 0.5f, t, 0, vaneEase(2.0f * (t - 10.5f)), 1}});
      if (t < 11.0f) add(f, {OP_FLASH, {power(2.0f * (11.0f - t), 3)}});
      break;
    case BAND_FLIGHT_TO_METABALLS:
      add(f, {OP_LANDSCAPE, {t - 0.5f, t, 0, 1, 1}, {SLOT_SCREEN1}});
      add(f, {OP_METABALLS, {t, t, 0}, {SLOT_SCREEN2}});
      add(f, {OP_CROSSFADE, {2.0f * (t - 13.5f)}, {SLOT_SCREEN1, SLOT_SCREEN2}});
      break;
    case BAND_METABALLS_OUT:
      add(f, {OP_METABALLS, {t, t, t - 14.0f}});
      if (t >= 14.5f) add(f, {OP_FADEBLACK, {(t - 14.5f) / 0.4f}});
      break;
    case BAND_SUNSET: {
      // Up from black in a tenth of a pattern, down again in the last quarter under the zoom.
      const float brightness = t < 15.0f    ? float(10.0 * (double(t) - SUNSET_START))
                               : t < 18.75f ? 1.0f
                                            : 4.0f * (19.0f - t);
      if (t >= 18.75f) add(f, {OP_ZOOM, {2.0f * (19.0f - t)}, {SLOT_SCREEN1}});
      add(f, {OP_SUNSET, {t - 15.0f, t, brightness}});
      if (t >= 15.0f) add(f, {OP_GREETINGS, {t - 15.0f}});
      if (t >= 18.75f) add(f, {OP_OVERLAYFLIP, {1}, {SLOT_SCREEN1}, RF_ADD});
      break;
    }
    case BAND_VALLEY:
      if (t < 19.5f) add(f, {OP_ZOOM, {t}, {SLOT_SCREEN1}});
      add(f, {OP_VALLEY, {t - 18.0f, t}});
      if (t < 19.25f) add(f, {OP_FADEBLACK, {4.0f * (19.25f - t)}});
      if (t < 19.5f) add(f, {OP_OVERLAYFLIP, {1.0f - 2.0f * (t - 19.0f)}, {SLOT_SCREEN1}, RF_ADD});
      break;
    case BAND_TUNNEL_IN: {
      const Tunnelwaves w = tunnelwaves(t);
      add(f, {OP_TUNNEL, {t, w.c1, w.v, w.e1, w.s2}, {SLOT_SCREEN1}});
      add(f, {OP_VALLEY, {t - 18.0f, t}});
      add(f, {OP_OVERLAY, {1, 1, 1, 1}, {SLOT_SCREEN1}, RF_ALPHA});
      break;
    }
    case BAND_TUNNEL: {
      const Tunnelwaves w = tunnelwaves(t);
      add(f, {OP_TUNNEL, {t, 1, w.v, 1, w.s1}});
      break;
    }
    case BAND_TUNNEL_OUT: {
      const Tunnelwaves w = tunnelwaves(t);
      add(f, {OP_LANDSCAPE, {t + 0.5f, t, 1, 1, 1}, {SLOT_SCREEN1}});
      add(f, {OP_TUNNEL, {t, w.c3, w.v, w.e3, w.s1}});
      add(f, {OP_OVERLAY, {1, 1, 1, 1}, {SLOT_SCREEN1}, RF_DSTALPHA});
      break;
    }
    case BAND_FLIGHT_END:
      add(f, {OP_LANDSCAPE, {t + 0.5f, t, 1, 1, 1}});
      if (t >= 26.5f) add(f, {OP_FLASH, {power(2.0f * (t - 26.5f), 2)}});
      break;
    case BAND_LAKE:
      add(f, {OP_LAKE, {t - 27.0f, t}});
      if (t < 27.25f) add(f, {OP_FLASH, {power(4.0f * (27.25f - t), 2)}});
      break;
    case BAND_LAKE_TO_TITLE:
      add(f, {OP_LAKE, {t - 27.0f, t}, {SLOT_SCREEN1}});
      add(f, {OP_TITLE, {closing_time(t), t, 1, 0}, {SLOT_SCREEN2}});
      add(f, {OP_CROSSFADEFLASH, {4.0f * (t - 30.75f), 0.4f}, {SLOT_SCREEN1, SLOT_SCREEN2}});
      break;
    case BAND_CLOSING:
      add(f, {OP_TITLE, {closing_time(t), t, vaneClamp(2.0f * (TIMELINE_END - t)),
                         std::sqrt(vaneClamp(t - 31.0f))}});
      break;
  }

  // 2. The level bars, where no scene shows the music's levels itself.
  if (t < 9.0f || (t >= 10.5f && double(t) < SUNSET_START) || t >= 26.5f)
    add(f, {OP_LEVELBARS, {t, LEVELBARS_SCALE, 0}});

  // 3. Beat flashes: at patterns 6.5, 8.5, 10.5 and 12.5, and at every odd pattern from 19 on.
  if (t >= 6.5f && t < 13.0f && std::fmod(t - 0.5f, 2.0f) < BEAT_WINDOW)
    add(f, {OP_BEATFLASH, {t - 0.5f, BEAT_STRENGTH, BEAT_RATE, BEAT_SHARPNESS}});
  if (t >= 19.0f && std::fmod(t - 1.0f, 2.0f) < BEAT_WINDOW)
    add(f, {OP_BEATFLASH, {t, BEAT_STRENGTH, BEAT_RATE, BEAT_SHARPNESS}});
}

void timeline_run(const Framecalls& frame) {
  for (int32_t i = 0; i < frame.count; i++) {
    const Framecall& c = frame.calls[i];
    const float* a = c.arg;
    Texture* first = texture_of(c.tex[0]);
    Texture* second = texture_of(c.tex[1]);
    switch (c.op) {
      case OP_TITLE: scene_title(a[0], a[1], a[2], a[3], first); break;
      case OP_LOGO: scene_logo(a[0], a[1], int32_t(a[2]), a[3], int32_t(a[4]), first); break;
      case OP_METABALLS: scene_metaballs(a[0], a[1], a[2], first); break;
      case OP_LANDSCAPE: scene_landscape(a[0], a[1], a[2], a[3], a[4], first); break;
      case OP_SUNSET: scene_sunset(a[0], a[1], a[2], first); break;
      case OP_ZOOM: scene_zoom(a[0], first); break;
      case OP_VALLEY: scene_valley(a[0], a[1], first); break;
      case OP_TUNNEL: scene_tunnel(a[0], a[1], a[2], a[3], a[4], first); break;
      case OP_LAKE: scene_lake(a[0], a[1], first); break;
      case OP_GREETINGS: draw_greetings(a[0]); break;
      case OP_FLASH: flash(a[0]); break;
      case OP_FADEBLACK: fade_black(a[0]); break;
      case OP_CROSSFADE: crossfade(first, second, a[0]); break;
      case OP_CROSSFADEFLASH: crossfade_flash(first, second, a[0], a[1]); break;
      case OP_DISSOLVE: dissolve(first, a[0], a[1]); break;
      case OP_OVERLAY: vaneOverlay(first, a[0], a[1], a[2], a[3], c.flags); break;
      case OP_OVERLAYFLIP: vaneOverlayflip(first, a[0], c.flags); break;
      case OP_LEVELBARS:
        // The bars times the raidat texture, added over the picture.
        update_levelbars(a[0], a[1], a[2]);
        overlay_levelbars(raidattex);
        break;
      case OP_BEATFLASH: beat_flash(a[0], a[1], a[2], a[3]); break;
    }
  }
}

void timeline_at(float t) {
  Framecalls frame;
  timeline_calls(t, &frame);
  timeline_run(frame);
}

void timeline() { timeline_at(vaneMusictime()); }

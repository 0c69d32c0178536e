// The band table: which calls a demo time makes, in order, with which arguments. Times just below,
// at and inside every limit of the table, its tests inside bands, the level bars' limits and the
// beat windows' edges, and times before the start and after the end. The expected calls were
// worked out from the schedule apart from the program (in double precision on the float times),
// so arguments compare within a few float steps.
//
// And the runner: timeline_run's dispatch, each call reaching its function with its arguments in
// order. This program links the timeline with recording stand-ins of everything it calls (the
// scenes, the transitions, the overlays, the level bars and the music clock), defined below; the
// linker takes them in place of the real ones, so no GL context is needed and the timeline's own
// code is what runs.
#include "demo/timeline.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/asset_setup.h"
#include "demo/levels.h"
#include "demo/scenes.h"
#include "demo/transitions.h"
#include "music/music.h"
#include "render/overlay.h"
#include "render/state.h"

// ---- the stand-ins --------------------------------------------------------------------------
// Each call is written down as "name(arguments)", numbers with %g and textures by the name of
// the record they point at.
namespace {

// Every call the timeline reaches is appended here as one "name(arguments)" string, in call order.
// run() and the clock test clear it before each frame, so it only ever holds the calls of the
// frame just run.
std::vector<std::string> heard;
// vaneMusictime returns this value, so setting it before timeline() chooses the time that
// timeline() draws.
float clocktime = 0;  // what the stand-in music clock reads
// Only the addresses of these four Textures matter: each global texture pointer below points at a
// different one, which lets texname tell which copy was passed. Their contents are never read.
Texture records[4];

// texname finds a name by comparing the pointer with the address of each record. A null pointer
// gives "none" and any other address gives "unknown". For example, screentex2 points at
// records[1], so it prints as "screentex2".
std::string texname(const Texture* t) {
  if (t == nullptr) return "none";
  // These names are in the same order as the records the global pointers below are bound to. If
  // that binding is reordered, this list must follow, or recorded calls will name the wrong copy.
  const char* const names[] = {"screentex1", "screentex2", "levelbars", "raidattex"};
  for (int i = 0; i < 4; i++)
    if (t == &records[i]) return names[i];
  return "unknown";
}

// Arg has implicit constructors, so one initializer list can mix floats, int32_t values and
// textures. Each value is turned into its text as soon as it is built.
struct Arg {
  std::string text;
  // A float argument is promoted to double here. %g prints at most six significant digits, so 1.5
  // reads "1.5" and 3.5 reads "3.5". Any difference past the sixth digit does not show in the
  // recorded text.
  Arg(double v) {  // NOLINT: arguments read as they are written
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    text = b;
  }
  // Whole-number parameters print exactly. This is why a float argument that timeline_run turns
  // into an int32_t shows as an integer in the expected strings.
  Arg(int32_t v) : text(std::to_string(v)) {}  // NOLINT
  // A non-const Texture* converts to const here, so scene targets and transition sources share
  // this path.
  Arg(const Texture* t) : text(texname(t)) {}  // NOLINT
};

// hear writes the name, then the arguments separated by single spaces, then a closing parenthesis.
// For example, hear("flash", {0.5}) records "flash(0.5)", and an empty list records "name()".
void hear(const char* name, std::initializer_list<Arg> args) {
  std::string s = std::string(name) + "(";
  // Only the first element is written without a leading space. The first element is found by
  // comparing its address with begin(), which works because an initializer_list's elements form
  // one array.
  for (const Arg& a : args) s += (&a == args.begin() ? "" : " ") + a.text;
  heard.push_back(s + ")");
}

}  // namespace

// The timeline's texture slots resolve to these pointers. The runner test expects SLOT_SCREEN1 to
// arrive as screentex1, SLOT_SCREEN2 as screentex2, and the level-bar light as raidattex.
Texture* screentex1 = &records[0];
Texture* screentex2 = &records[1];
Texture* levelbars = &records[2];
Texture* raidattex = &records[3];

// Each scene function records its parameters in the order they are declared. If timeline_run
// passes arguments in any other order, the recorded string differs from the expected one.
void scene_title(float x, float g, float b, float r, Texture* tg) {
  hear("scene_title", {x, g, b, r, tg});
}
void scene_logo(float x, float g, int32_t v, float s, int32_t c, Texture* tg) {
  hear("scene_logo", {x, g, v, s, c, tg});
}
void scene_metaballs(float x, float g, float r, Texture* tg) {
  hear("scene_metaballs", {x, g, r, tg});
}
void scene_landscape(float x, float g, float i, float l, float s, Texture* tg) {
  hear("scene_landscape", {x, g, i, l, s, tg});
}
void scene_sunset(float x, float g, float b, Texture* tg) { hear("scene_sunset", {x, g, b, tg}); }
void scene_zoom(float t, Texture* tg) { hear("scene_zoom", {t, tg}); }
void scene_valley(float x, float g, Texture* tg) { hear("scene_valley", {x, g, tg}); }
void scene_tunnel(float t, float r, float d, float a, float s, Texture* tg) {
  hear("scene_tunnel", {t, r, d, a, s, tg});
}
void scene_lake(float x, float g, Texture* tg) { hear("scene_lake", {x, g, tg}); }
void draw_greetings(float x) { hear("draw_greetings", {x}); }
void flash(float a) { hear("flash", {a}); }
void fade_black(float x) { hear("fade_black", {x}); }
void crossfade(const Texture* a, const Texture* b, float x) { hear("crossfade", {a, b, x}); }
void crossfade_flash(const Texture* a, const Texture* b, float x, float s) {
  hear("crossfade_flash", {a, b, x, s});
}
void dissolve(const Texture* tg, float p, float x) { hear("dissolve", {tg, p, x}); }
void beat_flash(float a, float b, float c, float d) { hear("beat_flash", {a, b, c, d}); }
// The blend flags are recorded as an integer, so the expected string is built with std::to_string
// of the same RF_ constant.
void vaneOverlay(const Texture* t, float b, float sx, float sy, float sz, int32_t f) {
  hear("vaneOverlay", {t, b, sx, sy, sz, f});
}
void vaneOverlayflip(const Texture* t, float b, int32_t f) { hear("vaneOverlayflip", {t, b, f}); }
// All ten arguments are recorded in order: the two textures with their flags, then the rest.
void vaneOverlaycombine(const Texture* a, int32_t af, const Texture* b, int32_t bf, int32_t c,
                        float br, float sx, float sy, float sz, int32_t f) {
  hear("vaneOverlaycombine", {a, af, b, bf, c, br, sx, sy, sz, f});
}
// For one OP_LEVELBARS call, the runner expects this refill first and then overlay_levelbars. Both
// tests of the runner depend on that order.
void update_levelbars(float t, float s, float o) { hear("update_levelbars", {t, s, o}); }
void overlay_levelbars(const Texture* light) { hear("overlay_levelbars", {light}); }
// timeline() reads the time through this function, which returns whatever clocktime holds.
float vaneMusictime() { return clocktime; }

namespace {

// std::nextafter toward minus infinity gives the neighbouring float. For example, below(4) is
// 3.99999976f, which is the time of the table's third case, one float before the flash band
// starts.
float below(float t) { return std::nextafter(t, -INFINITY); }  // the float just below t
// The mirror of below(). above(14.9f) is the first float past the 14.9 limit, where the sunset
// begins.
float above(float t) { return std::nextafter(t, INFINITY); }   // the float just above t

// One row of the band table: a time, and the calls timeline_calls must make at that time, in
// order. Framecall members left out of a row's braces take their default or zero value. Unlisted
// arguments are therefore expected to be near 0.
struct Case {
  float t;
  std::vector<Framecall> calls;
};

// clang-format off
const Case CASES[] = {
    {-1, {
        {OP_TITLE, {-1, -1, 0, 0}},
        {OP_LEVELBARS, {-1, 0.02f, 0}},
    }},
    {2, {
        {OP_TITLE, {2, 2, 1, 0}},
        {OP_LEVELBARS, {2, 0.02f, 0}},
    }},
    {below(4), {
        {OP_TITLE, {3.99999976f, 3.99999976f, 1, 0}},
        {OP_LEVELBARS, {3.99999976f, 0.02f, 0}},
    }},
    {4, {
        {OP_TITLE, {4, 4, 1, 0}},
        {OP_FLASH, {0}},
        {OP_LEVELBARS, {4, 0.02f, 0}},
    }},
    {below(4.5f), {
        {OP_TITLE, {4.49999952f, 4.49999952f, 1, 0.999998093f}},
        {OP_FLASH, {0.999997139f}},
        {OP_LEVELBARS, {4.49999952f, 0.02f, 0}},
    }},
    {4.5f, {
        {OP_LOGO, {0, 4.5f, 0, 0, 1}},
        {OP_FLASH, {1}},
        {OP_LEVELBARS, {4.5f, 0.02f, 0}},
    }},
    {below(4.75f), {
        {OP_LOGO, {0.249999523f, 4.74999952f, 0, 0.14644608f, 1}},
        {OP_FLASH, {2.5243549e-29f}},
        {OP_LEVELBARS, {4.74999952f, 0.02f, 0}},
    }},
    {4.75f, {
        {OP_LOGO, {0.25f, 4.75f, 0, 0.146446609f, 1}},
        {OP_LEVELBARS, {4.75f, 0.02f, 0}},
    }},
    {5.5f, {
        {OP_LOGO, {1, 5.5f, 0, 1, 1}},
        {OP_LEVELBARS, {5.5f, 0.02f, 0}},
    }},
    {below(6.5f), {
        {OP_LOGO, {1.99999952f, 6.49999952f, 0, 1, 1}},
        {OP_LEVELBARS, {6.49999952f, 0.02f, 0}},
    }},
    {6.5f, {
        {OP_METABALLS, {0, 6.5f, 1}, {SLOT_SCREEN1}},
        {OP_LOGO, {2, 6.5f, 0, 1, 0}},
        {OP_DISSOLVE, {26, 0}, {SLOT_SCREEN1}},
        {OP_LEVELBARS, {6.5f, 0.02f, 0}},
        {OP_BEATFLASH, {6, 0.5f, 1, 16}},
    }},
    {below(6.625f), {
        {OP_METABALLS, {0.124999523f, 6.62499952f, 0.750000954f}, {SLOT_SCREEN1}},
        {OP_LOGO, {2.12499952f, 6.62499952f, 0, 1, 0}},
        {OP_DISSOLVE, {26.4999981f, 0.249999046f}, {SLOT_SCREEN1}},
        {OP_LEVELBARS, {6.62499952f, 0.02f, 0}},
        {OP_BEATFLASH, {6.12499952f, 0.5f, 1, 16}},
    }},
    {6.625f, {
        {OP_METABALLS, {0.125f, 6.625f, 0.75f}, {SLOT_SCREEN1}},
        {OP_LOGO, {2.125f, 6.625f, 0, 1, 0}},
        {OP_DISSOLVE, {26.5f, 0.25f}, {SLOT_SCREEN1}},
        {OP_LEVELBARS, {6.625f, 0.02f, 0}},
    }},
    {6.75f, {
        {OP_METABALLS, {0.25f, 6.75f, 0.5f}, {SLOT_SCREEN1}},
        {OP_LOGO, {2.25f, 6.75f, 0, 1, 0}},
        {OP_DISSOLVE, {27, 0.5f}, {SLOT_SCREEN1}},
        {OP_LEVELBARS, {6.75f, 0.02f, 0}},
    }},
    {below(7), {
        {OP_METABALLS, {0.499999523f, 6.99999952f, 9.53674316e-07f}, {SLOT_SCREEN1}},
        {OP_LOGO, {2.49999952f, 6.99999952f, 0, 1, 0}},
        {OP_DISSOLVE, {27.9999981f, 0.999999046f}, {SLOT_SCREEN1}},
        {OP_LEVELBARS, {6.99999952f, 0.02f, 0}},
    }},
    {7, {
        {OP_METABALLS, {0.5f, 7, 0}},
        {OP_LEVELBARS, {7, 0.02f, 0}},
    }},
    {7.5f, {
        {OP_METABALLS, {1, 7.5f, 0}},
        {OP_LEVELBARS, {7.5f, 0.02f, 0}},
    }},
    {below(8), {
        {OP_METABALLS, {1.49999952f, 7.99999952f, 0}},
        {OP_LEVELBARS, {7.99999952f, 0.02f, 0}},
    }},
    {8, {
        {OP_LOGO, {1.5f, 8, 1, 1, 0}, {SLOT_SCREEN1}},
        {OP_METABALLS, {1.5f, 8, 0}},
        {OP_DISSOLVE, {32, 0}, {SLOT_SCREEN1}},
        {OP_LEVELBARS, {8, 0.02f, 0}},
    }},
    {8.25f, {
        {OP_LOGO, {1.75f, 8.25f, 1, 1, 0}, {SLOT_SCREEN1}},
        {OP_METABALLS, {1.75f, 8.25f, 0}},
        {OP_DISSOLVE, {33, 0.5f}, {SLOT_SCREEN1}},
        {OP_LEVELBARS, {8.25f, 0.02f, 0}},
    }},
    {below(8.5f), {
        {OP_LOGO, {1.99999905f, 8.49999905f, 1, 1, 0}, {SLOT_SCREEN1}},
        {OP_METABALLS, {1.99999905f, 8.49999905f, 0}},
        {OP_DISSOLVE, {33.9999962f, 0.999998093f}, {SLOT_SCREEN1}},
        {OP_LEVELBARS, {8.49999905f, 0.02f, 0}},
    }},
    {8.5f, {
        {OP_LOGO, {2, 8.5f, 1, 1, 0}},
        {OP_LEVELBARS, {8.5f, 0.02f, 0}},
        {OP_BEATFLASH, {8, 0.5f, 1, 16}},
    }},
    {below(9), {
        {OP_LOGO, {2.49999905f, 8.99999905f, 1, 1, 0}},
        {OP_LEVELBARS, {8.99999905f, 0.02f, 0}},
    }},
    {9, {
        {OP_LOGO, {2.5f, 9, 1, 1, 0}},
    }},
    {9.5f, {
        {OP_LOGO, {3, 9.5f, 1, 1, 0}},
    }},
    {below(10), {
        {OP_LOGO, {3.49999905f, 9.99999905f, 1, 1, 0}},
    }},
    {10, {
        {OP_LOGO, {3.5f, 10, 1, 1, 0}},
        {OP_FLASH, {0}},
    }},
    {below(10.5f), {
        {OP_LOGO, {3.99999905f, 10.499999f, 1, 0.500001498f, 0}},
        {OP_FLASH, {0.999990463f}},
    }},
    {10.5f, {
        {OP_LANDSCAPE, {10, 10.5f, 0, 0, 1}},
        {OP_FLASH, {1}},
        {OP_LEVELBARS, {10.5f, 0.02f, 0}},
        {OP_BEATFLASH, {10, 0.5f, 1, 16}},
    }},
    {below(11), {
        {OP_LANDSCAPE, {10.499999f, 10.999999f, 0, 1.0f, 1}},
        {OP_FLASH, {6.9388939e-18f}},
        {OP_LEVELBARS, {10.999999f, 0.02f, 0}},
    }},
    {11, {
        {OP_LANDSCAPE, {10.5f, 11, 0, 1, 1}},
        {OP_LEVELBARS, {11, 0.02f, 0}},
    }},
    {12, {
        {OP_LANDSCAPE, {11.5f, 12, 0, 1, 1}},
        {OP_LEVELBARS, {12, 0.02f, 0}},
    }},
    {below(13), {
        {OP_LANDSCAPE, {12.499999f, 12.999999f, 0, 1, 1}},
        {OP_LEVELBARS, {12.999999f, 0.02f, 0}},
    }},
    {13, {
        {OP_LANDSCAPE, {12.5f, 13, 0, 1, 1}},
        {OP_LEVELBARS, {13, 0.02f, 0}},
    }},
    {below(13.5f), {
        {OP_LANDSCAPE, {12.999999f, 13.499999f, 0, 1, 1}},
        {OP_LEVELBARS, {13.499999f, 0.02f, 0}},
    }},
    {13.5f, {
        {OP_LANDSCAPE, {13, 13.5f, 0, 1, 1}, {SLOT_SCREEN1}},
        {OP_METABALLS, {13.5f, 13.5f, 0}, {SLOT_SCREEN2}},
        {OP_CROSSFADE, {0}, {SLOT_SCREEN1, SLOT_SCREEN2}},
        {OP_LEVELBARS, {13.5f, 0.02f, 0}},
    }},
    {13.75f, {
        {OP_LANDSCAPE, {13.25f, 13.75f, 0, 1, 1}, {SLOT_SCREEN1}},
        {OP_METABALLS, {13.75f, 13.75f, 0}, {SLOT_SCREEN2}},
        {OP_CROSSFADE, {0.5f}, {SLOT_SCREEN1, SLOT_SCREEN2}},
        {OP_LEVELBARS, {13.75f, 0.02f, 0}},
    }},
    {below(14), {
        {OP_LANDSCAPE, {13.499999f, 13.999999f, 0, 1, 1}, {SLOT_SCREEN1}},
        {OP_METABALLS, {13.999999f, 13.999999f, 0}, {SLOT_SCREEN2}},
        {OP_CROSSFADE, {0.999998093f}, {SLOT_SCREEN1, SLOT_SCREEN2}},
        {OP_LEVELBARS, {13.999999f, 0.02f, 0}},
    }},
    {14, {
        {OP_METABALLS, {14, 14, 0}},
        {OP_LEVELBARS, {14, 0.02f, 0}},
    }},
    {14.25f, {
        {OP_METABALLS, {14.25f, 14.25f, 0.25f}},
        {OP_LEVELBARS, {14.25f, 0.02f, 0}},
    }},
    {below(14.5f), {
        {OP_METABALLS, {14.499999f, 14.499999f, 0.499999046f}},
        {OP_LEVELBARS, {14.499999f, 0.02f, 0}},
    }},
    {14.5f, {
        {OP_METABALLS, {14.5f, 14.5f, 0.5f}},
        {OP_FADEBLACK, {0}},
        {OP_LEVELBARS, {14.5f, 0.02f, 0}},
    }},
    {14.7f, {
        {OP_METABALLS, {14.6999998f, 14.6999998f, 0.699999809f}},
        {OP_FADEBLACK, {0.499999523f}},
        {OP_LEVELBARS, {14.6999998f, 0.02f, 0}},
    }},
    {below(14.9f), {
        {OP_METABALLS, {14.8999987f, 14.8999987f, 0.899998665f}},
        {OP_FADEBLACK, {0.999996662f}},
        {OP_LEVELBARS, {14.8999987f, 0.02f, 0}},
    }},
    {14.9f, {
        {OP_METABALLS, {14.8999996f, 14.8999996f, 0.899999619f}},
        {OP_FADEBLACK, {0.999999046f}},
        {OP_LEVELBARS, {14.8999996f, 0.02f, 0}},
    }},
    {above(14.9f), {
        {OP_SUNSET, {-0.0999994278f, 14.9000006f, 5.72204589e-06f}},
    }},
    {below(15), {
        {OP_SUNSET, {-9.53674316e-07f, 14.999999f, 0.999990463f}},
    }},
    {15, {
        {OP_SUNSET, {0, 15, 1}},
        {OP_GREETINGS, {0}},
    }},
    {17, {
        {OP_SUNSET, {2, 17, 1}},
        {OP_GREETINGS, {2}},
    }},
    {below(18.75f), {
        {OP_SUNSET, {3.74999809f, 18.7499981f, 1}},
        {OP_GREETINGS, {3.74999809f}},
    }},
    {18.75f, {
        {OP_ZOOM, {0.5f}, {SLOT_SCREEN1}},
        {OP_SUNSET, {3.75f, 18.75f, 1}},
        {OP_GREETINGS, {3.75f}},
        {OP_OVERLAYFLIP, {1}, {SLOT_SCREEN1}, RF_ADD},
    }},
    {18.9f, {
        {OP_ZOOM, {0.200000763f}, {SLOT_SCREEN1}},
        {OP_SUNSET, {3.89999962f, 18.8999996f, 0.400001526f}},
        {OP_GREETINGS, {3.89999962f}},
        {OP_OVERLAYFLIP, {1}, {SLOT_SCREEN1}, RF_ADD},
    }},
    {below(19), {
        {OP_ZOOM, {3.81469727e-06f}, {SLOT_SCREEN1}},
        {OP_SUNSET, {3.99999809f, 18.9999981f, 7.62939453e-06f}},
        {OP_GREETINGS, {3.99999809f}},
        {OP_OVERLAYFLIP, {1}, {SLOT_SCREEN1}, RF_ADD},
    }},
    {19, {
        {OP_ZOOM, {19}, {SLOT_SCREEN1}},
        {OP_VALLEY, {1, 19}},
        {OP_FADEBLACK, {1}},
        {OP_OVERLAYFLIP, {1}, {SLOT_SCREEN1}, RF_ADD},
        {OP_BEATFLASH, {19, 0.5f, 1, 16}},
    }},
    {below(19.125f), {
        {OP_ZOOM, {19.1249981f}, {SLOT_SCREEN1}},
        {OP_VALLEY, {1.12499809f, 19.1249981f}},
        {OP_FADEBLACK, {0.500007629f}},
        {OP_OVERLAYFLIP, {0.750003815f}, {SLOT_SCREEN1}, RF_ADD},
        {OP_BEATFLASH, {19.1249981f, 0.5f, 1, 16}},
    }},
    {19.125f, {
        {OP_ZOOM, {19.125f}, {SLOT_SCREEN1}},
        {OP_VALLEY, {1.125f, 19.125f}},
        {OP_FADEBLACK, {0.5f}},
        {OP_OVERLAYFLIP, {0.75f}, {SLOT_SCREEN1}, RF_ADD},
    }},
    {below(19.25f), {
        {OP_ZOOM, {19.2499981f}, {SLOT_SCREEN1}},
        {OP_VALLEY, {1.24999809f, 19.2499981f}},
        {OP_FADEBLACK, {7.62939453e-06f}},
        {OP_OVERLAYFLIP, {0.500003815f}, {SLOT_SCREEN1}, RF_ADD},
    }},
    {19.25f, {
        {OP_ZOOM, {19.25f}, {SLOT_SCREEN1}},
        {OP_VALLEY, {1.25f, 19.25f}},
        {OP_OVERLAYFLIP, {0.5f}, {SLOT_SCREEN1}, RF_ADD},
    }},
    {19.375f, {
        {OP_ZOOM, {19.375f}, {SLOT_SCREEN1}},
        {OP_VALLEY, {1.375f, 19.375f}},
        {OP_OVERLAYFLIP, {0.25f}, {SLOT_SCREEN1}, RF_ADD},
    }},
    {below(19.5f), {
        {OP_ZOOM, {19.4999981f}, {SLOT_SCREEN1}},
        {OP_VALLEY, {1.49999809f, 19.4999981f}},
        {OP_OVERLAYFLIP, {3.81469727e-06f}, {SLOT_SCREEN1}, RF_ADD},
    }},
    {19.5f, {
        {OP_VALLEY, {1.5f, 19.5f}},
    }},
    {20, {
        {OP_VALLEY, {2, 20}},
    }},
    {below(20.75f), {
        {OP_VALLEY, {2.74999809f, 20.7499981f}},
    }},
    {20.75f, {
        {OP_TUNNEL, {20.75f, 0, 1.5f, 0.939710732f, 0.728553391f}, {SLOT_SCREEN1}},
        {OP_VALLEY, {2.75f, 20.75f}},
        {OP_OVERLAY, {1, 1, 1, 1}, {SLOT_SCREEN1}, RF_ALPHA},
    }},
    {21.5f, {
        {OP_TUNNEL, {21.5f, 0.5f, 1.40625f, 1.0f, 0.728553391f}, {SLOT_SCREEN1}},
        {OP_VALLEY, {3.5f, 21.5f}},
        {OP_OVERLAY, {1, 1, 1, 1}, {SLOT_SCREEN1}, RF_ALPHA},
    }},
    {below(22.25f), {
        {OP_TUNNEL, {22.2499981f, 1.0f, 1.31250024f, 0.999980632f, 0.0214453684f}, {SLOT_SCREEN1}},
        {OP_VALLEY, {4.24999809f, 22.2499981f}},
        {OP_OVERLAY, {1, 1, 1, 1}, {SLOT_SCREEN1}, RF_ALPHA},
    }},
    {22.25f, {
        {OP_TUNNEL, {22.25f, 1, 1.3125f, 1, 0.0952699362f}},
    }},
    {22.9f, {
        {OP_TUNNEL, {22.8999996f, 1, 1.23125005f, 1, 0.972560224f}},
    }},
    {below(23.5f), {
        {OP_TUNNEL, {23.4999981f, 1, 1.15625024f, 1, 0.00144840685f}},
    }},
    {23.5f, {
        {OP_LANDSCAPE, {24, 23.5f, 1, 1, 1}, {SLOT_SCREEN1}},
        {OP_TUNNEL, {23.5f, 0, 1.15625f, 0.939710732f, 0.00144858139f}},
        {OP_OVERLAY, {1, 1, 1, 1}, {SLOT_SCREEN1}, RF_DSTALPHA},
    }},
    {24.2f, {
        {OP_LANDSCAPE, {24.7000008f, 24.2000008f, 1, 1, 1}, {SLOT_SCREEN1}},
        {OP_TUNNEL, {24.2000008f, 0.654506218f, 1.0687499f, 0.455533802f, 0.212307208f}},
        {OP_OVERLAY, {1, 1, 1, 1}, {SLOT_SCREEN1}, RF_DSTALPHA},
    }},
    {below(25), {
        {OP_LANDSCAPE, {25.4999981f, 24.9999981f, 1, 1, 1}, {SLOT_SCREEN1}},
        {OP_TUNNEL, {24.9999981f, 1.0f, 0.968750238f, 0.999980639f, 0.925332525f}},
        {OP_OVERLAY, {1, 1, 1, 1}, {SLOT_SCREEN1}, RF_DSTALPHA},
    }},
    {25, {
        {OP_LANDSCAPE, {25.5f, 25, 1, 1, 1}},
        {OP_BEATFLASH, {25, 0.5f, 1, 16}},
    }},
    {26, {
        {OP_LANDSCAPE, {26.5f, 26, 1, 1, 1}},
    }},
    {below(26.5f), {
        {OP_LANDSCAPE, {26.9999981f, 26.4999981f, 1, 1, 1}},
    }},
    {26.5f, {
        {OP_LANDSCAPE, {27, 26.5f, 1, 1, 1}},
        {OP_FLASH, {0}},
        {OP_LEVELBARS, {26.5f, 0.02f, 0}},
    }},
    {26.75f, {
        {OP_LANDSCAPE, {27.25f, 26.75f, 1, 1, 1}},
        {OP_FLASH, {0.25f}},
        {OP_LEVELBARS, {26.75f, 0.02f, 0}},
    }},
    {below(27), {
        {OP_LANDSCAPE, {27.4999981f, 26.9999981f, 1, 1, 1}},
        {OP_FLASH, {0.999992371f}},
        {OP_LEVELBARS, {26.9999981f, 0.02f, 0}},
    }},
    {27, {
        {OP_LAKE, {0, 27}},
        {OP_FLASH, {1}},
        {OP_LEVELBARS, {27, 0.02f, 0}},
        {OP_BEATFLASH, {27, 0.5f, 1, 16}},
    }},
    {below(27.25f), {
        {OP_LAKE, {0.249998093f, 27.2499981f}},
        {OP_FLASH, {5.82076609e-11f}},
        {OP_LEVELBARS, {27.2499981f, 0.02f, 0}},
    }},
    {27.25f, {
        {OP_LAKE, {0.25f, 27.25f}},
        {OP_LEVELBARS, {27.25f, 0.02f, 0}},
    }},
    {29, {
        {OP_LAKE, {2, 29}},
        {OP_LEVELBARS, {29, 0.02f, 0}},
        {OP_BEATFLASH, {29, 0.5f, 1, 16}},
    }},
    {below(30.75f), {
        {OP_LAKE, {3.74999809f, 30.7499981f}},
        {OP_LEVELBARS, {30.7499981f, 0.02f, 0}},
    }},
    {30.75f, {
        {OP_LAKE, {3.75f, 30.75f}, {SLOT_SCREEN1}},
        {OP_TITLE, {4.5f, 30.75f, 1, 0}, {SLOT_SCREEN2}},
        {OP_CROSSFADEFLASH, {0, 0.4f}, {SLOT_SCREEN1, SLOT_SCREEN2}},
        {OP_LEVELBARS, {30.75f, 0.02f, 0}},
    }},
    {30.875f, {
        {OP_LAKE, {3.875f, 30.875f}, {SLOT_SCREEN1}},
        {OP_TITLE, {4.45214844f, 30.875f, 1, 0}, {SLOT_SCREEN2}},
        {OP_CROSSFADEFLASH, {0.5f, 0.4f}, {SLOT_SCREEN1, SLOT_SCREEN2}},
        {OP_LEVELBARS, {30.875f, 0.02f, 0}},
    }},
    {below(31), {
        {OP_LAKE, {3.99999809f, 30.9999981f}, {SLOT_SCREEN1}},
        {OP_TITLE, {4.30859667f, 30.9999981f, 1, 0}, {SLOT_SCREEN2}},
        {OP_CROSSFADEFLASH, {0.999992371f, 0.4f}, {SLOT_SCREEN1, SLOT_SCREEN2}},
        {OP_LEVELBARS, {30.9999981f, 0.02f, 0}},
    }},
    {31, {
        {OP_TITLE, {4.30859375f, 31, 1, 0}},
        {OP_LEVELBARS, {31, 0.02f, 0}},
        {OP_BEATFLASH, {31, 0.5f, 1, 16}},
    }},
    {31.25f, {
        {OP_TITLE, {3.734375f, 31.25f, 0.5f, 0.5f}},
        {OP_LEVELBARS, {31.25f, 0.02f, 0}},
    }},
    {31.6f, {
        {OP_TITLE, {2.28734176f, 31.6000004f, 0, 0.774596915f}},
        {OP_LEVELBARS, {31.6000004f, 0.02f, 0}},
    }},
    {33, {
        {OP_TITLE, {-11.0039062f, 33, 0, 1}},
        {OP_LEVELBARS, {33, 0.02f, 0}},
        {OP_BEATFLASH, {33, 0.5f, 1, 16}},
    }},
};
// clang-format on

std::string describe(const Framecall& c) {
  // describe is used only in failure messages. It prints the op's name, all five arguments
  // (std::to_string gives six decimals), both slot numbers and the flags, so a wrong call can be
  // read directly.
  std::string s = timeline_opname(c.op);
  s += "(";
  // All five arguments are printed even for ops that use fewer, because the comparison below
  // checks all five.
  for (int i = 0; i < 5; i++) s += (i ? ", " : "") + std::to_string(c.arg[i]);
  s += "; textures " + std::to_string(c.tex[0]) + ", " + std::to_string(c.tex[1]);
  s += "; flags " + std::to_string(c.flags) + ")";
  return s;
}

// Prints one line per call up to count. Entries past count are never read.
std::string describe(const Framecalls& f) {
  std::string s;
  for (int i = 0; i < f.count; i++) s += "\n  " + describe(f.calls[i]);
  return s;
}

}  // namespace

// For each row, a fresh Framecalls is filled by timeline_calls at the row's time. Then every call
// is compared with the row's list in order: the op, both slots and the flags exactly, and the
// arguments within a tolerance.
TEST(BandTable, CallsInOrderWithTheirArguments) {
  for (const Case& c : CASES) {
    Framecalls frame;
    timeline_calls(c.t, &frame);
    // The count is checked first, so c.calls is never indexed past its end. Because this is an
    // ASSERT, the first time with a wrong count ends the whole test and later rows are not
    // reached.
    ASSERT_EQ(frame.count, int(c.calls.size()))
        << "t = " << c.t << ", the calls made:" << describe(frame);
    for (int i = 0; i < frame.count; i++) {
      const Framecall& got = frame.calls[i];
      const Framecall& want = c.calls[size_t(i)];
      const std::string where =
          "t = " + std::to_string(c.t) + ", call " + std::to_string(i) + ": " + describe(got);
      // op, slots and flags are whole values, so they must match exactly. A call with the right
      // arguments on the wrong copy or with the wrong blend fails here.
      EXPECT_EQ(got.op, want.op) << where;
      EXPECT_EQ(got.tex[0], want.tex[0]) << where;
      EXPECT_EQ(got.tex[1], want.tex[1]) << where;
      EXPECT_EQ(got.flags, want.flags) << where;
      // The bound is 2e-5 plus 2e-6 times the expected size. At 33 it is 2e-5 + 6.6e-5 = 8.6e-5,
      // which is about twenty float steps at that size. Near 0 it is 2e-5, so a tiny expected
      // value such as 2.52e-29 only needs the result to be under about 2e-5. Arguments a call
      // leaves unset must also be within 2e-5 of 0.
      for (int k = 0; k < 5; k++)
        EXPECT_NEAR(got.arg[k], want.arg[k], 2e-5 + 2e-6 * std::fabs(want.arg[k]))
            << where << ", argument " << k;
    }
  }
}

// The band limit at 14.9 is compared in double. The float 14.9f is slightly less than 14.9, so it
// still falls in band 8, and the next float up is the first time in band 9.
TEST(BandTable, FourteenPointNineIsComparedInDouble) {
  // The float nearest 14.9 lies just below it: still the metaballs fading out, bars on.
  const float nearest = 14.9f;
  ASSERT_LT(double(nearest), 14.9);
  ASSERT_GT(double(above(nearest)), 14.9);
  // The band index counts from 0 in timelinebands' order, and the name check below ties index 9 to
  // the sunset band.
  EXPECT_EQ(timeline_band(nearest), 8);
  EXPECT_EQ(timeline_band(above(nearest)), 9);
  EXPECT_STREQ(timelinebands[9].name, "sunset and greetings");
  // The sunset fades in from exactly 0 at 14.9: its brightness is positive on the first float.
  Framecalls frame;
  // In the table, the first float past 14.9 gives a brightness of about 5.7e-6. That value lies
  // inside the bounds checked here.
  timeline_calls(above(nearest), &frame);
  ASSERT_EQ(frame.calls[0].op, OP_SUNSET);
  EXPECT_GT(frame.calls[0].arg[2], 0.0f);
  EXPECT_LT(frame.calls[0].arg[2], 1e-5f);
}

// timelinebands[i].from is a double, and converting it to float can round either way. When the
// float lands below the limit, as 14.9f does, the band's first float is the one above it. Every
// other limit is checked at its float directly.
TEST(BandTable, EveryBandStartsAtItsLimit) {
  // Each limit belongs to its own band and the float below it to the band before.
  for (int i = 1; i < TIMELINE_BANDS; i++) {
    const float limit = float(timelinebands[i].from);
    const float first = double(limit) < timelinebands[i].from ? above(limit) : limit;
    EXPECT_EQ(timeline_band(first), i) << timelinebands[i].name;
    EXPECT_EQ(timeline_band(below(first)), i - 1) << timelinebands[i].name;
    // Strictly increasing limits are what make each band's first time unique. Equal limits would
    // leave a band with no times at all.
    EXPECT_LT(timelinebands[i - 1].from, timelinebands[i].from);
  }
  // Times far before the start stay in band 0, and times far after the end stay in the last band.
  // No time falls outside the table.
  EXPECT_EQ(timeline_band(-1e30f), 0);
  EXPECT_EQ(timeline_band(1e30f), TIMELINE_BANDS - 1);
}

TEST(BandTable, NoTimeMakesMoreCallsThanAFrameHolds) {
  // Every time on a fine grid across the demo and beyond: the list never fills up (a full list
  // would mean a call was dropped).
  int most = 0;
  // i / 100 covers -1.00 to 34.00 in steps of one hundredth, past the last table case at 33. The
  // greatest count seen must stay strictly below FRAME_CALLS.
  for (int i = -100; i <= 3400; i++) {
    Framecalls frame;
    timeline_calls(float(i) / 100.0f, &frame);
    most = std::max(most, frame.count);
  }
  EXPECT_LT(most, FRAME_CALLS);
}

// ---- the runner -----------------------------------------------------------------------------

namespace {

// run clears the record, runs one frame list through timeline_run and returns a copy. The caller
// therefore sees only that frame's calls, even though heard is shared.
std::vector<std::string> run(const Framecalls& frame) {
  heard.clear();
  timeline_run(frame);
  return heard;
}

// Puts each recorded call on its own indented line for failure messages.
std::string joined(const std::vector<std::string>& calls) {
  std::string s;
  for (const std::string& c : calls) s += "\n  " + c;
  return s;
}

}  // namespace

// Each op is run alone in a one-call frame with known arguments, slots and flags. The recorded
// call or calls must equal the case's strings exactly, which checks the function reached, the
// order of the arguments, the texture passed and the flags.
TEST(Runner, EachOpReachesItsFunctionWithItsArgumentsInOrder) {
  // Five different numbers, so that any two arguments swapped show; a scene's variant and
  // credits switches are whole numbers (3.5 and 5.5 arrive as 3 and 5).
  const float a[5] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
  // tex0 and tex1 are the slots the call names. want is every call the op must produce, so
  // OP_LEVELBARS lists two.
  struct Case {
    Callop op;
    Copyslot tex0, tex1;
    int32_t flags;
    std::vector<std::string> want;
  };
  // The five-argument ops print all of a, as the numbers are written by %g.
  const std::string numbers = "1.5 2.5 3.5 4.5 5.5";
  const Case cases[] = {
      {OP_TITLE, SLOT_SCREEN2, SLOT_NONE, 0, {"scene_title(1.5 2.5 3.5 4.5 screentex2)"}},
      {OP_LOGO, SLOT_SCREEN1, SLOT_NONE, 0, {"scene_logo(1.5 2.5 3 4.5 5 screentex1)"}},
      {OP_METABALLS, SLOT_SCREEN2, SLOT_NONE, 0, {"scene_metaballs(1.5 2.5 3.5 screentex2)"}},
      {OP_LANDSCAPE, SLOT_SCREEN1, SLOT_NONE, 0,
       {"scene_landscape(1.5 2.5 3.5 4.5 5.5 screentex1)"}},
      {OP_SUNSET, SLOT_NONE, SLOT_NONE, 0, {"scene_sunset(1.5 2.5 3.5 none)"}},
      {OP_ZOOM, SLOT_SCREEN1, SLOT_NONE, 0, {"scene_zoom(1.5 screentex1)"}},
      {OP_VALLEY, SLOT_NONE, SLOT_NONE, 0, {"scene_valley(1.5 2.5 none)"}},
      {OP_TUNNEL, SLOT_SCREEN1, SLOT_NONE, 0, {"scene_tunnel(" + numbers + " screentex1)"}},
      {OP_LAKE, SLOT_SCREEN1, SLOT_NONE, 0, {"scene_lake(1.5 2.5 screentex1)"}},
      {OP_GREETINGS, SLOT_NONE, SLOT_NONE, 0, {"draw_greetings(1.5)"}},
      {OP_FLASH, SLOT_NONE, SLOT_NONE, 0, {"flash(1.5)"}},
      {OP_FADEBLACK, SLOT_NONE, SLOT_NONE, 0, {"fade_black(1.5)"}},
      // The two screen copies in the order the list names them, never swapped.
      {OP_CROSSFADE, SLOT_SCREEN2, SLOT_SCREEN1, 0, {"crossfade(screentex2 screentex1 1.5)"}},
      {OP_CROSSFADEFLASH, SLOT_SCREEN1, SLOT_SCREEN2, 0,
       {"crossfade_flash(screentex1 screentex2 1.5 2.5)"}},
      {OP_DISSOLVE, SLOT_SCREEN1, SLOT_NONE, 0, {"dissolve(screentex1 1.5 2.5)"}},
      {OP_OVERLAY, SLOT_SCREEN1, SLOT_NONE, RF_DSTALPHA,
       {"vaneOverlay(screentex1 1.5 2.5 3.5 4.5 " + std::to_string(RF_DSTALPHA) + ")"}},
      {OP_OVERLAYFLIP, SLOT_SCREEN1, SLOT_NONE, RF_ADD,
       {"vaneOverlayflip(screentex1 1.5 " + std::to_string(RF_ADD) + ")"}},
      // The bars are refilled first, then multiplied by the raidat picture and added over.
      {OP_LEVELBARS, SLOT_NONE, SLOT_NONE, 0,
       {"update_levelbars(1.5 2.5 3.5)",
        "overlay_levelbars(raidattex)"}},
      {OP_BEATFLASH, SLOT_NONE, SLOT_NONE, 0, {"beat_flash(1.5 2.5 3.5 4.5)"}},
  };
  // This fails to build if OP_BEATFLASH is not 18. The ASSERT then requires exactly OP_BEATFLASH +
  // 1 rows, one for each op value from 0 through 18.
  static_assert(OP_BEATFLASH == 18, "a case for every op");
  ASSERT_EQ(sizeof cases / sizeof cases[0], size_t(OP_BEATFLASH + 1));
  for (const Case& c : cases) {
    Framecalls frame;
    // Only calls[0] is set. timeline_run reads no entry at or past count, so the rest of the frame
    // can stay as constructed.
    frame.count = 1;
    // The braces fill op, the five arguments, the two slots and the flags, in the member order
    // that the band table's rows also use.
    frame.calls[0] = {c.op, {a[0], a[1], a[2], a[3], a[4]}, {c.tex0, c.tex1}, c.flags};
    const std::vector<std::string> got = run(frame);
    EXPECT_EQ(got, c.want) << timeline_opname(c.op) << " made:" << joined(got);
    // The first recorded call must start with timeline_opname plus "(". The next test relies on
    // this, building its expected names from timeline_opname, so an op's name must be its
    // function's name.
    if (!got.empty()) {
      const std::string name = timeline_opname(c.op);
      EXPECT_EQ(got[0].substr(0, name.size() + 1), name + "(") << "the op's own name";
    }
  }
}

// Sixteenths are exact in float, so t runs from -1 to 33 with no rounding. The expected names come
// from timeline_calls' own list, with overlay_levelbars inserted after each OP_LEVELBARS. The test
// therefore checks dispatch order, not the schedule.
TEST(Runner, AFrameRunsItsCallsInTheListsOrder) {
  // Every band and every test inside one, on a grid of a sixteenth of a pattern (a beat): the
  // functions are reached once per call, in the list's order, the level bars as their two calls.
  for (int i = -16; i <= 33 * 16; i++) {
    const float t = float(i) / 16.0f;
    Framecalls frame;
    timeline_calls(t, &frame);
    std::vector<std::string> want;
    for (int k = 0; k < frame.count; k++) {
      want.push_back(timeline_opname(frame.calls[k].op));
      if (frame.calls[k].op == OP_LEVELBARS) want.push_back("overlay_levelbars");
    }
    std::vector<std::string> got = run(frame);
    // Every recorded string contains "(", so keeping the text before it leaves only the function's
    // name to compare.
    for (std::string& call : got) call = call.substr(0, call.find('('));
    EXPECT_EQ(got, want) << "t = " << t;
  }
}

// Three routes must record the same calls at each time: timeline() with the clock set,
// timeline_at(t), and running timeline_calls(t)'s list. The times fall in the title, dissolve,
// sunset, tunnel and cross-fade-flash bands.
TEST(Runner, TimelineDrawsTheMusicClocksTime) {
  // timeline() is timeline_at of the clock's reading, and that is the list of that time, run.
  for (float t : {0.0f, 6.75f, 14.95f, 21.0f, 30.9f}) {
    clocktime = t;
    heard.clear();
    timeline();
    // heard is reused by the next two routes, so the clock's result is copied out before it is
    // cleared.
    const std::vector<std::string> fromclock = heard;
    heard.clear();
    timeline_at(t);
    EXPECT_EQ(fromclock, heard) << "t = " << t;
    Framecalls frame;
    timeline_calls(t, &frame);
    // run() clears heard itself, so fromclock is compared with only this list's calls.
    EXPECT_EQ(run(frame), fromclock) << "t = " << t;
    // Each of these times makes at least one call, so the three routes cannot agree by all being
    // empty.
    EXPECT_FALSE(fromclock.empty());
  }
}

// The band table: which calls a demo time makes, in order, with which arguments. Times just below,
// at and inside every limit of the table, its tests inside bands, the level bars' limits and the
// beat windows' edges, and times before the start and after the end. The expected calls were
// worked out from the schedule apart from the program (in double precision on the float times),
// so arguments compare within a few float steps.
#include "demo/timeline.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/state.h"

namespace {

float below(float t) { return std::nextafter(t, -INFINITY); }  // the float just below t
float above(float t) { return std::nextafter(t, INFINITY); }   // the float just above t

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
  std::string s = timeline_opname(c.op);
  s += "(";
  for (int i = 0; i < 5; i++) s += (i ? ", " : "") + std::to_string(c.arg[i]);
  s += "; textures " + std::to_string(c.tex[0]) + ", " + std::to_string(c.tex[1]);
  s += "; flags " + std::to_string(c.flags) + ")";
  return s;
}

std::string describe(const Framecalls& f) {
  std::string s;
  for (int i = 0; i < f.count; i++) s += "\n  " + describe(f.calls[i]);
  return s;
}

}  // namespace

TEST(BandTable, CallsInOrderWithTheirArguments) {
  for (const Case& c : CASES) {
    Framecalls frame;
    timeline_calls(c.t, &frame);
    ASSERT_EQ(frame.count, int(c.calls.size()))
        << "t = " << c.t << ", the calls made:" << describe(frame);
    for (int i = 0; i < frame.count; i++) {
      const Framecall& got = frame.calls[i];
      const Framecall& want = c.calls[size_t(i)];
      const std::string where =
          "t = " + std::to_string(c.t) + ", call " + std::to_string(i) + ": " + describe(got);
      EXPECT_EQ(got.op, want.op) << where;
      EXPECT_EQ(got.tex[0], want.tex[0]) << where;
      EXPECT_EQ(got.tex[1], want.tex[1]) << where;
      EXPECT_EQ(got.flags, want.flags) << where;
      for (int k = 0; k < 5; k++)
        EXPECT_NEAR(got.arg[k], want.arg[k], 2e-5 + 2e-6 * std::fabs(want.arg[k]))
            << where << ", argument " << k;
    }
  }
}

TEST(BandTable, FourteenPointNineIsComparedInDouble) {
  // The float nearest 14.9 lies just below it: still the metaballs fading out, bars on.
  const float nearest = 14.9f;
  ASSERT_LT(double(nearest), 14.9);
  ASSERT_GT(double(above(nearest)), 14.9);
  EXPECT_EQ(timeline_band(nearest), 8);
  EXPECT_EQ(timeline_band(above(nearest)), 9);
  EXPECT_STREQ(timelinebands[9].name, "sunset and greetings");
  // The sunset fades in from exactly 0 at 14.9: its brightness is positive on the first float.
  Framecalls frame;
  timeline_calls(above(nearest), &frame);
  ASSERT_EQ(frame.calls[0].op, OP_SUNSET);
  EXPECT_GT(frame.calls[0].arg[2], 0.0f);
  EXPECT_LT(frame.calls[0].arg[2], 1e-5f);
}

TEST(BandTable, EveryBandStartsAtItsLimit) {
  // Each limit belongs to its own band and the float below it to the band before.
  for (int i = 1; i < TIMELINE_BANDS; i++) {
    const float limit = float(timelinebands[i].from);
    const float first = double(limit) < timelinebands[i].from ? above(limit) : limit;
    EXPECT_EQ(timeline_band(first), i) << timelinebands[i].name;
    EXPECT_EQ(timeline_band(below(first)), i - 1) << timelinebands[i].name;
    EXPECT_LT(timelinebands[i - 1].from, timelinebands[i].from);
  }
  EXPECT_EQ(timeline_band(-1e30f), 0);
  EXPECT_EQ(timeline_band(1e30f), TIMELINE_BANDS - 1);
}

TEST(BandTable, NoTimeMakesMoreCallsThanAFrameHolds) {
  // Every time on a fine grid across the demo and beyond: the list never fills up (a full list
  // would mean a call was dropped).
  int most = 0;
  for (int i = -100; i <= 3400; i++) {
    Framecalls frame;
    timeline_calls(float(i) / 100.0f, &frame);
    most = std::max(most, frame.count);
  }
  EXPECT_LT(most, FRAME_CALLS);
}

// The demo's own words and letters. Texts are Latin-1, like the font's character set: "\xf6" is
// o with diaeresis.
#include "demo/content_tables.h"

// clang-format off
const float logo_pattern[5][9] = {
    // N                B                   R
    {2, 0,   2,    1.5, 1.5, 0,    1.5, 1.5, 0},
    {2, 2,   2,    2,   0,   2,    2,   0,   2},
    {2, 1.5, 2,    2,   1.5, 0,    2,   1.5, 0},
    {2, 0,   2,    2,   0,   2,    2,   0,   2},
    {2, 0,   2,    1.5, 1.5, 0,    2,   0,   2},
};
// clang-format on

const char credit_music[] = "lowtide";
const char credit_visuals[] = "fjell";

const char greetings[GREETINGS][GREETING_LENGTH + 1] = {
    "                ",
    "lumen & ash     ",
    "quartz cascade  ",
    "polybius crew   ",
    "nightjar        ",
    "vortex hollow   ",
    "kelp & kettle   ",
    "sinewave saints ",
    "the rasterfolk  ",
    "driftmark       ",
    "ferrous         ",
    "copperline      ",
    "\xf6resund bitwerk ",
    "mycelium        ",
    "and you!        ",
    "                ",
    "                ",
    "                ",
};

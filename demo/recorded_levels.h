// The recorded level tables: band levels of the soundtrack, one record per 40 ms tick from the
// start of the music, measured from the track when it is made and compiled in as constant data
// (read directly, nothing to prepare at start-up).
//
//   rec_bands32  32 logarithmically spaced bands over 20 Hz .. 16 kHz; the scenes read 4 to 19
//   rec_bands4a   4 bands over 30 Hz .. 16 kHz; the scenes read 2 and 3
//   rec_bands4b   4 bands over 30 Hz .. 16 kHz; the scenes read 1
//
// Each table holds levels only within its stretches of ticks and is 0 everywhere else.
#pragma once

extern const float rec_bands32[7733][32];
extern const float rec_bands4a[7617][4];
extern const float rec_bands4b[6348][4];

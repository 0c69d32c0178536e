// The precalc progress bar: a white bar across the middle of the letterbox that grows by one
// step for every creation during the start-up, over a fixed total of 54 steps.
#pragma once
#include <cstdint>

constexpr int32_t PROGRESS_STEPS = 54;  // 2 at the end of the display set-up, 52 in the assets

extern int32_t progresscount;  // steps drawn so far; starts at 0, only grows

// Draws the bar at the count so far, shows it, and counts one step; nothing once `running`.
void vaneProgress();

// The shell's music steps: starting the music at the end of start-up, and the keys that act on
// the music clock (Pause, Page Up, Page Down, Home).
#pragma once
#include <cstdint>

void demo_startmusic();            // start-up: `running` set, then the track started
void demo_musickey(uint32_t key);  // a key-down's virtual-key code; other keys are ignored

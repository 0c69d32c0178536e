// The display window, its GL context and the choices of the setup dialog.
#pragma once
#include <cstdint>

// ---- choices of the setup dialog ------------------------------------------------------------
extern int32_t fullscreen;   // 1 fullscreen with a mode switch, 0 windowed
extern int32_t loopmusic;    // 1 loops the track
extern int32_t antialias;    // 1 asks for a 4-sample window
extern int32_t modeindex;    // the platform's enumeration index of the mode; -1 the current one
extern float aspect;         // 4/3, 1.6 or 16/9: the monitor's shape
extern float letterbox;      // aspect / (16/9): the share of the screen height the picture fills

// ---- sizes -----------------------------------------------------------------------------------
extern int32_t screenwidth, screenheight;  // the display mode's size
extern int32_t targetwidth, targetheight;  // render-to-texture targets (powers of two)

// ---- the window ------------------------------------------------------------------------------
void vaneClosewindow();  // context, window, cursor, display mode: copes with any state

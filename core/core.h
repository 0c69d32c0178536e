// The ground every module stands on: the demo's title and the message boxes through which any
// module reports a fatal error or a warning, the run state, the display's choices and sizes, and
// the GL entry points and capability results that the start-up's checks fill in. It includes only
// the platform layer; everything above (music, assets, render, geometry, demo, app) includes it.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <cstdint>

// ---- the title and the message boxes (caption "Nimbrel NBR-04: Ondrisk") --------------------
// The window title, and the caption of every message box.
constexpr const char DEMO_TITLE[] = "Nimbrel NBR-04: Ondrisk";

[[noreturn]] void vaneFatal(const char* text);        // error box, display restored, exit 0
[[noreturn]] void vaneFatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vaneWarn(const char* text);                      // warning box; returns when closed
void vaneWarnf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The system's reason for the next box, on a second line of standard error after its text.
void vaneReason(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the texts go instead of boxes in programs that report failure by their exit status (the
// capture tool); null in the demo. A fatal text comes with fatal = true, and the process then
// ends with status 1 if the sink returns.
extern void (*messagesink)(const char* text, bool fatal);

// ---- run state ----------------------------------------------------------------------------
extern std::atomic<int32_t> quitflag;  // non-zero ends the main loop; incremented, never reset
extern float pausetime;                // 0 while running; the frozen demo time while paused
extern int32_t running;                // set to 1 once, just before the music starts
extern float tempo;                    // beats per minute of the music: 104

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

// The letterboxed picture's height, screenheight x letterbox, in its two forms: truncated to whole
// rows for sizes and viewports (768 x 0.9 gives 691), and exact for the share of a texture that a
// copy of the picture fills (691.2).
int32_t vaneLetterboxheight();
float vaneLetterboxexact();

void vaneSwap();  // swaps the active window's buffers

// ---- GL entry points and capabilities -------------------------------------------------------
// Mesa's GL/gl.h declares these three as functions already; the entry points fetched at run time
// live in a namespace of their own: call them as vanegl::glActiveTextureARB(...).
namespace vanegl {
extern PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB;
extern PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB;
}  // namespace vanegl

extern GLenum clampmode;  // GL_CLAMP_TO_EDGE from GL 1.2 on, else GL_CLAMP
extern int32_t npot;      // always 0: textures are padded to powers of two

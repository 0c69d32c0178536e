// The studio, ondrisk-studio: the demo playing in a resizable window under an immediate-mode
// interface (Dear ImGui) for people who study it: a timeline to click, drag and step through,
// the calls each frame is made of, frame times, and stills, command lines and storyboards of
// what is on the screen.
//
// It runs the demo's own code: the start-up after the display (the asset set-up under the
// progress bar, the black frame, the music), the timeline and the scenes. The picture is drawn at
// a fixed 16:9 size, the render size, and shown scaled into the window; a frame at an instant is the capture tool's frame at that instant at the render size,
// because the studio keeps the capture tool's rule: before the first frame at or past the start
// of a band, each earlier band's start not yet drawn is drawn first, in timeline order.
//
// Files:
//   options.cpp   the command line
//   clock.cpp     the shown instant: the music's position, pause, seeks, steps and scrubbing
//   picture.cpp   frames with their band starts, the picture's texture, read-back
//   commands.cpp  capture command lines, stills and storyboards through the capture tool
//   panels.cpp    the interface: timeline bar, transport, call list, graph, saving
//   main.cpp      the program: window, start-up, the loop
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "demo/timeline.h"

// ---- the command line (options.cpp) -----------------------------------------------------------
struct Studiooptions {
  int width = 1280, height = 720;  // the window's first size
  std::string datafile;            // --data: the package in place of ./datafile.dat
  bool help = false;
};
// False with a one-line reason for anything it cannot accept.
bool studio_parseoptions(int argc, char** argv, Studiooptions* options, std::string* error);
std::string studio_usage();
// The largest 16:9 picture inside width x height, in whole pixels (at least 16 x 9).
void studio_rendersize(int width, int height, int* renderwidth, int* renderheight);

// ---- instants -------------------------------------------------------------------------------------
// An instant is a millisecond of the music's position, the unit the clock reads.
float studio_patterns(int32_t ms);          // what the demo clock reads at ms
int32_t studio_firstms(double patterns);    // the first ms at which it reads `patterns` or more
int32_t studio_bandms(int band);            // the first ms of a band (band 0 starts at 0)
int32_t studio_bandat(int32_t ms);          // the band shown at ms
double studio_beats(int32_t ms);            // 16 a pattern
// A time typed by a person: patterns ("13.7"), seconds with an "s" ("126.4s") or beats with a
// "b" ("219b"). False when it is none of these.
bool studio_parsetime(const std::string& text, int32_t* ms);

// ---- the shown instant (clock.cpp) ----------------------------------------------------------
// With an audio device the music plays and the instant is its heard position; without one the
// studio runs silent on the wall clock. Paused, and while the timeline is dragged, the music is
// held and the instant stands.
void clock_start(bool silent, int32_t endms);
int32_t clock_ms();          // the instant to show now
int32_t clock_endms();       // the end of the track
bool clock_playing();
bool clock_silent();
void clock_play(bool play);  // play or pause
void clock_seek(int32_t ms);
void clock_scrub(bool dragging);  // the music holds while dragging and plays on at release if it played
bool clock_scrubbing();
void clock_step(int direction, bool frame);  // one beat, or one frame at 60 fps, back or on
void clock_band(int direction);              // the start of the previous or next band

// ---- the picture (picture.cpp) --------------------------------------------------------------
bool picture_open(int width, int height);  // the picture's texture
// The frame at ms, after any band starts not drawn yet, into the back buffer and the texture.
void picture_draw(int32_t ms);
unsigned picture_texture();                // the GL texture the frame is in
int picture_width();
int picture_height();
std::vector<uint8_t> picture_read();  // the frame just drawn, RGBA, rows bottom first

// ---- the calls of a frame (panels.cpp) ------------------------------------------------------
// One row of the call list, as the panel shows it.
struct Callrow {
  std::string op;     // the called function
  std::string args;   // its numbers, in the function's order
  std::string slots;  // its screen copies
  std::string flags;  // an overlay's render flags
};
std::vector<Callrow> studio_callrows(float t);

// ---- saving (commands.cpp) --------------------------------------------------------------------
// The capture tool's command lines for the instant and for the marked range [from, to).
std::string studio_stillcommand(int32_t ms, int width, int height, const std::string& path);
std::string studio_rangecommand(int32_t fromms, int32_t toms, int width, int height,
                                const std::string& path);
std::string studio_storyboardcommand(int32_t fromms, int32_t toms, const std::string& path);
std::string studio_stillname(int32_t ms);  // ondrisk-<seconds>s.png
std::string studio_seconds(int32_t ms);    // "126.461s": exact to the millisecond
// Runs the capture tool with these arguments in the background; false if it cannot start.
bool studio_runcapture(const std::vector<std::string>& args, const std::string& what);
std::vector<std::string> studio_stillargs(int32_t ms, int width, int height, const std::string& path);
std::vector<std::string> studio_storyboardargs(int32_t fromms, int32_t toms, const std::string& path);
// Collects capture runs that ended: one line each for the status line; empty when none.
std::string studio_capturedone();
extern std::string studiodatafile;  // --data, passed on to the capture tool

// ---- the interface (panels.cpp) -------------------------------------------------------------
struct Studioview {
  bool panels = true;        // Tab hides them
  int32_t markin = -1;       // the marked range, -1 when unset
  int32_t markout = -1;
  int savewidth = 0, saveheight = 0;  // the still's size; the render size by default
  std::string status;        // the last thing that happened
  std::vector<float> frametimes;  // ms of the recent frames, oldest first
};
extern Studioview studioview;
// Builds the interface for this frame and acts on what was clicked or typed. The picture's
// place in the window is returned, in pixels from the top left.
void panels_build(int windowwidth, int windowheight, float* px, float* py, float* pw, float* ph);
void studio_savestill();  // the still at the chosen size, now
void studio_copycommand();  // the command line of the instant or the marked range, to the clipboard
void studio_say(const std::string& text);  // status line, and standard output when tracing
extern bool studiotrace;  // ONDRISK_STUDIO_TRACE: state lines on standard output for tests
void studio_trace(const char* format, ...);

// The platform layer: the one narrow interface between the demo and the system (display modes,
// windows and GL contexts, events, message boxes, the setup dialog, the sound stream).
//
// Implemented over SDL 2 (and GTK 3 for the dialog). Nothing outside platform/ includes an SDL or
// GTK header. Everything here runs unchanged with SDL's offscreen video driver and its dummy or
// disk audio driver, which is how the tests and the capture tool run without an X server.
#pragma once
#include <cstdint>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Start-up

// Initialises the video subsystem once; later calls return the first result.
bool video_init();

// ---------------------------------------------------------------------------------------------
// Display modes

struct Displaymode {
  char device[64];     // display device name as shown in the setup dialog
  int width, height;
  int bitsperpixel;    // bytes per pixel x 8: a 4-byte XRGB mode is 32
  int refresh;         // Hz, 0 when unknown
};

// Mode `index` of the primary display (0, 1, 2, ... until false), or its current mode for -1.
bool display_mode(int index, Displaymode* mode);

// ---------------------------------------------------------------------------------------------
// Message boxes

enum Boxicon { BOX_ERROR, BOX_WARNING };

// A modal box with one OK button, no owner, above any fullscreen window. The text also goes to
// standard error as "<caption>: <text>". Where no box can be shown, standard error alone.
void message_box(const char* caption, const char* text, Boxicon icon);

// ---------------------------------------------------------------------------------------------
// Headless GL: an offscreen RGBA8 double-buffered context with 16 depth bits and no stencil
// (`samples` 0 or 4), for tests and the capture tool. Uses SDL's offscreen video driver unless a
// video driver was chosen in the environment.

struct Glsurface;
Glsurface* glsurface_open(int width, int height, int samples);
void glsurface_swap(Glsurface* surface);
void glsurface_close(Glsurface* surface);
void* gl_getproc(const char* name);

// Swaps the buffers of whichever window holds the current GL context (the demo's window, or an
// offscreen surface in tests and tools).
void gl_swapcurrent();

}  // namespace platform

// ---------------------------------------------------------------------------------------------
// Sound stream: the music player. One output device at a time, 16-bit stereo; Ogg Vorbis
// streams decoded from memory on the device's own thread. Failures leave a code that
// sound_error() returns; the codes are the ones whose texts the demo defines.

namespace platform {

enum Sounderrorcode {
  SOUND_OK = 0,
  SOUND_ERR_UNINITIALIZED = 2,  // no output device is open
  SOUND_ERR_INIT = 3,           // the output device cannot be opened
  SOUND_ERR_FILE_FORMAT = 10,   // not an Ogg Vorbis stream we can play, or damaged
  SOUND_ERR_MEMORY = 12,
  SOUND_ERR_INVALID_PARAM = 14,
  SOUND_ERR_CHANNEL_ALLOC = 16,  // a stream is already playing on the one channel
};

constexpr int SOUND_RATE = 44100;          // the output rate; tracks must be recorded at it
constexpr int SOUND_BUFFERFRAMES = 2048;   // frames per device buffer (about 46 ms)

struct Soundstream;

// The end notification: called once, from the audio thread, with a null buffer when a
// non-looping stream has been heard to its end. The result is ignored.
using Soundcallback = int (*)(Soundstream* stream, void* buffer, int length, void* user);

float sound_version();          // the player's version, comparable to 3.71 and later
bool sound_init(int rate);      // opens the default output device, stereo at `rate` Hz
int sound_error();              // code of the most recent failure
void sound_close();             // stops playback and closes the device; safe in any state

// Opens an Ogg Vorbis file held in memory (not copied: it must outlive the stream). Null on
// failure. A looping stream restarts seamlessly and never calls its end notification.
Soundstream* sound_open(const void* data, uint32_t size, bool loop);
void sound_setendcallback(Soundstream* stream, Soundcallback callback, void* user);
int sound_play(Soundstream* stream);  // starts playback on the one channel: 0, or -1 on failure
int32_t sound_gettime(Soundstream* stream);  // position heard, in milliseconds
void sound_settime(Soundstream* stream, int32_t ms);  // works while playing; negative is 0
void sound_streamclose(Soundstream* stream);  // stops it if playing and frees it

}  // namespace platform

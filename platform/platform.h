// The platform layer: the one narrow interface between the demo and the system (display modes,
// windows and GL contexts, events, message boxes, the setup dialog, the sound stream).
//
// Implemented over SDL 2 (and GTK 3 for the dialog). Nothing outside platform/ includes an SDL or
// GTK header. Everything here runs unchanged with SDL's offscreen video driver and its dummy or
// disk audio driver, which is how the tests and the capture tool run without an X server.
//
// Files: memory.cpp (the allocator's settings), sdl_video.cpp (start-up, display modes), sdl_window.cpp (windows, mode switch, cursor,
// GL contexts), sdl_events.cpp (the message queue), gtk_msgbox.cpp (message boxes),
// gtk_setup.cpp (the setup dialog), sdl_headless.cpp (offscreen surfaces for tests and tools).
#pragma once
#include <cstdint>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Start-up

// Sets the memory allocator up so that the large buffers the GL driver allocates and frees for
// many draws stay in the process instead of being mapped and faulted in anew each time. Called
// first thing, before the allocations it is meant for (memory.cpp says why).
void memory_init();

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
// A display that reports no size of its own (SDL's offscreen driver) offers a fixed list of
// virtual modes instead, so that headless runs can open windows of the usual sizes.
bool display_mode(int index, Displaymode* mode);

// True when there is no display to see (SDL's offscreen driver, chosen or fallen back to):
// its modes are the virtual ones above.
bool display_virtual();

// ---------------------------------------------------------------------------------------------
// Windows and GL contexts
//
// A window is named by a small number (0: none). A name stays invalid once its window is
// destroyed, so destroying or using a window twice is harmless.

using Window = uint32_t;

// Window messages: what the event queue hands to a window procedure.
enum : uint32_t {
  WM_DESTROY = 0x0002,  // the window is being destroyed (sent, not queued)
  WM_CLOSE = 0x0010,    // the user asked to close the window; the default procedure destroys it
  WM_QUIT = 0x0012,     // the quit message, posted by post_quit_message (or a quit request)
  WM_KEYDOWN = 0x0100,  // a key went down or repeats while held; wparam is its virtual-key code
};

// Virtual-key codes of the keys that produce WM_KEYDOWN (other keys produce no message).
enum : uint32_t {
  VK_PAUSE = 0x13,
  VK_ESCAPE = 0x1B,
  VK_PRIOR = 0x21,  // Page Up
  VK_NEXT = 0x22,   // Page Down
  VK_HOME = 0x24,
};

using Windowproc = intptr_t (*)(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The frame buffer a window is created for: always RGBA and double-buffered.
struct Pixelformat {
  int colorbits;    // red + green + blue (24: 8 each)
  int alphabits;
  int depthbits;
  int stencilbits;
  int samples;      // 0, or the samples per pixel of a multisampled buffer
};

enum Windowstyle {
  WINDOW_POPUP,      // borderless, for fullscreen
  WINDOW_CAPTIONED,  // with a caption and a close box; the client area has the size asked for
  WINDOW_RESIZABLE,  // captioned, and the user may resize it (the studio's window)
};

// Whether the display offers a frame buffer of this format. A window's format is fixed when the
// window is created, so this is asked before.
bool gl_chooseformat(const Pixelformat& format);

// Creates and shows a window whose client area is width x height at (x, y), with a frame buffer
// of `format`; `proc` receives its messages. 0 on failure.
Window window_create(const char* title, Windowstyle style, int x, int y, int width, int height,
                     const Pixelformat& format, Windowproc proc);

// Switches the display to mode `modeindex` (as display_mode numbers it) with `window` covering
// it. False when the switch is refused. The mode belongs to the window: it stays in force while
// the window is fullscreen and the desktop mode comes back when the window is destroyed.
bool display_switch(Window window, int modeindex);

// The size of the window's drawable in pixels; false when `window` names no window.
bool window_size(Window window, int* width, int* height);
// Keeps the user from resizing the window below width x height.
void window_minimumsize(Window window, int width, int height);

// Sends WM_DESTROY to the window's procedure, then destroys the window. False when `window`
// names no window (never created, or destroyed already).
bool window_destroy(Window window);

// Shows or hides the mouse cursor over the demo's windows.
void cursor_show(bool show);

// Result of putting the desktop's display mode back.
enum Modechange {
  MODE_CHANGED,  // the desktop mode is in force
  MODE_FAILED,   // it could not be put back
};

// Makes sure the desktop's display mode is in force again (fullscreen windows that are still
// open leave fullscreen). Harmless when the mode was never changed.
Modechange display_restore();

struct Glcontext;
Glcontext* gl_createcontext(Window window);  // null on failure
bool gl_makecurrent(Window window, Glcontext* context);  // (0, null): no context current
void gl_deletecontext(Glcontext* context);
// gl_getproc (an entry point of the current context) and gl_swapcurrent: see Headless GL below.

// ---------------------------------------------------------------------------------------------
// Events: a queue of window messages, read one at a time without waiting

struct Message {
  Window window;  // 0 for WM_QUIT
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
};

// Takes the next message off the queue without waiting: messages posted by this program first,
// then the system's events, translated (key down of the keys above, window close, quit request);
// events that translate to no message are dropped. False when nothing is waiting.
bool peek_message(Message* message);

// Hands a message to its window's procedure and returns the procedure's answer; 0 for messages
// without a window (WM_QUIT) or whose window is gone.
intptr_t dispatch_message(const Message& message);

// What a window procedure passes on: WM_CLOSE destroys the window; nothing else has an effect.
intptr_t default_window_proc(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Posts WM_QUIT (wparam = exitcode) to the queue.
void post_quit_message(int exitcode);

// ---------------------------------------------------------------------------------------------
// Message boxes

enum Boxicon { BOX_ERROR, BOX_WARNING };

// A modal box with the caption, the icon, the text and one OK button, no owner, above any
// fullscreen window (the demo's fullscreen windows step out of fullscreen while it shows, and
// back in when it returns). The text also goes to standard error as "<caption>: <text>". Where no
// box can be shown (no display), standard error alone.
void message_box(const char* caption, const char* text, Boxicon icon);

// The system's reason for the failure that the next message box reports (SDL's error text, a
// file's errno): written to standard error on a line of its own after the box's text, then
// forgotten; the box itself shows its text alone. Platform calls that fail set it themselves.
void message_reason(const char* text);

// ---------------------------------------------------------------------------------------------
// The setup dialog (GTK 3, from the program's compiled-in resources): a logo, a list of display
// modes, a list of aspect ratios, three switches, Exit and Run. The dialog only shows what it is
// given and reports what was chosen; the lists' content is the caller's.

struct Setupline {
  const char* text;
  int32_t data;  // the item data reported back when the line is selected
};

struct Setupview {
  const Setupline* modes;
  int modecount;
  int modeselected;  // -1: none
  const Setupline* aspects;
  int aspectcount;
  int aspectselected;
  bool fullscreen, loop, antialias;  // the switches' initial states
};

struct Setupanswer {
  bool fullscreen, loop, antialias;
  bool modechosen;  // a mode line is selected; then modedata is its data
  int32_t modedata;
  bool aspectchosen;
  int32_t aspectdata;
};

enum Setupresult {
  SETUP_RUN,           // Run (or Return): the answer is filled in
  SETUP_EXIT,          // Exit, Esc, or the dialog was closed
  SETUP_NODIALOG,      // no dialog can be shown: no display, or no template in the resources
  SETUP_NOLOGO,        // the logo cannot be loaded from the resources
  SETUP_LOGOSIZE,      // the logo has no size
  SETUP_LOGODRAW,      // drawing the logo failed
  SETUP_NOMODELIST,    // the template has no mode list
  SETUP_MODESELECT,    // the preselected mode line could not be selected
  SETUP_NOASPECTLIST,  // the template has no aspect list
  SETUP_ASPECTSELECT,  // the preselected aspect line could not be selected
};

// Whether a dialog can be shown at all (a display is reachable). Starts GTK on the first call.
bool dialog_available();

// Shows the dialog modally and returns how it ended.
Setupresult dialog_show(const Setupview& view, Setupanswer* answer);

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
int64_t sound_length(Soundstream* stream);   // the track's length in frames, at SOUND_RATE
void sound_settime(Soundstream* stream, int32_t ms);  // works while playing; negative is 0
void sound_streamclose(Soundstream* stream);  // stops it if playing and frees it
// Holds the output device still (silence, no buffers taken, the position standing) or lets it
// play on. For the studio's pause; the demo never holds its music.
void sound_hold(bool hold);

// Manual mode, for programs that render the demo off real time (the capture tool): sound_init
// opens no device, the stream on the channel does not advance, and its position is the one last
// set by sound_settime or sound_manualtime. Chosen before sound_init; sound_close leaves it.
void sound_setmanual(bool manual);
void sound_manualtime(int32_t ms);  // sets the position of the stream on the channel

// Damaged data: where pages of the track were lost the stream plays silence for them and goes on
// at the next good page, so it keeps the track's length. Damage it cannot play past stops it
// without the end notification, and this says so.
bool sound_damaged(Soundstream* stream);
// Frames the stream has rendered as silence in place of lost or undecodable data since it was
// opened: the places where what it plays is not the music.
int64_t sound_lost(Soundstream* stream);

// Decodes a stream that is not playing on the device: its next `frames` stereo frames into
// `out`, as the device would have them (silence after the end). For tests and tools.
void sound_render(Soundstream* stream, int16_t* out, int frames);

}  // namespace platform

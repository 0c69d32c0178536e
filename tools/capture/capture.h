// The capture tool, ondrisk-capture: the demo rendered without a display, a sound card or real
// time, at any size, to single pictures, picture sequences, a storyboard sheet, or a video with
// the soundtrack in sync.
//
// It runs the demo's own code: a headless display made as the start-up makes it, the same asset
// set-up in the same order, the same timeline. The music clock reads the platform's sound stream
// in manual mode, whose position the tool sets before every frame, so `vaneMusictime` and all
// above it run unchanged and a frame is exactly the demo's frame at that clock reading.
//
// Files, in the order a run uses them:
//   formats.cpp   the table of containers, video codecs and soundtracks
//   options.cpp   the command line
//   track.cpp     the track from the package: its packets through libavformat, its sound
//                 through the demo's own player
//   timing.cpp    the frame clock and the timeline's bands
//   session.cpp   start-up, frames (with the band-start frames before them) and their read-back
//   pictures.cpp  PNG files and the storyboard sheet
//   video.cpp     the video with the soundtrack, on the output thread
//   join.cpp      the parts of a render farm: their labels, checked and joined
//   blend.cpp     supersampled frames filtered down, motion-blur sub-frames averaged
//   output.cpp    the output thread, partial files and how a failed run cleans up
//   run.cpp       the three kinds of run: a still, a storyboard, a range
//   progress.cpp  the progress line on the terminal
//   main.cpp      what a run does, in order (the program; the rest is a library that the tests
//                 and the benchmark link)
#pragma once
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demo/timeline.h"

namespace platform {
struct Soundstream;
}

// ---- the command line (options.cpp) ----------------------------------------------------------

// A time as given: patterns, or seconds with an "s" suffix.
struct Capturetime {
  double value = 0;
  bool seconds = false;
  bool given = false;
};

enum Capturekind {
  CAPTURE_STILL,       // --at T -o FILE.png
  CAPTURE_RANGE,       // -o FILE.mp4|.mkv and/or --frames DIR, over --from .. --to
  CAPTURE_STORYBOARD,  // --storyboard FILE.png
  CAPTURE_JOIN,        // --join PART... -o FILE.mkv|.mp4
};

// ---- formats (formats.cpp) ---------------------------------------------------------------------

// A video codec as the tool offers it. Its pixel formats list the default first; constant
// quality (crf) and constant quantiser (qp) have the encoder's own ranges; a lossless codec
// takes neither.
struct Capturecodec {
  const char* name;       // --codec
  const char* encoder;    // libavcodec's encoder
  const char* title;      // in messages and --help
  const char* codecname;  // the stream's codec as ffprobe names it
  const char* pixfmts;    // the --pix-fmt choices, space-separated, the default first
  int crfmin, crfmax, crfdefault;  // crfmax 0: no constant quality
  int qpmin, qpmax;                // qpmax 0: no constant quantiser
  const char* presets;    // the --preset choices, space-separated, or "" for none
  const char* presetdefault;
  bool lossless;
  int minsize;  // pixels each way the encoder needs at least
};

// How the soundtrack goes into a file: the track's own Vorbis packets copied, or what the demo's
// player renders of the track, encoded. `preroll` is how many packets before the range a copied
// stream needs: a Vorbis decoder gives nothing for the first packet it is handed.
struct Capturesound {
  const char* name;     // --audio
  const char* encoder;  // libavcodec's encoder; null: copied
  const char* title;    // in messages and --help
  const char* codecname;
  int64_t bitrate;      // 0: the encoder's own (lossless)
  int preroll;
};

// A container, chosen by the output's extension: the codecs it holds (the default first), the
// soundtracks it takes (the default for lossy video first; `mastersound` goes with a lossless
// codec), its muxer and the muxer's options.
struct Captureformat {
  const char* extension;  // with the dot, lower case
  const char* muxer;      // libavformat's muxer
  const char* title;
  const char* codecs;     // space-separated codec names, the default first
  const char* sounds;     // space-separated soundtrack names, the default first
  const char* mastersound;
  const char* muxeroptions;  // key=value for the muxer, or ""
};

extern const Capturecodec CAPTURE_CODECS[];
extern const int CAPTURE_CODECCOUNT;
extern const Capturesound CAPTURE_SOUNDS[];
extern const int CAPTURE_SOUNDCOUNT;
extern const Captureformat CAPTURE_FORMATS[];
extern const int CAPTURE_FORMATCOUNT;

const Captureformat* capture_formatof(const std::string& path);  // by extension; null if none
const Capturecodec* capture_codec(const std::string& name);      // null if none
const Capturesound* capture_sound(const std::string& name);      // null if none
bool capture_listed(const char* list, const std::string& word);  // a word of a space-separated list
std::string capture_firstword(const char* list);
std::string capture_commalist(const char* list, const char* last);  // "a, b or c"

constexpr int CAPTURE_MINSIZE = 16;    // pixels, each way
constexpr int CAPTURE_MAXSIZE = 8192;  // pixels, each way: the render targets round up to 8192
constexpr int CAPTURE_MAXFPS = 240;
constexpr int CAPTURE_MAXSUPERSAMPLE = 4;
constexpr int CAPTURE_MAXMOTIONBLUR = 64;
constexpr int CAPTURE_MAXPARTS = 10000;

struct Captureoptions {
  Capturekind kind = CAPTURE_RANGE;
  int width = 1280, height = 720;
  float aspect = 16.0f / 9.0f;  // the monitor's shape: 4/3, 1.6 or 16/9
  bool antialias = false;
  int fps = 60;
  Capturetime from, to, at;
  std::string output;      // -o
  const Captureformat* format = nullptr;  // the container -o names, for a range or a join
  const Capturecodec* codec = nullptr;    // --codec, by default the container's first
  const Capturesound* sound = nullptr;    // --audio, by default the container's
  std::string pixfmt;      // --pix-fmt, by default the codec's first
  int quality = 18;        // constant quality (--crf or --quality; lower is better), when crf
  int qp = -1;             // --qp: a constant quantiser in place of constant quality
  std::string framesdir;   // --frames
  std::string storyboard;  // --storyboard
  std::string preset;      // the encoder's speed preset
  int supersample = 1;     // --supersample: rendered at this many times the size, filtered down
  int motionblur = 1;      // --motion-blur: sub-frames per frame
  int shutter = 180;       // --shutter: the open part of the frame interval, in degrees
  int part = 0, parts = 0; // --part K/N (0/0: the whole range)
  std::vector<std::string> join;  // --join PART...: the parts to join into -o
  std::string datafile;    // --data: the package to read in place of ./datafile.dat
  bool help = false;
};

extern const char* const CAPTURE_DEFAULTPRESET;

// Reads the command line into `options`. False with a one-line reason in `error` (without the
// program's name) for anything it cannot accept; ranges are checked against the track later.
bool capture_parseoptions(int argc, char** argv, Captureoptions* options, std::string* error);
std::string capture_usage();  // the --help text, with the defaults

// ---- the soundtrack (track.cpp) ---------------------------------------------------------------

constexpr const char* CAPTURE_TRACK = "data/tune.ogg";

// Reads the track from the package (the demo's own loader; a missing package is the demo's fatal
// error) and learns its length. False with a reason when libavformat cannot read it.
bool capture_trackopen(std::string* error);
double capture_tracklength();  // seconds
int capture_trackrate();       // samples per second

// The track as libavformat demuxes it from memory: packets in order, from the start.
struct Trackreader;
Trackreader* capture_trackreader(std::string* error);
// The stream's parameters (an AVCodecParameters), for a copy or a decoder.
const struct AVCodecParameters* capture_trackparameters(Trackreader* reader);
// The next packet (an AVPacket the reader owns until the next call), pts and duration in
// samples; null at the end.
struct AVPacket* capture_trackpacket(Trackreader* reader);
void capture_trackclose(Trackreader* reader);

// libav's own messages: the first warning or error of a run is said as one line of ours that
// names what said it (the track's reader, a part's reader, an encoder, the video's writer); the
// rest stay unsaid. Readers and decoders speak for the track unless a source is named ("": the
// track again). While held, the first message is kept for the caller, not said.
void capture_logsource(const std::string& source);
void capture_loghold(bool hold);      // starts or ends holding; forgets what was kept
std::string capture_logheld();        // what was kept (empty: nothing), then forgotten

// The track as the demo's player plays it (platform::sound_render: 16-bit stereo frames at
// platform::SOUND_RATE, silence where data was lost and after the end), positioned at track frame
// `from`. Close it with platform::sound_streamclose. Null with a reason.
platform::Soundstream* capture_trackplay(int64_t from, std::string* error);
// Whether the player renders silence in place of lost data anywhere before track frame `until`.
bool capture_trackdamaged(int64_t until, std::string* error, bool* damaged);

// ---- the frame clock and the bands (timing.cpp) ------------------------------------------------

// The timeline's bands, in timeline order: the first runs from below 0, the last to the end of
// the track. capture_bandstart is the one place that says where they begin.
constexpr int CAPTURE_BANDCOUNT = TIMELINE_BANDS;
double capture_bandstart(int band);  // in patterns

double capture_patternseconds();                   // one pattern, at `tempo`
double capture_seconds(const Capturetime& time);   // a given time in seconds
// The clock's first whole millisecond at or after an instant (the sound stream reports whole
// milliseconds; an instant within a microsecond of one counts as that one).
int32_t capture_msat(double seconds);
// What the music clock reads at `ms`: sets the manual stream there and asks `vaneMusictime`.
float capture_clockat(int32_t ms);
// The first millisecond at which the clock reads `patterns` or more, compared as the timeline
// compares (in double precision).
int32_t capture_firstms(double patterns);
// The clock reading of a given time: at or after a pattern time, the first millisecond of a time
// in seconds.
int32_t capture_timems(const Capturetime& time);
// Frame n of a range from `start`: the first millisecond at or after start + n / fps.
int32_t capture_framems(const Capturetime& start, int64_t n, int fps);

// ---- start-up and frames (session.cpp) ----------------------------------------------------------

// Opens the headless display and runs the demo's start-up from the display textures to the
// music (without the dialog and the 2 s pause): the asset set-up row by row, `step(done, total)`
// after each, the black frame, `running`, and the music started with the sound stream in manual
// mode. False with a reason when no context of that size and kind can be made.
bool capture_start(const Captureoptions& options, const std::function<void(int, int)>& step,
                   std::string* error);
void capture_stop();

// The band-start milliseconds (filled by capture_start), and the end of the track in ms.
extern int32_t capturebandms[CAPTURE_BANDCOUNT];
extern int32_t captureendms;

// A picture read back: RGBA, rows bottom first (GL's order), with the frame's place.
using Framesink = std::function<void(const uint8_t* rgba, int64_t index, int32_t ms)>;

// Draws the demo's frame at `ms` after any band-start frames not drawn yet, and starts reading
// it back. Reads are finished a few frames later, in order, and handed to `sink` (the memory is
// valid only during the call).
void capture_frame(int32_t ms, int64_t index, const Framesink& sink);
void capture_finish(const Framesink& sink);  // hands over every frame still being read
// Draws a frame and throws it away: the band-start frames, and rendering alone in benchmarks.
void capture_discardframe(int32_t ms);
int capture_width();
int capture_height();

// ---- frames made of several (blend.cpp) -------------------------------------------------------

// Filters RGBA rows of width x height down by n each way with a box over each n x n block.
void capture_boxdown(const uint8_t* rgba, int width, int height, int n, uint8_t* out);
// The milliseconds of frame n's sub-frames: `count` spread evenly over the open `shutter`
// (degrees of the frame interval) from the frame's instant on, in the clock's whole
// milliseconds, each once. The first is the frame's own millisecond.
std::vector<int32_t> capture_subframes(const Capturetime& start, int64_t n, int fps, int count, int shutter);
// Motion blur: `count` sub-frames per frame (1: the frame alone).
void capture_blursetup(int count, int shutter);
// Draws frame n of a range from `start`, the mean of its sub-frames, handed to `sink` in order as
// capture_frame does (the sink must stay valid until capture_blurfinish).
void capture_blurframe(const Capturetime& start, int64_t n, int fps, const Framesink& sink);
void capture_blurfinish(const Framesink& sink);

// ---- pictures (pictures.cpp) --------------------------------------------------------------------

// Writes RGBA rows bottom first as an RGB PNG (top row first in the file). `fast` trades size
// for speed (sequences). False with a reason.
bool capture_writepng(const std::string& path, const uint8_t* rgba, int width, int height,
                      bool fast, std::string* error);

// A storyboard sheet: cells in rows of CAPTURE_SHEETCOLUMNS, each a frame with a label under it.
constexpr int CAPTURE_SHEETCOLUMNS = 6;  // two bands a row: start, middle, end of each
struct Storyboard {
  int cellwidth = 0, cellheight = 0, cells = 0;
  int scale = 1;  // pixels per dot of the label font
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};
void capture_sheetinit(Storyboard* sheet, int cellwidth, int cellheight, int cells);
// Puts frame `cell` (RGBA rows bottom first) in its place with its label under it.
void capture_sheetput(Storyboard* sheet, int cell, const uint8_t* rgba, const std::string& label);
bool capture_sheetwrite(const Storyboard& sheet, const std::string& path, std::string* error);
// The storyboard's instants over the milliseconds [fromms, toms): the start, middle and end of
// every band that overlaps them, each band clipped to them, in timeline order. The whole demo is
// [0, captureendms).
std::vector<int32_t> capture_sheettimes(int32_t fromms, int32_t toms);

// ---- video (video.cpp) ---------------------------------------------------------------------------

struct Videojob {
  std::string path;  // where the file is written (the partial name)
  std::string name;  // the output's own name, for messages
  const Captureformat* format = nullptr;
  const Capturecodec* codec = nullptr;  // null: the video is copied (a join)
  const Capturesound* sound = nullptr;  // null: no soundtrack (a part)
  std::string pixfmt;
  int width = 0, height = 0, fps = 60, quality = 18, qp = -1;
  std::string preset;
  double startseconds = 0;  // the track time of the first frame of the range
  int64_t frames = 0;       // the frames of the range
  // A part: frames [first, first + frames) of a range of `rangeframes`, written without the
  // soundtrack and labelled so that --join can check how the parts fit.
  int part = 0, parts = 0;
  int64_t first = 0, rangeframes = 0;
  const struct AVCodecParameters* copied = nullptr;  // a join: the parts' video stream
};

// Opens the encoder and the file and writes its header. False with a reason.
bool capture_videoopen(const Videojob& job, std::string* error);
// Encodes the next frame (RGBA rows bottom first) with the soundtrack up to its time.
bool capture_videoframe(const uint8_t* rgba, std::string* error);
// A join: writes an encoded packet of frame time `frame` (its pts and dts in frames from the
// range's start), with the soundtrack up to the end of that frame.
bool capture_videopacket(struct AVPacket* packet, std::string* error);
// The last frames and the rest of the soundtrack, then the file's index. False with a reason.
bool capture_videoclose(std::string* error);
void capture_videofree();  // releases everything, whether closed or not

// The label a part carries (the file's comment), and its reading. The digest ties the label to
// the part's own packets: SHA-256 of the label's numbers, the stream's codec, size and set-up,
// and every packet (its frame, key flag, size and bytes), as 64 hex digits. A part is written
// with the digest's place held and sealed when it is whole.
struct Capturepart {
  int part = 0, parts = 0;
  int64_t first = 0, frames = 0, rangeframes = 0;
  int fps = 0;
  double startseconds = 0;
  std::string digest;  // empty: not sealed yet
};
std::string capture_partlabel(const Capturepart& part);
bool capture_readpartlabel(const std::string& text, Capturepart* part);  // a sealed label only
// Reads the whole part at `path` (named `name` in messages) and writes its digest into its label,
// in place. False with a reason.
bool capture_sealpart(const std::string& path, const std::string& name, std::string* error);

// Joins the parts into `partial`, the run's partial file of the join's output, once every part
// has been read and checked (see join.cpp). Fails through capture_fail.
void capture_join(const Captureoptions& options, const std::string& partial);

// ---- outputs (output.cpp) -----------------------------------------------------------------------

// Files are written under a partial name and renamed when whole; every file and folder the run
// made is removed again if the run fails, so nothing half-written stays under an output's name,
// and nothing the run did not make is ever removed.
// A new empty file of a name no other run can have, in the folder of `path` (so that the rename
// to `path` replaces it in one step), owned by the run. Empty, with a reason, when it cannot be,
// or when `path` is something other than a file (a folder, a device).
std::string capture_partialfile(const std::string& path, std::string* error);
// A new folder of a name no other run can have inside `dir`, owned by the run. Empty, with a
// reason, when it cannot be.
std::string capture_partialfolder(const std::string& dir, std::string* error);
// Takes the lock on a sequence's folder that every run writing frames there takes, for the rest
// of the run: false with a reason when another capture holds it.
bool capture_lockfolder(const std::string& dir, std::string* error);
// The name a user knows a file by: the output's own for a partial file or a file in a partial
// folder, the path itself otherwise. For messages.
std::string capture_outputname(const std::string& path);
void capture_ownfile(const std::string& path);     // removed if the run fails
void capture_ownfolder(const std::string& path);   // removed if the run fails and it is empty
// Renames an owned file (the new name is owned in its place). False with a reason.
bool capture_rename(const std::string& from, const std::string& to, std::string* error);
void capture_keepfiles();  // the run succeeded: nothing is removed
void capture_cleanup();    // the run failed: removes what it made, once the output thread stopped

// The output thread: frames are copied into a small pool and handed to `work` in order, on a
// thread of its own. The first failure stops the work; capture_outputend reports it.
void capture_outputbegin(size_t framebytes,
                         const std::function<bool(const uint8_t* rgba, int64_t index,
                                                  std::string* error)>& work);
bool capture_outputput(const uint8_t* rgba, int64_t index);  // waits for room; false after a failure
bool capture_outputend(std::string* error);  // waits until every frame is written

// ---- runs (run.cpp) --------------------------------------------------------------------------------

extern volatile std::sig_atomic_t captureinterrupted;  // set by every signal that would end the run
void capture_checkinterrupt();  // an interrupted run fails here
void capture_precalcstep(int done, int total);  // the progress line of the precalc
// One picture of the instant `at`, written to `path` (motion-blurred over a frame of `fps`).
void capture_still(const Capturetime& at, int fps, const std::string& path);
// The storyboard sheet of the range from `from` to `to` (either not given: the demo's start or
// end), written to `path`.
void capture_storyboard(const Capturetime& from, const Capturetime& to, const std::string& path);
// Frames first .. first + frames - 1 of the range from `start`, to the open video and/or a PNG
// sequence in the run's own folder `sequencedir` (capture_partialfolder); the video is closed (not
// renamed) at the end.
void capture_range(const Capturetime& start, int fps, int64_t first, int64_t frames, bool video,
                   const std::string& sequencedir);
// Moves the sequence's frames first .. first + frames - 1 from the run's own folder into `dir`,
// over older frames of the same names, and removes that folder. False with a reason.
bool capture_movesequence(const std::string& partial, const std::string& dir, int64_t first,
                          int64_t frames, std::string* error);

// ---- progress (progress.cpp) -------------------------------------------------------------------------

// One line on standard error, redrawn in place on a terminal, else a plain line a second.
void capture_progressbegin(const char* what, int64_t total, bool frames);  // frames: show fps
void capture_progress(int64_t done);
void capture_progressend();
void capture_progressbreak();  // ends a line redrawn in place, before another message

// ---- failure ------------------------------------------------------------------------------------------

[[noreturn]] void capture_fail(const std::string& reason);  // one line, clean-up, status 1

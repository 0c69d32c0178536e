// The sound stream over SDL 2 audio and libvorbisfile: one output device, one channel, Ogg
// Vorbis decoded from memory inside the device's callback.
//
// The play position is what has been heard, not what was decoded. Each callback hands the
// device one buffer; by the time the next one is asked for, the previous buffer has been played
// out. So at any moment the device is playing the latest buffer, and the position is the track
// frame of that buffer's start plus the time elapsed since it was handed over (never beyond its
// end). A buffer may hold more than one piece of the track (a loop's end and its start, or the
// end of the track followed by silence), so each callback records where in the buffer each
// piece starts. The record is published through a sequence counter, so reading the position
// never waits for the audio thread.
//
// In manual mode (the capture tool) no device opens: the position is only ever set, and the
// track is never decoded.
#include "platform/platform.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/sdl_internal.h"

namespace platform {

namespace {

constexpr float PLAYER_VERSION = 3.71f;  // the oldest player the demo accepts
constexpr int CHANNELS = 2;
constexpr int FRAMEBYTES = CHANNELS * 2;
constexpr int MAXPIECES = 8;  // pieces of the track per buffer (loop restarts, the end)

// The track piece that starts at frame `bufferframe` of the latest buffer.
struct Piece {
  std::atomic<int64_t> bufferframe{0};
  std::atomic<int64_t> trackframe{0};
  std::atomic<int32_t> advancing{0};  // 0 for the silence after the end: the position stands
};

// What the position is computed from; written under the device lock, read without a lock.
struct Heard {
  std::atomic<uint32_t> sequence{0};  // odd while being written
  std::atomic<int64_t> held{0};       // >= 0: the position stands here (not playing, or seeked)
  std::atomic<uint64_t> stamp{0};     // performance counter when the latest buffer was handed
  std::atomic<int32_t> pieces{0};
  Piece piece[MAXPIECES];
};

}  // namespace

struct Soundstream {
  // the Ogg file in memory
  const unsigned char* data;
  size_t size;
  size_t readpos;
  OggVorbis_File vorbis;
  int filechannels;
  int64_t length;  // frames
  bool loop;

  Soundcallback endcallback;
  void* enduser;

  // Damaged data: vorbisfile reports a hole where pages were lost and goes on at the next good
  // page. The frames lost are played as silence, so that the track keeps its length and the
  // position keeps to the music; the first frames after the hole wait in the stash meanwhile.
  bool resync;           // a hole was met: the next frames tell how much was lost
  int64_t sincehole;     // frames decoded since the hole, while resync is pending
  int64_t silence;       // frames of silence still owed for lost data
  int16_t stash[4096];   // decoded frames held back behind that silence
  int stashframes, stashat;
  std::atomic<bool> damaged;  // the decoder cannot go on: the stream stops without an end call
  int64_t lost;          // frames rendered as silence in place of lost or undecodable data

  // decoder state, touched only under the device lock
  int64_t decodeframe;  // track frame the decoder delivers next
  bool ended;           // a non-looping stream ran out; silence follows
  bool endheard;        // its last frame has been handed; the notification is due
  bool endsent;         // the notification has been made (it is made once)

  Heard heard;
};

namespace {

struct Device {
  bool manual = false;     // no device: positions are set, not played (sound_setmanual)
  bool open = false;       // sound_init succeeded (a device, or the manual mode's none)
  bool subsystem = false;  // the SDL audio subsystem is up
  SDL_AudioDeviceID id = 0;
  int rate = SOUND_RATE;
  int bufferframes = SOUND_BUFFERFRAMES;
  Soundstream* current = nullptr;  // the stream on the channel, changed under the device lock
};

Device device;
int lasterror = SOUND_OK;

bool fail(int code) {
  lasterror = code;
  return false;
}

// ---- publishing the position ----------------------------------------------------------------

void heard_begin(Heard& h) {
  h.sequence.store(h.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
}

void heard_end(Heard& h) {
  h.sequence.store(h.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void heard_hold(Heard& h, int64_t frame) {
  heard_begin(h);
  h.held.store(frame, std::memory_order_relaxed);
  heard_end(h);
}

int32_t frames_to_ms(int64_t frames) { return int32_t(frames * 1000 / device.rate); }

// ---- libvorbisfile reading from memory -------------------------------------------------------

size_t memory_read(void* out, size_t size, size_t count, void* source) {
  Soundstream* s = static_cast<Soundstream*>(source);
  if (size == 0) return 0;
  size_t items = std::min(count, (s->size - s->readpos) / size);
  std::memcpy(out, s->data + s->readpos, items * size);
  s->readpos += items * size;
  return items;
}

int memory_seek(void* source, ogg_int64_t offset, int whence) {
  Soundstream* s = static_cast<Soundstream*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(s->readpos)
                                                                  : ogg_int64_t(s->size);
  ogg_int64_t target = base + offset;
  if (target < 0 || target > ogg_int64_t(s->size)) return -1;
  s->readpos = size_t(target);
  return 0;
}

long memory_tell(void* source) { return long(static_cast<Soundstream*>(source)->readpos); }

const ov_callbacks MEMORY_CALLBACKS = {memory_read, memory_seek, nullptr, memory_tell};

// ---- decoding --------------------------------------------------------------------------------

constexpr int64_t RESYNC_WINDOW = SOUND_RATE * 2;  // frames after a hole within which the
                                                   // decoder finds its place again (a page
                                                   // holds well under a second)

// Forgets what a hole left pending: after a seek or a restart the decoder knows its place.
void clear_damage(Soundstream* s) {
  s->resync = false;
  s->sincehole = 0;
  s->silence = 0;
  s->stashframes = s->stashat = 0;
}

// Copies n decoded frames (of the file's channels) to stereo output.
void to_stereo(const Soundstream* s, const int16_t* pcm, int16_t* out, int n) {
  if (s->filechannels == 2) {
    std::memcpy(out, pcm, size_t(n) * FRAMEBYTES);
  } else {
    for (int i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = pcm[i];
  }
}

// Decodes up to `frames` stereo frames into `out`. Returns the count, 0 at the end of the
// track, -1 on damage the decoder cannot get past.
int decode(Soundstream* s, int16_t* out, int frames) {
  const int bigendian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
  for (;;) {
    if (s->silence > 0) {
      int n = int(std::min<int64_t>(frames, s->silence));
      std::memset(out, 0, size_t(n) * FRAMEBYTES);
      s->silence -= n;
      s->lost += n;
      return n;
    }
    if (s->stashat < s->stashframes) {
      int n = std::min(frames, s->stashframes - s->stashat);
      to_stereo(s, s->stash + s->stashat * s->filechannels, out, n);
      s->stashat += n;
      return n;
    }
    int want = std::min(frames, int(sizeof s->stash / sizeof s->stash[0] / s->filechannels));
    int link = 0;
    long got = ov_read(&s->vorbis, reinterpret_cast<char*>(s->stash), want * 2 * s->filechannels,
                       bigendian, 2, 1, &link);
    if (got == OV_HOLE) {  // pages were lost: go on after them
      s->resync = true;
      s->sincehole = 0;
      continue;
    }
    if (got < 0) return -1;
    if (got == 0) {
      // The data ends before the length its last good page gave: the rest was lost.
      if (s->decodeframe < s->length) {
        s->silence = s->length - s->decodeframe;
        continue;
      }
      return 0;
    }
    vorbis_info* info = ov_info(&s->vorbis, link);
    if (!info || info->channels != s->filechannels) return -1;  // a chained track we cannot play
    int n = int(got / (2 * s->filechannels));
    s->stashframes = n;
    s->stashat = 0;
    if (s->resync) {
      // Once the decoder has its place from a page's position again, what it hands out starts
      // later in the track than what was played: the lost frames are owed as silence.
      int64_t starts = ov_pcm_tell(&s->vorbis) - n;
      if (starts > s->decodeframe) {
        s->silence = std::min(starts, s->length) - s->decodeframe;
        s->resync = false;
      } else if ((s->sincehole += n) > RESYNC_WINDOW) {
        s->resync = false;
      }
    }
  }
}

// Fills the next buffer of `frames` stereo frames, handed over at `now`, and records which
// track frames it holds.
void render(Soundstream* s, int16_t* out, int frames, uint64_t now) {
  // The buffer handed last time has now been played: if it ended the track, say so now.
  bool notify = false;
  if (s->endheard && !s->endsent) {
    s->endsent = true;
    notify = true;
  }
  s->endheard = false;

  struct {
    int64_t bufferframe, trackframe;
    int advancing;
  } pieces[MAXPIECES];
  int count = 0;
  auto start_piece = [&](int64_t at, int64_t track, int advancing) {
    if (count < MAXPIECES) pieces[count++] = {at, track, advancing};
  };

  int done = 0;
  bool wrapped_empty = false;  // a restart that produced nothing: the track is unplayable
  if (!s->ended) start_piece(0, s->decodeframe, 1);
  while (done < frames && !s->ended) {
    int n = decode(s, out + 2 * done, frames - done);
    if (n < 0) {
      // Damage the decoder cannot play past: the stream stops here and says so instead of
      // ending as if the track were over.
      s->ended = true;
      s->damaged.store(true, std::memory_order_release);
      break;
    }
    if (n > 0) {
      done += n;
      s->decodeframe += n;
      wrapped_empty = false;
      continue;
    }
    if (s->loop && !wrapped_empty && ov_pcm_seek(&s->vorbis, 0) == 0) {
      wrapped_empty = true;
      s->decodeframe = 0;
      clear_damage(s);
      start_piece(done, 0, 1);
      continue;
    }
    // The end of a non-looping track (a looping one only ends when it holds nothing playable).
    s->ended = true;
    s->endheard = !s->loop;
  }
  if (done < frames) {
    // Past damage it cannot decode, the rest of the track is silence in place of the music.
    if (s->damaged.load(std::memory_order_relaxed)) s->lost += frames - done;
    // After the end the position stays at the track's length.
    if (count == 0 || pieces[count - 1].bufferframe != done) {
      start_piece(done, s->decodeframe, 0);
    } else {
      pieces[count - 1].advancing = 0;
    }
    std::memset(out + 2 * done, 0, size_t(frames - done) * FRAMEBYTES);
  }

  Heard& h = s->heard;
  heard_begin(h);
  h.held.store(-1, std::memory_order_relaxed);
  h.stamp.store(now, std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) {
    h.piece[i].bufferframe.store(pieces[i].bufferframe, std::memory_order_relaxed);
    h.piece[i].trackframe.store(pieces[i].trackframe, std::memory_order_relaxed);
    h.piece[i].advancing.store(pieces[i].advancing, std::memory_order_relaxed);
  }
  h.pieces.store(count, std::memory_order_relaxed);
  heard_end(h);

  if (notify && s->endcallback) s->endcallback(s, nullptr, 0, s->enduser);
}

// The device callback: hands over the next buffer.
void fill(void*, Uint8* bytes, int len) {
  const uint64_t now = SDL_GetPerformanceCounter();
  Soundstream* s = device.current;
  if (!s) {
    std::memset(bytes, 0, size_t(len));
    return;
  }
  render(s, reinterpret_cast<int16_t*>(bytes), len / FRAMEBYTES, now);
}

void lock() {
  if (device.id) SDL_LockAudioDevice(device.id);
}

void unlock() {
  if (device.id) SDL_UnlockAudioDevice(device.id);
}

}  // namespace

// ---- the device --------------------------------------------------------------------------------

float sound_version() { return PLAYER_VERSION; }

int sound_error() { return lasterror; }

bool sound_init(int rate) {
  if (device.open) return true;
  if (device.manual) {
    device.open = true;
    device.rate = rate;
    device.current = nullptr;
    lasterror = SOUND_OK;
    return true;
  }
  if (!device.subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      sdl::keepreason();
      return fail(SOUND_ERR_INIT);
    }
    device.subsystem = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = CHANNELS;
  want.samples = SOUND_BUFFERFRAMES;
  want.callback = fill;
  // No changes allowed: SDL converts to whatever the hardware wants behind the callback.
  device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device.id) {
    sdl::keepreason();
    return fail(SOUND_ERR_INIT);
  }
  device.open = true;
  device.rate = rate;
  device.bufferframes = have.samples;
  device.current = nullptr;
  lasterror = SOUND_OK;
  return true;
}

void sound_close() {
  if (device.id) SDL_CloseAudioDevice(device.id);  // waits for the audio thread to finish
  device.id = 0;
  device.open = false;
  device.current = nullptr;
  if (device.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device.subsystem = false;
}

// ---- streams -----------------------------------------------------------------------------------

Soundstream* sound_open(const void* data, uint32_t size, bool loop) {
  if (!data) {
    fail(SOUND_ERR_INVALID_PARAM);
    return nullptr;
  }
  Soundstream* s = new (std::nothrow) Soundstream{};
  if (!s) {
    fail(SOUND_ERR_MEMORY);
    return nullptr;
  }
  s->data = static_cast<const unsigned char*>(data);
  s->size = size;
  s->loop = loop;
  if (ov_open_callbacks(s, &s->vorbis, nullptr, 0, MEMORY_CALLBACKS) != 0) {
    // Not Ogg Vorbis, or its headers are damaged: the decoder cleans up after itself.
    delete s;
    fail(SOUND_ERR_FILE_FORMAT);
    return nullptr;
  }
  vorbis_info* info = ov_info(&s->vorbis, -1);
  s->length = ov_pcm_total(&s->vorbis, -1);
  // We play mono or stereo at the output rate; anything else would need a resampler or a mix.
  if (!info || info->rate != device.rate || info->channels < 1 || info->channels > 2 ||
      s->length < 0) {
    ov_clear(&s->vorbis);
    delete s;
    fail(SOUND_ERR_FILE_FORMAT);
    return nullptr;
  }
  // vorbisfile leaves a chained file (more than one link) at its last link once it has found
  // them all: its first links would be skipped.
  if (ov_streams(&s->vorbis) > 1 && ov_pcm_seek(&s->vorbis, 0) != 0) {
    ov_clear(&s->vorbis);
    delete s;
    fail(SOUND_ERR_FILE_FORMAT);
    return nullptr;
  }
  s->filechannels = info->channels;
  heard_hold(s->heard, 0);
  return s;
}

void sound_setendcallback(Soundstream* stream, Soundcallback callback, void* user) {
  if (!stream) return;
  lock();
  stream->endcallback = callback;
  stream->enduser = user;
  unlock();
}

int sound_play(Soundstream* stream) {
  if (!stream) {
    fail(SOUND_ERR_INVALID_PARAM);
    return -1;
  }
  if (!device.open) {
    fail(SOUND_ERR_UNINITIALIZED);
    return -1;
  }
  lock();
  bool busy = device.current && device.current != stream;
  if (!busy) device.current = stream;
  unlock();
  if (busy) {
    fail(SOUND_ERR_CHANNEL_ALLOC);
    return -1;
  }
  if (device.id) SDL_PauseAudioDevice(device.id, 0);
  return 0;
}

int32_t sound_gettime(Soundstream* stream) {
  if (!stream) return 0;
  const Heard& h = stream->heard;
  for (;;) {
    uint32_t before = h.sequence.load(std::memory_order_acquire);
    if (before & 1) continue;
    int64_t held = h.held.load(std::memory_order_relaxed);
    uint64_t stamp = h.stamp.load(std::memory_order_relaxed);
    int count = h.pieces.load(std::memory_order_relaxed);
    int64_t bufferframe = 0, trackframe = 0;
    int advancing = 0;
    uint64_t now = SDL_GetPerformanceCounter();
    // Frames played of the latest buffer: the time since it was handed, at most all of it.
    double seconds = now > stamp ? double(now - stamp) / double(SDL_GetPerformanceFrequency()) : 0;
    int64_t played = std::min<int64_t>(int64_t(seconds * device.rate), device.bufferframes);
    for (int i = 0; i < count && i < MAXPIECES; ++i) {
      int64_t at = h.piece[i].bufferframe.load(std::memory_order_relaxed);
      if (i > 0 && at > played) break;
      bufferframe = at;
      trackframe = h.piece[i].trackframe.load(std::memory_order_relaxed);
      advancing = h.piece[i].advancing.load(std::memory_order_relaxed);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    if (h.sequence.load(std::memory_order_relaxed) != before) continue;
    if (held >= 0) return frames_to_ms(held);
    return frames_to_ms(trackframe + (advancing ? played - bufferframe : 0));
  }
}

int64_t sound_length(Soundstream* stream) { return stream ? stream->length : 0; }

void sound_settime(Soundstream* stream, int32_t ms) {
  if (!stream) return;
  // Rounded up, so that the position read back right after is the one set.
  int64_t frame = std::clamp<int64_t>((int64_t(ms) * device.rate + 999) / 1000, 0, stream->length);
  if (device.manual) {
    heard_hold(stream->heard, frame);  // nothing is decoded in manual mode
    return;
  }
  lock();
  if (ov_pcm_seek(&stream->vorbis, frame) == 0) {
    stream->decodeframe = frame;
    clear_damage(stream);
    stream->damaged.store(false, std::memory_order_release);
    stream->ended = false;
    stream->endheard = false;
    // The position is the target from now on; it starts to advance when the device takes
    // the first buffer decoded from there (what is still buffered is the old music).
    heard_hold(stream->heard, frame);
  }
  unlock();
}

void sound_render(Soundstream* stream, int16_t* out, int frames) {
  if (!stream || frames <= 0) return;
  lock();
  if (device.current == stream) {
    std::memset(out, 0, size_t(frames) * FRAMEBYTES);  // the device plays this one
  } else {
    render(stream, out, frames, SDL_GetPerformanceCounter());
  }
  unlock();
}

bool sound_damaged(Soundstream* stream) {
  return stream && stream->damaged.load(std::memory_order_acquire);
}

int64_t sound_lost(Soundstream* stream) { return stream ? stream->lost : 0; }

void sound_streamclose(Soundstream* stream) {
  if (!stream) return;
  lock();
  if (device.current == stream) device.current = nullptr;
  unlock();
  ov_clear(&stream->vorbis);
  delete stream;
}

void sound_hold(bool hold) {
  if (device.id) SDL_PauseAudioDevice(device.id, hold ? 1 : 0);
}

// ---- manual mode --------------------------------------------------------------------------------

void sound_setmanual(bool manual) { device.manual = manual; }

void sound_manualtime(int32_t ms) {
  if (device.manual && device.current) sound_settime(device.current, ms);
}

}  // namespace platform

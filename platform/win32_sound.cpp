// The sound stream over waveOut and libvorbisfile: one output device, one channel, Ogg Vorbis
// decoded from memory on a thread of our own that keeps a few buffers queued on the device.
//
// The play position is what has been heard. Every buffer handed to the device is given the
// device frame at which it will start to play (the frames handed before it), and each piece of
// the track in it (a loop's end and its start, the end followed by silence) is recorded with its
// device frame. The device reports the frame it is playing (waveOutGetPosition); the position is
// the track frame of the piece being played plus the frames played of it. A seek forgets the
// pieces still queued, so the position stands at the target until the first buffer decoded from
// there is heard.
//
// Without an output device (no sound card, or none Windows can open) the stream plays silent:
// the same thread hands its buffers to nobody, on the system's performance counter, so the clock,
// the loop and the end notification behave as with a device. This is said once on standard error.
//
// In manual mode (the capture's way, for tests) no device opens: the position is only ever set.
#include "platform/win32_internal.h"

#include <mmsystem.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace platform {

namespace {

constexpr float PLAYER_VERSION = 3.71f;  // the oldest player the demo accepts
constexpr int CHANNELS = 2;
constexpr int FRAMEBYTES = CHANNELS * 2;
constexpr int BUFFERS = 4;               // queued on the device: about 190 ms at 44.1 kHz
constexpr int MAXPIECES = 8;             // pieces of the track per buffer
constexpr int RING = BUFFERS * MAXPIECES * 2;  // pieces remembered: every queued buffer's
constexpr DWORD WAIT_MS = 10;            // the silent device's step, and the thread's longest nap

struct Piece {
  int64_t deviceframe;  // where the piece starts on the device's clock
  int64_t trackframe;   // the track frame heard there
  bool advancing;       // false for the silence after the end: the position stands
};

// What the position is computed from: the pieces handed to the device, oldest first.
struct Heard {
  Piece ring[RING];
  int first = 0, count = 0;
  int64_t held = 0;      // the position while no piece is known (opened, or just seeked)
  int64_t handedend = 0; // the device frame where the data handed so far ends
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
  bool resync;
  int64_t sincehole;
  int64_t silence;
  int16_t stash[4096];
  int stashframes, stashat;
  std::atomic<bool> damaged;
  int64_t lost;

  // decoder state, touched only under the device lock
  int64_t decodeframe;
  bool ended;
  bool endsent;

  Heard heard;  // under the position lock
};

namespace {

struct Buffer {
  WAVEHDR header;
  int16_t* samples;
  int64_t deviceframe;      // where it starts on the device's clock
  bool queued;              // handed to the device and not yet played out
  Soundstream* endof;       // the stream whose end this buffer holds, or null
};

struct Device {
  bool manual = false;
  bool open = false;
  bool silent = false;      // no output device: buffers are played to nobody, on the clock
  bool toldsilent = false;
  HWAVEOUT wave = nullptr;
  HANDLE event = nullptr;   // set by the device when a buffer is done
  HANDLE thread = nullptr;
  std::atomic<bool> stopping{false};
  int rate = SOUND_RATE;
  int bufferframes = SOUND_BUFFERFRAMES;
  Buffer buffers[BUFFERS];
  int next = 0;             // the buffer that is played out first
  int64_t handed = 0;       // device frames handed over so far
  // the silent device's clock
  LARGE_INTEGER frequency{}, started{};
  int64_t heldframes = 0;   // frames the clock stood still while held
  LARGE_INTEGER heldsince{};
  bool holding = false;
  Soundstream* current = nullptr;  // the stream on the channel, changed under the lock
};

Device device;
int lasterror = SOUND_OK;
CRITICAL_SECTION decodelock;  // the decoders and device.current
CRITICAL_SECTION heardlock;   // every stream's Heard; held only for a few instructions
INIT_ONCE locksonce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK initlocks(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&decodelock);
  InitializeCriticalSection(&heardlock);
  return TRUE;
}

void ensurelocks() { InitOnceExecuteOnce(&locksonce, initlocks, nullptr, nullptr); }

bool fail(int code) {
  lasterror = code;
  return false;
}

int32_t frames_to_ms(int64_t frames) { return int32_t(frames * 1000 / device.rate); }

// ---- the device's clock ----------------------------------------------------------------------

// The device frame being played now.
int64_t deviceposition() {
  if (device.silent) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (device.holding) now = device.heldsince;
    int64_t ticks = now.QuadPart - device.started.QuadPart;
    return ticks * device.rate / device.frequency.QuadPart - device.heldframes;
  }
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  if (!device.wave || waveOutGetPosition(device.wave, &time, sizeof time) != MMSYSERR_NOERROR)
    return 0;
  if (time.wType == TIME_BYTES) return int64_t(time.u.cb) / FRAMEBYTES;
  return int64_t(time.u.sample);
}

// ---- the heard position ------------------------------------------------------------------------

void heard_hold(Heard& h, int64_t frame) {
  EnterCriticalSection(&heardlock);
  h.count = 0;
  h.first = 0;
  h.held = frame;
  LeaveCriticalSection(&heardlock);
}

void heard_add(Heard& h, const Piece& piece) {
  if (h.count == RING) {
    h.first = (h.first + 1) % RING;
    h.count--;
  }
  h.ring[(h.first + h.count) % RING] = piece;
  h.count++;
}

int64_t heard_frame(const Heard& h, int64_t position) {
  EnterCriticalSection(&heardlock);
  int64_t frame = h.held;
  position = std::min(position, h.handedend);
  for (int i = h.count - 1; i >= 0; i--) {
    const Piece& p = h.ring[(h.first + i) % RING];
    if (p.deviceframe <= position || i == 0) {
      frame = p.trackframe;
      if (p.advancing && position > p.deviceframe) frame += position - p.deviceframe;
      break;
    }
  }
  LeaveCriticalSection(&heardlock);
  return frame;
}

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

// ---- decoding ----------------------------------------------------------------------------------

constexpr int64_t RESYNC_WINDOW = SOUND_RATE * 2;  // frames after a hole within which the
                                                   // decoder finds its place again

void clear_damage(Soundstream* s) {
  s->resync = false;
  s->sincehole = 0;
  s->silence = 0;
  s->stashframes = s->stashat = 0;
}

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
                       0, 2, 1, &link);  // little-endian 16-bit signed, as the device takes it
    if (got == OV_HOLE) {
      s->resync = true;
      s->sincehole = 0;
      continue;
    }
    if (got < 0) return -1;
    if (got == 0) {
      if (s->decodeframe < s->length) {  // the data ends before its last good page's length
        s->silence = s->length - s->decodeframe;
        continue;
      }
      return 0;
    }
    vorbis_info* info = ov_info(&s->vorbis, link);
    if (!info || info->channels != s->filechannels) return -1;
    int n = int(got / (2 * s->filechannels));
    s->stashframes = n;
    s->stashat = 0;
    if (s->resync) {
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

// Fills `frames` stereo frames that will start to play at device frame `deviceframe` (or, for
// a stream not on the device, nowhere: deviceframe < 0), records the pieces, and answers whether
// the buffer holds the end of a non-looping track. Under the decode lock.
bool render(Soundstream* s, int16_t* out, int frames, int64_t deviceframe) {
  Piece pieces[MAXPIECES];
  int count = 0;
  auto start_piece = [&](int64_t at, int64_t track, bool advancing) {
    if (count < MAXPIECES) pieces[count++] = {deviceframe + at, track, advancing};
  };

  bool holdsend = false;
  int done = 0;
  bool wrapped_empty = false;
  if (!s->ended) start_piece(0, s->decodeframe, true);
  while (done < frames && !s->ended) {
    int n = decode(s, out + 2 * done, frames - done);
    if (n < 0) {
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
      start_piece(done, 0, true);
      continue;
    }
    s->ended = true;
    holdsend = !s->loop;
  }
  if (done < frames) {
    if (s->damaged.load(std::memory_order_relaxed)) s->lost += frames - done;
    if (count == 0 || pieces[count - 1].deviceframe != deviceframe + done) {
      start_piece(done, s->decodeframe, false);
    } else {
      pieces[count - 1].advancing = false;
    }
    std::memset(out + 2 * done, 0, size_t(frames - done) * FRAMEBYTES);
  }

  if (deviceframe >= 0) {
    EnterCriticalSection(&heardlock);
    for (int i = 0; i < count; i++) heard_add(s->heard, pieces[i]);
    s->heard.handedend = deviceframe + frames;
    LeaveCriticalSection(&heardlock);
  }
  return holdsend;
}

// ---- the device's thread --------------------------------------------------------------------

// Fills buffer k with what comes next and hands it over.
void handover(int k) {
  Buffer& b = device.buffers[k];
  EnterCriticalSection(&decodelock);
  b.deviceframe = device.handed;
  b.endof = nullptr;
  if (Soundstream* s = device.current) {
    if (render(s, b.samples, device.bufferframes, b.deviceframe)) b.endof = s;
  } else {
    std::memset(b.samples, 0, size_t(device.bufferframes) * FRAMEBYTES);
  }
  device.handed += device.bufferframes;
  LeaveCriticalSection(&decodelock);
  b.queued = true;
  if (!device.silent) waveOutWrite(device.wave, &b.header, sizeof b.header);
}

bool playedout(const Buffer& b) {
  if (!b.queued) return true;
  if (device.silent) return deviceposition() >= b.deviceframe + device.bufferframes;
  return (b.header.dwFlags & WHDR_DONE) != 0;
}

// A buffer holding a track's end has been heard: the notification, once, from this thread.
void heard_out(Buffer& b) {
  b.queued = false;
  Soundstream* s = b.endof;
  b.endof = nullptr;
  if (!s) return;
  Soundcallback callback = nullptr;
  void* user = nullptr;
  EnterCriticalSection(&decodelock);
  if (s == device.current && s->ended && !s->endsent) {
    s->endsent = true;
    callback = s->endcallback;
    user = s->enduser;
  }
  LeaveCriticalSection(&decodelock);
  if (callback) callback(s, nullptr, 0, user);
}

DWORD WINAPI devicethread(LPVOID) {
  for (int k = 0; k < BUFFERS; k++) handover(k);
  while (!device.stopping.load()) {
    if (device.silent) {
      Sleep(WAIT_MS / 2);
    } else {
      WaitForSingleObject(device.event, WAIT_MS);
    }
    while (!device.stopping.load() && playedout(device.buffers[device.next])) {
      heard_out(device.buffers[device.next]);
      handover(device.next);
      device.next = (device.next + 1) % BUFFERS;
    }
  }
  return 0;
}

bool opendevice(int rate) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = CHANNELS;
  format.nSamplesPerSec = DWORD(rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = FRAMEBYTES;
  format.nAvgBytesPerSec = DWORD(rate) * FRAMEBYTES;
  device.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (waveOutGetNumDevs() == 0 ||
      waveOutOpen(&device.wave, WAVE_MAPPER, &format, DWORD_PTR(device.event), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    device.wave = nullptr;
    return false;
  }
  return true;
}

}  // namespace

// ---- the device --------------------------------------------------------------------------------

float sound_version() { return PLAYER_VERSION; }

int sound_error() { return lasterror; }

bool sound_init(int rate) {
  ensurelocks();
  if (device.open) return true;
  device.rate = rate;
  device.current = nullptr;
  device.open = true;
  lasterror = SOUND_OK;
  if (device.manual) return true;

  device.silent = !opendevice(rate);
  if (device.silent && !device.toldsilent) {
    device.toldsilent = true;
    std::fprintf(stderr, "ondrisk: no audio device: the music runs silent, timed by the system clock\n");
    std::fflush(stderr);
  }
  QueryPerformanceFrequency(&device.frequency);
  QueryPerformanceCounter(&device.started);
  device.heldframes = 0;
  device.holding = false;
  device.handed = 0;
  device.next = 0;
  for (Buffer& b : device.buffers) {
    b = Buffer{};
    b.samples = new int16_t[size_t(device.bufferframes) * CHANNELS];
    b.header.lpData = reinterpret_cast<LPSTR>(b.samples);
    b.header.dwBufferLength = DWORD(device.bufferframes) * FRAMEBYTES;
    if (!device.silent) waveOutPrepareHeader(device.wave, &b.header, sizeof b.header);
  }
  device.stopping = false;
  device.thread = CreateThread(nullptr, 0, devicethread, nullptr, 0, nullptr);
  if (!device.thread) {
    sound_close();
    return fail(SOUND_ERR_INIT);
  }
  return true;
}

void sound_close() {
  ensurelocks();
  if (device.thread) {
    device.stopping = true;
    if (device.event) SetEvent(device.event);
    WaitForSingleObject(device.thread, INFINITE);
    CloseHandle(device.thread);
    device.thread = nullptr;
  }
  if (device.wave) {
    waveOutReset(device.wave);
    for (Buffer& b : device.buffers)
      if (b.samples) waveOutUnprepareHeader(device.wave, &b.header, sizeof b.header);
    waveOutClose(device.wave);
    device.wave = nullptr;
  }
  for (Buffer& b : device.buffers) {
    delete[] b.samples;
    b = Buffer{};
  }
  if (device.event) CloseHandle(device.event);
  device.event = nullptr;
  device.open = false;
  device.silent = false;
  device.current = nullptr;
}

// ---- streams -----------------------------------------------------------------------------------

Soundstream* sound_open(const void* data, uint32_t size, bool loop) {
  ensurelocks();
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
    delete s;
    fail(SOUND_ERR_FILE_FORMAT);
    return nullptr;
  }
  vorbis_info* info = ov_info(&s->vorbis, -1);
  s->length = ov_pcm_total(&s->vorbis, -1);
  if (!info || info->rate != device.rate || info->channels < 1 || info->channels > 2 ||
      s->length < 0 || (ov_streams(&s->vorbis) > 1 && ov_pcm_seek(&s->vorbis, 0) != 0)) {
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
  EnterCriticalSection(&decodelock);
  stream->endcallback = callback;
  stream->enduser = user;
  LeaveCriticalSection(&decodelock);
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
  EnterCriticalSection(&decodelock);
  bool busy = device.current && device.current != stream;
  if (!busy) device.current = stream;
  LeaveCriticalSection(&decodelock);
  if (busy) {
    fail(SOUND_ERR_CHANNEL_ALLOC);
    return -1;
  }
  return 0;
}

int32_t sound_gettime(Soundstream* stream) {
  if (!stream) return 0;
  if (device.manual || !device.open) return frames_to_ms(heard_frame(stream->heard, -1));
  return frames_to_ms(heard_frame(stream->heard, deviceposition()));
}

int64_t sound_length(Soundstream* stream) { return stream ? stream->length : 0; }

void sound_settime(Soundstream* stream, int32_t ms) {
  if (!stream) return;
  // Rounded up, so that the position read back right after is the one set.
  int64_t frame = std::clamp<int64_t>((int64_t(ms) * device.rate + 999) / 1000, 0, stream->length);
  if (device.manual) {
    heard_hold(stream->heard, frame);
    return;
  }
  EnterCriticalSection(&decodelock);
  if (ov_pcm_seek(&stream->vorbis, frame) == 0) {
    stream->decodeframe = frame;
    clear_damage(stream);
    stream->damaged.store(false, std::memory_order_release);
    stream->ended = false;
    heard_hold(stream->heard, frame);
  }
  LeaveCriticalSection(&decodelock);
}

void sound_render(Soundstream* stream, int16_t* out, int frames) {
  if (!stream || frames <= 0) return;
  EnterCriticalSection(&decodelock);
  if (device.current == stream) {
    std::memset(out, 0, size_t(frames) * FRAMEBYTES);
  } else {
    render(stream, out, frames, -1);
  }
  LeaveCriticalSection(&decodelock);
}

bool sound_damaged(Soundstream* stream) {
  return stream && stream->damaged.load(std::memory_order_acquire);
}

int64_t sound_lost(Soundstream* stream) { return stream ? stream->lost : 0; }

void sound_streamclose(Soundstream* stream) {
  if (!stream) return;
  EnterCriticalSection(&decodelock);
  if (device.current == stream) device.current = nullptr;
  for (Buffer& b : device.buffers)
    if (b.endof == stream) b.endof = nullptr;
  LeaveCriticalSection(&decodelock);
  ov_clear(&stream->vorbis);
  delete stream;
}

void sound_hold(bool hold) {
  if (!device.open || device.manual || hold == device.holding) return;
  if (device.silent) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (hold) {
      device.heldsince = now;
    } else {
      device.heldframes +=
          (now.QuadPart - device.heldsince.QuadPart) * device.rate / device.frequency.QuadPart;
    }
  } else if (hold) {
    waveOutPause(device.wave);
  } else {
    waveOutRestart(device.wave);
  }
  device.holding = hold;
}

// ---- manual mode --------------------------------------------------------------------------------

void sound_setmanual(bool manual) { device.manual = manual; }

void sound_manualtime(int32_t ms) {
  if (device.manual && device.current) sound_settime(device.current, ms);
}

}  // namespace platform

// The soundtrack: the Ogg Vorbis track read from the package by the demo's own loader, measured
// by the demo's own player (so a damaged track has the length the demo plays it for, and a short
// one is refused with the demo's words). A soundtrack that is encoded takes its samples from that
// player too, so that it is what the demo plays, silence where the demo plays silence; the
// track's own packets, demuxed from memory by libavformat, are what a copied soundtrack holds.
//
// The packets' times are counted here, in samples, from the packets themselves: a Vorbis packet
// gives a quarter of its block and a quarter of the one before (the first packet of the stream
// gives nothing), as libvorbis decodes it. The Ogg demuxer's own timestamps stray by a few
// hundred samples at some page starts where the block size changes; counted, every packet sits
// where the demo's player hears it.
extern "C" {
#include <libavcodec/vorbis_parser.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "assets/package.h"
#include "demo/timeline.h"
#include "music/music.h"
#include "platform/platform.h"
#include "tools/capture/capture.h"

struct Trackreader {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  size_t offset = 0;  // in the track's bytes
  int stream = -1;
  AVPacket* packet = nullptr;
  AVVorbisParseContext* parser = nullptr;  // block sizes of the packets
  int64_t position = -1;  // the sample the next packet's output starts at; -1 before the first
};

namespace {

constexpr int IOBUFFER = 65536;

const uint8_t* trackdata = nullptr;
size_t tracksize = 0;
double tracklength = 0;
int trackrate = 0;

int readmemory(void* opaque, uint8_t* out, int size) {
  Trackreader* r = static_cast<Trackreader*>(opaque);
  size_t n = std::min(size_t(size), tracksize - r->offset);
  if (n == 0) return AVERROR_EOF;
  std::memcpy(out, trackdata + r->offset, n);
  r->offset += n;
  return int(n);
}

int64_t seekmemory(void* opaque, int64_t offset, int whence) {
  Trackreader* r = static_cast<Trackreader*>(opaque);
  if (whence == AVSEEK_SIZE) return int64_t(tracksize);
  int64_t base = (whence & 3) == SEEK_CUR ? int64_t(r->offset) : (whence & 3) == SEEK_END ? int64_t(tracksize) : 0;
  int64_t target = base + offset;
  if (target < 0 || target > int64_t(tracksize)) return AVERROR(EINVAL);
  r->offset = size_t(target);
  return target;
}

// libav's own log: a damaged track makes it say the same thing hundreds of times. Its first
// warning or error becomes one line of ours, naming what said it (libav's own prefix, the
// context's address, means nothing to a user); the rest stay unsaid. While held, that first
// message is kept for the caller instead of said.
std::mutex logmutex;
bool logged = false;
bool loghold = false;
std::string logheld;
std::string logsource;  // what demuxers and decoders read now, when not the track

// Who is speaking, from the kind of context that logs: readers and decoders read the track unless
// a source was named; an encoder is named by its codec; a muxer writes the video.
std::string speaker(void* context) {
  AVClassCategory category = AV_CLASS_CATEGORY_NA;
  const char* item = "";
  if (context) {
    const AVClass* c = *static_cast<const AVClass**>(context);
    if (c) {
      category = c->get_category ? c->get_category(context) : c->category;
      if (c->item_name) item = c->item_name(context);
    }
  }
  switch (category) {
    case AV_CLASS_CATEGORY_ENCODER: return std::string("the ") + item + " encoder";
    case AV_CLASS_CATEGORY_MUXER:
    case AV_CLASS_CATEGORY_OUTPUT: return "the video's writer";
    default: return logsource.empty() ? "the video's sound reader" : logsource;
  }
}

void avlog(void* context, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_WARNING) return;
  std::lock_guard<std::mutex> hold(logmutex);
  if (logged) return;
  char text[512];
  int prefix = 0;  // without "[name @ 0x...]"
  av_log_format_line2(context, level, format, arguments, text, sizeof text, &prefix);
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == ' ')) text[--n] = '\0';
  for (char* c = text; *c; c++)
    if (*c == '\n' || *c == '\r') *c = ' ';
  if (loghold) {
    if (logheld.empty()) logheld = text;
    return;
  }
  logged = true;
  const std::string who = speaker(context);
  capture_progressbreak();
  if (who == "the video's sound reader")
    std::fprintf(stderr,
                 "ondrisk-capture: warning: the video's sound reader reports %s (said once; the "
                 "track is timed as the demo plays it)\n",
                 text);
  else
    std::fprintf(stderr, "ondrisk-capture: warning: %s reports %s (said once)\n", who.c_str(), text);
}

std::string averror(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

void capture_logsource(const std::string& source) {
  std::lock_guard<std::mutex> hold(logmutex);
  logsource = source;
}

void capture_loghold(bool hold) {
  std::lock_guard<std::mutex> lock(logmutex);
  loghold = hold;
  logheld.clear();
}

std::string capture_logheld() {
  std::lock_guard<std::mutex> hold(logmutex);
  std::string text;
  text.swap(logheld);
  return text;
}

bool capture_trackopen(std::string* error) {
  av_log_set_callback(avlog);
  trackdata = static_cast<const uint8_t*>(vaneFileload(CAPTURE_TRACK));
  tracksize = vaneFilesize(CAPTURE_TRACK);
  // The length the demo's player gives it, checked against the timeline as the demo checks it.
  musicneeded = TIMELINE_END;
  platform::Soundstream* played = vaneMusicopen(CAPTURE_TRACK, trackdata, uint32_t(tracksize), false);
  tracklength = double(platform::sound_length(played)) / platform::SOUND_RATE;
  platform::sound_streamclose(played);
  Trackreader* reader = capture_trackreader(error);
  if (!reader) return false;
  trackrate = capture_trackparameters(reader)->sample_rate;
  capture_trackclose(reader);
  if (tracklength <= 0 || trackrate <= 0) {
    *error = std::string(CAPTURE_TRACK) + " in the package has no length";
    return false;
  }
  return true;
}

double capture_tracklength() { return tracklength; }

platform::Soundstream* capture_trackplay(int64_t from, std::string* error) {
  platform::Soundstream* s = platform::sound_open(trackdata, uint32_t(tracksize), false);
  if (!s) {
    *error = std::string("cannot play ") + CAPTURE_TRACK + " from the package";
    return nullptr;
  }
  // The player decodes from the start, as the demo hears the track from its start: the frames
  // before `from` are rendered and dropped, so that what follows is exactly what the demo plays.
  std::vector<int16_t> skipped(2 * 8192);
  for (int64_t left = from; left > 0;) {
    const int n = int(std::min<int64_t>(left, 8192));
    platform::sound_render(s, skipped.data(), n);
    left -= n;
  }
  return s;
}

bool capture_trackdamaged(int64_t until, std::string* error, bool* damaged) {
  platform::Soundstream* s = capture_trackplay(until, error);
  if (!s) return false;
  *damaged = platform::sound_lost(s) > 0;
  platform::sound_streamclose(s);
  return true;
}
int capture_trackrate() { return trackrate; }

Trackreader* capture_trackreader(std::string* error) {
  Trackreader* r = new Trackreader;
  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(IOBUFFER));
  r->io = avio_alloc_context(buffer, IOBUFFER, 0, r, readmemory, nullptr, seekmemory);
  r->format = avformat_alloc_context();
  r->format->pb = r->io;
  r->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  int code = avformat_open_input(&r->format, nullptr, av_find_input_format("ogg"), nullptr);
  if (code >= 0) code = avformat_find_stream_info(r->format, nullptr);
  if (code >= 0) code = av_find_best_stream(r->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (code < 0) {
    *error = std::string("cannot read ") + CAPTURE_TRACK + " from the package: " + averror(code);
    capture_trackclose(r);
    return nullptr;
  }
  r->stream = code;
  // The stream's time base is one sample: positions and durations are counted in samples.
  AVStream* stream = r->format->streams[r->stream];
  if (stream->time_base.num != 1 || stream->time_base.den != stream->codecpar->sample_rate) {
    *error = std::string(CAPTURE_TRACK) + " does not count its time in samples";
    capture_trackclose(r);
    return nullptr;
  }
  if (stream->codecpar->codec_id != AV_CODEC_ID_VORBIS ||
      !(r->parser = av_vorbis_parse_init(stream->codecpar->extradata, stream->codecpar->extradata_size))) {
    *error = std::string(CAPTURE_TRACK) + " is not an Ogg Vorbis track";
    capture_trackclose(r);
    return nullptr;
  }
  r->packet = av_packet_alloc();
  return r;
}

const AVCodecParameters* capture_trackparameters(Trackreader* r) {
  return r->format->streams[r->stream]->codecpar;
}

AVPacket* capture_trackpacket(Trackreader* r) {
  for (;;) {
    av_packet_unref(r->packet);
    if (av_read_frame(r->format, r->packet) < 0) return nullptr;
    if (r->packet->stream_index != r->stream) continue;
    const int samples = av_vorbis_parse_frame(r->parser, r->packet->data, r->packet->size);
    AVPacket* p = r->packet;
    av_packet_free_side_data(p);  // the demuxer's trimming, in its own times
    if (r->position < 0) {
      r->position = 0;  // the stream's first packet only starts the overlap
      p->duration = 0;
    } else {
      p->duration = samples;
    }
    p->pts = p->dts = r->position;
    r->position += p->duration;
    return p;
  }
}

void capture_trackclose(Trackreader* r) {
  if (!r) return;
  av_packet_free(&r->packet);
  av_vorbis_parse_free(&r->parser);
  if (r->format) avformat_close_input(&r->format);
  if (r->io) {
    av_freep(&r->io->buffer);
    avio_context_free(&r->io);
  }
  delete r;
}

// The soundtrack: the Ogg Vorbis track read from the package by the demo's own loader, and
// demuxed from memory by libavformat for the video's audio (copied or decoded).
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <cstdlib>
#include <cstring>

#include "assets/package.h"
#include "tools/capture/capture.h"

struct Trackreader {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  size_t position = 0;  // in the track's bytes
  int stream = -1;
  AVPacket* packet = nullptr;
};

namespace {

constexpr int IOBUFFER = 65536;

const uint8_t* trackdata = nullptr;
size_t tracksize = 0;
double tracklength = 0;
int trackrate = 0;

int readmemory(void* opaque, uint8_t* out, int size) {
  Trackreader* r = static_cast<Trackreader*>(opaque);
  size_t n = std::min(size_t(size), tracksize - r->position);
  if (n == 0) return AVERROR_EOF;
  std::memcpy(out, trackdata + r->position, n);
  r->position += n;
  return int(n);
}

int64_t seekmemory(void* opaque, int64_t offset, int whence) {
  Trackreader* r = static_cast<Trackreader*>(opaque);
  if (whence == AVSEEK_SIZE) return int64_t(tracksize);
  int64_t base = (whence & 3) == SEEK_CUR ? int64_t(r->position) : (whence & 3) == SEEK_END ? int64_t(tracksize) : 0;
  int64_t target = base + offset;
  if (target < 0 || target > int64_t(tracksize)) return AVERROR(EINVAL);
  r->position = size_t(target);
  return target;
}

std::string averror(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

bool capture_trackopen(std::string* error) {
  trackdata = static_cast<const uint8_t*>(vaneFileload(CAPTURE_TRACK));
  tracksize = vaneFilesize(CAPTURE_TRACK);
  Trackreader* reader = capture_trackreader(error);
  if (!reader) return false;
  AVStream* stream = reader->format->streams[reader->stream];
  trackrate = stream->codecpar->sample_rate;
  if (stream->duration > 0) {
    tracklength = double(stream->duration) * av_q2d(stream->time_base);
  } else {
    // No length in the headers: the last packet's end is the track's.
    int64_t end = 0;
    while (AVPacket* p = capture_trackpacket(reader)) end = std::max(end, p->pts + p->duration);
    tracklength = double(end) / trackrate;
  }
  capture_trackclose(reader);
  if (tracklength <= 0 || trackrate <= 0) {
    *error = std::string(CAPTURE_TRACK) + " in the package has no length";
    return false;
  }
  return true;
}

double capture_tracklength() { return tracklength; }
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
    if (r->packet->stream_index == r->stream) return r->packet;
  }
}

void capture_trackclose(Trackreader* r) {
  if (!r) return;
  av_packet_free(&r->packet);
  if (r->format) avformat_close_input(&r->format);
  if (r->io) {
    av_freep(&r->io->buffer);
    avio_context_free(&r->io);
  }
  delete r;
}

// The join of a render farm's parts: each part is a video of its share of a range's frames,
// without the soundtrack, labelled with its place (capture_partlabel). The join checks that the
// parts make the range exactly once, in one size, frame rate and codec, and writes their packets
// as they are, one part after the other, with the soundtrack put in once for the whole range, so
// that the sound runs on across the parts' boundaries.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <string>
#include <vector>

#include "tools/capture/capture.h"

namespace {

struct Part {
  std::string path;
  AVFormatContext* format = nullptr;
  int stream = -1;
  Capturepart label;
};

std::string frames(int64_t from, int64_t to) {
  return to - from == 1 ? "frame " + std::to_string(from)
                        : "frames " + std::to_string(from) + " to " + std::to_string(to - 1);
}

std::string sizeof_(const AVCodecParameters* p) { return std::to_string(p->width) + " x " + std::to_string(p->height); }

void closeall(std::vector<Part>& parts) {
  for (Part& p : parts) avformat_close_input(&p.format);
}

}  // namespace

void capture_join(const Captureoptions& o, const std::string& partial) {
  av_log_set_level(AV_LOG_ERROR);
  std::vector<Part> parts;
  auto fail = [&](const std::string& why) {
    closeall(parts);
    capture_fail("--join: " + why);
  };
  for (const std::string& path : o.join) {
    Part p;
    p.path = path;
    int code = avformat_open_input(&p.format, path.c_str(), nullptr, nullptr);
    if (code < 0) {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      av_strerror(code, text, sizeof text);
      fail("cannot read " + path + ": " + text);
    }
    parts.push_back(p);
    Part& part = parts.back();
    avformat_find_stream_info(part.format, nullptr);
    const AVDictionaryEntry* comment = av_dict_get(part.format->metadata, "comment", nullptr, 0);
    if (!comment || !capture_readpartlabel(comment->value, &part.label))
      fail(path + " is not a part made with --part K/N");
    part.stream = av_find_best_stream(part.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (part.stream < 0) fail(path + " holds no video");
  }

  // They fit together: one range, one picture, each frame once.
  const Part& one = parts.front();
  const AVCodecParameters* video = one.format->streams[one.stream]->codecpar;
  for (const Part& p : parts) {
    const AVCodecParameters* c = p.format->streams[p.stream]->codecpar;
    const Capturepart& a = p.label;
    const Capturepart& b = one.label;
    const std::string against = ", where " + one.path + " has ";
    if (a.parts != b.parts || a.rangeframes != b.rangeframes || a.startseconds != b.startseconds)
      fail(p.path + " is a part of another range: " + std::to_string(a.parts) + " parts of " +
           std::to_string(a.rangeframes) + " frames" + against + std::to_string(b.parts) + " of " +
           std::to_string(b.rangeframes));
    if (a.fps != b.fps) fail(p.path + " has " + std::to_string(a.fps) + " fps" + against + std::to_string(b.fps));
    if (c->width != video->width || c->height != video->height)
      fail(p.path + " is " + sizeof_(c) + against + sizeof_(video));
    if (c->codec_id != video->codec_id || c->format != video->format)
      fail(p.path + " is " + avcodec_get_name(c->codec_id) + " " +
           av_get_pix_fmt_name(AVPixelFormat(c->format)) + against + avcodec_get_name(video->codec_id) + " " +
           av_get_pix_fmt_name(AVPixelFormat(video->format)));
  }
  std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
    return a.label.first != b.label.first ? a.label.first < b.label.first : a.label.part < b.label.part;
  });
  const int64_t total = one.label.rangeframes;
  const int count = parts.front().label.parts;
  int64_t next = 0;
  const Part* before = nullptr;
  // The part that should hold a missing frame, named as --part names it.
  auto owner = [&](int64_t frame) {
    for (int k = 1; k <= count; k++)
      if (frame < total * k / count) return std::to_string(k) + "/" + std::to_string(count);
    return std::to_string(count) + "/" + std::to_string(count);
  };
  for (const Part& p : parts) {
    const int64_t from = p.label.first, to = p.label.first + p.label.frames;
    if (from > next)
      fail(frames(next, from) + " are missing between " + (before ? before->path : std::string("the start")) +
           " and " + p.path + ": part " + owner(next) + " is not given");
    if (from < next)
      fail(p.path + " (part " + std::to_string(p.label.part) + "/" + std::to_string(count) + ") overlaps " +
           before->path + " in " + frames(from, std::min(to, next)));
    next = to;
    before = &p;
  }
  if (next < total)
    fail(frames(next, total) + " are missing after " + before->path + ": part " + owner(next) + " is not given");

  // The container takes the parts' codec.
  const Capturecodec* codec = nullptr;
  for (int i = 0; i < CAPTURE_CODECCOUNT; i++)
    if (std::string(avcodec_get_name(video->codec_id)) == CAPTURE_CODECS[i].codecname) codec = &CAPTURE_CODECS[i];
  if (!codec || !capture_listed(o.format->codecs, codec->name))
    fail("the parts are " + std::string(avcodec_get_name(video->codec_id)) + ", which does not go in " +
         o.format->title + " (" + o.format->extension + "): it takes " + capture_commalist(o.format->codecs, "and"));
  const Capturesound* sound = o.sound;
  if (!sound)
    sound = capture_sound(codec->lossless && *o.format->mastersound ? o.format->mastersound
                                                                    : capture_firstword(o.format->sounds));

  Videojob job;
  job.path = partial;
  job.name = o.output;
  job.format = o.format;
  job.sound = sound;
  job.width = video->width;
  job.height = video->height;
  job.fps = one.label.fps;
  job.startseconds = one.label.startseconds;
  job.frames = total;
  job.copied = video;
  std::string error;
  if (!capture_videoopen(job, &error)) fail(error);

  std::fprintf(stderr, "ondrisk-capture: joining %d parts: %lld frames at %d fps, %s\n", count, (long long)total,
               job.fps, codec->title);
  capture_progressbegin("frame", total, true);
  AVPacket* packet = av_packet_alloc();
  const AVRational perframe{1, job.fps};
  // Matroska keeps presentation times only: for a stream with reordered frames its reader leaves
  // the decoding time of a part's first packets unset. Those packets wait here until the first
  // packet with a decoding time, and take the whole frames just before it, in their order.
  std::vector<AVPacket*> waiting;
  auto put = [&](AVPacket* out) {
    const bool written = capture_videopacket(out, &error);
    av_packet_free(&out);
    if (!written) {
      for (AVPacket* w : waiting) av_packet_free(&w);
      av_packet_free(&packet);
      fail(error);
    }
  };
  for (const Part& p : parts) {
    const AVStream* stream = p.format->streams[p.stream];
    int64_t got = 0;
    while (av_read_frame(p.format, packet) >= 0) {
      if (packet->stream_index != p.stream) {
        av_packet_unref(packet);
        continue;
      }
      // In frames of the whole range: the part's own times start at 0.
      av_packet_rescale_ts(packet, stream->time_base, perframe);
      packet->pts += p.label.first;
      if (packet->dts != AV_NOPTS_VALUE) packet->dts += p.label.first;
      packet->pos = -1;
      got++;
      AVPacket* out = av_packet_clone(packet);
      av_packet_unref(packet);
      if (out->dts == AV_NOPTS_VALUE) {
        waiting.push_back(out);
      } else {
        for (size_t i = 0; i < waiting.size(); i++) {
          waiting[i]->dts = out->dts - int64_t(waiting.size() - i);
          put(waiting[i]);
        }
        waiting.clear();
        put(out);
      }
      capture_progress(p.label.first + got);
      capture_checkinterrupt();
    }
    // A part whose packets all lacked decoding times (one without reordering): they are its
    // presentation times.
    for (AVPacket* w : waiting) {
      w->dts = w->pts;
      put(w);
    }
    waiting.clear();
    if (got != p.label.frames) {
      av_packet_free(&packet);
      fail(p.path + " holds " + std::to_string(got) + " frames of its " + std::to_string(p.label.frames) +
           ": it is not whole");
    }
  }
  av_packet_free(&packet);
  capture_progressend();
  if (!capture_videoclose(&error)) fail(error);
  capture_videofree();
  closeall(parts);
}

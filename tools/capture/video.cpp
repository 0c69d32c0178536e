// Video: frames encoded with a codec of the format table (H.264, H.265, AV1 in yuv, BT.709; FFV1
// in RGB or yuv444p as rendered) with the soundtrack cut to the captured range, through the
// ffmpeg libraries. The soundtrack is the track's Vorbis packets copied as they are, or what the
// demo's own player renders of the track, encoded (FLAC, AAC, Opus). A track that player finds
// damaged before the range's end is never copied: its packets would put the music after the
// lost pages too early, and play what the demo silences; it is encoded from the player instead.
// Runs on the output thread. A join writes the parts' packets as they are in place of encoding,
// with the soundtrack of the whole range.
//
// Time: frame n lies at n / fps in the file and shows the track at start + n / fps; the audio at
// file time x is the track at start + x. The copied packets keep their own boundaries: a Vorbis
// decoder gives no samples for the first packet it is handed, so the stream begins with one
// packet more, at a negative time, and what is heard begins at the packet boundary nearest the
// range's start; the last packet's samples past the end are marked to be discarded. An encoded
// stream is cut to the sample and padded with silence where the track ends before the range.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/platform.h"
#include "tools/capture/capture.h"

namespace {

struct Video {
  Videojob job;
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  int64_t nextframe = 0;
  bool headerwritten = false;

  // The soundtrack: the range [first, last) in track samples.
  int rate = 0;
  int64_t first = 0, last = 0;
  AVStream* audio = nullptr;
  Trackreader* track = nullptr;
  int preroll = 1;              // packets held back before the range, for a copied stream
  std::deque<AVPacket*> held;   // the last packets before the range, oldest first
  bool started = false;         // the first packet that reaches into the range has been read
  AVPacket* peeked = nullptr;   // the next packet, read but not taken
  bool havepeeked = false;
  bool trackdone = false;       // the track has no more packets

  // An encoded soundtrack: the demo's player on the track, and the encoder.
  platform::Soundstream* player = nullptr;  // positioned at the next track sample to queue
  AVCodecContext* soundencoder = nullptr;
  AVFrame* chunk = nullptr;
  SwrContext* converter = nullptr;
  AVAudioFifo* fifo = nullptr;
  int64_t queued = 0;        // track samples of the range put into the fifo
  int outrate = 0;           // the encoder's rate: the track's, or one the encoder has (Opus: 48 kHz)
  int64_t encoded = 0;       // samples handed to the sound encoder
};
Video v;

bool copying() { return !v.job.sound->encoder; }
const char* soundtitle() { return v.job.sound->title; }

std::string averror(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool failed(int code, const std::string& what, std::string* error) {
  if (code >= 0) return false;
  *error = what + ": " + averror(code);
  return true;
}

bool writepacket(AVPacket* packet, AVRational from, AVStream* stream, std::string* error) {
  av_packet_rescale_ts(packet, from, stream->time_base);
  packet->stream_index = stream->index;
  int code = av_interleaved_write_frame(v.format, packet);
  return !failed(code, "cannot write " + v.job.name, error);
}

// Writes every packet the encoder has ready to its stream; `what` names the encoder in a failure.
bool drain(AVCodecContext* encoder, AVStream* stream, const char* what, std::string* error) {
  for (;;) {
    int code = avcodec_receive_packet(encoder, v.packet);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (failed(code, std::string("the ") + what + " encoder failed", error)) return false;
    if (!writepacket(v.packet, encoder->time_base, stream, error)) return false;
  }
}

// ---- the track's packets the range needs -----------------------------------------------------------

// The next packet the range needs, not yet taken; null when there are no more. These are the
// packets held back just before the range (for the decoder to start on), then every packet
// whose samples reach into the range. For a copied soundtrack only.
AVPacket* peekpacket() {
  while (!v.started) {
    AVPacket* p = capture_trackpacket(v.track);
    if (!p) {  // the range starts after the track's end
      v.started = v.trackdone = true;
      for (AVPacket*& h : v.held) av_packet_free(&h);
      v.held.clear();
      return nullptr;
    }
    // A Vorbis decoder gives nothing for the first packet it is handed, so the audible stream
    // begins at the packet boundary nearest the range's start: within half a packet (12 ms) of
    // the first picture.
    const int64_t reach = p->duration / 2;
    if (p->pts + reach <= v.first) {
      v.held.push_back(av_packet_clone(p));
      if (int(v.held.size()) > v.preroll) {
        av_packet_free(&v.held.front());
        v.held.pop_front();
      }
      continue;
    }
    av_packet_ref(v.peeked, p);
    v.havepeeked = v.started = true;
  }
  if (!v.held.empty()) return v.held.front();
  if (!v.havepeeked) {
    AVPacket* p = v.trackdone ? nullptr : capture_trackpacket(v.track);
    if (!p) {
      v.trackdone = true;
      return nullptr;
    }
    av_packet_ref(v.peeked, p);
    v.havepeeked = true;
  }
  return v.peeked->pts < v.last ? v.peeked : nullptr;
}

// Takes the packet peekpacket returned into `out`.
void takepacket(AVPacket* out) {
  if (!v.held.empty()) {
    av_packet_move_ref(out, v.held.front());
    av_packet_free(&v.held.front());
    v.held.pop_front();
  } else {
    av_packet_move_ref(out, v.peeked);
    v.havepeeked = false;
  }
}

// ---- the packets copied --------------------------------------------------------------------------

// Copies the packets whose samples start before `until` (a track sample).
bool copyaudio(int64_t until, std::string* error) {
  while (AVPacket* next = peekpacket()) {
    if (next->pts >= until) break;
    takepacket(v.packet);
    const int64_t end = v.packet->pts + v.packet->duration;
    if (end > v.last) {
      // The samples past the range's end are to be dropped by the decoder.
      if (uint8_t* skip = av_packet_new_side_data(v.packet, AV_PKT_DATA_SKIP_SAMPLES, 10)) {
        std::memset(skip, 0, 10);
        AV_WL32(skip + 4, uint32_t(end - v.last));
      }
    }
    v.packet->pts -= v.first;
    v.packet->dts = v.packet->pts;
    if (!writepacket(v.packet, AVRational{1, v.rate}, v.audio, error)) return false;
  }
  return true;
}

// ---- the track decoded and encoded again ----------------------------------------------------------

bool drainsound(std::string* error) { return drain(v.soundencoder, v.audio, soundtitle(), error); }

// Hands the fifo's samples to the encoder in frames of its size (the last one may be short).
bool encodefifo(bool all, std::string* error) {
  const int size = v.soundencoder->frame_size;
  while (av_audio_fifo_size(v.fifo) >= size || (all && av_audio_fifo_size(v.fifo) > 0)) {
    const int n = std::min(size, av_audio_fifo_size(v.fifo));
    av_frame_unref(v.chunk);
    v.chunk->nb_samples = n;
    v.chunk->format = v.soundencoder->sample_fmt;
    v.chunk->sample_rate = v.soundencoder->sample_rate;
    av_channel_layout_copy(&v.chunk->ch_layout, &v.soundencoder->ch_layout);
    if (failed(av_frame_get_buffer(v.chunk, 0), "out of memory", error)) return false;
    av_audio_fifo_read(v.fifo, reinterpret_cast<void**>(v.chunk->data), n);
    v.chunk->pts = v.encoded;
    v.encoded += n;
    if (failed(avcodec_send_frame(v.soundencoder, v.chunk), std::string("the encoder of ") + soundtitle() + " failed", error))
      return false;
    if (!drainsound(error)) return false;
  }
  return true;
}

// Converts `n` track samples (null: what the converter still holds) to the encoder's format and
// rate, into the fifo.
bool convert(const uint8_t* const* in, int n, std::string* error) {
  const int most = swr_get_out_samples(v.converter, n);
  if (most <= 0) return true;
  uint8_t** out = nullptr;
  if (av_samples_alloc_array_and_samples(&out, nullptr, v.soundencoder->ch_layout.nb_channels, most,
                                         v.soundencoder->sample_fmt, 0) < 0) {
    *error = "out of memory";
    return false;
  }
  const int got = swr_convert(v.converter, out, most, const_cast<const uint8_t**>(in), in ? n : 0);
  const bool done = got >= 0 && av_audio_fifo_write(v.fifo, reinterpret_cast<void**>(out), got) >= 0;
  av_freep(&out[0]);
  av_freep(&out);
  if (!done) *error = std::string("cannot convert the track's samples for ") + soundtitle();
  return done;
}

// Encodes the range's audio up to `until` (a track sample): the player's frames, 16-bit stereo
// at the track's rate, converted into the fifo. Past the track's end the player gives silence.
bool encodeaudio(int64_t until, std::string* error) {
  until = std::min(until, v.last);
  constexpr int CHUNK = 4096;
  int16_t frames[2 * CHUNK];
  while (v.first + v.queued < until) {
    const int n = int(std::min<int64_t>(CHUNK, until - (v.first + v.queued)));
    platform::sound_render(v.player, frames, n);
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(frames)};
    if (!convert(in, n, error)) return false;
    v.queued += n;
  }
  return encodefifo(false, error);
}

bool audioupto(int64_t until, std::string* error) {
  if (!v.job.sound) return true;
  return copying() ? copyaudio(until, error) : encodeaudio(until, error);
}

// ---- opening ----------------------------------------------------------------------------------------

// What a damaged track's soundtrack becomes in place of its copied packets: Vorbis encoded from
// the demo's player, or FLAC where this ffmpeg has no Vorbis encoder.
const Capturesound DAMAGED_VORBIS = {"vorbis", "libvorbis", "Vorbis at 256 kbit/s", "vorbis", 256000, 0};
const Capturesound DAMAGED_FLAC = {"flac", "flac", "FLAC, lossless", "flac", 0, 0};

bool openaudio(std::string* error) {
  if (!v.job.sound) return true;
  v.track = capture_trackreader(error);
  if (!v.track) return false;
  const AVCodecParameters* track = capture_trackparameters(v.track);
  v.rate = track->sample_rate;
  v.first = std::llround(v.job.startseconds * v.rate);
  v.last = v.first + (v.job.frames * v.rate + v.job.fps / 2) / v.job.fps;
  v.peeked = av_packet_alloc();
  v.preroll = v.job.sound->preroll;
  v.audio = avformat_new_stream(v.format, nullptr);
  if (copying()) {
    bool damaged = false;
    if (!capture_trackdamaged(v.last, error, &damaged)) return false;
    if (!damaged) {
      avcodec_parameters_copy(v.audio->codecpar, track);
      v.audio->codecpar->codec_tag = 0;
      v.audio->time_base = AVRational{1, v.rate};
      return true;
    }
    const bool vorbis = avcodec_find_encoder_by_name(DAMAGED_VORBIS.encoder) != nullptr;
    v.job.sound = vorbis ? &DAMAGED_VORBIS : &DAMAGED_FLAC;
    capture_progressbreak();
    std::fprintf(stderr,
                 "ondrisk-capture: warning: %s is damaged before the end of the range: the soundtrack of %s "
                 "is %s encoded from the demo's playing of it (silence where it was lost), not its "
                 "own packets\n",
                 CAPTURE_TRACK, v.job.name.c_str(), vorbis ? "Vorbis" : "FLAC (this ffmpeg has no Vorbis encoder)");
  }
  const AVCodec* encoder = avcodec_find_encoder_by_name(v.job.sound->encoder);
  if (!encoder) {
    *error = std::string("this ffmpeg has no encoder for ") + soundtitle() + " (" + v.job.sound->encoder + ")";
    return false;
  }
  v.player = capture_trackplay(v.first, error);
  if (!v.player) return false;
  v.rate = platform::SOUND_RATE;  // the player's; a track at another rate does not open
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  v.soundencoder = avcodec_alloc_context3(encoder);
  // The encoder's first sample format: float for AAC, 16 bits for FLAC (the track as the demo plays it).
  v.soundencoder->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  // The track's rate where the encoder has it, else the lowest above it, else its highest.
  v.outrate = v.rate;
  if (const int* rates = encoder->supported_samplerates) {
    int above = 0, highest = 0;
    bool has = false;
    for (const int* r = rates; *r; r++) {
      has |= *r == v.rate;
      if (*r > v.rate && (above == 0 || *r < above)) above = *r;
      highest = std::max(highest, *r);
    }
    if (!has) v.outrate = above ? above : highest;
  }
  v.soundencoder->sample_rate = v.outrate;
  av_channel_layout_copy(&v.soundencoder->ch_layout, &stereo);
  if (v.job.sound->bitrate) v.soundencoder->bit_rate = v.job.sound->bitrate;
  v.soundencoder->time_base = AVRational{1, v.outrate};
  if (v.format->oformat->flags & AVFMT_GLOBALHEADER) v.soundencoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (failed(avcodec_open2(v.soundencoder, encoder, nullptr), std::string("cannot open the encoder of ") + soundtitle(), error))
    return false;
  // At the same rate the converter only changes the sample format, without delay; to another it
  // resamples, and what it holds back is flushed at the end.
  if (swr_alloc_set_opts2(&v.converter, &v.soundencoder->ch_layout, v.soundencoder->sample_fmt, v.outrate, &stereo,
                          AV_SAMPLE_FMT_S16, v.rate, 0, nullptr) < 0 ||
      swr_init(v.converter) < 0) {
    *error = std::string("cannot convert the track's samples for ") + soundtitle();
    return false;
  }
  avcodec_parameters_from_context(v.audio->codecpar, v.soundencoder);
  v.audio->time_base = v.soundencoder->time_base;
  v.chunk = av_frame_alloc();
  const int framesize = v.soundencoder->frame_size > 0 ? v.soundencoder->frame_size : 4096;
  v.soundencoder->frame_size = framesize;
  v.fifo = av_audio_fifo_alloc(v.soundencoder->sample_fmt, v.soundencoder->ch_layout.nb_channels, framesize * 4);
  return true;
}

// The pixel formats the tool hands an encoder: RGB goes to the lossless codec as it is; yuv is
// limited-range BT.709, as the stream is tagged.
bool rgbformat(AVPixelFormat format) { return format == AV_PIX_FMT_BGR0 || format == AV_PIX_FMT_GBRP; }

bool openvideo(std::string* error) {
  if (v.job.copied) {  // a join: the parts' stream as it is
    v.stream = avformat_new_stream(v.format, nullptr);
    avcodec_parameters_copy(v.stream->codecpar, v.job.copied);
    v.stream->codecpar->codec_tag = 0;
    v.stream->time_base = AVRational{1, v.job.fps};
    v.stream->avg_frame_rate = v.stream->r_frame_rate = AVRational{v.job.fps, 1};
    return true;
  }
  const Capturecodec& row = *v.job.codec;
  const AVCodec* codec = avcodec_find_encoder_by_name(row.encoder);
  if (!codec) {
    *error = std::string("this ffmpeg has no encoder for ") + row.title + " (" + row.encoder + ")";
    return false;
  }
  const AVPixelFormat pixfmt = av_get_pix_fmt(v.job.pixfmt.c_str());
  v.encoder = avcodec_alloc_context3(codec);
  v.encoder->width = v.job.width;
  v.encoder->height = v.job.height;
  v.encoder->time_base = AVRational{1, v.job.fps};
  v.encoder->framerate = AVRational{v.job.fps, 1};
  v.encoder->pix_fmt = pixfmt;
  if (!rgbformat(pixfmt)) {
    v.encoder->color_range = AVCOL_RANGE_MPEG;
    v.encoder->colorspace = AVCOL_SPC_BT709;
    v.encoder->color_primaries = AVCOL_PRI_BT709;
    v.encoder->color_trc = AVCOL_TRC_BT709;
  } else {
    v.encoder->color_range = AVCOL_RANGE_JPEG;
    v.encoder->colorspace = AVCOL_SPC_RGB;
    v.encoder->color_primaries = AVCOL_PRI_BT709;
    v.encoder->color_trc = AVCOL_TRC_IEC61966_2_1;
  }
  if (v.format->oformat->flags & AVFMT_GLOBALHEADER) v.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  if (!v.job.preset.empty()) av_dict_set(&options, "preset", v.job.preset.c_str(), 0);
  if (row.qpmax && v.job.qp >= 0) {
    av_dict_set(&options, "qp", std::to_string(v.job.qp).c_str(), 0);
  } else if (row.crfmax) {
    av_dict_set(&options, "crf", std::to_string(v.job.quality).c_str(), 0);
  }
  if (std::strcmp(row.encoder, "libx265") == 0) av_dict_set(&options, "x265-params", "log-level=error", 0);
  if (row.lossless) {
    av_dict_set(&options, "level", "3", 0);    // slices coded apart, in threads
    av_dict_set(&options, "slicecrc", "1", 0);  // and each with its checksum
  }
  int code = avcodec_open2(v.encoder, codec, &options);
  av_dict_free(&options);
  if (failed(code, std::string("cannot open the encoder of ") + row.title +
                       (v.job.preset.empty() ? "" : ", preset " + v.job.preset),
             error))
    return false;
  v.stream = avformat_new_stream(v.format, nullptr);
  avcodec_parameters_from_context(v.stream->codecpar, v.encoder);
  // Apple's players want H.265 in MP4 tagged hvc1.
  if (std::strcmp(row.name, "h265") == 0 && std::strcmp(v.job.format->muxer, "mp4") == 0)
    v.stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
  v.stream->time_base = v.encoder->time_base;
  v.stream->avg_frame_rate = v.encoder->framerate;
  v.stream->r_frame_rate = v.encoder->framerate;

  v.picture = av_frame_alloc();
  v.picture->format = pixfmt;
  v.picture->width = v.job.width;
  v.picture->height = v.job.height;
  if (failed(av_frame_get_buffer(v.picture, 0), "out of memory", error)) return false;
  v.scaler = sws_getContext(v.job.width, v.job.height, AV_PIX_FMT_RGBA, v.job.width, v.job.height, pixfmt,
                            SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  if (!v.scaler) {
    *error = "cannot convert RGBA to " + v.job.pixfmt;
    return false;
  }
  // Full-range RGB to limited-range BT.709, as the stream is tagged.
  if (!rgbformat(pixfmt))
    sws_setColorspaceDetails(v.scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
  return true;
}

bool drainvideo(std::string* error) { return drain(v.encoder, v.stream, v.job.codec->title, error); }

}  // namespace

bool capture_videoopen(const Videojob& job, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  setenv("SVT_LOG", "1", 0);  // SVT-AV1's banner and notes off: its errors only
  v = Video{};
  v.job = job;
  const AVOutputFormat* kind = av_guess_format(job.format->muxer, nullptr, nullptr);
  if (failed(avformat_alloc_output_context2(&v.format, kind, nullptr, job.path.c_str()),
             "cannot write " + job.name, error))
    return false;
  v.packet = av_packet_alloc();
  if (!openvideo(error) || !openaudio(error)) return false;
  if (job.parts) {  // its digest is written into it when the part is whole (capture_sealpart)
    Capturepart label{job.part, job.parts, job.first, job.frames, job.rangeframes, job.fps, job.startseconds, ""};
    av_dict_set(&v.format->metadata, "comment", capture_partlabel(label).c_str(), 0);
  }
  if (failed(avio_open(&v.format->pb, job.path.c_str(), AVIO_FLAG_WRITE), "cannot write " + job.name, error))
    return false;
  AVDictionary* options = nullptr;
  if (*job.format->muxeroptions) av_dict_parse_string(&options, job.format->muxeroptions, "=", ":", 0);
  // Matroska's checksums of its sections would no longer hold once a part's label is sealed in
  // place; the label's digest covers every packet of the part, and more.
  if (job.parts && std::strcmp(job.format->muxer, "matroska") == 0) av_dict_set(&options, "write_crc32", "0", 0);
  // The copied audio begins before the first picture; the file's times are kept as they are.
  v.format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
  int code = avformat_write_header(v.format, &options);
  av_dict_free(&options);
  if (failed(code, "cannot write " + job.name, error)) return false;
  v.headerwritten = true;
  return true;
}

bool capture_videoframe(const uint8_t* rgba, std::string* error) {
  if (failed(av_frame_make_writable(v.picture), "out of memory", error)) return false;
  // GL's rows come bottom first: start at the last one and step backwards.
  const int stride = v.job.width * 4;
  const uint8_t* source[1] = {rgba + size_t(v.job.height - 1) * stride};
  const int sourcestride[1] = {-stride};
  sws_scale(v.scaler, source, sourcestride, 0, v.job.height, v.picture->data, v.picture->linesize);
  v.picture->pts = v.nextframe++;
  if (failed(avcodec_send_frame(v.encoder, v.picture), std::string("the encoder of ") + v.job.codec->title + " failed",
             error))
    return false;
  if (!drainvideo(error)) return false;
  // The soundtrack up to the end of this frame.
  return audioupto(v.first + (v.nextframe * v.rate + v.job.fps / 2) / v.job.fps, error);
}

bool capture_videopacket(AVPacket* packet, std::string* error) {
  const int64_t frame = packet->pts;
  if (!writepacket(packet, AVRational{1, v.job.fps}, v.stream, error)) return false;
  v.nextframe = std::max(v.nextframe, frame + 1);
  return audioupto(v.first + (v.nextframe * v.rate + v.job.fps / 2) / v.job.fps, error);
}

bool capture_videoclose(std::string* error) {
  if (v.encoder) {
    if (failed(avcodec_send_frame(v.encoder, nullptr), std::string("the encoder of ") + v.job.codec->title + " failed",
               error))
      return false;
    if (!drainvideo(error)) return false;
  }
  if (!audioupto(v.last, error)) return false;
  if (v.soundencoder) {
    if (!convert(nullptr, 0, error) || !encodefifo(true, error)) return false;
    if (failed(avcodec_send_frame(v.soundencoder, nullptr), std::string("the encoder of ") + soundtitle() + " failed", error))
      return false;
    if (!drainsound(error)) return false;
  }
  if (failed(av_write_trailer(v.format), "cannot write " + v.job.name, error)) return false;
  if (failed(avio_closep(&v.format->pb), "cannot write " + v.job.name, error)) return false;
  return !v.job.parts || capture_sealpart(v.job.path, v.job.name, error);
}

void capture_videofree() {
  if (v.format && v.format->pb) avio_closep(&v.format->pb);
  avcodec_free_context(&v.encoder);
  avcodec_free_context(&v.soundencoder);
  av_frame_free(&v.picture);
  platform::sound_streamclose(v.player);
  v.player = nullptr;
  av_frame_free(&v.chunk);
  av_packet_free(&v.packet);
  av_packet_free(&v.peeked);
  for (AVPacket*& p : v.held) av_packet_free(&p);
  v.held.clear();
  swr_free(&v.converter);
  if (v.fifo) av_audio_fifo_free(v.fifo);
  v.fifo = nullptr;
  sws_freeContext(v.scaler);
  v.scaler = nullptr;
  capture_trackclose(v.track);
  v.track = nullptr;
  avformat_free_context(v.format);
  v.format = nullptr;
}

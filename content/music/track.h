// The soundtrack's fixed measures: sample rate, tempo, length, and the time units the score and
// the level tables use. A beat is a quarter note, a bar four beats, a pattern sixteen beats.
#pragma once
#include <cstdint>

namespace track {

constexpr int rate = 44100;                       // samples per second, per channel
constexpr double tempo = 104.0;                   // beats per minute
constexpr double beat_samples = rate * 60.0 / tempo;
constexpr int tick_samples = rate / 25;           // one level tick: 40 ms
constexpr int ticks = 7733;                       // the track is exactly this many ticks long
constexpr int64_t length = int64_t(ticks) * tick_samples;  // 13641012 frames, 309.32 s
constexpr int beats_per_bar = 4;
constexpr int beats_per_pattern = 16;

// The first frame of a (possibly fractional) beat, counted from the start of the track.
inline int64_t beat_frame(double beat) { return int64_t(beat * beat_samples + 0.5); }
inline double frame_beat(int64_t frame) { return double(frame) / beat_samples; }
inline double bar_beat(double bar) { return bar * beats_per_bar; }

}  // namespace track

// Signal-processing building blocks of the synthesiser: noise, band-limited oscillators,
// envelopes, state-variable filters, and the shared effects (ping-pong delay, reverb, bus
// compressor, look-ahead limiter). Everything runs at track::rate and is deterministic: noise
// comes from seeded xorshift generators, never from the clock.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/music/track.h"

namespace dsp {

constexpr float pi = 3.14159265358979f;
constexpr float twopi = 6.28318530717959f;
constexpr float inv_rate = 1.0f / track::rate;

inline float midi_hz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline float db_gain(float db) { return std::pow(10.0f, db / 20.0f); }

// Per-sample multiplier that makes a value decay by 1/e in `seconds`.
inline float decay_coef(float seconds) {
  return seconds <= 0 ? 0.0f : std::exp(-1.0f / (seconds * track::rate));
}

// Soft saturation: odd, monotonic, 1 at infinity, slope 1 at 0.
inline float softclip(float x) {
  if (x > 3.0f) return 1.0f;
  if (x < -3.0f) return -1.0f;
  float x2 = x * x;
  return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Fast sine of a phase in cycles (any real), error below 0.1 %.
inline float sine(float phase) {
  float x = phase - std::floor(phase + 0.5f);  // -0.5 .. 0.5
  float y = 8.0f * x - 16.0f * x * std::fabs(x);
  return 0.775f * y + 0.225f * y * std::fabs(y);
}

// White noise in -1 .. 1 from a 32-bit xorshift generator.
struct Noise {
  uint32_t s = 0x9e3779b9u;
  explicit Noise(uint32_t seed = 1) : s(seed * 0x9e3779b9u + 0x7f4a7c15u) { if (!s) s = 1; }
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(int32_t(s)) * (1.0f / 2147483648.0f);
  }
};

// Polynomial correction of a step at phase 0 for band-limited saw and pulse waves.
inline float polyblep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

inline float saw(float phase, float dt) { return 2.0f * phase - 1.0f - polyblep(phase, dt); }

// Pulse of the given duty cycle, without DC: the difference of two phase-shifted saws.
inline float pulse(float phase, float dt, float width) {
  float p2 = phase + width;
  if (p2 >= 1.0f) p2 -= 1.0f;
  return saw(phase, dt) - saw(p2, dt);
}

// Attack-decay-sustain-release envelope: linear attack, exponential decay and release.
struct Adsr {
  float attack = 0.005f, decay = 0.2f, sustain = 1.0f, release = 0.2f;  // seconds, level
  float value = 0.0f;
  int stage = 0;  // 0 attack, 1 decay/sustain, 2 release, 3 done
  float astep = 1.0f, dcoef = 0.0f, rcoef = 0.0f;

  void start(float a, float d, float s, float r) {
    attack = a;
    decay = d;
    sustain = s;
    release = r;
    astep = a > 0 ? inv_rate / a : 1.0f;
    dcoef = decay_coef(d / 4.0f);  // decay time means ~98 % of the way to the sustain level
    rcoef = decay_coef(r / 5.0f);  // release time means ~99 % of the way to silence
    stage = 0;
  }
  void stop() {
    if (stage < 2) stage = 2;
  }
  float next() {
    switch (stage) {
      case 0:
        value += astep;
        if (value >= 1.0f) {
          value = 1.0f;
          stage = 1;
        }
        break;
      case 1: value = sustain + (value - sustain) * dcoef; break;
      case 2:
        value *= rcoef;
        if (value < 1e-5f) {
          value = 0.0f;
          stage = 3;
        }
        break;
      default: value = 0.0f;
    }
    return value;
  }
  bool done() const { return stage == 3; }
};

// Topology-preserving state-variable filter (two poles): low, band and high pass at once.
struct Svf {
  float ic1 = 0, ic2 = 0;
  float a1 = 1, a2 = 0, a3 = 0, k = 1.4f;
  float lp = 0, bp = 0, hp = 0;

  // cutoff in Hz, q the resonance (0.5 soft, 0.707 flat, above 2 ringing).
  void set(float cutoff, float q) {
    float fc = std::fmin(std::fmax(cutoff, 10.0f), 0.45f * track::rate);
    float g = std::tan(pi * fc * inv_rate);
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  void run(float v0) {
    float v3 = v0 - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = v0 - k * v1 - v2;
  }
};

// One-pole low pass (smoothing, damping).
struct OnePole {
  float a = 0, z = 0;
  void set(float cutoff) { a = std::exp(-twopi * cutoff * inv_rate); }
  float lp(float x) { return z = x + a * (z - x); }
  float hp(float x) { return x - lp(x); }
};

// Stereo ping-pong delay with filtered feedback: the left input repeats right, then left, ...
struct PingPong {
  std::vector<float> bl, br;
  int size = 0, pos = 0, delay = 0;
  float feedback = 0.4f;
  OnePole lowl, lowr, highl, highr;
  void init(double seconds, float fb, float lowcut, float highcut);
  void run(const float* inl, const float* inr, float* outl, float* outr, int n);
};

// Feedback-delay-network reverb: eight lines, Householder mixing, damping in the loop,
// diffused and pre-delayed input.
struct Reverb {
  static constexpr int lines = 8;
  std::vector<float> line[lines];
  int len[lines] = {}, pos[lines] = {};
  float gain[lines] = {};
  OnePole damp[lines];
  std::vector<float> pre;
  int prelen = 0, prepos = 0;
  std::vector<float> ap[4];
  int aplen[4] = {}, appos[4] = {};
  OnePole inlow, inhigh;
  void init(float seconds_rt60, float size, float damping_hz, float predelay);
  void run(const float* inl, const float* inr, float* outl, float* outr, int n);
};

// Feed-forward RMS compressor on the stereo bus (gentle glue).
struct Compressor {
  float threshold_db = -12, ratio = 2, env = 0, gain_db = 0;
  float detcoef = 0, attcoef = 0, relcoef = 0;
  void init(float thr_db, float rat, float attack, float release);
  void run(float* l, float* r, int n);
};

// Look-ahead peak limiter: output never exceeds `ceiling` (linear), gain moves smoothly.
// The gain needed by every frame is held over the look-ahead window (sliding minimum), released
// slowly, and averaged over the window, so it has reached the needed value when the frame
// leaves the delay line.
struct Limiter {
  static constexpr int ahead = 96;
  float ceiling = 0.8f, relcoef = 0;
  std::vector<float> dl, dr, ring;  // delayed input, smoothed gains of the last `ahead` frames
  int pos = 0;
  double sum = 0;   // sum of `ring`
  float released = 1.0f;
  std::vector<float> qval;  // monotonic queue for the sliding minimum of needed gains
  std::vector<int64_t> qidx;
  int qhead = 0, qcount = 0;
  int64_t t = 0;
  float least = 1.0f;  // the smallest gain applied so far
  void init(float ceiling_linear, float release);
  void run(float* l, float* r, int n);  // in place; output is the input `ahead` frames earlier
};

}  // namespace dsp

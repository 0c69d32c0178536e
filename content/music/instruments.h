// The instruments: a subtractive/FM synthesiser voice driven by a Patch, and the drum and effect
// voices (kick, snare, clap, hats, shaker, crash, impact, tom, riser, downlifter). A voice plays
// one note and adds its stereo output into a block; the mixer starts, feeds and retires voices.
#pragma once
#include <cstdint>

#include "content/music/dsp.h"

namespace synth {

enum class Kind {
  tone,        // the patch-driven synthesiser voice
  kick,
  snare,
  clap,
  hat_closed,
  hat_open,
  shaker,
  crash,
  impact,      // low boom with a noise burst: the hits on flashes and section starts
  tom,
  riser,       // noise and a saw sweeping up over the note's length, ending at the note's end
  downlifter,  // noise sweeping down and fading over the note's length
};

enum class Filter { lowpass, bandpass, highpass };

struct Patch {
  // Oscillator levels: band-limited saw and pulse (with unison), sine, sine an octave below, noise.
  float saw = 1, pulse = 0, width = 0.5f, sine = 0, sub = 0, noise = 0;
  int unison = 1;        // oscillators per note for saw and pulse
  float detune = 0;      // cents between the outermost unison oscillators and the centre
  float spread = 0;      // stereo width of the unison, 0 (centre) .. 1 (hard left and right)
  float transpose = 0;   // semitones added to every note
  float pitch_env = 0;   // semitones added at the start, decaying
  float pitch_decay = 0.05f;
  // Two-operator FM (sine modulating a sine) in place of the oscillators when fm_index > 0.
  float fm_ratio = 0, fm_index = 0, fm_decay = 0.5f;
  // Amplitude envelope (seconds, sustain level).
  float attack = 0.005f, decay = 0.3f, sustain = 0.8f, release = 0.3f;
  // Filter: base cutoff in Hz at middle C, key tracking (1 follows the pitch), resonance (Q),
  // envelope depth in octaves, its own attack/decay/sustain, and velocity depth in octaves.
  Filter filter = Filter::lowpass;
  bool steep = false;    // four poles instead of two
  float cutoff = 2000, keytrack = 0, resonance = 0.7f, env_amount = 0;
  float fattack = 0.002f, fdecay = 0.3f, fsustain = 0;
  float velocity_filter = 0;
  float drive = 0;       // pre-gain into the soft clipper after the filter, 0 = clean
  float vib_rate = 5.0f, vib_depth = 0, vib_delay = 0.3f;  // Hz, cents, seconds
  float glide = 0.06f;   // seconds for a mono channel's slide between notes
  float level = 1;
};

// One sounding note. `start` is its first frame in the track, `stop` the frame of its note-off.
struct Voice {
  Kind kind = Kind::tone;
  const Patch* patch = nullptr;
  int64_t start = 0, stop = 0;
  int64_t age = 0;  // frames rendered since `start`
  int64_t length = 0;  // note length in frames (risers and downlifters sweep over it)
  float note = 60, target = 60, velocity = 1;
  bool finished = false;

  float phase[8] = {}, gl[8] = {}, gr[8] = {}, ratio[8] = {}, dts[8] = {};
  float dt0 = 0;  // phase step of the fundamental
  float subphase = 0, sinephase = 0, modphase = 0;
  float penv = 0, pcoef = 0, fmenv = 1, fmcoef = 0, glidecoef = 0;
  dsp::Adsr amp, fenv;
  dsp::Svf fl[2], fr[2];
  dsp::Noise noise{1}, noise2{2};
  // Drum state.
  float e1 = 0, e2 = 0, e3 = 0, c1 = 0, c2 = 0, c3 = 0, p1 = 0, p2 = 0;
  float metal[6] = {};

  void begin(Kind k, const Patch* p, int64_t at, int64_t off, float pitch, float vel, uint32_t seed);
  // A mono channel's next note: slide to `pitch`; retrigger the envelopes if the last one ended.
  void legato(int64_t off, float pitch, float vel);
  // Adds frames [from, from + n) of this voice to l and r; `cutoff_scale` multiplies the
  // patch's filter cutoff (the channel's automation).
  void render(float* l, float* r, int64_t from, int n, float cutoff_scale);

 private:
  void render_tone(float* l, float* r, int n, float cutoff_scale);
  void render_drum(float* l, float* r, int n);
};

}  // namespace synth

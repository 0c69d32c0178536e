// Voice rendering: the patch-driven tone voice and the drum and effect voices.
#include "content/music/instruments.h"

#include <algorithm>
#include <cmath>

namespace synth {

using dsp::inv_rate;

namespace {

constexpr int control_step = 16;  // frames between updates of pitch and filter coefficients
// These are multiplied by 430 Hz in `render_drum` to give the rates of six square oscillators.
constexpr float metal_hz[6] = {1.0f, 1.4471f, 1.617f, 1.9265f, 2.5028f, 2.6637f};

float frames(float seconds) { return seconds * track::rate; }

// Equal-power pan gains for a position in -1 (left) .. 1 (right).
void pan_gains(float pan, float* gl, float* gr) {
  // Pan -1 gives a = 0, so gl = √2 and gr = 0. Pan 0 gives both gains as 1. gl² + gr² stays 2
  // everywhere.
  float a = (pan + 1.0f) * 0.25f * dsp::pi;
  *gl = std::cos(a) * 1.41421356f;
  *gr = std::sin(a) * 1.41421356f;
}

}  // namespace

void Voice::begin(Kind k, const Patch* p, int64_t at, int64_t off, float pitch, float vel, uint32_t seed) {
  *this = Voice();
  kind = k;
  patch = p;
  start = at;
  // `stop` lies at least one frame after `start`, so `length` is at least 1. `length` divides
  // `age` for the riser and downlifter.
  stop = std::max(at + 1, off);
  length = stop - start;
  note = target = pitch;
  velocity = vel;
  noise = dsp::Noise(seed * 2 + 1);
  noise2 = dsp::Noise(seed * 2 + 2);
  if (kind == Kind::tone) {
    const Patch& q = *patch;
    int n = std::clamp(q.unison, 1, 8);
    // The 1/√n scaling keeps the summed power of n uncorrelated copies constant. s spreads from -1
    // to 1, so n = 3 gives -1, 0 and 1. With detune 10, the outer copies sit ±10 cents from the
    // note.
    float norm = 1.0f / std::sqrt(float(n));
    for (int i = 0; i < n; i++) {
      float s = n == 1 ? 0.0f : 2.0f * i / (n - 1) - 1.0f;
      ratio[i] = std::exp2(q.detune * s / 1200.0f);
      pan_gains(q.spread * s, &gl[i], &gr[i]);
      gl[i] *= norm;
      gr[i] *= norm;
      phase[i] = 0.5f + 0.5f * noise.next();
    }
    amp.start(q.attack, q.decay, q.sustain, q.release);
    fenv.start(q.fattack, q.fdecay, q.fsustain, q.release);
    penv = q.pitch_env;
    // These coefficients are applied once per control update, so they are raised to
    // `control_step`. The glide time is divided by 3, so after `glide` seconds about e^-3 (5 %) of
    // the interval remains.
    pcoef = std::pow(dsp::decay_coef(q.pitch_decay), float(control_step));
    fmcoef = dsp::decay_coef(q.fm_decay);
    glidecoef = std::pow(dsp::decay_coef(std::max(q.glide, 0.001f) / 3.0f), float(control_step));
    return;
  }
  // Drums: e1 is the main amplitude, e2 the pitch or second envelope, e3 a click or burst.
  e1 = e2 = e3 = 1.0f;
  switch (kind) {
    case Kind::kick:
      c1 = dsp::decay_coef(0.14f);
      c2 = dsp::decay_coef(0.032f);
      c3 = dsp::decay_coef(0.0015f);
      break;
    case Kind::snare:
      c1 = dsp::decay_coef(0.07f);
      c2 = dsp::decay_coef(0.02f);
      c3 = dsp::decay_coef(0.13f);
      fl[0].set(1900.0f, 0.7f);
      break;
    case Kind::clap:
      c3 = dsp::decay_coef(0.11f);
      fl[0].set(1250.0f, 1.4f);
      fr[0].set(1350.0f, 1.4f);
      break;
    case Kind::hat_closed:
    case Kind::hat_open:
      c1 = dsp::decay_coef(kind == Kind::hat_closed ? 0.032f : 0.24f);
      fl[0].set(7200.0f, 0.8f);
      fl[1].set(7200.0f, 0.8f);
      for (int i = 0; i < 6; i++) metal[i] = 0.5f * (noise.next() + 1.0f);
      // Closed and open hats are panned to opposite sides. `p1` and `p2` hold the pan gains for
      // the hats and shaker.
      pan_gains(kind == Kind::hat_closed ? -0.25f : 0.25f, &p1, &p2);
      break;
    case Kind::shaker:
      c1 = dsp::decay_coef(0.045f);
      fl[0].set(5600.0f, 1.2f);
      pan_gains(0.35f, &p1, &p2);
      break;
    case Kind::crash:
      c1 = dsp::decay_coef(1.0f);
      fl[0].set(4800.0f, 0.7f);
      fr[0].set(4800.0f, 0.7f);
      fl[1].set(14000.0f, 0.6f);
      fr[1].set(14000.0f, 0.6f);
      for (int i = 0; i < 6; i++) metal[i] = 0.5f * (noise.next() + 1.0f);
      break;
    case Kind::impact:
      c1 = dsp::decay_coef(0.9f);
      c2 = dsp::decay_coef(0.09f);
      c3 = dsp::decay_coef(0.22f);
      fl[0].set(650.0f, 0.7f);
      fr[0].set(650.0f, 0.7f);
      break;
    case Kind::tom:
      c1 = dsp::decay_coef(0.17f);
      c2 = dsp::decay_coef(0.035f);
      c3 = dsp::decay_coef(0.004f);
      break;
    default: break;
  }
}

void Voice::legato(int64_t off, float pitch, float vel) {
  target = pitch;
  velocity = vel;
  // `amp.value` is kept, so the new attack ramps from wherever the release had reached. The filter
  // envelope restarts from zero.
  if (amp.stage >= 2) {
    // The last note had been let go: start again from where its release has got to.
    amp.stage = 0;
    fenv.stage = 0;
    fenv.value = 0;
  }
  // The pitch is not set here; `render_tone` glides `note` towards the new `target`.
  stop = off;
}

void Voice::render(float* l, float* r, int64_t from, int n, float cutoff_scale) {
  // A voice that starts inside this buffer skips the frames before `start`.
  int64_t f = std::max(from, start);
  int skip = int(f - from);
  l += skip;
  r += skip;
  n -= skip;
  while (n > 0 && !finished) {
    int count = n;
    // A tone voice splits its run at `stop`, so the release begins exactly on that frame. The next
    // pass renders the rest in release. Drum voices ignore `stop`.
    bool release_here = kind == Kind::tone && amp.stage < 2 && f + count > stop;
    if (release_here) count = int(std::max<int64_t>(0, stop - f));
    if (count > 0) {
      if (kind == Kind::tone)
        render_tone(l, r, count, cutoff_scale);
      else
        render_drum(l, r, count);
    }
    if (release_here) {
      amp.stop();
      fenv.stop();
    }
    f += count;
    l += count;
    r += count;
    n -= count;
  }
}

void Voice::render_tone(float* l, float* r, int n, float cutoff_scale) {
  const Patch& q = *patch;
  const int uni = std::clamp(q.unison, 1, 8);
  const bool oscs = q.saw != 0 || q.pulse != 0;
  const bool fm = q.fm_index > 0;
  float* dt = dts;
  for (int i = 0; i < n; i++, age++) {
    // Control updates are counted by `age`, so they stay every `control_step` frames across buffer
    // boundaries.
    if ((age % control_step) == 0) {
      note = target + (note - target) * glidecoef;
      float semis = note + q.transpose + penv;
      penv *= pcoef;
      float t = age * inv_rate;
      if (q.vib_depth > 0 && t > q.vib_delay) {
        // Vibrato fades in over 0.5 s after `vib_delay`. The depth is given in cents and divided
        // by 100 to give semitones.
        float depth = q.vib_depth * std::min(1.0f, (t - q.vib_delay) * 2.0f) / 100.0f;
        semis += depth * dsp::sine(q.vib_rate * t);
      }
      float hz = dsp::midi_hz(semis);
      dt0 = hz * inv_rate;
      for (int u = 0; u < uni; u++) dt[u] = dt0 * ratio[u];
      // Example: cutoff 1000 Hz, keytrack 1, a note at 523.26 Hz (twice 261.63 Hz), env_amount 2
      // and fenv 0.5. The result is 1000 × 2 × 2 = 4000 Hz. A velocity below 1 lowers the cutoff
      // by velocity_filter × (1 - velocity) octaves.
      float cut = q.cutoff * cutoff_scale * std::pow(hz / 261.63f, q.keytrack) *
                  std::exp2(q.env_amount * fenv.value + q.velocity_filter * (velocity - 1.0f));
      float res = q.resonance;
      fl[0].set(cut, res);
      fr[0].set(cut, res);
      if (q.steep) {
        fl[1].set(cut, 0.6f);
        fr[1].set(cut, 0.6f);
      }
    }
    float sl = 0, sr = 0;
    if (oscs) {
      for (int u = 0; u < uni; u++) {
        float ph = phase[u] + dt[u];
        if (ph >= 1.0f) ph -= 1.0f;
        phase[u] = ph;
        float v = q.saw * dsp::saw(ph, dt[u]);
        if (q.pulse != 0) v += q.pulse * dsp::pulse(ph, dt[u], q.width);
        sl += v * gl[u];
        sr += v * gr[u];
      }
    }
    float c = 0;
    if (fm) {
      modphase += dt0 * q.fm_ratio;
      // `fm_ratio` can exceed 1, so the wrap subtracts the whole part rather than 1.
      if (modphase >= 1.0f) modphase -= std::floor(modphase);
      sinephase += dt0;
      if (sinephase >= 1.0f) sinephase -= 1.0f;
      fmenv *= fmcoef;
      // The modulation depth decays from the full `fm_index` towards 15 % of it as `fmenv` falls.
      c += q.sine * dsp::sine(sinephase + q.fm_index * (0.15f + 0.85f * fmenv) * dsp::sine(modphase));
    } else if (q.sine != 0) {
      sinephase += dt0;
      if (sinephase >= 1.0f) sinephase -= 1.0f;
      c += q.sine * dsp::sine(sinephase);
    }
    if (q.sub != 0) {
      // At half the fundamental's phase step, the sub sits an octave below.
      subphase += 0.5f * dt0;
      if (subphase >= 1.0f) subphase -= 1.0f;
      c += q.sub * dsp::sine(subphase);
    }
    if (q.noise != 0) c += q.noise * noise.next();
    sl += c;
    sr += c;
    // The filter envelope advances every frame, but it is read only at control updates.
    fenv.next();
    float a = amp.next() * velocity * q.level;
    float xl, xr;
    fl[0].run(sl);
    fr[0].run(sr);
    switch (q.filter) {
      case Filter::lowpass: xl = fl[0].lp; xr = fr[0].lp; break;
      case Filter::bandpass: xl = fl[0].bp; xr = fr[0].bp; break;
      default: xl = fl[0].hp; xr = fr[0].hp; break;
    }
    if (q.steep) {
      fl[1].run(xl);
      fr[1].run(xr);
      // In the second stage, bandpass patches take the low-pass output, as lowpass patches do.
      xl = q.filter == Filter::highpass ? fl[1].hp : fl[1].lp;
      xr = q.filter == Filter::highpass ? fr[1].hp : fr[1].lp;
    }
    if (q.drive > 0) {
      float g = 1.0f + q.drive;
      // The drive boosts by g into the clipper and then scales by 1/√g.
      xl = dsp::softclip(xl * g) * (1.0f / std::sqrt(g));
      xr = dsp::softclip(xr * g) * (1.0f / std::sqrt(g));
    }
    l[i] += xl * a;
    r[i] += xr * a;
  }
  // `finished` is set only after a whole block, once the release has fallen below 1e-5.
  if (amp.done()) finished = true;
}

void Voice::render_drum(float* l, float* r, int n) {
  const float v = velocity;
  for (int i = 0; i < n; i++, age++) {
    float t = age * inv_rate;
    float x = 0, y = 0;  // left, right
    switch (kind) {
      case Kind::kick: {
        // The pitch starts at 50 + 160 + 500 = 710 Hz and falls towards 50 Hz as `e2` and `e3`
        // decay.
        float hz = 50.0f + 160.0f * e2 + 500.0f * e3;
        e2 *= c2;
        p1 += hz * inv_rate;
        if (p1 >= 1.0f) p1 -= 1.0f;
        float ramp = std::min(1.0f, t * 1500.0f);
        // The attack ramps in over about 0.67 ms. The tail fades linearly from 0.42 s to 0.5 s,
        // when the voice finishes.
        float tail = t < 0.42f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.42f) * 12.5f);
        float s = dsp::sine(p1) * e1 * ramp * tail + 0.22f * noise.next() * e3;
        e1 *= c1;
        e3 *= c3;
        x = y = dsp::softclip(1.7f * s) * 0.85f;
        if (t > 0.5f) finished = true;
        break;
      }
      case Kind::snare: {
        // The body sweeps from 275 Hz down to 185 Hz under high-passed noise.
        float hz = 185.0f + 90.0f * e2;
        e2 *= c2;
        p1 += hz * inv_rate;
        if (p1 >= 1.0f) p1 -= 1.0f;
        fl[0].run(noise.next());
        float s = 0.55f * dsp::sine(p1) * e1 + 0.9f * fl[0].hp * e3;
        e1 *= c1;
        e3 *= c3;
        x = y = s * std::min(1.0f, t * 4000.0f);
        if (t > 0.7f) finished = true;
        break;
      }
      case Kind::clap: {
        // Four quick bursts 10 ms apart, then the tail.
        float env;
        if (t < 0.031f) {
          // The bursts restart at 0, 10.5 and 21 ms, each decaying with a 3.5 ms time constant.
          // From 31 ms the decaying tail takes over.
          float local = std::fmod(t, 0.0105f);
          env = std::exp(-local / 0.0035f);
        } else {
          env = 0.85f * e3;
          e3 *= c3;
        }
        float shared = noise.next();
        // Shared noise plus opposite-signed private noise makes left and right partly correlated.
        fl[0].run(0.7f * shared + 0.3f * noise2.next());
        fr[0].run(0.7f * shared - 0.3f * noise2.next());
        x = 1.6f * fl[0].bp * env;
        y = 1.6f * fr[0].bp * env;
        if (t > 0.8f) finished = true;
        break;
      }
      case Kind::hat_closed:
      case Kind::hat_open:
      case Kind::crash: {
        float m = 0;
        for (int k = 0; k < 6; k++) {
          metal[k] += 430.0f * metal_hz[k] * inv_rate;
          if (metal[k] >= 1.0f) metal[k] -= 1.0f;
          // Each oscillator is a square wave; after the 1/6 scaling their sum lies in -1 to 1.
          m += metal[k] < 0.5f ? 1.0f : -1.0f;
        }
        m *= 1.0f / 6.0f;
        float attack = std::min(1.0f, t * 2000.0f);
        if (kind == Kind::crash) {
          fl[0].run(0.5f * m + noise.next());
          fr[0].run(0.5f * m + noise2.next());
          fl[1].run(fl[0].hp);
          fr[1].run(fr[0].hp);
          float env = e1 * attack;
          e1 *= c1;
          x = 0.8f * fl[1].lp * env;
          y = 0.8f * fr[1].lp * env;
          if (t > 4.5f) finished = true;
        } else {
          fl[0].run(0.6f * m + 0.8f * noise.next());
          fl[1].run(fl[0].hp);
          float s = 1.1f * fl[1].hp * e1 * attack;
          e1 *= c1;
          x = s * p1;
          y = s * p2;
          if (t > (kind == Kind::hat_closed ? 0.3f : 1.8f)) finished = true;
        }
        break;
      }
      case Kind::shaker: {
        fl[0].run(noise.next());
        float s = fl[0].bp * e1 * std::min(1.0f, t * 250.0f);
        // The shaker holds full level for 4 ms before it starts to decay.
        if (t > 0.004f) e1 *= c1;
        x = s * p1;
        y = s * p2;
        if (t > 0.35f) finished = true;
        break;
      }
      case Kind::impact: {
        float hz = 31.0f + 70.0f * e2;
        e2 *= c2;
        p1 += hz * inv_rate;
        if (p1 >= 1.0f) p1 -= 1.0f;
        fl[0].run(noise.next());
        fr[0].run(noise2.next());
        float attack = std::min(1.0f, t * 800.0f);
        float boom = dsp::softclip(1.4f * dsp::sine(p1) * e1 * attack);
        x = boom + 0.7f * fl[0].lp * e3 * attack;
        y = boom + 0.7f * fr[0].lp * e3 * attack;
        e1 *= c1;
        e3 *= c3;
        if (t > 4.5f) finished = true;
        break;
      }
      case Kind::tom: {
        float hz = dsp::midi_hz(note) * (1.0f + 0.6f * e2);
        e2 *= c2;
        p1 += hz * inv_rate;
        if (p1 >= 1.0f) p1 -= 1.0f;
        float s = dsp::sine(p1) * e1 * std::min(1.0f, t * 2000.0f) + 0.2f * noise.next() * e3;
        e1 *= c1;
        e3 *= c3;
        x = y = s;
        if (t > 0.9f) finished = true;
        break;
      }
      case Kind::riser:
      case Kind::downlifter: {
        float pos = std::min(1.0f, float(age) / float(length));
        bool up = kind == Kind::riser;
        if ((age % control_step) == 0) {
          // The riser's cutoff climbs from 220 Hz to 220 × 55 = 12100 Hz. The downlifter's cutoff
          // falls from 9000 Hz to 200 Hz.
          float cut = up ? 220.0f * std::pow(55.0f, std::pow(pos, 1.25f))
                         : 9000.0f * std::pow(1.0f / 45.0f, std::pow(pos, 0.7f));
          fl[0].set(cut, 2.2f);
          fr[0].set(cut * 1.06f, 2.2f);
          fl[1].set(cut * 0.7f, 0.9f);
        }
        fl[0].run(noise.next());
        fr[0].run(noise2.next());
        float env;
        if (up) {
          env = pos * pos;
          // After `length`, the riser fades to silence over 10 ms instead of stopping abruptly.
          if (age >= length) env *= std::max(0.0f, 1.0f - float(age - length) / frames(0.01f));
        } else {
          env = (1.0f - pos) * (1.0f - pos) * std::min(1.0f, t * 100.0f);
        }
        float s = 0;
        if (up) {
          // A saw gliding up two octaves under the noise.
          float hz = dsp::midi_hz(note + 24.0f * pos * pos);
          float dt = hz * inv_rate;
          p1 += dt;
          if (p1 >= 1.0f) p1 -= 1.0f;
          fl[1].run(dsp::saw(p1, dt));
          s = 0.35f * fl[1].lp;
        }
        x = (1.4f * fl[0].bp + s) * env;
        y = (1.4f * fr[0].bp + s) * env;
        // The riser runs 10 ms past `length` to finish that fade. The downlifter ends at `length`.
        if (age >= length + (up ? int64_t(frames(0.01f)) : 0)) finished = true;
        break;
      }
      default: finished = true;
    }
    l[i] += x * v;
    r[i] += y * v;
    // Rendering stops on the frame where the voice finished, and the loop in `render` then exits
    // as well.
    if (finished) break;
  }
}

}  // namespace synth

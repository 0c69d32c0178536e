// Block-wise rendering of the song: voices into channel buffers, channel gain and side-chain
// pumping, sends into the delay and the reverb, then the master bus.
#include "content/music/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mixer {

namespace {

// Frames per processing step: channel, send and bus buffers hold this many, and the automation
// curves and the pattern index are read once per block, at its first frame.
constexpr int block = 64;
// Voices per channel: a note that starts on a full channel first erases the oldest voice (the
// front of the vector) and counts it in Track::stolen.
constexpr int max_voices = 32;

// An empty curve means no automation, so the caller's neutral value applies: 1 for the cutoff
// scale, 0 dB for the channel level and the master.
float curve_or(const score::Curve& c, double bar, float fallback) {
  return c.points.empty() ? fallback : c.at(bar);
}

// Duck amount 0 .. 1 at `since` frames after a kick: a fast dip, back up before the off-beat.
float pump_shape(int64_t since) {
  // The duck rises linearly to 1 over 3 ms, then falls as y^1.5 over 270 ms. For example, at 138
  // ms x = 0.5 and y = 0.5, so the duck is about 0.354; from 273 ms on it is 0.
  float t = since * dsp::inv_rate;
  if (t < 0.003f) return t / 0.003f;
  float x = (t - 0.003f) / 0.27f;
  if (x >= 1.0f) return 0.0f;
  float y = 1.0f - x;
  return y * std::sqrt(y);
}

// One channel's state across blocks: its voices in start order (oldest first), its position in the
// sorted notes and its block buffers.
struct ChannelState {
  std::vector<synth::Voice> voices;
  size_t next = 0;  // the next note to start
  std::vector<float> l, r;
};

}  // namespace

Track render(const score::Song& song) {
  using namespace score;
  Track out;
  out.ceiling = dsp::db_gain(ceiling_db);
  const int64_t total = track::length;
  // The +1 gives a trailing partial pattern its own entry; every index into these tables is
  // clamped to patterns - 1.
  const int patterns = int(total / (16 * track::beat_samples)) + 1;
  for (auto& p : out.channel_power) p.assign(patterns, 0.0);
  out.least_gain_per_pattern.assign(patterns, 1.0f);
  out.delay_power.assign(patterns, 0.0);
  out.reverb_power.assign(patterns, 0.0);
  out.left.assign(total, 0.0f);
  out.right.assign(total, 0.0f);

  std::vector<Note> notes[channel_count];
  for (int c = 0; c < channel_count; c++) {
    notes[c] = song.notes[c];
    // A stable sort keeps notes on the same beat in score order; the start loop relies on the
    // order to stop at the first note beyond the block.
    std::stable_sort(notes[c].begin(), notes[c].end(),
                     [](const Note& a, const Note& b) { return a.beat < b.beat; });
  }
  std::vector<int64_t> kicks;
  // Kick frames, ascending because the notes are sorted; the pumping follows every note on the
  // kick channel.
  for (const Note& n : notes[ch_kick]) kicks.push_back(track::beat_frame(n.beat));

  ChannelState chan[channel_count];
  for (auto& c : chan) {
    c.l.assign(block, 0.0f);
    c.r.assign(block, 0.0f);
    c.voices.reserve(max_voices);
  }

  dsp::PingPong delay;
  delay.init(0.75 * track::beat_samples / track::rate, 0.42f, 260.0f, 4200.0f);
  dsp::Reverb reverb;
  reverb.init(2.8f, 1.0f, 5200.0f, 0.022f);
  dsp::Compressor comp;
  comp.init(-12.0f, 1.8f, 0.012f, 0.25f);
  dsp::Limiter limiter;
  limiter.init(out.ceiling, 0.12f);
  dsp::OnePole dcl, dcr;
  dcl.set(22.0f);
  dcr.set(22.0f);

  std::vector<float> pump(block), ml(block), mr(block), rl(block), rr(block), dl(block), dr(block),
      el(block), er(block);
  size_t kick_next = 0;
  // A kick far in the past, so pump_shape returns 0 until the first real kick.
  int64_t last_kick = -(int64_t(1) << 40);
  // Every new voice on any channel takes the next seed, so the same song always renders the same
  // noise.
  uint32_t seed = 1;

  // The limiter delays its output by `ahead` frames: run that much longer and drop the start.
  const int64_t run_total = total + dsp::Limiter::ahead;
  for (int64_t from = 0; from < run_total; from += block) {
    const int n = int(std::min<int64_t>(block, run_total - from));
    const double bar = track::frame_beat(from) / track::beats_per_bar;

    for (int i = 0; i < n; i++) {
      int64_t f = from + i;
      while (kick_next < kicks.size() && kicks[kick_next] <= f) last_kick = kicks[kick_next++];
      pump[i] = pump_shape(f - last_kick);
    }
    std::fill(ml.begin(), ml.end(), 0.0f);
    std::fill(mr.begin(), mr.end(), 0.0f);
    std::fill(rl.begin(), rl.end(), 0.0f);
    std::fill(rr.begin(), rr.end(), 0.0f);
    std::fill(dl.begin(), dl.end(), 0.0f);
    std::fill(dr.begin(), dr.end(), 0.0f);

    for (int c = 0; c < channel_count; c++) {
      const ChannelSetup& setup = song.channels[c];
      ChannelState& st = chan[c];
      // Start the notes that begin in this block.
      while (st.next < notes[c].size()) {
        const Note& nt = notes[c][st.next];
        int64_t at = track::beat_frame(nt.beat);
        // A note at or after the block's end waits for a later block.
        if (at >= from + n) break;
        int64_t off = track::beat_frame(nt.beat + nt.length);
        st.next++;
        // A mono channel slides its sounding voice to the new note (from the block's start).
        if (setup.mono && nt.kind == synth::Kind::tone && !st.voices.empty() &&
            !st.voices.back().finished) {
          st.voices.back().legato(off, nt.pitch, nt.velocity);
          continue;
        }
        if (int(st.voices.size()) >= max_voices) {
          st.voices.erase(st.voices.begin());
          out.stolen++;
        }
        st.voices.emplace_back();
        st.voices.back().begin(nt.kind, &setup.patch, at, off, nt.pitch, nt.velocity, seed++);
      }
      // An idle channel adds nothing to the mix or to its power.
      if (st.voices.empty()) continue;
      std::fill(st.l.begin(), st.l.end(), 0.0f);
      std::fill(st.r.begin(), st.r.end(), 0.0f);
      float cut = curve_or(setup.cutoff, bar, 1.0f);
      for (synth::Voice& v : st.voices) v.render(st.l.data(), st.r.data(), from, n, cut);
      // Finished voices are removed only after rendering, so their last frames are still mixed.
      st.voices.erase(std::remove_if(st.voices.begin(), st.voices.end(),
                                     [](const synth::Voice& v) { return v.finished; }),
                      st.voices.end());
      float g = dsp::db_gain(setup.gain_db + curve_or(setup.level, bar, 0.0f));
      double& power = out.channel_power[c][std::min(patterns - 1, int(bar / 4))];
      for (int i = 0; i < n; i++) {
        // The pump depth scales the duck: with pump 0.5 and a duck of 1, the channel plays at half
        // its gain.
        float k = g * (1.0f - setup.pump * pump[i]);
        float a = st.l[i] * k, b = st.r[i] * k;
        // Sum of squares averaged over left and right; it is divided by the pattern length at the
        // end.
        power += 0.5 * (double(a) * a + double(b) * b);
        ml[i] += a;
        mr[i] += b;
        rl[i] += a * setup.reverb;
        rr[i] += b * setup.reverb;
        dl[i] += a * setup.delay;
        dr[i] += b * setup.delay;
      }
    }

    const int pattern = std::min(patterns - 1, int(bar / 4));
    delay.run(dl.data(), dr.data(), el.data(), er.data(), n);
    for (int i = 0; i < n; i++) {
      out.delay_power[pattern] += 0.5 * (double(el[i]) * el[i] + double(er[i]) * er[i]);
      ml[i] += el[i];
      mr[i] += er[i];
      // A share of the delay's return also feeds the reverb.
      rl[i] += 0.3f * el[i];
      rr[i] += 0.3f * er[i];
    }
    // el and er are reused for the reverb's return; the delay's return is already in ml and mr.
    reverb.run(rl.data(), rr.data(), el.data(), er.data(), n);
    for (int i = 0; i < n; i++) out.reverb_power[pattern] += 0.5 * (double(el[i]) * el[i] + double(er[i]) * er[i]);
    float master = dsp::db_gain(curve_or(song.master, bar, 0.0f));
    for (int i = 0; i < n; i++) {
      // Master gain, then a 22 Hz high-pass on each side.
      ml[i] = dcl.hp((ml[i] + el[i]) * master);
      mr[i] = dcr.hp((mr[i] + er[i]) * master);
    }
    comp.run(ml.data(), mr.data(), n);
    // Reset so that limiter.least reports only this block's deepest gain.
    limiter.least = 1.0f;
    limiter.run(ml.data(), mr.data(), n);
    float& least = out.least_gain_per_pattern[std::min(patterns - 1, int(bar / 4))];
    least = std::min(least, limiter.least);
    out.least_gain = std::min(out.least_gain, limiter.least);
    for (int i = 0; i < n; i++) {
      // The limiter's output lags by `ahead` frames, so the first `ahead` frames written are
      // dropped.
      int64_t f = from + i - dsp::Limiter::ahead;
      if (f < 0 || f >= total) continue;
      out.left[f] = ml[i];
      out.right[f] = mr[i];
    }
  }

  // The last 50 ms close to exact silence so the track ends without a click.
  const int64_t tail = track::rate / 20;
  for (int64_t i = 0; i < tail; i++) {
    // i = 0 is the last frame, so it gets gain 0; the gain reaches 0.5 halfway through the tail.
    float g = 0.5f - 0.5f * std::cos(dsp::pi * float(i) / float(tail));
    out.left[total - 1 - i] *= g;
    out.right[total - 1 - i] *= g;
  }
  // Every sum is divided by a full pattern, so the partial last pattern reads lower than its true
  // mean.
  const double pattern_frames = 16 * track::beat_samples;
  for (auto& p : out.channel_power)
    for (double& e : p) e /= pattern_frames;
  for (double& e : out.delay_power) e /= pattern_frames;
  for (double& e : out.reverb_power) e /= pattern_frames;
  return out;
}

}  // namespace mixer
